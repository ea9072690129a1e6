/*
 * Runs the seeker page of the shop, from a tap to a coin purchase or a video unlock. A tap enters
 * through SelctPlayer, which keeps the tapped index in CurronSelectNo; both buy handlers later act
 * on that index, while the owned seeker in play is the record's Enemy_No. NewEnemyActive,
 * SkinPlayerSet and SetPlayer take no arguments and read CurronSelectNo or CurrentCracter, so
 * those fields have to be set before the calls. A video purchase spans two calls, OnAdButtonClick
 * and then OnRewardCharcter, joined by the chartecrType flag.
 */
#include "progress/charater_manager.h"

#include <cstddef>
#include <string>

#include "engine/camera/camera.h"
#include "engine/core/saturating.h"
#include "engine/core/world.h"
#include "engine/log/log.h"
#include "game/game_manager.h"
#include "game/object_ops.h"
#include "game/settings_store.h"
#include "levels/level_set.h"
#include "progress/save_and_load.h"
#include "progress/stored_keys.h"
#include "sdk/ad_placements.h"

namespace {

// What the seeker page's placeholder texts say for a seeker not yet for sale, whichever it is.
constexpr const char* kPlaceholderPrice = "30000";
constexpr const char* kPlaceholderVideos = "2";

// Turns an unset button into a null object, so callers can pass the result on without testing the
// button first.
engine::GameObject* ObjectOf(const engine::Ref<engine::Button>& button) {
  return button ? &button->gameObject() : nullptr;
}

void SetInteractable(const engine::Ref<engine::Button>& button, bool interactable) {
  if (button) button->interactable = interactable;
}

void Save() {
  if (SaveAndLoad::instance) SaveAndLoad::instance->SaveData();
}

}  // namespace

void CharaterManager::Awake() {
  Instance = this;
  world().ClearOnTeardown(Instance);
}

void CharaterManager::OnDestroy() {
  // A later shop may already have taken over Instance; destroying the older one must not clear the
  // newer pointer.
  if (Instance == this) Instance = nullptr;
}

::NewCharcter::Data* CharaterManager::Entry(std::int32_t index) {
  // Null stands for both a missing record and an index outside the list. Callers that get an entry
  // may therefore use data without testing it again.
  if (!data) return nullptr;
  auto& seekers = data->record.newCharcter.Enemy_New;
  if (index < 0 || static_cast<std::size_t>(index) >= seekers.size()) return nullptr;
  return &seekers[static_cast<std::size_t>(index)];
}

// With executionOrder 10 this comes after the game manager's start-up has read the save, so the
// selection checked is the one finally loaded.
void CharaterManager::Start() { CheckSelection(); }

void CharaterManager::CheckSelection() {
  if (!data) return;
  std::int32_t& selected = data->record.Enemy_No;
  // The seeker needs both a record entry and a character object in the scene. Entry is tested
  // first, so At is reached only with an index inside the record's list.
  if (Entry(selected) && ops::At(NewCharcter, selected)) return;
  if (!warnedSelection_)
    engine::Log::Warning("seeker " + std::to_string(selected) + " of the save is not in this game; seeker 0 is used");
  warnedSelection_ = true;
  selected = 0;
}

void CharaterManager::AfterUnlock() {
  // The selection is repaired before it is read, because the index below picks both the character
  // and its marker.
  CheckSelection();
  const std::int32_t selected = data ? data->record.Enemy_No : 0;
  ops::SetActiveAll(NewCharcter, false);
  ops::SetActive(ops::At(NewCharcter, selected), true);
  ops::SetActiveAll(SelectCracter, false);
  engine::Log::Info("AfterUnlock");
  ops::SetActive(ops::At(SelectCracter, selected), true);
}

