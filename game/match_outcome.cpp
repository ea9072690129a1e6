// The game manager's match outcome: the win and game-over sequences (stopping the match, then
// the timed reveal of the win or game-over screen with its adverts), the settlement of a match
// (PushGame) and the reset of the characters, HUD and timer for the next match (Resat).
#include <string>

#include "actors/ai_movement.h"
#include "actors/enemy_ai_player.h"
#include "actors/enenmy.h"
#include "actors/floating_joystick.h"
#include "actors/player.h"
#include "actors/timer.h"
#include "engine/animation/animator.h"
#include "engine/audio/audio.h"
#include "engine/camera/camera.h"
#include "engine/core/saturating.h"
#include "engine/core/world.h"
#include "engine/effects/effects.h"
#include "engine/log/log.h"
#include "engine/tween/tween.h"
#include "game/game_manager.h"
#include "game/object_ops.h"
#include "game/settings_store.h"
#include "levels/hide_and_seek_select.h"
#include "progress/progress_record.h"
#include "progress/save_and_load.h"
#include "progress/stored_keys.h"
#include "sdk/ad_placements.h"
#include "sdk/event_manager.h"

namespace {

Enenmy* SeekerOf(const GameManagerH::ObjectRef& object) { return object ? object->GetComponent<Enenmy>() : nullptr; }

AiMovement* HiderOf(const GameManagerH::ObjectRef& object) {
  return object ? object->GetComponent<AiMovement>() : nullptr;
}

void SetAnimatorSpeed(const engine::Ref<engine::Animator>& animator, float speed) {
  if (animator) animator->speed = speed;
}

// Empty entries and objects without an AiMovement are passed over, so a hole in the list does not
// keep the others from stopping.
void StopHiders(const GameManagerH::ObjectList& hiders) {
  for (const GameManagerH::ObjectRef& object : hiders) {
    AiMovement* hider = HiderOf(object);
    if (!hider) continue;
    hider->NVmeshOnOff();
    hider->playerdie = false;
  }
}

void ForgetPortals(const GameManagerH::ObjectList& hiders) {
  for (const GameManagerH::ObjectRef& object : hiders)
    if (AiMovement* hider = HiderOf(object)) hider->CurrentLevelPortalList.clear();
}

void StopPlayer() {
  if (!Player::instanc) return;
  Player::instanc->NVmeshOnOffPlayer();
  Player::instanc->playerplay = false;
}

// The user lets go of the joystick: its background goes and neither character steers.
void ReleaseJoystick(const engine::Ref<FloatingJoystick>& joystick, Enenmy* seeker) {
  if (joystick) joystick->BackGaroundOff();
  if (Player::instanc) Player::instanc->joyin = false;
  if (seeker) seeker->joyin = false;
}

void PlayClip(const engine::Ref<engine::AudioSource>& source, const std::string& clip) {
  if (source && !clip.empty()) source->PlayOneShot(clip);
}

void ShowInterstitial() {
  if (MaxADManager::instance) MaxADManager::instance->ShowInterstitialAd();
}

void ShowBigNative() {
  if (AdDemo::Instance) AdDemo::Instance->ShowBigNetive();
}

void HideBonusCoins(const engine::Ref<HideAndSeekSelect>& select) {
  if (select) ops::SetActive(select->BonesLevelCoin, false);
}

void HideFillObjects(const std::vector<GameManagerH::SkinProgressWidget>& widgets) {
  for (const GameManagerH::SkinProgressWidget& widget : widgets) ops::SetActive(widget.FillObject, false);
}

// The progress display of the item the win fills: the prop when the record says so, else the skin.
void ShowFillObjectOfThisWin(const GameManagerH::SkinProgressWidgets& widgets, const GameData& record) {
  const auto& list = record.Is_Props ? widgets.Props : widgets.Skin;
  const std::int32_t index = record.Is_Props ? record.props_no : record.skinno;
  // The sign is tested before the cast, since -1 as std::size_t would be a huge index. With
  // Is_Props set and props_no 2, Props[2] lights up; an index past the list shows nothing.
  if (index >= 0 && static_cast<std::size_t>(index) < list.size()) ops::SetActive(list[static_cast<std::size_t>(index)].FillObject, true);
}

// False without a Player too, which is why GameWin can use its player pointer after this test with
// no null check.
bool InHideRole() { return Player::instanc && Player::instanc->player_state == SelctPlayer::PLAYER; }

}  // namespace

