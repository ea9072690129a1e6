// Start-up costs of the game's scene: the scene build alone, and start-up to the first frame
// (build, then one Tick, in which every behaviour starts and the loading screen is shown).
//
// Goal: start-up to the first frame <= 100 ms, with the ten layout meshes built from scratch
// (the "cold" cases clear the process's mesh cache first, as a fresh process has it). The
// "warm" case shows what the cache saves when a process builds the scene again (tests,
// scenario runs).
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/core/world.h"
#include "engine/log/log.h"
#include "scene/layout_navigation.h"
#include "scene/scene.h"

namespace {

const std::string& Assets() {
  static const std::string dir = scene::AssetsDirectory();
  return dir;
}

void Quiet() {
  static bool once = [] {
    engine::Log::SetStderrEnabled(false);
    return true;
  }();
  (void)once;
}

void BM_SceneBuildCold(benchmark::State& state) {
  Quiet();
  int objects = 0;
  for (auto _ : state) {
    state.PauseTiming();
    scene::ClearLayoutMeshCache();
    auto world = std::make_unique<engine::World>();
    state.ResumeTiming();
    auto build = scene::BuildGameScene(*world, Assets());
    objects = build.objectCount;
    if (!build.ok()) state.SkipWithError("the scene has errors");
    state.PauseTiming();
    world.reset();
    state.ResumeTiming();
  }
  state.counters["objects"] = objects;
}
BENCHMARK(BM_SceneBuildCold)->Unit(benchmark::kMillisecond);

void BM_SceneBuildWarm(benchmark::State& state) {
  Quiet();
  {
    engine::World world;
    scene::BuildGameScene(world, Assets());
  }
  for (auto _ : state) {
    state.PauseTiming();
    auto world = std::make_unique<engine::World>();
    state.ResumeTiming();
    auto build = scene::BuildGameScene(*world, Assets());
    if (build.navMeshesBuilt != 0) state.SkipWithError("the cache did not serve the meshes");
    state.PauseTiming();
    world.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_SceneBuildWarm)->Unit(benchmark::kMillisecond);

// The headless runner's start: a world, the scene, the first frame on the fixed step.
void BM_StartUpToFirstFrame(benchmark::State& state) {
  Quiet();
  for (auto _ : state) {
    state.PauseTiming();
    scene::ClearLayoutMeshCache();
    state.ResumeTiming();
    auto world = std::make_unique<engine::World>();
    auto build = scene::BuildGameScene(*world, Assets());
    world->Tick(1.f / 60.f);
    benchmark::DoNotOptimize(build);
    state.PauseTiming();
    world.reset();
    state.ResumeTiming();
  }
  state.counters["goal_ms"] = 100;
}
BENCHMARK(BM_StartUpToFirstFrame)->Unit(benchmark::kMillisecond);

}  // namespace
