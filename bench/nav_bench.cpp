// Navigation costs: building the ten layout meshes, and one crowd step of 12 walkers on a
// 30 x 30 layout with 20 obstacles, both as the raw crowd update and through NavMeshAgent.
//
// Goals: all ten meshes build in <= 100 ms together; the agent layer's step adds <= 20 % to the
// raw crowd update. BM_AgentLayerOverhead measures both in the same run, alternating, and
// reports raw_us, layer_us and overhead_pct.
#include <benchmark/benchmark.h>

#include <DetourCrowd.h>

#include <chrono>
#include <memory>
#include <vector>

#include "engine/core/world.h"
#include "engine/nav/nav_mesh.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/nav/nav_system.h"
#include "engine/random/random.h"

namespace {

using engine::NavMesh;
using engine::Vec3;

constexpr int kLayouts = 10;
constexpr int kObstacles = 20;
constexpr int kAgents = 12;
constexpr float kStep = 1.f / 60.f;
constexpr float kSpeed = 8.f;
constexpr float kArrive = 0.5f;

// A 30 x 30 arena with walls, crates and hedges at random spots and turns; the centre stays
// open so every walker can start there.
engine::NavGeometry Layout(int seed) {
  engine::Random random(static_cast<std::uint64_t>(seed) * 7919u + 1u);
  engine::NavGeometry g;
  g.ground.push_back({Vec3(0, -0.5f, 0), Vec3(30, 1, 30), 0});
  while (static_cast<int>(g.obstacles.size()) < kObstacles) {
    Vec3 c(random.Range(-13.f, 13.f), 1.f, random.Range(-13.f, 13.f));
    if (std::abs(c.x) < 3.f && std::abs(c.z) < 3.f) continue;
    Vec3 size(random.Range(0.6f, 4.f), 2.f, random.Range(0.6f, 2.5f));
    g.obstacles.push_back({c, size, static_cast<float>(random.Range(0, 8)) * 22.5f});
  }
  return g;
}

std::shared_ptr<NavMesh> BuildLayout(int seed) {
  auto mesh = NavMesh::Build(Layout(seed));
  if (!mesh) std::abort();
  return mesh;
}

void BM_BuildTenLayouts(benchmark::State& state) {
  std::vector<engine::NavGeometry> layouts;
  for (int i = 0; i < kLayouts; ++i) layouts.push_back(Layout(i));
  int polygons = 0;
  for (auto _ : state) {
    polygons = 0;
    for (const auto& g : layouts) {
      auto mesh = NavMesh::Build(g);
      polygons += mesh ? mesh->polygonCount() : 0;
      benchmark::DoNotOptimize(mesh);
    }
  }
  state.counters["polygons"] = polygons;
  state.counters["goal_ms"] = 100;
}
BENCHMARK(BM_BuildTenLayouts)->Unit(benchmark::kMillisecond);

// The raw library: 12 walkers, each sent to a new random reachable point when it arrives.
class RawCrowd {
 public:
  explicit RawCrowd(std::shared_ptr<NavMesh> mesh) : mesh_(std::move(mesh)), random_(99) {
    crowd_ = dtAllocCrowd();
    crowd_->init(32, 1.f, mesh_->detourMesh());
    crowd_->getEditableFilter(0)->setIncludeFlags(0xffff);
    for (int i = 0; i < kAgents; ++i) {
      engine::NavHit start;
      mesh_->RandomReachablePoint(Vec3(0), random_, &start);
      dtCrowdAgentParams p{};
      p.radius = 0.5f;
      p.height = 2.f;
      p.maxAcceleration = 30.f;
      p.maxSpeed = kSpeed;
      p.collisionQueryRange = 2.f;  // the reaches NavSystem gives a 0.5 radius agent
      p.pathOptimizationRange = 5.f;
      p.separationWeight = 2.f;
      p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_SEPARATION | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;
      ids_.push_back(crowd_->addAgent(&start.position.x, &p));
      targets_.push_back(start.position);
      Retarget(i);
    }
  }
  ~RawCrowd() { dtFreeCrowd(crowd_); }

  void Frame() {
    for (int i = 0; i < kAgents; ++i) {
      const float* p = crowd_->getAgent(ids_[i])->npos;
      if (glm::length(Vec3(p[0], p[1], p[2]) - targets_[i]) <= kArrive) Retarget(i);
    }
    crowd_->update(kStep, nullptr);
  }

 private:
  void Retarget(int i) {
    engine::NavHit hit;
    const float* p = crowd_->getAgent(ids_[i])->npos;
    mesh_->RandomReachablePoint(Vec3(p[0], p[1], p[2]), random_, &hit);
    const float ext[3] = {1, 1, 1};
    dtPolyRef ref = 0;
    float nearest[3];
    crowd_->getNavMeshQuery()->findNearestPoly(&hit.position.x, ext, crowd_->getFilter(0), &ref, nearest);
    crowd_->requestMoveTarget(ids_[i], ref, nearest);
    targets_[i] = Vec3(nearest[0], nearest[1], nearest[2]);
  }

