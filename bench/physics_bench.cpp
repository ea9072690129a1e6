// Physics queries at the sizes a match has: the vision cone's ray fan and the seekers' sphere
// searches over a layout of 200 static boxes with 12 characters, plus the per-frame physics
// step and controller moves.
//
// Goals: 100 rays (a 90-degree fan of length 15) <= 10 us per frame; a sphere overlap of
// radius 10 <= 1 us. BM_VisionFan casts each ray on its own through the grid; BM_VisionFanAimed
// casts the same rays as the vision cone does, through one RayFan aimed for the frame.
// BM_VisionFanRatio times the grid and a loop over every box in the same run and reports the
// ratio.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/physics/physics.h"

using namespace engine;

namespace {

constexpr int kObstacleLayer = 8;
constexpr int kTargetLayer = 9;
constexpr float kArena = 30.f;  // half size: the arena is 60 x 60

// A small fixed generator so every run builds the same layout.
struct Lcg {
  std::uint32_t state;
  float Next() {
    state = state * 1664525u + 1013904223u;
    return static_cast<float>(state >> 8) / static_cast<float>(1u << 24);
  }
  float Range(float lo, float hi) { return lo + (hi - lo) * Next(); }
};

struct Layout {
  World world;
  Physics& physics = Physics::Of(world);
  std::vector<CharacterController*> characters;
  std::vector<Vec3> seekers;  // eye positions
  std::vector<float> headings;
  std::vector<std::vector<Vec3>> fans;  // each seeker's 100 ray directions

  explicit Layout(int characterCount, int coins = 0) {
    world.layers().Define(kObstacleLayer, "Obstacle");
    world.layers().Define(kTargetLayer, "Target");
    Lcg rng{12345};
    auto box = [&](const std::string& name, Vec3 at, Vec3 size, float yaw) {
      GameObject& o = world.CreateObject(name);
      o.setLayer(kObstacleLayer);
      o.transform().setPosition(at);
      o.transform().setEulerAngles({0.f, yaw, 0.f});
      o.AddComponent<BoxCollider>().size = size;
    };
    // 200 boxes: the ground, four outer walls and 195 crates, walls and hedges.
    box("ground", {0, -0.5f, 0}, {2 * kArena, 1, 2 * kArena}, 0);
    box("wallN", {0, 1.5f, kArena}, {2 * kArena, 3, 1}, 0);
    box("wallS", {0, 1.5f, -kArena}, {2 * kArena, 3, 1}, 0);
    box("wallE", {kArena, 1.5f, 0}, {1, 3, 2 * kArena}, 0);
    box("wallW", {-kArena, 1.5f, 0}, {1, 3, 2 * kArena}, 0);
    for (int i = 0; i < 195; ++i) {
      const bool longWall = i % 5 == 0;
      Vec3 size = longWall ? Vec3(rng.Range(4, 8), 2.5f, 0.6f) : Vec3(rng.Range(0.8f, 2.5f), rng.Range(0.8f, 2), rng.Range(0.8f, 2.5f));
      const float yaw = i % 3 == 0 ? rng.Range(0, 180) : (i % 2 ? 90.f : 0.f);
      Vec3 at(rng.Range(-kArena + 2, kArena - 2), 0.5f * size.y, rng.Range(-kArena + 2, kArena - 2));
      box("box" + std::to_string(i), at, size, yaw);
    }
    for (int i = 0; i < 16; ++i) {
      seekers.push_back({rng.Range(-kArena + 3, kArena - 3), 1.f, rng.Range(-kArena + 3, kArena - 3)});
      headings.push_back(rng.Range(0, 360));
      std::vector<Vec3>& fan = fans.emplace_back();
      for (int k = 0; k < 100; ++k) {
        const float a = glm::radians(headings.back() - 45.f + 90.f * static_cast<float>(k) / 99.f);
        fan.push_back({std::sin(a), 0.f, std::cos(a)});
      }
    }
    for (int i = 0; i < characterCount; ++i) {
      GameObject& o = world.CreateObject("hider" + std::to_string(i));
      o.setLayer(kTargetLayer);
      o.transform().setPosition({rng.Range(-kArena + 2, kArena - 2), 0, rng.Range(-kArena + 2, kArena - 2)});
      auto& cc = o.AddComponent<CharacterController>();
      cc.center = {0, 1, 0};
      characters.push_back(&cc);
    }
    for (int i = 0; i < coins; ++i) {
      GameObject& o = world.CreateObject("coin" + std::to_string(i));
      o.transform().setPosition({rng.Range(-kArena + 2, kArena - 2), 1, rng.Range(-kArena + 2, kArena - 2)});
      auto& s = o.AddComponent<SphereCollider>();
      s.isTrigger = true;
      s.radius = 0.6f;
    }
    physics.RebuildStatics();
  }

  // One frame of the cone's drawing: 100 rays over 90 degrees, 15 long. Returns the hits.
  int VisionFan(int frame) {
    const Vec3 eye = seekers[frame % seekers.size()];
    const std::uint32_t mask = 1u << kObstacleLayer;
    int hits = 0;
    RaycastHit hit;
    for (const Vec3& dir : fans[frame % fans.size()]) hits += physics.Raycast(eye, dir, 15.f, mask, &hit) ? 1 : 0;
    return hits;
  }

