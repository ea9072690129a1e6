// The frame's fixed costs: World::Tick over many behaviours, and resuming many routines.
// Goals: a Tick with 1,000 behaviours on 1,000 objects takes at most 20 us on one core.
// "per_item" is the time per behaviour or per routine.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/routine/routine.h"

namespace {

constexpr float kStep = 1.f / 60.f;

class Counter : public engine::Behaviour {
 public:
  void Update() override { ++updates; }
  std::int64_t updates = 0;
};

// Yields one frame at a time, for ever.
engine::Routine EveryFrame(std::int64_t* steps) {
  for (;;) {
    ++*steps;
    co_yield engine::NextFrame{};
  }
}

void PerItem(benchmark::State& state, std::int64_t itemsPerIteration) {
  state.counters["per_item"] = benchmark::Counter(static_cast<double>(itemsPerIteration),
                                                  benchmark::Counter::kIsIterationInvariantRate |
                                                      benchmark::Counter::kInvert);
}

void BM_WorldTick(benchmark::State& state) {
  const int objects = static_cast<int>(state.range(0));
  engine::World world;
  std::vector<Counter*> counters;
  for (int i = 0; i < objects; ++i)
    counters.push_back(&world.CreateObject("Object " + std::to_string(i)).AddComponent<Counter>());
  world.Tick(kStep);  // every Start runs here, outside the measurement
  for (auto _ : state) world.Tick(kStep);
  benchmark::DoNotOptimize(counters.front()->updates);
  PerItem(state, objects);
}
BENCHMARK(BM_WorldTick)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_RoutinesResumedOneFrame(benchmark::State& state) {
  const int routines = static_cast<int>(state.range(0));
  constexpr int kHosts = 100;
  engine::World world;
  std::vector<Counter*> hosts;
  for (int i = 0; i < kHosts; ++i) hosts.push_back(&world.CreateObject("Host " + std::to_string(i)).AddComponent<Counter>());
  std::int64_t steps = 0;
  for (int i = 0; i < routines; ++i) hosts[static_cast<std::size_t>(i % kHosts)]->StartCoroutine(EveryFrame(&steps));
  world.Tick(kStep);
  const std::int64_t before = steps;
  for (auto _ : state) world.Tick(kStep);
  if (steps - before != static_cast<std::int64_t>(state.iterations()) * routines)
    state.SkipWithError("not every routine resumed once a frame");
  PerItem(state, routines);
}
BENCHMARK(BM_RoutinesResumedOneFrame)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
