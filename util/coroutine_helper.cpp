/*
 * Starts routines on a single runner component, each inside a counting wrapper, and builds the
 * delayed calls and condition waits on top of that one start. A delayed call takes a waiting
 * object from a static pool, arms it, yields it until its MoveNext answers false, runs the action
 * and puts the object back. Groups forward to the same functions and add only a list of handles.
 * The count and the pools are static and outlast a world, whereas the runner and the clock that a
 * timed wait reads belong to one world.
 */
#include "util/coroutine_helper.h"

#include <algorithm>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/debug/debug_gui.h"
#include "engine/log/log.h"
#include "engine/time/time.h"
#include "util/coroutine_pool.h"

namespace {

// Current() returns a reference, so the value needs static lifetime. The waiting objects all share
// this one.
const engine::Yield& OneFrame() {
  static const engine::Yield nextFrame = engine::NextFrame{};
  return nextFrame;
}

std::uint64_t NextHandleSerial() {
  // Starts at 0 and is raised before use, so the first handle gets 1 and 0 stays reserved for the
  // empty handle.
  static std::uint64_t serial = 0;
  return ++serial;
}

// The action is taken by value so that it lives in the coroutine frame. A reference could dangle
// by the time the routine resumes a frame later.
engine::Routine DelayNextFrameRoutine(std::function<void()> action) {
  co_yield engine::NextFrame{};
  if (action) action();
}

// Takes a waiting object from `pool`, arms it, waits on it, calls the action, gives it back.
template <class Pool, class Arm>
engine::Routine WaitThenInvoke(Pool& pool, Arm arm, std::function<void()> action) {
  // The pool is held by reference across the wait, which works because the pools passed in are
  // static members.
  auto wait = pool.Spawn();
  // Arming has to come before the yield: a reused object still carries the begin time or the
  // condition of its last use.
  arm(*wait);
  co_yield std::static_pointer_cast<engine::StepObject>(wait);
  if (action) action();
  // Reached only when the wait ended and the action returned normally. A stopped routine stays
  // suspended at the yield and its object does not return.
  pool.Despawn(std::move(wait));
}

CoroutineHandle NotStarted() {
  engine::Log::Warning("CoroutineHelper: no runner while the application is not playing; the routine was not started");
  return {};
}

// The clock of the world the runner lives in; the waits run there.
const engine::Time* RunnerClock() {
  // This may create the runner, so asking for the clock can already add the runner object to the
  // world.
  CoroutineRunner* runner = CoroutineRunner::Instance();
  return runner ? &runner->world().time() : nullptr;
}

}  // namespace

CoroutineHandle::CoroutineHandle(engine::RoutineHandle routine) : routine_(std::move(routine)) {
  // Tests the member, since the parameter has been moved from. An empty engine handle leaves the
  // serial at 0, so the result counts as empty too.
  if (routine_) serial_ = NextHandleSerial();
}

CoroutineRunner* CoroutineRunner::Instance() {
  CoroutineRunner* runner = mInstance.get();
  // A runner that is being destroyed is treated as absent, so new routines are not started on an
  // object about to go.
  if (runner && !runner->isDestroying()) return runner;
  engine::World* world = engine::World::Current();
  if (!world || !world->app().isPlaying()) return runner;
  // The world is the one scene of the run and is never reloaded, so the runner lasts as
  // long as the world does.
  runner = &world->CreateObject("[CoroutineRunner]").AddComponent<CoroutineRunner>();
  mInstance = runner;
  return runner;
}

// Waiting objects --------------------------------------------------------------------------

CoroutineHelper_WaitForSeconds& CoroutineHelper_WaitForSeconds::Reset(float seconds, const engine::Time& clock) {
  // Only the address is kept, so the clock must outlive the wait. DelayInvoke passes the clock of
  // the runner's own world, where the routine runs as well.
  mClock = &clock;
  mWaitSecondsTime = seconds;
  mBeginTime = clock.time();
  return *this;
}

bool CoroutineHelper_WaitForSeconds::MoveNext() {
  // True means keep waiting. With 0 seconds the first check compares 0 >= 0 and waits, and a frame
  // later 0 >= 1/60 fails and the wait ends. A negative time ends at the first check, as does an
  // object that was never armed, because its clock is null.
  return mClock && mWaitSecondsTime >= mClock->time() - mBeginTime;
}

const engine::Yield& CoroutineHelper_WaitForSeconds::Current() const { return OneFrame(); }

