// Coins, keys and the power-up containers: what they are worth, who collects them, and when
// they show.
#include <gtest/gtest.h>

#include <string>

#include "actors/look.h"
#include "actors/pickups.h"
#include "engine/camera/camera.h"
#include "sdk/event_manager.h"
#include "tests/actors/vision_world.h"

namespace {

using engine::Vec3;
using vision_world::VisionWorld;

// Puts coins, keys and power-ups into a small world and moves a character onto them, one stepped
// frame at a time. A pickup that is taken goes inactive, and its worth shows up in the game
// manager's counters, the collector's speed or its layer. Power-up containers are driven by events
// instead: they hide their pickups when they wake, and show or hide them again when the event
// manager dispatches. Tests usually keep the character away from a pickup until the set-up has
// been stepped, because a touch counts in the very next step.
class Pickups : public VisionWorld {
 protected:
  // The coin stays inactive until Speed is set, because its value depends on the speed and must
  // not be settled from a default. The default speed of 5 makes a coin worth 30.
  engine::GameObject& CoinAt(Vec3 at, int speed = 5) {
    engine::GameObject& o = Obj("Coin", at);
    o.SetActive(false);
    o.setTag("Coin");
    o.AddComponent<engine::SphereCollider>().isTrigger = true;
    o.AddComponent<Coins>().Speed = speed;
    o.SetActive(true);
    return o;
  }
  engine::GameObject& KeyAt(Vec3 at) {
    engine::GameObject& o = Obj("Key", at);
    o.setTag("Key");
    o.AddComponent<engine::SphereCollider>().isTrigger = true;
    o.AddComponent<Key>();
    return o;
  }
  // A power-up pickup: the object the character hides, and its child named after the kind
  // that carries the collider.
  engine::GameObject& PowerUpAt(const std::string& kind, Vec3 at, engine::GameObject* container = nullptr) {
    // Without a container the pickup stands alone and can be taken from the first frame; with one,
    // showing it is left to the container's events.
    engine::GameObject& pickup = Obj(kind + "Pickup", at, container);
    pickup.AddComponent<Look>();
    engine::GameObject& touch = Obj(kind, at, &pickup);
    touch.AddComponent<engine::SphereCollider>().isTrigger = true;
    return pickup;
  }
  std::int32_t Money() const { return manager->gameData->record.Money; }
};

TEST_F(Pickups, ACoinIsWorthFifteenAtSpeedSixtyAndThirtyOtherwise) {
  // 59, 61, -60 and 120 show that only the exact speed 60 gives 15, not a threshold, a magnitude
  // or a multiple.
  for (const int speed : {60, 5, 0, 59, 61, -60, 120}) {
    engine::GameObject& coin = CoinAt({0, 0, 0}, speed);
    Step();
    EXPECT_EQ(coin.GetComponent<Coins>()->CoinsNo, speed == 60 ? 15 : 30) << speed;
    world->Destroy(coin);
    Step();
  }
}

TEST_F(Pickups, CoinsAndKeysSpinAboutTheirOwnAxes) {
  engine::GameObject& coin = CoinAt({0, 0, 0}, 90);
  engine::GameObject& key = KeyAt({3, 0, 0});
  key.GetComponent<Key>()->Speed = 90;
  key.transform().setEulerAngles({0, 30, 0});
  const engine::Quat keyStart = key.transform().rotation();
  Step();
  // One frame's turn in degrees: at 60 frames a second, 90 / 60 = 1.5.
  const float turn = 90.f * vision_world::kStep;
  const engine::Quat coinTurn = engine::QuatFromEuler({turn, 0, turn});
  // The coin turns about x and z together, the key about z alone. The key's turn is multiplied on
  // the right of its start rotation, which makes it a turn about the key's own axis rather than
  // the world's.
  const engine::Quat keyTurn = engine::QuatFromEuler({0, 0, turn});
  // A quaternion and its negative are the same rotation, so the dot product is compared without
  // its sign.
  EXPECT_NEAR(std::abs(glm::dot(coin.transform().rotation(), coinTurn)), 1.f, 1e-6f);
  EXPECT_NEAR(std::abs(glm::dot(key.transform().rotation(), keyStart * keyTurn)), 1.f, 1e-6f);
  // A key turned for a second has turned a quarter about its own forward axis.
  Step(59);
  // 1 + 59 frames make a full second, or 90 degrees. The key's right side then points where its up
  // side was at the start, and its forward axis has not moved.
  EXPECT_NEAR(glm::distance(key.transform().right(), keyStart * Vec3(0, 1, 0)), 0.f, 1e-4f);
  EXPECT_NEAR(glm::distance(key.transform().forward(), keyStart * Vec3(0, 0, 1)), 0.f, 1e-4f);
}

TEST_F(Pickups, AHiderCollectsACoinOnceAndItsValueIsCounted) {
  Player& player = PlayerCharacter(SelctPlayer::PLAYER, {20, 0, 0});
  engine::GameObject& coin = CoinAt({0, 0, 0});
  manager->LevelCoinCollect = &Obj("LevelCoinCollect").AddComponent<engine::Text>();
  manager->gameData->record.Money = 100;
  Step();
  engine::LogCapture log;
  // The player waited 20 units away until now, so the coin is first touched in the step below and
  // the capture holds that single pickup.
  player.transform().setPosition({0, 0, 0});
  Step();
  EXPECT_FALSE(coin.activeSelf());
  EXPECT_EQ(log.Count("旋转速度：5"), 1);
  EXPECT_EQ(log.Count("+++金币：30"), 1);
  EXPECT_EQ(manager->wincoin, 30);
  EXPECT_EQ(SettingsOf(*world).GetInt(StoredKeys::CoinDis, -1), 30);
  EXPECT_EQ(manager->LevelCoinCollect->text, "30");
  // The win total jumps by 30 at once, but the balance climbs in single coins, so 100 needs some
  // frames to reach 130.
  StepSeconds(1.f);
  EXPECT_EQ(Money(), 130) << "counted into the balance one by one";
  EXPECT_EQ(manager->wincoin, 30) << "standing on the hidden coin collects nothing more";
  // Five more seconds pass the delay after which a bonus level would bring the coin back.
  StepSeconds(5.f);
  EXPECT_FALSE(coin.activeSelf()) << "on a normal level a coin stays gone";
  EXPECT_EQ(manager->wincoin, 30);
}

TEST_F(Pickups, OnABonusLevelACoinComesBackFiveSecondsLaterAndCanBeTakenAgain) {
  manager->Is_CoinSpown = true;
  Player& player = PlayerCharacter(SelctPlayer::PLAYER, {20, 0, 0});
  engine::GameObject& coin = CoinAt({0, 0, 0}, 60);
  Step();
  player.transform().setPosition({0, 0, 0});
  Step();
  ASSERT_FALSE(coin.activeSelf());
  ASSERT_EQ(manager->wincoin, 15);
  // The player steps away so that the returning coin is not taken again in the frame it appears.
  player.transform().setPosition({20, 0, 0});
  // Stops one frame short of the five seconds, so the next step pins the return to its exact
  // frame.
  Step(vision_world::Frames(5.f) - 1);
  EXPECT_FALSE(coin.activeSelf());
  Step();
  EXPECT_TRUE(coin.activeSelf());
  EXPECT_EQ(manager->wincoin, 15);
  player.transform().setPosition({0, 0, 0});
  Step();
  EXPECT_FALSE(coin.activeSelf());
  EXPECT_EQ(manager->wincoin, 30);
}

TEST_F(Pickups, ACoinStaysGoneWhenItsCollectorIsDeactivatedBeforeItComesBack) {
  manager->Is_CoinSpown = true;
  Player& player = PlayerCharacter(SelctPlayer::PLAYER, {0, 0, 0});
  engine::GameObject& coin = CoinAt({0, 0, 0});
  Step(2);
  ASSERT_FALSE(coin.activeSelf());
  StepSeconds(2.f);
  // Two seconds into the five-second wait the collector goes inactive, which ends the pending
  // return. The four seconds that follow run past the moment the coin would have come back.
  player.gameObject().SetActive(false);
  StepSeconds(4.f);
  EXPECT_FALSE(coin.activeSelf());
}

// The four flags are the expected outcome for each pickup, not set-up. The text in `who` becomes
// part of the test's name, so it may hold only letters, digits and underscores.
struct RoleCase {
  const char* who;
  bool seeker;
  int driver;  // SelctPlayer for the player's character, Seeker::EnemyPlayer for the seeker
  bool coin, key, power, speedPower;
};

class PickupsByRole : public Pickups, public testing::WithParamInterface<RoleCase> {};

TEST_P(PickupsByRole, EachRolesCharacterTakesItsOwnPickups) {
  const RoleCase& c = GetParam();
  engine::GameObject* collector = nullptr;
  if (c.seeker) {
    seekerObject->AddComponent<engine::CharacterController>();
    seeker->playerState = static_cast<Seeker::EnemyPlayer>(c.driver);
    seeker->speed = 20;
    collector = seekerObject;
  } else {
    collector = &PlayerCharacter(static_cast<SelctPlayer>(c.driver), {0, 0, 0}).gameObject();
  }
  // The player's character is created at the origin, where the coin goes, so the collector is
  // moved off first; otherwise the set-up step would already collect.
  collector->transform().setPosition({50, 0, 0});
  engine::GameObject& coin = CoinAt({0, 0, 0});
  engine::GameObject& key = KeyAt({4, 0, 0});
  engine::GameObject& power = PowerUpAt("Power", {8, 0, 0});
  engine::GameObject& speedPower = PowerUpAt("SpeedPower", {12, 0, 0});
  Step();
  // One frame at each stop: the coin at 0, the key at 4, the power at 8 and the speed power at 12.
  for (float x : {0.f, 4.f, 8.f, 12.f}) {
    collector->transform().setPosition({x, 0, 0});
    Step();
  }
  EXPECT_EQ(!coin.activeSelf(), c.coin);
  EXPECT_EQ(manager->wincoin, c.coin ? 30 : 0);
  EXPECT_EQ(!key.activeSelf(), c.key);
  EXPECT_EQ(manager->Key, c.key ? 1 : 0);
  EXPECT_EQ(!power.activeSelf(), c.power);
  EXPECT_EQ(!speedPower.activeSelf(), c.speedPower);
  if (c.seeker) {
    // The speed power adds 5 to the seeker's speed, here 20 to 25.
    EXPECT_EQ(seeker->speed, c.speedPower ? 25 : 20);
  }
}

// Characters driven by the AI take nothing, whichever side they are on. The steered seeker differs
// from the hiding player in one point: it leaves the Power pickup lying.
INSTANTIATE_TEST_SUITE_P(
    Roles, PickupsByRole,
    testing::Values(RoleCase{"HidingPlayer", false, 0, true, true, true, true},
                    RoleCase{"PlayerAsAiHider", false, 1, false, false, false, false},
                    RoleCase{"SteeredSeeker", true, 0, true, true, false, true},
                    RoleCase{"AiSeeker", true, 1, false, false, false, false}),
    [](const testing::TestParamInfo<RoleCase>& info) { return std::string(info.param.who); });

class PowerContainers : public Pickups {
 protected:
  // Listeners run inside this call, so tests can look at the pickups right after it without a
  // step.
  void Dispatch(ClientEventType type) { EventManager::Instance()->DispatchClientEvent(type); }
};

TEST_F(PowerContainers, HideTheirPickupsAtCreationAndShowThemOnTheTimersAnnouncement) {
  engine::GameObject& container = Obj("Speed_Power");
  // The container sleeps while it is filled, because it gathers its active pickups as it wakes.
  // One added later, or inactive at that moment like `asleep`, is not in its list and ignores the
  // events.
  container.SetActive(false);
  engine::GameObject& first = PowerUpAt("SpeedPower", {0, 0, 0}, &container);
  engine::GameObject& second = PowerUpAt("SpeedPower", {5, 0, 0}, &container);
  engine::GameObject& asleep = PowerUpAt("SpeedPower", {10, 0, 0}, &container);
  asleep.SetActive(false);
  SpeedPower& pickups = container.AddComponent<SpeedPower>();
  container.SetActive(true);
  EXPECT_FALSE(first.activeSelf());
  EXPECT_FALSE(second.activeSelf());
  EXPECT_EQ(pickups.pickups().size(), 2u) << "pickups inactive at creation are not taken";

  Dispatch(ClientEventType::ShowProp);
  EXPECT_TRUE(first.activeSelf());
  EXPECT_TRUE(second.activeSelf());
  EXPECT_FALSE(asleep.activeSelf());
  Dispatch(ClientEventType::HidenProp);
  EXPECT_FALSE(first.activeSelf());
  EXPECT_FALSE(second.activeSelf());
  Dispatch(ClientEventType::ShowPowerTime);  // not theirs
  EXPECT_FALSE(first.activeSelf());

  // The container must take itself off both event lists when destroyed; an entry left behind would
  // make the last dispatch call a dead object.
  world->Destroy(container);
  Step();
  EXPECT_TRUE(EventManager::Instance()->Listeners(ClientEventType::ShowProp).empty());
  EXPECT_TRUE(EventManager::Instance()->Listeners(ClientEventType::HidenProp).empty());
  Dispatch(ClientEventType::ShowProp);  // nothing left to call
}

TEST_F(PowerContainers, AShownPickupIsCollectedOnceAndComesBackOnlyWhenShownAgain) {
  Player& player = PlayerCharacter(SelctPlayer::PLAYER, {20, 0, 0});
  engine::GameObject& container = Obj("Power");
  container.SetActive(false);
  engine::GameObject& pickup = PowerUpAt("Power", {0, 0, 0}, &container);
  container.AddComponent<Power>();
  container.SetActive(true);
  Step();
  // The character stands on the pickup while it is hidden, so the unchanged layer shows that an
  // inactive pickup cannot be touched.
  player.transform().setPosition({0, 0, 0});
  Step();
  EXPECT_EQ(player.gameObject().layer(), vision_world::kTargetLayer) << "nothing to collect while hidden";

  Dispatch(ClientEventType::ShowProp);
  Step();
  EXPECT_FALSE(pickup.activeSelf());
  EXPECT_EQ(player.gameObject().layer(), vision_world::kPlayerLayer);
  // Taken as a baseline after the first pickup: ten more frames on the spot must add no pulse, and
  // the second showing exactly one.
  const int pulses = Pulses();
  Step(10);
  EXPECT_EQ(Pulses(), pulses);
  Dispatch(ClientEventType::ShowProp);  // shown again under the character: taken again
  Step();
  EXPECT_FALSE(pickup.activeSelf());
  EXPECT_EQ(Pulses(), pulses + 1);
}

TEST_F(PowerContainers, AShownPickupHopsInPlaceAndFacesTheCamera) {
  engine::GameObject& camera = Obj("MainCamera", {0, 5, -10});
  camera.setTag("MainCamera");
  camera.AddComponent<engine::Camera>();
  engine::GameObject& container = Obj("Power");
  container.SetActive(false);
  engine::GameObject& pickup = PowerUpAt("Power", {2, 0, 0}, &container);
  container.AddComponent<Power>();
  container.SetActive(true);
  Dispatch(ClientEventType::ShowProp);
  Step();  // the pickup's first frame: the hop starts from where it stands
  // A hop lasts half a second, so a quarter second reaches the top at y 1 and the next quarter
  // brings the pickup back to y 0.
  Step(vision_world::Frames(0.25f));
  EXPECT_NEAR(pickup.transform().position().y, 1.f, 0.02f) << "one unit up at mid-hop";
  Step(vision_world::Frames(0.25f));
  EXPECT_NEAR(pickup.transform().position().y, 0.f, 0.02f);
  EXPECT_NEAR(pickup.transform().position().x, 2.f, 1e-4f);
  // Both vectors have length 1, so a dot product of 1 means the pickup's forward axis points
  // straight at the camera.
  const Vec3 toCamera = glm::normalize(camera.transform().position() - pickup.transform().position());
  EXPECT_NEAR(glm::dot(pickup.transform().forward(), toCamera), 1.f, 1e-3f);
}

}  // namespace
