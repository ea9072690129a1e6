/*
 * Runs routines on a fixed number of slots, each driven by a long-lived worker that steps whatever
 * routine its task holds. Starting a routine only stores it in an idle task or queues it; the
 * worker finds it at a later resume, passes its yields on to the engine, and at its end calls
 * OnTaskFinished, which lets the head of the queue move in. A generation number ties a task to one
 * worker, so raising it retires the old one. Initialization must come first, as it makes the tasks
 * and sets the creator and terminator.
 */
#include "util/coroutine_pool.h"

#include <algorithm>
#include <exception>
#include <limits>
#include <string>
#include <variant>

#include "engine/log/log.h"

namespace {
constexpr std::int64_t kMinID = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kMaxID = std::numeric_limits<std::int64_t>::max();
}  // namespace

// Task ---------------------------------------------------------------------------------------

std::optional<std::int64_t> CoroutinePool::Task::CurrentCoroutineID() const {
  // The number outlives its routine, so an idle slot must answer nullopt; otherwise a stop with a
  // finished identifier would leave an abort waiting for the slot's next routine.
  if (!mCurrentTask) return std::nullopt;
  return mCurrentTaskID;
}

void CoroutinePool::Task::Init() {
  mCurrentTask.reset();
  mHasAbortRequire = false;
  ++mGeneration;
}

void CoroutinePool::Task::SetTask(RoutinePtr routine, std::int64_t taskID) {
  mCurrentTask = std::move(routine);
  mCurrentTaskID = taskID;
}

engine::Routine CoroutinePool::Task::Tick() { return Work(shared_from_this(), mGeneration); }

// Static, with the task passed by value, so the coroutine frame shares ownership and the task
// lives as long as its worker.
engine::Routine CoroutinePool::Task::Work(std::shared_ptr<Task> self, std::uint64_t generation) {
  for (;;) {
    while (!self->mCurrentTask) {
      if (self->mGeneration != generation) co_return;
      co_yield engine::NextFrame{};
    }
    for (;;) {
      // Held here: the step may stop its own slot, which drops the task's reference.
      RoutinePtr current = self->mCurrentTask;
      // Stays false when MoveNext throws, so a failed routine leaves by the same path as a
      // finished one.
      bool more = false;
      try {
        more = current->MoveNext();
      } catch (const std::exception& e) {
        engine::Log::Error(std::string("a pooled routine threw: ") + e.what());
      } catch (...) {
        engine::Log::Error("a pooled routine threw");
      }
      if (self->mGeneration != generation) co_return;  // the slot got a new worker meanwhile
      if (!more || self->mHasAbortRequire) break;
      const engine::Yield yielded = current->Current();
      if (const auto* wait = std::get_if<engine::Wait>(&yielded)) co_yield *wait;
      else if (const auto* realtime = std::get_if<engine::WaitRealtime>(&yielded)) co_yield *realtime;
      else if (const auto* nested = std::get_if<RoutinePtr>(&yielded)) co_yield *nested;
      else co_yield engine::NextFrame{};
      // Init may have run during the wait and emptied mCurrentTask; going on would step a null
      // routine.
      if (self->mGeneration != generation) co_return;
    }
    // A pending abort ends with the routine it was meant for.
    self->mHasAbortRequire = false;
    // Emptied before the callback, because CheckWaitQueue fills only idle slots: with the other
    // slots busy, the queued routine would otherwise stay queued.
    self->mCurrentTask.reset();
    if (self->OnTaskFinished) self->OnTaskFinished();
    co_yield engine::NextFrame{};
  }
}

// Pool ---------------------------------------------------------------------------------------

CoroutinePool::CoroutinePool(int poolSize, int waitQueueCapacity)
    : mCoroutinesArray(static_cast<std::size_t>(std::max(0, poolSize))), mCoroutineIDAccumulator(kMinID) {
  // Only memory is reserved; with a capacity of 4 a fifth queued routine is still accepted.
  mWaitQueue.reserve(static_cast<std::size_t>(std::max(0, waitQueueCapacity)));
}

CoroutinePool::~CoroutinePool() {
  if (!mIsInitialized) return;
  for (CoroutineInfo& slot : mCoroutinesArray) {
    if (mCoroutineTeminator) mCoroutineTeminator(slot.Coroutine);
    // A worker that a custom terminator left running sees the reset and ends.
    if (slot.Task) slot.Task->Init();
  }
}

std::int64_t CoroutinePool::NextCoroutineID(std::int64_t handedOut) {
  // Tested before adding, since signed overflow is undefined: kMaxID - 2 gives kMaxID - 1, which
  // in turn gives kMinID + 1.
  return handedOut == kMaxID - 1 ? kMinID + 1 : handedOut + 1;
}

// A strong reference here would make a cycle from pool to slot to task to callback, and the pool
// would never be destroyed.
std::function<void()> CoroutinePool::WaitQueueCheck() {
  return [pool = weak_from_this()] {
    if (auto self = pool.lock()) self->CheckWaitQueue();
  };
}

