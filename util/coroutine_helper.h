#pragma once
// CoroutineHelper: runs routines on one hidden runner component, offers one-line delayed
// calls, and counts the routines it started. CoroutineGroup stops a set of them together;
// CoroutinePool (util/coroutine_pool.h) runs at most N at once and queues the rest.
//
// Rules a reader would not guess:
// - A routine is any engine step object (an engine::Routine is one). Every routine started
//   here runs inside a statistics wrapper: its first step adds 1 to CoroutineCount, and the
//   wrapper subtracts 1 when the routine ends. StopCoroutine subtracts 1 whether or not the
//   routine was still running, so stopping a routine that already ended lowers the count.
// - The runner is a component on the object "[CoroutineRunner]", made by the first start
//   while the application is playing, in World::Current(). When its world is torn down the
//   runner reads null and the next start makes a new one. With no runner to be had (the app
//   is not playing, or there is no world) a start logs a warning and returns an empty
//   handle; stopping an empty handle does nothing and leaves the count alone.
// - As with every engine routine, the first step runs inside the start call.
// - Delayed calls take their waiting object from a pool of 100 (filled in advance) and give
//   it back after the action ran; a delayed call that is stopped keeps its object, and the
//   pool makes a new one when it runs dry. A timed wait ends at the first frame check at
//   which strictly more than its seconds have passed (scaled game time, or unscaled time for
//   ignoreTimeScale), so a wait of 0 lasts one frame and a scaled wait never ends while the
//   time scale is 0. Conditions are tested once per frame; the first test is at once.
// - A group keeps the handles of routines that ended by themselves until it stops them.
// - Main thread only.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/routine_scheduler.h"
#include "engine/routine/routine.h"

namespace engine {
class DebugGui;
class Time;
}  // namespace engine

class CoroutinePool;

// A routine as the helper and the pools hold it.
using RoutinePtr = std::shared_ptr<engine::StepObject>;

// Names one routine started through the helper (or a pool's creator). Copies compare equal,
// which is how a group finds a handle in its list; an empty handle names nothing.
class CoroutineHandle {
 public:
  CoroutineHandle() = default;
  explicit CoroutineHandle(engine::RoutineHandle routine);

  const engine::RoutineHandle& routine() const { return routine_; }
  bool running() const { return routine_.running(); }
  explicit operator bool() const { return serial_ != 0; }
  friend bool operator==(const CoroutineHandle& a, const CoroutineHandle& b) { return a.serial_ == b.serial_; }

 private:
  engine::RoutineHandle routine_;
  std::uint64_t serial_ = 0;
};

// The component that hosts every routine of CoroutineHelper.
class CoroutineRunner : public engine::Behaviour {
 public:
  static inline engine::Ref<CoroutineRunner> mInstance;
  // Makes the runner when there is none and the application is playing; otherwise returns
  // the stored runner, which may be null.
  static CoroutineRunner* Instance();
};

// Waiting objects. Each is a step object whose step answers "keep waiting" and that always
// yields one frame. Reset(...) arms it again and returns it; there is no other restart.
class CoroutineHelper_WaitForSeconds final : public engine::StepObject {
 public:
  CoroutineHelper_WaitForSeconds& Reset(float seconds, const engine::Time& clock);
  bool MoveNext() override;
  const engine::Yield& Current() const override;

 private:
  const engine::Time* mClock = nullptr;
  float mBeginTime = 0;
  float mWaitSecondsTime = 0;
};

class CoroutineHelper_WaitForSecondsRealtime final : public engine::StepObject {
 public:
  CoroutineHelper_WaitForSecondsRealtime& Reset(float seconds, const engine::Time& clock);
  bool MoveNext() override;
  const engine::Yield& Current() const override;

 private:
  const engine::Time* mClock = nullptr;
  float mBeginTime = 0;
  float mWaitSecondsTime = 0;
};

class CoroutineHelper_WaitUntil final : public engine::StepObject {
 public:
  CoroutineHelper_WaitUntil& Reset(std::function<bool()> condition);
  bool MoveNext() override;  // keeps waiting while the condition is false
  const engine::Yield& Current() const override;

 private:
  std::function<bool()> mWaitUntilFunc;
};

class CoroutineHelper_WaitWhile final : public engine::StepObject {
 public:
  CoroutineHelper_WaitWhile& Reset(std::function<bool()> condition);
  bool MoveNext() override;  // keeps waiting while the condition is true
  const engine::Yield& Current() const override;

 private:
  std::function<bool()> mWaitWhileFunc;
};

// A first-in first-out store of reusable objects that never holds more than its default
// size: Spawn makes a new object only when the store is empty, and Despawn drops the item
// when the store is already full.
template <class T>
class CoroutineHelper_SimplePool {
 public:
  using Item = std::shared_ptr<T>;

  CoroutineHelper_SimplePool(std::int32_t defaultSize, std::function<Item()> createInstanceFunc)
      : mDefaultSize(defaultSize), mCreateInstanceFunc(std::move(createInstanceFunc)) {
    for (std::int32_t i = 0; i < mDefaultSize; ++i) mSource.push_back(mCreateInstanceFunc());
  }

  Item Spawn() {
    if (mSource.empty()) mSource.push_back(mCreateInstanceFunc());
    Item item = std::move(mSource.front());
    mSource.pop_front();
    return item;
  }

