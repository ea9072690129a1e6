// The game manager's level transitions after a match: the next level (after a win, or after a
// skipped game over), the restart of the same level and the skip by reward video. None reloads
// the scene: each moves the level counters on (or keeps them), sets the level up again in place
// and returns to the start screen.
#include <algorithm>
#include <string>

#include "actors/ai_movement.h"
#include "engine/core/saturating.h"
#include "engine/core/world.h"
#include "engine/effects/effects.h"
#include "engine/log/log.h"
#include "engine/tween/tween.h"
#include "game/game_manager.h"
#include "game/object_ops.h"
#include "game/settings_store.h"
#include "levels/level_manager.h"
#include "levels/level_set.h"
#include "progress/progress_record.h"
#include "progress/save_and_load.h"
#include "progress/stored_keys.h"
#include "sdk/ad_placements.h"
#include "sdk/data_manager.h"
#include "sdk/sdk_manager.h"

namespace {

// The main levels a player leaving one of them opens a seeker for sale at, and that seeker.
struct SeekerOffer {
  std::int32_t mainLevel;
  std::size_t entry;
};
// The higher level is tested first.
constexpr SeekerOffer kSeekerOffers[] = {{30, 2}, {15, 1}};

// The new main levels at which the extra hiders 0..3 join.
constexpr std::int32_t kExtraHiderLevels[] = {6, 11, 16, 21};

void HideBigNative() {
  if (AdDemo::Instance) AdDemo::Instance->HideBigNetive();
}

void OpenSeekerOffer(GameData& record) {
  for (const SeekerOffer& offer : kSeekerOffers) {
    if (record.LevelNoMain != offer.mainLevel) continue;
    if (offer.entry < record.newCharcter.Enemy_New.size()) record.newCharcter.Enemy_New[offer.entry].IsOpen = true;
    return;
  }
}

}  // namespace

// A second press while the win screen shrinks would move two levels on: the button acts once
// per win (the first press clears `win`).
void GameManagerH::OnNextLevelBtnClick() {
  if (!win) return;
  ops::SetActive(objNextBtn, false);
  // The transition does not wait for the video, nor care whether it is shown.
  if (SDKManager* sdk = SDKManager::Instance()) sdk->ShowHidenVideo([] {});
  HideBigNative();
  win = false;
  Metar_Tween.Kill();
  ops::SetText(coinText, gameData ? std::to_string(gameData->record.Money) : std::string("0"));
  NextButton();
}

// The save holds the main level of the level just left: it is written before the counters move
// on, and the stored "MainLevel" is what the next start-up reads.
void GameManagerH::NextButton() {
  engine::Log::Info("NextButton");
  HideBigNative();
  GameData* data = gameData ? &gameData->record : nullptr;
  if (data) OpenSeekerOffer(*data);
  if (SaveAndLoad::instance) SaveAndLoad::instance->SaveData();

  engine::StoredSettings& settings = SettingsOf(world());
  settings.DeleteKey(StoredKeys::CoinDis);
  wincoin = 0;
  ops::SetText(LevelCoinCollect, "0");
  ops::SetText(BonesCoinText, data ? std::to_string(data->Money) : std::string("0"));
  settings.DeleteKey(StoredKeys::DieScore);
  DieScoreDis = 0;
  ops::SetText(LevelDieScoreDis, "0");

  // After a win at slot 10 LevelNo is already 0 here, so the next slot is 1; a skipped slot 10
  // gives 11.
  Mirror(settings, StoredKeys::LevelNo, LevelNo, engine::SaturatingAdd(LevelNo, 1));
  // The record's Complete_No is read back from the store by the set-up's CompleteLevel.
  if (data) {
    settings.SetInt(StoredKeys::LevelComplete, engine::SaturatingAdd(data->Complete_No, 1));
    Mirror(settings, StoredKeys::MainLevel, data->LevelNoMain, engine::SaturatingAdd(data->LevelNoMain, 1));
    ops::SetText(LevelText, "关卡 " + std::to_string(data->LevelNoMain));
  }
  win = false;
  // Until the routine's Resat the role buttons, Restart and Skip take no press.
  levelSettingUp_ = true;
  StartCoroutine(Next());

  // Each of these levels is met at most once per app run, and only when the start-up level was
  // below it, so the hider is not yet in AiPlayer.
  const std::int32_t mainLevel = data ? data->LevelNoMain : 0;
  const auto* joins = std::find(std::begin(kExtraHiderLevels), std::end(kExtraHiderLevels), mainLevel);
  if (joins != std::end(kExtraHiderLevels)) {
    if (engine::GameObject* hider = ops::At(AiPlayerIncrement, joins - std::begin(kExtraHiderLevels))) {
      hider->SetActive(true);
      if (AiMovement* movement = hider->GetComponent<AiMovement>()) ops::SetActive(movement->playerTarget, true);
      AiPlayer.push_back(hider);
    }
  }
  if (DataManager::Instance) DataManager::Instance->Level_Analytics();
}