void CoroutinePool::Initialization(CoroutineCreator customCoroutineCreator, CoroutineTeminator customCoroutineTeminator) {
  if (mIsInitialized) {
    engine::Log::Warning("CoroutinePool: Initialization was called again; the pool keeps its first set-up");
    return;
  }
  mCoroutineCreator = customCoroutineCreator
                          ? std::move(customCoroutineCreator)
                          : CoroutineCreator([](RoutinePtr r) { return CoroutineHelper::StartCoroutine(std::move(r)); });
  mCoroutineTeminator = customCoroutineTeminator
                            ? std::move(customCoroutineTeminator)
                            : CoroutineTeminator([](const CoroutineHandle& h) { CoroutineHelper::StopCoroutine(h); });
  for (CoroutineInfo& slot : mCoroutinesArray) {
    auto task = std::make_shared<Task>();
    // Raises the generation from 0 to 1 before Tick copies it; in the other order the worker would
    // end at its first idle check.
    task->Init();
    task->OnTaskFinished = WaitQueueCheck();
    slot.Task = task;
    slot.Coroutine = mCoroutineCreator(std::make_shared<engine::Routine>(task->Tick()));
  }
  mIsInitialized = true;
}

CoroutinePool::Task* CoroutinePool::LowestIdleTask() const {
  for (const CoroutineInfo& slot : mCoroutinesArray)
    if (slot.Task && slot.Task->IsIdle()) return slot.Task.get();
  return nullptr;
}

CoroutinePool::CoroutineExecuteResult CoroutinePool::StartCoroutine(RoutinePtr enumerator) {
  const std::int64_t id = mCoroutineIDAccumulator;
  CoroutineExecuteResult result{id, ExecuteResultEnum::ImmediateExecute};
  if (Task* idle = LowestIdleTask()) {
    idle->SetTask(std::move(enumerator), id);
  } else {
    mWaitQueue.push_back({id, std::move(enumerator)});
    result.ExecuteResult = ExecuteResultEnum::QueueWait;
  }
  mCoroutineIDAccumulator = NextCoroutineID(id);
  return result;
}

CoroutinePool::CoroutineExecuteResult CoroutinePool::StartCoroutine(engine::Routine enumerator) {
  return StartCoroutine(std::make_shared<engine::Routine>(std::move(enumerator)));
}

void CoroutinePool::TryStartCoroutineInPool(RoutinePtr enumerator) {
  if (HasCoroutineIdle()) StartCoroutine(std::move(enumerator));
  else mCoroutineCreator(std::move(enumerator));
}

void CoroutinePool::TryStartCoroutineInPool(engine::Routine enumerator) {
  TryStartCoroutineInPool(std::make_shared<engine::Routine>(std::move(enumerator)));
}

void CoroutinePool::CheckWaitQueue() {
  if (mWaitQueue.empty()) return;
  Task* idle = LowestIdleTask();
  if (!idle) return;
  // Moved out first, since erasing the front element ends its hold on the routine.
  CoroutineQueueItem item = std::move(mWaitQueue.front());
  mWaitQueue.erase(mWaitQueue.begin());
  idle->SetTask(std::move(item.Enumerator), item.CoroutineID);
}

// For a running routine, true means only that the abort is pending: one in a 5 s wait keeps its
// slot until the wait is over and one more step has run.
bool CoroutinePool::StopCoroutine(std::int64_t coroutineID) {
  for (auto it = mWaitQueue.begin(); it != mWaitQueue.end(); ++it) {
    if (it->CoroutineID == coroutineID) {
      mWaitQueue.erase(it);
      return true;
    }
  }
  for (CoroutineInfo& slot : mCoroutinesArray) {
    if (slot.Task && slot.Task->CurrentCoroutineID() == coroutineID) {
      slot.Task->Abort();
      return true;
    }
  }
  return false;
}

// The terminator needs the old handle before it is overwritten, and Init must precede Tick so that
// the new worker carries the new generation. The Task object itself is kept.
void CoroutinePool::RestartSlot(CoroutineInfo& slot) {
  mCoroutineTeminator(slot.Coroutine);
  slot.Task->Init();
  slot.Task->OnTaskFinished = WaitQueueCheck();
  slot.Coroutine = mCoroutineCreator(std::make_shared<engine::Routine>(slot.Task->Tick()));
}

void CoroutinePool::ImmediateStopCoroutine(std::int64_t coroutineID) {
  for (auto it = mWaitQueue.begin(); it != mWaitQueue.end(); ++it) {
    if (it->CoroutineID == coroutineID) {
      mWaitQueue.erase(it);
      return;
    }
  }
  for (CoroutineInfo& slot : mCoroutinesArray) {
    if (slot.Task && slot.Task->CurrentCoroutineID() == coroutineID) {
      RestartSlot(slot);
      return;
    }
  }
}

void CoroutinePool::ImmediateStopAllCoroutines() {
  // Idle slots get a fresh worker too. RestartSlot does not call OnTaskFinished itself, so it
  // moves no queued routine into a slot before the queue is cleared.
  for (CoroutineInfo& slot : mCoroutinesArray)
    if (slot.Task) RestartSlot(slot);
  mWaitQueue.clear();
}

std::int32_t CoroutinePool::GetRuningCoroutineCount() const {
  return static_cast<std::int32_t>(std::count_if(mCoroutinesArray.begin(), mCoroutinesArray.end(),
                                                 [](const CoroutineInfo& s) { return s.Task && !s.Task->IsIdle(); }));
}