// The buy buttons of a seeker not owned: the real ones when it is for sale, the placeholders
// otherwise; its price, video count and tick marks.
void CharaterManager::ShowOffer(const ::NewCharcter::Data& seeker) {
  // IsOpen decides which pair of buttons shows, never both: the real pair for a seeker on sale,
  // the placeholder pair otherwise.
  const bool forSale = seeker.IsOpen;
  ops::SetActive(ObjectOf(MoneyButton), forSale);
  ops::SetActive(ObjectOf(AdButton), forSale);
  if (forSale) {
    ops::SetActive(UnlockImg, false);
    // A placeholder left by an earlier tap on a seeker not yet for sale would cover these.
    ops::SetActive(ObjAdBtn4, false);
    ops::SetActive(ObjMoneyBtn4, false);
  } else {
    ops::SetActive(ObjAdBtn4, true);
    ops::SetActive(ObjMoneyBtn4, true);
  }
  ops::SetActive(RightImg, false);
  ops::SetActive(SkinRightImg, false);
  ops::SetActive(PropsRightImg, false);
  // A balance equal to the price is enough. Without a record the button stays disabled.
  SetInteractable(MoneyButton, data && data->record.Money >= CoinPrice(seeker.prize));
  ops::SetText(MoneyText, std::to_string(seeker.prize));
  ops::SetText(AdText, std::to_string(seeker.adCount));
}

void CharaterManager::Highlight(std::int32_t No) {
  ops::SetActiveAll(SlectImg, false);
  ops::SetActive(ops::At(SlectImg, No), true);
}

void CharaterManager::StartPlayerSet(std::int32_t A) {
  const ::NewCharcter::Data* seeker = Entry(A);
  if (!seeker) return;
  // There may be fewer hints than seekers; a seeker without one leaves the text already on screen.
  if (A >= 0 && static_cast<std::size_t>(A) < Unlock_Text.size()) ops::SetText(UnlockText, Unlock_Text[A]);
  if (seeker->isUnlock) {
    ops::SetActive(ObjectOf(MoneyButton), false);
    ops::SetActive(ObjectOf(AdButton), false);
    CurronSelectNo = data->record.Enemy_No;
    ops::SetActive(RightImg, true);
    CurrentCracter = ops::At(NewCharcter, A);
    NewEnemyActive();
    SetPlayer();
    ops::SetActive(UnlockImg, false);
  } else {
    ShowOffer(*seeker);
  }
  Highlight(A);
}

void CharaterManager::EnemySelect() {
  SelctPlayer(0);
  ops::SetActive(ops::At(SkinPlayerList, 0), true);
  // The skin shop's parts go off before the seeker panel comes on, since both belong to the same
  // shop screen.
  ops::SetActiveAll(SkinShopParts, false);
  ops::SetActive(ObjMoneyBtn4, false);
  ops::SetActive(ObjAdBtn4, false);
  ops::SetActive(NewENemyPanel, true);
  ops::SetActive(NewEnemySelectImg, true);
}

// The file is not saved here: the selection goes with the next save of the record.
void CharaterManager::SelctPlayer(std::int32_t No) {
  const ::NewCharcter::Data* seeker = Entry(No);
  if (!seeker) {
    engine::Log::Warning("no seeker " + std::to_string(No) + " to tap");
    return;
  }
  if (static_cast<std::size_t>(No) < Unlock_Text.size()) ops::SetText(UnlockText, Unlock_Text[No]);
  // Set before the branch, since an unowned seeker must be remembered too: the coin and video
  // buttons buy whatever index stands here.
  CurronSelectNo = No;
  if (seeker->isUnlock) {
    ops::SetActive(ObjectOf(MoneyButton), false);
    ops::SetActive(ObjectOf(AdButton), false);
    // Only an owned seeker becomes the selection. Tapping an unowned one changes the preview and
    // the offer but leaves Enemy_No alone.
    data->record.Enemy_No = No;
    ops::SetActive(RightImg, true);
    ops::SetActive(ObjAdBtn4, false);
    ops::SetActive(ObjMoneyBtn4, false);
    // Has to precede SetPlayer, which aims the camera at CurrentCracter, and the hand-over to the
    // game manager.
    CurrentCracter = ops::At(NewCharcter, No);
    NewEnemyActive();
    SetPlayer();
    if (GameManagerH::instanc) GameManagerH::instanc->Enemy_Player = CurrentCracter;
    if (LevelSet::instance) LevelSet::instance->AfterNewCrarcterBuy();
    ops::SetActive(UnlockImg, false);
  } else {
    ShowOffer(*seeker);
    ops::SetText(Money_character, kPlaceholderPrice);
    ops::SetText(Ad_character, kPlaceholderVideos);
  }
  // Highlight and preview follow the tap for owned and unowned seekers alike, so a player can look
  // at a seeker before buying it.
  Highlight(No);
  SkinPlayerSet();
}