namespace {

// The win screen's parts shrink away and its holder goes.
void ShrinkWinScreen(GameManagerH& gm) {
  for (const GameManagerH::ObjectRef* part : {&gm.Titel, &gm.Kill, &gm.Collect_Coin, &gm.Multi, &gm.Next_Button})
    ops::ScaleTo(*part, 0.f, 0.5f).SetEase(engine::Ease::InCubic);
  ops::ScaleTo(gm.GameWinBg, 0.f, 0.5f);
  ops::SetActive(gm.WinBg, false);
  // The skin progress bar is part of the win screen and leaves with it.
  for (const auto* widgets : {&gm.skinData.Skin, &gm.skinData.Props})
    for (const GameManagerH::SkinProgressWidget& widget : *widgets) ops::SetActive(widget.FillObject, false);
}

// The level of the advanced counters is shown and set up: layout, placement, pickups, marks,
// special-level flags.
void SetUpLevel(GameManagerH& gm) {
  if (LevelSet::instance) LevelSet::instance->Coin_Active();
  gm.KeyImgOpen();
  gm.CompleteLevel();
  if (LevelManagerH::Instance) LevelManagerH::Instance->LvelOpen();
  if (LevelSet::instance) LevelSet::instance->SetPlayerPosition();
  if (gm.gameData && gm.gameData->record.Complete_No == 2) gm.GoogleRate_Us();
  gm.Coin_For_Move_Pos.clear();
  gm.Coin_For_Move_Pos_RewardVideo.clear();
  if (gm.Skip_Satrt) gm.StartCoroutine(gm.SkipCall());
  gm.BonesLevel();
  gm.Crose_Img_Count = 0;
}

}  // namespace

// With a pending unlock display the level is set up later, when that display closes
// (StartNestIfUnlockIstrue).
engine::Routine GameManagerH::Next() {
  engine::Log::Info("Next");
  Metar_Tween.Kill();
  if (WinParti) WinParti->Stop();
  if (Is_Unlock) {
    engine::Log::Info("Is_Unlock true");
    co_yield engine::Wait(0.3f);
    ShrinkWinScreen(*this);
    StartCoroutine(UnlockBgOpen());
    co_return;
  }
  engine::Log::Info("Is_Unlock false");
  co_yield engine::Wait(0.5f);

  ShrinkWinScreen(*this);
  KeyPopUpOpen();
  co_yield engine::Wait(0.5f);

  SetUpLevel(*this);
  co_yield engine::Wait(0.5f);

  Resat();
  levelSettingUp_ = false;
}

engine::Routine GameManagerH::StartNestIfUnlockIstrue() {
  co_yield engine::Wait(0.5f);
  KeyPopUpOpen();
  SetUpLevel(*this);
  co_yield engine::Wait(0.5f);
  Resat();
  levelSettingUp_ = false;
}

// The same level again: the counters, the layout, the special-level flags and the level task
// stay, and nothing is saved. A restart while a level is being set up (a second press, or a
// press while the game-over screen stays up after a skip's video) would reset the scene under
// that set-up and enter the start screen twice: it does nothing.
void GameManagerH::RestartScene() {
  if (levelSettingUp_) return;
  engine::Log::Info("RestartScene");
  HideBigNative();
  levelSettingUp_ = true;
  StartCoroutine(RestsrtCall());
}

// Shows the start panel and fades it in over 0.5 s; at the fade's end the start screen is
// entered and its camera shown. The restart and the key popup's way back share it.
void GameManagerH::FadeInStartScreen() {
  if (!StartCanvas) return;
  StartCanvas->gameObject().SetActive(true);
  ops::FadeTo(StartCanvas, 1.f, 0.5f)
      .SetEase(engine::Ease::Linear)
      .OnComplete([self = engine::Ref<GameManagerH>(this)] {
        if (!self) return;
        self->TepToStart();
        ops::SetActive(self->CmVcm1, true);
      });
}

engine::Routine GameManagerH::RestsrtCall() {
  ops::ScaleTo(Play_Button_Game_Over, 0.f, 1.f).SetEase(engine::Ease::Linear);
  ops::ScaleTo(SkipButton, 0.f, 0.5f).SetEase(engine::Ease::Linear);
  ops::SetActive(OverBg, false);
  co_yield engine::Wait(0.3f);

  ops::ScaleTo(GameOverBg, 0.f, 0.5f).SetEase(engine::Ease::InOutBack);
  FadeInStartScreen();
  if (LevelSet::instance) LevelSet::instance->SetPlayerPosition();
  Resat();
  if (LevelSet::instance) LevelSet::instance->Coin_Active();
  levelSettingUp_ = false;
}

// A failed or cancelled video changes nothing: the game-over screen stays with its buttons.
// The skip acts once per game-over screen: a press while a skip or a restart is under way (the
// game-over screen is still up for about a second) would move on a second time.
void GameManagerH::OnSkipButtonClick() {
  SDKManager* sdk = SDKManager::Instance();
  if (!sdk || Skip_Satrt || levelSettingUp_) return;
  sdk->ShowReward([self = engine::Ref<GameManagerH>(this)] {
    if (!self || self->Skip_Satrt || self->levelSettingUp_) return;
    engine::Log::Info("OnSkipButtonClick");
    HideBigNative();
    self->NextButton();
    // Set before the next-level routine reaches its set-up, at least 0.5 s later.
    self->Skip_Satrt = true;
  });
}

// Runs beside the next-level routine: started by its set-up, it closes the game-over screen
// 0.05 s later, before that routine's final Resat.
engine::Routine GameManagerH::SkipCall() {
  engine::Log::Info("skipCall");
  co_yield engine::Wait(0.05f);

  ops::ScaleTo(Play_Button_Game_Over, 0.f, 1.f).SetEase(engine::Ease::Linear);
  ops::ScaleTo(SkipButton, 0.f, 0.5f).SetEase(engine::Ease::Linear);
  ops::SetActive(OverBg, false);
  ops::ScaleTo(GameOverBg, 0.f, 0.5f).SetEase(engine::Ease::InOutBack);
  ops::FadeTo(StartCanvas, 1.f, 0.5f).SetEase(engine::Ease::Linear);
  if (StartCanvas) StartCanvas->gameObject().SetActive(true);
  TepToStart();
  ops::SetActive(CmVcm1, true);
  Skip_Satrt = false;
  co_yield engine::Wait(0.5f);

  ops::SetActive(CmVcm1, true);
}
