// The static grid must give the same answers as testing every collider, and follow the
// statics as layouts are shown, pieces are added and code moves them.
#include <cmath>
#include <random>

#include "physics_fixture.h"

namespace physics_test {
namespace {

// Checks that queries answer the same with the static grid as without it, and that the grid keeps
// up when statics move, hide, change layer, appear or go. BuildRandomLayout fills the world, and
// the two comparison helpers then run the same query with the grid switched on and off. Layout and
// queries draw from one shared generator, so adding or reordering a draw changes everything after
// it. The helpers leave the grid switched off when they return. Tests that move an active static
// step the world or call RebuildStatics before they query again.
class BroadPhase : public PhysicsTest {
 protected:
  // The fixed seed restarts with each test, since the fixture is made anew, so a failing query
  // number can be found again. The distribution's results may differ between standard libraries.
  std::mt19937 rng{20240611};
  float Uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); }
  // Braces make the three draws happen in the order x, y, z; the arguments of an ordinary call
  // have no set order.
  Vec3 InArena(float y0, float y1) { return {Uniform(-40, 40), Uniform(y0, y1), Uniform(-40, 40)}; }

  void BuildRandomLayout() {
    world.layers().Define(8, "Obstacle");
    world.layers().Define(9, "Target");
    // The ground reaches 50 each way with its top at y = 0, so whatever InArena places within 40
    // is over it.
    Box("ground", {0, -0.5f, 0}, {100, 1, 100}).gameObject().setLayer(8);
    for (int i = 0; i < 150; ++i) {
      Vec3 euler(0.f, Uniform(0, 360), 0.f);
      // Every seventh box is tilted about all three axes; the others only turn about the vertical.
      if (i % 7 == 0) euler = {Uniform(0, 360), Uniform(0, 360), Uniform(0, 360)};
      BoxCollider& b = Box("box" + std::to_string(i), InArena(0, 3), {Uniform(0.3f, 5), Uniform(0.5f, 3), Uniform(0.3f, 5)}, euler);
      b.gameObject().setLayer(i % 3 == 0 ? 9 : 8);
      // The steps of 3 and 11 share no factor, so triggers occur on both layers: box 0 is a
      // trigger on layer 9, box 11 one on layer 8.
      if (i % 11 == 0) b.isTrigger = true;
      // The scale multiplies the size already given, so widths range from about 0.15 to 10, and
      // world bounds must take the scale into account.
      if (i % 5 == 0) b.gameObject().transform().setLocalScale({Uniform(0.5f, 2), 1, Uniform(0.5f, 2)});
    }
    for (int i = 0; i < 30; ++i) {
      SphereCollider& s = Sphere("ball" + std::to_string(i), InArena(0, 3), Uniform(0.2f, 2));
      s.isTrigger = i % 4 == 0;
    }
    for (int i = 0; i < 20; ++i) {
      GameObject& o = Place("pole" + std::to_string(i), InArena(0, 3), {Uniform(0, 90), Uniform(0, 360), 0});
      auto& c = o.AddComponent<CapsuleCollider>();
      c.radius = Uniform(0.2f, 1);
      // The height may be less than twice the radius, such as 0.5 with a radius of 1, which leaves
      // no straight part between the round ends.
      c.height = Uniform(0.5f, 6);
      c.direction = i % 3;
    }
    for (int i = 0; i < 6; ++i) Controller("walker" + std::to_string(i), InArena(0, 0));
  }

  // The collider and distance mean something only when hit is true, so the comparison skips them
  // on a miss.
  struct Answer {
    bool hit;
    Collider* collider;
    float distance;
  };
  Answer Cast(Vec3 o, Vec3 d, float maxDistance, std::uint32_t mask, QueryTriggers triggers) {
    RaycastHit hit;
    bool h = physics.Raycast(o, d, maxDistance, mask, &hit, triggers);
    return {h, hit.collider, hit.distance};
  }