void CharaterManager::OnMonyButtonClick() {
  ::NewCharcter::Data* seeker = Entry(CurronSelectNo);
  // Every condition is tested again here, because the button's interactable state dates from the
  // last time the offer was shown. Ownership is part of the test, so a second press does not
  // charge again.
  if (!seeker || seeker->isUnlock || !seeker->IsOpen || data->record.Money < CoinPrice(seeker->prize)) return;
  std::int32_t& money = data->record.Money;
  // The amount taken is the same CoinPrice that was compared with the balance above: 6000 coins
  // less a CoinPrice of 5000 leave 1000.
  Mirror(SettingsOf(world()), StoredKeys::Coin, money, engine::SaturatingSub(money, CoinPrice(seeker->prize)));
  data->record.Enemy_No = CurronSelectNo;
  seeker->isUnlock = true;
  CurrentCracter = ops::At(NewCharcter, CurronSelectNo);
  if (GameManagerH* gm = GameManagerH::instanc) {
    gm->Enemy_Player = CurrentCracter;
    gm->UpdateMoneyText();
    gm->GameMoneyDataSave();
  }
  if (LevelSet::instance) LevelSet::instance->AfterNewCrarcterBuy();
  NewEnemyActive();
  SkinPlayerSet();
  SetPlayer();
  ops::SetActive(ObjectOf(MoneyButton), false);
  ops::SetActive(ObjectOf(AdButton), false);
  // Saving comes last, when the balance, the ownership and the selection have all changed in the
  // record.
  Save();
}

// The selection changes only when the videos have unlocked the seeker, so a failed video
// leaves the player on the seeker they own.
void CharaterManager::OnAdButtonClick() {
  const ::NewCharcter::Data* seeker = Entry(CurronSelectNo);
  if (!seeker || seeker->isUnlock || !seeker->IsOpen) return;
  // The flag is set before the video is requested, because OnRewardCharcter ignores a reward that
  // finds no pending seeker video.
  chartecrType = ChartecrType::Enemy;
  if (GameManagerH::instanc) GameManagerH::instanc->rewardType = RewardType::None;
  if (MaxADManager::instance) MaxADManager::instance->ShowRewardedVideo();
}

void CharaterManager::OnRewardCharcter() {
  if (chartecrType != ChartecrType::Enemy) return;
  // Cleared before the early returns below, so one request can be counted only once, whatever
  // state the seeker is in.
  chartecrType = ChartecrType::None;
  const std::int32_t unlocked = CurronSelectNo;
  ::NewCharcter::Data* seeker = Entry(unlocked);
  if (!seeker || seeker->isUnlock) return;
  // At the bottom of the range the count stays there, used up like any count below 1.
  seeker->adCount = engine::SaturatingSub(seeker->adCount, 1);
  ops::SetText(AdText, std::to_string(seeker->adCount));
  ops::SetText(Ad_character, std::to_string(seeker->adCount));
  // With adCount 2, the first video leaves 1 and stops here; the second leaves 0 and goes on to
  // unlock. The lower count reaches the file only with a later save.
  if (seeker->adCount >= 1) return;

  data->record.Enemy_No = unlocked;
  // Must be set before SelctPlayer runs below; that method would otherwise take the seeker for
  // unowned and show the offer again.
  seeker->isUnlock = true;
  CurrentCracter = ops::At(NewCharcter, unlocked);
  NewEnemyActive();
  SkinPlayerSet();
  SetPlayer();
  // The seeker just unlocked is the one selected and played.
  SelctPlayer(unlocked);
  ops::SetActive(ObjnewRight, true);
  ops::SetActive(ObjectOf(MoneyButton), false);
  ops::SetActive(ObjectOf(AdButton), false);
  Save();
}

