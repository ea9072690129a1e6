// Agents walking a layout: goals around obstacles, stopping, enabling, teleports, masks, layouts.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "engine/core/fields.h"
#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/nav/nav_system.h"

using namespace engine;

namespace {

// Walks navigation agents over small box-built floors and checks where they go, when they stop and
// what they report. The shared fixture registers two layouts, activates the one with the wall, and
// advances the world in fixed ticks of a sixtieth of a second, so frame counts stand for simulated
// time. Tests set a destination, step, then read position, velocity, path state and captured
// warnings. Two small behaviours repeat their request on each update, the way game code does. The
// path length and determinism tests build worlds of their own instead of using the fixture.
constexpr float kStep = 1.f / 60.f;
constexpr int kWallLayout = 1;
constexpr int kOpenLayout = 2;

// A box is given by its centre and full size. With a centre at y = -0.5 and a height of 1 the top
// lies at y = 0, the walking height the tests expect, and the default size spans -10 to 10 on x
// and z.
NavBox Floor(float size = 20.f) { return {Vec3(0, -0.5f, 0), Vec3(size, 1, size), 0}; }
// The centre at y = 1 and height of 2 stand the block on the floor, from y = 0 to y = 2.
NavBox Block(float x, float z, float sx, float sz, float yaw = 0.f) { return {Vec3(x, 1, z), Vec3(sx, 2, sz), yaw}; }

// A wall from z = -10 to z = 4 at x = 0: going from x < 0 to x > 0 means walking round its end.
NavGeometry WallLayout() { return {{Floor()}, {Block(0, -3, 1, 14)}}; }
// The block covers 3.5 to 6.5 on both x and z, so the straight lines across x = 0 that the wall
// closes are open here.
NavGeometry OpenLayout() { return {{Floor()}, {Block(5, 5, 3, 3)}}; }

// Mirrors the box in WallLayout: half its width of 1 on x, and its end at -3 + 14 / 2 = 4 on z.
// There is no lower bound on z because the wall reaches the floor's edge; change both together.
bool InsideWall(Vec3 p) { return std::abs(p.x) < 0.5f && p.z < 4.f; }
float Horizontal(Vec3 a, Vec3 b) { return glm::length(Vec2(a.x - b.x, a.z - b.z)); }

class NavAgentTest : public testing::Test {
 protected:
  // Layouts have to be added before one can be activated. The assertions are fatal, so a failed
  // set-up skips the test body and nav is not used half prepared.
  void SetUp() override {
    nav = &world.System<NavSystem>();
    ASSERT_TRUE(nav->AddLayout(kWallLayout, WallLayout()));
    ASSERT_TRUE(nav->AddLayout(kOpenLayout, OpenLayout()));
    ASSERT_TRUE(nav->SetActiveLayout(kWallLayout));
  }

  // The object is placed before the agent is added, so the agent starts from its real position. At
  // these settings full speed is 6 / 60 = 0.1 units a step and the turning limit is 720 / 60 = 12
  // degrees a step.
  NavMeshAgent& MakeAgent(Vec3 at, const char* name = "Walker") {
    GameObject& go = world.CreateObject(name);
    go.transform().setPosition(at);
    auto& agent = go.AddComponent<NavMeshAgent>();
    agent.speed = 6.f;
    agent.acceleration = 30.f;
    agent.angularSpeed = 720.f;
    return agent;
  }
  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) world.Tick(kStep);
  }
  // Steps until the agent stops moving towards its goal (or the time runs out).
  int WalkUntilArrived(NavMeshAgent& agent, int maxFrames = 1200) {
    for (int i = 0; i < maxFrames; ++i) {
      Step();
      if (agent.remainingDistance() <= agent.stoppingDistance && glm::length(agent.velocity()) < 1e-4f) return i;
    }
    return -1;
  }

  World world;
  // Borrowed from world, which owns the system; it is valid from SetUp until the fixture is
  // destroyed.
  NavSystem* nav = nullptr;
};

class NavAgentStopping : public NavAgentTest, public testing::WithParamInterface<float> {};