void GameManagerH::GameWin() {
  engine::Log::Info("游戏胜利");
  DadBodyDestroy();
  Is_CoinSpown = false;
  // All go dark first, because ShowFillObjectOfThisWin switches one object on and hides none: an
  // earlier win's display would stay beside the new one.
  HideFillObjects(skinData.Skin);
  HideFillObjects(skinData.Props);
  TempImg.clear();
  ops::SetText(WincoinText, gameData ? std::to_string(gameData->record.Money) : std::string("0"));
  Player* player = Player::instanc;
  if (InHideRole() && player->ani) player->ani->SetTrigger("WinPlayer");
  Enenmy* seeker = SeekerOf(Enemy_Player);
  if (seeker) {
    // In the ENENMY state the seeker is the user's opponent and freezes in its pose; in the other
    // state it gets the win trigger.
    if (seeker->playerState == Enenmy::EnemyPlayer::ENENMY) SetAnimatorSpeed(seeker->anim, 0.f);
    else if (seeker->anim) seeker->anim->SetTrigger("Win");
  }
  // The next level after slot 10 is slot 1; the stored "LevelNo" is left as it is.
  if (LevelNo >= 10) {
    // The test is >=, so a stored LevelNo above 10 starts over as well; the complete_Img marks go
    // with the count.
    LevelNo = 0;
    SettingsOf(world()).SetInt(StoredKeys::LevelComplete, 0);
    ops::SetActiveAll(complete_Img, false);
  }
  if (seeker) seeker->NVmeshOnOffEnemy();
  StopPlayer();
  // GamePlay and the timer's gametime must both go: ResumeCountdown takes a match as running while
  // either is set and would hold the win screen after an app pause.
  GamePlay = false;
  if (timer) {
    timer->gametime = false;
    timer->filltween.Kill();
  }
  StartCoroutine(GameWinStart());
  StopHiders(AiPlayer);
  ResatEnemyAiPlayer();
}

// The Next button starts to grow 6.8 s after the win.
engine::Routine GameManagerH::GameWinStart() {
  Refesh_SkinNo();
  PushGame();
  PlayClip(My_Sound, Win_Sound);
  ops::SetActive(TargetPenal, false);
  ReleaseJoystick(joystick, SeekerOf(Enemy_Player));
  ForgetPortals(AiPlayer);
  if (gameData) ShowFillObjectOfThisWin(skinData, gameData->record);
  // The waits add up to 1 + 1 + 0.3 + 1.5 + 1 + 2 = 6.8 s, so changing one moves every later step.
  // Tweens are not waited for: GameWinBg grows for 0.5 s, yet the title starts after 0.3.
  co_yield engine::Wait(1.f);

  ops::SetActive(WinBg, true);
  ops::SetActive(OverBg, false);
  ops::ScaleTo(GamePlayBg, 0.f, 0.3f).SetEase(engine::Ease::Linear);
  ops::SetActive(playBg, false);
  ops::ScaleTo(GameOverBg, 0.f, 0.5f);
  ops::SetActiveAll(Crose_Img, false);
  // The count goes with the marks. EnemyScoreLos lights marks 0 to Crose_Img_Count - 1, so with 3
  // left over the next match's first catch would light four.
  Crose_Img_Count = 0;
  ShowInterstitial();
  HideBonusCoins(hideAndSeekSelect);
  co_yield engine::Wait(1.f);

  ops::ScaleTo(GameWinBg, 1.f, 0.5f).SetEase(engine::Ease::InCubic);
  co_yield engine::Wait(0.3f);

  if (WinParti) WinParti->Play();
  ops::ScaleTo(Titel, 1.f, 0.3f).SetEase(engine::Ease::InOutBounce);
  FillSkin();
  co_yield engine::Wait(1.5f);

  ShowBigNative();
  ops::ScaleTo(Kill, 1.f, 0.5f).SetEase(engine::Ease::InCubic);
  ops::ScaleTo(Collect_Coin, 1.f, 0.5f).SetEase(engine::Ease::InCubic);
  co_yield engine::Wait(1.f);

  ops::ScaleTo(Multi, 1.f, 0.5f).SetEase(engine::Ease::InCubic);
  // Sends the needle back and forth between -400 and 400 without end. While win is set, Update
  // calls RewardButton, which turns the needle's place into the multiplier; a granted multiplier
  // video clears win and kills the sweep.
  Metar();
  co_yield engine::Wait(2.f);

  ops::ScaleTo(Next_Button, 1.f, 0.5f).SetEase(engine::Ease::InCubic);
}