void CharaterManager::CharActive() { ops::SetActiveAll(SkinPlayerList, false); }

// Shows the character at CurronSelectNo and hides every other one. The markers in SelectCracter
// all go off as well; AfterUnlock is what turns one on.
void CharaterManager::NewEnemyActive() {
  engine::Log::Info("NewEnemyActive");
  ops::SetActiveAll(NewCharcter, false);
  ops::SetActive(ops::At(NewCharcter, CurronSelectNo), true);
  ops::SetActiveAll(SelectCracter, false);
}

void CharaterManager::SkinPlayerSet() {
  ops::SetActiveAll(SkinPlayerList, false);
  ops::SetActive(ops::At(SkinPlayerList, CurronSelectNo), true);
}

void CharaterManager::SetPlayer() {
  engine::FollowCamera* camera = EnemyCam ? EnemyCam->GetComponent<engine::FollowCamera>() : nullptr;
  // A missing camera object and one without a FollowCamera end the same way: nothing is re-aimed.
  if (!camera) return;
  camera->follow = CurrentCracter;
  camera->lookAt = CurrentCracter;
}

void CharaterManager::OpenShop() {
  ops::SetActive(ShopScreen, true);
  // Previews are cleared before EnemySelect, which turns on the one for seeker 0; the other order
  // would hide it again.
  CharActive();
  EnemySelect();
}

void CharaterManager::CloseShop() {
  ops::SetActive(ShopScreen, false);
  CharActive();
}

const engine::FieldTable* CharaterManager::fields() const {
  using C = CharaterManager;
  // The static table is built on the first call and shared by later ones, so the returned pointer
  // stays valid after the function ends.
  static const engine::FieldTable table = engine::FieldTable::Of<C>()
      .Add("chartecrType", &C::chartecrType)
      .Add("data", &C::data)
      .Add("NewCharcter", &C::NewCharcter)
      .Add("CurrentCracter", &C::CurrentCracter)
      .Add("CurronSelectNo", &C::CurronSelectNo)
      .Add("SkinPlayerList", &C::SkinPlayerList)
      .Add("SelectCracter", &C::SelectCracter)
      .Add("SlectImg", &C::SlectImg)
      .Add("MoneyButton", &C::MoneyButton)
      .Add("AdButton", &C::AdButton)
      .Add("MoneyText", &C::MoneyText)
      .Add("AdText", &C::AdText)
      .Add("UnlockText", &C::UnlockText)
      .Add("UnlockImg", &C::UnlockImg)
      .Add("RightImg", &C::RightImg)
      .Add("ObjnewRight", &C::ObjnewRight)
      .Add("NewENemyPanel", &C::NewENemyPanel)
      .Add("NewEnemySelectImg", &C::NewEnemySelectImg)
      .Add("EnemyCam", &C::EnemyCam)
      .Add("ObjMoneyBtn4", &C::ObjMoneyBtn4)
      .Add("ObjAdBtn4", &C::ObjAdBtn4)
      .Add("Money_character", &C::Money_character)
      .Add("Ad_character", &C::Ad_character)
      .Add("SkinRightImg", &C::SkinRightImg)
      .Add("PropsRightImg", &C::PropsRightImg)
      .Add("SkinShopParts", &C::SkinShopParts)
      .Add("ShopScreen", &C::ShopScreen);
  return &table;
}