TEST_P(NavAgentStopping, ReachesAGoalAroundTheWallAndStopsWithinStoppingDistance) {
  NavMeshAgent& agent = MakeAgent(Vec3(-5, 0, -5));
  agent.stoppingDistance = GetParam();
  // Round the wall's corners at (-0.5, 4) and (0.5, 4) the way is about 10.1 + 1 + 10.1 = 21.2
  // units, even before the agent's own width is counted.
  const Vec3 goal(5, 0, -5);
  // No tick has run yet, so a request must be accepted from an agent that has just been added. Its
  // path may still be pending here, but must be ready after one step.
  ASSERT_TRUE(agent.SetDestination(goal));
  EXPECT_TRUE(agent.pathPending() || agent.hasPath());
  Step();
  EXPECT_TRUE(agent.hasPath());
  EXPECT_FALSE(agent.pathPending());
  // The way round the wall's end at z = 4 is far longer than the straight 10 units.
  EXPECT_GT(agent.remainingDistance(), 20.f);

  float last = agent.remainingDistance();
  // Declared outside the loop so that the assertion after it can tell an early break from running
  // out of frames.
  int frames = 0;
  for (; frames < 1200; ++frames) {
    Step();
    Vec3 p = agent.transform().position();
    ASSERT_FALSE(InsideWall(p)) << "walked through the wall at " << p.x << ", " << p.z;
    // Samples every half second, at frames 29, 59, 89 and so on, with a small allowance for
    // rounding.
    if (frames % 30 == 29) {
      float now = agent.remainingDistance();
      EXPECT_LT(now, last + 1e-3f) << "remaining distance shrinks along the way";
      last = now;
    }
    if (glm::length(agent.velocity()) < 1e-4f && agent.remainingDistance() <= agent.stoppingDistance) break;
  }
  ASSERT_LT(frames, 1200) << "never arrived";
  const Vec3 end = agent.transform().position();
  const float d = Horizontal(end, goal);
  EXPECT_LE(d, GetParam() + 0.05f);
  // Together the bounds form a window: a stopping distance of 2 accepts 1.65 to 2.05. For 0 the
  // lower bound is negative, so the upper one alone decides.
  EXPECT_GE(d, GetParam() - 0.35f) << "stops at the stopping distance, not beyond it";
  EXPECT_LE(agent.remainingDistance(), GetParam());
  EXPECT_NEAR(end.y, 0.f, 1e-3f);
  // It stays stopped.
  Step(60);
  EXPECT_LT(Horizontal(agent.transform().position(), end), 1e-4f);
  EXPECT_TRUE(agent.hasPath());
}

INSTANTIATE_TEST_SUITE_P(Distances, NavAgentStopping, testing::Values(0.f, 0.5f, 2.f));

TEST(NavAgentPath, RemainingDistanceMeasuresTheWholeWindingPath) {
  // Four walls, alternately from the left and the right edge: the way is a zigzag of many
  // corners, more than the few the crowd keeps ahead of an agent.
  World world;
  NavSystem& nav = world.System<NavSystem>();
  // Each wall is 14 long on a floor 20 wide, which leaves a gap of 6 at one end. The first covers
  // x from -10 to 4 and the second from -4 to 10, so the gaps alternate between right and left.
  NavGeometry g{{Floor()}, {Block(-3, -6, 14, 1), Block(3, -2, 14, 1), Block(-3, 2, 14, 1), Block(3, 6, 14, 1)}};
  ASSERT_TRUE(nav.AddLayout(1, g));
  ASSERT_TRUE(nav.SetActiveLayout(1));
  GameObject& go = world.CreateObject("Walker");
  go.transform().setPosition(Vec3(-8, 0, -9));
  auto& agent = go.AddComponent<NavMeshAgent>();
  agent.speed = 6.f;
  agent.acceleration = 60.f;
  ASSERT_TRUE(agent.SetDestination(Vec3(-8, 0, 9)));
  world.Tick(kStep);
  // Read after the first tick, and walked starts adding up from the same moment, so both figures
  // cover the same stretch of path.
  const float planned = agent.remainingDistance();
  EXPECT_GT(planned, 45.f) << "the straight line is 18; the zigzag crosses the floor four times";
  float walked = 0.f;
  Vec3 last = go.transform().position();
  for (int i = 0; i < 60 * 30 && agent.remainingDistance() > 0.f; ++i) {
    world.Tick(kStep);
    // Summing the steps measures the route really taken, corners included; the distance between
    // start and end would miss the zigzag. The two lengths may differ by 5 percent of the walked
    // one.
    walked += glm::length(go.transform().position() - last);
    last = go.transform().position();
  }
  EXPECT_EQ(agent.remainingDistance(), 0.f);
  EXPECT_NEAR(planned, walked, walked * 0.05f);
}