  std::shared_ptr<NavMesh> mesh_;
  engine::Random random_;
  dtCrowd* crowd_;
  std::vector<int> ids_;
  std::vector<Vec3> targets_;
};

// The same walkers as NavMeshAgents on their objects, stepped by the navigation system.
class AgentCrowd {
 public:
  explicit AgentCrowd(std::shared_ptr<NavMesh> mesh) : random_(99) {
    nav_ = &world_.System<engine::NavSystem>();
    nav_->AddLayout(0, std::move(mesh));
    nav_->SetActiveLayout(0);
    for (int i = 0; i < kAgents; ++i) {
      engine::NavHit start;
      nav_->activeMesh()->RandomReachablePoint(Vec3(0), random_, &start);
      auto& go = world_.CreateObject("Walker");
      go.transform().setPosition(start.position);
      auto& agent = go.AddComponent<engine::NavMeshAgent>();
      agent.speed = kSpeed;
      agent.acceleration = 30.f;
      agent.angularSpeed = 720.f;
      agent.stoppingDistance = kArrive;
      agents_.push_back(&agent);
      Retarget(agent);
    }
  }

  // What the game asks of every walker each frame (in its Update), then the navigation step.
  void Frame(bool askRemaining) {
    for (engine::NavMeshAgent* a : agents_) {
      bool arrived = askRemaining ? a->remainingDistance() <= a->stoppingDistance
                                  : glm::length(a->transform().position() - a->destination()) <= kArrive;
      if (arrived) Retarget(*a);
    }
    world_.time().BeginFrame(kStep);
    nav_->OnNavigation();
  }
  void GameFrame() {
    for (engine::NavMeshAgent* a : agents_) {
      a->SetDestination(a->destination());
      if (a->remainingDistance() <= a->stoppingDistance) Retarget(*a);
    }
    world_.time().BeginFrame(kStep);
    nav_->OnNavigation();
  }

 private:
  void Retarget(engine::NavMeshAgent& agent) {
    engine::NavHit hit;
    nav_->RandomReachablePoint(agent.transform().position(), random_, &hit);
    agent.SetDestination(hit.position);
  }

  engine::World world_;
  engine::NavSystem* nav_;
  engine::Random random_;
  std::vector<engine::NavMeshAgent*> agents_;
};

void BM_RawCrowdUpdate(benchmark::State& state) {
  RawCrowd crowd(BuildLayout(3));
  for (auto _ : state) crowd.Frame();
}
BENCHMARK(BM_RawCrowdUpdate)->Unit(benchmark::kMicrosecond);

void BM_AgentLayerStep(benchmark::State& state) {
  AgentCrowd crowd(BuildLayout(3));
  for (auto _ : state) crowd.Frame(false);
}
BENCHMARK(BM_AgentLayerStep)->Unit(benchmark::kMicrosecond);

// As the game uses it: every walker also reads remainingDistance each frame.
void BM_AgentLayerStepWithRemainingDistance(benchmark::State& state) {
  AgentCrowd crowd(BuildLayout(3));
  for (auto _ : state) crowd.Frame(true);
}
BENCHMARK(BM_AgentLayerStepWithRemainingDistance)->Unit(benchmark::kMicrosecond);

// The game's own pattern: every walker asks for its destination again and reads
// remainingDistance each frame (Update), then the navigation step runs.
void BM_GameFrameNavigation(benchmark::State& state) {
  AgentCrowd crowd(BuildLayout(3));
  for (auto _ : state) crowd.GameFrame();
}
BENCHMARK(BM_GameFrameNavigation)->Unit(benchmark::kMicrosecond);

// Both in one run, alternating blocks of frames so drift in the machine hits both alike.
void BM_AgentLayerOverhead(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  auto mesh = BuildLayout(3);
  RawCrowd raw(mesh);
  AgentCrowd layer(mesh);
  constexpr int kBlock = 60;
  double rawSeconds = 0, layerSeconds = 0;
  long frames = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    for (int i = 0; i < kBlock; ++i) raw.Frame();
    auto t1 = Clock::now();
    for (int i = 0; i < kBlock; ++i) layer.Frame(false);
    auto t2 = Clock::now();
    rawSeconds += std::chrono::duration<double>(t1 - t0).count();
    layerSeconds += std::chrono::duration<double>(t2 - t1).count();
    frames += kBlock;
  }
  const double rawUs = rawSeconds / frames * 1e6, layerUs = layerSeconds / frames * 1e6;
  state.counters["raw_us"] = rawUs;
  state.counters["layer_us"] = layerUs;
  state.counters["overhead_pct"] = (layerUs / rawUs - 1.0) * 100.0;
  state.counters["goal_pct"] = 20;
}
BENCHMARK(BM_AgentLayerOverhead)->Unit(benchmark::kMillisecond);

}  // namespace
