// The user-steered seeker: the drag heading and turn rate, walking and standing, gravity,
// the game's joystick driving it, and its pickups (coins, keys, speed power-ups; no power).
#include <cmath>
#include <string>

#include "actors/floating_joystick.h"
#include "actors/pickups.h"
#include "engine/ui/ui.h"
#include "tests/actors/seeker_fixture.h"

namespace seeker_test {
namespace {

constexpr Vec2 kTouch{500.f, 800.f};

float DegreesBetween(Vec3 a, Vec3 b) {
  const float c = glm::dot(glm::normalize(a), glm::normalize(b));
  return glm::degrees(std::acos(std::clamp(c, -1.f, 1.f)));
}

class SteeredSeeker : public SeekerWorld {
 protected:
  void SetUp() override {
    SeekerWorld::SetUp();
    UserSteered();
    RunClock();
  }
  // The finger goes down at kTouch (one frame) and is then dragged by `drag` pixels.
  void Drag(Vec2 drag) {
    input().InjectPointerDown(kTouch);
    Step();
    input().InjectPointerMove(kTouch + drag);
  }
};

// ---- heading ----

struct DragCase {
  const char* name;
  Vec2 drag;      // pixels, screen y up
  Vec3 heading;   // world
};

class SeekerDrag : public SteeredSeeker, public testing::WithParamInterface<DragCase> {};

TEST_P(SeekerDrag, TheDragSinceTheTouchSetsTheWorldHeading) {
  seeker->joyin = true;
  Drag(GetParam().drag);
  StepSeconds(0.5f);
  EXPECT_LT(DegreesBetween(Forward(), GetParam().heading), 0.05f);
}

INSTANTIATE_TEST_SUITE_P(
    Mapping, SeekerDrag,
    testing::Values(DragCase{"RightIsPlusZ", {120.f, 0.f}, {0.f, 0.f, 1.f}},
                    DragCase{"UpIsMinusX", {0.f, 120.f}, {-1.f, 0.f, 0.f}},
                    DragCase{"LeftIsMinusZ", {-120.f, 0.f}, {0.f, 0.f, -1.f}},
                    DragCase{"DownIsPlusX", {0.f, -120.f}, {1.f, 0.f, 0.f}},
                    DragCase{"UpAndRight", {80.f, 80.f}, {-1.f, 0.f, 1.f}},
                    DragCase{"ShortDragCountsAsMuch", {0.f, 3.f}, {-1.f, 0.f, 0.f}}),
    [](const testing::TestParamInfo<DragCase>& info) { return info.param.name; });

// A finger pressed during the 3-2-1 and held into the clock steers from where it touched.
TEST_F(SteeredSeeker, AFingerPressedDuringTheCountdownSteersFromWhereItTouched) {
  Countdown();
  seeker->joyin = true;
  input().InjectPointerDown(kTouch);
  StepSeconds(1.f);
  RunClock();
  input().InjectPointerMove(kTouch + Vec2(0.f, -120.f));  // towards world +x
  StepSeconds(0.5f);
  EXPECT_LT(DegreesBetween(Forward(), {1.f, 0.f, 0.f}), 0.05f);
}

TEST_F(SteeredSeeker, ItTurnsAtMost740DegreesASecondAndMovesOnItsFacingBeforeTheTurn) {
  seeker->joyin = true;
  Drag({0.f, 120.f});  // towards world -x, a quarter turn from +z
  const Vec3 before = Position();
  Step();
  EXPECT_NEAR(DegreesBetween(Forward(), {0.f, 0.f, 1.f}), 740.f / 60.f, 0.05f);
  // This frame's step went along +z, the facing it had before turning.
  EXPECT_NEAR(Position().z - before.z, 20.f / 60.f, 1e-3f);
  EXPECT_NEAR(Position().x, before.x, 1e-3f);
  Step(6);
  EXPECT_NEAR(DegreesBetween(Forward(), {0.f, 0.f, 1.f}), 7 * 740.f / 60.f, 0.05f);
  Step();
  EXPECT_NEAR(DegreesBetween(Forward(), {-1.f, 0.f, 0.f}), 0.f, 0.05f);
}

TEST_F(SteeredSeeker, WithoutADragItKeepsItsFacingAndRunsStraightAtItsSpeed) {
  seeker->joyin = true;
  input().InjectPointerDown(kTouch);
  StepSeconds(1.f);
  EXPECT_LT(DegreesBetween(Forward(), {0.f, 0.f, 1.f}), 1e-3f);
  EXPECT_NEAR(Position().z, 20.f, 0.05f);
  EXPECT_NEAR(Position().x, 0.f, 1e-3f);
  EXPECT_EQ(State(), "Walk");
}

TEST_F(SteeredSeeker, ItWalksWhileTheJoystickIsHeldAndStandsOtherwise) {
  Step();
  EXPECT_EQ(State(), "Idle");
  EXPECT_NEAR(Position().z, 0.f, 1e-4f);

  seeker->joyin = true;
  input().InjectPointerDown(kTouch);
  Step();
  EXPECT_EQ(State(), "Walk");

  seeker->joyin = false;
  input().InjectPointerUp();
  Step();
  EXPECT_EQ(State(), "Idle");
  const Vec3 stood = Position();
  Step(10);
  EXPECT_NEAR(Flat(Position(), stood), 0.f, 1e-4f);
}

TEST_F(SteeredSeeker, NothingMovesBeforeTheClockRuns) {
  Countdown();
  seeker->joyin = true;
  groundCollider->setEnabled(false);
  input().InjectPointerDown(kTouch);
  Step(30);
  EXPECT_EQ(Position(), Vec3(0.f, kFeetY, 0.f));
  EXPECT_EQ(State(), "Idle");
}

// The vertical speed grows by gravity x dt every frame of the clock, joystick or not, and is
// never reset: with nothing underneath, the height after n frames is y0 - 10 dt^2 n(n+1)/2.
TEST_F(SteeredSeeker, GravityAccumulatesInEveryFrameOfTheClock) {
  groundCollider->setEnabled(false);
  auto expected = [](int n) { return kFeetY - 10.f * kStep * kStep * n * (n + 1) / 2.f; };
  Step(30);
  EXPECT_NEAR(Position().y, expected(30), 1e-3f);
  seeker->joyin = true;
  Step(30);
  seeker->joyin = false;
  Step(30);
  EXPECT_NEAR(Position().y, expected(90), 1e-2f);
}

TEST_F(SteeredSeeker, OnTheGroundItStaysUp) {
  Step(120);
  EXPECT_GT(Position().y, -0.05f);
  EXPECT_LT(Position().y, kFeetY + 1e-4f);
}

// ---- the game's joystick ----

TEST_F(SteeredSeeker, TheGamesJoystickSetsAndClearsJoyinOnTheGameManagersSeeker) {
  GameObject& canvas = world.CreateObject("Canvas");
  canvas.AddComponent<Canvas>();
  GameObject& area = world.CreateObject("Joystick", &canvas.transform());
  auto& areaRect = area.AddComponent<RectTransform>();
  areaRect.anchorMin = Vec2(0.f);
  areaRect.anchorMax = Vec2(1.f);
  areaRect.sizeDelta = Vec2(0.f);
  GameObject& base = world.CreateObject("Background", &area.transform());
  base.AddComponent<RectTransform>().sizeDelta = Vec2(200.f);
  base.AddComponent<Image>();
  auto& stick = area.AddComponent<FloatingJoystick>();
  stick.background = base.GetComponent<RectTransform>();
  gm->joystick = &stick;
  Step();

  input().InjectPointerDown(kTouch);
  Step();
  EXPECT_TRUE(seeker->joyin);
  input().InjectPointerMove(kTouch + Vec2(0.f, 150.f));
  StepSeconds(0.5f);
  EXPECT_LT(DegreesBetween(Forward(), {-1.f, 0.f, 0.f}), 0.05f);
  EXPECT_LT(Position().x, -1.f);

  input().InjectPointerUp();
  Step();
  EXPECT_FALSE(seeker->joyin);
  EXPECT_EQ(State(), "Idle");
}

// ---- pickups ----

class SeekerPickups : public SteeredSeeker {
 protected:
  // A trigger volume touching the seeker, on a pickup object of its own.
  GameObject& Touching(const std::string& name, const std::string& tag = "Untagged", GameObject* parent = nullptr) {
    GameObject& o = world.CreateObject(name, parent ? &parent->transform() : nullptr);
    o.setTag(tag);
    o.transform().setPosition(Position() + Vec3(0.f, 1.f, 0.5f));
    auto& volume = o.AddComponent<SphereCollider>();
    volume.isTrigger = true;
    volume.radius = 0.6f;
    return o;
  }
  GameObject& Coin(int speed = 5) {
    GameObject& o = world.CreateObject("Coin");
    o.SetActive(false);
    o.setTag("Coin");
    o.transform().setPosition(Position() + Vec3(0.f, 1.f, 0.5f));
    auto& volume = o.AddComponent<SphereCollider>();
    volume.isTrigger = true;
    volume.radius = 0.6f;
    o.AddComponent<Coins>().Speed = speed;
    o.SetActive(true);
    return o;
  }
  // A speed power-up as the containers hold it: the pickup, and below it the "SpeedPower"
  // child that carries the collider.
  GameObject& SpeedPickup() {
    GameObject& pickup = world.CreateObject("SpeedPickup");
    Touching("SpeedPower", "Untagged", &pickup);
    return pickup;
  }
};

TEST_F(SeekerPickups, ACoinCountsIsHiddenPlaysItsEffectAndSoundAndComesBackOnABonusLevel) {
  gm->Is_CoinSpown = true;
  GameObject& coin = Coin();
  Step();
  EXPECT_FALSE(coin.activeSelf());
  EXPECT_EQ(gm->wincoin, 30);
  ParticleSystem& effect = *seeker->Coin_Parti;
  EXPECT_TRUE(effect.isPlaying());
  EXPECT_EQ(effect.transform().position(), coin.transform().position());
  EXPECT_EQ(Played("Coin"), 1);
  EXPECT_EQ(Pulses(), 0);

  // Away from the seeker, so that it is not collected again the moment it is back.
  coin.transform().setPosition({30.f, 1.f, 30.f});
  StepSeconds(4.9f);
  EXPECT_FALSE(coin.activeSelf());
  StepSeconds(0.2f);
  EXPECT_TRUE(coin.activeSelf());
}

TEST_F(SeekerPickups, ACollectedCoinStaysGoneOnANormalLevelOrOnceItsCollectorIsInactive) {
  GameObject& normal = Coin();
  Step();
  StepSeconds(6.f);
  EXPECT_FALSE(normal.activeSelf());

  gm->Is_CoinSpown = true;
  GameObject& bonus = Coin(60);
  Step();
  ASSERT_FALSE(bonus.activeSelf());
  EXPECT_EQ(gm->wincoin, 30 + 15);
  seekerObject->SetActive(false);  // the routine ran on the seeker
  StepSeconds(6.f);
  EXPECT_FALSE(bonus.activeSelf());
}

TEST_F(SeekerPickups, AKeyIsCountedWithTheCollectEffectTheCoinSoundAndAPulse) {
  GameObject& key = Touching("Key1", "Key");
  Step();
  EXPECT_FALSE(key.activeSelf());
  EXPECT_EQ(gm->Key, 1);
  EXPECT_TRUE(seeker->CollectParti->isPlaying());
  EXPECT_EQ(Played("Coin"), 1);
  EXPECT_EQ(Pulses(), 1);
}

TEST_F(SeekerPickups, ThePowerPickupIsIgnored) {
  GameObject& pickup = world.CreateObject("PowerPickup");
  Touching("Power", "Untagged", &pickup);
  Step(3);
  EXPECT_TRUE(pickup.activeSelf());
  EXPECT_EQ(Played("Power"), 0);
  EXPECT_EQ(Pulses(), 0);
  EXPECT_EQ(seeker->speed, 20);
}

TEST_F(SeekerPickups, TheAiDrivenSeekerCollectsNothing) {
  AiDriven();
  GameObject& coin = Coin();
  GameObject& key = Touching("Key1", "Key");
  GameObject& speedPickup = SpeedPickup();
  Step();
  EXPECT_TRUE(coin.activeSelf());
  EXPECT_TRUE(key.activeSelf());
  EXPECT_TRUE(speedPickup.activeSelf());
  EXPECT_EQ(gm->wincoin, 0);
  EXPECT_EQ(gm->Key, 0);
}

TEST_F(SeekerPickups, ASpeedPowerUpRaisesTwentyToTwentyFiveForEightSeconds) {
  GameObject& pickup = SpeedPickup();
  Step();
  EXPECT_FALSE(pickup.activeSelf());
  EXPECT_EQ(seeker->speed, 25);
  EXPECT_TRUE(seeker->SpeedParti->isPlaying());
  EXPECT_TRUE(seeker->CollectParti->isPlaying());
  EXPECT_EQ(Played("Power"), 1);
  EXPECT_EQ(Pulses(), 1);

  Step(Frames(8.f) - 1);
  EXPECT_EQ(seeker->speed, 25) << "one frame before 8 s after the pickup";
  Step();
  EXPECT_EQ(seeker->speed, 20);
  EXPECT_FALSE(seeker->SpeedParti->isPlaying());
  EXPECT_EQ(seeker->powerTime, 7.f);
}

// Two pickups half a second apart share one counter: the first routine finds it below 0
// after 4 s and puts it back to 7, which carries the second on to 12 s after its pickup.
TEST_F(SeekerPickups, TwoSpeedPowerUpsInQuickSuccessionShareTheCounter) {
  SpeedPickup();
  Step();
  ASSERT_EQ(seeker->speed, 25);
  StepSeconds(0.5f);
  SpeedPickup();
  Step();
  ASSERT_EQ(seeker->speed, 30);

  struct Mark {
    float secondsAfterFirst;
    int speed;
  };
  const Mark marks[] = {{3.9f, 30}, {4.1f, 25}, {12.4f, 25}, {12.6f, 20}, {20.f, 20}};
  int frame = Frames(0.5f) + 1;  // frames since the first pickup's frame
  for (const Mark& m : marks) {
    Step(Frames(m.secondsAfterFirst) - frame);
    frame = Frames(m.secondsAfterFirst);
    EXPECT_EQ(seeker->speed, m.speed) << m.secondsAfterFirst << " s after the first pickup";
  }
}

}  // namespace
}  // namespace seeker_test