TEST_F(NavAgentTest, TurnsTowardsItsVelocityAtAngularSpeed) {
  NavMeshAgent& agent = MakeAgent(Vec3(5, 0, -5));
  agent.angularSpeed = 90.f;
  // Strong acceleration gives a clear velocity within two steps, so there is already a direction
  // to turn towards while the slow angular speed is being measured.
  agent.acceleration = 1000.f;
  // The object faces +z; the goal lies along -x, a quarter turn away.
  ASSERT_TRUE(agent.SetDestination(Vec3(9, 0, -5)));
  Step(2);
  ASSERT_GT(agent.velocity().x, 1.f);
  Vec3 f = agent.transform().forward();
  float yaw = glm::degrees(std::atan2(f.x, f.z));
  EXPECT_GT(yaw, 0.f);
  // Two steps at 90 degrees a second allow 90 * 2 / 60 = 3 degrees. Yaw is atan2(x, z), so facing
  // +z is 0 and facing +x is 90.
  EXPECT_LE(yaw, 90.f * 2 * kStep + 1e-3f) << "no faster than angularSpeed";
  // At 12 degrees a step the remaining turn of about 87 to 90 degrees needs 8 steps, so 20 steps
  // leave room to settle.
  agent.angularSpeed = 720.f;
  Step(20);
  f = agent.transform().forward();
  EXPECT_NEAR(glm::degrees(std::atan2(f.x, f.z)), 90.f, 1.f) << "facing its way after a second";
  EXPECT_NEAR(f.y, 0.f, 1e-5f);
}

TEST_F(NavAgentTest, DisabledAgentLeavesItsObjectAloneAndRejoinsWhereItStands) {
  NavMeshAgent& agent = MakeAgent(Vec3(-5, 0, -5));
  ASSERT_TRUE(agent.SetDestination(Vec3(-5, 0, 5)));
  Step(20);
  agent.setEnabled(false);
  EXPECT_FALSE(agent.hasPath());
  EXPECT_EQ(agent.velocity(), Vec3(0.f));
  EXPECT_FALSE(agent.SetDestination(Vec3(-5, 0, 5)));
  // Other code moves the object; the disabled agent neither follows nor pulls it back.
  Transform& t = agent.transform();
  // The height of 0.25 is deliberately off the surface: if the disabled agent still wrote to its
  // object, the exact comparison after 30 steps would show it.
  t.setPosition(Vec3(6, 0.25f, 6));
  Step(30);
  EXPECT_EQ(t.position(), Vec3(6, 0.25f, 6));

  // No step runs between enabling and the checks, so the agent has to be seated within this call,
  // at the object's present place and not where it was disabled.
  agent.setEnabled(true);
  EXPECT_TRUE(agent.isOnNavMesh());
  EXPECT_NEAR(t.position().x, 6.f, 1e-3f);
  EXPECT_NEAR(t.position().z, 6.f, 1e-3f);
  EXPECT_NEAR(t.position().y, 0.f, 1e-3f) << "seated on the mesh surface";
  EXPECT_FALSE(agent.hasPath()) << "the old path is gone";
  ASSERT_TRUE(agent.SetDestination(Vec3(8, 0, 8)));
  ASSERT_GE(WalkUntilArrived(agent), 0);
  EXPECT_LT(Horizontal(t.position(), Vec3(8, 0, 8)), 0.05f);
}

TEST_F(NavAgentTest, InactiveObjectIsLikeADisabledAgent) {
  NavMeshAgent& agent = MakeAgent(Vec3(-5, 0, -5));
  ASSERT_TRUE(agent.SetDestination(Vec3(-5, 0, 5)));
  Step(10);
  agent.gameObject().SetActive(false);
  agent.transform().setPosition(Vec3(7, 0, -7));
  Step(10);
  EXPECT_EQ(agent.transform().position(), Vec3(7, 0, -7));
  // An agent on an inactive object must drop out of the count although its own enabled flag was
  // not touched.
  EXPECT_EQ(nav->enabledAgentCount(), 0);
  agent.gameObject().SetActive(true);
  Step();
  EXPECT_LT(Horizontal(agent.transform().position(), Vec3(7, 0, -7)), 1e-3f);
  EXPECT_TRUE(agent.isOnNavMesh());
}

TEST_F(NavAgentTest, PlacementWaitsForTheObjectToBePositioned) {
  LogCapture log;
  // The usual set-up order: the agent is added while the object is still at the origin, inside
  // the wall; the object is placed before the first navigation step.
  GameObject& go = world.CreateObject("Late");
  auto& agent = go.AddComponent<NavMeshAgent>();
  // This spot is well clear of the wall. Seating the agent at the origin would have moved it to
  // the wall's edge, which the position check below would reveal.
  go.transform().setPosition(Vec3(-6, 0, 6));
  Step();
  EXPECT_EQ(log.CountLevel(LogLevel::Warning), 0);
  EXPECT_TRUE(agent.isOnNavMesh());
  EXPECT_LT(Horizontal(go.transform().position(), Vec3(-6, 0, 6)), 1e-3f);
}

