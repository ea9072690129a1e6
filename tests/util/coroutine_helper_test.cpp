// CoroutineHelper: the runner, the statistics count, delayed calls on both clocks, condition
// waits, groups, the simple pool and the debug display.
#include <functional>
#include <string>
#include <vector>

#include "tests/util/util_test_support.h"

namespace {

using namespace util_test;

// Roots already marked for destruction are skipped, so a runner on its way out does not count as a
// second one.
int RunnerObjects(const engine::World& world) {
  int n = 0;
  for (const engine::GameObject* root : world.roots())
    if (root->name() == "[CoroutineRunner]" && !root->isDestroying()) ++n;
  return n;
}

using HelperTest = RoutineUtilTest;

TEST_F(HelperTest, AStartedRoutineIsCountedUntilItEnds) {
  auto probe = std::make_shared<Probe>(3);
  CoroutineHandle handle = CoroutineHelper::StartCoroutine(probe);
  EXPECT_TRUE(handle);
  // Probe(3) reports its end on the third MoveNext: one step here, one in each of the next two
  // ticks. The wrapper resumes in that same last tick, so the count is back to 0 without an extra
  // frame.
  EXPECT_EQ(probe->advanced, 1);  // the first step runs inside the start
  EXPECT_EQ(Counted(), 1);
  Tick();
  EXPECT_EQ(Counted(), 1);
  Tick();
  EXPECT_TRUE(probe->ended());
  EXPECT_EQ(Counted(), 0);
  EXPECT_FALSE(handle.running());

  // A one-step probe starts and ends inside the call. This second start has to reuse the runner of
  // the first, hence exactly one runner object.
  CoroutineHelper::StartCoroutine(std::make_shared<Probe>(1));
  EXPECT_EQ(RunnerObjects(world), 1);
  EXPECT_EQ(&CoroutineHelper::Runner()->world(), &world);
}

TEST_F(HelperTest, StoppingLowersTheCountEvenForARoutineThatAlreadyEnded) {
  auto forever = std::make_shared<Probe>();
  CoroutineHandle running = CoroutineHelper::StartCoroutine(forever);
  // This probe ends inside its start, so the wrapper adds 1 and subtracts 1 before the call
  // returns. Only the endless probe is left in the count.
  CoroutineHandle ended = CoroutineHelper::StartCoroutine(std::make_shared<Probe>(1));
  EXPECT_EQ(Counted(), 1);
  CoroutineHelper::StopCoroutine(running);
  EXPECT_EQ(Counted(), 0);
  Tick(3);
  EXPECT_EQ(forever->advanced, 1);
  // The handle stays non-empty after its routine ended, and the helper subtracts without asking
  // whether it still runs: 0 becomes -1. The static count keeps that value, which is why the
  // fixture measures from countAtStart.
  CoroutineHelper::StopCoroutine(ended);
  EXPECT_EQ(Counted(), -1);
}

TEST_F(HelperTest, WithoutAPlayingAppNoRunnerIsMadeAndNothingStarts) {
  world.app().setPlaying(false);
  engine::LogCapture log;
  auto probe = std::make_shared<Probe>();
  CoroutineHandle handle = CoroutineHelper::StartCoroutine(probe);
  bool called = false;
  CoroutineHandle delayed = CoroutineHelper::DelayInvoke([&called] { called = true; }, 0.f);
  EXPECT_FALSE(handle);
  EXPECT_FALSE(delayed);
  EXPECT_EQ(probe->advanced, 0);
  EXPECT_EQ(RunnerObjects(world), 0);
  // One warning comes from StartCoroutine and one from DelayInvoke, which gives up as soon as it
  // finds no clock.
  EXPECT_EQ(log.CountLevel(engine::LogLevel::Warning), 2);
  CoroutineHelper::StopCoroutine(handle);  // an empty handle names nothing
  EXPECT_EQ(Counted(), 0);
  Tick(2);
  EXPECT_FALSE(called);

  // A runner made while playing goes on serving once the app stops playing.
  world.app().setPlaying(true);
  CoroutineHelper::StartCoroutine(std::make_shared<Probe>(1));
  world.app().setPlaying(false);
  // Instance() returns a live stored runner before it looks at isPlaying(), so only making a
  // runner depends on the app playing.
  EXPECT_TRUE(CoroutineHelper::StartCoroutine(std::make_shared<Probe>(2)));
}

TEST_F(HelperTest, ARunnerWhoseWorldEndedIsReplacedInTheCurrentWorld) {
  {
    // Built after the fixture's world, this one is the current world until the block closes, so
    // the runner is made here. Its teardown clears mInstance, and the next start has to fall back
    // on the fixture's world.
    engine::World earlier;
    CoroutineHelper::StartCoroutine(std::make_shared<Probe>());
    EXPECT_EQ(RunnerObjects(earlier), 1);
    EXPECT_EQ(&CoroutineHelper::Runner()->world(), &earlier);
  }
  EXPECT_EQ(CoroutineRunner::mInstance, nullptr);
  auto probe = std::make_shared<Probe>(3);
  EXPECT_TRUE(CoroutineHelper::StartCoroutine(probe));
  EXPECT_EQ(RunnerObjects(world), 1);
  Tick(2);
  EXPECT_TRUE(probe->ended());
}

TEST_F(HelperTest, DelayNextFrameInvokeCallsOnTheNextFrame) {
  int calls = 0;
  CoroutineHelper::DelayNextFrameInvoke([&calls] { ++calls; });
  // An empty action is accepted: the routine still waits its frame and is counted, which gives 2
  // below while only one call is made.
  CoroutineHelper::DelayNextFrameInvoke({});
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(Counted(), 2);
  Tick();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(Counted(), 0);
}

// A timed call runs at the first frame at which strictly more than its seconds have passed on
// its clock, and never while its clock stands still.
TEST_F(HelperTest, DelayInvokeWaitsOnItsClock) {
  struct Case {
    float seconds;
    bool ignoreTimeScale;
    float timeScale;
    bool runs;
  };
  // At 60 fps a time scale of 2 moves the scaled clock by 1/30 s a frame, so the 0.5 s case takes
  // about half the frames it would at scale 1. The first two cases differ only in the clock: with
  // scale 0 the unscaled one still runs out, the scaled one does not.
  const Case cases[] = {
      {1.f, true, 0.f, true},  {1.f, false, 0.f, false}, {1.f, false, 1.f, true},
      {0.5f, false, 2.f, true}, {0.f, false, 1.f, true},  {0.25f, true, 3.f, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.seconds << " s, ignoreTimeScale " << c.ignoreTimeScale << ", timeScale "
                                    << c.timeScale);
    world.time().setTimeScale(c.timeScale);
    const engine::Time& clock = world.time();
    auto now = [&] { return c.ignoreTimeScale ? clock.realtimeSinceStartup() : clock.time(); };
    // Read anew for each case, because the frozen case is stopped further down and its waiting
    // object does not come back to the pool.
    const std::int64_t poolBefore = CoroutineHelper::PoolTotalSize();
    // Taken in the same frame as the start, so it equals the begin time that Reset stores.
    const float begin = now();
    bool ran = false;
    CoroutineHandle handle = CoroutineHelper::DelayInvoke([&ran] { ran = true; }, c.seconds, c.ignoreTimeScale);
    EXPECT_EQ(CoroutineHelper::PoolTotalSize(), poolBefore - 1);
    float elapsed = 0;
    int frames = 0;
    // The limit of 300 frames is 5 s of unscaled time, far beyond the longest wait here. It is
    // what ends the loop for the frozen clock.
    while (!ran && frames < 300) {
      const float before = elapsed;
      Tick();
      ++frames;
      elapsed = now() - begin;
      if (ran) {
        // Together these two checks pin the exact frame: elapsed has passed the limit now and had
        // not passed it one frame earlier.
        EXPECT_GT(elapsed, c.seconds);
        EXPECT_LE(before, c.seconds);
      }
    }
    EXPECT_EQ(ran, c.runs);
    if (ran) {
      EXPECT_EQ(CoroutineHelper::PoolTotalSize(), poolBefore);
    }
    if (c.seconds == 0.f) {
      EXPECT_EQ(frames, 1);
    }
    if (!ran) CoroutineHelper::StopCoroutine(handle);
    world.time().setTimeScale(1.f);
  }
}

TEST_F(HelperTest, ConditionWaitsAreTestedOncePerFrame) {
  struct Case {
    const char* name;
    std::function<CoroutineHandle(std::function<bool()>, std::function<void()>)> start;
    // The flag value that keeps the wait going: false for WaitUntil, true for WaitWhile. One test
    // body thus serves both.
    bool waitWhileFlagIs;
  };
  const Case cases[] = {
      {"WaitUntil", &CoroutineHelper::WaitUntil, false},
      {"WaitWhile", &CoroutineHelper::WaitWhile, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bool flag = c.waitWhileFlagIs;
    int tests = 0;
    int calls = 0;
    c.start([&] { ++tests; return flag; }, [&calls] { ++calls; });
    EXPECT_EQ(tests, 1);  // the first test is at once
    Tick(3);
    // One test inside the start plus one in each of three ticks makes 4. The flipped flag is seen
    // by the fifth test, which runs the action in that same tick, and no test follows.
    EXPECT_EQ(tests, 4);
    EXPECT_EQ(calls, 0);
    flag = !flag;
    Tick();
    EXPECT_EQ(calls, 1);
    Tick(2);
    EXPECT_EQ(tests, 5);
    EXPECT_EQ(Counted(), 0);

    // Already satisfied: done inside the call.
    c.start([&] { return !c.waitWhileFlagIs; }, [&calls] { ++calls; });
    EXPECT_EQ(calls, 2);
  }
}

TEST_F(HelperTest, ADelayedCallWithoutAnActionWaitsAndEnds) {
  const std::int64_t poolBefore = CoroutineHelper::PoolTotalSize();
  CoroutineHandle handle = CoroutineHelper::DelayInvoke({}, 0.1f);
  // Five frames are about 0.083 s, clearly short of 0.1 s, and seven are about 0.117 s, clearly
  // past it. Frame six lies on the limit itself, where float rounding decides, so nothing is
  // checked there.
  Tick(5);
  EXPECT_TRUE(handle.running());
  Tick(2);
  EXPECT_FALSE(handle.running());
  EXPECT_EQ(Counted(), 0);
  EXPECT_EQ(CoroutineHelper::PoolTotalSize(), poolBefore);
}

TEST_F(HelperTest, AStoppedDelayedCallKeepsItsWaitingObject) {
  const std::int64_t poolBefore = CoroutineHelper::PoolTotalSize();
  bool called = false;
  CoroutineHandle handle = CoroutineHelper::DelayInvoke([&called] { called = true; }, 0.1f);
  CoroutineHelper::StopCoroutine(handle);
  // Twenty frames are about 0.33 s, well past the delay. The stopped routine stays suspended
  // before its Despawn, so the pool remains one short until TearDown refills it.
  Tick(20);
  EXPECT_FALSE(called);
  EXPECT_EQ(CoroutineHelper::PoolTotalSize(), poolBefore - 1);
}

TEST_F(HelperTest, AGroupStopsWhatItStartedAndKeepsEndedHandles) {
  auto group = CoroutineHelper::Factory().CreateCoroutineGroup(4);
  auto forever = std::make_shared<Probe>();
  int nextFrameCalls = 0;
  group->DelayNextFrameInvoke([&nextFrameCalls] { ++nextFrameCalls; });
  CoroutineHandle running = group->StartCoroutine(forever);
  // This condition stays true, so the wait lasts until the group stops it. With the next-frame
  // call and the endless probe the list has three handles.
  group->WaitWhile([] { return true; }, {});
  Tick();
  EXPECT_EQ(nextFrameCalls, 1);
  EXPECT_EQ(group->CoroutineCount(), 3);  // the ended one is still listed
  EXPECT_EQ(Counted(), 2);

  group->StopCoroutine(running);
  EXPECT_EQ(group->CoroutineCount(), 2);
  EXPECT_EQ(Counted(), 1);
  Tick();
  EXPECT_EQ(forever->advanced, 2);

  // Every listed handle lowers the count once, the ended one too.
  group->StopAllCoroutines();
  EXPECT_EQ(group->CoroutineCount(), 0);
  // The list holds the ended next-frame call and the running wait. Each stop subtracts 1 from a
  // count of 1, which leaves -1.
  EXPECT_EQ(Counted(), -1);
  EXPECT_EQ(Live(), 0u);
}

TEST(SimplePoolTest, NeverHoldsMoreThanItsDefaultSize) {
  int made = 0;
  CoroutineHelper_SimplePool<int> pool(100, [&made] { return std::make_shared<int>(++made); });
  EXPECT_EQ(made, 100);
  EXPECT_EQ(pool.QueueCount(), 100);
  std::vector<std::shared_ptr<int>> out;
  // The first 100 spawns empty the store, and the 101st finds nothing there and makes object 101.
  for (int i = 0; i < 101; ++i) out.push_back(pool.Spawn());
  EXPECT_EQ(made, 101);
  EXPECT_EQ(*out.front(), 1);  // oldest first
  EXPECT_EQ(*out.back(), 101);
  // Objects go back in the order 1 to 101. The store is full after number 100, so 101 is turned
  // away and 1 is at the front again.
  for (auto& item : out) pool.Despawn(item);
  EXPECT_EQ(pool.QueueCount(), 100);
  EXPECT_EQ(*pool.Spawn(), 1);
}

TEST_F(HelperTest, TheDebugDisplayShowsBothCounters) {
  world.CreateObject("Debug").AddComponent<CoroutineHelper_Debuger>();
  // The display shows the running total of the whole process, not the figure since this test
  // began, so the expected text is built from CoroutineCount() itself.
  const std::int64_t count = CoroutineHelper::CoroutineCount();
  EXPECT_EQ(world.DrawDebugGui(),
            (std::vector<std::string>{"Coroutine Count: " + std::to_string(count), "Pool Total Size: 400"}));
  CoroutineHelper::DelayInvoke({}, 1.f, true);
  EXPECT_EQ(world.DrawDebugGui(),
            (std::vector<std::string>{"Coroutine Count: " + std::to_string(count + 1), "Pool Total Size: 399"}));
}

}  // namespace
