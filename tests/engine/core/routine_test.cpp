// Routines: waits on both clocks, timeScale 0, nesting, stopping, and deactivation.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/log/log.h"

using namespace engine;

namespace {

// Starts routines on a host behaviour and ticks the world in steps of a sixtieth of a second,
// counting frames or steps to see when they resume. StartCoroutine runs a routine up to its first
// yield, and later Ticks carry it on, so expected counts include that first step. Routines report
// through pointers to lists or counters owned by the test. Further tests end them by stopping,
// deactivating, destroying or throwing, and the last one steps a routine by hand without a world.
constexpr float kStep = 1.f / 60.f;

class Host : public Behaviour {};

// Gives each test a fresh world with one host. The world must be declared before the host, since
// members are initialised in order and the host is created in it.
struct RoutineTest : ::testing::Test {
  World world;
  Host* host = &world.CreateObject("Host").AddComponent<Host>();
  std::vector<std::string> events;

  // Ticks until `events` holds `count` entries; returns the frames that took (or -1).
  int FramesUntil(std::size_t count, int limit = 1000) {
    for (int f = 1; f <= limit; ++f) {
      world.Tick(kStep);
      // Looked at after the Tick, so the answer is at least 1 even when the list was long enough
      // beforehand.
      if (events.size() >= count) return f;
    }
    return -1;
  }
};

// Leaves one mark before the wait and one after it, so a list of two entries means that the wait
// has ended.
Routine WaitThenMark(std::vector<std::string>* out, float seconds, bool realtime) {
  out->push_back("begin");
  if (realtime) co_yield WaitRealtime(seconds);
  else co_yield Wait(seconds);
  out->push_back("end");
}

TEST_F(RoutineTest, FirstStepRunsInsideStartCoroutine) {
  host->StartCoroutine(WaitThenMark(&events, 1.f, false));
  EXPECT_EQ(events, (std::vector<std::string>{"begin"}));
}

TEST_F(RoutineTest, WaitResumesAfterExactlyItsFramesAtTheFixedStep) {
  struct Case { float seconds; bool realtime; int frames; };
  // At 60 steps a second 0.5 s is 30 frames and 0.1 s is 6, with no extra frame from rounding. A
  // wait of zero still gives up one frame. The cases share a world, so later ones start with the
  // clock already advanced.
  for (Case c : {Case{0.5f, false, 30}, Case{1.f, true, 60}, Case{0.f, false, 1}, Case{0.1f, false, 6}}) {
    events.clear();
    host->StartCoroutine(WaitThenMark(&events, c.seconds, c.realtime));
    EXPECT_EQ(FramesUntil(2), c.frames) << c.seconds << "s realtime=" << c.realtime;
  }
}

TEST_F(RoutineTest, ScaledWaitNeverEndsAtTimeScaleZeroButRealtimeDoes) {
  std::vector<std::string> scaled;
  host->StartCoroutine(WaitThenMark(&scaled, 0.5f, false));
  host->StartCoroutine(WaitThenMark(&events, 0.5f, true));
  // Set once both routines are already waiting, so it must affect waits in progress. The 120
  // frames are two seconds of real time, well past the half second asked for.
  world.time().setTimeScale(0.f);
  for (int i = 0; i < 120; ++i) world.Tick(kStep);
  EXPECT_EQ(events.back(), "end");
  EXPECT_EQ(scaled.back(), "begin");
  world.time().setTimeScale(1.f);
  // Half a second is 30 frames, plus one to spare: the test is about the wait ending at all, not
  // the exact frame.
  for (int i = 0; i < 31; ++i) world.Tick(kStep);
  EXPECT_EQ(scaled.back(), "end");
}

TEST_F(RoutineTest, ScaledWaitFollowsTimeScale) {
  world.time().setTimeScale(2.f);
  host->StartCoroutine(WaitThenMark(&events, 1.f, false));
  EXPECT_EQ(FramesUntil(2), 30);
}

Routine Inner(std::vector<std::string>* out) {
  out->push_back("inner begin");
  co_yield Wait(0.1f);
  out->push_back("inner end");
}

Routine Outer(std::vector<std::string>* out) {
  out->push_back("outer begin");
  co_yield Inner(out);
  out->push_back("outer after inner");
  co_yield NextFrame{};
  out->push_back("outer end");
}

TEST_F(RoutineTest, NestedRoutineRunsToItsEndFirst) {
  host->StartCoroutine(Outer(&events));
  EXPECT_EQ(events, (std::vector<std::string>{"outer begin", "inner begin"}));
  // The 0.1 s inside the inner routine takes 6 frames; its end and the outer's next mark then fall
  // in the same frame, giving entries three and four together.
  EXPECT_EQ(FramesUntil(4), 6) << "the outer routine continues in the step the inner one ends";
  EXPECT_EQ(events[3], "outer after inner");
  EXPECT_EQ(FramesUntil(5), 1);
}

// Counts its own steps: one inside StartCoroutine and one for each Tick after it, since yielding
// nullptr waits a frame.
Routine Forever(int* count) {
  for (;;) {
    ++*count;
    co_yield nullptr;
  }
}

TEST_F(RoutineTest, StopCoroutineAndStopAll) {
  int a = 0, b = 0;
  RoutineHandle ha = host->StartCoroutine(Forever(&a));
  host->StartCoroutine(Forever(&b));
  world.Tick(kStep);
  // One step at the start and one from the Tick. After the stop a stays at 2 while b goes on to 3.
  EXPECT_EQ(a, 2);
  host->StopCoroutine(ha);
  EXPECT_FALSE(ha.running());
  world.Tick(kStep);
  EXPECT_EQ(a, 2);
  EXPECT_EQ(b, 3);
  host->StopAllCoroutines();
  world.Tick(kStep);
  EXPECT_EQ(b, 3);
  host->StopCoroutine(ha);  // stopping again is harmless
  EXPECT_EQ(world.routines().liveCount(), 0u);
}

TEST_F(RoutineTest, DeactivationStopsRoutinesButDisablingDoesNot) {
  int count = 0;
  host->StartCoroutine(Forever(&count));
  host->setEnabled(false);
  world.Tick(kStep);
  EXPECT_EQ(count, 2) << "a disabled behaviour's routines go on";
  host->gameObject().SetActive(false);
  // The host is still disabled from above, but it is the object's deactivation that stops the
  // routine here.
  world.Tick(kStep);
  EXPECT_EQ(count, 2);
  host->gameObject().SetActive(true);
  world.Tick(kStep);
  EXPECT_EQ(count, 2) << "stopped routines do not come back";
}

TEST_F(RoutineTest, StartOnInactiveObjectIsRefused) {
  int count = 0;
  host->gameObject().SetActive(false);
  LogCapture log;
  Log::SetStderrEnabled(false);
  RoutineHandle h = host->StartCoroutine(Forever(&count));
  Log::SetStderrEnabled(true);
  EXPECT_FALSE(h);
  // Zero shows that not even the first step ran, although StartCoroutine normally runs it at once.
  EXPECT_EQ(count, 0);
  EXPECT_EQ(log.CountLevel(LogLevel::Warning), 1);
}

TEST_F(RoutineTest, DestroyingTheHostStopsItsRoutines) {
  int count = 0;
  host->StartCoroutine(Forever(&count));
  world.Destroy(host->gameObject());
  world.Tick(kStep);
  // Read after the Tick that removes the host, so the test does not depend on whether the routine
  // got a last step in that frame.
  int after = count;
  world.Tick(kStep);
  EXPECT_EQ(count, after);
  EXPECT_EQ(world.routines().liveCount(), 0u);
}

Routine StopsItsHost(Host* host, int* count) {
  ++*count;
  co_yield nullptr;
  ++*count;
  host->gameObject().SetActive(false);  // stops this very routine
  ++*count;                             // the current step still finishes
  co_yield nullptr;
  ++*count;
}

TEST_F(RoutineTest, RoutineMayStopItself) {
  int count = 0;
  host->StartCoroutine(StopsItsHost(host, &count));
  for (int i = 0; i < 5; ++i) world.Tick(kStep);
  // One from the start, then two in the first Tick, around the deactivation. The last increment is
  // never reached, however many Ticks follow.
  EXPECT_EQ(count, 3);
}

Routine Throws(int* count) {
  ++*count;
  co_yield nullptr;
  throw std::runtime_error("bad step");
}

TEST_F(RoutineTest, AnExceptionEndsOnlyThatRoutine) {
  int thrower = 0, other = 0;
  host->StartCoroutine(Throws(&thrower));
  host->StartCoroutine(Forever(&other));
  LogCapture log;
  Log::SetStderrEnabled(false);
  for (int i = 0; i < 3; ++i) world.Tick(kStep);
  Log::SetStderrEnabled(true);
  EXPECT_EQ(log.Count("routine of Host on 'Host' threw: bad step"), 1);
  // One step at the start and three from the Ticks. The exception falls in the first of them and
  // costs this routine nothing.
  EXPECT_EQ(other, 4);
}

TEST(RoutineStepObject, CanBeDrivenByHand) {
  std::vector<std::string> events;
  Routine r = Outer(&events);
  ASSERT_TRUE(r.MoveNext());
  // Moving the outer routine does not run the nested one; whoever drives it has to do that. The
  // pointer reaches into the outer's current value, so it is used just until the outer moves on.
  auto* nested = std::get_if<std::shared_ptr<StepObject>>(&r.Current());
  ASSERT_NE(nested, nullptr) << "a nested routine is yielded as a step object";
  ASSERT_TRUE((*nested)->MoveNext());
  EXPECT_NEAR(std::get<Wait>((*nested)->Current()).seconds, 0.1f, 1e-6f);
  EXPECT_FALSE((*nested)->MoveNext());
  EXPECT_TRUE(r.MoveNext());
  EXPECT_TRUE(std::holds_alternative<NextFrame>(r.Current()));
  EXPECT_FALSE(r.MoveNext());
  EXPECT_FALSE(r.MoveNext()) << "an ended routine stays ended";
}

}  // namespace
