// CoroutinePool: slots and the wait queue, identifiers, the two ways of stopping, worker
// restarts, the choices on pending aborts and repeated set-up, and the workers' lifetime.
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/util/util_test_support.h"

namespace {

using namespace util_test;
using Result = CoroutinePool::ExecuteResultEnum;

// The first identifier a new pool hands out.
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
// NextCoroutineID skips this value, so the tests can use it as an identifier that no routine
// holds.
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();

struct PoolTest : RoutineUtilTest {
  // With two empty functions the pool starts its workers through CoroutineHelper, so each slot's
  // worker adds 1 to Counted() even while idle. Routines run inside a slot add nothing of their
  // own.
  std::shared_ptr<CoroutinePool> MakePool(int size) {
    auto pool = CoroutineHelper::Factory().CreateCoroutinePool(size, 4);
    pool->Initialization({}, {});
    return pool;
  }
  // An optional that holds nothing never equals a plain number, so comparing the result with an
  // identifier also shows that the slot has one.
  static std::optional<std::int64_t> SlotID(const CoroutinePool& pool, int slot) {
    return pool.Slot(slot).Task->CurrentCoroutineID();
  }
};

TEST_F(PoolTest, ThirdRoutineWaitsForTheFirstFreeSlotAndKeepsItsIdentifier) {
  auto pool = MakePool(2);
  EXPECT_EQ(Counted(), 2);  // the idle workers
  auto first = std::make_shared<Probe>(2), second = std::make_shared<Probe>(), third = std::make_shared<Probe>();
  auto r1 = pool->StartCoroutine(first);
  auto r2 = pool->StartCoroutine(second);
  auto r3 = pool->StartCoroutine(third);
  EXPECT_EQ(r1.ExecuteResult, Result::ImmediateExecute);
  EXPECT_EQ(r2.ExecuteResult, Result::ImmediateExecute);
  EXPECT_EQ(r3.ExecuteResult, Result::QueueWait);
  EXPECT_EQ(r1.CoroutineID, kMin);
  EXPECT_EQ(r2.CoroutineID, kMin + 1);
  EXPECT_EQ(first->advanced, 0);  // picked up by the worker, not inside the call
  EXPECT_EQ(pool->GetRuningCoroutineCount(), 2);
  EXPECT_EQ(pool->GetIdleCoroutineCount(), 0);
  EXPECT_TRUE(pool->HasCoroutineRuning());
  EXPECT_FALSE(pool->HasCoroutineIdle());
  EXPECT_EQ(pool->CoroutineWaitQueueCount(), 1);

  Tick(2);  // the first routine ends on its second step
  EXPECT_TRUE(first->ended());
  // The slot is handed over in the tick that freed it, under the identifier given when the routine
  // was queued. The new routine takes its first step one tick later.
  EXPECT_EQ(SlotID(*pool, 0), r3.CoroutineID);
  EXPECT_EQ(pool->CoroutineWaitQueueCount(), 0);
  EXPECT_EQ(third->advanced, 0);
  Tick();
  EXPECT_EQ(third->advanced, 1);

  EXPECT_TRUE(pool->StopCoroutine(r3.CoroutineID));
  Tick(3);
  // A stop lets one more step through: 1 before it, 2 after, and then none however many ticks
  // follow.
  EXPECT_EQ(third->advanced, 2);
  EXPECT_TRUE(pool->Slot(0).Task->IsIdle());
  // The identifier is now neither in a slot nor in the queue, so there is nothing to stop and the
  // answer is false.
  EXPECT_FALSE(pool->StopCoroutine(r3.CoroutineID));
  // The routine in the other slot took one step in each of the 2 + 1 + 3 ticks, undisturbed by the
  // hand-over and the stop next to it.
  EXPECT_EQ(second->advanced, 6);
}

TEST_F(PoolTest, AQueuedRoutineCanBeStoppedBeforeItRuns) {
  auto pool = MakePool(1);
  pool->StartCoroutine(std::make_shared<Probe>(3));
  auto queued = std::make_shared<Probe>();
  auto r = pool->StartCoroutine(queued);
  EXPECT_TRUE(pool->StopCoroutine(r.CoroutineID));
  EXPECT_EQ(pool->CoroutineWaitQueueCount(), 0);
  // The running probe ends in the third tick and frees the only slot. The remaining ticks would
  // step the queued routine if its removal had not taken effect.
  Tick(10);
  EXPECT_EQ(queued->advanced, 0);
  pool->ImmediateStopCoroutine(kMax);  // no such identifier: nothing happens
  EXPECT_FALSE(pool->StopCoroutine(kMax));
}

TEST(CoroutineIDTest, IdentifiersCountUpAndSkipTheLargestValue) {
  struct Case {
    std::int64_t handedOut, next;
  };
  // From kMax - 2 the next is kMax - 1, the last one before the wrap. From kMax - 1 a plain
  // increment would give kMax, which is skipped, and counting goes on at kMin + 1.
  for (Case c : {Case{kMin, kMin + 1}, Case{-1, 0}, Case{kMax - 2, kMax - 1}, Case{kMax - 1, kMin + 1}})
    EXPECT_EQ(CoroutinePool::NextCoroutineID(c.handedOut), c.next) << c.handedOut;
}

TEST_F(PoolTest, StopLetsTheRoutineTakeOneMoreStepImmediateStopNone) {
  auto pool = MakePool(1);
  auto probe = std::make_shared<Probe>();
  auto r = pool->StartCoroutine(probe);
  Tick(3);
  ASSERT_EQ(probe->advanced, 3);
  EXPECT_TRUE(pool->StopCoroutine(r.CoroutineID));
  EXPECT_EQ(probe->advanced, 3);
  // The stop is only a request at this point: the slot stays taken until the next tick has given
  // the routine its last step, 3 to 4.
  EXPECT_FALSE(pool->Slot(0).Task->IsIdle());
  Tick();
  EXPECT_EQ(probe->advanced, 4);
  EXPECT_TRUE(pool->Slot(0).Task->IsIdle());
  Tick(3);
  EXPECT_EQ(probe->advanced, 4);

  auto next = std::make_shared<Probe>();
  auto r2 = pool->StartCoroutine(next);
  Tick(2);
  ASSERT_EQ(next->advanced, 2);
  pool->ImmediateStopCoroutine(r2.CoroutineID);
  // Here the slot is free before the call returns and the step count stays at 2, because the
  // worker that drove the routine is stopped together with it.
  EXPECT_TRUE(pool->Slot(0).Task->IsIdle());
  Tick(3);
  EXPECT_EQ(next->advanced, 2);
  EXPECT_EQ(Counted(), 1);  // the old worker stopped, a new one started
  EXPECT_EQ(Live(), 1u);
}

TEST_F(PoolTest, RepeatedImmediateStopsLeaveOneWorkerPerSlot) {
  auto pool = MakePool(1);
  // Two rounds are needed because the second stop hits a worker that is itself a replacement. It
  // can only be stopped if the slot took over the new worker's handle in the first round.
  for (int i = 0; i < 2; ++i) {
    auto r = pool->StartCoroutine(std::make_shared<Probe>());
    Tick();
    pool->ImmediateStopCoroutine(r.CoroutineID);
  }
  // Live() asks the world what still runs, while Counted() follows the helper's own additions and
  // subtractions. A worker left behind shows in the first even if the second adds up.
  EXPECT_EQ(Live(), 1u);
  EXPECT_EQ(Counted(), 1);
  auto probe = std::make_shared<Probe>();
  pool->StartCoroutine(probe);
  Tick(4);
  EXPECT_EQ(probe->advanced, 4);  // one step a frame: a single worker drives the slot
}

TEST_F(PoolTest, AfterAnImmediateStopTheQueueWaitsUntilARoutineEnds) {
  auto pool = MakePool(2);
  auto r1 = pool->StartCoroutine(std::make_shared<Probe>());
  pool->StartCoroutine(std::make_shared<Probe>(3));
  auto queued = std::make_shared<Probe>();
  auto r3 = pool->StartCoroutine(queued);
  Tick();
  pool->ImmediateStopCoroutine(r1.CoroutineID);
  // The three-step routine in slot 1 has now done two steps. Slot 0 has been idle since the stop,
  // yet the queue is untouched, because an immediate stop does not hand the free slot on.
  Tick();
  EXPECT_EQ(pool->CoroutineWaitQueueCount(), 1);
  EXPECT_TRUE(pool->Slot(0).Task->IsIdle());
  Tick();  // the second routine ends; both slots are idle and the lowest takes the queued one
  EXPECT_EQ(SlotID(*pool, 0), r3.CoroutineID);
  EXPECT_TRUE(pool->Slot(1).Task->IsIdle());
  Tick();
  // Only a lower bound is checked, which leaves open whether slot 0's worker already took a step
  // in the frame of the hand-over.
  EXPECT_GT(queued->advanced, 0);
}

TEST_F(PoolTest, ImmediateStopAllRestartsEverySlotAndEmptiesTheQueue) {
  auto pool = MakePool(2);
  std::vector<std::shared_ptr<Probe>> probes;
  // emplace_back returns a reference to the new element, so each probe is kept for the checks
  // below and passed to the pool in one expression. The third finds both slots taken and is
  // queued.
  for (int i = 0; i < 3; ++i) pool->StartCoroutine(probes.emplace_back(std::make_shared<Probe>()));
  Tick(2);
  pool->ImmediateStopAllCoroutines();
  EXPECT_EQ(pool->GetRuningCoroutineCount(), 0);
  EXPECT_EQ(pool->CoroutineWaitQueueCount(), 0);
  Tick(3);
  EXPECT_EQ(probes[0]->advanced, 2);
  EXPECT_EQ(probes[1]->advanced, 2);
  EXPECT_EQ(probes[2]->advanced, 0);
  EXPECT_EQ(Live(), 2u);
  // Two workers were stopped and two started, so the count is the same as before the call.
  EXPECT_EQ(Counted(), 2);
}

// A stop asked for on a routine's last step is discarded with it: the slot's next routine
// runs to its end.
TEST_F(PoolTest, APendingAbortDoesNotReachTheNextRoutine) {
  auto pool = MakePool(1);
  auto last = std::make_shared<Probe>(2);
  auto r1 = pool->StartCoroutine(last);
  auto next = std::make_shared<Probe>(5);
  pool->StartCoroutine(next);
  // Brings the probe to step 1 of 2, so the stop below falls just before the step on which it ends
  // by itself.
  Tick();
  EXPECT_TRUE(pool->StopCoroutine(r1.CoroutineID));
  Tick();  // ends by itself on this step
  EXPECT_TRUE(last->ended());
  // The second routine needs five steps. A stop carried over to it would end it after a single
  // one, and ended() would be false.
  Tick(6);
  EXPECT_TRUE(next->ended());
}

TEST_F(PoolTest, ASecondInitializationIsRefused) {
  auto pool = MakePool(2);
  const CoroutineHandle worker = pool->Slot(0).Coroutine;
  engine::LogCapture log;
  int created = 0;
  // The creator differs from the one in use and counts its calls, so a refused set-up shows in
  // three ways: one warning, no call, and the old worker's handle still in slot 0.
  pool->Initialization([&created](RoutinePtr r) { ++created; return CoroutineHelper::StartCoroutine(std::move(r)); }, {});
  EXPECT_EQ(log.CountLevel(engine::LogLevel::Warning), 1);
  EXPECT_EQ(created, 0);
  EXPECT_TRUE(pool->Slot(0).Coroutine == worker);
  EXPECT_EQ(Live(), 2u);
  EXPECT_TRUE(pool->IsInitialized());
}

TEST_F(PoolTest, TryStartRunsOutsideThePoolWhenEverySlotIsBusy) {
  auto pool = MakePool(1);
  auto inside = std::make_shared<Probe>();
  auto outside = std::make_shared<Probe>(3);
  pool->TryStartCoroutineInPool(inside);
  pool->TryStartCoroutineInPool(outside);
  EXPECT_EQ(pool->GetRuningCoroutineCount(), 1);
  EXPECT_EQ(pool->CoroutineWaitQueueCount(), 0);
  EXPECT_EQ(outside->advanced, 1);  // started by the creator at once
  // One for the pool's worker and one for the routine started outside. The routine inside the slot
  // is not counted separately.
  EXPECT_EQ(Counted(), 2);
  Tick(2);
  EXPECT_TRUE(outside->ended());
  // The two differ in timing: the inside routine waits for its worker and has 2 steps after two
  // ticks, while the outside one had its first step in the call and reaches 3.
  EXPECT_EQ(inside->advanced, 2);
}

engine::Routine ThrowsOnSecondStep() {
  co_yield engine::NextFrame{};
  throw std::runtime_error("boom");
}

TEST_F(PoolTest, AThrowingRoutineEndsAloneAndTheSlotGoesOn) {
  auto pool = MakePool(1);
  pool->StartCoroutine(ThrowsOnSecondStep());
  auto next = std::make_shared<Probe>();
  pool->StartCoroutine(next);
  engine::LogCapture log;
  // The first tick picks the routine up and the second makes it throw. The worker catches this,
  // logs it and takes the queued routine, which has its first step in the third tick.
  Tick(2);
  EXPECT_EQ(log.CountContaining("a pooled routine threw: boom"), 1);
  EXPECT_EQ(log.CountLevel(engine::LogLevel::Error), 1);
  Tick();
  EXPECT_EQ(next->advanced, 1);
  EXPECT_EQ(Live(), 1u);
}

engine::Routine Inner(std::vector<std::string>* out) {
  out->push_back("inner");
  co_yield engine::Wait(0.1f);
  out->push_back("inner done");
}

// The routine keeps plain pointers across its waits, so the vector and the clock have to outlive
// it.
engine::Routine WaitsThenNests(std::vector<std::string>* out, const engine::Time* clock) {
  co_yield engine::Wait(0.5f);
  out->push_back("waited " + std::to_string(clock->frameCount()));
  co_yield Inner(out);
  out->push_back("done " + std::to_string(clock->frameCount()));
}

TEST_F(PoolTest, APooledRoutinesWaitsAreHonoured) {
  auto pool = MakePool(1);
  std::vector<std::string> events;
  pool->StartCoroutine(WaitsThenNests(&events, &world.time()));
  // Inner starts in the frame that yields it and its caller resumes in the frame it ends, so 31 +
  // 6 gives exactly 37. Forty ticks leave a few frames to spare.
  Tick(40);
  // Picked up in frame 1, resumed 30 frames later; the nested wait takes 6 more.
  EXPECT_EQ(events, (std::vector<std::string>{"waited 31", "inner", "inner done", "done 37"}));
  EXPECT_TRUE(pool->Slot(0).Task->IsIdle());
}

struct Host : engine::Behaviour {};

// Turns a RoutinePtr into an engine::Routine by yielding it, which gives the host a routine it can
// start.
engine::Routine Forward(RoutinePtr routine) { co_yield std::move(routine); }

TEST_F(PoolTest, CustomCreatorAndTerminatorServeEveryWorker) {
  auto& host = world.CreateObject("Host").AddComponent<Host>();
  int created = 0, terminated = 0;
  auto pool = CoroutineHelper::Factory().CreateCoroutinePool(2, 0);
  pool->Initialization(
      [&](RoutinePtr r) {
        ++created;
        return CoroutineHandle(host.StartCoroutine(Forward(std::move(r))));
      },
      [&](const CoroutineHandle& h) {
        ++terminated;
        host.StopCoroutine(h.routine());
      });
  EXPECT_EQ(created, 2);
  // The workers run on the host and bypass CoroutineHelper, so its statistics stay at 0.
  EXPECT_EQ(Counted(), 0);
  auto probe = std::make_shared<Probe>();
  auto r = pool->StartCoroutine(probe);
  Tick(2);
  EXPECT_EQ(probe->advanced, 2);
  pool->ImmediateStopCoroutine(r.CoroutineID);
  EXPECT_EQ(terminated, 1);
  // Two workers came from the set-up and the third replaces the one just stopped.
  EXPECT_EQ(created, 3);
  EXPECT_EQ(Live(), 2u);
  pool.reset();
  // Dropping the pool calls the terminator once for each of its two workers, 1 + 2 = 3. The host
  // and the counters are captured by reference and must still exist then.
  EXPECT_EQ(terminated, 3);
  EXPECT_EQ(Live(), 0u);
}

TEST_F(PoolTest, DroppingThePoolStopsItsWorkers) {
  auto pool = MakePool(2);
  auto probe = std::make_shared<Probe>();
  pool->StartCoroutine(probe);
  pool->StartCoroutine(std::make_shared<Probe>());
  pool->StartCoroutine(std::make_shared<Probe>());
  Tick();
  pool.reset();
  // Only the two workers were counted, and each is stopped once. The queued third routine goes
  // with the pool without having been counted.
  EXPECT_EQ(Counted(), 0);
  EXPECT_EQ(Live(), 0u);
  Tick(2);
  EXPECT_EQ(probe->advanced, 1);
}

}  // namespace