  // Casts and overlaps at random, with and without the grid; every answer must agree.
  void ExpectGridAgreesWithBruteForce(int queries) {
    // The mask, the reach and the trigger mode all follow from q, so they come in fixed groups: q
    // = 0 means all layers, endless reach and triggers ignored, while q = 1 means layer 8, a
    // limited reach and triggers included.
    const std::uint32_t masks[] = {kAllLayers, 1u << 8, 1u << 9, (1u << 8) | 1u};
    int hits = 0;
    for (int q = 0; q < queries; ++q) {
      // Every ninth origin may lie well outside the ground, so that rays also enter the layout
      // from beyond its edge. The others start at least 0.2 above the ground's top.
      Vec3 origin = q % 9 == 0 ? Vec3(Uniform(-90, 90), Uniform(-5, 10), Uniform(-90, 90)) : InArena(0.2f, 3);
      Vec3 dir(Uniform(-1, 1), q % 3 == 0 ? 0.f : Uniform(-0.5f, 0.5f), Uniform(-1, 1));
      // Straight down leaves two components at zero; every third query above has just its y at
      // zero.
      if (q % 17 == 0) dir = {0, -1, 0};
      const float maxDistance = q % 4 == 0 ? Physics::kInfinity : Uniform(0.5f, 30);
      const std::uint32_t mask = masks[q % 4];
      const QueryTriggers triggers = q % 2 ? QueryTriggers::Collide : QueryTriggers::Ignore;

      physics.setBroadPhaseEnabled(true);
      Answer grid = Cast(origin, dir, maxDistance, mask, triggers);
      physics.setBroadPhaseEnabled(false);
      Answer brute = Cast(origin, dir, maxDistance, mask, triggers);
      // A mismatch ends the run here, before the collider of a hit is compared with that of a
      // miss.
      ASSERT_EQ(grid.hit, brute.hit) << "query " << q;
      if (grid.hit) {
        ++hits;
        // The same distance is not enough: where two colliders tie, both ways must pick the same
        // one.
        EXPECT_EQ(grid.collider, brute.collider) << "query " << q;
        EXPECT_FLOAT_EQ(grid.distance, brute.distance) << "query " << q;
      }
    }
    EXPECT_GT(hits, queries / 3);  // the layout is dense enough to test something
  }

  void ExpectOverlapsAgree(int queries) {
    const std::uint32_t masks[] = {kAllLayers, 1u << 8, 1u << 9};
    for (int q = 0; q < queries; ++q) {
      const Vec3 centre = q % 9 == 0 ? Vec3(Uniform(-90, 90), Uniform(-5, 10), Uniform(-90, 90)) : InArena(0, 3);
      // Every tenth sphere is a mere point, and both ways must agree on what contains it.
      const float radius = q % 10 == 0 ? 0.f : Uniform(0.1f, 12);
      const std::uint32_t mask = masks[q % 3];
      const QueryTriggers triggers = q % 2 ? QueryTriggers::Collide : QueryTriggers::Ignore;
      physics.setBroadPhaseEnabled(true);
      auto grid = physics.OverlapSphere(centre, radius, mask, triggers);
      physics.setBroadPhaseEnabled(false);
      auto brute = physics.OverlapSphere(centre, radius, mask, triggers);
      ASSERT_EQ(grid, brute) << "query " << q;
    }
  }
};

TEST_F(BroadPhase, AgreesWithTestingEveryCollider) {
  BuildRandomLayout();
  ExpectGridAgreesWithBruteForce(3000);
  ExpectOverlapsAgree(2000);
}

