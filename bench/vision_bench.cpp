// The seeker's vision cone over a layout-like arena: 200 static boxes (ground, outer walls,
// crates, walls and hedges on the obstacle layer) and ten hiders on the target layer, with
// the scene's cone settings (reach 7, 90 degrees, 1 ray per degree, 4 halvings, threshold 0.5).
//
// Goal: one visibility check (run every 0.2 s) plus one frame's mesh <= 15 us. The cone walks
// a fixed loop of poses across the arena so edges and hiders come and go as in a match.
// BM_RawFanRays casts the fan's 91 rays alone, the floor that the physics sets.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "actors/field_of_view.h"
#include "actors/kill_trigger.h"
#include "engine/core/world.h"
#include "engine/effects/effects.h"
#include "engine/physics/physics.h"

using engine::Vec3;

namespace {

constexpr int kObstacleLayer = 10;
constexpr int kTargetLayer = 8;

struct Lcg {
  std::uint32_t state;
  float Next() {
    state = state * 1664525u + 1013904223u;
    return static_cast<float>(state >> 8) / static_cast<float>(1u << 24);
  }
  float Range(float lo, float hi) { return lo + (hi - lo) * Next(); }
};

// 200 boxes on the scene's 46 x 34 and on the physics benchmark's 60 x 60, and 50 boxes (the
// busiest authored layout's cover and walls) on 46 x 34.
void Arenas(benchmark::internal::Benchmark* b) {
  b->ArgNames({"x", "z", "boxes"})->Args({46, 34, 200})->Args({60, 60, 200})->Args({46, 34, 50});
}

struct Pose {
  Vec3 at;
  float yaw;
};

struct Arena {
  engine::World world;
  FieldOfView* cone = nullptr;
  std::vector<Pose> poses;

  // The arena is 2 halfX x 2 halfZ.
  Arena(float kHalfX, float kHalfZ, int boxes) {
    world.layers().Define(kTargetLayer, "Target");
    world.layers().Define(kObstacleLayer, "Obstacle");
    Lcg rng{2024};
    auto box = [&](const std::string& name, Vec3 at, Vec3 size, float yaw) {
      engine::GameObject& o = world.CreateObject(name);
      o.setLayer(kObstacleLayer);
      o.transform().setPosition(at);
      o.transform().setEulerAngles({0.f, yaw, 0.f});
      o.AddComponent<engine::BoxCollider>().size = size;
    };
    box("Ground", {0, -0.5f, 0}, {2 * kHalfX, 1, 2 * kHalfZ}, 0);
    box("WallN", {0, 1.5f, kHalfZ}, {2 * kHalfX, 3, 1}, 0);
    box("WallS", {0, 1.5f, -kHalfZ}, {2 * kHalfX, 3, 1}, 0);
    box("WallE", {kHalfX, 1.5f, 0}, {1, 3, 2 * kHalfZ}, 0);
    box("WallW", {-kHalfX, 1.5f, 0}, {1, 3, 2 * kHalfZ}, 0);
    for (int i = 0; i < boxes - 5; ++i) {
      const Vec3 at(rng.Range(-kHalfX + 2, kHalfX - 2), 0.75f, rng.Range(-kHalfZ + 2, kHalfZ - 2));
      const int kind = i % 3;  // crate, wall piece, hedge
      const Vec3 size = kind == 0 ? Vec3(1.2f, 1.5f, 1.2f)
                                  : kind == 1 ? Vec3(rng.Range(2, 5), 2.f, 0.4f) : Vec3(0.8f, 1.2f, rng.Range(2, 4));
      box("Cover" + std::to_string(i), at, size, kind == 0 ? 0.f : rng.Range(0, 180));
    }
    for (int i = 0; i < 10; ++i) {
      engine::GameObject& hider = world.CreateObject("Hider" + std::to_string(i));
      hider.setLayer(kTargetLayer);
      hider.transform().setPosition({rng.Range(-kHalfX + 1, kHalfX - 1), 0.6f, rng.Range(-kHalfZ + 1, kHalfZ - 1)});
      hider.AddComponent<engine::KinematicBody>();
      hider.AddComponent<engine::CapsuleCollider>();
    }
    engine::GameObject& trigger = world.CreateObject("trigger");
    trigger.AddComponent<Treigger>();
    cone = &trigger.AddComponent<FieldOfView>();
    cone->viewRadius = 7.f;
    cone->viewAngle = 90.f;
    cone->targetMask = 1u << kTargetLayer;
    cone->obstacleMask = 1u << kObstacleLayer;
    cone->meshResolution = 1.f;
    cone->edgeResolveIterations = 4;
    cone->edgeDstThreshold = 0.5f;
    cone->viewMeshFilter = &trigger.AddComponent<engine::MeshFilter>();
    for (int i = 0; i < 64; ++i)
      poses.push_back({Vec3(rng.Range(-kHalfX + 3, kHalfX - 3), 0.6f, rng.Range(-kHalfZ + 3, kHalfZ - 3)),
                       rng.Range(0, 360)});
    engine::Physics::Of(world).RebuildStatics();
    world.Tick(1.f / 60.f);  // the cone's first frame: its mesh exists
  }

