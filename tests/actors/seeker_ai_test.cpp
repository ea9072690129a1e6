// The AI-driven seeker: set-up per driver, the clock gate and the kill trigger's switch, the
// patrol, the search and chase, the attack latch, the off-screen indicator, the end-of-match
// calls, and where the boss level's twin differs.
#include <algorithm>
#include <cmath>
#include <set>
#include <utility>

#include "tests/actors/seeker_fixture.h"

namespace seeker_test {
namespace {

// Compares with the nearest whole number within 1e-5, on either side and for either sign:
// -2.999998 passes, 3.4 is 0.4 away and fails.
bool IsWhole(float v) { return std::fabs(v - std::round(v)) < 1e-5f; }

// ---- start and set-up ----

TEST_F(SeekerWorld, BeforeItsFirstFrameItRegistersAndSwitchesTheKillTriggerOff) {
  EXPECT_EQ(Enenmy::Instanc, seeker);
  EXPECT_FALSE(seeker->trigger->activeSelf());
  EXPECT_EQ(animator().speed, 1.f);
  EXPECT_EQ(seeker->radius, 5.f);
  EXPECT_EQ(seeker->powerTime, 7.f);
  EXPECT_EQ(seeker->gravity, -10.f);
  EXPECT_TRUE(seeker->TargetList.empty());
}

TEST_F(SeekerWorld, AiSetUpTagsEnemyEnablesTheAgentAtTheSeekersSpeedAndCopiesTheBounds) {
  // Set before Agent(), because the set-up copies the seeker's speed to the agent at the moment of
  // the call; the check on 14 below depends on this order.
  seeker->speed = 14;
  seeker->playerState = Seeker::EnemyPlayer::ENENMY;
  seeker->Agent();
  EXPECT_EQ(seekerObject->tag(), "Enemy");
  ASSERT_TRUE(agent()->enabled());
  EXPECT_FALSE(agent()->isStopped);
  EXPECT_EQ(agent()->speed, 14.f);
  EXPECT_EQ(agent()->areaMask, NavAreas::GetAreaFromName("Everything"));
  EXPECT_TRUE(agent()->autoRepath);
  EXPECT_TRUE(agent()->autoTraverseOffMeshLink);
  // The order is minX, maxX, minZ, maxZ. The upper bounds are exclusive, so with 7 and 6 here the
  // patrol test accepts x up to 6 and z up to 5.
  EXPECT_EQ(std::vector<int>({seeker->minX, seeker->maxX, seeker->minZ, seeker->maxZ}),
            std::vector<int>({-6, 7, -5, 6}));
}

TEST_F(SeekerWorld, UserSetUpTagsPlayerAndSwitchesTheAgentOff) {
  // Starts as the AI's seeker, so that the tag, the agent and its mask are checked after a change
  // of driver and not on a seeker that was never set up.
  AiDriven();
  seeker->playerState = Seeker::EnemyPlayer::PLAYER;
  seeker->Agent();
  EXPECT_EQ(seekerObject->tag(), "Player");
  EXPECT_FALSE(agent()->enabled());
  EXPECT_EQ(agent()->areaMask, NavAreas::GetAreaFromName("Nothing"));
  EXPECT_FALSE(agent()->autoRepath);
  EXPECT_FALSE(agent()->autoTraverseOffMeshLink);
}

// ---- the clock gate and the kill trigger ----

struct GateCase {
  const char* name;
  bool gametime;
  bool playTime;
  bool triggerBefore;
  bool triggerAfter;
  bool seekerActs;  // searches and patrols this frame
};

// The rule behind the table: with gametime off the trigger goes off, whatever playTime says. With
// both on, the countdown leaves the trigger as it was. With gametime alone the trigger goes on,
// and only then does the seeker act.
class SeekerGate : public SeekerWorld, public testing::WithParamInterface<GateCase> {};

TEST_P(SeekerGate, TheClockDecidesWhetherTheSeekerActsAndWhetherItsKillTriggerIsOn) {
  const GateCase& c = GetParam();
  AiDriven();
  const Vec3 patrolBefore = seeker->EnemyTarget->transform().position();
  // Forced to a known state before the step. The countdown must keep both on and off, so one
  // starting state could not tell "left alone" from "switched".
  seeker->trigger->SetActive(c.triggerBefore);
  timer->gametime = c.gametime;
  timer->playTime = c.playTime;
  Step();
  EXPECT_EQ(seeker->trigger->activeSelf(), c.triggerAfter);
  // Compares two truth values, so the row also fails when the seeker patrols although it should
  // wait.
  EXPECT_EQ(seeker->patrolTarget() != nullptr, c.seekerActs);
  EXPECT_EQ(State() == "Walk", c.seekerActs);
  if (!c.seekerActs) {
    EXPECT_EQ(seeker->EnemyTarget->transform().position(), patrolBefore);
    EXPECT_LT(Flat(Position(), Vec3(0.f)), 1e-4f);
  }
}

// The names become part of the test names, where GoogleTest accepts only letters, digits and
// underscores, and each must be unique within the suite.
INSTANTIATE_TEST_SUITE_P(
    Clock, SeekerGate,
    testing::Values(GateCase{"BeforeTheMatchOffStaysOff", false, false, false, false, false},
                    GateCase{"AfterTheMatchOnGoesOff", false, false, true, false, false},
                    GateCase{"CountdownOffStaysOff", true, true, false, false, false},
                    GateCase{"CountdownOnStaysOn", true, true, true, true, false},
                    GateCase{"ClockRunsOffGoesOn", true, false, false, true, true},
                    GateCase{"ClockRunsOnStaysOn", true, false, true, true, true},
                    GateCase{"CountdownFlagAloneOnGoesOff", false, true, true, false, false}),
    [](const testing::TestParamInfo<GateCase>& info) { return info.param.name; });

TEST_F(SeekerWorld, ThroughACountdownItWaitsAndItsTriggerFollowsTheClockFrameByFrame) {
  AiDriven();
  // Three units away is inside the search radius of 5, so the missing target during the countdown
  // is due to the clock and not to the distance. The same hider is taken in the first frame after
  // it.
  AddHider({3.f, 0.f, 0.f});
  Countdown();
  StepSeconds(3.f);
  EXPECT_FALSE(seeker->trigger->activeSelf());
  EXPECT_EQ(seeker->folloTarget, nullptr);
  EXPECT_LT(Flat(Position(), Vec3(0.f)), 1e-4f);

  RunClock();  // the countdown's end
  Step();
  EXPECT_TRUE(seeker->trigger->activeSelf());
  EXPECT_EQ(seeker->folloTarget, hiders[0]);
  StepSeconds(1.f);
  EXPECT_TRUE(seeker->trigger->activeSelf());

  StopClock();
  Step();
  EXPECT_FALSE(seeker->trigger->activeSelf());
}

// ---- patrol ----

TEST_F(SeekerWorld, PatrolPointsAreWholeNumbersInsideTheBoundsAndANewOneComesOnArrival) {
  AiDriven();
  RunClock();
  std::vector<Vec3> points;
  bool arrivedBeforeNext = true;
  // A start value far outside the bounds, so the first real patrol point counts as new.
  Vec3 last(1e9f);
  // Ends at four points or after 20 seconds, whichever comes first. Three points are enough for
  // the assertion below, so long walks between points do not fail the test.
  for (int frame = 0; frame < Frames(20.f) && points.size() < 4; ++frame) {
    Step();
    const Vec3 p = seeker->EnemyTarget->transform().position();
    if (p != last) {
      // When the point changes, `last` still holds the one before, so this asks whether the seeker
      // stood within 0.6 of the old point when the new one was chosen. The first point has no
      // predecessor and is skipped. One early change makes the flag false for good.
      if (!points.empty()) arrivedBeforeNext &= Flat(Position(), last) < 0.6f;
      points.push_back(p);
      last = p;
    }
  }
  ASSERT_GE(points.size(), 3u);
  EXPECT_TRUE(arrivedBeforeNext);
  for (const Vec3& p : points) {
    EXPECT_TRUE(IsWhole(p.x) && IsWhole(p.z)) << p.x << ", " << p.z;
    EXPECT_EQ(p.y, 0.f);
    EXPECT_GE(p.x, -6.f);
    EXPECT_LE(p.x, 6.f);  // maxX excluded
    EXPECT_GE(p.z, -5.f);
    EXPECT_LE(p.z, 5.f);
  }
}

TEST_F(SeekerWorld, TheFirstPatrolStepSendsTheAgentAndWalks) {
  AiDriven();
  RunClock();
  Step();
  // The patrol target stays the same object; a new point is made by moving it. That is why the
  // tests compare its position and not the pointer to see whether a new point was chosen.
  EXPECT_EQ(seeker->patrolTarget(), seeker->EnemyTarget);
  const Vec3 goal = seeker->EnemyTarget->transform().position();
  EXPECT_LT(Flat(agent()->destination(), goal), 0.6f);
  EXPECT_EQ(State(), "Walk");
}

TEST_F(SeekerWorld, WhenTheSearchFindsNoColliderAtAllItOnlyWalks) {
  AiDriven();
  // The ground and the seeker's own controller are colliders the search can find. With both off
  // the result list is empty, which is a different case from a list without candidates: no patrol
  // point is chosen and the agent gets no path.
  groundCollider->setEnabled(false);
  seekerObject->GetComponent<CharacterController>()->setEnabled(false);
  const Vec3 patrolBefore = seeker->EnemyTarget->transform().position();
  RunClock();
  Step(3);
  EXPECT_EQ(State(), "Walk");
  EXPECT_EQ(seeker->patrolTarget(), nullptr);
  EXPECT_EQ(seeker->EnemyTarget->transform().position(), patrolBefore);
  EXPECT_TRUE(seeker->hitColliders.empty());
  EXPECT_FALSE(agent()->hasPath());

  // Its own collider back: the search finds it, no candidate, so it patrols.
  seekerObject->GetComponent<CharacterController>()->setEnabled(true);
  Step();
  EXPECT_EQ(seeker->patrolTarget(), seeker->EnemyTarget);
}

// ---- search and chase ----

struct Placed {
  Vec3 at;
  // A hider with speed 0 counts as caught and is left out of the candidates, so the default must
  // stay above zero for a hider that can be chased.
  float navSpeed = 12.f;
  const char* tag = "AiPlayer";
};

struct SearchCase {
  const char* name;
  std::vector<Placed> hiders;  // created in this order: the search lists them so
  int chased;                     // index, or -1: none, so it patrols
  std::vector<int> candidates;    // TargetList after the search
};

class SeekerSearch : public SeekerWorld, public testing::WithParamInterface<SearchCase> {};

TEST_P(SeekerSearch, ItChasesTheNearestFreeHiderWithinFiveUnits) {
  const SearchCase& c = GetParam();
  AiDriven();
  // All hiders exist before the clock runs, so the single step below searches with the whole set
  // in place.
  for (const Placed& h : c.hiders) AddHider(h.at, h.navSpeed, h.tag);
  RunClock();
  Step();
  std::vector<int> listed;
  // Turns each target into its index in `hiders`. An object that is not in there gives
  // hiders.size(), which is no valid index and so matches no expected list.
  for (const auto& entry : seeker->TargetList)
    listed.push_back(int(std::find(hiders.begin(), hiders.end(), entry.get()) - hiders.begin()));
  EXPECT_EQ(listed, c.candidates);
  if (c.chased < 0) {
    EXPECT_EQ(seeker->folloTarget, nullptr);
    EXPECT_EQ(seeker->patrolTarget(), seeker->EnemyTarget);
  } else {
    // With hiders at distances 4 and 2 both are listed, {0, 1}, but index 1 is chased. If the one
    // at distance 2 has speed 0, only the other is listed and it is chased at distance 4.
    ASSERT_EQ(seeker->folloTarget, hiders[c.chased]);
    EXPECT_EQ(seeker->patrolTarget(), nullptr);
    EXPECT_LT(Flat(agent()->destination(), c.hiders[c.chased].at), 0.6f);
  }
  EXPECT_EQ(State(), "Walk");
}

INSTANTIATE_TEST_SUITE_P(
    Candidates, SeekerSearch,
    testing::Values(
        SearchCase{"OneHider", {{{3.f, 0.f, 0.f}}}, 0, {0}},
        SearchCase{"TheNearerOfTwo", {{{4.f, 0.f, 0.f}}, {{0.f, 0.f, 2.f}}}, 1, {0, 1}},
        SearchCase{"EqualDistanceFirstListed", {{{3.f, 0.f, 0.f}}, {{-3.f, 0.f, 0.f}}}, 0, {0, 1}},
        SearchCase{"ACaughtHiderIsNoCandidate", {{{2.f, 0.f, 0.f}, 0.f}, {{0.f, 0.f, 4.f}}}, 1, {1}},
        SearchCase{"OnlyACaughtHiderMeansPatrol", {{{2.f, 0.f, 0.f}, 0.f}}, -1, {}},
        SearchCase{"ThePlayersHiderCounts", {{{0.f, 0.f, -3.f}, 16.f, "Player"}}, 0, {0}},
        SearchCase{"OtherTagsDoNot", {{{2.f, 0.f, 0.f}, 12.f, "Enemy"}, {{1.f, 0.f, 1.f}, 12.f, "Coin"}}, -1, {}},
        SearchCase{"BeyondTheRadiusIsNotFound", {{{7.f, 0.f, 0.f}}}, -1, {}}),
    [](const testing::TestParamInfo<SearchCase>& info) { return info.param.name; });

TEST_F(SeekerWorld, OnceChasingItDoesNotSearchAgainForANearerHider) {
  AiDriven();
  GameObject& first = AddHider({4.f, 0.f, 0.f});
  RunClock();
  Step();
  ASSERT_EQ(seeker->folloTarget, &first);
  // Placed one unit from where the seeker is now, while the first hider is still farther off. A
  // repeated search would switch to this one, so the unchanged target shows that the search is
  // skipped during a chase.
  GameObject& nearer = AddHider(Position() + Vec3(0.f, 0.f, 1.f));
  Step(5);
  EXPECT_EQ(seeker->folloTarget, &first);
  EXPECT_NE(seeker->folloTarget, &nearer);
}

TEST_F(SeekerWorld, ItFollowsAMovingTargetAndKeepsTheLastPointOfOneWhoseSpeedIsZero) {
  AiDriven();
  GameObject& h = AddHider({4.f, 0.f, 0.f});
  RunClock();
  Step();
  ASSERT_EQ(seeker->folloTarget, &h);

  // About 7.2 units from the origin: beyond the search radius of 5 but well inside the 20 at which
  // a target is dropped. The chase therefore goes on past the range in which it began.
  h.transform().setPosition({4.f, 0.f, 6.f});
  Step();
  EXPECT_LT(Flat(agent()->destination(), {4.f, 0.f, 6.f}), 0.6f);

  // Speed 0 stops the updates of the destination but does not end the chase. The hider then moves
  // to x = -4, while the agent must keep heading for the last point at x = 4.
  h.GetComponent<NavMeshAgent>()->speed = 0.f;  // just caught
  h.transform().setPosition({-4.f, 0.f, 6.f});
  Step(3);
  EXPECT_EQ(seeker->folloTarget, &h);
  EXPECT_LT(Flat(agent()->destination(), {4.f, 0.f, 6.f}), 0.6f);

  h.SetActive(false);  // the death deactivates it
  // The inactive target is let go in this step. The patrol is asked for only after a further step,
  // unlike a target lost by distance, where it must go on in the same frame.
  Step();
  EXPECT_EQ(seeker->folloTarget, nullptr);
  Step();
  EXPECT_EQ(seeker->patrolTarget(), seeker->EnemyTarget);
}

struct LoseCase {
  float distance;
  bool kept;
};

class SeekerLose : public SeekerWorld, public testing::WithParamInterface<LoseCase> {};

TEST_P(SeekerLose, ATargetMoreThanTwentyUnitsAwayIsDroppedAndThePatrolGoesOnInTheSameFrame) {
  AiDriven();
  GameObject& h = AddHider({3.f, 0.f, 0.f});
  RunClock();
  Step();
  ASSERT_EQ(seeker->folloTarget, &h);
  const Vec3 patrolBefore = seeker->EnemyTarget->transform().position();
  // Read after the first step, because the seeker has already begun to move. The distance is
  // measured from here, and the 19.5 and 20.5 cases leave half a unit on each side of the limit of
  // 20 for the movement in the next frame.
  const Vec3 here = Position();
  h.transform().setPosition(Vec3(here.x + GetParam().distance, 0.f, here.z));
  Step();
  if (GetParam().kept) {
    EXPECT_EQ(seeker->folloTarget, &h);
    EXPECT_EQ(seeker->patrolTarget(), nullptr);
  } else {
    EXPECT_EQ(seeker->folloTarget, nullptr);
    EXPECT_EQ(seeker->patrolTarget(), seeker->EnemyTarget);
    // The patrol object has to move as well: the dropped hider is far outside the search radius,
    // so the same step finds no candidate and chooses a new point.
    EXPECT_NE(seeker->EnemyTarget->transform().position(), patrolBefore);
  }
}

INSTANTIATE_TEST_SUITE_P(Distance, SeekerLose, testing::Values(LoseCase{19.5f, true}, LoseCase{20.5f, false}));

// ---- attack ----

TEST_F(SeekerWorld, AnAttackDropsTheChaseFiresTheTriggerAndLatchesUntilTheAnimationEnds) {
  AiDriven();
  // This hider has speed 0 and is no candidate although it is just as near, so the chase goes to
  // hiders[1].
  GameObject& h = AddHider({3.f, 0.f, 0.f}, 0.f);
  AddHider({-3.f, 0.f, 0.f});
  RunClock();
  Step();
  ASSERT_EQ(seeker->folloTarget, hiders[1]);

  seeker->Is_Attack = true;  // as the kill trigger does
  seeker->EnemyAtteck();
  // No candidate is left, so from now on the search asks for "Walk" in every frame.
  hiders[1]->GetComponent<NavMeshAgent>()->speed = 0.f;
  EXPECT_EQ(seeker->folloTarget, nullptr);
  EXPECT_EQ(seeker->attackLatch(), 123);
  EXPECT_TRUE(animator().IsTriggerSet("WalkAndAtteck"));
  Step();
  EXPECT_EQ(State(), "WalkAndAtteck");

  // A second catch during the attack does not replay it.
  seeker->Is_Attack = true;
  seeker->EnemyAtteck();
  EXPECT_FALSE(animator().IsTriggerSet("WalkAndAtteck"));

  // The clip is 0.8 s; Set_Attack comes at 95 % of it, then the seeker walks again.
  StepSeconds(0.7f);
  // The event comes at 0.95 * 0.8 = 0.76 s, so after 0.7 s the latch still holds. Another 0.15 s
  // passes both the event and the end of the clip.
  EXPECT_EQ(State(), "WalkAndAtteck");
  EXPECT_EQ(seeker->attackLatch(), 123);
  EXPECT_TRUE(seeker->Is_Attack);
  StepSeconds(0.15f);
  EXPECT_EQ(State(), "Walk");
  EXPECT_EQ(seeker->attackLatch(), 0);
  EXPECT_FALSE(seeker->Is_Attack);

  // With the latch back at 0 a new request is accepted at once, which the same call was not while
  // the latch stood at 123.
  seeker->Is_Attack = true;
  seeker->EnemyAtteck();
  EXPECT_EQ(seeker->attackLatch(), 123);
  EXPECT_EQ(seeker->folloTarget, nullptr);
  EXPECT_NE(seeker->folloTarget, &h);
}

struct AttackCase {
  const char* name;
  bool requestOnLastStarted;  // Is_Attack of Enenmy::Instanc
  int latch;                  // 0, or 123 while an attack plays
  bool plays;
};

class SeekerAttack : public SeekerWorld, public testing::WithParamInterface<AttackCase> {};

TEST_P(SeekerAttack, TheAttackPlaysOnlyWhenTheLastStartedSeekerAsksAndNoneIsPlaying) {
  const AttackCase& c = GetParam();
  AiDriven();
  // A second Enenmy that starts later is the one `Instanc` names.
  GameObject& otherObject = world.CreateObject("OtherSeeker");
  // Built while inactive, so that its parts are in place when it starts. It starts later than the
  // fixture's seeker and so takes over `Instanc`.
  otherObject.SetActive(false);
  Enenmy& other = BuildSeeker<Enenmy>(otherObject);
  otherObject.SetActive(true);
  Step();
  ASSERT_EQ(Enenmy::Instanc, &other);

  // Reaches the "already playing" state through a real attack, requested on the other seeker,
  // instead of writing the latch directly.
  if (c.latch != 0) {
    other.Is_Attack = true;
    seeker->EnemyAtteck();
    ASSERT_EQ(seeker->attackLatch(), 123);
    Step();
  }
  other.Is_Attack = c.requestOnLastStarted;
  // Always the opposite of the flag that counts. An implementation that read its own flag would
  // give the wrong result in the rows with latch 0.
  seeker->Is_Attack = !c.requestOnLastStarted;  // its own flag does not count
  // Clears what the attack above may have left set, so the check sees only a trigger fired by the
  // next call.
  animator().ResetTrigger("WalkAndAtteck");
  seeker->EnemyAtteck();
  EXPECT_EQ(animator().IsTriggerSet("WalkAndAtteck"), c.plays);
  // Reads as (plays or latch) ? 123 : 0. The latch is 123 after an accepted request and also when
  // one was refused because an attack was playing; only the unrequested row leaves it at 0.
  EXPECT_EQ(seeker->attackLatch(), c.plays || c.latch ? 123 : 0);
}

INSTANTIATE_TEST_SUITE_P(Latch, SeekerAttack,
                         testing::Values(AttackCase{"Requested", true, 0, true},
                                         AttackCase{"NotRequested", false, 0, false},
                                         AttackCase{"AlreadyPlaying", true, 123, false}),
                         [](const testing::TestParamInfo<AttackCase>& info) { return info.param.name; });

TEST_F(SeekerWorld, TheUserSteeredSeekersAttackDoesNothing) {
  UserSteered();
  GameObject& marked = AddHider({1.f, 0.f, 1.f});
  // Set by hand, so there is a target to lose. For the AI's seeker the same call would clear it
  // and set the latch.
  seeker->folloTarget = &marked;
  seeker->Is_Attack = true;
  seeker->EnemyAtteck();
  EXPECT_EQ(seeker->attackLatch(), 0);
  EXPECT_EQ(seeker->folloTarget, &marked);
  EXPECT_FALSE(animator().IsTriggerSet("WalkAndAtteck"));
}

TEST_F(SeekerWorld, SetAttackAndFillbarAnswerAnimationEvents) {
  AiDriven();
  seeker->Is_Attack = true;
  seeker->EnemyAtteck();
  ASSERT_EQ(seeker->attackLatch(), 123);
  EXPECT_TRUE(seeker->ReceiveMessage("Set_Attack", ""));
  EXPECT_EQ(seeker->attackLatch(), 0);
  EXPECT_FALSE(seeker->Is_Attack);
  EXPECT_TRUE(seeker->ReceiveMessage("Fillbar", ""));
  // One fill by message and one by direct call bring the bar to 0.2. The false result below shows
  // that a name this seeker does not handle is reported to the caller.
  seeker->Fillbar();
  EXPECT_NEAR(seeker->fillbar->fillAmount(), 0.2f, 1e-6f);
  EXPECT_FALSE(seeker->ReceiveMessage("RemoveFrezeAgent", ""));
}

// ---- off-screen indicator ----

TEST_F(SeekerWorld, TheIndicatorIsOnExactlyWhileTheAiSeekerIsOffScreen) {
  AiDriven();
  Step();
  EXPECT_FALSE(indicator().enabled());  // the clock is not running: untouched

  RunClock();
  Step();
  EXPECT_FALSE(indicator().enabled());  // on screen

  LookUp();
  Step();
  EXPECT_TRUE(indicator().enabled());
  EXPECT_TRUE(indicator().arrowVisible());

  LookDown();
  Step();
  EXPECT_FALSE(indicator().enabled());
}

// The arrow belongs to the match: once the clock has stopped it would point over the win or
// game-over screen until the next reset.
TEST_F(SeekerWorld, TheIndicatorGoesWhenTheClockStops) {
  AiDriven();
  RunClock();
  LookUp();
  Step();
  ASSERT_TRUE(indicator().enabled());

  Countdown();  // the 3-2-1 leaves it as it is
  Step();
  EXPECT_TRUE(indicator().enabled());

  // The view has not changed since LookUp(), so the seeker is still off screen and only the
  // stopped clock can account for the arrow going.
  StopClock();
  Step();
  EXPECT_FALSE(indicator().enabled());
}

TEST_F(SeekerWorld, TheUserSteeredSeekerHasNoIndicatorAndTheResetSwitchesItOffAndIdles) {
  AiDriven();
  RunClock();
  LookUp();
  Step();
  ASSERT_TRUE(indicator().enabled());
  ASSERT_EQ(State(), "Walk");

  UserSteered();
  Step();
  EXPECT_FALSE(indicator().enabled());

  // Back to the AI so the arrow is on again and the reset has something to switch off.
  AiDriven();
  Step();
  ASSERT_TRUE(indicator().enabled());
  // Stopped before the reset: with the clock running, the next step would have the seeker walking
  // again instead of idle.
  StopClock();
  seeker->EnemyStart();
  Step();
  EXPECT_FALSE(indicator().enabled());
  EXPECT_EQ(State(), "Idle");
}

// ---- end of a match ----

TEST_F(SeekerWorld, SwitchingTheAgentOffAtTheEnd) {
  AiDriven();
  seeker->NVmeshOnOffEnemy();
  EXPECT_FALSE(agent()->enabled());
  EXPECT_EQ(agent()->speed, 0.f);

  // An agent already off keeps its speed.
  agent()->speed = 9.f;
  seeker->NVmeshOnOffEnemy();
  EXPECT_EQ(agent()->speed, 9.f);
}

TEST_F(SeekerWorld, AMissingAgentAtTheEndIsLoggedAndTheGameGoesOn) {
  GameObject& bare = world.CreateObject("Bare");
  bare.SetActive(false);
  Enenmy& s = bare.AddComponent<Enenmy>();
  bare.SetActive(true);
  Step();
  // Created after the step, so that only what the call itself logs is counted.
  LogCapture log;
  s.NVmeshOnOffEnemy();
  EXPECT_EQ(log.CountLevel(LogLevel::Error), 1);
  EXPECT_EQ(log.CountContaining("NVmeshOnOffEnemy"), 1);
}

// ---- the twin ----

class TwinWorld : public SeekerWorld {
 protected:
  // The base set-up comes first because it provides the world and the main seeker. The twin is put
  // together while inactive and assigned to gm->Enemy_2 before it is activated, and the last step
  // gives it its first frame. At (20, 20) it is about 28 units from the origin, so a hider beside
  // it is out of the main seeker's search radius.
  void SetUp() override {
    SeekerWorld::SetUp();
    twinObject = &world.CreateObject("Enemy_2");
    twinObject->SetActive(false);
    twin = &BuildSeeker<EnemyAiPlayer>(*twinObject);
    twinObject->transform().setPosition({20.f, kFeetY, 20.f});
    gm->Enemy_2 = twinObject;
    twinObject->SetActive(true);
    Step();
  }
  NavMeshAgent* twinAgent() const { return twinObject->GetComponent<NavMeshAgent>(); }
  void Enemy2Active() {
    twin->playerState = Seeker::EnemyPlayer::ENENMY;
    twin->Agent();
    // Comes after Agent(), since the set-up writes the agent's speed from the seeker's own and
    // would replace a value set earlier.
    twinAgent()->speed = 20.f;
  }

