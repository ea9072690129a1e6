// What the character takes when a pickup's trigger touches it: coins, keys and the two
// power-ups in the hide role, nothing in the AI role; the order of the tests; a coin taken
// once per showing, and its respawn hosted by the character.
#include "actors/pickups.h"
#include "tests/actors/player_fixture.h"

namespace player_test {
namespace {

enum class Kind { Coin, Key, Power, SpeedPower };

class PlayerPickups : public PlayerWorld {
 protected:
  void SetUp() override {
    PlayerWorld::SetUp();
    AddMatch(Enenmy::EnemyPlayer::ENENMY, 5, {0.f, 1.f, -40.f});  // the cone far away
  }

  // Places the pickup at `at` (default: where the character stands) and returns the object
  // the character hides when it takes it: the coin or key itself, a power-up's parent.
  GameObject& Place(Kind kind, Vec3 at, int coinSpeed = 60) {
    switch (kind) {
      case Kind::Coin: {
        GameObject& coin = Trigger("Coin", at);
        coin.setTag("Coin");
        coin.AddComponent<Coins>().Speed = coinSpeed;
        return coin;
      }
      case Kind::Key: {
        GameObject& key = Trigger("Key", at);
        key.setTag("Key");
        key.AddComponent<Key>();
        return key;
      }
      case Kind::Power:
      case Kind::SpeedPower: {
        GameObject& pickup = world.CreateObject("Pickup");
        pickup.transform().setPosition(at);
        Trigger(kind == Kind::Power ? "Power" : "SpeedPower", at, &pickup);
        return pickup;
      }
    }
    return *playerObject;
  }
  GameObject& Place(Kind kind) { return Place(kind, Position()); }