// A fan answers every ray exactly as Raycast does: the same collider, distance, point and
// normal, from origins inside, beside and far from the boxes, in every direction of the
// circle, straight along the axes, on and off an arc and off the ground plane.
TEST_F(BroadPhase, RayFanAnswersAsRaycast) {
  BuildRandomLayout();
  Frames(1);
  // Fifteen of the 150 boxes move, after a first step has run with the layout as built.
  for (int i = 0; i < 150; i += 10) world.Find("box" + std::to_string(i))->transform().setPosition(InArena(0, 3));
  Frames(1);  // the moved boxes are tested where they stand, apart from the grid
  const std::uint32_t masks[] = {kAllLayers, 1u << 8, 1u << 9};
  RayFan fan;
  int hits = 0, rays = 0;
  for (int o = 0; o < 120; ++o) {
    const Vec3 origin = o % 10 == 0 ? Vec3(Uniform(-90, 90), Uniform(0, 3), Uniform(-90, 90)) : InArena(0.2f, 3);
    const float reach = o % 7 == 0 ? Physics::kInfinity : Uniform(1, 30);
    const std::uint32_t mask = masks[o % 3];
    const QueryTriggers triggers = o % 2 ? QueryTriggers::Collide : QueryTriggers::Ignore;
    // Every third fan only looks along an arc: rays off it are answered all the same.
    const float half = o % 3 == 1 ? Uniform(5, 170) : 180.f;
    // The heading is in radians while half is in degrees, so the offset from the heading is
    // converted further down.
    const float heading = Uniform(0, 6.2831853f);
    if (half < 180.f)
      fan.AimArc(physics, origin, reach, Vec3(std::cos(heading), 0, std::sin(heading)), half, mask, triggers);
    else
      fan.Aim(physics, origin, reach, mask, triggers);
    for (int r = 0; r < 64; ++r) {
      // The first eight rays go round the circle in steps of 45 degrees. Rounding to halves makes
      // the axis rays exact, since a tiny cosine at 90 degrees becomes 0, and turns the diagonals
      // into (0.5, 0, 0.5), which also tries directions that are not of unit length.
      const float angle = r < 8 ? float(r) * 0.25f * 3.14159265f : Uniform(0, 6.2831853f);
      Vec3 dir = r < 8 ? Vec3(std::round(std::cos(angle) * 2) / 2, 0, std::round(std::sin(angle) * 2) / 2)
                       : Vec3(std::cos(angle), 0, std::sin(angle));
      // Rays 8 to 39 stay on the arc, and those from 40 on go anywhere round the circle, so many
      // of them fall outside a narrow arc.
      if (half < 180.f && r >= 8 && r < 40) {  // on the arc, its very ends included
        const float off = r == 8 ? -half : r == 9 ? half : Uniform(-half, half);
        const float a = heading + off * 3.14159265f / 180.f;
        dir = Vec3(std::cos(a), 0, std::sin(a));
      }
      if (r == 63) dir.y = 0.3f;
      RaycastHit byFan, byRay;
      const bool fanHit = fan.Raycast(dir, &byFan);
      ASSERT_EQ(fanHit, physics.Raycast(origin, dir, reach, mask, &byRay, triggers)) << "origin " << o << " ray " << r;
      ++rays;
      if (!fanHit) continue;
      ++hits;
      // From here on the values are compared exactly, without the small tolerance that the grid
      // comparison allows for distance.
      EXPECT_EQ(byFan.collider, byRay.collider) << "origin " << o << " ray " << r;
      EXPECT_EQ(byFan.distance, byRay.distance) << "origin " << o << " ray " << r;
      EXPECT_EQ(byFan.point, byRay.point);
      EXPECT_EQ(byFan.normal, byRay.normal);
      // The other overload gives only the distance. The -1 shows that it was really written, and
      // asking again shows that one aim serves repeated rays.
      float distance = -1.f;
      EXPECT_TRUE(fan.Raycast(dir, distance));
      EXPECT_EQ(distance, byRay.distance);
    }
  }
  EXPECT_GT(hits, rays / 4);  // dense enough that many rays end on something
}

// A fan aimed before the statics were rebuilt still answers rightly (it leaves the ray to
// Raycast), and one never aimed hits nothing.
TEST_F(BroadPhase, RayFanAfterARebuildAndUnaimed) {
  Box("wall", {5, 0, 0});
  RayFan unaimed;
  EXPECT_FALSE(unaimed.Raycast({1, 0, 0}));
  RayFan fan;
  fan.Aim(physics, {0, 0, 0}, 50.f);
  // The crate's near face is at x = 1.5 and the wall's at 4.5. The fan was aimed when only the
  // wall stood there, so an answer from what it gathered then would name the wall.
  Box("crate", {2, 0, 0});
  physics.RebuildStatics();
  RaycastHit hit;
  ASSERT_TRUE(fan.Raycast({1, 0, 0}, &hit));
  EXPECT_EQ(hit.collider->name(), "crate");
}

