// The game manager's win-screen coin rewards: the multiplier meter under the needle, its sweep,
// the multiplier video with its coin flight and count-up, the balance refresh after shop
// purchases, and the dispatcher that grants the pending reward kind after a completed video.
#include <algorithm>
#include <optional>
#include <string>

#include "engine/core/saturating.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/ui/ui.h"
#include "game/game_manager.h"
#include "game/object_ops.h"
#include "game/settings_store.h"
#include "levels/hide_and_seek_select.h"
#include "progress/progress_record.h"
#include "progress/save_and_load.h"
#include "progress/skin_manager.h"
#include "progress/stored_keys.h"
#include "sdk/ad_placements.h"
#include "sdk/sdk_manager.h"

namespace {

// Needle zones in its local x, tested in this order, bounds inclusive. A needle in a gap
// (or beyond the scale) keeps the previous multiplier.
struct Zone {
  float from, to;
  std::int32_t counter;
};
constexpr Zone kZones[] = {{310.f, 400.f, 4}, {90.f, 265.f, 3}, {-160.f, 40.f, 2}, {-400.f, -215.f, 1}};

constexpr float kNeedleEnd = 400.f;
constexpr float kCoinFlightSeconds = 0.5f;
constexpr float kCoinStaggerSeconds = 0.1f;
constexpr float kSweepSeconds = 0.6f;

// Rewards of 400 or more count up in twentieths, smaller ones in tenths; a reward under ten
// coins would make a step of 0 and counts up one coin at a time.
std::int32_t CountUpStep(std::int32_t coin) {
  return std::max<std::int32_t>(1, coin >= 400 ? coin / 20 : coin / 10);
}

// Where a flying coin lands, in world units: the coin and the balance icon sit under
// different anchors, so their world positions do not share a frame. On a canvas the target
// is the world position that puts the coin's pivot on the icon's centre on screen; off a
// canvas the icon's own world position.
engine::Vec3 CoinLanding(const engine::GameObject& coin, const engine::GameObject& target) {
  const std::optional<engine::UiRect> icon = engine::ScreenRect(target);
  if (!icon) return target.transform().position();
  const std::optional<engine::Vec2> local = engine::AnchoredPositionAt(coin, icon->center());
  const engine::Transform* parent = coin.transform().parent();
  if (!local || !parent) return target.transform().position();
  return parent->TransformPoint(engine::Vec3(local->x, local->y, coin.transform().localPosition().z));
}

}  // namespace

void GameManagerH::RewardButton() {
  if (nidle) {
    const float x = nidle->transform().localPosition().x;
    for (const Zone& zone : kZones) {
      if (x >= zone.from && x <= zone.to) {
        counter = zone.counter;
        break;
      }
    }
  }
  rewardMoneyAmount = engine::SaturatingMul(wincoin, engine::SaturatingAdd(counter, 1));
  ops::SetText(rewardAmountText, std::to_string(rewardMoneyAmount));
}

void GameManagerH::Metar() {
  engine::Log::Info("====Metar====");
  if (!nidle) return;
  engine::Transform& needle = nidle->transform();
  engine::Vec3 at = needle.localPosition();
  at.x = -kNeedleEnd;
  needle.setLocalPosition(at);
  Metar_Tween = engine::TweenLocalX(needle, kNeedleEnd, kSweepSeconds)
                    .SetEase(engine::Ease::Linear)
                    .SetLoops(-1, engine::LoopType::Yoyo);
}

// Nothing happens when the video fails or is closed early. A press after the meter stopped
// (the video already granted, or Next taken) asks for nothing: one win pays one multiplied
// reward.
void GameManagerH::OnMoneyRewardButtonClick() {
  SDKManager* sdk = SDKManager::Instance();
  if (!sdk || !win) return;
  sdk->ShowReward([self = engine::Ref<GameManagerH>(this)] {
    if (!self || !self->win) return;
    engine::Log::Info("OnMoneyRewardButtonClick");
    if (AdDemo::Instance) AdDemo::Instance->HideBigNetive();
    self->win = false;
    self->Metar_Tween.Kill();
    self->StartCoroutine(self->RewardCoin_Move());
    ops::SetText(self->coinText, self->gameData ? std::to_string(self->gameData->record.Money) : std::string("0"));
  });
}

void GameManagerH::ShowRewardedAd(RewardType kind) {
  rewardType = kind;
  if (MaxADManager::instance) MaxADManager::instance->ShowRewardedVideo();
}

// With n coin images the flight takes 2.5 + 0.1 n seconds before the next level. The amount is
// read when the count-up starts, 1.5 s in.
engine::Routine GameManagerH::RewardCoin_Move() {
  co_yield engine::Wait(1.f);
  for (const ObjectRef& coin : Coin_For_Move_RewardVideo) {
    Coin_For_Move_Pos_RewardVideo.push_back(coin ? coin->transform().position() : engine::Vec3(0.f));
    ops::SetActive(coin, true);
  }
  co_yield engine::Wait(0.5f);
  StartCoroutine(ShowRewardCoin(rewardMoneyAmount));
  for (const ObjectRef& coin : Coin_For_Move_RewardVideo) {
    if (coin && LastPoint)
      engine::TweenPosition(coin->transform(), CoinLanding(*coin, *LastPoint), kCoinFlightSeconds)
          .SetEase(engine::Ease::Linear);
    if (CoinMoveParti) CoinMoveParti->Play();
    co_yield engine::Wait(kCoinStaggerSeconds);
  }
  co_yield engine::Wait(0.5f);
  for (std::size_t j = 0; j < Coin_For_Move_RewardVideo.size(); ++j) {
    const ObjectRef& coin = Coin_For_Move_RewardVideo[j];
    if (!coin) continue;
    coin->SetActive(false);
    if (j < Coin_For_Move_Pos_RewardVideo.size()) coin->transform().setPosition(Coin_For_Move_Pos_RewardVideo[j]);
  }
  co_yield engine::Wait(0.5f);
  NextButton();
}

