// The win screen's multiplier meter, its needle, the multiplier video with the coin flight and
// the count-up, and the reward dispatcher.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "tests/game/economy_scene.h"

namespace {

using economy_scene::EconomySceneTest;
using start_scene::Frames;

class WinRewardsTest : public EconomySceneTest {
 protected:
  void SetUp() override {
    EconomySceneTest::SetUp();
    BuildEconomy();
    BootToStartScreen();
  }

  void NeedleAt(float x) { gm->nidle->transform().setLocalPosition({x, 0.f, 0.f}); }
  float NeedleX() const { return gm->nidle->transform().localPosition().x; }

  // A won match's win screen, the meter live, with these coins picked up in the match (already
  // in the balance) and the needle standing at x.
  void WinWith(std::int32_t coins, float needleX) {
    gm->wincoin = coins;
    NeedleAt(needleX);
    gm->win = true;
  }
};

// The multiplier under the needle, zone by zone; a needle in a gap keeps what it had.
TEST_F(WinRewardsTest, NeedleZonesSetTheMultiplierAndGapsKeepIt) {
  struct Case {
    float x;
    std::int32_t counter;
  };
  // Walked in this order: every gap row keeps the value of the row above it.
  const std::vector<Case> cases = {
      {-400.f, 1}, {-300.f, 1}, {-215.f, 1},  // x2, bounds inclusive
      {-200.f, 1}, {-160.5f, 1},              // gap: keeps x2
      {-160.f, 2}, {0.f, 2}, {40.f, 2},       // x3
      {60.f, 2},   {89.9f, 2},                // gap: keeps x3
      {90.f, 3},   {265.f, 3},                // x4
      {300.f, 3},                             // gap: keeps x4
      {310.f, 4},  {400.f, 4},                // x5
      {450.f, 4},                             // beyond the scale: keeps x5
      {-215.f, 1}, {-180.f, 1},               // back to x2, then a gap
      {-500.f, 1},                            // beyond the other end
  };
  gm->wincoin = 7;
  for (const Case& c : cases) {
    NeedleAt(c.x);
    gm->RewardButton();
    EXPECT_EQ(gm->counter, c.counter) << "x " << c.x;
    EXPECT_EQ(gm->rewardMoneyAmount, 7 * (c.counter + 1)) << "x " << c.x;
    EXPECT_EQ(gm->rewardAmountText->text, std::to_string(7 * (c.counter + 1))) << "x " << c.x;
  }
}

TEST_F(WinRewardsTest, FreshMeterInAGapPaysOnce) {
  WinWith(12, 70.f);
  Step(1);
  EXPECT_EQ(gm->counter, 0);
  EXPECT_EQ(gm->rewardAmountText->text, "12");
}

TEST_F(WinRewardsTest, NeedleSweepsFromEndToEndAndBackUntilKilled) {
  NeedleAt(123.f);
  gm->Metar();
  EXPECT_EQ(log.Count("====Metar===="), 1);
  EXPECT_FLOAT_EQ(NeedleX(), -400.f);
  StepSeconds(0.3f);
  EXPECT_NEAR(NeedleX(), 0.f, 1e-3f);
  StepSeconds(0.3f);
  EXPECT_NEAR(NeedleX(), 400.f, 1e-3f);
  StepSeconds(0.3f);  // on its way back
  EXPECT_NEAR(NeedleX(), 0.f, 1e-3f);
  StepSeconds(0.6f);  // back at -400 and half-way out again
  EXPECT_NEAR(NeedleX(), 0.f, 1e-3f);
  gm->Metar_Tween.Kill();
  const float stopped = NeedleX();
  StepSeconds(0.5f);
  EXPECT_FLOAT_EQ(NeedleX(), stopped);
}

// Count-up by reward size: the step, the amount credited and the frames it takes.
TEST_F(WinRewardsTest, CountUpCreditsWholeStepsOnePerFrame) {
  struct Case {
    std::int32_t reward, step, credited;
  };
  const Case cases[] = {
      {400, 20, 400}, {399, 39, 429}, {255, 25, 275}, {100, 10, 100}, {10, 1, 10}, {7, 1, 7}, {0, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("reward " + std::to_string(c.reward));
    gm->wincoin = 5;
    record().Money = 1000;  // the match's 5 coins are in it
    gm->StartCoroutine(gm->ShowRewardCoin(c.reward));
    StepSeconds(1.f);
    EXPECT_EQ(gm->M, c.step);
    EXPECT_EQ(record().Money, 1000 - 5 + c.credited);
    EXPECT_EQ(StoredInt(StoredKeys::Coin), record().Money);
    if (c.reward > 0) {
      EXPECT_EQ(BalanceTexts(), std::vector<std::string>(4, std::to_string(record().Money)));
    }
    EXPECT_EQ(Saved().Money, record().Money);
  }
}

// Match coins and balances at the ends of the int32 range: the multiplied reward and the
// balance stop there instead of wrapping round.
TEST_F(WinRewardsTest, RewardsAndBalancesAtTheEndsOfTheRangeStopThere) {
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
  struct Case {
    const char* name;
    bool bonus;
    std::int32_t wincoin, reward, money, moneyAfter;
  };
  const Case cases[] = {
      {"count_up_to_the_top", false, 0, 400, kMax - 100, kMax},
      {"bonus_level_to_the_top", true, 0, 400, kMax - 100, kMax},
      {"the_largest_reward_on_the_top_balance", false, 0, kMax, kMax, kMax},
      {"taking_the_match_coins_back_at_the_bottom", true, 10, 0, kMin + 5, kMin},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gm->Is_BonesLevel = c.bonus;
    gm->wincoin = c.wincoin;
    record().Money = c.money;
    gm->StartCoroutine(gm->ShowRewardCoin(c.reward));
    StepSeconds(1.f);
    EXPECT_EQ(record().Money, c.moneyAfter);
    EXPECT_EQ(StoredInt(StoredKeys::Coin), c.moneyAfter);
    EXPECT_EQ(Saved().Money, c.moneyAfter);
  }

  // The meter's product of the match coins and the multiplier.
  for (std::int32_t coins : {kMax, kMax / 5 + 1}) {
    WinWith(coins, 350.f);  // x5
    gm->RewardButton();
    EXPECT_EQ(gm->rewardMoneyAmount, kMax) << coins;
    EXPECT_EQ(gm->rewardAmountText->text, "2147483647") << coins;
  }
  WinWith(kMin, 350.f);
  gm->RewardButton();
  EXPECT_EQ(gm->rewardMoneyAmount, kMin);
}

TEST_F(WinRewardsTest, BonusLevelCreditsTheRewardInOneStep) {
  gm->Is_BonesLevel = true;
  gm->wincoin = 10;
  record().Money = 500;
  gm->StartCoroutine(gm->ShowRewardCoin(255));
  StepSeconds(0.45f);  // the first coin is still on its way to the balance
  EXPECT_EQ(record().Money, 500);
  StepSeconds(0.1f);
  EXPECT_EQ(record().Money, 745);
  Step(2);
  EXPECT_EQ(Saved().Money, 745);
}

// The whole multiplier video: the meter stops on its last value, the coins fly and come
// back, the balance takes wincoin times the multiplier, and the next level begins.
TEST_F(WinRewardsTest, MultiplierVideoStopsTheMeterFliesTheCoinsAndMovesOn) {
  record().Money = 220;
  WinWith(20, 350.f);  // x5: 100
  gm->Metar_Tween = engine::TweenLocalX(gm->nidle->transform(), 350.f, 10.f);
  Step(1);
  ASSERT_EQ(gm->rewardMoneyAmount, 100);
  const int levelBefore = record().LevelNoMain;

  gm->OnMoneyRewardButtonClick();
  EXPECT_EQ(log.Count("OnMoneyRewardButtonClick"), 1);
  EXPECT_FALSE(gm->win);
  EXPECT_FALSE(gm->Metar_Tween.IsActive());
  NeedleAt(-300.f);  // a needle moved now changes nothing: the meter is off
  StepSeconds(1.05f);
  EXPECT_TRUE(Shown(gm->Coin_For_Move_RewardVideo[0]));
  EXPECT_TRUE(Shown(gm->Coin_For_Move_RewardVideo[1]));
  StepSeconds(1.1f);  // both coins have landed, and the count-up with them
  EXPECT_EQ(record().Money, 220 - 20 + 100);
  EXPECT_EQ(log.Count("NextButton"), 0);
  StepSeconds(0.6f);  // 2.5 + 0.1 x 2 s after the video
  EXPECT_FALSE(Shown(gm->Coin_For_Move_RewardVideo[0]));
  EXPECT_EQ(gm->Coin_For_Move_RewardVideo[1]->transform().position(), engine::Vec3(1.f, 1.f, 0.f));
  EXPECT_EQ(log.Count("NextButton"), 1);
  EXPECT_EQ(record().LevelNoMain, levelBefore + 1);
  EXPECT_EQ(Saved().Money, 300);
}

// One win pays one multiplied reward: a second press, during or after the flight, and the
// Next button during the flight, ask for nothing.
TEST_F(WinRewardsTest, SecondPressOfTheMultiplierButtonGrantsNothing) {
  record().Money = 100;
  WinWith(10, 0.f);  // x3: 30
  Step(1);
  gm->OnMoneyRewardButtonClick();
  gm->OnMoneyRewardButtonClick();
  StepSeconds(1.5f);
  gm->OnNextLevelBtnClick();
  gm->OnMoneyRewardButtonClick();
  StepSeconds(3.f);
  EXPECT_EQ(sdk().Count("ShowReward"), 1);
  EXPECT_EQ(log.Count("NextButton"), 1);
  EXPECT_EQ(record().Money, 100 - 10 + 30);
}

TEST_F(WinRewardsTest, FailedMultiplierVideoLeavesTheMeterRunning) {
  WinWith(10, 0.f);
  world->app().setInternetReachability(engine::Reachability::NotReachable);
  gm->OnMoneyRewardButtonClick();
  StepSeconds(4.f);
  EXPECT_TRUE(gm->win);
  EXPECT_EQ(log.Count("NextButton"), 0);
  EXPECT_FALSE(Shown(gm->Coin_For_Move_RewardVideo[0]));
}

TEST_F(WinRewardsTest, ShopPurchaseRefreshesEveryBalanceText) {
  record().Money = 4321;
  gm->GameMoneyDataSave();
  EXPECT_EQ(BalanceTexts(), std::vector<std::string>(4, "4321"));
  EXPECT_EQ(skins->CoinText->text, "4321");
  EXPECT_FALSE(SaveExists());
}

// The dispatcher, kind by kind: what it grants, and that the kind is used up (the roles stay
// for the announcements that read them).
TEST_F(WinRewardsTest, DispatcherGrantsEachKindOnce) {
  struct Case {
    RewardType kind;
    std::int32_t keysAfter;
    bool movesOn;   // the next level
    RewardType left;
  };
  const Case cases[] = {
      {RewardType::None, 1, false, RewardType::None},
      {RewardType::ExtraTime, 1, false, RewardType::None},
      {RewardType::SkipLevel, 1, false, RewardType::None},
      {RewardType::ExtraKey, 4, false, RewardType::None},
      {RewardType::Skip, 1, true, RewardType::None},
      {RewardType::Money, 1, true, RewardType::None},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("kind " + std::to_string(static_cast<int>(c.kind)));
    BuildEconomy();
    BootToStartScreen();
    gm->Key = 1;
    gm->rewardType = c.kind;
    gm->GiveReward();
    EXPECT_EQ(gm->rewardType, c.left);
    gm->GiveReward();  // a second video with no kind of its own grants nothing more
    StepSeconds(4.f);
    EXPECT_EQ(gm->Key, c.keysAfter);
    EXPECT_EQ(log.Count("NextButton"), c.movesOn ? 1 : 0);
    EndCase();
  }
}

TEST_F(WinRewardsTest, RoleKindsTakeTheRoleOrAnnounceTheSpecialLevel) {
  gm->rewardType = RewardType::Seek;
  gm->GiveReward();
  EXPECT_EQ(gm->rewardType, RewardType::Seek);
  EXPECT_EQ(player->player_state, SelctPlayer::AIPLAYER);

  // On a boss level the announcement comes first and takes the role from the kind it reads.
  gm->Is_BoseLevel = true;
  gm->BoseLevelPopup = &Obj("BoseLevelPopup");
  gm->rewardType = RewardType::Hide;
  gm->GiveReward();
  EXPECT_EQ(log.Count("rewardType:Hide"), 0);
  StepSeconds(6.f);
  EXPECT_EQ(log.Count("rewardType:Hide"), 1);
  EXPECT_EQ(player->player_state, SelctPlayer::PLAYER);
}

}  // namespace