// A query on a layer no static is on skips the grid; a static moved onto that layer is found
// at once, with no physics step between, by rays, fans and overlaps alike.
TEST_F(BroadPhase, AStaticThatChangesLayerIsFoundOnItsNewLayerAtOnce) {
  world.layers().Define(8, "Obstacle");
  world.layers().Define(9, "Target");
  BoxCollider& wall = Box("wall", {5, 0, 0});
  wall.gameObject().setLayer(8);
  const std::uint32_t target = 1u << 9;
  RaycastHit hit;
  // Asking while layer 9 is still empty matters: anything remembered about which layers hold
  // statics is then out of date once the wall changes layer.
  EXPECT_FALSE(physics.Raycast({0, 0, 0}, {1, 0, 0}, 50.f, target, &hit));
  EXPECT_TRUE(physics.OverlapSphere({5, 0, 0}, 1.f, target).empty());
  wall.gameObject().setLayer(9);
  ASSERT_TRUE(physics.Raycast({0, 0, 0}, {1, 0, 0}, 50.f, target, &hit));
  EXPECT_EQ(hit.collider, &wall);
  EXPECT_EQ(physics.OverlapSphere({5, 0, 0}, 1.f, target).size(), 1u);
  RayFan fan;
  fan.AimArc(physics, {0, 0, 0}, 50.f, {1, 0, 0}, 30.f, target);
  EXPECT_TRUE(fan.Raycast({1, 0, 0}));
  wall.gameObject().setLayer(8);
  EXPECT_FALSE(physics.Raycast({0, 0, 0}, {1, 0, 0}, 50.f, target, &hit));
}

TEST_F(BroadPhase, StillAgreesAfterCodeMovesStaticsAndTheStepNoticesIt) {
  BuildRandomLayout();
  Frames(1);
  for (int i = 0; i < 150; i += 4) {
    GameObject* o = world.Find("box" + std::to_string(i));
    o->transform().setPosition(InArena(0, 3));
    if (i % 8 == 0) o->transform().setEulerAngles({0, Uniform(0, 360), 0});
    // The size is written straight into the collider, with no move or turn to announce it, so the
    // step has to notice this too. Boxes such as 12 change only place and size, while 24 is turned
    // as well.
    if (i % 12 == 0) o->GetComponent<BoxCollider>()->size *= 2.f;
  }
  Frames(1);
  ExpectGridAgreesWithBruteForce(1500);
  ExpectOverlapsAgree(1000);
  physics.RebuildStatics();
  ExpectGridAgreesWithBruteForce(1500);
}

TEST_F(BroadPhase, AMovedStaticIsFoundAtItsNewPlaceFromTheNextStep) {
  Box("wall", {5, 0, 0});
  BoxCollider& crate = Box("crate", {0, 0, 20});
  RaycastHit hit;
  ASSERT_TRUE(Ray({0, 0, 0}, {1, 0, 0}, hit));
  EXPECT_EQ(hit.collider->name(), "wall");
  crate.transform().setPosition({2, 0, 0});
  Frames(1);
  ASSERT_TRUE(Ray({0, 0, 0}, {1, 0, 0}, hit));
  EXPECT_EQ(hit.collider->name(), "crate");
  EXPECT_TRUE(Overlap({0, 0, 20}, 1.f).empty());
  // After a rebuild too, and it keeps following later moves.
  physics.RebuildStatics();
  crate.transform().setPosition({3, 0, 0});
  // No step runs after this move; the rebuild alone must pick up the new place. The crate's centre
  // at 3 less half its width gives 2.5.
  physics.RebuildStatics();
  ASSERT_TRUE(Ray({0, 0, 0}, {1, 0, 0}, hit));
  EXPECT_NEAR(hit.distance, 2.5f, 1e-5f);
}

TEST_F(BroadPhase, AStaticMovedWhileHiddenIsFoundAtItsNewPlaceWhenShown) {
  BoxCollider& crate = Box("crate", {3, 0, 0});
  RaycastHit hit;
  // This query comes first so that the crate has been found at its old place before it is hidden
  // and moved. No step follows.
  ASSERT_TRUE(Ray({0, 0, 0}, {1, 0, 0}, hit));
  crate.gameObject().SetActive(false);
  crate.transform().setPosition({0, 0, 3});
  crate.gameObject().SetActive(true);
  EXPECT_FALSE(Ray({0, 0, 0}, {1, 0, 0}, hit));
  ASSERT_TRUE(Ray({0, 0, 0}, {0, 0, 1}, hit));
  EXPECT_NEAR(hit.distance, 2.5f, 1e-5f);
}