  void Place(std::size_t i) {
    const Pose& p = poses[i % poses.size()];
    cone->transform().setPosition(p.at);
    cone->transform().setEulerAngles({0.f, p.yaw, 0.f});
  }
};

void BM_ConeCheckAndMesh(benchmark::State& state) {
  Arena arena(static_cast<float>(state.range(0)) / 2.f, static_cast<float>(state.range(1)) / 2.f,
              static_cast<int>(state.range(2)));
  std::size_t i = 0;
  std::int64_t rays = 0, seen = 0;
  for (auto _ : state) {
    arena.Place(i++);
    arena.cone->FindVisibleTargets();
    arena.cone->DrawFieldOfView();
    rays += arena.cone->lastRayCount();
    seen += static_cast<std::int64_t>(arena.cone->visibleTargets.size());
    benchmark::DoNotOptimize(arena.cone->mesh()->vertices().data());
  }
  state.counters["rays"] = benchmark::Counter(static_cast<double>(rays), benchmark::Counter::kAvgIterations);
  state.counters["seen"] = benchmark::Counter(static_cast<double>(seen), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ConeCheckAndMesh)->Apply(Arenas)->Unit(benchmark::kMicrosecond);

void BM_ConeMeshOnly(benchmark::State& state) {
  Arena arena(static_cast<float>(state.range(0)) / 2.f, static_cast<float>(state.range(1)) / 2.f,
              static_cast<int>(state.range(2)));
  std::size_t i = 0;
  for (auto _ : state) {
    arena.Place(i++);
    arena.cone->DrawFieldOfView();
    benchmark::DoNotOptimize(arena.cone->mesh()->vertices().data());
  }
}
BENCHMARK(BM_ConeMeshOnly)->Apply(Arenas)->Unit(benchmark::kMicrosecond);

void BM_ConeCheckOnly(benchmark::State& state) {
  Arena arena(static_cast<float>(state.range(0)) / 2.f, static_cast<float>(state.range(1)) / 2.f,
              static_cast<int>(state.range(2)));
  std::size_t i = 0;
  for (auto _ : state) {
    arena.Place(i++);
    arena.cone->FindVisibleTargets();
    benchmark::DoNotOptimize(arena.cone->visibleTargets.data());
  }
}
BENCHMARK(BM_ConeCheckOnly)->Apply(Arenas)->Unit(benchmark::kMicrosecond);

}  // namespace

namespace {

// The same fan's 91 rays cast straight through the physics, with no refinement and no mesh:
// what the drawing costs beyond its ray casts.
void BM_RawFanRays(benchmark::State& state) {
  Arena arena(static_cast<float>(state.range(0)) / 2.f, static_cast<float>(state.range(1)) / 2.f,
              static_cast<int>(state.range(2)));
  engine::Physics& physics = engine::Physics::Of(arena.world);
  std::size_t i = 0;
  int hits = 0;
  for (auto _ : state) {
    arena.Place(i);
    const Pose& p = arena.poses[i++ % arena.poses.size()];
    for (int k = 0; k <= 90; ++k) {
      const float a = glm::radians(p.yaw - 45.f + static_cast<float>(k));
      engine::RaycastHit hit;
      hits += physics.Raycast(p.at, {std::sin(a), 0.f, std::cos(a)}, 7.f, 1u << kObstacleLayer, &hit) ? 1 : 0;
    }
  }
  benchmark::DoNotOptimize(hits);
}
BENCHMARK(BM_RawFanRays)->Apply(Arenas)->Unit(benchmark::kMicrosecond);

}  // namespace

namespace {

// The cone's frame (check and mesh) and the raw fan timed side by side in one run, so the
// ratio holds while the machine is busy with other work.
void BM_ConeOverRawRatio(benchmark::State& state) {
  Arena arena(static_cast<float>(state.range(0)) / 2.f, static_cast<float>(state.range(1)) / 2.f,
              static_cast<int>(state.range(2)));
  engine::Physics& physics = engine::Physics::Of(arena.world);
  using Clock = std::chrono::steady_clock;
  Clock::duration cone{}, raw{};
  std::size_t i = 0;
  int hits = 0;
  for (auto _ : state) {
    arena.Place(i);
    const Pose& p = arena.poses[i++ % arena.poses.size()];
    const auto t0 = Clock::now();
    arena.cone->FindVisibleTargets();
    arena.cone->DrawFieldOfView();
    const auto t1 = Clock::now();
    for (int k = 0; k <= 90; ++k) {
      const float a = glm::radians(p.yaw - 45.f + static_cast<float>(k));
      engine::RaycastHit hit;
      hits += physics.Raycast(p.at, {std::sin(a), 0.f, std::cos(a)}, 7.f, 1u << kObstacleLayer, &hit) ? 1 : 0;
    }
    const auto t2 = Clock::now();
    cone += t1 - t0;
    raw += t2 - t1;
  }
  benchmark::DoNotOptimize(hits);
  const double n = static_cast<double>(state.iterations());
  state.counters["cone_us"] = std::chrono::duration<double, std::micro>(cone).count() / n;
  state.counters["raw_us"] = std::chrono::duration<double, std::micro>(raw).count() / n;
  state.counters["cone_over_raw"] = static_cast<double>(cone.count()) / static_cast<double>(raw.count());
}
BENCHMARK(BM_ConeOverRawRatio)->Apply(Arenas)->Unit(benchmark::kMicrosecond);

}  // namespace
