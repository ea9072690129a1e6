// Sphere overlaps: which shapes touch, and the order they come back in.
#include <functional>

#include "physics_fixture.h"

namespace physics_test {
namespace {

// One row of the table. A radius of 0 turns the query into a point test, as the PointInsideBox and
// PointOutsideBox rows do.
struct OverlapCase {
  const char* name;
  std::function<void(World&)> build;  // places one collider named "shape"
  Vec3 centre;
  float radius;
  bool found;
};

// googletest builds a new fixture for each row, so a builder starts with an empty world and its
// "shape" is the only collider there.
class OverlapShapes : public PhysicsTest, public ::testing::WithParamInterface<OverlapCase> {};

TEST_P(OverlapShapes, FindsWhatTouches) {
  const OverlapCase& c = GetParam();
  c.build(world);
  const auto names = Overlap(c.centre, c.radius);
  // The whole list is compared, so a collider reported twice fails as surely as one that is
  // missing.
  if (c.found) EXPECT_EQ(names, std::vector<std::string>{"shape"});
  else EXPECT_TRUE(names.empty());
}

// Faces at -1 and 1. From (2.5, 0, 0) the gap is 1.5, so radius 1.5 just touches and 1.49 does
// not. From (2, 2, 2) the nearest point is the corner (1, 1, 1), sqrt(3) = 1.73205 away, which
// lies between the radii 1.73 and 1.7321.
void UnitBox(World& world) { world.CreateObject("shape").AddComponent<BoxCollider>().size = Vec3(2.f); }

// The gap from x = 2.5 is 2.5 - 1.41421 = 1.08579. The rows add 1e-4 or take off 1e-3, because the
// rotated corner carries rounding error and an exact radius could fall either way. Unturned, the
// face would be at x = 1 and both rows would miss.
void TurnedBox(World& world) {  // 45 degrees about y: a corner at (sqrt2, 0, 0)
  GameObject& o = world.CreateObject("shape");
  o.transform().setEulerAngles(Vec3(0.f, 45.f, 0.f));
  o.AddComponent<BoxCollider>().size = Vec3(2.f);
}

// The surface reaches x = 2, so a centre at x = 4 needs radius 2: the centres are 3 apart, the sum
// of the radii 2 and 1.
void Ball(World& world) {
  GameObject& o = world.CreateObject("shape");
  o.transform().setPosition({1, 0, 0});
  o.AddComponent<SphereCollider>().radius = 1.f;
}

// Relies on the component's default sizes. The core segment runs from y -0.5 to 0.5, and distance
// is measured to it, less 0.5. The point (0.6, 1.1, 0) is sqrt(0.36 + 0.36) = 0.849 from the
// segment's top, leaving a gap of 0.349, so radius 0.1 misses the rounded end although the point
// is close to the corner of the bounding box.
void Capsule(World& world) {  // y -1..1, radius 0.5
  world.CreateObject("shape").AddComponent<CapsuleCollider>();
}

// The larger sideways scale sets the radius in every sideways direction, so the shape also reaches
// z = 1.5 although z is not scaled. From z = 2 the gap is 0.5, between the radii 0.49 and 0.51.
void ScaledCapsule(World& world) {  // scale (3, 1, 1): radius 1.5, and with height 2 only a sphere
  GameObject& o = world.CreateObject("shape");
  o.transform().setLocalScale(Vec3(3.f, 1.f, 1.f));
  o.AddComponent<CapsuleCollider>();
}

// Most rows come in pairs that differ only in radius, one just reaching the surface and one just
// short of it. Touching exactly counts as an overlap. The last argument turns the row's name into
// part of the test name, so names must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, OverlapShapes,
    ::testing::Values(
        OverlapCase{"BoxFaceTouching", UnitBox, {2.5f, 0, 0}, 1.5f, true},
        OverlapCase{"BoxFaceApart", UnitBox, {2.5f, 0, 0}, 1.49f, false},
        OverlapCase{"BoxCornerTouching", UnitBox, {2, 2, 2}, 1.7321f, true},
        OverlapCase{"BoxCornerApart", UnitBox, {2, 2, 2}, 1.73f, false},
        OverlapCase{"BoxContainsCentre", UnitBox, {0.2f, 0.3f, 0}, 0.01f, true},
        OverlapCase{"PointInsideBox", UnitBox, {0.9f, -0.9f, 0.9f}, 0.f, true},
        OverlapCase{"PointOutsideBox", UnitBox, {1.1f, 0, 0}, 0.f, false},
        OverlapCase{"TurnedBoxCornerTouching", TurnedBox, {2.5f, 0, 0}, 2.5f - 1.41421f + 1e-4f, true},
        OverlapCase{"TurnedBoxCornerApart", TurnedBox, {2.5f, 0, 0}, 2.5f - 1.41421f - 1e-3f, false},
        OverlapCase{"BallTouching", Ball, {4, 0, 0}, 2.f, true},
        OverlapCase{"BallApart", Ball, {4, 0, 0}, 1.99f, false},
        OverlapCase{"CapsuleSide", Capsule, {1.5f, 0.5f, 0}, 1.f, true},
        OverlapCase{"CapsuleSideApart", Capsule, {1.5f, 0.5f, 0}, 0.99f, false},
        OverlapCase{"CapsuleTop", Capsule, {0, 2.5f, 0}, 1.5f, true},
        OverlapCase{"CapsuleNearTheCorner", Capsule, {0.6f, 1.1f, 0}, 0.1f, false},
        OverlapCase{"ScaledCapsule", ScaledCapsule, {0, 0, 2.f}, 0.51f, true},
        OverlapCase{"ScaledCapsuleApart", ScaledCapsule, {0, 0, 2.f}, 0.49f, false}),
    [](const auto& info) { return std::string(info.param.name); });

// From the origin the gaps are 0 for d, 0.5 for a, 1.5 for b and 2.5 for c, so a list sorted by
// distance would come out as d, a, b, c.
TEST_F(PhysicsTest, OverlapListsCollidersInJoinOrderWhateverTheirDistance) {
  Box("c", {3, 0, 0});
  Sphere("a", {-1, 0, 0}, 0.5f);
  Controller("b", {0, -1, 2});
  Box("far", {50, 0, 0});
  Box("d", {0, 0, 0});
  EXPECT_EQ(Overlap({0, 0, 0}, 4.f), (std::vector<std::string>{"c", "a", "b", "d"}));
}

// The object "late" is created first but its collider joins second, so neither creation order nor
// the order of AddComponent calls explains the expected list.
TEST_F(PhysicsTest, OverlapOrderFollowsFirstActivationForObjectsMadeInactive) {
  GameObject& late = Place("late", {1, 0, 0});
  late.SetActive(false);
  late.AddComponent<SphereCollider>();  // joins when its object first becomes active
  Box("early", {-1, 0, 0});
  late.SetActive(true);
  Box("last", {0, 1, 0});
  EXPECT_EQ(Overlap({0, 0, 0}, 3.f), (std::vector<std::string>{"early", "late", "last"}));
  // A second activation keeps the place it joined at.
  late.SetActive(false);
  late.SetActive(true);
  EXPECT_EQ(Overlap({0, 0, 0}, 3.f), (std::vector<std::string>{"early", "late", "last"}));
}

TEST_F(PhysicsTest, OverlapKeepsToTheMaskAndTheTriggerChoice) {
  world.layers().Define(9, "Target");
  world.layers().Define(10, "Player");
  Box("crate", {1, 0, 0});
  // Feet at y -1 put the middle of the capsule at y 0, level with the query centre.
  CharacterController& hider = Controller("hider", {-1, -1, 0});
  hider.gameObject().setLayer(9);
  SphereCollider& coin = Sphere("coin", {0, 1, 0}, 0.3f);
  coin.isTrigger = true;
  EXPECT_EQ(Overlap({0, 0, 0}, 3.f, world.layers().GetMask({"Target"})), std::vector<std::string>{"hider"});
  // The helper asks for triggers by default, so the coin is listed here and drops out only when
  // the next query passes Ignore.
  EXPECT_EQ(Overlap({0, 0, 0}, 3.f), (std::vector<std::string>{"crate", "hider", "coin"}));
  EXPECT_EQ(Overlap({0, 0, 0}, 3.f, kAllLayers, QueryTriggers::Ignore), (std::vector<std::string>{"crate", "hider"}));
  // A hider whose layer changes leaves the search at once.
  hider.gameObject().setLayer(10);
  // No Tick comes between the layer change and this query, so the search has to go by the
  // collider's present layer.
  EXPECT_TRUE(Overlap({0, 0, 0}, 3.f, world.layers().GetMask({"Target"})).empty());
}

TEST_F(PhysicsTest, OverlapSeesCharactersWhereTheyStandNow) {
  CharacterController& cc = Controller("runner", {10, 0, 0});
  EXPECT_TRUE(Overlap({0, 0, 0}, 2.f).empty());
  // The transform is set directly, with neither Move nor Tick, and the next query must already use
  // the new place.
  cc.transform().setPosition({1, 0, 0});
  EXPECT_EQ(Overlap({0, 0, 0}, 2.f), std::vector<std::string>{"runner"});
}

TEST_F(PhysicsTest, OverlapLeavesOutCollidersThatDoNotTakePart) {
  BoxCollider& hidden = Box("hidden", {0, 0, 0});
  BoxCollider& disabled = Box("disabled", {0, 0, 0});
  BoxCollider& doomed = Box("doomed", {0, 0, 0});
  Box("kept", {0, 0, 0});
  hidden.gameObject().SetActive(false);
  disabled.setEnabled(false);
  // Destroys the collider alone and not its object. It drops out of queries at once, before the
  // Tick below completes the removal.
  world.Destroy(doomed);
  EXPECT_EQ(Overlap({0, 0, 0}, 1.f), std::vector<std::string>{"kept"});
  world.Tick(kStep);  // the destroyed collider is gone for good
  EXPECT_EQ(Overlap({0, 0, 0}, 1.f), std::vector<std::string>{"kept"});
  disabled.setEnabled(true);
  // The re-enabled collider comes back ahead of "kept", so disabling does not cost it its place in
  // the join order.
  EXPECT_EQ(Overlap({0, 0, 0}, 1.f), (std::vector<std::string>{"disabled", "kept"}));
}

TEST_F(PhysicsTest, OverlapIntoAReusedList) {
  Box("a", {0, 0, 0});
  Box("b", {0, 0, 5});
  // Starts with stale entries, so a size of 1 after the call shows that the list is replaced and
  // not appended to.
  std::vector<Collider*> results{nullptr, nullptr, nullptr};
  physics.OverlapSphere({0, 0, 0}, 1.f, kAllLayers, results);
  // An ASSERT and not an EXPECT, because the next line indexes the list and must not run when it
  // is empty.
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0]->name(), "a");
  physics.OverlapSphere({0, 0, 5}, 1.f, kAllLayers, results);
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0]->name(), "b");
}

}  // namespace
}  // namespace physics_test

