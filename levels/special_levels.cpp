// The game manager's share of role selection and special levels: the bonus (slot 5) and boss
// (slot 10) decision, the number of hiders to catch (Enemy), the match intro
// (HideAndSeekSelect, HideAndSeek) and the special-level announcements of the role offers.
#include <algorithm>
#include <string>

#include "actors/ai_movement.h"
#include "actors/floating_joystick.h"
#include "engine/core/world.h"
#include "engine/log/log.h"
#include "game/game_manager.h"
#include "game/object_ops.h"
#include "game/settings_store.h"
#include "levels/hide_and_seek_select.h"
#include "progress/progress_record.h"
#include "progress/stored_keys.h"
#include "sdk/ad_placements.h"

namespace {

// Hiders to catch by main level: 6 up to level 5, one more from 6, 11, 16 and 21, in step
// with the extra hiders that join at those levels.
std::int32_t HidersToCatch(std::int32_t mainLevel) {
  if (mainLevel <= 5) return 6;
  if (mainLevel <= 10) return 7;
  if (mainLevel <= 15) return 8;
  if (mainLevel <= 20) return 9;
  return 10;
}

constexpr std::int32_t kCycleDone = 10;  // Complete_No at the end of a cycle of ten levels

constexpr float kPopupDelay = 1.f;
constexpr float kPopupIn = 0.5f;
constexpr float kPopupOnScreen = 1.f;
constexpr float kPopupOut = 0.5f;

// As the log shows it: "rewardType:Hide"; a value outside the list shows its number.
std::string RewardTypeName(RewardType type) {
  switch (type) {
    case RewardType::None: return "None";
    case RewardType::ExtraTime: return "ExtraTime";
    case RewardType::ExtraKey: return "ExtraKey";
    case RewardType::Money: return "Money";
    case RewardType::SkipLevel: return "SkipLevel";
    case RewardType::Prop: return "Prop";
    case RewardType::Hide: return "Hide";
    case RewardType::Seek: return "Seek";
    case RewardType::Skin: return "Skin";
    case RewardType::Skip: return "Skip";
    case RewardType::WinScreenProps: return "WinScreenProps";
    case RewardType::WinScreenSkin: return "WinScreenSkin";
  }
  return std::to_string(static_cast<std::int32_t>(type));
}

}  // namespace

// Decided from the stored slot once per level set-up; a second call at the same slot finds
// its flag set and falls through to clearing every flag.
void GameManagerH::BonesLevel() {
  const std::int32_t slot = SettingsOf(world()).GetInt(StoredKeys::LevelNo, LevelNo);
  if (slot == 5 && !Is_BonesLevel) {
    Is_BonesLevel = true;
    Is_CoinSpown = true;
    ops::SetActiveAll(CroseImgActiveList, false);
  } else if (slot == 10 && !Is_BoseLevel) {
    ops::SetActive(Enemy_2, true);
    Is_BoseLevel = true;
  } else {
    Is_CoinSpown = false;
    ops::SetActive(Enemy_2, false);
    Is_BonesLevel = false;
    Is_BoseLevel = false;
  }
}

void GameManagerH::Enemy() {
  ops::SetActiveAll(CroseImgActiveList, false);
  EnemyScore = HidersToCatch(gameData ? gameData->record.LevelNoMain : 0);
  ops::SetText(EnemyScoreText, std::to_string(EnemyScore));
  // The count display comes back after a bonus level took it away.
  if (EnemyScoreText)
    if (engine::Transform* display = EnemyScoreText->transform().parent()) display->gameObject().SetActive(true);
  const long long shown = std::min<long long>(EnemyScore, static_cast<long long>(CroseImgActiveList.size()));
  for (long long i = 0; i < shown; ++i) ops::SetActive(CroseImgActiveList[static_cast<std::size_t>(i)], true);
}

void GameManagerH::HideAndSeekSelect() {
  engine::Log::Info("HideAndSeekSelect");
  if (AdDemo* ads = AdDemo::Instance) ads->HideBigNetive();
  StartCoroutine(HideAndSeek());
  // A hider that is not active is passed over by NVmeshOn itself.
  for (const ObjectRef& hider : AiPlayer)
    if (hider)
      if (auto* movement = hider->GetComponent<AiMovement>()) movement->NVmeshOn();
}

// The start screen gives way to the HUD; the match runs 1 s after the choice.
engine::Routine GameManagerH::HideAndSeek() {
  ops::SetActive(TargetPenal, true);
  ops::FadeTo(StartCanvas, 0.f, 0.5f).SetEase(engine::Ease::Linear);
  if (StartCanvas) StartCanvas->gameObject().SetActive(false);
  co_yield engine::Wait(0.5f);

  ops::SetActive(playBg, true);
  ops::ScaleTo(GamePlayBg, 1.f, 0.3f).SetEase(engine::Ease::Linear);
  ops::SetActive(Timer, true);
  if (GamePlayBg) GamePlayBg->setAlpha(1.f);
  co_yield engine::Wait(0.5f);

  if (gameData && gameData->record.Complete_No == kCycleDone) {
    gameData->record.Complete_No = 0;
    SettingsOf(world()).SetInt(StoredKeys::LevelComplete, 0);
  }
  if (joystick) joystick->BackGaroundOn();
  ops::SetActive(MainCam, false);
  engine::Log::Info("隐藏 MainCam");
  GamePlay = true;
}

// The role offers' announcement: the role comes 2.5 s after the start, from rewardType as it
// stands when the popup has shrunk; any other reward starts no match.
engine::Routine GameManagerH::BonesLevelPopUpShow() {
  co_yield engine::Wait(kPopupDelay);
  ops::ScaleTo(BonesLevelPopup, 1.f, kPopupIn).SetEase(engine::Ease::InOutBounce);
  co_yield engine::Wait(kPopupOnScreen);
  ops::ScaleTo(BonesLevelPopup, 0.f, kPopupOut)
      .SetEase(engine::Ease::InOutBounce)
      .OnComplete([self = engine::Ref<GameManagerH>(this)] {
        if (!self || !self->hideAndSeekSelect) return;
        if (self->rewardType == RewardType::Seek)
          self->hideAndSeekSelect->Seek();
        else if (self->rewardType == RewardType::Hide)
          self->hideAndSeekSelect->Hide();
      });
}

engine::Routine GameManagerH::BoseLevelPopUpShow() {
  co_yield engine::Wait(kPopupDelay);
  ops::ScaleTo(BoseLevelPopup, 1.f, kPopupIn).SetEase(engine::Ease::InOutBounce);
  co_yield engine::Wait(kPopupOnScreen);
  ops::ScaleTo(BoseLevelPopup, 0.f, kPopupOut)
      .SetEase(engine::Ease::InOutBounce)
      .OnComplete([self = engine::Ref<GameManagerH>(this)] {
        if (!self) return;
        engine::Log::Info("rewardType:" + RewardTypeName(self->rewardType));
        if (self->rewardType == RewardType::Seek) {
          engine::Log::Info("++++++RewardType.Seek");
          if (self->hideAndSeekSelect) self->hideAndSeekSelect->Seek();
        } else if (self->rewardType == RewardType::Hide) {
          engine::Log::Info("++++++RewardType.Hide");
          if (self->hideAndSeekSelect) self->hideAndSeekSelect->Hide();
        }
        engine::Log::Info("奖励关卡弹窗");
      });
}