TEST_F(NavAgentTest, MovingTheObjectWhileEnabledTeleportsTheAgent) {
  NavMeshAgent& agent = MakeAgent(Vec3(-5, 0, -5));
  ASSERT_TRUE(agent.SetDestination(Vec3(-5, 0, 5)));
  Step(10);
  // Writing to the transform between ticks is the whole teleport; no agent method is called, so
  // the system has to notice at the next step that the object is not where it left it.
  agent.transform().setPosition(Vec3(6, 0, -6));  // a teleport pad, say
  Step();
  Vec3 p = agent.transform().position();
  EXPECT_LT(Horizontal(p, Vec3(6, 0, -6)), 1e-3f) << "not pulled back to the old spot";
  EXPECT_FALSE(agent.hasPath()) << "the path from the old spot is dropped";
  Step(10);
  EXPECT_EQ(agent.transform().position(), p);
  ASSERT_TRUE(agent.SetDestination(Vec3(6, 0, 6)));
  ASSERT_GE(WalkUntilArrived(agent), 0);
}

TEST_F(NavAgentTest, OffMeshDestinationSnapsToTheNearestMeshPoint) {
  NavMeshAgent& agent = MakeAgent(Vec3(5, 0, -5));
  // Inside the wall, and beyond the floor's edge.
  ASSERT_TRUE(agent.SetDestination(Vec3(0.2f, 0, -6)));
  EXPECT_NEAR(agent.destination().x, 1.f, 0.3f);
  EXPECT_NEAR(agent.destination().z, -6.f, 0.3f);
  ASSERT_GE(WalkUntilArrived(agent), 0);
  EXPECT_LT(Horizontal(agent.transform().position(), agent.destination()), 0.05f);

  // The floor ends at x = 10 and the mesh about half a unit earlier. The point is 4.5 units out
  // and 3 up, which is still close enough to snap; the refused cases further down are much farther
  // away.
  ASSERT_TRUE(agent.SetDestination(Vec3(14, 3, -6)));
  EXPECT_NEAR(agent.destination().x, 9.5f, 0.3f);
  EXPECT_NEAR(agent.destination().y, 0.f, 1e-3f);
  ASSERT_GE(WalkUntilArrived(agent), 0);
  EXPECT_NEAR(agent.transform().position().x, 9.5f, 0.3f);
}

struct FarDestination {
  const char* name;
  Vec3 point;
};

class NavAgentFarDestination : public NavAgentTest, public testing::WithParamInterface<FarDestination> {};