  GameObject& Trigger(const std::string& name, Vec3 at, GameObject* parent = nullptr) {
    GameObject& o = world.CreateObject(name, parent ? &parent->transform() : nullptr);
    o.transform().setPosition(at);
    SphereCollider& sphere = o.AddComponent<SphereCollider>();
    sphere.isTrigger = true;
    sphere.center = Vec3(0.f, 1.f, 0.f);
    return o;
  }
};

struct PickupCase {
  const char* name;
  Kind kind;
  bool hideRole;
  bool taken;
  const char* sound;  // clip played, or null
  int pulses;
  int matchCoins;
  int keys;
};
void PrintTo(const PickupCase& c, std::ostream* os) { *os << c.name; }

class PlayerWhoTakesWhat : public PlayerPickups, public testing::WithParamInterface<PickupCase> {};

TEST_P(PlayerWhoTakesWhat, TheHideRoleTakesEveryPickupAndTheAIRoleNone) {
  const PickupCase& c = GetParam();
  if (c.hideRole) Hide();
  else Seek();
  if (!c.hideRole) agent->setEnabled(false);  // stand on the pickup
  GameObject& pickup = Place(c.kind);
  Step();
  EXPECT_EQ(pickup.activeSelf(), !c.taken);
  for (const char* clip : {"Coin", "Power", "Hit"})
    EXPECT_EQ(Played(clip), c.sound && std::string(c.sound) == clip ? 1 : 0) << clip;
  EXPECT_EQ(Pulses(), c.pulses);
  EXPECT_EQ(gm->wincoin, c.matchCoins);
  EXPECT_EQ(gm->Key, c.keys);
  Step(Frames(1.f));  // standing on it: nothing more happens
  EXPECT_EQ(gm->wincoin, c.matchCoins);
  EXPECT_EQ(gm->Key, c.keys);
  EXPECT_EQ(Pulses(), c.pulses);
}

INSTANTIATE_TEST_SUITE_P(
    Table, PlayerWhoTakesWhat,
    testing::Values(PickupCase{"HideCoin", Kind::Coin, true, true, "Coin", 0, 15, 0},
                    PickupCase{"HideKey", Kind::Key, true, true, "Coin", 1, 0, 1},
                    PickupCase{"HidePower", Kind::Power, true, true, "Power", 1, 0, 0},
                    PickupCase{"HideSpeedPower", Kind::SpeedPower, true, true, "Power", 1, 0, 0},
                    PickupCase{"AiCoin", Kind::Coin, false, false, nullptr, 0, 0, 0},
                    PickupCase{"AiKey", Kind::Key, false, false, nullptr, 0, 0, 0},
                    PickupCase{"AiPower", Kind::Power, false, false, nullptr, 0, 0, 0},
                    PickupCase{"AiSpeedPower", Kind::SpeedPower, false, false, nullptr, 0, 0, 0}),
    [](const testing::TestParamInfo<PickupCase>& info) { return std::string(info.param.name); });

TEST_F(PlayerPickups, ACoinIsCountedWithItsEffectAtTheCoin) {
  Hide();
  LogCapture log;
  const Vec3 at = Position() + Vec3(0.3f, 0.f, 0.2f);
  Place(Kind::Coin, at, 45);
  Step();
  EXPECT_EQ(log.Count("旋转速度：45"), 1);
  EXPECT_EQ(log.Count("+++金币：30"), 1);
  EXPECT_EQ(gm->wincoin, 30);
  EXPECT_EQ(SettingsOf(world).GetInt("CoinDis", -1), 30);
  EXPECT_EQ(player->Coin_Parti->transform().position(), at);
  EXPECT_TRUE(player->Coin_Parti->isPlaying());
}

TEST_F(PlayerPickups, AKeysEffectPlaysAtTheKey) {
  Hide();
  const Vec3 at = Position() + Vec3(-0.2f, 0.f, 0.4f);
  Place(Kind::Key, at);
  Step();
  EXPECT_EQ(player->Key_Parti->transform().position(), at);
  EXPECT_TRUE(player->Key_Parti->isPlaying());
}

TEST_F(PlayerPickups, TheFirstMatchingTestWins) {
  Hide();
  // Tagged as a coin and named as a power-up: a coin.
  GameObject& coin = Trigger("Power", Position());
  coin.setTag("Coin");
  coin.AddComponent<Coins>().Speed = 60;
  // Named as a power-up and tagged as a key: a power-up.
  GameObject& parent = world.CreateObject("Holder");
  GameObject& speed = Trigger("SpeedPower", Position() + Vec3(0.1f, 0.f, 0.f), &parent);
  speed.setTag("Key");
  Step();
  EXPECT_FALSE(coin.activeSelf());
  EXPECT_EQ(playerObject->layer(), kTargetLayer);
  EXPECT_FALSE(parent.activeSelf());
  EXPECT_TRUE(speed.activeSelf());  // its parent is what is hidden
  EXPECT_EQ(gm->Key, 0);
  EXPECT_EQ(player->speed, 19.f);
}

struct RespawnCase {
  const char* name;
  bool bonusLevel;
  bool collectorGoneFirst;
  bool back;
};
void PrintTo(const RespawnCase& c, std::ostream* os) { *os << c.name; }

class PlayerCoinRespawn : public PlayerPickups, public testing::WithParamInterface<RespawnCase> {};

TEST_P(PlayerCoinRespawn, AnotherShowingOnlyOnABonusLevelWhileTheCollectorIsThere) {
  const RespawnCase& c = GetParam();
  Hide();
  gm->Is_CoinSpown = c.bonusLevel;
  GameObject& coin = Place(Kind::Coin, Position() + Vec3(0.f, 0.f, 30.f));  // out of reach
  player->OnTriggerEnter(*coin.GetComponent<Collider>());
  ASSERT_FALSE(coin.activeSelf());
  Step(Frames(5.f) - 1);
  EXPECT_FALSE(coin.activeSelf());
  if (c.collectorGoneFirst) playerObject->SetActive(false);
  Step();
  EXPECT_EQ(coin.activeSelf(), c.back);
}

INSTANTIATE_TEST_SUITE_P(Table, PlayerCoinRespawn,
                         testing::Values(RespawnCase{"BonusLevel", true, false, true},
                                         RespawnCase{"NormalLevel", false, false, false},
                                         RespawnCase{"BonusLevelCollectorGone", true, true, false}),
                         [](const testing::TestParamInfo<RespawnCase>& info) { return std::string(info.param.name); });

TEST_F(PlayerPickups, StandingOnABonusCoinTakesItOncePerShowing) {
  Hide();
  gm->Is_CoinSpown = true;
  GameObject& coin = Place(Kind::Coin);
  Step(Frames(12.f));  // shown at 0 s, 5 s and 10 s
  EXPECT_FALSE(coin.activeSelf());
  EXPECT_EQ(gm->wincoin, 45);
  EXPECT_EQ(Played("Coin"), 3);
}

}  // namespace
}  // namespace player_test