CoroutineHelper_WaitForSecondsRealtime& CoroutineHelper_WaitForSecondsRealtime::Reset(float seconds,
                                                                                      const engine::Time& clock) {
  mClock = &clock;
  mWaitSecondsTime = seconds;
  mBeginTime = clock.realtimeSinceStartup();
  return *this;
}

bool CoroutineHelper_WaitForSecondsRealtime::MoveNext() {
  // The same comparison on unscaled time, so the wait also runs out while the time scale is 0.
  // Begin and current time must come from the same clock, which is why Reset reads
  // realtimeSinceStartup too.
  return mClock && mWaitSecondsTime >= mClock->realtimeSinceStartup() - mBeginTime;
}

const engine::Yield& CoroutineHelper_WaitForSecondsRealtime::Current() const { return OneFrame(); }

CoroutineHelper_WaitUntil& CoroutineHelper_WaitUntil::Reset(std::function<bool()> condition) {
  mWaitUntilFunc = std::move(condition);
  return *this;
}

// The condition must be callable: invoking an empty std::function throws std::bad_function_call.
bool CoroutineHelper_WaitUntil::MoveNext() { return !mWaitUntilFunc(); }

const engine::Yield& CoroutineHelper_WaitUntil::Current() const { return OneFrame(); }

CoroutineHelper_WaitWhile& CoroutineHelper_WaitWhile::Reset(std::function<bool()> condition) {
  mWaitWhileFunc = std::move(condition);
  return *this;
}

bool CoroutineHelper_WaitWhile::MoveNext() { return mWaitWhileFunc(); }

const engine::Yield& CoroutineHelper_WaitWhile::Current() const { return OneFrame(); }

// CoroutineHelper --------------------------------------------------------------------------

engine::Routine CoroutineHelper::StatisticsWrapper(RoutinePtr routine) {
  // Runs with the first step and not when the wrapper is created, so a routine that is never
  // started leaves the count alone.
  ++mCoroutineCount;
  co_yield std::move(routine);
  // Only a routine that runs to its end gets here. One that is stopped stays suspended at the
  // yield, which is why StopCoroutine does its own subtraction.
  --mCoroutineCount;
}

CoroutineHandle CoroutineHelper::StartCoroutine(RoutinePtr routine) {
  CoroutineRunner* runner = CoroutineRunner::Instance();
  if (!runner) return NotStarted();
  return CoroutineHandle(runner->StartCoroutine(StatisticsWrapper(std::move(routine))));
}

CoroutineHandle CoroutineHelper::StartCoroutine(engine::Routine routine) {
  // Moves the routine to the heap so that both overloads share one path, and with it the counting
  // and the check for a runner.
  return StartCoroutine(std::make_shared<engine::Routine>(std::move(routine)));
}

void CoroutineHelper::StopCoroutine(const CoroutineHandle& handle) {
  if (!handle) return;
  // Done before the runner is looked up, so the count drops even if the runner is gone along with
  // its world.
  --mCoroutineCount;
  // Only an existing runner can host the routine; a handle of a torn-down world names nothing.
  if (CoroutineRunner* runner = CoroutineRunner::mInstance.get()) runner->StopCoroutine(handle.routine());
}

CoroutineHandle CoroutineHelper::DelayNextFrameInvoke(std::function<void()> action) {
  return StartCoroutine(DelayNextFrameRoutine(std::move(action)));
}

CoroutineHandle CoroutineHelper::DelayInvoke(std::function<void()> action, float seconds, bool ignoreTimeScale) {
  const engine::Time* clock = RunnerClock();
  // Checked before anything is spawned, so a call without a runner leaves the pools as they were.
  if (!clock) return NotStarted();
  if (ignoreTimeScale)
    return StartCoroutine(WaitThenInvoke(
        mPool_WaitForSecondsRealtime, [seconds, clock](auto& wait) { wait.Reset(seconds, *clock); }, std::move(action)));
  return StartCoroutine(WaitThenInvoke(
      mPool_WaitForSeconds, [seconds, clock](auto& wait) { wait.Reset(seconds, *clock); }, std::move(action)));
}

CoroutineHandle CoroutineHelper::WaitUntil(std::function<bool()> condition, std::function<void()> action) {
  // The lambda is mutable because it moves its captured condition into the waiting object. That is
  // fine because the arm function is called once per routine.
  return StartCoroutine(WaitThenInvoke(
      mPool_WaitUntil, [condition = std::move(condition)](auto& wait) mutable { wait.Reset(std::move(condition)); },
      std::move(action)));
}

