#pragma once
// CoroutinePool: runs at most PoolSize routines at once on long-lived worker slots and
// queues the rest, handing out 64-bit identifiers to stop them. Made by
// CoroutineHelper::Factory().CreateCoroutinePool(size, queueCapacity); call Initialization
// once before anything else.
//
// Rules a reader would not guess:
// - Each slot has a Task and a worker routine (Task::Tick) started with the creator
//   (CoroutineHelper::StartCoroutine unless given), so with the default creator every worker
//   counts in CoroutineHelper::CoroutineCount. Idle workers look for work once per frame.
// - StartCoroutine gives the routine to the lowest idle slot, else appends it to the wait
//   queue. Its first step never runs inside the call: the slot's worker picks it up at its
//   next resume. When a routine ends its worker is idle for one frame, and the first queued
//   routine (keeping its identifier) moves into the lowest idle slot at once.
// - Identifiers start at INT64_MIN and count up; after INT64_MAX - 1 they go on from
//   INT64_MIN + 1, so INT64_MAX is never handed out and INT64_MIN only once.
// - StopCoroutine(id) drops a queued routine, or asks its slot to abort: the routine then
//   runs one more step before it is dropped. A pending abort ends with its routine: when the
//   routine ends by itself on that step, the request is discarded and never touches the
//   slot's next routine.
// - ImmediateStopCoroutine(id) drops a queued routine, or stops the slot's worker with the
//   terminator, resets the task (no further step) and starts a fresh worker; the queue is
//   not looked at for the freed slot until some routine ends.
// - An exception from a pooled routine's step is logged as an error and ends that routine
//   only; the slot carries on. (Exceptions inside a nested routine it yields end the worker,
//   as for any engine routine.)
// - A second Initialization is refused with a warning: the slots keep their first workers.
// - Dropping the last reference to a pool stops its workers with the terminator and forgets
//   its queue.
// - Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "util/coroutine_helper.h"

class CoroutinePool : public std::enable_shared_from_this<CoroutinePool> {
 public:
  using CoroutineCreator = std::function<CoroutineHandle(RoutinePtr)>;
  using CoroutineTeminator = std::function<void(const CoroutineHandle&)>;

  enum class ExecuteResultEnum : std::int32_t { ImmediateExecute = 0, QueueWait = 1 };

  struct CoroutineExecuteResult {
    std::int64_t CoroutineID = 0;
    ExecuteResultEnum ExecuteResult = ExecuteResultEnum::ImmediateExecute;
  };

  // The work of one slot, driven by its worker routine.
  class Task : public std::enable_shared_from_this<Task> {
   public:
    bool IsIdle() const { return !mCurrentTask; }
    std::optional<std::int64_t> CurrentCoroutineID() const;
    // Drops the routine (without another step) and any pending abort.
    void Init();
    void SetTask(RoutinePtr routine, std::int64_t taskID);
    // The worker routine: endless; advances the task's routine one step per resume and
    // yields what it yielded. The task must be owned by a shared_ptr.
    engine::Routine Tick();
    void Abort() { mHasAbortRequire = true; }

    std::function<void()> OnTaskFinished;

   private:
    static engine::Routine Work(std::shared_ptr<Task> self, std::uint64_t generation);

    std::int64_t mCurrentTaskID = 0;
    RoutinePtr mCurrentTask;
    bool mHasAbortRequire = false;
    // Raised by Init; a worker that sees a newer generation has been replaced and ends.
    std::uint64_t mGeneration = 0;
  };

  struct CoroutineInfo {
    CoroutineHandle Coroutine;
    std::shared_ptr<CoroutinePool::Task> Task;
  };

  struct CoroutineQueueItem {
    std::int64_t CoroutineID = 0;
    RoutinePtr Enumerator;
  };

  ~CoroutinePool();
  CoroutinePool(const CoroutinePool&) = delete;
  CoroutinePool& operator=(const CoroutinePool&) = delete;

  // Either function may be empty: then CoroutineHelper::StartCoroutine / StopCoroutine.
  void Initialization(CoroutineCreator customCoroutineCreator, CoroutineTeminator customCoroutineTeminator);

  CoroutineExecuteResult StartCoroutine(RoutinePtr enumerator);
  CoroutineExecuteResult StartCoroutine(engine::Routine enumerator);
  // On the pool when a slot is idle; otherwise started directly with the creator, outside
  // the pool (no identifier, not stoppable through the pool).
  void TryStartCoroutineInPool(RoutinePtr enumerator);
  void TryStartCoroutineInPool(engine::Routine enumerator);
  bool StopCoroutine(std::int64_t coroutineID);
  void ImmediateStopCoroutine(std::int64_t coroutineID);
  void ImmediateStopAllCoroutines();

  std::int32_t GetRuningCoroutineCount() const;
  std::int32_t GetIdleCoroutineCount() const { return PoolSize() - GetRuningCoroutineCount(); }

  bool IsInitialized() const { return mIsInitialized; }
  std::int32_t PoolSize() const { return static_cast<std::int32_t>(mCoroutinesArray.size()); }
  std::int32_t CoroutineWaitQueueCount() const { return static_cast<std::int32_t>(mWaitQueue.size()); }
  bool HasCoroutineRuning() const { return GetRuningCoroutineCount() > 0; }
  bool HasCoroutineIdle() const { return GetIdleCoroutineCount() > 0; }

  // The worker handle and task of a slot (for inspection).
  const CoroutineInfo& Slot(std::int32_t index) const { return mCoroutinesArray.at(static_cast<std::size_t>(index)); }

  // The identifier that follows `handedOut`.
  static std::int64_t NextCoroutineID(std::int64_t handedOut);

 private:
  friend class CoroutineHelper_Factory;
  CoroutinePool(int poolSize, int waitQueueCapacity);

  CoroutinePool::Task* LowestIdleTask() const;
  void CheckWaitQueue();
  std::function<void()> WaitQueueCheck();
  void RestartSlot(CoroutineInfo& slot);

  CoroutineTeminator mCoroutineTeminator;
  CoroutineCreator mCoroutineCreator;
  std::vector<CoroutineInfo> mCoroutinesArray;
  std::vector<CoroutineQueueItem> mWaitQueue;
  std::int64_t mCoroutineIDAccumulator;
  bool mIsInitialized = false;
};
