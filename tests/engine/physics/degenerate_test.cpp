// Shapes without volume, non-finite positions and meaningless queries: clear answers, no
// crash, no hang.
#include <cmath>
#include <functional>
#include <limits>

#include "physics_fixture.h"

namespace physics_test {
namespace {

// Feeds physics shapes without volume, non-finite numbers and senseless queries, and checks that
// they count as no hit and no contact while ordinary colliders go on working. Two tables drive the
// shape and ray cases; the remaining tests cover overlaps, controller moves and a world whose only
// statics are degenerate. A shape case carries a function that builds into the test's own world,
// and the test then looks the object up by name. Several calls have no check after them, because
// returning at all is what they test.
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

struct DegenerateCase {
  const char* name;
  // The name has to be exactly "shape", because the test uses the result of Find without checking
  // it. Any collider type will do.
  std::function<void(World&)> build;  // one collider named "shape", around the origin
};

class DegenerateShapes : public PhysicsTest, public ::testing::WithParamInterface<DegenerateCase> {};

// Each shape is in no query and touches nothing: a controller walks through it, and a trigger
// of its kind never fires.
TEST_P(DegenerateShapes, TakePartInNothing) {
  GetParam().build(world);
  Box("wall", {0, 0, 10}, {4, 4, 1});
  RaycastHit hit;
  for (Vec3 from : {Vec3(-5, 0, 0), Vec3(0, 5, 0), Vec3(0, 0, -5)}) {
    // The ray from z = -5 goes on past the origin and meets the wall at z = 9.5, so a hit is
    // allowed as long as it is not the shape. The other two rays meet nothing.
    ASSERT_TRUE(Ray(from, -from, hit, 100.f, kAllLayers, QueryTriggers::Collide) == false ||
                hit.collider->name() == "wall");
  }
  EXPECT_EQ(Overlap({0, 0, 0}, 3.f), std::vector<std::string>{});
  Collider* shape = world.Find("shape")->GetComponent<Collider>();
  shape->isTrigger = true;
  std::vector<std::string> journal;
  shape->gameObject().AddComponent<ContactLog>(journal);
  // With its feet at y = -1 the walker's body is level with the origin, and six moves of 1 take it
  // from x = -3 to 3, right through the place of the shape.
  CharacterController& walker = Controller("walker", {-3, -1, 0});
  for (int i = 0; i < 6; ++i) {
    walker.Move({1, 0, 0});
    world.Tick(kStep);
  }
  EXPECT_TRUE(journal.empty());
  EXPECT_NEAR(walker.transform().position().x, 3.f, 1e-4f);
  // A trigger would not block anyway, so the way back is walked with the shape solid, in one move
  // of 6.
  shape->isTrigger = false;
  walker.Move({-6, 0, 0});
  EXPECT_NEAR(walker.transform().position().x, -3.f, 1e-4f);
  EXPECT_TRUE(shape->bounds().empty);
}

GameObject& Shape(World& world, Vec3 position = Vec3(0.f), Vec3 scale = Vec3(1.f)) {
  GameObject& o = world.CreateObject("shape");
  o.transform().setPosition(position);
  o.transform().setLocalScale(scale);
  return o;
}

// The bad value sits in the collider's own size or centre, in the scale or in the position, and
// the rest keeps its defaults. One flat side is enough, as in the box of 2 by 0 by 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, DegenerateShapes,
    ::testing::Values(
        DegenerateCase{"ZeroBox", [](World& w) { Shape(w).AddComponent<BoxCollider>().size = Vec3(0.f); }},
        DegenerateCase{"FlatBox", [](World& w) { Shape(w).AddComponent<BoxCollider>().size = {2, 0, 2}; }},
        DegenerateCase{"NaNBoxSize", [](World& w) { Shape(w).AddComponent<BoxCollider>().size = {kNaN, 1, 1}; }},
        DegenerateCase{"ZeroSphere", [](World& w) { Shape(w).AddComponent<SphereCollider>().radius = 0.f; }},
        DegenerateCase{"NegativeSphere", [](World& w) { Shape(w).AddComponent<SphereCollider>().radius = -1.f; }},
        DegenerateCase{"InfiniteSphere", [](World& w) { Shape(w).AddComponent<SphereCollider>().radius = kInf; }},
        DegenerateCase{"ZeroCapsule", [](World& w) { Shape(w).AddComponent<CapsuleCollider>().radius = 0.f; }},
        DegenerateCase{"ZeroScale", [](World& w) { Shape(w, {}, Vec3(0.f)).AddComponent<BoxCollider>(); }},
        DegenerateCase{"FlatScaledSphere", [](World& w) { Shape(w, {}, {0, 0, 0}).AddComponent<SphereCollider>(); }},
        DegenerateCase{"NaNPosition", [](World& w) { Shape(w, {kNaN, 0, 0}).AddComponent<BoxCollider>(); }},
        DegenerateCase{"InfinitePosition", [](World& w) { Shape(w, {0, kInf, 0}).AddComponent<SphereCollider>(); }},
        DegenerateCase{"NaNScale", [](World& w) { Shape(w, {}, {1, kNaN, 1}).AddComponent<CapsuleCollider>(); }},
        DegenerateCase{"NaNCentre", [](World& w) { Shape(w).AddComponent<BoxCollider>().center = {0, kNaN, 0}; }}),
    [](const auto& info) { return std::string(info.param.name); });

struct RayInput {
  const char* name;
  Vec3 origin;
  Vec3 direction;
  float maxDistance;
};

class MeaninglessRays : public PhysicsTest, public ::testing::WithParamInterface<RayInput> {};

TEST_P(MeaninglessRays, HitNothing) {
  // The crate's near face is at x = -1, so a sound ray from x = -5 along +x would hit it at 4. A
  // miss is therefore due to the bad input and not to an empty path.
  Box("crate", {0, 0, 0}, Vec3(2.f));
  Box("wall", {5, 0, 0}, Vec3(2.f));
  const RayInput& in = GetParam();
  RaycastHit hit;
  hit.distance = 123.f;
  EXPECT_FALSE(physics.Raycast(in.origin, in.direction, in.maxDistance, kAllLayers, &hit));
  EXPECT_EQ(hit.collider, nullptr);
  EXPECT_EQ(hit.distance, 123.f);  // left as it was
}

// The tiny direction is finite and not zero, but its squared length, 1e-60, is too small for a
// float and becomes 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, MeaninglessRays,
    ::testing::Values(RayInput{"ZeroDirection", {-5, 0, 0}, {0, 0, 0}, 100.f},
                      RayInput{"TinyDirection", {-5, 0, 0}, {1e-30f, 0, 0}, 100.f},
                      RayInput{"NaNDirection", {-5, 0, 0}, {kNaN, 0, 0}, 100.f},
                      RayInput{"InfiniteDirection", {-5, 0, 0}, {kInf, 0, 0}, 100.f},
                      RayInput{"NaNOrigin", {kNaN, 0, 0}, {1, 0, 0}, 100.f},
                      RayInput{"InfiniteOrigin", {-kInf, 0, 0}, {1, 0, 0}, 100.f},
                      RayInput{"ZeroLength", {-5, 0, 0}, {1, 0, 0}, 0.f},
                      RayInput{"NegativeLength", {-5, 0, 0}, {1, 0, 0}, -3.f},
                      RayInput{"NaNLength", {-5, 0, 0}, {1, 0, 0}, kNaN}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsTest, MeaninglessOverlapsFindNothing) {
  Box("crate", {0, 0, 0}, Vec3(2.f));
  EXPECT_TRUE(Overlap({0, 0, 0}, -1.f).empty());
  EXPECT_TRUE(Overlap({0, 0, 0}, kNaN).empty());
  EXPECT_TRUE(Overlap({0, 0, 0}, kInf).empty());
  EXPECT_TRUE(Overlap({kNaN, 0, 0}, 1.f).empty());
  EXPECT_TRUE(Overlap({0, kInf, 0}, 1.f).empty());
  // The square of 1e30 is beyond the range of a float, yet the crate must still be found; only a
  // radius that is itself infinite finds nothing.
  EXPECT_EQ(Overlap({0, 0, 0}, 1e30f), std::vector<std::string>{"crate"});  // huge but finite is fine
}

TEST_F(PhysicsTest, ControllerSurvivesMeaninglessMoves) {
  Box("ground", {0, -0.5f, 0}, {20, 1, 20});
  CharacterController& cc = Controller("hero", {0, 0, 0});
  EXPECT_EQ(cc.Move({kNaN, 0, 0}), CollisionFlags::None);
  EXPECT_EQ(cc.Move({0, kInf, 0}), CollisionFlags::None);
  // Compared exactly: a refused move must leave the position untouched, not merely close.
  EXPECT_EQ(cc.transform().position(), Vec3(0.f));
  cc.Move({1e30f, 0, 0});  // capped in sub-steps: ends far away, quickly
  EXPECT_TRUE(std::isfinite(cc.transform().position().x));
  cc.transform().setPosition({kNaN, 0, 0});
  cc.Move({1, 0, 0});  // a controller at no real place moves freely and collides with nothing
  // Without a radius the controller has no body, so once it is back at the origin the move of -5
  // goes straight through the ground, whose top is at y = 0.
  cc.radius = 0.f;
  cc.transform().setPosition({0, 0, 0});
  cc.Move({0, -5, 0});
  EXPECT_NEAR(cc.transform().position().y, -5.f, 1e-5f);
  world.Tick(kStep);
}

// Neither static has usable bounds, so there is nothing sound to build a grid from. The controller
// must still be found by rays and overlaps.
TEST_F(PhysicsTest, OnlyMeaninglessStaticsStillLeaveTheOthersWorking) {
  Place("nan", {kNaN, kNaN, kNaN}).AddComponent<BoxCollider>();
  Place("zero", {}, {}, Vec3(0.f)).AddComponent<SphereCollider>();
  CharacterController& cc = Controller("hero", {0, 0, 0});
  RaycastHit hit;
  ASSERT_TRUE(Ray({-5, 1, 0}, {1, 0, 0}, hit));
  EXPECT_EQ(hit.collider, &cc);
  EXPECT_EQ(Overlap({0, 1, 0}, 1.f), std::vector<std::string>{"hero"});
  // Rebuilding and stepping with only these statics must simply come to an end.
  physics.RebuildStatics();
  world.Tick(kStep);
}

}  // namespace
}  // namespace physics_test
