// Power time: its three starts (client event ShowPowerTime, the A key, the "Power" pickup),
// the layer switch that takes the hider out of the seeker's cone and back, the speed boost,
// and the one counter that all these routines share.
#include "tests/actors/player_fixture.h"

namespace player_test {
namespace {

class PlayerPower : public PlayerWorld {
 protected:
  // A pickup of the two power-up kinds: a parent object and, exactly where the character
  // stands, its child of the given name with the trigger collider.
  GameObject& PlacePickup(const std::string& name) {
    GameObject& pickup = world.CreateObject(name + "Pickup");
    pickup.transform().setPosition(Position());
    GameObject& child = world.CreateObject(name, &pickup.transform());
    BoxCollider& box = child.AddComponent<BoxCollider>();
    box.isTrigger = true;
    box.size = Vec3(1.f);
    box.center = Vec3(0.f, 1.f, 0.f);
    return pickup;
  }
  bool Powered() const { return playerObject->layer() == kPlayerLayer; }
};

enum class Start { Event, KeyA, KeyAOutOfPlay, Pickup };

struct PowerCase {
  const char* name;
  Start start;
  int frames;  // frames from the start to the frame in which the character is "Target" again
};
void PrintTo(const PowerCase& c, std::ostream* os) { *os << c.name; }

class PlayerPowerStarts : public PlayerPower, public testing::WithParamInterface<PowerCase> {};

TEST_P(PlayerPowerStarts, PutTheCharacterInLayerPlayerForTheirWholeTime) {
  const PowerCase& c = GetParam();
  AddMatch(Enenmy::EnemyPlayer::ENENMY, 5, {0.f, 1.f, -40.f});  // for the haptic pulse; the cone far away
  if (c.start != Start::KeyAOutOfPlay) Hide();
  ASSERT_EQ(playerObject->layer(), kTargetLayer);
  switch (c.start) {
    case Start::Event:
      EventManager::Instance()->DispatchClientEvent(ClientEventType::ShowPowerTime);
      break;
    case Start::KeyA:
    case Start::KeyAOutOfPlay:
      input().InjectKeyDown("A");
      Step();
      break;
    case Start::Pickup:
      PlacePickup("Power");
      Step();
      break;
  }
  EXPECT_TRUE(Powered());
  EXPECT_EQ(body->sharedMaterial(), powerLook);
  EXPECT_TRUE(player->CollectParti->isPlaying());
  EXPECT_EQ(Played("Power"), 1);
  EXPECT_EQ(Pulses(), 1);

  Step(c.frames - 1);
  EXPECT_TRUE(Powered()) << "one frame before the end";
  EXPECT_EQ(body->sharedMaterial(), powerLook);
  Step();
  EXPECT_EQ(playerObject->layer(), kTargetLayer);
  EXPECT_EQ(body->sharedMaterial(), ownLook);
  EXPECT_EQ(player->powerTime, 7.f);
}

INSTANTIATE_TEST_SUITE_P(
    Table, PlayerPowerStarts,
    testing::Values(PowerCase{"ShowPowerTimeEvent", Start::Event, Frames(11.f)},
                    PowerCase{"KeyA", Start::KeyA, Frames(11.f)},
                    PowerCase{"KeyAOutsideAMatch", Start::KeyAOutOfPlay, Frames(11.f)},
                    PowerCase{"PowerPickup", Start::Pickup, Frames(8.f)}),
    [](const testing::TestParamInfo<PowerCase>& info) { return std::string(info.param.name); });

TEST_F(PlayerPower, ThePickupIsHiddenAsItIsTaken) {
  Hide();
  GameObject& pickup = PlacePickup("Power");
  Step();
  EXPECT_FALSE(pickup.activeSelf());
  EXPECT_TRUE(Powered());
}

TEST_F(PlayerPower, TheLayerSwitchHidesTheHiderFromTheCone) {
  Hide();
  // A seeker's cone without the kill trigger's consequences: the checks alone, by hand.
  GameObject& coneObject = world.CreateObject("Cone");
  coneObject.transform().setPosition({0.f, 1.f, -5.f});
  cone = &coneObject.AddComponent<FieldOfView>();
  cone->viewRadius = 10.f;
  cone->viewAngle = 90.f;
  cone->targetMask = 1u << kTargetLayer;
  Step();

  cone->FindVisibleTargets();
  EXPECT_TRUE(ConeSeesPlayer());
  player->UsePowerTime();
  cone->FindVisibleTargets();
  EXPECT_FALSE(ConeSeesPlayer());
  Step(Frames(11.f) - 1);
  cone->FindVisibleTargets();
  EXPECT_FALSE(ConeSeesPlayer());
  Step();
  cone->FindVisibleTargets();
  EXPECT_TRUE(ConeSeesPlayer());
}

TEST_F(PlayerPower, APoweredHiderInTheSeekersConeIsNotCaughtUntilThePowerEnds) {
  Hide();
  player->UsePowerTime();
  AddMatch(Enenmy::EnemyPlayer::ENENMY, 5);
  Step(Frames(5.f));
  EXPECT_TRUE(playerObject->activeSelf());
  EXPECT_FALSE(player->IsOver);
  EXPECT_EQ(gm->EnemyScore, 5);

  Step(Frames(6.f) - 2);  // the power ends in the last frame of its 11 s
  EXPECT_TRUE(playerObject->activeSelf());
  Step(Frames(0.2f) + 2);  // the next cone check catches, the death follows a frame later
  EXPECT_TRUE(player->IsOver);
  EXPECT_FALSE(playerObject->activeSelf());
  EXPECT_EQ(gm->EnemyScore, 4);
}

TEST_F(PlayerPower, ASpeedPickupAdds3ToSpeedFor8Seconds) {
  AddMatch(Enenmy::EnemyPlayer::ENENMY, 5, {0.f, 1.f, -40.f});
  Hide();
  GameObject& pickup = PlacePickup("SpeedPower");
  Step();
  EXPECT_FALSE(pickup.activeSelf());
  EXPECT_EQ(player->speed, 19.f);
  EXPECT_TRUE(player->IsPowerTime);
  EXPECT_TRUE(player->SpeedParti->isPlaying());
  EXPECT_TRUE(player->CollectParti->isPlaying());
  EXPECT_EQ(playerObject->layer(), kTargetLayer);  // a speed boost leaves the cone's layer alone
  EXPECT_EQ(Played("Power"), 1);
  EXPECT_EQ(Pulses(), 1);

  Step(Frames(8.f) - 1);
  EXPECT_EQ(player->speed, 19.f);
  Step();
  EXPECT_EQ(player->speed, 16.f);
  EXPECT_FALSE(player->IsPowerTime);
  EXPECT_FALSE(player->SpeedParti->isPlaying());
  EXPECT_EQ(player->powerTime, 7.f);
}

TEST_F(PlayerPower, TheSpeedBoostLastsTheCounterAtPickupPlusOneSecond) {
  Hide();
  player->powerTime = 2.f;
  PlacePickup("SpeedPower");
  Step();
  Step(Frames(3.f) - 1);
  EXPECT_EQ(player->speed, 19.f);
  Step();
  EXPECT_EQ(player->speed, 16.f);
}

// Power at 0 s, SpeedPower at 0.5 s, one counter: the power routine finds it below 0 at 4 s
// and puts it back to 7, which the speed routine then counts down again from 4.5 s on: it
// finds it below 0 at 12.5 s, 12 s after its own pickup.
TEST_F(PlayerPower, APowerAndASpeedBoostShareTheCounter) {
  Hide();
  PlacePickup("Power");
  Step();
  ASSERT_TRUE(Powered());
  Step(Frames(0.5f) - 1);
  GameObject& speedPickup = PlacePickup("SpeedPower");
  Step();
  ASSERT_FALSE(speedPickup.activeSelf());
  ASSERT_EQ(player->speed, 19.f);

  Step(Frames(3.5f) - 1);  // 4 s after the power pickup, minus one frame
  EXPECT_TRUE(Powered());
  EXPECT_EQ(player->powerTime, -1.f);
  Step();
  EXPECT_FALSE(Powered());
  EXPECT_EQ(player->powerTime, 7.f);
  EXPECT_EQ(player->speed, 19.f);

  Step(Frames(8.5f) - 1);  // 12 s after the speed pickup, minus one frame
  EXPECT_EQ(player->speed, 19.f);
  EXPECT_TRUE(player->IsPowerTime);
  Step();
  EXPECT_EQ(player->speed, 16.f);
  EXPECT_FALSE(player->IsPowerTime);
}

// UsePowerTime at 0 s (10, then 9 and 8 by 1 s); a "Power" pickup at 1 s puts it back to 7
// and a second routine counts it down too, two a second: the second routine finds it below 0
// 4 s after the pickup.
TEST_F(PlayerPower, APowerPickupDuringAPowerResetsTheCounterTo7) {
  Hide();
  player->UsePowerTime();
  Step(Frames(1.f));
  ASSERT_EQ(player->powerTime, 8.f);
  PlacePickup("Power");
  Step();
  EXPECT_EQ(player->powerTime, 6.f);
  Step(Frames(4.f) - 1);
  EXPECT_TRUE(Powered());
  Step();
  EXPECT_FALSE(Powered());
}

TEST_F(PlayerPower, TheAIRoleTakesNoPickups) {
  Seek();
  GameObject& power = PlacePickup("Power");
  GameObject& speed = PlacePickup("SpeedPower");
  Step(3);
  EXPECT_TRUE(power.activeSelf());
  EXPECT_TRUE(speed.activeSelf());
  EXPECT_FALSE(Powered());
  EXPECT_FALSE(player->IsPowerTime);
  EXPECT_EQ(Played("Power"), 0);
}

TEST_F(PlayerPower, TheCharacterListensForPowerTimeUntilItIsDestroyed) {
  const auto listeners = [] { return EventManager::Instance()->Listeners(ClientEventType::ShowPowerTime); };
  ASSERT_EQ(listeners().size(), 1u);
  EXPECT_EQ(listeners()[0], player);
  world.Destroy(*playerObject);
  Step();
  EXPECT_TRUE(listeners().empty());
  EventManager::Instance()->DispatchClientEvent(ClientEventType::ShowPowerTime);
}

}  // namespace
}  // namespace player_test