  void Despawn(Item item) {
    if (!item || static_cast<std::int32_t>(mSource.size()) >= mDefaultSize) return;
    mSource.push_back(std::move(item));
  }

  std::int32_t QueueCount() const { return static_cast<std::int32_t>(mSource.size()); }

 private:
  std::int32_t mDefaultSize;
  std::function<Item()> mCreateInstanceFunc;
  std::deque<Item> mSource;
};

// Routines started through CoroutineHelper and tracked together. Made by the factory.
class CoroutineGroup {
 public:
  CoroutineHandle StartCoroutine(RoutinePtr routine);
  CoroutineHandle StartCoroutine(engine::Routine routine);
  CoroutineHandle DelayNextFrameInvoke(std::function<void()> action);
  CoroutineHandle DelayInvoke(std::function<void()> action, float seconds, bool ignoreTimeScale = false);
  CoroutineHandle WaitUntil(std::function<bool()> condition, std::function<void()> action);
  CoroutineHandle WaitWhile(std::function<bool()> condition, std::function<void()> action);

  // Removes the handle from the list and stops it through CoroutineHelper.
  void StopCoroutine(const CoroutineHandle& handle);
  // Stops every listed handle, first to last, through CoroutineHelper; then empties the list.
  void StopAllCoroutines();
  std::int64_t CoroutineCount() const { return static_cast<std::int64_t>(mCoroutineList.size()); }

 private:
  friend class CoroutineHelper_Factory;
  explicit CoroutineGroup(int capacity);
  CoroutineHandle Track(CoroutineHandle handle);

  std::vector<CoroutineHandle> mCoroutineList;
};

class CoroutineHelper_Factory {
 public:
  std::shared_ptr<CoroutineGroup> CreateCoroutineGroup(int capacity) const;
  // The pool still needs Initialization before use.
  std::shared_ptr<CoroutinePool> CreateCoroutinePool(int poolSize, int waitQueueCapacity) const;
};

class CoroutineHelper {
 public:
  CoroutineHelper() = delete;

  static CoroutineHandle StartCoroutine(RoutinePtr routine);
  static CoroutineHandle StartCoroutine(engine::Routine routine);
  static void StopCoroutine(const CoroutineHandle& handle);

  // Calls action (if any) on the next frame.
  static CoroutineHandle DelayNextFrameInvoke(std::function<void()> action);
  static CoroutineHandle DelayInvoke(std::function<void()> action, float seconds, bool ignoreTimeScale = false);
  static CoroutineHandle WaitUntil(std::function<bool()> condition, std::function<void()> action);
  static CoroutineHandle WaitWhile(std::function<bool()> condition, std::function<void()> action);

  static std::int64_t CoroutineCount() { return mCoroutineCount; }
  // The waiting objects the four pools hold now; 400 when none is in use.
  static std::int64_t PoolTotalSize();
  static CoroutineHelper_Factory& Factory() { return mFactory; }
  static CoroutineHelper_SimplePool<CoroutineHelper_WaitForSecondsRealtime>& Pool_WaitForSecondsRealtime() {
    return mPool_WaitForSecondsRealtime;
  }
  static CoroutineHelper_SimplePool<CoroutineHelper_WaitForSeconds>& Pool_WaitForSeconds() { return mPool_WaitForSeconds; }
  static CoroutineHelper_SimplePool<CoroutineHelper_WaitUntil>& Pool_WaitUntil() { return mPool_WaitUntil; }
  static CoroutineHelper_SimplePool<CoroutineHelper_WaitWhile>& Pool_WaitWhile() { return mPool_WaitWhile; }
  // The runner, made on demand as CoroutineRunner::Instance() does.
  static CoroutineRunner* Runner() { return CoroutineRunner::Instance(); }

 private:
  static constexpr std::int32_t kPoolDefaultSize = 100;

  static engine::Routine StatisticsWrapper(RoutinePtr routine);

  static inline CoroutineHelper_SimplePool<CoroutineHelper_WaitForSecondsRealtime> mPool_WaitForSecondsRealtime{
      kPoolDefaultSize, [] { return std::make_shared<CoroutineHelper_WaitForSecondsRealtime>(); }};
  static inline CoroutineHelper_SimplePool<CoroutineHelper_WaitForSeconds> mPool_WaitForSeconds{
      kPoolDefaultSize, [] { return std::make_shared<CoroutineHelper_WaitForSeconds>(); }};
  static inline CoroutineHelper_SimplePool<CoroutineHelper_WaitUntil> mPool_WaitUntil{
      kPoolDefaultSize, [] { return std::make_shared<CoroutineHelper_WaitUntil>(); }};
  static inline CoroutineHelper_SimplePool<CoroutineHelper_WaitWhile> mPool_WaitWhile{
      kPoolDefaultSize, [] { return std::make_shared<CoroutineHelper_WaitWhile>(); }};
  static inline CoroutineHelper_Factory mFactory;
  static inline std::int64_t mCoroutineCount = 0;
};

// Draws "Coroutine Count: N" and "Pool Total Size: N" whenever the debug text is drawn.
class CoroutineHelper_Debuger : public engine::Behaviour {
 public:
  void OnGUI(engine::DebugGui& gui) override;
};
