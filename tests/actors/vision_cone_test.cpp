// The vision cone's check: which colliders it sees, and when its check routine runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "tests/actors/vision_world.h"

namespace {

using engine::Vec3;
using vision_world::VisionWorld;

// Calls the static Angle directly, without a world or a cone. The inputs need no normalizing: (3,
// 0, 3) gives 45 just like (1, 0, 1). The result has no sign, so (-2, 0, 2) on the left gives 45
// too.
TEST(ConeAngle, IsTheAngleBetweenTwoDirections) {
  struct Case {
    Vec3 from, to;
    float degrees;
  };
  const Case cases[] = {
      {{0, 0, 1}, {0, 0, 1}, 0.f},    {{0, 0, 1}, {1, 0, 1}, 45.f},  {{0, 0, 1}, {3, 0, 3}, 45.f},
      {{0, 0, 1}, {-2, 0, 2}, 45.f},  {{0, 0, 1}, {1, 0, 0}, 90.f},  {{0, 0, 1}, {0, 0, -1}, 180.f},
      {{0, 0, 1}, {0, 1, 0}, 90.f},   {{0, 0, 1}, {0, 0, 0}, 0.f},  // no length: 0
  };
  for (const Case& c : cases)
    EXPECT_NEAR(FieldOfView::Angle(c.from, c.to), c.degrees, 1e-4f) << c.to.x << "," << c.to.y << "," << c.to.z;
  // Exactly half of a 90 degree opening stays exactly 45, so the strict test leaves it out.
  EXPECT_EQ(FieldOfView::Angle({0, 0, 1}, glm::normalize(Vec3(3, 0, 3))), 45.f);
}

// `at` is the centre of the target sphere in world space and `yaw` turns the cone in degrees.
// `what` also becomes the test's name, so it must stay unique once its punctuation is replaced.
struct SightCase {
  const char* what;
  float yaw;
  Vec3 at;
  bool seen;
};

class ConeSight : public VisionWorld, public testing::WithParamInterface<SightCase> {};

// A 90 degree cone of reach 10 at the origin; targets are spheres of radius 0.3.
TEST_P(ConeSight, SeesStrictlyInsideHalfTheOpeningAndWithinReach) {
  const SightCase& c = GetParam();
  FieldOfView& cone = Cone(Vec3(0.f), c.yaw);
  engine::GameObject& target = Target("Hider", c.at);
  Step();
  // The check is called by hand. A single frame is far less than the 0.2 s the cone's own routine
  // waits, so the result can only come from this call.
  cone.FindVisibleTargets();
  // Without this, two entries would make the comparison below false, and a case that expects
  // nothing to be seen would pass.
  ASSERT_LE(cone.visibleTargets.size(), 1u);
  EXPECT_EQ(cone.visibleTargets.size() == 1 && cone.visibleTargets[0] == &target, c.seen);
}

// The edge cases sit a hair either side of 45 degrees: (3, 3.01) is about 44.9 and (3.01, 3) about
// 45.1. Reach counts to the collider's surface: a centre at 10.2 less the radius 0.3 is 9.9,
// inside 10, while 10.5 leaves 10.2. The high target is only 6.4 away, but about 51 degrees off
// the axis.
INSTANTIATE_TEST_SUITE_P(
    Targets, ConeSight,
    testing::Values(SightCase{"straight ahead", 0.f, {0, 0, 5}, true},
                    SightCase{"just inside the right edge", 0.f, {3, 0, 3.01f}, true},
                    SightCase{"exactly on the right edge", 0.f, {3, 0, 3}, false},
                    SightCase{"exactly on the left edge", 0.f, {-3, 0, 3}, false},
                    SightCase{"just outside the edge", 0.f, {3.01f, 0, 3}, false},
                    SightCase{"to the side", 0.f, {5, 0, 0}, false},
                    SightCase{"behind", 0.f, {0, 0, -5}, false},
                    SightCase{"collider reaching into the reach", 0.f, {0, 0, 10.2f}, true},
                    SightCase{"beyond the reach", 0.f, {0, 0, 10.5f}, false},
                    SightCase{"well above the cone's plane", 0.f, {0, 5, 4}, false},
                    SightCase{"ahead of a cone turned to +x", 90.f, {5, 0, 0}, true},
                    SightCase{"+z seen from a cone turned to +x", 90.f, {0, 0, 5}, false}),
    [](const testing::TestParamInfo<SightCase>& info) {
      std::string name = info.param.what;
      // gtest refuses parameter names with spaces or punctuation, so "+x" ends in "_x". The cast
      // is needed because isalnum is undefined for negative char values.
      for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return name;
    });

// A cone 0.6 up on a seeker, the scene's reach of 7 and opening of 90 degrees, and a hider
// standing on the ground beside it: its transform at its feet, its body a capsule 2.3 tall.
// The cone looks at the body, so a hider is seen anywhere inside the opening and the reach,
// down to arm's length and with the bodies touching.
struct ReachCase {
  const char* what;
  Vec3 feet;
  bool seen;
};

class ConeReach : public VisionWorld, public testing::WithParamInterface<ReachCase> {};

TEST_P(ConeReach, SeesAStandingHiderFromArmsLengthToTheEdgeOfItsReach) {
  const ReachCase& c = GetParam();
  // Aiming at the hider's transform would fail up close: from 0.6 up, feet 0.1 ahead lie about 80
  // degrees below the axis, far outside the 45 allowed.
  FieldOfView& cone = Cone(Vec3(0.f, 0.6f, 0.f), 0.f, 7.f, 90.f);
  engine::GameObject& hider = Obj("Hider", c.feet);
  hider.setLayer(vision_world::kTargetLayer);
  auto& body = hider.AddComponent<engine::CapsuleCollider>();
  // Half of the height 2.3, so the capsule stands on the transform and spans 0 to 2.3, with the
  // cone's height of 0.6 inside it.
  body.center = Vec3(0.f, 1.15f, 0.f);
  body.radius = 0.55f;
  body.height = 2.3f;
  Step();
  cone.FindVisibleTargets();
  EXPECT_EQ(cone.visibleTargets.size(), c.seen ? 1u : 0u);
}

// Beyond the reach the body's surface decides: feet at 7.8 less the radius 0.55 leave 7.25, more
// than 7. The case beside the cone is about 80 degrees to the right, so it stays unseen even
// though the capsule overlaps the cone's position.
INSTANTIATE_TEST_SUITE_P(
    StandingHider, ConeReach,
    testing::Values(ReachCase{"bodies touching", {0, 0, 0}, true},
                    ReachCase{"a tenth ahead", {0, 0, 0.1f}, true},
                    ReachCase{"arm's length ahead", {0, 0, 0.3f}, true},
                    ReachCase{"arm's length ahead and to the right", {0.2f, 0, 0.3f}, true},
                    ReachCase{"a step ahead", {0, 0, 1}, true},
                    ReachCase{"near the edge of the reach", {0, 0, 6.9f}, true},
                    ReachCase{"arm's length beside", {0.3f, 0, 0.05f}, false},
                    ReachCase{"arm's length behind", {0, 0, -0.3f}, false},
                    ReachCase{"past the reach", {0, 0, 7.8f}, false}),
    [](const testing::TestParamInfo<ReachCase>& info) {
      std::string name = info.param.what;
      for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return name;
    });

class ConeCheck : public VisionWorld {};

TEST_F(ConeCheck, CoverOnTheObstacleLayerHidesATarget) {
  FieldOfView& cone = Cone(Vec3(0.f));
  engine::GameObject& hidden = Target("BehindCover", {0, 0, 6});
  Wall("Crate", {0, 0, 3}, {2, 2, 1});
  engine::GameObject& open = Target("InTheOpen", {4, 0, 6});
  // Mirrors InTheOpen, at the same distance and angle with a clear line, so only its layer can
  // keep it out of the result.
  engine::GameObject& powered = Target("Powered", {-4, 0, 6}, vision_world::kPlayerLayer);
  Step();
  cone.FindVisibleTargets();
  ASSERT_EQ(cone.visibleTargets.size(), 1u);
  EXPECT_EQ(cone.visibleTargets[0], &open);
  (void)hidden;
  (void)powered;
}

TEST_F(ConeCheck, OnlyTheObstacleMaskBlocksAndOnlyBetweenConeAndTarget) {
  FieldOfView& cone = Cone(Vec3(0.f));
  engine::GameObject& behindDecor = Target("BehindDecor", {0, 0, 6});
  engine::GameObject& decor = Obj("Decor", {0, 0, 3});
  decor.AddComponent<engine::BoxCollider>().size = Vec3(2, 2, 1);  // layer Default
  engine::GameObject& beforeWall = Target("BeforeWall", {3, 0, 4});
  // On the same ray as BeforeWall, 7.5 from the cone against the target's 5. A ray cast past the
  // target would hit this wall and wrongly hide it.
  Wall("FarWall", {4.5f, 0, 6}, {2, 2, 1});
  Step();
  cone.FindVisibleTargets();
  ASSERT_EQ(cone.visibleTargets.size(), 2u);
  // The order is checked as well: the target created first is expected first, although it is the
  // farther one (6 against 5).
  EXPECT_EQ(cone.visibleTargets[0], &behindDecor);
  EXPECT_EQ(cone.visibleTargets[1], &beforeWall);
}

TEST_F(ConeCheck, ChecksEveryFifthOfASecondFromItsFirstFrame) {
  FieldOfView& cone = Cone(Vec3(0.f));
  engine::GameObject& target = Target("Hider", {0, 0, 5});
  Step();  // the cone starts and its routine begins to wait
  Step(vision_world::Frames(0.2f) - 1);
  EXPECT_TRUE(cone.visibleTargets.empty());
  Step();
  ASSERT_EQ(cone.visibleTargets.size(), 1u);

  // A target that leaves the view is dropped at the next check, not before.
  target.transform().setPosition({0, 0, -5});
  Step(vision_world::Frames(0.2f) - 1);
  EXPECT_EQ(cone.visibleTargets.size(), 1u);
  Step();
  EXPECT_TRUE(cone.visibleTargets.empty());
}

TEST_F(ConeCheck, StopsWhileItsObjectIsOffAndStartsAgainWhenItIsBack) {
  FieldOfView& cone = Cone(Vec3(0.f));
  engine::GameObject& target = Target("Hider", {0, 0, 5});
  // Long enough for one check but not for a second.
  StepSeconds(0.25f);
  ASSERT_EQ(cone.visibleTargets.size(), 1u);

  cone.gameObject().SetActive(false);
  // Moved out of view while the cone is off, so any check in the next second would empty the list.
  target.transform().setPosition({0, 0, -5});
  StepSeconds(1.f);
  EXPECT_EQ(cone.visibleTargets.size(), 1u) << "the last check's result is kept while the cone is off";

  cone.gameObject().SetActive(true);
  // The wait starts afresh and begins with the switch itself, so the check falls on the last of
  // these frames, without the extra starting frame a new cone needs.
  Step(vision_world::Frames(0.2f) - 1);
  EXPECT_EQ(cone.visibleTargets.size(), 1u);
  Step();
  EXPECT_TRUE(cone.visibleTargets.empty()) << "the first check comes 0.2 s after the cone is back";
}

TEST_F(ConeCheck, RunsOneCheckRoutineWhateverIsSwitched) {
  FieldOfView& cone = Cone(Vec3(0.f));
  Step();
  // Taken once the cone's routine is running. Comparing with this number rather than 1 leaves room
  // for other routines in the world.
  const std::size_t running = world->routines().liveCount();
  for (int i = 0; i < 3; ++i) {
    cone.setEnabled(false);
    Step();
    cone.setEnabled(true);
    Step();
    cone.gameObject().SetActive(false);
    Step();
    // On, off and on again with no frame between, so a routine begun by the first wake must be
    // gone before the last one starts another.
    cone.gameObject().SetActive(true);
    cone.gameObject().SetActive(false);
    cone.gameObject().SetActive(true);
    Step();
  }
  world->routines().Compact();
  // Equality catches both faults: a routine left over from a switch raises the count, and one that
  // failed to restart lowers it.
  EXPECT_EQ(world->routines().liveCount(), running);
}

}  // namespace
