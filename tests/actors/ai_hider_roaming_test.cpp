// AI hiders: putting them in and out of play, roaming to random points, fleeing from the seeker
// in play to portals and random points in turn, giving up destinations near the seeker, and
// the animator states they stand in.
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <string>
#include <vector>

#include "engine/nav/nav_mesh.h"
#include "tests/actors/hider_world.h"

namespace {

using namespace hider_test;

// What the hider heads for after a frame: "portal <name>", "point" (the marker) or "none".
std::string Heading(const AiMovement& hider) {
  if (!hider.Target) return "none";
  if (hider.Target.get() == hider.playerTarget.get()) return "point";
  return "portal " + hider.Target->name();
}

bool Within(Vec3 p, int minX, int maxX, int minZ, int maxZ) {
  return p.x >= minX && p.x <= maxX - 1 && p.z >= minZ && p.z <= maxZ - 1 && p.y == 0.f;
}

// ---- in and out of play ----

TEST_F(HiderWorld, NVmeshOnPutsTheHiderInPlayAndNVmeshOnOffStopsIt) {
  SetBounds(-7, 8, -5, 6);
  hider->IsOverAi = true;
  hider->NVmeshOn();
  EXPECT_TRUE(agent->enabled());
  EXPECT_FALSE(agent->isStopped);
  EXPECT_EQ(agent->speed, 8.f);
  EXPECT_TRUE(agent->autoTraverseOffMeshLink);
  EXPECT_TRUE(agent->autoRepath);
  EXPECT_EQ(agent->areaMask, NavAreas::GetAreaFromName("Everything"));
  EXPECT_TRUE(hider->playerTarget->activeSelf());
  EXPECT_TRUE(hider->playerdie);
  EXPECT_FALSE(hider->IsOverAi);
  EXPECT_EQ((std::array{hider->minX, hider->maxX, hider->minZ, hider->maxZ}), (std::array{-7, 8, -5, 6}));

  hider->NVmeshOnOff();
  EXPECT_TRUE(agent->isStopped);
  EXPECT_FALSE(agent->enabled());
  EXPECT_EQ(agent->speed, 0.f);
  EXPECT_FALSE(agent->autoTraverseOffMeshLink);
  EXPECT_FALSE(agent->autoRepath);
  EXPECT_EQ(agent->areaMask, NavAreas::GetAreaFromName("Nothing"));
  EXPECT_FALSE(hider->playerTarget->activeSelf());
  EXPECT_TRUE(hider->playerdie) << "the end sequences clear it themselves";
}

TEST_F(HiderWorld, AnInactiveHiderIsNeitherPutInPlayNorStopped) {
  hiderObject->SetActive(false);
  hider->NVmeshOn();
  EXPECT_FALSE(hider->playerdie);
  EXPECT_FALSE(agent->enabled());
  EXPECT_FALSE(hider->playerTarget->activeSelf());

  hiderObject->SetActive(true);
  hider->NVmeshOn();
  hiderObject->SetActive(false);
  hider->NVmeshOnOff();
  EXPECT_EQ(agent->speed, 8.f);
  EXPECT_TRUE(hider->playerTarget->activeSelf());
}

TEST_F(HiderWorld, TheResetReactivatesTheHiderThatStartedLast) {
  ASSERT_EQ(AiMovement::instance, hider);
  hiderObject->SetActive(false);
  AiMovement::instance->ActivAiPlayer();
  EXPECT_TRUE(hiderObject->activeSelf());
  AiMovement::instance->ActivAiPlayer();
  EXPECT_TRUE(hiderObject->activeSelf());
}

// The seeker the hider runs from is the game manager's Enemy_Player (the seeker the shop
// selected); without a game manager it is the scene's own `Enemy`.
struct SeekerCase {
  const char* what;
  bool withManager;
  const char* fleesFrom;
};

class SeekerInPlay : public HiderWorld, public testing::WithParamInterface<SeekerCase> {};

TEST_P(SeekerInPlay, TheHiderFleesFromTheSeekerInPlay) {
  GameObject& sceneSeeker = world.CreateObject("SceneSeeker");
  hider->Enemy = &sceneSeeker;
  // The seeker it should run from stands near, the other one far.
  const bool shopSeeker = GetParam().withManager;
  sceneSeeker.transform().setPosition(shopSeeker ? Vec3(100.f, 0.f, 100.f) : Vec3(5.f, 0.f, 0.f));
  SeekerAt(shopSeeker ? Vec3(5.f, 0.f, 0.f) : Vec3(100.f, 0.f, 100.f));
  SetBounds(-28, -25, -28, -25);
  Portal("Portal", {0.f, 0.f, -25.f});
  if (!shopSeeker) GameManagerH::instanc = nullptr;

  Play();
  ASSERT_TRUE(hider->Enemy);
  EXPECT_EQ(hider->Enemy->name(), GetParam().fleesFrom);
  Step();
  EXPECT_EQ(Heading(*hider), "portal Portal");
}

INSTANTIATE_TEST_SUITE_P(Hiders, SeekerInPlay,
                         testing::Values(SeekerCase{"ShopSeeker", true, "Seeker"},
                                         SeekerCase{"SceneSeeker", false, "SceneSeeker"}),
                         [](const auto& info) { return std::string(info.param.what); });

// ---- choosing destinations ----

// The seeker counts as near strictly below 20 units.
struct DistanceCase {
  float distance;
  const char* heading;
  bool nearFlag;
};

class SeekerDistance : public HiderWorld, public testing::WithParamInterface<DistanceCase> {};

TEST_P(SeekerDistance, NearMeansStrictlyLessThanTwentyUnits) {
  SetBounds(-28, -25, -28, -25);  // every random point lies far from the seeker
  Portal("Portal", {0.f, 0.f, -25.f});
  SeekerAt({GetParam().distance, 0.f, 0.f});
  Play();
  Step();
  EXPECT_EQ(Heading(*hider), GetParam().heading);
  EXPECT_EQ(hider->IsNearEnemy, GetParam().nearFlag);
  if (HeadsForMarker()) {
    EXPECT_TRUE(Within(Marker(), -28, -25, -28, -25)) << Marker().x << ", " << Marker().z;
  }
}

INSTANTIATE_TEST_SUITE_P(Hiders, SeekerDistance,
                         testing::Values(DistanceCase{5.f, "portal Portal", true},
                                         DistanceCase{19.99f, "portal Portal", true},
                                         DistanceCase{20.f, "point", false},
                                         DistanceCase{26.f, "point", false}),
                         [](const auto& info) {
                           return "At" + std::to_string(static_cast<int>(info.param.distance * 100.f)) + "cm";
                         });

TEST_F(HiderWorld, NearTheSeekerSuccessiveChoicesAlternatePortalAndRandomPoint) {
  SetBounds(-28, -25, -28, -25);
  Portal("Portal", {0.f, 0.f, -25.f});
  SeekerAt({5.f, 0.f, 0.f});
  Play();

  std::vector<std::string> choices;
  for (int i = 0; i < 4; ++i) {
    Step();
    choices.push_back(Heading(*hider));
    hider->Target = nullptr;  // as an arrival would
  }
  EXPECT_EQ(choices, (std::vector<std::string>{"portal Portal", "point", "portal Portal", "point"}));

  // Far from the seeker the alternation starts again: the next near choice is a portal.
  Step();
  hider->Target = nullptr;
  ASSERT_TRUE(hider->IsNearEnemy);
  SeekerAt({100.f, 0.f, 100.f});
  Step();
  EXPECT_EQ(Heading(*hider), "point");
  EXPECT_FALSE(hider->IsNearEnemy);
  hider->Target = nullptr;
  SeekerAt({5.f, 0.f, 0.f});
  Step();
  EXPECT_EQ(Heading(*hider), "portal Portal");
}

TEST_F(HiderWorld, APortalIsDrawnUniformlyFromTheLevelsPortals) {
  SetBounds(-28, -25, -28, -25);
  for (int i = 0; i < 3; ++i) Portal("Portal" + std::to_string(i), {-20.f + 10.f * float(i), 0.f, -25.f});
  SeekerAt({5.f, 0.f, 0.f});
  Play();
  std::map<std::string, int> drawn;
  for (int i = 0; i < 300; ++i) {
    hider->Target = nullptr;
    hider->IsNearEnemy = false;
    hiderObject->transform().setPosition(Vec3(0.f));  // never far from the seeker, never arrived
    Step();
    ++drawn[Heading(*hider)];
  }
  ASSERT_EQ(drawn.size(), 3u);
  for (const auto& [heading, count] : drawn) EXPECT_GT(count, 60) << heading;
}

TEST_F(HiderWorld, WithoutPortalsAFleeingHiderTakesRandomPoints) {
  SetBounds(-28, -25, -28, -25);
  SeekerAt({5.f, 0.f, 0.f});
  Play();
  Step();
  EXPECT_EQ(Heading(*hider), "point");
  EXPECT_TRUE(hider->IsNearEnemy);
  hider->Target = nullptr;
  Step();
  EXPECT_EQ(Heading(*hider), "point");
  EXPECT_FALSE(hider->IsNearEnemy);
}

TEST_F(HiderWorld, ARandomPointNearTheSeekerIsDroppedInTheFrameItIsTaken) {
  SeekerAt({25.f, 0.f, 0.f});   // 25 units from the hider: no flight
  SetBounds(23, 28, -2, 3);     // but every random point lies within 20 units of the seeker
  Play();
  for (int i = 0; i < 5; ++i) {
    Step();
    EXPECT_EQ(Heading(*hider), "none") << "frame " << i;
    EXPECT_TRUE(Within(Marker(), 23, 28, -2, 3));
    EXPECT_FALSE(hider->IsNearEnemy);
  }
  // The first point 20 units or more from the seeker is kept.
  hider->minX = -28, hider->maxX = -25, hider->minZ = -28, hider->maxZ = -25;
  Step();
  EXPECT_EQ(Heading(*hider), "point");
}

TEST_F(HiderWorld, WhileTheMarkerLiesNearTheSeekerPortalChoicesAreDroppedToo) {
  Portal("Portal", {0.f, 0.f, -25.f});
  SeekerAt({5.f, 0.f, 0.f});
  SetBounds(3, 8, -2, 3);  // random points near the seeker
  hider->playerTarget->transform().setPosition({5.f, 0.f, 1.f});
  Play();
  std::vector<bool> nearFlags;
  for (int i = 0; i < 4; ++i) {
    Step();
    EXPECT_EQ(Heading(*hider), "none") << "frame " << i;
    nearFlags.push_back(hider->IsNearEnemy);
  }
  EXPECT_EQ(nearFlags, (std::vector<bool>{true, false, true, false}));

  // Once a random point far from the seeker is taken, the next portal choice holds.
  hider->minX = -28, hider->maxX = -25, hider->minZ = -28, hider->maxZ = -25;
  Step();
  EXPECT_EQ(Heading(*hider), "none") << "a portal, given up: the marker still lies near the seeker";
  Step();
  EXPECT_EQ(Heading(*hider), "point");
  hider->Target = nullptr;
  Step();
  EXPECT_EQ(Heading(*hider), "portal Portal");
}

TEST_F(HiderWorld, TheHiderRunsToItsPointAndChoosesANewOneOnArrival) {
  SetBounds(6, 7, 4, 5);  // the one point (6, 0, 4)
  Play();
  Step();
  ASSERT_EQ(Heading(*hider), "point");
  EXPECT_EQ(Marker(), Vec3(6.f, 0.f, 4.f));
  int frames = 1;
  while (hider->Target && frames < Frames(3.f)) {
    Step();
    ++frames;
  }
  EXPECT_EQ(Heading(*hider), "none") << "arrived within " << frames << " frames";
  const Vec3 here = hiderObject->transform().position();
  EXPECT_LE(glm::distance(Vec2(here.x, here.z), Vec2(6.f, 4.f)), agent->stoppingDistance + 0.05f);
  hider->minX = -6, hider->maxX = -5;
  Step();
  EXPECT_EQ(Heading(*hider), "point");
  EXPECT_EQ(Marker(), Vec3(-6.f, 0.f, 4.f));
}

// ---- animator states ----

struct StateCase {
  const char* what;
  bool clock;
  bool inPlay;
  bool agentOn;
  const char* state;
  bool choosesDestination;
};

class HiderState : public HiderWorld, public testing::WithParamInterface<StateCase> {};

TEST_P(HiderState, TheHiderStandsOrRunsAsItsPlayAndAgentAllow) {
  SetBounds(-28, -25, -28, -25);
  Play();
  timer->gametime = false;
  animator->SetTrigger("RunAi");
  Step();
  ASSERT_EQ(State(), "RunAi");

  const StateCase& c = GetParam();
  timer->gametime = c.clock;
  hider->playerdie = c.inPlay;
  agent->setEnabled(c.agentOn);
  Step(2);
  EXPECT_EQ(State(), c.state);
  EXPECT_EQ(hider->Target.get() != nullptr, c.choosesDestination);
}

INSTANTIATE_TEST_SUITE_P(Hiders, HiderState,
                         testing::Values(StateCase{"Roaming", true, true, true, "RunAi", true},
                                         StateCase{"OutOfPlay", true, false, true, "Idle", false},
                                         StateCase{"AgentOff", true, true, false, "Idle", false},
                                         StateCase{"ClockStoppedAgentOn", false, true, true, "RunAi", false},
                                         StateCase{"ClockStoppedAgentOff", false, true, false, "Idle", false}),
                         [](const auto& info) { return std::string(info.param.what); });

}  // namespace