void GameManagerH::GameOver() {
  DadBodyDestroy();
  TempImg.clear();
  Enenmy* seeker = SeekerOf(Enemy_Player);
  if (seeker) {
    SetAnimatorSpeed(seeker->anim, 0.f);
    seeker->speed = 0;
  }
  if (Player::instanc) SetAnimatorSpeed(Player::instanc->ani, 0.f);
  if (seeker) seeker->NVmeshOnOffEnemy();
  StopPlayer();
  if (timer) {
    timer->gametime = false;
    timer->filltween.Kill();
  }
  StartCoroutine(GameOverStrat());
  GamePlay = false;
  StopHiders(AiPlayer);
  ResatEnemyAiPlayer();
}

// The skip button starts to grow 3.5 s after the game over, the restart button 4 s after it.
engine::Routine GameManagerH::GameOverStrat() {
  PushGame();
  // These shrink to 0 within 0.5 s, well before the captions grow at 2 s, so what an earlier game
  // over left on screen is gone and each grows from nothing.
  for (const ObjectRef* caption : {&killd, &faile, &Killd2, &faile2, &Play_Button_Game_Over})
    ops::ScaleTo(*caption, 0.f, 0.5f).SetEase(engine::Ease::Linear);
  ops::SetActive(TargetPenal, false);
  ReleaseJoystick(joystick, SeekerOf(Enemy_Player));
  PlayClip(My_Sound, Lose_Sound);
  ForgetPortals(AiPlayer);
  co_yield engine::Wait(1.f);

  ops::SetActive(OverBg, true);
  ops::ScaleTo(GamePlayBg, 0.f, 0.3f).SetEase(engine::Ease::InSine);
  ops::SetActive(playBg, false);
  ops::SetActiveAll(Crose_Img, false);
  Crose_Img_Count = 0;
  ShowInterstitial();
  HideBonusCoins(hideAndSeekSelect);
  co_yield engine::Wait(1.f);

  // The match's counters go; the coins already counted into the balance stay.
  ops::ScaleTo(GameOverBg, 1.f, 0.5f).SetEase(engine::Ease::InOutBack);
  engine::StoredSettings& settings = SettingsOf(world());
  // Stored key, field and text are cleared together for each counter, because the next pickup or
  // catch adds to the field and writes the sum back. GameWinStart leaves wincoin alone, as
  // RewardButton multiplies it.
  settings.DeleteKey(StoredKeys::CoinDis);
  wincoin = 0;
  ops::SetText(LevelCoinCollect, "0");
  settings.DeleteKey(StoredKeys::DieScore);
  DieScoreDis = 0;
  ops::SetText(LevelDieScoreDis, "0");
  ShowBigNative();
  // Captions by role: caught in the hide role, failed otherwise.
  const bool hid = InHideRole();
  ops::ScaleTo(killd, hid ? 1.f : 0.f, 0.5f).SetEase(engine::Ease::Linear);
  ops::ScaleTo(faile, hid ? 0.f : 1.f, 0.5f).SetEase(engine::Ease::Linear);
  co_yield engine::Wait(1.f);

  // The role was read once before the wait, so this pair matches the first even if player_state
  // changes meanwhile.
  ops::ScaleTo(Killd2, hid ? 1.f : 0.f, 0.5f).SetEase(engine::Ease::Linear);
  ops::ScaleTo(faile2, hid ? 0.f : 1.f, 0.5f).SetEase(engine::Ease::Linear);
  co_yield engine::Wait(0.5f);

  ops::ScaleTo(SkipButton, 1.f, 0.5f).SetEase(engine::Ease::Linear);
  co_yield engine::Wait(0.5f);

  ops::ScaleTo(Play_Button_Game_Over, 1.f, 0.5f).SetEase(engine::Ease::Linear);
}

