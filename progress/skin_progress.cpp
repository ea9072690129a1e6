// The game manager's skin progress: the step past owned skins and the bar each win fills, the
// unlock display that a full bar opens at the next level (free by video, or declined), the skin
// and prop kinds of the reward dispatcher, and the skin shop screen's opening and closing.
#include <algorithm>
#include <string>

#include "engine/core/transform.h"
#include "engine/effects/effects.h"
#include "engine/log/log.h"
#include "engine/tween/tween.h"
#include "game/game_manager.h"
#include "game/object_ops.h"
#include "progress/progress_record.h"
#include "progress/save_and_load.h"
#include "progress/skin_manager.h"
#include "sdk/ad_placements.h"
#include "sdk/sdk_manager.h"

namespace {
// Owned skins in a row that one win steps past.
constexpr int kOwnedSkinsSkipped = 9;

// Share of the bar one win adds. Props fill faster on the first main levels.
constexpr float kSkinStep = 0.35f;
// From an empty bar, 0.5 fills a prop in two wins; the later 0.2 takes five.
constexpr float kPropStepEarly = 0.5f;  // main levels 1 to 4
constexpr float kPropStep = 0.2f;
constexpr int kLastEarlyLevel = 4;
constexpr float kFillSeconds = 0.5f;

// The unlock display.
constexpr float kTitleStartY = 200.f;
constexpr float kTitleShownY = -155.f;
constexpr float kItemBobPower = 0.01f;
constexpr float kButtonPulseScale = 1.1f;

using Widgets = std::vector<GameManagerH::SkinProgressWidget>;

bool InRange(std::int32_t index, std::size_t size) {
  return index >= 0 && static_cast<std::size_t>(index) < size;
}

// Null when the scene has no widget for the index, so progress in the record still runs without
// its picture. The pointer goes into the list itself and holds only while that list is not
// resized.
const GameManagerH::SkinProgressWidget* WidgetAt(const Widgets& list, std::int32_t index) {
  return InRange(index, list.size()) ? &list[static_cast<std::size_t>(index)] : nullptr;
}

bool Full(const std::vector<SkinData::Data>& list, std::int32_t index) {
  return InRange(index, list.size()) && list[static_cast<std::size_t>(index)].fillAmount >= 1.f;
}

// Taps follow live at once while alpha still moves, so a closing popup stops taking them when its
// fade starts, not when it ends.
void ShowPopup(engine::Ref<engine::CanvasGroup>& popup, float alpha, float seconds, bool live) {
  ops::FadeTo(popup, alpha, seconds).SetEase(engine::Ease::Linear);
  if (!popup) return;
  popup->blocksRaycasts = live;
  popup->interactable = live;
}

void Save() {
  if (SaveAndLoad::instance) SaveAndLoad::instance->SaveData();
}
}  // namespace

// skinno never moves past the last skin: with every later skin owned it stays on the last one.
void GameManagerH::Refesh_SkinNo() {
  if (!gameData) return;
  GameData& record = gameData->record;
  const auto& skins = record.skinData.Skin;
  // Each pass tests the current skin and steps on when it is owned; an unowned one stays put for
  // the passes left. With skinno 2 and skins 2 and 3 owned but not 4, it ends on 4. A longer owned
  // run can be continued by later calls.
  for (int i = 0; i < kOwnedSkinsSkipped; ++i) {
    const auto next = static_cast<std::size_t>(record.skinno) + 1;
    // The negative test is needed on its own: for -1 the unsigned sum wraps round to 0, which
    // would pass the size test and let skins be read out of bounds.
    if (record.skinno < 0 || next >= skins.size()) break;
    if (skins[static_cast<std::size_t>(record.skinno)].isUnlock) record.skinno += 1;
  }
}