// The match's coins are already in the balance, so the reward as a whole adds wincoin times
// the multiplier. Whole steps are added until the remainder is used up: 255 is credited as 11
// steps of 25, 275. The balance stops at the ends of the int32 range.
// The balance moves only when the first flying coin lands, and the steps are spread over the
// landings of the others, so the count-up follows the coins instead of running ahead of them.
engine::Routine GameManagerH::ShowRewardCoin(std::int32_t coin) {
  const std::size_t coins = Coin_For_Move_RewardVideo.size();
  const float landings = coins > 1 ? kCoinStaggerSeconds * static_cast<float>(coins - 1) : 0.f;
  if (coins > 0) co_yield engine::Wait(kCoinFlightSeconds);
  engine::StoredSettings& settings = SettingsOf(world());
  if (gameData) {
    std::int32_t& money = gameData->record.Money;
    Mirror(settings, StoredKeys::Coin, money, engine::SaturatingSub(money, wincoin));
  }
  if (Is_BonesLevel) {
    if (gameData) {
      std::int32_t& money = gameData->record.Money;
      Mirror(settings, StoredKeys::Coin, money, engine::SaturatingAdd(money, coin));
    }
    WriteBalance();
    co_yield engine::NextFrame{};
    if (SaveAndLoad::instance) SaveAndLoad::instance->SaveData();
    co_return;
  }
  M = CountUpStep(coin);
  const std::int32_t steps = coin > 0 ? coin / M + (coin % M != 0 ? 1 : 0) : 0;
  const float stepSeconds = steps > 1 ? landings / static_cast<float>(steps - 1) : 0.f;
  // Step k is due stepSeconds * k after the first landing; a frame credits every step due.
  float elapsed = 0.f;
  std::int32_t done = 0;
  for (std::int32_t left = coin; left > 0;) {
    while (left > 0 && static_cast<float>(done) * stepSeconds <= elapsed) {
      if (gameData) {
        std::int32_t& money = gameData->record.Money;
        Mirror(settings, StoredKeys::Coin, money, engine::SaturatingAdd(money, M));
      }
      left -= M;
      ++done;
    }
    WriteBalance();
    co_yield engine::NextFrame{};
    elapsed += world().time().deltaTime();
  }
  if (SaveAndLoad::instance) SaveAndLoad::instance->SaveData();
}

void GameManagerH::GameMoneyDataSave() {
  const std::string money = gameData ? std::to_string(gameData->record.Money) : std::string("0");
  ops::SetText(WincoinText, money);
  ops::SetText(BonesCoinText, money);
  ops::SetText(coinText, money);
  if (skinManager) ops::SetText(skinManager->CoinText, money);
  ops::SetText(PlayAriaMonyText, money);
}

namespace {

// A role granted by video: on a bonus or boss level the level's announcement comes first (it
// reads the role from rewardType), otherwise the role is taken at once.
void GrantRole(GameManagerH& gm, bool hide) {
  if (gm.Is_BonesLevel) {
    gm.StartCoroutine(gm.BonesLevelPopUpShow());
  } else if (GameManagerH::instanc && GameManagerH::instanc->Is_BoseLevel) {
    gm.StartCoroutine(gm.BoseLevelPopUpShow());
  } else if (gm.hideAndSeekSelect) {
    if (hide)
      gm.hideAndSeekSelect->Hide();
    else
      gm.hideAndSeekSelect->Seek();
  }
}

}  // namespace

// Every kind but the two roles is granted once: the pending kind goes back to None, so a later
// video that names no kind of its own (a seeker video) grants nothing here. The roles stay, as
// the special-level announcements read them after the grant.
void GameManagerH::GiveReward() {
  const RewardType kind = rewardType;
  switch (kind) {
    case RewardType::None:
    case RewardType::ExtraTime:
    case RewardType::SkipLevel:
      break;
    case RewardType::ExtraKey:
      KeyRward();
      break;
    case RewardType::Money:
      StartCoroutine(RewardCoin_Move());
      break;
    case RewardType::Hide:
      GrantRole(*this, true);
      return;
    case RewardType::Seek:
      GrantRole(*this, false);
      return;
    case RewardType::Skip:
      NextButton();
      break;
    case RewardType::WinScreenProps:
      engine::Log::Info("WinScreenProps");
      GiveSkinReward(kind);
      break;
    case RewardType::Prop:
    case RewardType::Skin:
    case RewardType::WinScreenSkin:
      GiveSkinReward(kind);
      break;
  }
  if (rewardType == kind) rewardType = RewardType::None;
}