// Every fifth settlement (5, 10, 15, ...) gets the centre push, the others the select push.
// The count stops at the top of the int32 range.
void GameManagerH::PushGame() {
  engine::Log::Info("游戏结算");
  EventManager::Instance()->DispatchClientEvent(ClientEventType::GameOver, EmptyClientEventArgs());
  std::int32_t pushNo = 0;
  if (gameData) pushNo = gameData->record.PushNo = engine::SaturatingAdd(gameData->record.PushNo, 1);
  // Saving comes after the increment, so the record holds the new count, and before the AdDemo
  // test, so it does not depend on adverts.
  if (SaveAndLoad::instance) SaveAndLoad::instance->SaveData();
  if (!AdDemo::Instance) return;
  // A stored 4 becomes 5 and gets the centre push. The >= 2 bound matters for 0, the value without
  // a record, since 0 % 5 is 0 too.
  if (pushNo >= 2 && pushNo % 5 == 0) AdDemo::Instance->CentermutualPush();
  else AdDemo::Instance->SelectmutualPush();
}

void GameManagerH::DadBodyDestroy() {
  for (const ObjectRef& body : DadBody)
    if (body) world().Destroy(*body);
  // Cleared so that no destroyed body stays listed; a second call finds nothing to do.
  DadBody.clear();
}

// Stops the second seeker rather than resetting it, and only when it takes part: activeInHierarchy
// also rules out an object switched on under an inactive parent.
void GameManagerH::ResatEnemyAiPlayer() {
  if (!Enemy_2 || !Enemy_2->activeInHierarchy()) return;
  EnemyAiPlayer* second = Enemy_2->GetComponent<EnemyAiPlayer>();
  if (!second) return;
  SetAnimatorSpeed(second->anim, 0.f);
  second->speed = 0;
  second->NVmeshOnOffEnemy();
}

// Undoes the reveal of GameWinStart: each part it grew to 1 returns to 0, so the next win can grow
// it again.
void GameManagerH::HidenWinPanel() {
  for (const ObjectRef* part : {&Titel, &Kill, &Collect_Coin, &Multi, &Next_Button})
    ops::ScaleTo(*part, 0.f, 0.1f).SetEase(engine::Ease::InCubic);
  ops::ScaleTo(GameWinBg, 0.f, 0.1f);
  ops::SetActive(WinBg, false);
}

// Hiders still active stay where they are; only the inactive (caught) ones come back.
void GameManagerH::Resat() {
  ops::SetActive(SettingButton, true);
  ops::SetActive(Player_Main, true);
  ops::SetActive(Enemy_Player, true);
  ops::ScaleTo(SelectButton, 0.f, 0.1f).SetEase(engine::Ease::OutSine);
  Enenmy* seeker = SeekerOf(Enemy_Player);
  if (Player::instanc) ops::SetActive(Player::instanc->Playercam, false);
  if (seeker) ops::SetActive(seeker->Enemycam, false);

  if (Player::instanc) Player::instanc->ActivePlayer();
  if (AiMovement::instance) AiMovement::instance->ActivAiPlayer();
  if (seeker) seeker->EnemyStart();
  // Undoes the speed 0 set by GameWin or GameOver; without it the characters would enter the next
  // match frozen in their last pose.
  if (Player::instanc) SetAnimatorSpeed(Player::instanc->ani, 1.f);
  if (seeker) SetAnimatorSpeed(seeker->anim, 1.f);
  if (Enemy_Player)
    if (auto* indicator = Enemy_Player->GetComponent<engine::OffScreenIndicator>()) indicator->setEnabled(true);
  if (timerscript) timerscript->ResatTime();

  for (const ObjectRef& object : AiPlayer) {
    if (!object || object->activeSelf()) continue;
    object->SetActive(true);
    // A returning hider starts with no target from the match it was caught in.
    if (AiMovement* hider = object->GetComponent<AiMovement>()) hider->Target = nullptr;
  }
  ops::SetActiveAll(Keys, true);
  ops::SetActiveAll(Crose_Img, false);
  ops::SetActive(MainCam, true);
}