TEST_P(NavAgentFarDestination, IsRefusedAndLeavesNoPath) {
  LogCapture log;
  NavMeshAgent& agent = MakeAgent(Vec3(5, 0, -5));
  ASSERT_TRUE(agent.SetDestination(Vec3(5, 0, 5)));
  Step(5);
  const Vec3 before = agent.transform().position();
  // The agent is already walking to a valid goal, so this shows that a refused request also
  // cancels the earlier path and does not leave the agent following it.
  EXPECT_FALSE(agent.SetDestination(GetParam().point));
  EXPECT_FALSE(agent.hasPath());
  EXPECT_FALSE(agent.pathPending());
  EXPECT_EQ(agent.remainingDistance(), 0.f);
  Step(30);
  // The allowance of half a unit leaves room for braking, since the agent was moving when the
  // request was refused.
  EXPECT_LT(Horizontal(agent.transform().position(), before), 0.5f) << "it stops where it is";
  EXPECT_EQ(log.CountLevel(LogLevel::Warning), 0);
}

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
// HighAbove lies over open floor, so height alone must be enough to refuse it. NaN and infinity
// must be turned down as quietly as a point that is merely far off.
INSTANTIATE_TEST_SUITE_P(Cases, NavAgentFarDestination,
                         testing::Values(FarDestination{"FarAway", Vec3(100, 0, 0)},
                                         FarDestination{"HighAbove", Vec3(5, 40, 5)},
                                         FarDestination{"NaN", Vec3(kNaN, 0, 0)},
                                         FarDestination{"Infinite", Vec3(kInf, 0, 0)}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(NavAgentTest, IsStoppedHaltsAtOnceAndResumesThePath) {
  NavMeshAgent& agent = MakeAgent(Vec3(-5, 0, -5));
  ASSERT_TRUE(agent.SetDestination(Vec3(5, 0, -5)));
  Step(40);
  ASSERT_GT(glm::length(agent.velocity()), 1.f);
  // Unlike a refused destination, this keeps the path. One step later velocity must be exactly
  // zero, so there is no gradual braking, and clearing the flag resumes without a new request.
  agent.isStopped = true;
  Step();
  const Vec3 held = agent.transform().position();
  EXPECT_EQ(agent.velocity(), Vec3(0.f));
  Step(60);
  EXPECT_EQ(agent.transform().position(), held);
  EXPECT_TRUE(agent.hasPath());
  EXPECT_GT(agent.remainingDistance(), 1.f);
  agent.isStopped = false;
  ASSERT_GE(WalkUntilArrived(agent), 0);
  EXPECT_LT(Horizontal(agent.transform().position(), Vec3(5, 0, -5)), 0.05f);
}

TEST_F(NavAgentTest, NothingMaskMeansNoWalkingUntilEverythingIsGiven) {
  // The game's order: enable the agent first, then set its areas.
  NavMeshAgent& agent = MakeAgent(Vec3(-5, 0, -5));
  // With no areas allowed the agent is still seated on the mesh, but it has nowhere it may walk,
  // so requests fail.
  agent.areaMask = NavAreas::GetAreaFromName("Nothing");
  Step();
  EXPECT_TRUE(agent.isOnNavMesh());
  EXPECT_FALSE(agent.SetDestination(Vec3(-5, 0, 5)));
  Step(30);
  EXPECT_LT(Horizontal(agent.transform().position(), Vec3(-5, 0, -5)), 1e-3f);

  agent.areaMask = NavAreas::GetAreaFromName("Everything");
  ASSERT_TRUE(agent.SetDestination(Vec3(-5, 0, 5)));
  Step(30);
  EXPECT_GT(agent.transform().position().z, -4.f);
  // Taking the areas away mid-walk stops it and drops the path.
  agent.areaMask = 0;
  // The new mask gets one step to take effect before the position is recorded; from then on the
  // agent must not move at all.
  Step();
  const Vec3 held = agent.transform().position();
  Step(30);
  EXPECT_FALSE(agent.hasPath());
  EXPECT_EQ(agent.transform().position(), held);
}

TEST_F(NavAgentTest, AgentOffTheMeshWarnsOnceAndIsSeatedWhenMovedBack) {
  LogCapture log;
  NavMeshAgent& agent = MakeAgent(Vec3(40, 0, 40), "Lost");
  Step(30);
  EXPECT_FALSE(agent.isOnNavMesh());
  EXPECT_FALSE(agent.SetDestination(Vec3(0, 0, 5)));
  EXPECT_EQ(agent.remainingDistance(), 0.f);
  EXPECT_EQ(agent.transform().position(), Vec3(40, 0, 40)) << "left where it stands";
  // Thirty steps off the mesh give one warning, not one a step. Moving to another spot off the
  // mesh, or getting back onto it, must not add a second.
  EXPECT_EQ(log.CountLevel(LogLevel::Warning), 1);
  EXPECT_EQ(log.CountContaining("'Lost'"), 1);
  agent.transform().setPosition(Vec3(41, 0, 40));
  Step(5);
  EXPECT_EQ(log.CountLevel(LogLevel::Warning), 1) << "still off, no new warning";

  agent.transform().setPosition(Vec3(-6, 0, 6));
  Step();
  EXPECT_TRUE(agent.isOnNavMesh());
  EXPECT_TRUE(agent.SetDestination(Vec3(-6, 0, 8)));
  EXPECT_EQ(log.CountLevel(LogLevel::Warning), 1);
}

TEST_F(NavAgentTest, NaNPositionIsOffTheMesh) {
  LogCapture log;
  NavMeshAgent& agent = MakeAgent(Vec3(kNaN, 0, 0));
  // NaN is not equal to itself, so a plain test for whether the object has moved would be true at
  // each step. One warning after three steps shows that this does not repeat the report.
  Step(3);
  EXPECT_FALSE(agent.isOnNavMesh());
  EXPECT_EQ(log.CountLevel(LogLevel::Warning), 1);
  EXPECT_FALSE(agent.Warp(Vec3(kNaN)));
  // Warp seats the agent straight away, with no step in between, even when its current position is
  // unusable.
  EXPECT_TRUE(agent.Warp(Vec3(3, 0, 3)));
  EXPECT_TRUE(agent.isOnNavMesh());
}

TEST_F(NavAgentTest, WarpTeleportsOrFailsLeavingEverythingAsItWas) {
  LogCapture log;
  NavMeshAgent& agent = MakeAgent(Vec3(-5, 0, -5));
  ASSERT_TRUE(agent.SetDestination(Vec3(-5, 0, 5)));
  Step(10);
  const Vec3 at = agent.transform().position();
  // A failed warp changes neither position nor path, in contrast to a refused SetDestination,
  // which drops the path.
  EXPECT_FALSE(agent.Warp(Vec3(60, 0, 0)));
  EXPECT_EQ(log.CountLevel(LogLevel::Warning), 1);
  EXPECT_EQ(agent.transform().position(), at);
  EXPECT_TRUE(agent.hasPath()) << "a failed warp keeps the walk going";
  Step();
  EXPECT_GT(agent.transform().position().z, at.z);

  // The target is one unit above the floor, and the agent must land on the surface at y = 0.
  EXPECT_TRUE(agent.Warp(Vec3(6, 1, 6)));
  EXPECT_LT(glm::length(agent.transform().position() - Vec3(6, 0, 6)), 1e-3f);
  EXPECT_FALSE(agent.hasPath());
  Step(10);
  EXPECT_LT(glm::length(agent.transform().position() - Vec3(6, 0, 6)), 1e-3f);

  agent.setEnabled(false);
  EXPECT_FALSE(agent.Warp(Vec3(3, 0, 3)));
  EXPECT_LT(glm::length(agent.transform().position() - Vec3(6, 0, 6)), 1e-3f);
}

TEST_F(NavAgentTest, NoActiveLayoutSeatsAgentsWhenOneIsActivated) {
  LogCapture log;
  nav->ClearActiveLayout();
  NavMeshAgent& agent = MakeAgent(Vec3(6, 0, 6));
  Step(5);
  EXPECT_FALSE(agent.isOnNavMesh());
  EXPECT_FALSE(agent.SetDestination(Vec3(6, 0, -6)));
  NavHit hit;
  EXPECT_FALSE(nav->SamplePosition(Vec3(6, 0, 6), 1.f, &hit));
  // Having no layout at all is a normal state and stays silent, unlike an agent that stands off an
  // active mesh.
  EXPECT_EQ(log.CountLevel(LogLevel::Warning), 0);

  // Activation itself seats the waiting agents, as the check follows without a step. The point (6,
  // 0, 6) is inside this layout's block, so both the agent and the sample have to settle for mesh
  // some way off.
  ASSERT_TRUE(nav->SetActiveLayout(kOpenLayout));
  EXPECT_TRUE(agent.isOnNavMesh());
  EXPECT_TRUE(nav->SamplePosition(Vec3(6, 0, 6), 4.f, &hit));
  // Activating an unknown id is reported and leaves the current layout in force.
  EXPECT_FALSE(nav->SetActiveLayout(99));
  EXPECT_EQ(log.CountContaining("layout 99"), 1);
  EXPECT_EQ(nav->activeLayout(), kOpenLayout);
}

TEST_F(NavAgentTest, SwitchingLayoutsReseatsAgentsWhereTheyStand) {
  NavMeshAgent& a = MakeAgent(Vec3(-5, 0, -5), "A");
  NavMeshAgent& b = MakeAgent(Vec3(2, 0, 2), "B");  // free on both layouts' floors
  ASSERT_TRUE(a.SetDestination(Vec3(5, 0, -5)));
  Step(20);
  const Vec3 aAt = a.transform().position();
  ASSERT_TRUE(nav->SetActiveLayout(kOpenLayout));
  EXPECT_TRUE(a.isOnNavMesh());
  EXPECT_TRUE(b.isOnNavMesh());
  EXPECT_FALSE(a.hasPath()) << "paths are dropped on a switch";
  Step(5);
  EXPECT_LT(Horizontal(a.transform().position(), aAt), 1e-3f);
  // The wall is gone: now the straight way is open.
  ASSERT_TRUE(a.SetDestination(Vec3(a.transform().position().x + 8, 0, a.transform().position().z)));
  Step();
  EXPECT_LT(a.remainingDistance(), 8.1f);
}

TEST_F(NavAgentTest, TimeScaleZeroFreezesAgents) {
  NavMeshAgent& agent = MakeAgent(Vec3(-5, 0, -5));
  ASSERT_TRUE(agent.SetDestination(Vec3(-5, 0, 5)));
  Step(10);
  // The world keeps ticking at scale 0, so this checks that agents follow scaled time and not the
  // number of ticks. The path survives the pause and the walk goes on afterwards.
  world.time().setTimeScale(0.f);
  const Vec3 at = agent.transform().position();
  Step(30);
  EXPECT_EQ(agent.transform().position(), at);
  world.time().setTimeScale(1.f);
  Step(10);
  EXPECT_GT(agent.transform().position().z, at.z);
}

// The pattern every roaming character uses: ask for the same point each frame and pick a new
// one once remainingDistance is within stoppingDistance.
class Roamer : public Behaviour {
 public:
  explicit Roamer(std::vector<Vec3> points) : points_(std::move(points)) {}
  // Needs a NavMeshAgent on the same object. The distance is read right after the request, so a
  // new path must not report 0 while it is being worked out, or the four points would be ticked
  // off in four frames without walking. Repeating the request must not restart the walk either.
  void Update() override {
    auto* agent = gameObject().GetComponent<NavMeshAgent>();
    if (next_ >= points_.size()) return;
    agent->SetDestination(points_[next_]);
    if (agent->remainingDistance() <= agent->stoppingDistance) ++next_;
  }
  std::size_t reached() const { return next_; }

 private:
  std::vector<Vec3> points_;
  // Index of the point being walked to, and so also the number already reached; it equals the size
  // of points_ once the list is done.
  std::size_t next_ = 0;
};

TEST_F(NavAgentTest, AskingForTheSameDestinationEveryFrameStillArrives) {
  NavMeshAgent& agent = MakeAgent(Vec3(-5, 0, -5));
  agent.stoppingDistance = 0.5f;
  std::vector<Vec3> points{Vec3(-5, 0, 5), Vec3(5, 0, -5), Vec3(7, 0, 7), Vec3(-7, 0, -8)};
  auto& roamer = agent.gameObject().AddComponent<Roamer>(points);
  for (int i = 0; i < 60 * 40 && roamer.reached() < points.size(); ++i) Step();
  EXPECT_EQ(roamer.reached(), points.size());
  // The stopping distance of 0.5 plus 0.1 of slack.
  EXPECT_LT(Horizontal(agent.transform().position(), points.back()), 0.6f);
}

// A seeker asks each frame for where its quarry stands now.
class Chaser : public Behaviour {
 public:
  explicit Chaser(Transform& quarry) : quarry_(quarry) {}
  // The goal shifts by up to 3 / 60 = 0.05 units a step, so nearly every request is a new one, and
  // replanning must not cost the agent its speed. The quarry's transform has to outlive this
  // behaviour.
  void Update() override { gameObject().GetComponent<NavMeshAgent>()->SetDestination(quarry_.position()); }

 private:
  Transform& quarry_;
};

TEST_F(NavAgentTest, ChasingAMovingTargetEveryFrameCatchesUp) {
  NavMeshAgent& quarry = MakeAgent(Vec3(5, 0, -8), "Quarry");
  quarry.speed = 3.f;
  NavMeshAgent& seeker = MakeAgent(Vec3(-5, 0, -8), "Seeker");
  seeker.speed = 6.f;
  seeker.gameObject().AddComponent<Chaser>(quarry.transform());
  ASSERT_TRUE(quarry.SetDestination(Vec3(7, 0, 8)));
  int frames = 0;
  while (frames < 60 * 20 && Horizontal(seeker.transform().position(), quarry.transform().position()) > 1.2f) {
    Step();
    ++frames;
    ASSERT_FALSE(InsideWall(seeker.transform().position()));
  }
  // The loop allows 20 seconds but 10 are expected, so a slow chase still ends with its real frame
  // count in the failure output.
  EXPECT_LT(frames, 60 * 10) << "the seeker, twice as fast, goes round the wall and catches up";
}

TEST_F(NavAgentTest, ManyAgentsBeyondTheFirstCrowdSizeAllWalk) {
  // The crowd starts with room for 32; the rest join while the first ones are on their way.
  std::vector<NavMeshAgent*> agents;
  std::vector<float> startZ;
  auto add = [&](int from, int to) {
    for (int i = from; i < to; ++i) {
      // Lays the agents out in rows of 8: i = 39 gives column 7 and row 4, so x = -0.6 and z = 2.
      // That column is 0.1 from the wall's face at -0.5, so seating may shift it, and the start
      // position is therefore read after the step.
      float x = -9.f + (i % 8) * 1.2f, z = -8.f + (i / 8) * 2.5f;
      agents.push_back(&MakeAgent(Vec3(x, 0, z)));
    }
    Step();
    for (int i = from; i < to; ++i) {
      ASSERT_TRUE(agents[i]->isOnNavMesh());
      startZ.push_back(agents[i]->transform().position().z);
      ASSERT_TRUE(agents[i]->SetDestination(agents[i]->transform().position() + Vec3(0, 0, 1.5f)));
    }
  };
  add(0, 30);
  Step(5);
  add(30, 40);
  ASSERT_EQ(nav->enabledAgentCount(), 40);
  Step(120);
  for (std::size_t i = 0; i < agents.size(); ++i) {
    EXPECT_GT(agents[i]->transform().position().z, startZ[i] + 0.5f) << "agent " << i;
    // The goals are 1.5 units away and two seconds is ample, so this also relies on a path being
    // kept after arrival.
    EXPECT_TRUE(agents[i]->hasPath()) << "agent " << i;
  }
}

TEST_F(NavAgentTest, DestroyingAWalkerMidWayLeavesTheOthersWalking) {
  NavMeshAgent& a = MakeAgent(Vec3(-5, 0, -5), "A");
  NavMeshAgent& b = MakeAgent(Vec3(-7, 0, -5), "B");
  ASSERT_TRUE(a.SetDestination(Vec3(-5, 0, 5)));
  ASSERT_TRUE(b.SetDestination(Vec3(-7, 0, 5)));
  Step(10);
  // The reference a must not be used from here on. The step that follows lets the removal take
  // effect before agents are counted.
  world.Destroy(a.gameObject());
  Step();
  EXPECT_EQ(nav->enabledAgentCount(), 1);
  ASSERT_GE(WalkUntilArrived(b), 0);
  EXPECT_LT(Horizontal(b.transform().position(), Vec3(-7, 0, 5)), 0.05f);
}

TEST_F(NavAgentTest, SceneDataSetsTheAgentByFieldName) {
  NavMeshAgent& agent = MakeAgent(Vec3(-5, 0, -5));
  const FieldTable* table = agent.fields();
  ASSERT_NE(table, nullptr);
  // Scene data finds these fields by their text, so renaming one breaks existing data even though
  // the code still compiles.
  for (const char* name : {"speed", "acceleration", "angularSpeed", "stoppingDistance", "radius", "height",
                           "baseOffset", "isStopped", "autoTraverseOffMeshLink", "autoRepath", "areaMask"})
    EXPECT_NE(table->Find(name), nullptr) << name;
  // Values arrive as double or 64-bit integer and are converted to the field's own type. A
  // read-only entry such as remainingDistance can be found, but its setter returns false.
  EXPECT_TRUE(table->Find("speed")->set(agent, FieldValue(8.0)));
  EXPECT_TRUE(table->Find("areaMask")->set(agent, FieldValue(std::int64_t{0})));
  EXPECT_EQ(agent.speed, 8.f);
  EXPECT_EQ(agent.areaMask, 0);
  EXPECT_FALSE(table->Find("remainingDistance")->set(agent, FieldValue(1.0))) << "read only";
}

// Same inputs, same motion: two worlds run side by side stay identical to the bit.
TEST(NavDeterminism, SameInputsGiveTheSameMotion) {
  // Each run builds a new World, so agents, crowd and random numbers start from the same state;
  // anything shared between runs would defeat the comparison.
  auto run = [] {
    World world;
    NavSystem& nav = world.System<NavSystem>();
    nav.AddLayout(kWallLayout, WallLayout());
    nav.SetActiveLayout(kWallLayout);
    std::vector<NavMeshAgent*> agents;
    for (int i = 0; i < 6; ++i) {
      GameObject& go = world.CreateObject("A");
      go.transform().setPosition(Vec3(-8.f + i, 0, -6.f + (i % 3)));
      auto& agent = go.AddComponent<NavMeshAgent>();
      agent.speed = 5.f + i;
      agents.push_back(&agent);
    }
    std::vector<Vec3> trace;
    for (int f = 0; f < 400; ++f) {
      // New goals are drawn at frames 0, 100, 200 and 300. The agents share one random source, so
      // they have to be visited in the same order each time.
      if (f % 100 == 0)
        for (std::size_t i = 0; i < agents.size(); ++i) {
          NavHit hit;
          nav.RandomReachablePoint(agents[i]->transform().position(), world.random(), &hit);
          agents[i]->SetDestination(hit.position);
        }
      world.Tick(kStep);
      for (NavMeshAgent* a : agents) trace.push_back(a->transform().position());
    }
    return trace;
  };
  std::vector<Vec3> first = run(), second = run();
  ASSERT_EQ(first.size(), second.size());
  // Exact equality is intended, with no tolerance. Each frame adds six samples, so sample 1000 is
  // agent 4 at frame 166, and stopping at the first mismatch shows where the runs part.
  for (std::size_t i = 0; i < first.size(); ++i) ASSERT_EQ(first[i], second[i]) << "at sample " << i;
  EXPECT_NE(first.front(), first.back());
}

}  // namespace