// The fill is stored without a limit (a skin reaches 1.05 on its third win); the bar shows it
// within 0..1. A target one past the end of its list (every item owned) fills nothing.
void GameManagerH::FillSkin() {
  if (!gameData) return;
  if (skinManager) skinManager->FitIndices();
  GameData& r = gameData->record;
  const bool prop = r.Is_Props;
  auto& items = prop ? r.skinData.Item : r.skinData.Skin;
  const std::int32_t index = prop ? r.props_no : r.skinno;
  if (InRange(index, items.size())) {
    SkinData::Data& item = items[static_cast<std::size_t>(index)];
    const GameManagerH::SkinProgressWidget* widget = WidgetAt(prop ? skinData.Props : skinData.Skin, index);
    // Emptied when there is no widget, so the tests below skip the bar instead of moving the one
    // of an earlier item.
    TempSkinImg = widget ? widget->FillImg : engine::Ref<engine::Image>{};
    // Clamping the start also bounds what is stored: a full last skin at 1.05 starts again from 1
    // and is stored as 1.35, however many more wins follow.
    const float shown = std::clamp(item.fillAmount, 0.f, 1.f);
    if (TempSkinImg) TempSkinImg->setFillAmount(shown);
    const float step = !prop ? kSkinStep
                       : (r.LevelNoMain >= 1 && r.LevelNoMain <= kLastEarlyLevel) ? kPropStepEarly
                                                                                  : kPropStep;
    const float fill = shown + step;
    item.fillAmount = fill;
    if (TempSkinImg) engine::TweenFill(*TempSkinImg, fill, kFillSeconds).SetEase(engine::Ease::Linear);
    if (!prop && r.LevelNoMain == 1 && widget && widget->SkinFillImg)
      engine::TweenFill(*widget->SkinFillImg, fill, kFillSeconds).SetEase(engine::Ease::Linear);
  }
  // Both targets are looked at, not just the kind filled now, so a full skin still counts while a
  // prop is being filled.
  Is_Unlock = Full(r.skinData.Skin, r.skinno) || Full(r.skinData.Item, r.props_no);
  for (const Widgets* list : {&skinData.Skin, &skinData.Props})
    for (const SkinProgressWidget& widget : *list) ops::SetActive(widget.FillCompletPopupImg, false);
  Save();
}

