// Setting up for the role (tags, navigation, looks), the AI role's roaming to random points
// inside the arena bounds, switching the agent off at the end of a match, and the reset.
#include <set>

#include "tests/actors/player_fixture.h"

namespace player_test {
namespace {

using PlayerRoles = PlayerWorld;

TEST_F(PlayerRoles, BeforeTheFirstFrameTheCharacterIsTheInstanceAndCopiesItsSpeedIntoTheAgent) {
  EXPECT_EQ(Player::instanc, player);
  EXPECT_EQ(agent->speed, 10.f);
  EXPECT_FALSE(player->joyin);
  EXPECT_FLOAT_EQ(player->startHeight(), kFeetY);
  EXPECT_FALSE(player->playerplay);
}

TEST_F(PlayerRoles, HideRoleIsTaggedPlayerWithoutNavigation) {
  player->IsOver = true;
  Hide();
  EXPECT_EQ(playerObject->tag(), "Player");
  EXPECT_FALSE(agent->enabled());
  EXPECT_FALSE(agent->autoTraverseOffMeshLink);
  EXPECT_FALSE(agent->autoRepath);
  EXPECT_EQ(agent->areaMask, NavAreas::GetAreaFromName("Nothing"));
  EXPECT_TRUE(player->playerplay);
  EXPECT_FALSE(player->IsOver);
  EXPECT_EQ(body->sharedMaterial(), ownLook);
  EXPECT_FALSE(player->playerTarget->activeSelf());
}

TEST_F(PlayerRoles, AIRoleIsTaggedEnemyAndRoamsWithinTheLevelsBounds) {
  player->IsOver = true;
  Seek();
  EXPECT_EQ(playerObject->tag(), "Enemy");
  EXPECT_TRUE(agent->enabled());
  EXPECT_FALSE(agent->isStopped);
  EXPECT_EQ(agent->speed, 8.f);
  EXPECT_TRUE(agent->autoTraverseOffMeshLink);
  EXPECT_TRUE(agent->autoRepath);
  EXPECT_EQ(agent->areaMask, NavAreas::GetAreaFromName("Everything"));
  EXPECT_TRUE(player->playerplay);
  EXPECT_FALSE(player->IsOver);
  EXPECT_EQ(body->sharedMaterial(), aiLook);
  EXPECT_TRUE(player->playerTarget->activeSelf());
  EXPECT_EQ(player->minX, -10);
  EXPECT_EQ(player->maxX, 10);
  EXPECT_EQ(player->minZ, -8);
  EXPECT_EQ(player->maxZ, 6);
}

TEST_F(PlayerRoles, TheAIRoleNeedsAnAgent) {
  world.Destroy(*agent);
  Step();
  player->player_state = SelctPlayer::AIPLAYER;
  // The agent was found before the first frame and is gone: nothing of the role is set up.
  player->Agent();
  EXPECT_EQ(playerObject->tag(), "Untagged");
  EXPECT_FALSE(player->playerplay);
}

// With a stopping distance longer than any path, every frame counts as arrived: the target is
// cleared in the frame it is taken and a new point is drawn in the next, one draw a frame.
struct BoundsCase {
  const char* name;
  int minX, maxX, minZ, maxZ;
};
void PrintTo(const BoundsCase& c, std::ostream* os) { *os << c.name; }

class PlayerRoamingBounds : public PlayerWorld, public testing::WithParamInterface<BoundsCase> {};

TEST_P(PlayerRoamingBounds, EveryTargetIsAWholePointOnTheGroundInsideTheBoundsMaxExcluded) {
  const BoundsCase& c = GetParam();
  placement->minX = c.minX;
  placement->maxX = c.maxX;
  placement->minZ = c.minZ;
  placement->maxZ = c.maxZ;
  Seek();
  agent->stoppingDistance = 1000.f;
  std::set<int> xs, zs;
  for (int i = 0; i < 400; ++i) {
    Step();
    const Vec3 p = player->playerTarget->transform().position();
    ASSERT_EQ(p.y, 0.f);
    ASSERT_EQ(p.x, std::floor(p.x));
    ASSERT_EQ(p.z, std::floor(p.z));
    xs.insert(int(p.x));
    zs.insert(int(p.z));
  }
  EXPECT_EQ(*xs.begin(), c.minX);
  EXPECT_EQ(*xs.rbegin(), std::max(c.minX, c.maxX - 1));
  EXPECT_EQ(*zs.begin(), c.minZ);
  EXPECT_EQ(*zs.rbegin(), std::max(c.minZ, c.maxZ - 1));
  EXPECT_EQ(player->currentTarget(), nullptr);  // arrived in the last frame: cleared
}

INSTANTIATE_TEST_SUITE_P(Table, PlayerRoamingBounds,
                         testing::Values(BoundsCase{"Arena", -10, 10, -8, 6},
                                         BoundsCase{"TwoByTwo", 3, 5, -2, 0},
                                         BoundsCase{"Degenerate", 4, 4, 7, 2}),
                         [](const testing::TestParamInfo<BoundsCase>& info) { return std::string(info.param.name); });

TEST_F(PlayerRoles, TheAIRoleWalksToItsTargetAndDrawsANewOneOnArrival) {
  Seek();
  agent->speed = 20.f;
  agent->stoppingDistance = 0.5f;
  Step();
  ASSERT_EQ(player->currentTarget(), player->playerTarget.get());
  const Vec3 first = player->playerTarget->transform().position();
  EXPECT_EQ(animator->GetCurrentStateName(), "RunPlayer");
  int frames = 0;
  while (player->playerTarget->transform().position() == first && frames < Frames(10.f)) {
    Step();
    ++frames;
  }
  ASSERT_LT(frames, Frames(10.f)) << "never arrived";
  // It arrived within the stopping distance (plus one frame's run) of the first point.
  const Vec3 at = Position();
  EXPECT_LT(glm::length(Vec2(at.x - first.x, at.z - first.z)), 0.5f + 20.f / 60.f + 0.05f);
}

TEST_F(PlayerRoles, RoamingWaitsForTheClockAndForPlay) {
  Seek();
  timer->gametime = false;
  Step(10);
  EXPECT_EQ(player->currentTarget(), nullptr);
  EXPECT_EQ(player->playerTarget->transform().position(), Vec3(0.f));
  timer->gametime = true;
  player->playerplay = false;
  Step(10);
  EXPECT_EQ(player->currentTarget(), nullptr);
  player->playerplay = true;
  Step();
  EXPECT_NE(player->currentTarget(), nullptr);
}

TEST_F(PlayerRoles, TheEndOfAMatchSwitchesTheAgentOffAndHidesTheTarget) {
  Seek();
  Step(5);
  player->NVmeshOnOffPlayer();
  EXPECT_FALSE(agent->enabled());
  EXPECT_TRUE(agent->isStopped);
  EXPECT_EQ(agent->speed, 0.f);
  EXPECT_FALSE(agent->autoTraverseOffMeshLink);
  EXPECT_FALSE(agent->autoRepath);
  EXPECT_EQ(agent->areaMask, NavAreas::GetAreaFromName("Nothing"));
  EXPECT_FALSE(player->playerTarget->activeSelf());
  // Still in play with the clock running, but without an agent: it idles.
  Step();
  EXPECT_EQ(animator->GetCurrentStateName(), "Idel");
}

// The seekers take a hider whose agent speed is 0 for one already caught. A seek match's end
// leaves the character's agent at 0; the hide matches after it must still find it free.
TEST_F(PlayerRoles, AnAiSeekerHuntsTheCharacterInAHideMatchAlsoAfterASeekMatch) {
  for (bool seekMatchBefore : {false, true}) {
    SCOPED_TRACE(seekMatchBefore ? "after a seek match" : "in the first match");
    if (seekMatchBefore) {
      Seek();
      Step(5);
      player->NVmeshOnOffPlayer();
      player->playerplay = false;
    }
    Hide();
    playerObject->transform().setPosition({0.f, kFeetY, 0.f});

    GameObject& hunter = world.CreateObject("Hunter");
    hunter.SetActive(false);
    hunter.transform().setPosition({3.f, kFeetY, 0.f});
    hunter.AddComponent<NavMeshAgent>().setEnabled(false);
    auto& ai = hunter.AddComponent<Enenmy>();
    ai.timer = timer;
    ai.speed = 20;
    hunter.SetActive(true);
    Step();
    ai.playerState = Seeker::EnemyPlayer::ENENMY;
    ai.Agent();
    Step();
    EXPECT_EQ(ai.folloTarget.get(), playerObject);
    world.Destroy(hunter);
    Step();
  }
}

TEST_F(PlayerRoles, AnInactiveCharacterIgnoresTheAgentSwitches) {
  Seek();
  playerObject->SetActive(false);
  player->NVmeshOnOffPlayer();
  EXPECT_TRUE(player->playerTarget->activeSelf());
  player->playerTarget->SetActive(false);
  player->NVmeshOn();
  EXPECT_FALSE(player->playerTarget->activeSelf());
}

TEST_F(PlayerRoles, NVmeshOnOffPlayerHidesTheTargetAlsoWhenTheAgentIsOff) {
  Hide();
  player->playerTarget->SetActive(true);
  player->NVmeshOnOffPlayer();
  EXPECT_FALSE(player->playerTarget->activeSelf());
  EXPECT_FALSE(agent->isStopped);  // a disabled agent is left as it was
}

TEST_F(PlayerRoles, ActivePlayerWakesTheCharacterAndReturnsItToIdle) {
  Hide();
  player->joyin = true;
  Step();
  ASSERT_EQ(animator->GetCurrentStateName(), "RunPlayer");
  playerObject->SetActive(false);
  player->Dust->Play();
  player->ActivePlayer();
  EXPECT_TRUE(playerObject->activeSelf());
  // The animator was reset to its entry state by the deactivation: already idle, no trigger.
  EXPECT_TRUE(player->Dust->isPlaying());
  animator->Play("RunPlayer");
  player->ActivePlayer();
  EXPECT_FALSE(player->Dust->isPlaying());
  EXPECT_TRUE(animator->IsTriggerSet("Idel"));
}

struct FreezeCase {
  const char* name;
  float agentSpeed;
  bool stopped;
  const char* state;
  bool targetCleared;
};
void PrintTo(const FreezeCase& c, std::ostream* os) { *os << c.name; }

class PlayerRemoveFrezeAgent : public PlayerWorld, public testing::WithParamInterface<FreezeCase> {};

TEST_P(PlayerRemoveFrezeAgent, StopsAFrozenAgentOrWalksOn) {
  const FreezeCase& c = GetParam();
  Seek();
  Step();
  ASSERT_NE(player->currentTarget(), nullptr);
  agent->speed = c.agentSpeed;
  agent->isStopped = !c.stopped;
  // As an animation event calls it, by name.
  ASSERT_TRUE(world.SendMessage("Player", "RemoveFrezeAgent", ""));
  EXPECT_EQ(agent->isStopped, c.stopped);
  EXPECT_EQ(player->currentTarget() == nullptr, c.targetCleared);
  EXPECT_TRUE(animator->IsTriggerSet(c.state) || animator->GetCurrentStateName() == c.state);
}

INSTANTIATE_TEST_SUITE_P(Table, PlayerRemoveFrezeAgent,
                         testing::Values(FreezeCase{"Frozen", 0.f, true, "Idle", true},
                                         FreezeCase{"Negative", -1.f, true, "Idle", true},
                                         FreezeCase{"Moving", 8.f, false, "RunPlayer", false}),
                         [](const testing::TestParamInfo<FreezeCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace player_test