CoroutineHandle CoroutineHelper::WaitWhile(std::function<bool()> condition, std::function<void()> action) {
  return StartCoroutine(WaitThenInvoke(
      mPool_WaitWhile, [condition = std::move(condition)](auto& wait) mutable { wait.Reset(std::move(condition)); },
      std::move(action)));
}

std::int64_t CoroutineHelper::PoolTotalSize() {
  // The cast on the first term makes the whole sum 64-bit. Objects in use are not included: with
  // one delayed call waiting, 400 becomes 399.
  return static_cast<std::int64_t>(mPool_WaitForSecondsRealtime.QueueCount()) + mPool_WaitForSeconds.QueueCount() +
         mPool_WaitUntil.QueueCount() + mPool_WaitWhile.QueueCount();
}

// Group and factory ------------------------------------------------------------------------

CoroutineGroup::CoroutineGroup(int capacity) { mCoroutineList.reserve(static_cast<std::size_t>(std::max(0, capacity))); }

CoroutineHandle CoroutineGroup::Track(CoroutineHandle handle) {
  // Empty handles from failed starts are left out, so the list length counts only routines that
  // were really started. One that already ended inside its start is still listed.
  if (handle) mCoroutineList.push_back(handle);
  return handle;
}

CoroutineHandle CoroutineGroup::StartCoroutine(RoutinePtr routine) {
  return Track(CoroutineHelper::StartCoroutine(std::move(routine)));
}

CoroutineHandle CoroutineGroup::StartCoroutine(engine::Routine routine) {
  return Track(CoroutineHelper::StartCoroutine(std::move(routine)));
}

CoroutineHandle CoroutineGroup::DelayNextFrameInvoke(std::function<void()> action) {
  return Track(CoroutineHelper::DelayNextFrameInvoke(std::move(action)));
}

CoroutineHandle CoroutineGroup::DelayInvoke(std::function<void()> action, float seconds, bool ignoreTimeScale) {
  return Track(CoroutineHelper::DelayInvoke(std::move(action), seconds, ignoreTimeScale));
}

CoroutineHandle CoroutineGroup::WaitUntil(std::function<bool()> condition, std::function<void()> action) {
  return Track(CoroutineHelper::WaitUntil(std::move(condition), std::move(action)));
}

CoroutineHandle CoroutineGroup::WaitWhile(std::function<bool()> condition, std::function<void()> action) {
  return Track(CoroutineHelper::WaitWhile(std::move(condition), std::move(action)));
}

void CoroutineGroup::StopCoroutine(const CoroutineHandle& handle) {
  // Handles compare by serial, so any copy of the one returned at the start finds its entry. A
  // handle that is not in this group is still stopped below, only nothing is erased.
  auto it = std::find(mCoroutineList.begin(), mCoroutineList.end(), handle);
  if (it != mCoroutineList.end()) mCoroutineList.erase(it);
  CoroutineHelper::StopCoroutine(handle);
}

void CoroutineGroup::StopAllCoroutines() {
  // Calls the helper's stop and not the group's own, which would erase from the list while this
  // loop walks over it.
  for (const CoroutineHandle& handle : mCoroutineList) CoroutineHelper::StopCoroutine(handle);
  mCoroutineList.clear();
}

std::shared_ptr<CoroutineGroup> CoroutineHelper_Factory::CreateCoroutineGroup(int capacity) const {
  // The constructor is private and this factory is its friend. make_shared would construct the
  // group from outside that friendship, so new is used here.
  return std::shared_ptr<CoroutineGroup>(new CoroutineGroup(capacity));
}

std::shared_ptr<CoroutinePool> CoroutineHelper_Factory::CreateCoroutinePool(int poolSize, int waitQueueCapacity) const {
  return std::shared_ptr<CoroutinePool>(new CoroutinePool(poolSize, waitQueueCapacity));
}

// Debug display ----------------------------------------------------------------------------

void CoroutineHelper_Debuger::OnGUI(engine::DebugGui& gui) {
  // The count can be below zero, for instance -1 after stopping a routine that had already ended,
  // and is shown with its sign.
  gui.Box("Coroutine Count: " + std::to_string(CoroutineHelper::CoroutineCount()));
  gui.Box("Pool Total Size: " + std::to_string(CoroutineHelper::PoolTotalSize()));
}