namespace physics_test {
namespace {

// A body is seen where it stands however it got there: through a parent (at any depth) or a
// change of its own size.
TEST_F(PhysicsTest, OverlapFollowsABodyMovedThroughItsParentsOrResized) {
  for (int depth : {1, 3, 6}) {
    SCOPED_TRACE(depth);
    // Each depth gets a world of its own, so the chain of the previous round cannot be found; the
    // fixture's world stays unused.
    World w;
    Physics& p = Physics::Of(w);
    Transform* parent = nullptr;
    GameObject* top = nullptr;
    // Builds a chain in which each link is the child of the one before. `top` keeps the first link
    // and `parent` ends as the last, so the hero hangs `depth` levels below the object that is
    // moved.
    for (int i = 0; i < depth; ++i) {
      GameObject& link = w.CreateObject("link" + std::to_string(i), parent);
      if (!top) top = &link;
      parent = &link.transform();
    }
    GameObject& hero = w.CreateObject("hero", parent);
    auto& body = hero.AddComponent<SphereCollider>();
    hero.AddComponent<KinematicBody>();
    EXPECT_EQ(p.OverlapSphere({0, 0, 0}, 1.f).size(), 1u);
    top->transform().setPosition({10, 0, 0});
    EXPECT_TRUE(p.OverlapSphere({0, 0, 0}, 1.f).empty());
    EXPECT_EQ(p.OverlapSphere({10, 0, 0}, 1.f).size(), 1u);
    top->transform().setLocalScale(Vec3(4.f));  // radius 0.5 becomes 2
    // The surface now reaches x = 12 and the query goes down to 11.5. At the old radius it would
    // end at 10.5 and be missed.
    EXPECT_EQ(p.OverlapSphere({13, 0, 0}, 1.5f).size(), 1u);
    // Back to scale 1, so that what follows tests the collider's own radius alone: the surface is
    // at x = 13, which a query from 14 reaches (12.5) and one from 15 does not (13.5).
    top->transform().setLocalScale(Vec3(1.f));
    body.radius = 3.f;
    EXPECT_EQ(p.OverlapSphere({14, 0, 0}, 1.5f).size(), 1u);
    EXPECT_TRUE(p.OverlapSphere({15, 0, 0}, 1.5f).empty());
  }
}

}  // namespace
}  // namespace physics_test
