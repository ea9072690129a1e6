// The seeker character shop: the offers of seekers owned, for sale and not yet for sale,
// selecting, buying with coins, unlocking by videos, and a selection from a save that this
// scene has no seeker for.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "levels/level_set.h"
#include "sdk/ad_placements.h"
#include "sdk/sdk_manager.h"
#include "tests/game/economy_scene.h"

namespace {

using economy_scene::EconomySceneTest;

class SeekerShopTest : public EconomySceneTest {
 protected:
  void Boot(std::int32_t money) {
    initialRecord.Money = money;
    BuildEconomy();
    BootToStartScreen();
    shop->OpenShop();
  }
  std::vector<bool> SeekersShown() const { return Active(shop->NewCharcter); }
  const NewCharcter::Data& Seeker(int i) { return record().newCharcter.Enemy_New[static_cast<std::size_t>(i)]; }
};

// The offer does not depend on the order of the taps: after a seeker not yet for sale, the
// one for sale shows its own buy buttons with no placeholder left on them.
TEST_F(SeekerShopTest, APlaceholderOfAnEarlierTapIsGoneWhenASeekerForSaleIsTapped) {
  Boot(60000);
  for (const int first : {1, 0, 2}) {
    SCOPED_TRACE("after seeker " + std::to_string(first));
    shop->SelctPlayer(first);
    shop->SelctPlayer(2);
    EXPECT_TRUE(Shown(shop->MoneyButton));
    EXPECT_TRUE(Shown(shop->AdButton));
    EXPECT_FALSE(Shown(shop->ObjMoneyBtn4));
    EXPECT_FALSE(Shown(shop->ObjAdBtn4));
  }
}

// What tapping each seeker shows: buy buttons, placeholders, texts, marks.
TEST_F(SeekerShopTest, TappingShowsTheOfferOfEachSeeker) {
  Boot(60000);
  struct Case {
    int seeker;
    bool buyButtons, placeholders, tick;
    std::string price, videos;
  };
  const Case cases[] = {
      {2, true, false, false, "50000", "2"},
      {1, false, true, false, "5000", "1"},  // not yet for sale
      {0, false, false, true, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("seeker " + std::to_string(c.seeker));
    shop->ObjMoneyBtn4->SetActive(false);
    shop->SelctPlayer(c.seeker);
    EXPECT_EQ(shop->CurronSelectNo, c.seeker);
    EXPECT_EQ(shop->UnlockText->text, "hint " + std::to_string(c.seeker));
    EXPECT_EQ(Shown(shop->MoneyButton), c.buyButtons);
    EXPECT_EQ(Shown(shop->AdButton), c.buyButtons);
    EXPECT_EQ(Shown(shop->ObjMoneyBtn4), c.placeholders);
    EXPECT_EQ(Shown(shop->RightImg), c.tick);
    EXPECT_TRUE(Shown(shop->SkinPlayerList[static_cast<std::size_t>(c.seeker)]));
    EXPECT_EQ(CountActive(shop->SlectImg), 1);
    EXPECT_TRUE(Shown(shop->SlectImg[static_cast<std::size_t>(c.seeker)]));
    if (!c.tick) {
      EXPECT_EQ(shop->MoneyText->text, c.price);
      EXPECT_EQ(shop->AdText->text, c.videos);
      // The placeholders name one price and count for every seeker.
      EXPECT_EQ(shop->Money_character->text, "30000");
      EXPECT_EQ(shop->Ad_character->text, "2");
    }
  }
}

TEST_F(SeekerShopTest, BuyButtonIsOnlyPressableWithEnoughCoins) {
  const std::pair<std::int32_t, bool> cases[] = {{49999, false}, {50000, true}};
  for (auto [money, pressable] : cases) {
    Boot(money);
    shop->SelctPlayer(2);
    EXPECT_EQ(shop->MoneyButton->interactable, pressable) << money;
    EndCase();
  }
}

// A buy takes the price through the mirrored balance, owns and selects the seeker, makes it
// the game's seeker at the seeker position, and saves; a second press buys nothing more.
TEST_F(SeekerShopTest, BuyingWithCoinsSelectsTheSeekerOnceAndSaves) {
  Boot(60000);
  shop->SelctPlayer(2);
  shop->OnMonyButtonClick();
  shop->OnMonyButtonClick();
  EXPECT_EQ(record().Money, 10000);
  EXPECT_EQ(StoredInt(StoredKeys::Coin), 10000);
  EXPECT_EQ(gm->coinText->text, "10000");
  EXPECT_TRUE(Seeker(2).isUnlock);
  EXPECT_EQ(record().Enemy_No, 2);
  EXPECT_EQ(gm->Enemy_Player.get(), seekers[2]);
  EXPECT_EQ(seekers[2]->transform().position(), placement->EnemyPos);
  EXPECT_EQ(SeekersShown(), (std::vector<bool>{false, false, true}));
  EXPECT_EQ(camera->follow.get(), seekers[2]);
  EXPECT_FALSE(Shown(shop->MoneyButton));
  const GameData saved = Saved();
  EXPECT_EQ(saved.Money, 10000);
  EXPECT_EQ(saved.Enemy_No, 2);
  EXPECT_TRUE(saved.newCharcter.Enemy_New[2].isUnlock);
}

TEST_F(SeekerShopTest, BuyingWithTooFewCoinsOrNotForSaleChangesNothing) {
  struct Case {
    std::int32_t money;
    int seeker;
  };
  const Case cases[] = {{49999, 2}, {100000, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE("seeker " + std::to_string(c.seeker));
    Boot(c.money);
    const GameData before = record();
    shop->SelctPlayer(c.seeker);
    shop->OnMonyButtonClick();
    EXPECT_EQ(record(), before);
    EXPECT_FALSE(SaveExists());
    EXPECT_EQ(gm->Enemy_Player.get(), seekers[0]);
    EndCase();
  }
}

// A save can hold any int32 as a balance or a price. A negative price reads as free: the seeker
// is bought for nothing and never pays coins out. The balance never wraps round.
TEST_F(SeekerShopTest, PricesAndBalancesAtTheEndsOfTheRangeNeverWrapTheBalance) {
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
  struct Case {
    const char* name;
    std::int32_t money, prize;
    bool pressable, bought;
    std::int32_t moneyAfter;
  };
  const Case cases[] = {
      {"lowest_price_is_free", 435, kMin, true, true, 435},
      {"negative_price_at_the_top_balance", kMax, -1, true, true, kMax},
      {"top_price_with_the_top_balance", kMax, kMax, true, true, 0},
      {"a_debt_buys_nothing_even_free", -3, -5, false, false, -3},
      {"the_lowest_balance_buys_nothing", kMin, 1, false, false, kMin},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    initialRecord.newCharcter.Enemy_New[2].prize = c.prize;
    Boot(c.money);
    shop->SelctPlayer(2);
    EXPECT_EQ(shop->MoneyButton->interactable, c.pressable);
    shop->OnMonyButtonClick();
    EXPECT_EQ(record().Money, c.moneyAfter);
    EXPECT_EQ(Seeker(2).isUnlock, c.bought);
    if (c.bought) {
      EXPECT_EQ(StoredInt(StoredKeys::Coin), c.moneyAfter);
      EXPECT_EQ(Saved().Money, c.moneyAfter);
    }
    EndCase();
  }
}

// The count goes down one video at a time and stops at the bottom of the range: the lowest
// count is already used up, so the next video unlocks.
TEST_F(SeekerShopTest, AVideoCountAtTheBottomOfTheRangeUnlocksAtTheNextVideo) {
  initialRecord.newCharcter.Enemy_New[2].adCount = std::numeric_limits<std::int32_t>::min();
  Boot(0);
  shop->SelctPlayer(2);
  shop->OnAdButtonClick();
  shop->OnRewardCharcter();
  EXPECT_TRUE(Seeker(2).isUnlock);
  EXPECT_EQ(Seeker(2).adCount, std::numeric_limits<std::int32_t>::min());
  EXPECT_EQ(shop->AdText->text, "-2147483648");
  EXPECT_EQ(record().Enemy_No, 2);
}

// Tapping an owned seeker selects it without saving; the next match plays with it.
TEST_F(SeekerShopTest, TappingAnOwnedSeekerSelectsItForTheNextMatch) {
  initialRecord.newCharcter.Enemy_New[1].isUnlock = true;
  Boot(0);
  shop->SelctPlayer(1);
  EXPECT_EQ(record().Enemy_No, 1);
  EXPECT_EQ(gm->Enemy_Player.get(), seekers[1]);
  EXPECT_EQ(seekers[1]->transform().position(), placement->EnemyPos);
  EXPECT_EQ(camera->lookAt.get(), seekers[1]);
  EXPECT_FALSE(SaveExists());
}

// Two videos for seeker 2: the first counts down, the second unlocks, selects and saves it.
// A video the shop did not ask for counts nothing, and each video counts once.
TEST_F(SeekerShopTest, VideosCountDownAndUnlockTheTappedSeeker) {
  Boot(0);
  shop->OnRewardCharcter();  // no seeker video pending
  EXPECT_EQ(Seeker(2).adCount, 2);

  shop->SelctPlayer(2);
  gm->rewardType = RewardType::Money;
  shop->OnAdButtonClick();
  EXPECT_EQ(gm->rewardType, RewardType::None);  // the video grants the seeker only
  EXPECT_EQ(record().Enemy_No, 0);              // not before the seeker is owned
  shop->OnRewardCharcter();
  shop->OnRewardCharcter();  // the same video reported twice
  EXPECT_EQ(Seeker(2).adCount, 1);
  EXPECT_EQ(shop->AdText->text, "1");
  EXPECT_FALSE(Seeker(2).isUnlock);
  EXPECT_FALSE(SaveExists());

  shop->OnAdButtonClick();
  shop->OnRewardCharcter();
  EXPECT_TRUE(Seeker(2).isUnlock);
  EXPECT_EQ(record().Enemy_No, 2);
  EXPECT_EQ(gm->Enemy_Player.get(), seekers[2]);
  EXPECT_TRUE(Shown(shop->ObjnewRight));
  EXPECT_TRUE(Saved().newCharcter.Enemy_New[2].isUnlock);
}

// The shop's video goes the way a player's does: the advert placement asks the facade for the
// video (granted at once on this channel), and the shared reward path hands the video to the
// shop, which counts it down once.
TEST_F(SeekerShopTest, TheSharedRewardPathCountsTheShopsVideo) {
  Boot(0);
  world->CreateObject("AdDemo").AddComponent<AdDemo>();
  world->CreateObject("MaxADManager").AddComponent<MaxADManager>();
  GameManagerH::ConnectSdk();
  shop->SelctPlayer(2);
  shop->OnAdButtonClick();
  Step(1);
  EXPECT_EQ(Seeker(2).adCount, 1);
  EXPECT_FALSE(Seeker(2).isUnlock);
  shop->OnAdButtonClick();
  Step(1);
  EXPECT_TRUE(Seeker(2).isUnlock);
  EXPECT_EQ(record().Enemy_No, 2);
}

TEST_F(SeekerShopTest, VideoButtonAsksNothingForASeekerNotForSaleOrOwned) {
  Boot(0);
  for (int seeker : {1, 0}) {
    shop->SelctPlayer(seeker);
    shop->OnAdButtonClick();
    EXPECT_EQ(shop->chartecrType, ChartecrType::None) << seeker;
  }
}

// A save from a build with more seekers: the selection is past this scene's seekers and falls
// back to seeker 0 with one warning.
TEST_F(SeekerShopTest, SelectionPastTheSceneSeekersFallsBackToSeekerZero) {
  GameData save = initialRecord;
  save.newCharcter.Enemy_New.push_back({true, true, 0, 0});
  save.Enemy_No = 3;
  WriteSave(save);
  BuildEconomy();
  BootToStartScreen();
  EXPECT_EQ(record().Enemy_No, 0);
  EXPECT_EQ(log.CountLevel(engine::LogLevel::Warning), 1);
  EXPECT_EQ(gm->Enemy_Player.get(), seekers[0]);
  EXPECT_EQ(SeekersShown(), (std::vector<bool>{true, false, false}));
}

}  // namespace