engine::Routine GameManagerH::UnlockBgOpen() {
  if (!gameData) co_return;
  if (skinManager) skinManager->FitIndices();
  GameData& r = gameData->record;
  UnlockAnswered = false;
  engine::Log::Info("打开解锁皮肤面板： 当前解锁的皮肤：" + std::to_string(r.skinno));
  for (auto* title : {&SkinTitel, &PropsTitel})
    if (*title) (*title)->setAnchoredPosition(engine::Vec2(0.f, kTitleStartY));
  // These shrink within the wait below, before the popup fades in, so that each can grow into view
  // in its turn.
  for (const ObjectRef* part : {&SkinFreeButton, &PropsFreeButton, &PropsListObject, &SkinListObject, &NoThanksButton})
    ops::ScaleTo(*part, 0.f, 0.1f);
  co_yield engine::Wait(0.5f);

  if (AdDemo::Instance) AdDemo::Instance->ShowBigNetive();
  ShowPopup(FillCompletePopup, 1.f, 0.5f, true);
  co_yield engine::Wait(1.f);

  // Fixed as locals because the end of this routine changes Is_Props and the indices in the
  // record.
  const bool prop = r.Is_Props;
  const std::int32_t shownItem = prop ? r.props_no : r.skinno;
  // The free grant uses this number and not the record's index. If skin 3 is shown, skinno may
  // have become 4 by the end of this routine, and a video completing after that must still give 3.
  if (skinManager) skinManager->winScreenItemNo = shownItem;
  const SkinProgressWidget* widget = WidgetAt(prop ? skinData.Props : skinData.Skin, shownItem);
  const ObjectRef picture = widget ? widget->FillCompletPopupImg : ObjectRef{};
  // The jump repeats without end; Item_Ani keeps it so that either way of closing can kill it.
  auto bob = [&] {
    if (!picture) return;
    engine::Transform& t = picture->transform();
    Item_Ani = engine::TweenJump(t, t.position(), kItemBobPower, 1, 0.5f)
                   .SetEase(engine::Ease::Linear)
                   .SetLoops(-1, engine::LoopType::Yoyo);
  };
  engine::Ref<engine::RectTransform>& title = prop ? PropsTitel : SkinTitel;
  const ObjectRef& list = prop ? PropsListObject : SkinListObject;
  const ObjectRef& freeButton = prop ? PropsFreeButton : SkinFreeButton;
  engine::Ref<GameManagerH> self(this);

  if (prop) {
    if (title) engine::TweenAnchoredY(*title, kTitleShownY, 0.5f);
    bob();
  } else {
    bob();
    if (title) engine::TweenAnchoredY(*title, kTitleShownY, 0.5f);
  }
  co_yield engine::Wait(1.f);

  ops::SetActive(picture, true);
  ops::ScaleTo(list, 1.f, 0.5f).OnComplete([self] {
    if (!self) return;
    if (self->UnlockParti) self->UnlockParti->Play();
    self->Vibration();
  });
  co_yield engine::Wait(1.f);

  const ObjectRef pulsed = freeButton;
  ops::ScaleTo(freeButton, 1.f, 0.5f).OnComplete([self, pulsed] {
    // The pulse starts only when the growth has ended, so two scale tweens do not work on the
    // button at once. Button_Zoom keeps it for the kill on closing.
    if (self) self->Button_Zoom = ops::ScaleTo(pulsed, kButtonPulseScale, 0.5f).SetLoops(-1, engine::LoopType::Yoyo);
  });
  co_yield engine::Wait(1.5f);

  // The decline button comes last, after 5 seconds of waits: 0.5 + 1 + 1 + 1 + 1.5.
  ops::ScaleTo(NoThanksButton, 1.f, 0.5f);
  // The skin is tested in either variant. The last skin stays the target once it is full.
  const std::int32_t lastSkin = static_cast<std::int32_t>(skinManager ? skinManager->SkinCount() : r.skinData.Skin.size()) - 1;
  if (Full(r.skinData.Skin, r.skinno)) {
    // With ten skins the last is 9: a full skin 8 moves the target to 9, while a full skin 9 stays
    // and hides SkinMainObject.
    if (r.skinno >= lastSkin) {
      ops::SetActive(SkinMainObject, false);
    } else {
      r.skinno += 1;
      r.Is_Props = false;
      if (const SkinProgressWidget* next = WidgetAt(skinData.Skin, r.skinno)) ops::SetActive(next->FillObject, false);
    }
  }
  // A full prop hands the progress back to the skins, with the next prop as the later target.
  const std::int32_t lastProp = static_cast<std::int32_t>(skinManager ? skinManager->PropCount() : r.skinData.Item.size()) - 1;
  // Uses the local prop and not the record's flag, since the skin step above may already have
  // cleared Is_Props.
  if (prop && Full(r.skinData.Item, r.props_no)) {
    if (r.props_no < lastProp) r.props_no += 1;
    r.Is_Props = false;
  }
}

// ---- The unlock display's buttons ---------------------------------------------------------

void GameManagerH::WinScreenSkinUnlock() {
  // Nothing is granted on the tap; the unlock is completed when the SDK calls back, and without an
  // SDK nothing happens. UnlockAnswered stays false meanwhile, so the display can still be
  // declined.
  if (!Is_Unlock || UnlockAnswered) return;
  engine::Ref<GameManagerH> self(this);
  if (SDKManager* sdk = SDKManager::Instance())
    sdk->ShowReward([self] {
      if (self) self->CompleteWinScreenUnlock(false);
    });
}

void GameManagerH::WinScreenPropsUnlock() {
  if (!Is_Unlock || UnlockAnswered) return;
  engine::Ref<GameManagerH> self(this);
  if (SDKManager* sdk = SDKManager::Instance())
    sdk->ShowReward([self] {
      if (self) self->CompleteWinScreenUnlock(true);
    });
}

