/*
 * Gives a pool more routines than it has slots and reports progress through log lines, whose order
 * is the result to look at. Start sets everything up in one go; the rest happens in delayed
 * callbacks, with a group watching the pool run empty and a shared flag releasing the last
 * message.
 */
#include "util/routine_pool_test_scene.h"

#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/log/log.h"
#include "util/coroutine_helper.h"
#include "util/coroutine_pool.h"

namespace {

engine::Routine PoolTask(int number, float seconds) {
  co_yield engine::Wait(seconds);
  engine::Log::Info("pool task " + std::to_string(number) + " done");
}

class RoutinePoolTest : public engine::Behaviour {
 public:
  void Start() override {
    pool_ = CoroutineHelper::Factory().CreateCoroutinePool(2, 4);
    pool_->Initialization({}, {});
    // With two slots the third routine waits for the first: it starts at about 0.5 s and ends at
    // about 0.75 s, ahead of the second at 1 s.
    const float waits[] = {0.5f, 1.f, 0.25f};
    for (int i = 0; i < 3; ++i) {
      auto result = pool_->StartCoroutine(PoolTask(i + 1, waits[i]));
      const bool queued = result.ExecuteResult == CoroutinePool::ExecuteResultEnum::QueueWait;
      engine::Log::Info("pool task " + std::to_string(i + 1) + (queued ? ": QueueWait" : ": ImmediateExecute"));
    }
    CoroutineHelper::DelayInvoke([] { engine::Log::Info("delay invoke done"); }, 1.5f, false);

    group_ = CoroutineHelper::Factory().CreateCoroutineGroup(3);
    group_->DelayNextFrameInvoke([] { engine::Log::Info("group next frame done"); });
    // Weak, so the waiting condition does not keep the pool alive; once the pool is gone the
    // condition stays false.
    std::weak_ptr<CoroutinePool> pool = pool_;
    group_->WaitUntil(
        [pool] {
          auto p = pool.lock();
          return p && !p->HasCoroutineRuning() && p->CoroutineWaitQueueCount() == 0;
        },
        [] { engine::Log::Info("group wait until done"); });
    // The callbacks share the flag itself rather than capturing the component, so they stay valid
    // if it is destroyed first.
    auto finished = finished_;
    group_->WaitWhile([finished] { return !*finished; }, [] { engine::Log::Info("routine pool test done"); });
    CoroutineHelper::DelayInvoke([finished] { *finished = true; }, 2.f, true);
  }

 private:
  // Held as a member because a pool stops its workers when its last reference goes.
  std::shared_ptr<CoroutinePool> pool_;
  std::shared_ptr<CoroutineGroup> group_;
  std::shared_ptr<bool> finished_ = std::make_shared<bool>(false);
};

}  // namespace

void BuildRoutinePoolTestScene(engine::World& world) {
  world.CreateObject("RoutinePoolTest").AddComponent<RoutinePoolTest>();
  world.CreateObject("CoroutineDebuger").AddComponent<CoroutineHelper_Debuger>();
}
