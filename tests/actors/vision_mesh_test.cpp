// The drawn cone: the fan's step count, the edge refinement against hand-built cover, and the
// mesh in the cone's local space.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "tests/actors/vision_world.h"

namespace {

using engine::Vec3;
using vision_world::VisionWorld;

// Degrees about world y of a point seen from the origin: 0 along +z, 90 along +x.
float Heading(Vec3 p) { return std::atan2(p.x, p.z) * 180.f / std::numbers::pi_v<float>; }

TEST(ConeSteps, AreTheOpeningTimesTheResolutionRoundedToNearest) {
  struct Case {
    float angle, resolution;
    int steps;
  };
  const Case cases[] = {
      {90.f, 1.f, 90}, {90.f, 0.5f, 45}, {90.f, 0.1f, 9}, {100.f, 0.013f, 1},
      {10.f, 0.25f, 2},   // 2.5: halves go to even
      {10.f, 0.35f, 4},   // 3.5
      {10.f, 0.36f, 4},   // 3.6
      {1.f, 0.2f, 0},     {90.f, 0.f, 0},  {90.f, -1.f, -90},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FieldOfView::StepCount(c.angle, c.resolution), c.steps) << c.angle << " x " << c.resolution;
}

class ConeMesh : public VisionWorld {
 protected:
  FieldOfView& Fan(float resolution, int iterations = 4, float threshold = 1.5f) {
    FieldOfView& cone = Cone(Vec3(0.f));
    cone.meshResolution = resolution;
    cone.edgeResolveIterations = iterations;
    cone.edgeDstThreshold = threshold;
    return cone;
  }
};

TEST_F(ConeMesh, AnOpenFanHasOneRayMoreThanItsStepsAndATriangleBetweenEachPair) {
  struct Case {
    float resolution;
    int points;
  };
  for (const Case c : {Case{1.f, 91}, Case{0.5f, 46}, Case{0.1f, 10}, Case{0.001f, 1}, Case{-1.f, 0}}) {
    FieldOfView& cone = Fan(c.resolution);
    Step();
    const engine::Mesh& mesh = *cone.mesh();
    EXPECT_EQ(static_cast<int>(cone.viewPoints().size()), c.points) << c.resolution;
    EXPECT_EQ(static_cast<int>(mesh.vertices().size()), c.points + 1) << c.resolution;
    EXPECT_EQ(static_cast<int>(mesh.triangles().size()), std::max(0, c.points - 1) * 3) << c.resolution;
    EXPECT_EQ(cone.lastRayCount(), c.points) << "no edges, no refinement rays";
    for (std::size_t k = 0; k + 1 < cone.viewPoints().size(); ++k) {
      EXPECT_EQ(mesh.triangles()[k * 3], 0);
      EXPECT_EQ(mesh.triangles()[k * 3 + 1], static_cast<int>(k) + 1);
      EXPECT_EQ(mesh.triangles()[k * 3 + 2], static_cast<int>(k) + 2);
    }
    world->Destroy(cone.gameObject());
    Step();
  }
}

TEST_F(ConeMesh, IsNamedAndShownByItsFilterAndRebuiltEveryFrame) {
  FieldOfView& cone = Fan(0.1f);
  Step();
  ASSERT_TRUE(cone.mesh());
  EXPECT_EQ(cone.mesh()->name, "View Mesh");
  EXPECT_EQ(cone.viewMeshFilter->mesh, cone.mesh());
  const auto version = cone.mesh()->version();
  Step();
  EXPECT_GT(cone.mesh()->version(), version);
  // Vertex normals face up for a fan drawn left to right as seen from above.
  for (std::size_t i = 1; i < cone.mesh()->normals().size(); ++i)
    EXPECT_NEAR(cone.mesh()->normals()[i].y, 1.f, 1e-4f);
}

TEST_F(ConeMesh, VerticesAreTheFanInTheConesOwnSpacePushedForward) {
  FieldOfView& cone = Cone(Vec3(2, 0, 3), 90.f, 10.f, 90.f);
  cone.meshResolution = 0.1f;
  cone.maskCutawayDst = 0.25f;
  Step();
  const auto& points = cone.viewPoints();
  ASSERT_EQ(points.size(), 10u);
  // World: from heading 45 (the cone's 90 less half its opening) to 135, in 10 degree steps.
  for (std::size_t i = 0; i < points.size(); ++i)
    EXPECT_NEAR(Heading(points[i] - Vec3(2, 0, 3)), 45.f + 10.f * static_cast<float>(i), 1e-3f) << i;
  const auto& vertices = cone.mesh()->vertices();
  EXPECT_EQ(vertices[0], Vec3(0.f));
  const float r = 10.f * std::sin(45.f * std::numbers::pi_v<float> / 180.f);
  EXPECT_NEAR(glm::distance(vertices[1], Vec3(-r, 0, r + 0.25f)), 0.f, 1e-4f);
  EXPECT_NEAR(glm::distance(vertices[10], Vec3(r, 0, r + 0.25f)), 0.f, 1e-4f);
  EXPECT_NEAR(glm::distance(vertices[5], Vec3(10.f * std::sin(-5.f * std::numbers::pi_v<float> / 180.f), 0,
                                              10.f * std::cos(5.f * std::numbers::pi_v<float> / 180.f) + 0.25f)),
              0.f, 1e-4f);
}

// Rays at -45, -35, ... 45 degrees. A thin wall, z 4.5 to 4.7, spans x from 0.5 outwards: the
// ray at 5 degrees passes its end and the one at 15 hits it; the last ray that passes is at
// atan(0.5 / 4.7), 6.07 degrees.
TEST_F(ConeMesh, AnEdgeBetweenAMissAndAHitIsRefinedByHalvings) {
  FieldOfView& cone = Fan(0.1f, 4);
  engine::GameObject& wall = Wall("Wall", {10.25f, 0, 4.6f}, {19.5f, 2, 0.2f});
  Step();
  const auto& points = cone.viewPoints();
  ASSERT_EQ(points.size(), 12u) << "ten rays and both sides of the edge";
  EXPECT_EQ(cone.lastRayCount(), 10 + 4);
  EXPECT_NEAR(Heading(points[5]), 5.f, 1e-3f);
  EXPECT_NEAR(Heading(points[8]), 15.f, 1e-3f);

  const Vec3 a = points[6], b = points[7];
  EXPECT_NEAR(glm::length(a), 10.f, 1e-3f) << "pointA is on the side of the ray that misses";
  const engine::Bounds box = wall.GetComponent<engine::BoxCollider>()->bounds();
  EXPECT_LE(b.z, box.max.z + 1e-3f);
  EXPECT_GE(b.z, box.min.z - 1e-3f);
  EXPECT_GE(b.x, box.min.x - 1e-3f) << "pointB is on the wall";
  const float edge = Heading(Vec3(0.5f, 0, 4.7f));
  EXPECT_LT(Heading(a), edge);
  EXPECT_GT(Heading(b), edge);
  EXPECT_NEAR(Heading(b) - Heading(a), 10.f / 16.f, 1e-3f) << "four halvings of a 10 degree step";
  // The mesh holds them in the same order.
  EXPECT_NEAR(glm::distance(cone.mesh()->vertices()[7], a + Vec3(0, 0, cone.maskCutawayDst)), 0.f, 1e-4f);
}

// A near wall (z 2.5 to 3) for x up to -0.2 and a far wall (z 7 to 7.5) behind it from x -5
// onwards, so every ray meets one of them: the rays
// at -5 and 5 degrees both hit, 4.5 units apart. The last ray that still meets the near wall
// grazes its back corner, at atan(-0.2 / 3), -3.81 degrees.
TEST_F(ConeMesh, AnEdgeBetweenTwoHitsFarApartIsRefinedToo) {
  FieldOfView& cone = Fan(0.1f, 4);
  engine::GameObject& near = Wall("Near", {-10.1f, 0, 2.75f}, {19.8f, 2, 0.5f});
  engine::GameObject& far = Wall("Far", {7.5f, 0, 7.25f}, {25.f, 2, 0.5f});
  Step();
  const auto& points = cone.viewPoints();
  ASSERT_EQ(points.size(), 12u);
  EXPECT_NEAR(Heading(points[4]), -5.f, 1e-3f);
  const Vec3 a = points[5], b = points[6];
  auto on = [](const engine::GameObject& wall, Vec3 p) {
    const engine::Bounds box = wall.GetComponent<engine::BoxCollider>()->bounds();
    const Vec3 slack(1e-3f);
    return glm::all(glm::greaterThanEqual(p, box.min - slack)) && glm::all(glm::lessThanEqual(p, box.max + slack));
  };
  EXPECT_TRUE(on(near, a)) << "pointA on the near wall";
  EXPECT_TRUE(on(far, b)) << "pointB on the far wall " << b.x << " " << b.y << " " << b.z << " a " << a.x << " " << a.z;
  const float edge = Heading(Vec3(-0.2f, 0, 3.f));
  EXPECT_LT(Heading(a), edge);
  EXPECT_GT(Heading(b), edge);
  EXPECT_NEAR(Heading(b) - Heading(a), 10.f / 16.f, 1e-3f);
}

TEST_F(ConeMesh, HitsWithinTheDistanceThresholdMakeNoEdge) {
  // One straight wall across the view: neighbouring hits differ by less than 1.5.
  FieldOfView& cone = Fan(0.1f, 4);
  Wall("Across", {0, 0, 6}, {30, 2, 0.2f});
  Step();
  EXPECT_EQ(cone.viewPoints().size(), 10u);
  EXPECT_EQ(cone.lastRayCount(), 10);
  for (const Vec3& p : cone.viewPoints()) EXPECT_NEAR(p.z, 5.9f, 1e-3f);
}

TEST_F(ConeMesh, OnlyTheEdgePointsThatWereFoundJoinTheFan) {
  struct Case {
    const char* what;
    float wallStart;  // x where the thin wall begins
    int iterations;
    int points;
  };
  const Case cases[] = {
      {"no halvings find nothing", 0.5f, 0, 10},
      // The wall's end is at 5.47 degrees, so three halvings of 5..15 all land on the wall.
      {"only pointB when every halving hits", 0.45f, 3, 11},
      {"both sides otherwise", 0.45f, 5, 12},
  };
  for (const Case& c : cases) {
    FieldOfView& cone = Fan(0.1f, c.iterations);
    engine::GameObject& wall = Wall("Wall", {c.wallStart + 9.75f, 0, 4.6f}, {19.5f, 2, 0.2f});
    Step();
    EXPECT_EQ(static_cast<int>(cone.viewPoints().size()), c.points) << c.what;
    if (c.points == 11) {
      EXPECT_LT(glm::length(cone.viewPoints()[6]), 9.f) << "the hit side, pointB";
    }
    world->Destroy(cone.gameObject());
    world->Destroy(wall);
    Step();
  }
}

}  // namespace
