// Follow cameras driving the main camera (priority, enable order, damping, cuts) and the
// off-screen indicator's arrow.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/camera/camera.h"
#include "engine/core/world.h"
#include "engine/input/input.h"

using namespace engine;

namespace {

constexpr float kStep = 1.f / 60.f;

void ExpectNear(Vec3 got, Vec3 want, float tolerance = 1e-3f) {
  EXPECT_NEAR(got.x, want.x, tolerance);
  EXPECT_NEAR(got.y, want.y, tolerance);
  EXPECT_NEAR(got.z, want.z, tolerance);
}

float AngleBetween(Quat a, Quat b) { return glm::degrees(glm::angle(glm::normalize(glm::inverse(a) * b))); }

struct Rig : ::testing::Test {
  World world;
  GameObject& mainObject = world.CreateObject("Main Camera");
  Camera& camera = mainObject.AddComponent<Camera>();
  GameObject& hider = world.CreateObject("Hider");
  GameObject& playerCamObject = world.CreateObject("Playercam");
  FollowCamera& playerCam = playerCamObject.AddComponent<FollowCamera>();
  GameObject& overviewObject = world.CreateObject("MainCam");
  FollowCamera& overview = overviewObject.AddComponent<FollowCamera>();

  void SetUp() override {
    mainObject.setTag("MainCamera");
    hider.transform().setPosition(Vec3(2.f, 0.f, 3.f));
    playerCam.follow = &hider;
    playerCam.lookAt = &hider;
    playerCam.offset = Vec3(10.f, 15.f, 0.f);
    playerCam.priority = 10;
    overviewObject.transform().setPosition(Vec3(0.f, 30.f, 0.f));
    overviewObject.transform().setEulerAngles(Vec3(90.f, 0.f, 0.f));
    overview.priority = 5;
  }
  void Tick(int frames = 1) {
    for (int i = 0; i < frames; ++i) world.Tick(kStep);
  }
  Vec3 HiderOnScreen() const { return camera.WorldToScreenPoint(hider.transform().position()); }
};

TEST_F(Rig, HighestPriorityDrivesTheMainCameraAtTheEndOfTheFrame) {
  Tick();
  EXPECT_TRUE(playerCam.isLive());
  EXPECT_FALSE(overview.isLive());
  ExpectNear(mainObject.transform().position(), Vec3(12.f, 15.f, 3.f));
  Vec3 onScreen = HiderOnScreen();
  EXPECT_NEAR(onScreen.x, 540.f, 1e-2f);  // looked at: in the middle of the screen
  EXPECT_NEAR(onScreen.y, 960.f, 1e-2f);

  overview.priority = 20;
  Tick();
  EXPECT_TRUE(overview.isLive());
  ExpectNear(mainObject.transform().position(), Vec3(0.f, 30.f, 0.f));
  EXPECT_NEAR(AngleBetween(mainObject.transform().rotation(), overviewObject.transform().rotation()), 0.f, 1e-2f);

  overview.setEnabled(false);  // the next in line takes over
  Tick();
  EXPECT_TRUE(playerCam.isLive());
  ExpectNear(mainObject.transform().position(), Vec3(12.f, 15.f, 3.f));
}

TEST_F(Rig, AmongEqualPrioritiesTheMostRecentlyEnabledIsLive) {
  overview.priority = 10;
  Tick();
  EXPECT_TRUE(overview.isLive());  // enabled after the player camera
  playerCamObject.SetActive(false);
  playerCamObject.SetActive(true);  // shown again: now the most recent
  Tick();
  EXPECT_TRUE(playerCam.isLive());
  ExpectNear(mainObject.transform().position(), Vec3(12.f, 15.f, 3.f));
}

TEST_F(Rig, WithoutALiveFollowCameraTheMainCameraStaysPut) {
  Tick();
  playerCamObject.SetActive(false);
  overviewObject.SetActive(false);
  hider.transform().setPosition(Vec3(50.f, 0.f, 50.f));
  Tick(3);
  ExpectNear(mainObject.transform().position(), Vec3(12.f, 15.f, 3.f));
  EXPECT_EQ(CameraSystem::Of(world).live(), nullptr);
}

TEST_F(Rig, DampingClosesTheGapExponentiallyAndKeepsTheTargetInView) {
  playerCam.damping = 0.5f;
  Tick();  // just went live: placed at once
  ExpectNear(mainObject.transform().position(), Vec3(12.f, 15.f, 3.f));
  hider.transform().setPosition(Vec3(8.f, 0.f, 3.f));
  Tick();
  const float share = 1.f - std::exp(-kStep / 0.5f);
  ExpectNear(mainObject.transform().position(), Vec3(12.f + 6.f * share, 15.f, 3.f), 1e-4f);
  Vec3 onScreen = HiderOnScreen();  // lagging behind, but still looking at it
  EXPECT_NEAR(onScreen.x, 540.f, 1e-2f);
  EXPECT_NEAR(onScreen.y, 960.f, 1e-2f);
  Tick(180);  // three seconds: six time constants
  ExpectNear(mainObject.transform().position(), Vec3(18.f, 15.f, 3.f), 6.f * std::exp(-6.f) * 1.05f);
  // The follow camera's own object is where the main camera is.
  ExpectNear(playerCamObject.transform().position(), mainObject.transform().position());
}

TEST_F(Rig, ScaledTimeDrivesTheDamping) {
  playerCam.damping = 0.5f;
  Tick();
  world.time().setTimeScale(0.f);
  hider.transform().setPosition(Vec3(8.f, 0.f, 3.f));
  Tick(10);
  ExpectNear(mainObject.transform().position(), Vec3(12.f, 15.f, 3.f));
}

TEST_F(Rig, ASwitchIsACutEvenWithDamping) {
  Tick();
  GameObject& far = world.CreateObject("Far");
  far.transform().setPosition(Vec3(-100.f, 0.f, 40.f));
  GameObject& seekerCamObject = world.CreateObject("Enemycam");
  FollowCamera& seekerCam = seekerCamObject.AddComponent<FollowCamera>();
  seekerCam.follow = &far;
  seekerCam.offset = Vec3(10.f, 15.f, 0.f);
  seekerCam.damping = 2.f;
  seekerCam.priority = 11;
  Tick();
  ExpectNear(mainObject.transform().position(), Vec3(-90.f, 15.f, 40.f));
}

// A framing camera 10 behind (+x) and 15 up, looking at its target: its view reaches 20.3
// ahead of the target (towards -x), 9 behind it and 5.9 to each side across the middle.
struct Framing : Rig {
  void SetUp() override {
    Rig::SetUp();
    playerCam.confine = true;
    playerCam.boundsMin = Vec3(-30.f, 0.f, -15.f);
    playerCam.boundsMax = Vec3(30.f, 0.f, 15.f);
  }
  // Where the ray through a screen point (0..1 of the screen) meets the ground.
  Vec3 GroundAt(Vec2 share) const {
    const Ray ray = camera.ScreenPointToRay(share * camera.pixelSize());
    return ray.GetPoint(-ray.origin.y / ray.direction.y);
  }
};

TEST_F(Framing, TheViewIsMovedSidewaysJustEnoughToShowOnlyTheBounds) {
  struct Case {
    const char* name;
    Vec3 target;
    Vec3 boundsMin, boundsMax;
    Vec3 camera;  // where the main camera ends up
  };
  const Vec3 arenaMin(-30.f, 0.f, -15.f), arenaMax(30.f, 0.f, 15.f);
  const Case cases[] = {
      {"in the middle: as it follows", Vec3(0.f), arenaMin, arenaMax, Vec3(10.f, 15.f, 0.f)},
      {"near a side: moved across", Vec3(0.f, 0.f, 11.f), arenaMin, arenaMax, Vec3(10.f, 15.f, 9.14f)},
      {"bounds narrower than the view: centred on them", Vec3(0.f, 0.f, 2.f), Vec3(-30.f, 0.f, -3.f),
       Vec3(30.f, 0.f, 3.f), Vec3(10.f, 15.f, 0.f)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    playerCam.boundsMin = c.boundsMin;
    playerCam.boundsMax = c.boundsMax;
    hider.transform().setPosition(c.target);
    Tick();
    ExpectNear(mainObject.transform().position(), c.camera, 0.02f);
    // The view keeps its angle: the target stays on the screen's middle row.
    EXPECT_NEAR(HiderOnScreen().y, 960.f, 0.5f);
  }
  EXPECT_NEAR(GroundAt(Vec2(0.5f, 0.5f)).z, 0.f, 0.02f);
}

TEST_F(Framing, ItStopsWhereTheTargetWouldLeaveTheMiddleOfTheScreen) {
  hider.transform().setPosition(Vec3(-25.f, 0.f, 0.f));  // the view's top would reach -45
  Tick();
  EXPECT_NEAR(HiderOnScreen().y, 0.75f * 1920.f, 1.f);  // at the margin, moved up as far as allowed
  EXPECT_GT(GroundAt(Vec2(0.5f, 1.f)).x, -45.f + 7.f);
  // With no margin to keep, the bounds' edge comes to the screen's top.
  playerCam.targetMargin = 0.f;
  Tick();
  EXPECT_NEAR(GroundAt(Vec2(0.5f, 1.f)).x, -30.f, 0.05f);
  EXPECT_GT(HiderOnScreen().y, 0.75f * 1920.f);
}

TEST_F(Framing, OffItFollowsAsBefore) {
  playerCam.confine = false;
  hider.transform().setPosition(Vec3(-25.f, 0.f, 0.f));
  Tick();
  ExpectNear(mainObject.transform().position(), Vec3(-15.f, 15.f, 0.f));
}

TEST_F(Rig, ATargetThatIsDestroyedLeavesTheCameraWhereItIs) {
  Tick();
  world.Destroy(hider);
  Tick(2);
  EXPECT_TRUE(playerCam.isLive());
  ExpectNear(mainObject.transform().position(), Vec3(12.f, 15.f, 3.f));
  // A target moved to a non-finite place is not followed there either.
  GameObject& broken = world.CreateObject("Broken");
  broken.transform().setPosition(Vec3(NAN, 0.f, 0.f));
  playerCam.follow = &broken;
  playerCam.lookAt = &broken;
  Tick();
  ExpectNear(mainObject.transform().position(), Vec3(12.f, 15.f, 3.f));
}

// ---- off-screen indicator ----

struct Indicator : ::testing::Test {
  World world;
  GameObject& cameraObject = world.CreateObject("Main Camera");
  Camera& camera = cameraObject.AddComponent<Camera>();
  GameObject& seeker = world.CreateObject("Enemy_Player");
  OffScreenIndicator& indicator = seeker.AddComponent<OffScreenIndicator>();

  void SetUp() override {
    Input::Of(world).SetScreenSize(1000, 2000);  // the camera at the origin looks along +z
    camera.fieldOfView = 90.f;                   // at depth 10 it sees x -5..5, y -10..10
  }
  void PlaceAndTick(Vec3 p) {
    seeker.transform().setPosition(p);
    world.Tick(kStep);
  }
};

struct ArrowCase {
  const char* name;
  Vec3 target;
  bool visible;
  Vec2 position;
  float angle;
};
void PrintTo(const ArrowCase& c, std::ostream* os) { *os << c.name; }

class ArrowCases : public Indicator, public ::testing::WithParamInterface<ArrowCase> {};

TEST_P(ArrowCases, AtTheEdgeTowardsTheTarget) {
  const ArrowCase& c = GetParam();
  PlaceAndTick(c.target);
  EXPECT_EQ(indicator.arrowVisible(), c.visible);
  if (!c.visible) return;
  EXPECT_NEAR(indicator.arrowPosition().x, c.position.x, 1e-2f);
  EXPECT_NEAR(indicator.arrowPosition().y, c.position.y, 1e-2f);
  EXPECT_NEAR(indicator.arrowAngle(), c.angle, 1e-3f);
}

// The arrow keeps within 0.9 of the half screen: x 50..950, y 100..1900.
INSTANTIATE_TEST_SUITE_P(
    Targets, ArrowCases,
    ::testing::Values(ArrowCase{"OnScreen", {1, 2, 10}, false, {}, 0},
                      ArrowCase{"JustInside", {4.99f, 0, 10}, false, {}, 0},
                      ArrowCase{"Right", {20, 0, 10}, true, {950, 1000}, 0},
                      ArrowCase{"Above", {0, 30, 10}, true, {500, 1900}, 90},
                      ArrowCase{"Left", {-7, 0, 10}, true, {50, 1000}, 180},
                      // Off to the lower left: along the line from the centre, on the bottom bound.
                      ArrowCase{"LowerLeft", {-10, -40, 10}, true, {275, 100}, -104.03624f},
                      // Behind and to the right: the arrow says turn right.
                      ArrowCase{"BehindRight", {5, 0, -10}, true, {950, 1000}, 0},
                      ArrowCase{"StraightBehind", {0, 0, -10}, true, {500, 100}, -90}),
    [](const auto& info) { return std::string(info.param.name); });

struct OnScreenCase {
  Vec3 point;
  bool on;
};

TEST(OffScreenIndicatorTest, IsOnScreenNeedsTheInsideAndTheFront) {
  const Vec2 size(1080.f, 1920.f);
  for (OnScreenCase c : {OnScreenCase{{540, 960, 5}, true}, OnScreenCase{{1, 1, 0.1f}, true},
                         OnScreenCase{{0, 960, 5}, false}, OnScreenCase{{1080, 960, 5}, false},
                         OnScreenCase{{540, 1920, 5}, false}, OnScreenCase{{540, -3, 5}, false},
                         OnScreenCase{{540, 960, -5}, false}, OnScreenCase{{540, 960, 0}, false},
                         OnScreenCase{{NAN, 960, 5}, false}})
    EXPECT_EQ(OffScreenIndicator::IsOnScreen(c.point, size), c.on)
        << c.point.x << " " << c.point.y << " " << c.point.z;
}

TEST_F(Indicator, HiddenWhileDisabledAndWithoutACamera) {
  PlaceAndTick(Vec3(20.f, 0.f, 10.f));
  ASSERT_TRUE(indicator.arrowVisible());
  indicator.setEnabled(false);
  EXPECT_FALSE(indicator.arrowVisible());
  world.Tick(kStep);
  EXPECT_FALSE(indicator.arrowVisible());
  // Enabled and worked out at once, the way a behaviour does it in its Update.
  indicator.setEnabled(true);
  indicator.Refresh();
  EXPECT_TRUE(indicator.arrowVisible());
  camera.setEnabled(false);
  world.Tick(kStep);
  EXPECT_FALSE(indicator.arrowVisible());
}

TEST_F(Indicator, PointsAtItsTargetAndIgnoresANonFiniteOne) {
  GameObject& other = world.CreateObject("Other");
  other.transform().setPosition(Vec3(0.f, 30.f, 10.f));
  indicator.target = &other;
  PlaceAndTick(Vec3(20.f, 0.f, 10.f));  // where the indicator's own object is does not matter
  ASSERT_TRUE(indicator.arrowVisible());
  EXPECT_NEAR(indicator.arrowAngle(), 90.f, 1e-3f);
  other.transform().setPosition(Vec3(NAN, 0.f, 10.f));
  world.Tick(kStep);
  EXPECT_FALSE(indicator.arrowVisible());
}

TEST_F(Indicator, TheBoundSetsHowCloseToTheEdgeTheArrowGoes) {
  indicator.screenBound = 1.f;
  PlaceAndTick(Vec3(20.f, 0.f, 10.f));
  EXPECT_NEAR(indicator.arrowPosition().x, 1000.f, 1e-2f);
  indicator.screenBound = 7.f;  // beyond the screen is kept at the edge
  world.Tick(kStep);
  EXPECT_NEAR(indicator.arrowPosition().x, 1000.f, 1e-2f);
}

// A top bound keeps the arrow below a HUD band at the top of the screen; the other edges keep
// the screen bound. (Half screen 1000 high: a top bound of 0.45 puts the top edge at y 1450.)
TEST_F(Indicator, TheTopBoundKeepsTheArrowBelowTheTopBand) {
  indicator.topBound = 0.45f;
  PlaceAndTick(Vec3(0.f, 30.f, 10.f));  // straight above
  EXPECT_NEAR(indicator.arrowPosition().x, 500.f, 1e-2f);
  EXPECT_NEAR(indicator.arrowPosition().y, 1450.f, 1e-2f);
  EXPECT_NEAR(indicator.arrowAngle(), 90.f, 1e-3f);
  PlaceAndTick(Vec3(-10.f, 20.f, 10.f));  // up and to the left: on the top edge, not the side
  EXPECT_NEAR(indicator.arrowPosition().y, 1450.f, 1e-2f);
  EXPECT_NEAR(indicator.arrowPosition().x, 275.f, 1e-2f);
  PlaceAndTick(Vec3(0.f, -30.f, 10.f));  // below: the screen bound as before
  EXPECT_NEAR(indicator.arrowPosition().y, 100.f, 1e-2f);
  PlaceAndTick(Vec3(20.f, 0.f, 10.f));
  EXPECT_NEAR(indicator.arrowPosition().x, 950.f, 1e-2f);
}

// The arrow is worked out after the follow cameras moved the main camera in the same frame,
// so it always matches the picture.
TEST_F(Indicator, UsesTheCameraWhereTheFollowCameraPutItThisFrame) {
  seeker.transform().setPosition(Vec3(0.f, 0.f, 10.f));
  indicator.Refresh();
  EXPECT_FALSE(indicator.arrowVisible());
  GameObject& ahead = world.CreateObject("Ahead");
  ahead.transform().setPosition(Vec3(0.f, 0.f, 20.f));  // past the seeker, looking the same way
  ahead.AddComponent<FollowCamera>();
  world.Tick(kStep);
  EXPECT_TRUE(indicator.arrowVisible());
  EXPECT_NEAR(indicator.arrowAngle(), -90.f, 1e-3f);
}

}  // namespace
