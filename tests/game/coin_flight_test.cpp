// The multiplier video's coin flight on a real canvas: the coins and the balance icon sit under
// different anchors of the win panel, the coins land on the icon as the screen shows it, and
// the balance counts up as they land.
#include <gtest/gtest.h>

#include <string>

#include "engine/ui/ui.h"
#include "tests/game/economy_scene.h"

namespace {

using economy_scene::EconomySceneTest;

constexpr engine::Vec2 kCentre{0.5f, 0.5f};
constexpr engine::Vec2 kTop{0.5f, 1.f};

class CoinFlightTest : public EconomySceneTest {
 protected:
  // Canvas / Panel 500 x 800 (centred) / RewardCoins (its centre) with five coins in a row,
  // and Balance (its top edge) with the coin icon: the win panel's arrangement.
  void SetUp() override {
    EconomySceneTest::SetUp();
    BuildEconomy();
    engine::GameObject& canvas = Obj("FlightCanvas");
    canvas.AddComponent<engine::Canvas>();
    engine::GameObject& panel = Element("Panel", canvas, kCentre, {500.f, 800.f}, {0.f, 0.f});
    engine::GameObject& coins = Element("RewardCoins", panel, kCentre, {10.f, 10.f}, {0.f, 0.f});
    gm->Coin_For_Move_RewardVideo.clear();
    for (int i = 0; i < 5; ++i) {
      engine::GameObject& coin =
          Element("Coin" + std::to_string(i), coins, kCentre, {60.f, 60.f}, {-160.f + 80.f * i, -80.f});
      coin.SetActive(false);
      gm->Coin_For_Move_RewardVideo.push_back(&coin);
    }
    engine::GameObject& balance = Element("Balance", panel, kTop, {400.f, 100.f}, {0.f, 75.f});
    gm->LastPoint = &Element("CoinIcon", balance, kCentre, {70.f, 70.f}, {-100.f, 0.f});
    BootToStartScreen();
  }

  // anchor: the point of the parent's rect the element hangs from, (0.5, 0.5) its centre.
  engine::GameObject& Element(const std::string& name, engine::GameObject& parent, engine::Vec2 anchor,
                              engine::Vec2 size, engine::Vec2 at) {
    engine::GameObject& o = Obj(name, &parent);
    auto& rect = o.AddComponent<engine::RectTransform>();
    rect.anchorMin = rect.anchorMax = anchor;
    rect.sizeDelta = size;
    o.transform().setLocalPosition({at.x, at.y, 0.f});
    return o;
  }

  engine::Vec2 CentreOf(const engine::GameObject& o) { return engine::ScreenRect(o)->center(); }
};

TEST_F(CoinFlightTest, CoinsLandOnTheBalanceIconAndTheCountUpFollowsThem) {
  record().Money = 1000;
  gm->wincoin = 50;
  gm->rewardMoneyAmount = 200;  // x4: the count-up adds 150 in 10 steps of 20
  gm->win = true;
  gm->OnMoneyRewardButtonClick();
  const engine::Vec2 icon = CentreOf(*gm->LastPoint);

  StepSeconds(1.55f);  // the flight has begun; no coin has landed yet
  EXPECT_EQ(record().Money, 1000);
  StepSeconds(0.5f);   // the first coin is on the icon; the others are still flying
  const engine::Vec2 first = CentreOf(*gm->Coin_For_Move_RewardVideo[0]);
  EXPECT_NEAR(first.x, icon.x, 1.f);
  EXPECT_NEAR(first.y, icon.y, 1.f);
  EXPECT_GT(record().Money, 1000 - 50);
  EXPECT_LT(record().Money, 1150);
  StepSeconds(0.4f);  // the last coin has landed, and the count-up with it
  const engine::Vec2 last = CentreOf(*gm->Coin_For_Move_RewardVideo[4]);
  EXPECT_NEAR(last.x, icon.x, 1.f);
  EXPECT_NEAR(last.y, icon.y, 1.f);
  EXPECT_EQ(record().Money, 1150);
}

}  // namespace
