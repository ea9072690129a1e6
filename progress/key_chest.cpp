// The game manager's keys and chest: the key icons of the HUD and of the popup with the key
// badge, the key popup that opens, with three keys, when the next level begins, the chest's
// boxes that each cost a key for a coin prize, and the reward video for three more keys.
#include <string>

#include "engine/core/saturating.h"
#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/random/random.h"
#include "engine/tween/tween.h"
#include "game/game_manager.h"
#include "game/object_ops.h"
#include "game/settings_store.h"
#include "progress/progress_record.h"
#include "progress/stored_keys.h"
#include "sdk/sdk_manager.h"

namespace {

constexpr std::int32_t kKeysForTheChest = 3;
constexpr std::int32_t kKeysPerVideo = 3;
constexpr std::int32_t kBoxes = 9;

// One key shows icon 0, two show 0 and 1, three show all; any other count hides all three.
// With one or two keys the icons above are left as they are.
void ShowKeyIcons(const ops::ObjectList& icons, std::int32_t keys) {
  const bool shown = keys >= 1 && keys <= 3;
  for (std::int32_t i = 0; i < (shown ? keys : 3); ++i)
    if (engine::GameObject* icon = ops::At(icons, i)) icon->SetActive(shown);
}

void SetInteractable(const engine::Ref<engine::Button>& button, bool interactable) {
  if (button) button->interactable = interactable;
}

}  // namespace

void GameManagerH::KeyImgOpen() {
  StartCoroutine(KeyBadge());
  ShowKeyIcons(KeyImg, Key);
  ShowKeyIcons(KeyPopupKeyImg, Key);
}

engine::Routine GameManagerH::KeyBadge() {
  ops::ScaleTo(KeyButton, 1.f, 0.5f).SetEase(engine::Ease::Linear);
  co_yield engine::Wait(2.f);
  ops::ScaleTo(KeyButton, 0.f, 0.5f).SetEase(engine::Ease::Linear);
}

// With three keys the popup takes the start screen's place: an entry made while it is up (a
// skip enters the start screen under it) grows no role buttons.
void GameManagerH::KeyPopUpOpen() {
  if (Key >= kKeysForTheChest) {
    keyPopUpUp_ = true;
    LeaveStartScreen();
    ops::SetActive(KeyPopUpBg, true);
    ops::ScaleTo(KeyPopUpScreen, 1.f, 0.2f).SetEase(engine::Ease::Flash);
    ops::FadeTo(StartCanvas, 0.f, 0.3f)
        .SetEase(engine::Ease::Linear)
        .OnComplete([self = engine::Ref<GameManagerH>(this)] {
          if (self) ops::ScaleTo(self->Titel, 0.f, 0.5f).SetEase(engine::Ease::InOutBounce);
        });
    if (StartCanvas) StartCanvas->gameObject().SetActive(false);
    ops::SetText(BonesCoinText, gameData ? std::to_string(gameData->record.Money) : std::string("0"));
    ops::SetActive(SettingButton, false);
    if (Key == kKeysForTheChest) SetInteractable(GetButton, false);
    return;
  }
  ops::SetActive(SettingButton, true);
  if (!StartCanvas) return;
  StartCanvas->gameObject().SetActive(true);
  ops::FadeTo(StartCanvas, 1.f, 0.3f)
      .SetEase(engine::Ease::Linear)
      .OnComplete([self = engine::Ref<GameManagerH>(this)] {
        if (!self) return;
        ops::SetActive(self->CmVcm1, true);
        self->TepToStart();
        engine::Log::Info("TepToStart");
      });
}

// The popup stays up for a second after the press: a second press would enter the start screen
// a second time, and a late entry grows the role buttons again after a role was chosen. What an
// entry under the popup scheduled is void from the press on: the start screen is entered anew
// once the popup has gone.
void GameManagerH::CloseKeyPopUp() {
  if (keyPopUpClosing_) return;
  keyPopUpClosing_ = true;
  LeaveStartScreen();
  StartCoroutine(CloseKeyPopUpSteps());
}

engine::Routine GameManagerH::CloseKeyPopUpSteps() {
  co_yield engine::Wait(1.f);
  ops::SetActive(KeyPopUpBg, false);
  ops::ScaleTo(KeyPopUpScreen, 0.f, 0.2f).SetEase(engine::Ease::OutQuad);
  co_yield engine::Wait(1.f);
  FadeInStartScreen();
  ops::SetActiveAll(Open_Box, false);
  // The chest closes with the popup it was opened from.
  ops::SetActive(ChestScreen, false);
  keyPopUpClosing_ = false;
  keyPopUpUp_ = false;
}

void GameManagerH::KeyPopUp() { ops::SetActive(ChestScreen, true); }

// An open box stays open: pressing it again costs nothing and pays nothing.
void GameManagerH::OpenBox(engine::GameObject& Img) {
  if (Img.activeSelf()) return;
  if (Key <= 0) {  // no key to spend
    SetInteractable(GetButton, true);
  } else {
    if (!coinlist.empty()) {
      Getcoins = world().random().Range(0, static_cast<int>(coinlist.size()));
      StartCoroutine(Show_Text(coinlist[static_cast<std::size_t>(Getcoins)]));
    }
    Mirror(SettingsOf(world()), StoredKeys::Key, Key, Key - 1);
    o += 1;
    ops::SetText(KeyText, std::to_string(Key));
    Img.SetActive(true);
    if (engine::Text* prize = Img.GetComponentInChildren<engine::Text>(true)) TextMove(*prize);
    if (Key == 0) SetInteractable(GetButton, true);
    if (Key == kKeysForTheChest) SetInteractable(GetButton, false);
  }
  // The popup icons above the new count go.
  const std::int32_t keep = Key == 2 || Key == 1 ? Key : 0;
  for (std::int32_t i = keep; i < 3; ++i)
    if (engine::GameObject* icon = ops::At(KeyPopupKeyImg, i)) icon->SetActive(false);
  KeyImgOpen();
}

// A failed or cancelled video changes nothing.
void GameManagerH::OnExtraKey() {
  SDKManager* sdk = SDKManager::Instance();
  if (!sdk) return;
  sdk->ShowReward([self = engine::Ref<GameManagerH>(this)] {
    if (self) self->KeyRward();
  });
}

// No upper limit here: the video adds three to whatever is held, up to the top of the int32
// range.
void GameManagerH::KeyRward() {
  Mirror(SettingsOf(world()), StoredKeys::Key, Key, engine::SaturatingAdd(Key, kKeysPerVideo));
  ops::SetText(KeyText, std::to_string(Key));
  if (o == kBoxes) {
    ops::SetActiveAll(Open_Box, false);
    o = 0;
  }
  SetInteractable(GetButton, false);
  // The keys just given show on the popup (and the HUD) at once.
  ShowKeyIcons(KeyImg, Key);
  ShowKeyIcons(KeyPopupKeyImg, Key);
}