  // The same frame through one fan aimed from the eye along the cone's 90 degrees.
  int AimedFan(int frame, RayFan& fan) {
    const float heading = glm::radians(headings[frame % headings.size()]);
    fan.AimArc(physics, seekers[frame % seekers.size()], 15.f, {std::sin(heading), 0.f, std::cos(heading)}, 45.f,
               1u << kObstacleLayer);
    int hits = 0;
    RaycastHit hit;
    for (const Vec3& dir : fans[frame % fans.size()]) hits += fan.Raycast(dir, &hit) ? 1 : 0;
    return hits;
  }
};

void BM_VisionFan(benchmark::State& state) {
  Layout layout(static_cast<int>(state.range(0)));
  int frame = 0, hits = 0;
  for (auto _ : state) benchmark::DoNotOptimize(hits += layout.VisionFan(frame++));
  state.counters["hit_share"] = static_cast<double>(hits) / (100.0 * frame);
  state.SetLabel("one frame = 100 rays; goal <= 10 us");
}
BENCHMARK(BM_VisionFan)->ArgName("characters")->Arg(12)->Arg(0)->Unit(benchmark::kMicrosecond);

void BM_VisionFanAimed(benchmark::State& state) {
  Layout layout(12);
  RayFan fan;
  int frame = 0, hits = 0;
  for (auto _ : state) benchmark::DoNotOptimize(hits += layout.AimedFan(frame++, fan));
  state.counters["hit_share"] = static_cast<double>(hits) / (100.0 * frame);
  state.SetLabel("one frame = one aim + 100 rays; goal <= 10 us");
}
BENCHMARK(BM_VisionFanAimed)->Unit(benchmark::kMicrosecond);

void BM_VisionFanBruteForce(benchmark::State& state) {
  Layout layout(12);
  layout.physics.setBroadPhaseEnabled(false);
  int frame = 0, hits = 0;
  for (auto _ : state) benchmark::DoNotOptimize(hits += layout.VisionFan(frame++));
  state.SetLabel("every box tested");
}
BENCHMARK(BM_VisionFanBruteForce)->Unit(benchmark::kMicrosecond);

// Both ways in one run, frame by frame, so the ratio is not skewed by runs far apart.
void BM_VisionFanRatio(benchmark::State& state) {
  Layout layout(12);
  using Clock = std::chrono::steady_clock;
  Clock::duration grid{}, brute{};
  int frame = 0;
  for (auto _ : state) {
    layout.physics.setBroadPhaseEnabled(true);
    auto t0 = Clock::now();
    benchmark::DoNotOptimize(layout.VisionFan(frame));
    auto t1 = Clock::now();
    layout.physics.setBroadPhaseEnabled(false);
    benchmark::DoNotOptimize(layout.VisionFan(frame));
    auto t2 = Clock::now();
    grid += t1 - t0;
    brute += t2 - t1;
    ++frame;
  }
  const double gridUs = std::chrono::duration<double, std::micro>(grid).count() / frame;
  const double bruteUs = std::chrono::duration<double, std::micro>(brute).count() / frame;
  state.counters["grid_us"] = gridUs;
  state.counters["brute_us"] = bruteUs;
  state.counters["brute_over_grid"] = bruteUs / gridUs;
}
BENCHMARK(BM_VisionFanRatio)->Unit(benchmark::kMicrosecond);

void BM_OverlapSphere(benchmark::State& state) {
  Layout layout(12);
  const bool targetsOnly = state.range(0) == 1;
  const std::uint32_t mask = targetsOnly ? 1u << kTargetLayer : kAllLayers;
  std::vector<Collider*> found;
  std::size_t frame = 0, total = 0;
  for (auto _ : state) {
    layout.physics.OverlapSphere(layout.seekers[frame++ % layout.seekers.size()], 10.f, mask, found);
    total += found.size();
    benchmark::DoNotOptimize(found.data());
  }
  state.counters["found"] = static_cast<double>(total) / frame;
  state.SetLabel(targetsOnly ? "radius 10, Target layer; goal <= 1 us" : "radius 10, every layer; goal <= 1 us");
}
BENCHMARK(BM_OverlapSphere)->ArgName("targetLayerOnly")->Arg(1)->Arg(0)->Unit(benchmark::kNanosecond);

void BM_OverlapSphereNewList(benchmark::State& state) {
  Layout layout(12);
  std::size_t frame = 0;
  for (auto _ : state) {
    auto found = layout.physics.OverlapSphere(layout.seekers[frame++ % layout.seekers.size()], 10.f);
    benchmark::DoNotOptimize(found.data());
  }
  state.SetLabel("radius 10, every layer, returning a new list");
}
BENCHMARK(BM_OverlapSphereNewList)->Unit(benchmark::kNanosecond);

// Frame step 3 with 12 characters among the boxes and 30 coin triggers.
void BM_PhysicsStep(benchmark::State& state) {
  Layout layout(12, 30);
  for (auto _ : state) layout.physics.OnPhysics();
  state.SetLabel("trigger pairs, 12 characters, 30 triggers, 200 boxes");
}
BENCHMARK(BM_PhysicsStep)->Unit(benchmark::kMicrosecond);

// Every character walks one frame (speed 16 at 60 fps) with gravity.
void BM_ControllerMoves(benchmark::State& state) {
  Layout layout(12);
  int frame = 0;
  for (auto _ : state) {
    for (std::size_t i = 0; i < layout.characters.size(); ++i) {
      const float a = 0.3f * static_cast<float>(i) + 0.01f * static_cast<float>(frame);
      layout.characters[i]->Move({16.f / 60.f * std::sin(a), -0.2f, 16.f / 60.f * std::cos(a)});
    }
    ++frame;
  }
  state.SetLabel("12 characters, one move each");
}
BENCHMARK(BM_ControllerMoves)->Unit(benchmark::kMicrosecond);

}  // namespace