// Runs once per unlock display, however many videos complete for it.
void GameManagerH::CompleteWinScreenUnlock(bool prop) {
  // Tested again because time passes between tap and callback: the display may have been declined,
  // or another video may have completed first.
  if (!Is_Unlock || UnlockAnswered) return;
  UnlockAnswered = true;
  if (prop) engine::Log::Info("WinScreenProps");
  if (AdDemo::Instance) AdDemo::Instance->HideBigNetive();
  if (skinManager) {
    skinManager->skinType = prop ? SkinType::WinScreenProps : SkinType::WinScreenSkin;
    skinManager->GiveReward();
  }
  ShowPopup(FillCompletePopup, 0.f, 1.f, false);
  Button_Zoom.Kill();
  Item_Ani.Kill();
  StartCoroutine(StartNestIfUnlockIstrue());
  Is_Unlock = false;
}

void GameManagerH::UnlockBgCloseCall() {
  if (!Is_Unlock || UnlockAnswered) return;
  // Set at once, not after the routine's half second, so a video finishing during that wait grants
  // nothing and cannot close the display a second time.
  UnlockAnswered = true;
  StartCoroutine(UnlockBgClose());
}

engine::Routine GameManagerH::UnlockBgClose() {
  engine::Log::Info("UnlockBgClose");
  if (AdDemo::Instance) AdDemo::Instance->HideBigNetive();
  co_yield engine::Wait(0.5f);
  ShowPopup(FillCompletePopup, 0.f, 0.3f, false);
  Is_Unlock = false;
  StartCoroutine(StartNestIfUnlockIstrue());
  Button_Zoom.Kill();
  Item_Ani.Kill();
}

void GameManagerH::SkinFillImgVeluSet() {
  if (!gameData) return;
  const SkinData& data = gameData->record.skinData;
  auto copy = [](const Widgets& widgets, const std::vector<SkinData::Data>& items) {
    for (std::size_t i = 0; i < widgets.size() && i < items.size(); ++i)
      if (widgets[i].SkinFillImg) widgets[i].SkinFillImg->setFillAmount(items[i].fillAmount);
  };
  copy(skinData.Skin, data.Skin);
  copy(skinData.Props, data.Item);
}

// ---- The dispatcher's skin and prop kinds -------------------------------------------------

bool GameManagerH::GiveSkinReward(RewardType kind) {
  // True means the kind belongs here, even when there is no skin manager to grant it; false leaves
  // the kind to the caller.
  switch (kind) {
    case RewardType::Prop:
      if (skinManager) {
        skinManager->GiveReward();
        skinManager->skinType = SkinType::Skin;
      }
      return true;
    case RewardType::Skin:
      if (skinManager) skinManager->GiveReward();
      return true;
    case RewardType::WinScreenProps:  // logged by the dispatcher, and once more by the completion
      CompleteWinScreenUnlock(true);
      return true;
    case RewardType::WinScreenSkin:
      CompleteWinScreenUnlock(false);
      return true;
    default:
      return false;
  }
}

// ---- The skin shop screen -----------------------------------------------------------------

void GameManagerH::OnSkinButtonClick() {
  // Each opening counts as a tap on skin 0, which by the shop's rules also wears it when it is
  // owned.
  if (skinManager) skinManager->OnSkinSelectButtonClick(0);
  if (MaxADManager::instance) MaxADManager::instance->ShowInterstitialAd();
  if (skinManager) skinManager->SkinSelect();
  ops::SetActive(Light, false);
  ops::SetActive(skinCanvas, true);
  ops::ScaleTo(skinPopup, 1.f, 0.3f).SetEase(engine::Ease::OutBack);
  ops::SetActive(ButtonBG, false);
  if (skinManager) {
    skinManager->UpdateMoneyText();
    skinManager->isSkin = true;
  }
  SkinFillImgVeluSet();
}

void GameManagerH::OnSkinCloseButton() {
  ops::SetActive(Light, true);
  ops::ScaleTo(skinPopup, 0.f, 0.3f).SetEase(engine::Ease::OutBack);
  ops::SetActive(skinCanvas, false);
  ops::SetActive(ButtonBG, true);
  if (skinManager) skinManager->isSkin = false;
}
