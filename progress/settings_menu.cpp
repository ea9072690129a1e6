// The game manager's settings: the start screen's settings menu, the sound and vibration
// toggles, the rating panel and the store review request. The toggles act at once and live
// only in memory: every app run starts with sound and haptics on.
#include "engine/haptics/haptics.h"
#include "engine/log/log.h"
#include "game/game_manager.h"
#include "game/object_ops.h"

namespace {

using engine::Ease;
using Manager = engine::Ref<GameManagerH>;

// The title shrinks and the main panel fades out, then the background comes up and the role
// buttons shrink, then the menu fades in.
engine::Routine OpenMenu(Manager gm) {
  ops::ScaleTo(gm->Titel, 0.f, 0.5f).SetEase(Ease::InOutBounce).OnComplete([gm] {
    if (gm) ops::FadeTo(gm->Main_Bg, 0.f, 0.1f).SetEase(Ease::Linear);
  });
  co_yield engine::Wait(0.5f);
  ops::SetActive(gm->SettingBg, true);
  ops::ScaleTo(gm->SelectButton, 0.f, 0.5f).SetEase(Ease::OutSine);
  co_yield engine::Wait(0.5f);
  ops::FadeTo(gm->SettingMenu, 1.f, 0.1f).SetEase(Ease::Linear);
}

// The menu goes, then the main panel fades back in and the title grows; the start screen
// is entered once the title is back.
engine::Routine CloseMenu(Manager gm) {
  ops::SetActive(gm->SettingBg, false);
  ops::FadeTo(gm->SettingMenu, 0.f, 0.1f).SetEase(Ease::Linear);
  co_yield engine::Wait(0.5f);
  ops::FadeTo(gm->Main_Bg, 1.f, 0.1f).SetEase(Ease::Linear).OnComplete([gm] {
    if (!gm) return;
    ops::ScaleTo(gm->Titel, 1.f, 0.5f).SetEase(Ease::InOutBounce).OnComplete([gm] {
      if (!gm) return;
      engine::Log::Info("显示开始按钮");
      gm->TepToStart();
    });
  });
  co_yield engine::Wait(0.5f);
}

// The review request ends at once: this build asks no store for a review.
engine::Routine RequestReviews() { co_return; }

}  // namespace

// The start screen is left at the press: its role buttons take no press while the menu comes.
void GameManagerH::SttingMenuOpen() {
  LeaveStartScreen();
  StartCoroutine(OpenMenu(Manager(this)));
  ops::SetActive(SettingButton, false);
}

void GameManagerH::SttingMenuClose() {
  StartCoroutine(CloseMenu(Manager(this)));
  ops::SetActive(SettingButton, true);
}

void GameManagerH::SoundOffOn(bool on) {
  ops::SetActive(SoundOn, on);
  ops::SetActive(SoundOff, !on);
  for (const auto& source : Audio)
    if (source) source->setMute(on);
}

void GameManagerH::VibrationOnOff(bool vibe) {
  Vibe = !vibe;
  ops::SetActive(VibrationOn, vibe);
  ops::SetActive(VibrationOff, !vibe);
  world().System<engine::Haptics>().Pulse(vibe ? engine::HapticType::None : engine::HapticType::Warning);
}

void GameManagerH::RateUsOpen() {
  if (rat != 3) return;
  ops::ScaleTo(Rate, 1.f, 0.3f).SetEase(Ease::Linear);
  rat = 0;
}

void GameManagerH::RateUsClose() { ops::ScaleTo(Rate, 0.f, 0.3f).SetEase(Ease::Linear); }

void GameManagerH::RAteUSButton() {}

void GameManagerH::OpenURL() {}

void GameManagerH::GoogleRate_Us() { StartCoroutine(RequestReviews()); }