TEST_F(BroadPhase, ShowingAnotherLayoutNeedsNoCallToRebuild) {
  GameObject& layoutA = world.CreateObject("LayoutA");
  GameObject& layoutB = world.CreateObject("LayoutB");
  for (int i = 0; i < 20; ++i) {
    Place("a" + std::to_string(i), {4.f + i, 0, 0}, {}, Vec3(1.f), &layoutA.transform()).AddComponent<BoxCollider>();
    Place("b" + std::to_string(i), {7.f + i, 0, 0}, {}, Vec3(1.f), &layoutB.transform()).AddComponent<BoxCollider>();
  }
  layoutB.SetActive(false);
  RaycastHit hit;
  ASSERT_TRUE(Ray({0, 0, 0}, {1, 0, 0}, hit));
  EXPECT_EQ(hit.collider->name(), "a0");
  layoutA.SetActive(false);
  layoutB.SetActive(true);
  ASSERT_TRUE(Ray({0, 0, 0}, {1, 0, 0}, hit));
  EXPECT_EQ(hit.collider->name(), "b0");
  // The sphere ends at x = 5 and b0 starts at 6.5, so anything found here would be left over from
  // the hidden layout.
  EXPECT_EQ(Overlap({4, 0, 0}, 1.f).size(), 0u);
  layoutA.SetActive(true);
  ASSERT_TRUE(Ray({0, 0, 0}, {1, 0, 0}, hit));
  EXPECT_EQ(hit.collider->name(), "a0");
}

TEST_F(BroadPhase, PiecesAddedAndRemovedAfterTheBuildAreFollowed) {
  // Six columns and five rows, 3 apart, starting at z = 10. The whole division i / 6 gives the
  // row. The x axis stays empty for the rays below.
  for (int i = 0; i < 30; ++i) Box("crate" + std::to_string(i), {float(i % 6) * 3, 0, float(i / 6) * 3 + 10});
  RaycastHit hit;
  EXPECT_FALSE(Ray({0, 0, 0}, {1, 0, 0}, hit, 50.f));
  world.RegisterTemplate("body", [](World& w) -> GameObject& {
    GameObject& o = w.CreateObject("body");
    o.AddComponent<SphereCollider>().radius = 1.f;
    return o;
  });
  GameObject* body = world.Instantiate("body", {6, 0, 0}, QuatIdentity());
  // No step runs after the body is created, so it must be found at once: centre at 6 less radius 1
  // gives 5. After Destroy, a step comes before the check.
  ASSERT_TRUE(Ray({0, 0, 0}, {1, 0, 0}, hit, 50.f));
  EXPECT_NEAR(hit.distance, 5.f, 1e-5f);
  world.Destroy(*body);
  Frames(1);
  EXPECT_FALSE(Ray({0, 0, 0}, {1, 0, 0}, hit, 50.f));
  EXPECT_EQ(Overlap({0, 0, 10}, 0.6f), std::vector<std::string>{"crate0"});
}

TEST_F(BroadPhase, StaticsFarApartStillWork) {
  Box("here", {2, 0, 0});
  // Unit cells over a square 2e6 wide would number 4e12, so the extent of the statics cannot set
  // the cell count directly. The box below them has its top at y = -5e5 and touches neither of the
  // others.
  Box("far", {2e6f, 0, 2e6f});
  Box("huge", {0, -1e6f, 0}, Vec3(1e6f));
  RaycastHit hit;
  ASSERT_TRUE(Ray({0, 0, 0}, {1, 0, 0}, hit));
  EXPECT_EQ(hit.collider->name(), "here");
  ASSERT_TRUE(Ray({2e6f - 100.f, 0, 2e6f}, {1, 0, 0}, hit));
  EXPECT_EQ(hit.collider->name(), "far");
  ASSERT_TRUE(Ray({2, 1e5f, 0}, {0, -1, 0}, hit));
  EXPECT_EQ(hit.collider->name(), "here");
  EXPECT_EQ(Overlap({2e6f, 0, 2e6f}, 1.f), std::vector<std::string>{"far"});
}

}  // namespace
}  // namespace physics_test
