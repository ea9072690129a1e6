// The routine utility's per-frame costs: delayed calls started and finished, idle pool slots
// looking for work, and a pool draining a long queue.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/core/world.h"
#include "util/coroutine_helper.h"
#include "util/coroutine_pool.h"

namespace {

constexpr float kStep = 1.f / 60.f;

engine::Routine OneStep() { co_return; }

// Starts N next-frame calls and N zero-second delayed calls (pooled waiting objects), and runs
// the frame that ends them all.
void BM_DelayedCallsStartAndEnd(benchmark::State& state) {
  engine::World world;
  const int n = static_cast<int>(state.range(0));
  int calls = 0;
  for (auto _ : state) {
    for (int i = 0; i < n; ++i) CoroutineHelper::DelayNextFrameInvoke([&calls] { ++calls; });
    for (int i = 0; i < n; ++i) CoroutineHelper::DelayInvoke([&calls] { ++calls; }, 0.f);
    world.Tick(kStep);
  }
  benchmark::DoNotOptimize(calls);
  state.SetItemsProcessed(state.iterations() * n * 2);
}
BENCHMARK(BM_DelayedCallsStartAndEnd)->Arg(100)->Arg(1000);

// One frame of a pool whose slots are all idle.
void BM_IdlePoolSlotsPerFrame(benchmark::State& state) {
  engine::World world;
  auto pool = CoroutineHelper::Factory().CreateCoroutinePool(static_cast<int>(state.range(0)), 0);
  pool->Initialization({}, {});
  for (auto _ : state) world.Tick(kStep);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_IdlePoolSlotsPerFrame)->Arg(8)->Arg(100);

// A pool of 8 slots draining 1,000 one-step routines.
void BM_PoolDrainsQueue(benchmark::State& state) {
  engine::World world;
  constexpr int kRoutines = 1000;
  for (auto _ : state) {
    auto pool = CoroutineHelper::Factory().CreateCoroutinePool(8, kRoutines);
    pool->Initialization({}, {});
    for (int i = 0; i < kRoutines; ++i) pool->StartCoroutine(OneStep());
    while (pool->HasCoroutineRuning() || pool->CoroutineWaitQueueCount() > 0) world.Tick(kStep);
  }
  state.SetItemsProcessed(state.iterations() * kRoutines);
}
BENCHMARK(BM_PoolDrainsQueue);

}  // namespace
