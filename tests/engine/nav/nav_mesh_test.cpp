// Building layout meshes from boxes, and the queries on a built mesh.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "engine/log/log.h"
#include "engine/nav/nav_mesh.h"
#include "engine/random/random.h"

using namespace engine;

namespace {

// Builds meshes from ground and obstacle boxes, then checks where an agent may stand and what the
// queries answer. A NavGeometry goes into NavMesh::Build, and the mesh that comes back is probed
// with SamplePosition or RandomReachablePoint, which report through a NavHit. A failed build gives
// a null pointer, so the mesh is asserted before it is used. The query tests share one floor split
// by a wall, built afresh in SetUp for each test. The tests that count warnings create their
// LogCapture before the call that may log.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// A 20 x 20 floor whose top is at y = 0.
NavBox Floor(float size = 20.f) { return {Vec3(0, -0.5f, 0), Vec3(size, 1, size), 0}; }
// The centre is lifted by half the height so that the block rests on y = 0: h = 2 spans 0 to 2,
// and h = 0.2 spans 0 to 0.2. The yaw is in degrees.
NavBox Block(float x, float z, float sx, float sz, float yaw = 0.f, float h = 2.f) {
  return {Vec3(x, h * 0.5f, z), Vec3(sx, h, sz), yaw};
}

// True when the mesh has a point within the given distance of p. The small default asks whether p
// itself is on the mesh; where false is expected, a larger distance makes the check stronger,
// since that whole surrounding must be empty.
bool OnMeshNear(const NavMesh& mesh, Vec3 p, float within = 0.05f) {
  NavHit hit;
  return mesh.SamplePosition(p, within, &hit);
}

TEST(NavAreas, NamesResolveToMasks) {
  LogCapture log;
  EXPECT_EQ(NavAreas::GetAreaFromName("Everything"), -1);
  EXPECT_EQ(NavAreas::GetAreaFromName("Nothing"), 0);
  EXPECT_EQ(NavAreas::GetAreaFromName("Walkable"), NavAreas::WalkableMask);
  // Counted before the unknown name is looked up, so the one warning counted below must come from
  // "Lava". "Nothing" and an unknown name both give 0, and only the warning tells them apart.
  EXPECT_EQ(log.CountLevel(LogLevel::Warning), 0);
  EXPECT_EQ(NavAreas::GetAreaFromName("Lava"), 0);
  EXPECT_EQ(log.CountLevel(LogLevel::Warning), 1);
}

TEST(NavMeshBuild, FlatFloorKeepsItsHeightAndEdgeClearance) {
  auto mesh = NavMesh::Build({{Floor()}, {}});
  ASSERT_TRUE(mesh);
  EXPECT_GT(mesh->polygonCount(), 0);
  NavHit hit;
  // The start is 1 above the floor and the reach is 2, so the nearest point lies straight below: x
  // and z stay, and the distance is the height.
  ASSERT_TRUE(mesh->SamplePosition(Vec3(3, 1, -4), 2.f, &hit));
  EXPECT_NEAR(hit.position.x, 3.f, 1e-3f);
  EXPECT_NEAR(hit.position.y, 0.f, 1e-4f) << "the main floor keeps its exact height";
  EXPECT_NEAR(hit.position.z, -4.f, 1e-3f);
  EXPECT_NEAR(hit.distance, 1.f, 1e-3f);
  EXPECT_EQ(hit.mask, NavAreas::WalkableMask);
  // The floor's edge keeps the agent radius (0.5) clear, to within a cell.
  ASSERT_TRUE(mesh->SamplePosition(Vec3(10, 0, 0), 3.f, &hit));
  EXPECT_NEAR(hit.position.x, 9.5f, 0.3f);
}

TEST(NavMeshBuild, ObstaclesBlockWhereTheyStand) {
  // A plain block, a block turned 45 degrees, and a wall thinner than one cell.
  auto mesh = NavMesh::Build({{Floor()}, {Block(-5, -5, 4, 4), Block(5, 5, 4, 4, 45.f), Block(0, -5, 0.1f, 6)}});
  ASSERT_TRUE(mesh);
  EXPECT_FALSE(OnMeshNear(*mesh, Vec3(-5, 0, -5), 1.f)) << "centre of the plain block";
  EXPECT_FALSE(OnMeshNear(*mesh, Vec3(5, 0, 5), 1.f)) << "centre of the turned block";
  // (5 + 2.2, 5 + 2.2) is inside the square the block would cover unturned (its corners reach
  // 2.83 along the axes), but more than the agent radius outside the turned block's diagonal face.
  EXPECT_TRUE(OnMeshNear(*mesh, Vec3(7.2f, 0, 7.2f), 0.05f));
  // The tip is at z = 5 + 2.83 = 7.83, so this point is only 0.07 outside the block and well
  // within the agent radius. Unturned, the block would end at z = 7 and the point would be
  // walkable, so the check fails if the yaw is ignored.
  EXPECT_FALSE(OnMeshNear(*mesh, Vec3(5, 0, 7.9f), 0.2f)) << "tip of the diamond along +z";
  EXPECT_FALSE(OnMeshNear(*mesh, Vec3(0, 0, -5), 0.2f)) << "a thin wall still blocks";
  // Clearance: the plain block's side is at x = -3, so the mesh starts about half a unit away.
  NavHit hit;
  ASSERT_TRUE(mesh->SamplePosition(Vec3(-5, 0, -5), 4.f, &hit));
  // From the centre it is 2 to the side and 0.5 more for the clearance.
  EXPECT_NEAR(hit.distance, 2.5f, 0.3f);
}

TEST(NavMeshBuild, LowObstaclesAreSteppedOverAndRaisedGroundIsWalked) {
  // The raised box is ground, not an obstacle. Its centre at 0.35 and height of 1.3 make it span
  // -0.3 to 1, so it cuts through the floor and its top is at y = 1.
  NavGeometry g{{Floor(), {Vec3(6, 0.35f, 6), Vec3(5, 1.3f, 5), 0}}, {Block(-5, 0, 3, 3, 0, 0.2f)}};
  auto mesh = NavMesh::Build(g);
  ASSERT_TRUE(mesh);
  NavHit hit;
  ASSERT_TRUE(mesh->SamplePosition(Vec3(-5, 0.2f, 0), 0.5f, &hit)) << "a 0.2 high step is walked over";
  // The range of -0.01 to 0.21 accepts both the floor at 0 and the top of the step at 0.2.
  EXPECT_NEAR(hit.position.y, 0.1f, 0.11f) << "a step below one cell height may be smoothed away";
  ASSERT_TRUE(mesh->SamplePosition(Vec3(6, 1, 6), 1.f, &hit)) << "the top of a raised ground box";
  EXPECT_NEAR(hit.position.y, 1.f, 0.11f) << "other ground tops within half a cell height";
}

struct BadBuild {
  const char* name;
  NavGeometry geometry;
  NavBuildSettings settings;
  const char* reason;
};

class NavMeshBadBuild : public testing::TestWithParam<BadBuild> {};

// The reason must equal the error text exactly but need only occur within the log line. The count
// of one also catches a failure that is reported twice.
TEST_P(NavMeshBadBuild, FailsCleanlyWithOneWarning) {
  LogCapture log;
  std::string error;
  auto mesh = NavMesh::Build(GetParam().geometry, GetParam().settings, &error);
  EXPECT_FALSE(mesh);
  EXPECT_EQ(error, GetParam().reason);
  EXPECT_EQ(log.CountLevel(LogLevel::Warning), 1);
  EXPECT_EQ(log.CountContaining(GetParam().reason), 1);
}

NavBuildSettings BadCell() {
  NavBuildSettings s;
  s.cellSize = 0.f;
  return s;
}

// In a geometry the first list is ground and the second obstacles. A 0.6 wide floor has nothing
// left once 0.5 is kept clear at both edges, and a block of 12 overhangs a floor of 10 by 1 on
// each side.
INSTANTIATE_TEST_SUITE_P(
    Cases, NavMeshBadBuild,
    testing::Values(BadBuild{"Empty", {}, {}, "no walkable ground"},
                    BadBuild{"OnlyObstacles", {{}, {Block(0, 0, 4, 4)}}, {}, "no walkable ground"},
                    BadBuild{"NaNGround", {{{Vec3(kNaN, 0, 0), Vec3(10, 1, 10), 0}}, {}}, {}, "no walkable ground"},
                    BadBuild{"ZeroSizeGround", {{{Vec3(0), Vec3(0, 1, 10), 0}}, {}}, {}, "no walkable ground"},
                    BadBuild{"GroundSmallerThanAnAgent", {{Floor(0.6f)}, {}}, {}, "no walkable ground"},
                    BadBuild{"GroundFullyCovered", {{Floor(10)}, {Block(0, 0, 12, 12)}}, {}, "no walkable ground"},
                    BadBuild{"HugeGround", {{Floor(1e6f)}, {}}, {}, "layout too large for the cell size"},
                    BadBuild{"ZeroCellSize", {{Floor()}, {}}, BadCell(), "invalid build settings"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NavMeshBuild, BadBoxesAreSkippedAndTheRestBuilds) {
  LogCapture log;
  NavGeometry g{{Floor(), {Vec3(kNaN), Vec3(5), 0}}, {{Vec3(3, 1, 3), Vec3(kNaN), 0}, {Vec3(0), Vec3(0), 0}}};
  auto mesh = NavMesh::Build(g);
  ASSERT_TRUE(mesh);
  // This is where the obstacle with the NaN size is centred, so finding mesh here shows that it
  // took up no room.
  EXPECT_TRUE(OnMeshNear(*mesh, Vec3(3, 0, 3)));
  EXPECT_EQ(log.CountLevel(LogLevel::Warning), 0);
}

class NavMeshQueries : public testing::Test {
 protected:
  // A wall across the whole floor at x = 0 splits it into two halves that cannot reach each other.
  void SetUp() override {
    // The wall is 22 long on a floor of 20, so it overhangs by 1 at both ends and leaves no way
    // round. The second block covers x from -6 to -4 and z from 3 to 5.
    mesh = NavMesh::Build({{Floor()}, {Block(0, 0, 1, 22), Block(-5, 4, 2, 2)}});
    ASSERT_TRUE(mesh);
  }
  std::shared_ptr<NavMesh> mesh;
};

struct SampleCase {
  const char* name;
  Vec3 point;
  float maxDistance;
  int mask;
  bool found;
  Vec3 expected;  // checked when found
};

// NavMeshQueries already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class NavMeshSample : public NavMeshQueries, public testing::WithParamInterface<SampleCase> {};

TEST_P(NavMeshSample, FindsTheNearestPointWithinReach) {
  const SampleCase& c = GetParam();
  NavHit hit;
  // Set beforehand so that a query which finds nothing has to clear the flag itself.
  hit.hit = true;
  EXPECT_EQ(mesh->SamplePosition(c.point, c.maxDistance, &hit, c.mask), c.found);
  EXPECT_EQ(hit.hit, c.found);
  if (c.found) {
    EXPECT_NEAR(hit.position.x, c.expected.x, 0.3f);
    EXPECT_NEAR(hit.position.y, c.expected.y, 1e-3f);
    EXPECT_NEAR(hit.position.z, c.expected.z, 0.3f);
    EXPECT_LE(hit.distance, c.maxDistance);
  }
}

// The point inside the block, at z = 4.6, is 0.4 from the side at z = 5, and the clearance puts
// the answer at 5.5, nearer than any other way out. A mask of -1 admits every area. A reach of
// zero finds nothing even for a point on the mesh.
INSTANTIATE_TEST_SUITE_P(
    Cases, NavMeshSample,
    testing::Values(SampleCase{"OnTheFloor", Vec3(5, 0, 5), 0.1f, -1, true, Vec3(5, 0, 5)},
                    SampleCase{"AboveTheFloor", Vec3(5, 1.5f, 5), 2.f, -1, true, Vec3(5, 0, 5)},
                    SampleCase{"TooFarAbove", Vec3(5, 3, 5), 2.f, -1, false, {}},
                    SampleCase{"InsideTheBlockGoesToItsSide", Vec3(-5, 0, 4.6f), 2.f, -1, true, Vec3(-5, 0, 5.5f)},
                    SampleCase{"OutsideTheFloor", Vec3(12, 0, 0), 3.f, -1, true, Vec3(9.5f, 0, 0)},
                    SampleCase{"FarOutside", Vec3(50, 0, 0), 3.f, -1, false, {}},
                    SampleCase{"HugeReach", Vec3(50, 0, 0), std::numeric_limits<float>::infinity(), -1, true,
                               Vec3(9.5f, 0, 0)},
                    SampleCase{"NothingMask", Vec3(5, 0, 5), 1.f, 0, false, {}},
                    SampleCase{"WalkableMask", Vec3(5, 0, 5), 1.f, NavAreas::WalkableMask, true, Vec3(5, 0, 5)},
                    SampleCase{"NaNPoint", Vec3(kNaN, 0, 0), 1.f, -1, false, {}},
                    SampleCase{"ZeroReach", Vec3(5, 0, 5), 0.f, -1, false, {}},
                    SampleCase{"NegativeReach", Vec3(5, 0, 5), -1.f, -1, false, {}},
                    SampleCase{"NaNReach", Vec3(5, 0, 5), kNaN, -1, false, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(NavMeshQueries, RandomReachablePointsStayOnTheReachableSideAndSpreadOut) {
  Random random(7);
  int nearWall = 0, far = 0;
  for (int i = 0; i < 300; ++i) {
    NavHit hit;
    ASSERT_TRUE(mesh->RandomReachablePoint(Vec3(5, 0, 0), random, &hit));
    EXPECT_GT(hit.position.x, 0.5f) << "never behind the wall";
    EXPECT_NEAR(hit.position.y, 0.f, 1e-3f);
    EXPECT_TRUE(OnMeshNear(*mesh, hit.position, 0.01f));
    (hit.position.x < 5.f ? nearWall : far)++;
  }
  // Half of the reachable area lies on each side of x = 5.
  EXPECT_GT(nearWall, 100);
  EXPECT_GT(far, 100);
}

TEST_F(NavMeshQueries, RandomReachablePointRepeatsWithTheSameSeed) {
  // The two generators are drawn from in turn with the same start, so the exact equality below
  // holds only if the result depends on nothing but the start and the generator.
  Random a(42), b(42);
  for (int i = 0; i < 20; ++i) {
    NavHit ha, hb;
    ASSERT_TRUE(mesh->RandomReachablePoint(Vec3(-5, 0, -5), a, &ha));
    ASSERT_TRUE(mesh->RandomReachablePoint(Vec3(-5, 0, -5), b, &hb));
    EXPECT_EQ(ha.position, hb.position);
    EXPECT_LT(ha.position.x, -0.5f);
  }
}

TEST_F(NavMeshQueries, RandomReachablePointNeedsAStartOnTheMesh) {
  Random random(1);
  NavHit hit;
  EXPECT_FALSE(mesh->RandomReachablePoint(Vec3(40, 0, 40), random, &hit));
  EXPECT_FALSE(mesh->RandomReachablePoint(Vec3(kNaN, 0, 0), random, &hit));
  // The start is on the mesh this time; it is the empty mask that rules it out.
  EXPECT_FALSE(mesh->RandomReachablePoint(Vec3(5, 0, 5), random, &hit, 0));
  EXPECT_FALSE(hit.hit);
}

}  // namespace