  GameObject* twinObject = nullptr;
  EnemyAiPlayer* twin = nullptr;
};

TEST_F(TwinWorld, TheTwinRegistersItsOwnInstanceAndHuntsLikeTheMainSeeker) {
  EXPECT_EQ(EnemyAiPlayer::Instanc, twin);
  EXPECT_EQ(Enenmy::Instanc, seeker);
  EXPECT_FALSE(twin->trigger->activeSelf());

  Enemy2Active();
  EXPECT_EQ(twinObject->tag(), "Enemy");
  EXPECT_TRUE(twinAgent()->enabled());
  EXPECT_EQ(twin->maxX, 7);
  GameObject& h = AddHider({22.f, 0.f, 20.f});
  RunClock();
  Step();
  EXPECT_EQ(twin->folloTarget, &h);
  EXPECT_TRUE(twin->trigger->activeSelf());
}

TEST_F(TwinWorld, TheTwinsSetUpRunsOnlyWhileItIsActive) {
  twinObject->SetActive(false);
  twin->playerState = Seeker::EnemyPlayer::ENENMY;
  twin->Agent();
  // An inactive twin ignores the whole call: no tag, no agent and no bounds. maxX stays 0, where a
  // set-up that runs gives 7.
  EXPECT_NE(twinObject->tag(), "Enemy");
  EXPECT_FALSE(twinAgent()->enabled());
  EXPECT_EQ(twin->maxX, 0);
}

TEST_F(TwinWorld, AFailedNavigationSetUpIsLoggedAndTheBoundsAreNotCopied) {
  // Without the agent the navigation part cannot succeed. The step and the log capture come before
  // Agent(), so the one error counted belongs to that call, and maxX staying 0 shows that the
  // bounds are not copied after the failure.
  world.Destroy(*twinAgent());
  Step();
  LogCapture log;
  twin->playerState = Seeker::EnemyPlayer::ENENMY;
  twin->Agent();
  EXPECT_EQ(log.CountLevel(LogLevel::Error), 1);
  EXPECT_EQ(twin->maxX, 0);
}

TEST_F(TwinWorld, TheTwinsAttackLatchesWithoutAnyAnimatorTrigger) {
  Enemy2Active();
  GameObject& h = AddHider({22.f, 0.f, 20.f});
  RunClock();
  Step();
  ASSERT_EQ(twin->folloTarget, &h);
  seeker->Is_Attack = true;  // it reads the main seeker's request
  twin->EnemyAtteck();
  EXPECT_EQ(twin->folloTarget, nullptr);
  EXPECT_EQ(twin->attackLatch(), 123);
  EXPECT_FALSE(twinObject->GetComponent<Animator>()->IsTriggerSet("WalkAndAtteck"));
}

TEST_F(TwinWorld, TheTwinsEndStopsAndSwitchesOffItsAgentEvenWhenItWasOff) {
  Enemy2Active();
  twin->NVmeshOnOffEnemy();
  EXPECT_FALSE(twinAgent()->enabled());
  EXPECT_TRUE(twinAgent()->isStopped);
  EXPECT_EQ(twinAgent()->speed, 0.f);

  // Puts both values back while the agent is off, so the second call has to write them again. A
  // call that returned early for a disabled agent would leave 9 and false.
  twinAgent()->speed = 9.f;
  twinAgent()->isStopped = false;
  twin->NVmeshOnOffEnemy();
  EXPECT_TRUE(twinAgent()->isStopped);
  EXPECT_EQ(twinAgent()->speed, 0.f);
}

// The twin steered by the user takes a speed power-up for +3 (the main seeker's is +5), for
// the same eight seconds.
TEST_F(TwinWorld, TheTwinsSpeedPowerUpAddsThree) {
  twin->playerState = Seeker::EnemyPlayer::PLAYER;
  twin->speed = 20;
  GameObject& pickup = world.CreateObject("SpeedPickup");
  // The touched volume is a child of the pickup, and it is the parent that must be inactive
  // afterwards. The sphere of radius 0.6 sits one unit up and half a unit ahead of the twin, close
  // enough to be taken in the first step: 20 + 3 = 23.
  GameObject& volume = world.CreateObject("SpeedPower", &pickup.transform());
  volume.transform().setPosition(twinObject->transform().position() + Vec3(0.f, 1.f, 0.5f));
  auto& sphere = volume.AddComponent<SphereCollider>();
  sphere.isTrigger = true;
  sphere.radius = 0.6f;
  Step();
  EXPECT_FALSE(pickup.activeSelf());
  EXPECT_EQ(twin->speed, 23);
  Step(Frames(8.f));
  EXPECT_EQ(twin->speed, 20);
}

}  // namespace
}  // namespace seeker_test
