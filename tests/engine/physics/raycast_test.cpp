// Ray casts against each shape, checked against hits worked out by hand.
#include <cmath>
#include <functional>

#include "physics_fixture.h"

namespace physics_test {
namespace {

constexpr float kRoot2 = 1.41421356f;

// One row of the table. `distance` and `normal` are compared only when `hits` is true, so rows
// that miss fill them with 0 and {}. The direction may have any length other than zero.
struct RayCase {
  const char* name;
  std::function<void(World&)> build;  // places one collider named "shape"
  Vec3 origin;
  Vec3 direction;
  float maxDistance;
  bool hits;
  float distance;
  Vec3 normal;
};

class RayShapes : public PhysicsTest, public ::testing::WithParamInterface<RayCase> {};

TEST_P(RayShapes, HitsWhereWorkedOut) {
  const RayCase& c = GetParam();
  c.build(world);
  RaycastHit hit;
  const bool hits = Ray(c.origin, c.direction, hit, c.maxDistance);
  // An ASSERT, so that a wrong hit or miss ends the test here and does not set off a row of
  // meaningless comparisons below.
  ASSERT_EQ(hits, c.hits);
  if (!c.hits) return;
  EXPECT_NEAR(hit.distance, c.distance, 1e-4f);
  // Distance is measured in world units along the unit direction, whatever the length of the
  // vector passed in. The row with direction (7, 0, 0) and reach 4.5 still expects a distance of
  // 4.
  const Vec3 dir = glm::normalize(c.direction);
  // The expected point follows from the row's distance, which saves a column and checks that the
  // hit's point and distance agree.
  const Vec3 point = c.origin + dir * c.distance;
  EXPECT_NEAR(hit.point.x, point.x, 1e-4f);
  EXPECT_NEAR(hit.point.y, point.y, 1e-4f);
  EXPECT_NEAR(hit.point.z, point.z, 1e-4f);
  EXPECT_NEAR(hit.normal.x, c.normal.x, 1e-4f);
  EXPECT_NEAR(hit.normal.y, c.normal.y, 1e-4f);
  EXPECT_NEAR(hit.normal.z, c.normal.z, 1e-4f);
  ASSERT_NE(hit.collider, nullptr);
  EXPECT_EQ(hit.collider->name(), "shape");
}

void UnitBox(World& world) { world.CreateObject("shape").AddComponent<BoxCollider>().size = Vec3(2.f); }

// The row aims along z = 0.5 because at z = 0 the ray would meet the vertical edge at x = -sqrt2,
// where two faces join and the normal could be that of either. At z = 0.5 it meets one face only,
// at x = -0.914, a distance of 4.086 from x = -5.
void TurnedBox(World& world) {
  GameObject& o = world.CreateObject("shape");
  o.transform().setEulerAngles(Vec3(0.f, 45.f, 0.f));
  o.AddComponent<BoxCollider>().size = Vec3(2.f);
}

// The two rays from above differ only in x: 0.9 lies within the stretched half length of 1, and
// 1.1 passes the end. Without the scale the half length would be 0.5 and both would miss.
void StretchedBox(World& world) {  // scale (2, 1, 1) on a unit box: half extents (1, 0.5, 0.5)
  GameObject& o = world.CreateObject("shape");
  o.transform().setLocalScale(Vec3(2.f, 1.f, 1.f));
  o.AddComponent<BoxCollider>();
}

// The scale applies to the centre as well as the size: the centre moves to y 2 and the half height
// becomes 1. From y 10 down to 3 is 7, and from y -10 up to 1 is 11. A centre left unscaled would
// put the box at y 0..2.
void OffsetScaledBox(World& world) {  // centre (0, 1, 0) scaled by 2: world box y 1..3
  GameObject& o = world.CreateObject("shape");
  o.transform().setLocalScale(Vec3(2.f));
  o.AddComponent<BoxCollider>().center = Vec3(0.f, 1.f, 0.f);
}

// The quarter turn lays the child's z axis along world x, so the box covers x -4..4 and z -1..1.
// From x = 10 the end is 6 away. The side ray at x = 3.5 starts at z = -10 and travels 9; it would
// miss if either the parent's turn or its scale were left out.
void ScaledChildBox(World& world) {  // parent turned 90 degrees and scaled 2; child box 1x1x4 along local z
  GameObject& parent = world.CreateObject("parent");
  parent.transform().setEulerAngles(Vec3(0.f, 90.f, 0.f));
  parent.transform().setLocalScale(Vec3(2.f));
  GameObject& o = world.CreateObject("shape", &parent.transform());
  o.AddComponent<BoxCollider>().size = Vec3(1.f, 1.f, 4.f);  // world: 8 long on x, 2 on y and z
}

// The radius is 3 in all directions, so the ray along z stops at -3 after 7 although that axis is
// scaled by only 2. At height 1.5 the surface is at x = -sqrt(9 - 2.25) = -2.598, giving distance
// 7.402 and normal (-0.866, 0.5, 0).
void ScaledSphere(World& world) {  // radius 1, scale (1, 3, 2): the largest axis wins
  GameObject& o = world.CreateObject("shape");
  o.transform().setLocalScale(Vec3(1.f, 3.f, 2.f));
  o.AddComponent<SphereCollider>().radius = 1.f;
}

void UprightCapsule(World& world) {  // radius 0.5, y -1..1
  world.CreateObject("shape").AddComponent<CapsuleCollider>();
}

// Direction 0 selects the x axis. The height includes both round ends, so the straight part covers
// x -1..1. The ray coming down at x = 1 meets the last of the straight part at y 0.5, a distance
// of 4.5.
void LyingCapsule(World& world) {  // along x, radius 0.5, height 3: x -1.5..1.5
  auto& c = world.CreateObject("shape").AddComponent<CapsuleCollider>();
  c.direction = 0;
  c.height = 3.f;
}

// The centre is raised by 1 to match the fixture's Controller helper. The ray from y -3 then meets
// the feet at y 0 after 3; without the raise they would be at -1.
void Character(World& world) {  // feet at the origin, y 0..2
  world.CreateObject("shape").AddComponent<CharacterController>().center = Vec3(0.f, 1.f, 0.f);
}

const float kInf = Physics::kInfinity;

// The limits are inclusive: a reach of exactly 4 hits the face 4 away and 3.99 does not, and a ray
// running along the edge of the box at y 1 still counts as a hit.
INSTANTIATE_TEST_SUITE_P(
    Cases, RayShapes,
    ::testing::Values(
        RayCase{"BoxFace", UnitBox, {-5, 0, 0}, {1, 0, 0}, kInf, true, 4.f, {-1, 0, 0}},
        RayCase{"BoxFromAbove", UnitBox, {0.3f, 5, -0.2f}, {0, -1, 0}, kInf, true, 4.f, {0, 1, 0}},
        // Reaches x = -1 at step 2 while still above; comes down through the top at step 3.
        RayCase{"BoxSlanted", UnitBox, {-3, 4, 0}, {1, -1, 0}, kInf, true, 3.f * kRoot2, {0, 1, 0}},
        RayCase{"BoxMissesBeside", UnitBox, {-5, 1.01f, 0}, {1, 0, 0}, kInf, false, 0, {}},
        RayCase{"BoxGrazesEdge", UnitBox, {-5, 1.f, 0}, {1, 0, 0}, kInf, true, 4.f, {-1, 0, 0}},
        RayCase{"BoxPointingAway", UnitBox, {-5, 0, 0}, {-1, 0, 0}, kInf, false, 0, {}},
        RayCase{"BoxJustOutOfReach", UnitBox, {-5, 0, 0}, {1, 0, 0}, 3.99f, false, 0, {}},
        RayCase{"BoxExactlyInReach", UnitBox, {-5, 0, 0}, {1, 0, 0}, 4.f, true, 4.f, {-1, 0, 0}},
        RayCase{"BoxUnnormalisedDirection", UnitBox, {-5, 0, 0}, {7, 0, 0}, 4.5f, true, 4.f, {-1, 0, 0}},
        // Turned 45 degrees about y: the face towards -x +z has normal (-1, 0, 1)/sqrt2 and
        // meets the line z = 0.5 at x = 0.5 - sqrt2.
        RayCase{"TurnedBox", TurnedBox, {-5, 0, 0.5f}, {1, 0, 0}, kInf, true, 5.5f - kRoot2,
                {-1 / kRoot2, 0, 1 / kRoot2}},
        RayCase{"StretchedBoxTop", StretchedBox, {0.9f, 5, 0}, {0, -1, 0}, kInf, true, 4.5f, {0, 1, 0}},
        RayCase{"StretchedBoxEnd", StretchedBox, {5, 0, 0}, {-1, 0, 0}, kInf, true, 4.f, {1, 0, 0}},
        RayCase{"StretchedBoxMissBeyondEnd", StretchedBox, {1.1f, 5, 0}, {0, -1, 0}, kInf, false, 0, {}},
        RayCase{"OffsetScaledBox", OffsetScaledBox, {0, 10, 0}, {0, -1, 0}, kInf, true, 7.f, {0, 1, 0}},
        RayCase{"OffsetScaledBoxBelow", OffsetScaledBox, {0, -10, 0}, {0, 1, 0}, kInf, true, 11.f, {0, -1, 0}},
        RayCase{"ScaledChildBoxEnd", ScaledChildBox, {10, 0, 0}, {-1, 0, 0}, kInf, true, 6.f, {1, 0, 0}},
        RayCase{"ScaledChildBoxSide", ScaledChildBox, {3.5f, 0, -10}, {0, 0, 1}, kInf, true, 9.f, {0, 0, -1}},
        RayCase{"ScaledSphere", ScaledSphere, {0, 0, -10}, {0, 0, 1}, kInf, true, 7.f, {0, 0, -1}},
        RayCase{"SphereOffCentre", ScaledSphere, {-10, 1.5f, 0}, {1, 0, 0}, kInf, true,
                10.f - std::sqrt(9.f - 2.25f), {-std::sqrt(6.75f) / 3.f, 0.5f, 0}},
        RayCase{"CapsuleSide", UprightCapsule, {-5, 0, 0}, {1, 0, 0}, kInf, true, 4.5f, {-1, 0, 0}},
        RayCase{"CapsuleTop", UprightCapsule, {0, 5, 0}, {0, -1, 0}, kInf, true, 4.f, {0, 1, 0}},
        // y 0.75 crosses the top end sphere (centre y 0.5): x = -sqrt(0.25 - 0.0625).
        RayCase{"CapsuleCap", UprightCapsule, {-5, 0.75f, 0}, {1, 0, 0}, kInf, true, 5.f - std::sqrt(0.1875f),
                {-std::sqrt(0.1875f) / 0.5f, 0.5f, 0}},
        RayCase{"CapsuleAlongAxis", UprightCapsule, {0, -5, 0}, {0, 1, 0}, kInf, true, 4.f, {0, -1, 0}},
        RayCase{"CapsuleMissAboveCap", UprightCapsule, {-5, 1.01f, 0}, {1, 0, 0}, kInf, false, 0, {}},
        RayCase{"LyingCapsuleEnd", LyingCapsule, {5, 0, 0}, {-1, 0, 0}, kInf, true, 3.5f, {1, 0, 0}},
        RayCase{"LyingCapsuleFromAbove", LyingCapsule, {1.f, 5, 0}, {0, -1, 0}, kInf, true, 4.5f, {0, 1, 0}},
        RayCase{"Character", Character, {-5, 1, 0}, {1, 0, 0}, kInf, true, 4.5f, {-1, 0, 0}},
        RayCase{"CharacterFeet", Character, {0, -3, 0}, {0, 1, 0}, kInf, true, 3.f, {0, -1, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

// Placed farthest first, so taking the first collider that joined would give the wrong answer. The
// surfaces lie at 9.5, 4.5 and 2.5.
TEST_F(PhysicsTest, RayTakesTheNearestOfSeveral) {
  Box("far", {10, 0, 0});
  Box("near", {5, 0, 0});
  Sphere("nearest", {3, 0, 0}, 0.5f);
  RaycastHit hit;
  ASSERT_TRUE(Ray({0, 0, 0}, {1, 0, 0}, hit));
  EXPECT_EQ(hit.collider->name(), "nearest");
  EXPECT_NEAR(hit.distance, 2.5f, 1e-5f);
}

// The origin is inside both "around" and "ball", whose centre is 1 away against a radius of 3.
// Neither is reported, not even where the ray leaves it, so the first hit is the face of "beyond"
// at 4.5.
TEST_F(PhysicsTest, RayStartingInsideAShapeFindsWhatLiesBeyond) {
  Box("around", {0, 0, 0}, Vec3(4.f));
  Box("beyond", {5, 0, 0});
  Sphere("ball", {0, 0, -1}, 3.f);
  RaycastHit hit;
  ASSERT_TRUE(Ray({0, 0, 0}, {1, 0, 0}, hit));
  EXPECT_EQ(hit.collider->name(), "beyond");
  EXPECT_NEAR(hit.distance, 4.5f, 1e-5f);
}

TEST_F(PhysicsTest, RayLayerMaskPassesOverOtherLayers) {
  world.layers().Define(8, "Obstacle");
  world.layers().Define(9, "Target");
  Box("target", {3, 0, 0}).gameObject().setLayer(9);
  Box("wall", {6, 0, 0}).gameObject().setLayer(8);
  RaycastHit hit;
  const std::uint32_t obstacles = world.layers().GetMask({"Obstacle"});
  // The target's face at 2.5 is nearer than the wall's at 5.5, so only the mask can make the wall
  // the answer.
  ASSERT_TRUE(Ray({0, 0, 0}, {1, 0, 0}, hit, 100.f, obstacles));
  EXPECT_EQ(hit.collider->name(), "wall");
  EXPECT_FALSE(Ray({0, 0, 0}, {1, 0, 0}, hit, 5.f, obstacles));  // the wall is beyond reach
  // An empty mask matches no layer, so nothing can be hit.
  EXPECT_FALSE(Ray({0, 0, 0}, {1, 0, 0}, hit, 100.f, 0u));
}

TEST_F(PhysicsTest, RayByDefaultPassesThroughTheIgnoreRaycastLayer) {
  Box("veil", {3, 0, 0}).gameObject().setLayer(world.layers().NameToLayer("Ignore Raycast"));
  Box("wall", {6, 0, 0});
  RaycastHit hit;
  // Calls Raycast directly and not through the helper, so that its own defaults are in force for
  // the arguments left out.
  ASSERT_TRUE(physics.Raycast({0, 0, 0}, {1, 0, 0}, 100.f, kDefaultRaycastLayers, &hit));
  EXPECT_EQ(hit.collider->name(), "wall");
  ASSERT_TRUE(physics.Raycast({0, 0, 0}, {1, 0, 0}, 100.f, kAllLayers, &hit));
  EXPECT_EQ(hit.collider->name(), "veil");
  EXPECT_EQ(Overlap({3, 0, 0}, 0.1f), std::vector<std::string>{"veil"});  // overlaps see every layer
  // The hit pointer may be omitted when only the yes or no matters.
  EXPECT_TRUE(physics.Raycast({0, 0, 0}, {1, 0, 0}));  // the defaults
}

TEST_F(PhysicsTest, RayLeavesTriggersOutUnlessAsked) {
  // Placed in front of the wall, so the same ray gives a different answer depending on the trigger
  // choice alone.
  Box("pickup", {3, 0, 0}).isTrigger = true;
  Box("wall", {6, 0, 0});
  RaycastHit hit;
  ASSERT_TRUE(Ray({0, 0, 0}, {1, 0, 0}, hit));
  EXPECT_EQ(hit.collider->name(), "wall");
  ASSERT_TRUE(Ray({0, 0, 0}, {1, 0, 0}, hit, 100.f, kAllLayers, QueryTriggers::Collide));
  EXPECT_EQ(hit.collider->name(), "pickup");
}

// Three ways of not taking part: inactive object, disabled collider, destroyed object. All three
// stand nearer than the wall, so any one still being seen would change the result.
TEST_F(PhysicsTest, RayIgnoresCollidersThatDoNotTakePart) {
  BoxCollider& hidden = Box("hidden", {2, 0, 0});
  BoxCollider& disabled = Box("disabled", {3, 0, 0});
  BoxCollider& doomed = Box("doomed", {4, 0, 0});
  Box("wall", {6, 0, 0});
  hidden.gameObject().SetActive(false);
  disabled.setEnabled(false);
  world.Destroy(doomed.gameObject());  // still there until the end of the frame, but out of queries
  RaycastHit hit;
  ASSERT_TRUE(Ray({0, 0, 0}, {1, 0, 0}, hit));
  EXPECT_EQ(hit.collider->name(), "wall");
  hidden.gameObject().SetActive(true);
  ASSERT_TRUE(Ray({0, 0, 0}, {1, 0, 0}, hit));
  // Active again, it is nearest and is found without a Tick in between.
  EXPECT_EQ(hit.collider->name(), "hidden");
}

// All three have their front face at x = 2.5. They differ only in y and z, which leaves the
// distance equal and the join order to decide.
TEST_F(PhysicsTest, RayOnEqualDistancesTakesTheColliderThatJoinedFirst) {
  Box("first", {3, 0, 0}, Vec3(1.f, 1.f, 1.f));
  Box("second", {3, 0, 0}, Vec3(1.f, 2.f, 2.f));
  Box("third", {3, 0, 0}, Vec3(1.f, 3.f, 3.f));
  RaycastHit hit;
  ASSERT_TRUE(Ray({0, 0, 0}, {1, 0, 0}, hit));
  EXPECT_EQ(hit.collider->name(), "first");
}

TEST_F(PhysicsTest, RaySeesAMovingCharacterWhereItIsNow) {
  CharacterController& cc = Controller("runner", {0, 0, 5});
  RaycastHit hit;
  // The ray runs at y 1, the middle of a body whose feet are at 0.
  ASSERT_TRUE(Ray({-10, 1, 5}, {1, 0, 0}, hit));
  cc.transform().setPosition({0, 0, 8});  // no frame between: a body is seen where it stands
  // The old place must be empty as well; a stale copy of the shape left at z = 5 would be hit
  // here.
  EXPECT_FALSE(Ray({-10, 1, 5}, {1, 0, 0}, hit));
  ASSERT_TRUE(Ray({-10, 1, 8}, {1, 0, 0}, hit));
  EXPECT_EQ(hit.collider, &cc);
}

}  // namespace
}  // namespace physics_test
