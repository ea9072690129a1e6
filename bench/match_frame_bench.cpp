// One frame of a running match: the player's hider steered by a drag that keeps turning, the
// AI seeker patrolling and chasing with its vision cone checking every 0.2 s and drawing every
// frame, and AI hiders walking the level on their agents, in a crate-yard arena (46 x 34,
// 40 crates of cover that block sight and paths).
// Goal: at most 40 us per frame with five hiders ("per_frame"). The boss-level case (second
// seeker, nine hiders) is reported beside it.
// BM_BossFrame times every frame of a boss-level match on its own: goal median <= 50 us, and
// at most 1.5 times the raw work of the same frame (the crowd library's update and the rays
// the two cones cast, measured right after the frame, on the same world).
//
// The hiders walk to random points on plain agents, and nobody is caught, so every frame
// costs the same: the hiders carry no AiMovement (the kill trigger passes them by) and the
// player's hider is marked as already caught.
#include <benchmark/benchmark.h>

#include <DetourCrowd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "actors/enemy_ai_player.h"
#include "actors/enenmy.h"
#include "actors/field_of_view.h"
#include "actors/kill_trigger.h"
#include "actors/player.h"
#include "actors/timer.h"
#include "engine/animation/animator.h"
#include "engine/camera/camera.h"
#include "engine/core/world.h"
#include "engine/effects/effects.h"
#include "engine/input/input.h"
#include "engine/log/log.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/nav/nav_system.h"
#include "engine/physics/physics.h"
#include "game/game_manager.h"
#include "levels/level_set.h"
#include "sdk/global_object.h"

namespace {

using namespace engine;

constexpr float kStep = 1.f / 60.f;
constexpr int kTargetLayer = 8;
constexpr int kObstacleLayer = 10;
constexpr float kHalfX = 23.f, kHalfZ = 17.f;

// A hider on a plain agent: a new random point inside the bounds whenever it arrives.
class Wanderer : public Behaviour {
 public:
  Ref<NavMeshAgent> agent;
  void Update() override {
    if (!agent || !agent->enabled()) return;
    if (!agent->hasPath() || agent->remainingDistance() <= agent->stoppingDistance + 0.5f) {
      Random& r = world().random();
      agent->SetDestination(Vec3(r.Range(-kHalfX + 2.f, kHalfX - 2.f), 0.f, r.Range(-kHalfZ + 2.f, kHalfZ - 2.f)));
    }
  }
};

std::shared_ptr<const AnimatorController> Controller(std::initializer_list<const char*> states) {
  auto c = std::make_shared<AnimatorController>();
  for (const char* s : states) {
    c->AddState(s);
    c->AnyState(s, s, false);
  }
  return c;
}

class MatchFixture {
 public:
  MatchFixture(int hiderCount, bool secondSeeker) {
    Log::SetStderrEnabled(false);
    world.layers().Define(kTargetLayer, "Target");
    world.layers().Define(9, "Player");
    world.layers().Define(kObstacleLayer, "Obstacle");
    BuildLayout();

    timer = &world.CreateObject("Timer").AddComponent<Timer>();
    timer->gametime = true;
    timer->playTime = false;

    LevelSet& level = world.CreateObject("LevelSet").AddComponent<LevelSet>();
    level.minX = int(-kHalfX) + 2;
    level.maxX = int(kHalfX) - 2;
    level.minZ = int(-kHalfZ) + 2;
    level.maxZ = int(kHalfZ) - 2;

    GameObject& cam = world.CreateObject("Main Camera");
    cam.setTag("MainCamera");
    cam.transform().setPosition({0.f, 45.f, -20.f});
    cam.transform().LookAt(Vec3(0.f));
    cam.AddComponent<Camera>();

    GameObject& managerObject = world.CreateObject("GameManager");
    manager = &managerObject.AddComponent<GameManagerH>();
    manager->setEnabled(false);
    GameManagerH::instanc = manager;
    world.ClearOnTeardown(GameManagerH::instanc);

    BuildPlayer();
    GameObject& seekerObject = BuildSeeker<Enenmy>("Enemy_Player", {-15.f, 0.05f, 0.f});
    manager->Enemy_Player = &seekerObject;
    if (secondSeeker) manager->Enemy_2 = &BuildSeeker<EnemyAiPlayer>("Enemy_2", {15.f, 0.05f, 0.f});
    for (int i = 0; i < hiderCount; ++i) BuildHider(i);

    world.Tick(kStep);  // every Start
    Physics::Of(world).RebuildStatics();
    for (Seeker* s : seekers) {
      s->playerState = Seeker::EnemyPlayer::ENENMY;
      s->Agent();
      s->navAgent()->speed = 20.f;
    }
    player->player_state = SelctPlayer::PLAYER;
    player->Agent();
    player->speed = 16.f;
    player->IsOver = true;  // so the seeker's sightings never end the match
    player->joyin = true;
    input().InjectPointerDown(kCentre);
    for (int i = 0; i < 120; ++i) Frame();  // settle: paths planned, cones running
  }

  ~MatchFixture() {
    world_.reset();
    GlobalObjectManager::Release();
    Log::SetStderrEnabled(true);
  }

  // One frame, with the finger dragged round a circle so the hider keeps turning.
  void Frame() {
    angle_ += 2.f * kStep;
    input().InjectPointerMove(kCentre + 150.f * Vec2(std::cos(angle_), std::sin(angle_)));
    world.Tick(kStep);
  }

  int activeHiders() const {
    int n = 0;
    for (GameObject* h : hiders) n += h->activeSelf() ? 1 : 0;
    return n;
  }

 private:
  static constexpr Vec2 kCentre{540.f, 700.f};

  Input& input() { return Input::Of(world); }

  void Box(const std::string& name, Vec3 centre, Vec3 size, float yaw, NavGeometry& nav, bool ground = false) {
    GameObject& o = world.CreateObject(name);
    o.setLayer(ground ? 0 : kObstacleLayer);
    o.transform().setPosition(centre);
    o.transform().setEulerAngles({0.f, yaw, 0.f});
    o.AddComponent<BoxCollider>().size = size;
    (ground ? nav.ground : nav.obstacles).push_back({centre, size, yaw});
  }

  void BuildLayout() {
    NavGeometry nav;
    Box("Ground", {0.f, -0.5f, 0.f}, {2 * kHalfX, 1.f, 2 * kHalfZ}, 0.f, nav, true);
    Box("WallN", {0.f, 1.5f, kHalfZ + 0.5f}, {2 * kHalfX + 2.f, 3.f, 1.f}, 0.f, nav);
    Box("WallS", {0.f, 1.5f, -kHalfZ - 0.5f}, {2 * kHalfX + 2.f, 3.f, 1.f}, 0.f, nav);
    Box("WallE", {kHalfX + 0.5f, 1.5f, 0.f}, {1.f, 3.f, 2 * kHalfZ}, 0.f, nav);
    Box("WallW", {-kHalfX - 0.5f, 1.5f, 0.f}, {1.f, 3.f, 2 * kHalfZ}, 0.f, nav);
    // 40 crates on a loose grid, turned and sized a little differently each.
    int n = 0;
    for (int row = 0; row < 5; ++row)
      for (int col = 0; col < 8; ++col, ++n) {
        const float x = -19.f + col * 5.4f + (row % 2 ? 1.3f : 0.f);
        const float z = -12.f + row * 6.f;
        const Vec3 size = n % 3 == 0 ? Vec3(3.2f, 1.6f, 1.6f) : Vec3(1.6f, 1.6f, 1.6f + (n % 2) * 1.6f);
        Box("Crate" + std::to_string(n), {x, 0.8f, z}, size, float((n * 37) % 90), nav);
      }
    NavSystem& system = world.System<NavSystem>();
    system.AddLayout(1, nav);
    system.SetActiveLayout(1);
  }

  void BuildPlayer() {
    GameObject& o = world.CreateObject("Player_Main");
    o.SetActive(false);
    o.setLayer(kTargetLayer);
    o.transform().setPosition({0.f, 0.05f, -3.f});
    auto& controller = o.AddComponent<CharacterController>();
    controller.center = Vec3(0.f, 1.f, 0.f);
    auto& agent = o.AddComponent<NavMeshAgent>();
    agent.setEnabled(false);
    auto& animator = o.AddComponent<Animator>();
    animator.SetController(Controller({"Idel", "RunPlayer", "Idle"}));
    player = &o.AddComponent<Player>();
    player->ani = &animator;
    player->characterController = &controller;
    player->timer = timer;
    player->powerTime = 7.f;
    o.SetActive(true);
  }

  template <class S>
  GameObject& BuildSeeker(const std::string& name, Vec3 at) {
    GameObject& o = world.CreateObject(name);
    o.SetActive(false);
    o.transform().setPosition(at);
    auto& controller = o.AddComponent<CharacterController>();
    controller.center = Vec3(0.f, 1.15f, 0.f);
    auto& agent = o.AddComponent<NavMeshAgent>();
    agent.acceleration = 60.f;
    agent.angularSpeed = 720.f;
    agent.stoppingDistance = 0.5f;
    agent.setEnabled(false);
    auto& animator = o.AddComponent<Animator>();
    animator.SetController(Controller({"Idle", "Walk", "WalkAndAtteck", "Win"}));
    o.AddComponent<OffScreenIndicator>().setEnabled(false);
    S& s = o.AddComponent<S>();
    s.anim = &animator;
    s.characterController = &controller;
    s.timer = timer;
    s.speed = 20;
    s.EnemyTarget = &world.CreateObject(name + "Target");

    GameObject& t = world.CreateObject("trigger", &o.transform());
    t.transform().setLocalPosition({0.f, 0.6f, 0.f});
    t.AddComponent<Treigger>();
    FieldOfView& cone = t.AddComponent<FieldOfView>();
    cone.viewRadius = 7.f;
    cone.viewAngle = 90.f;
    cone.targetMask = 1u << kTargetLayer;
    cone.obstacleMask = 1u << kObstacleLayer;
    cone.meshResolution = 1.f;
    cone.edgeResolveIterations = 4;
    cone.edgeDstThreshold = 0.5f;
    cone.viewMeshFilter = &t.AddComponent<MeshFilter>();
    s.trigger = &t;
    seekers.push_back(&s);
    cones.push_back(&cone);
    o.SetActive(true);
    return o;
  }

  void BuildHider(int i) {
    GameObject& o = world.CreateObject("AiPlayer" + std::to_string(i));
    o.setTag("AiPlayer");
    o.setLayer(kTargetLayer);
    const float a = 6.2831853f * float(i) / 9.f;
    o.transform().setPosition({12.f * std::cos(a), 0.f, 10.f * std::sin(a)});
    o.AddComponent<KinematicBody>();
    o.AddComponent<CapsuleCollider>().center = Vec3(0.f, 1.f, 0.f);
    auto& agent = o.AddComponent<NavMeshAgent>();
    agent.speed = 12.f;
    agent.acceleration = 60.f;
    agent.angularSpeed = 720.f;
    agent.stoppingDistance = 0.5f;
    o.AddComponent<Wanderer>().agent = &agent;
    hiders.push_back(&o);
  }

  std::unique_ptr<World> world_ = std::make_unique<World>();

 public:
  World& world = *world_;
  Timer* timer = nullptr;
  GameManagerH* manager = nullptr;
  Player* player = nullptr;
  std::vector<Seeker*> seekers;
  std::vector<FieldOfView*> cones;
  std::vector<GameObject*> hiders;

 private:
  float angle_ = 0.f;
};

// One iteration is a whole 30 s match on a fresh world, because a frame's cost changes over
// a match: the steered hider's vertical speed is never reset while the joystick is held, so
// its ground contact takes more controller sub-steps as the match goes on. The time reported
// is per frame ("per_frame"), averaged over the match.
void BM_MatchFrame(benchmark::State& state) {
  constexpr int kFrames = 30 * 60;
  const int hiderCount = static_cast<int>(state.range(0));
  const bool boss = state.range(1) != 0;
  int hidersLeft = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto match = std::make_unique<MatchFixture>(hiderCount, boss);
    state.ResumeTiming();
    for (int i = 0; i < kFrames; ++i) match->Frame();
    state.PauseTiming();
    hidersLeft = match->activeHiders();
    match.reset();
    state.ResumeTiming();
  }
  state.counters["per_frame"] = benchmark::Counter(
      kFrames, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["hiders"] = hidersLeft;
}
BENCHMARK(BM_MatchFrame)
    ->ArgNames({"hiders", "boss"})
    ->Args({5, 0})
    ->Args({9, 1})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

// Every frame of a 30 s boss-level match timed alone, and right after it the raw work of that
// frame on the same world: one update of the crowd library (what the navigation step wraps)
// and, for each cone, as many rays as its drawing cast, spread over its fan from its origin
// (what the drawing wraps). The raw update moves the agents a second time each frame, so the
// hiders walk twice as fast as in the game; the work per frame stays alike.
// Reported: median and 95th percentile of the frame, median of the raw work, and their ratio.
void BM_BossFrame(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  constexpr int kFrames = 30 * 60;
  std::vector<double> frame, raw, rawCrowd;
  for (auto _ : state) {
    auto match = std::make_unique<MatchFixture>(9, true);
    dtCrowd* crowd = match->world.System<NavSystem>().crowd();
    Physics& physics = Physics::Of(match->world);
    double total = 0;
    for (int i = 0; i < kFrames; ++i) {
      const auto t0 = Clock::now();
      match->Frame();
      const auto t1 = Clock::now();
      crowd->update(kStep, nullptr);
      const auto tc = Clock::now();
      int hits = 0;
      for (FieldOfView* cone : match->cones) {
        const int rays = cone->lastRayCount();
        const Vec3 origin = cone->transform().position();
        const float start = cone->transform().eulerAngles().y - cone->viewAngle / 2.f;
        const float step = rays > 1 ? cone->viewAngle / float(rays - 1) : 0.f;
        RaycastHit hit;
        for (int r = 0; r < rays; ++r)
          hits += physics.Raycast(origin, FieldOfView::DirFromAngle(start + step * float(r)), cone->viewRadius,
                                  cone->obstacleMask, &hit);
      }
      benchmark::DoNotOptimize(hits);
      const auto t2 = Clock::now();
      const double f = std::chrono::duration<double, std::micro>(t1 - t0).count();
      frame.push_back(f);
      raw.push_back(std::chrono::duration<double, std::micro>(t2 - t1).count());
      rawCrowd.push_back(std::chrono::duration<double, std::micro>(tc - t1).count());
      total += f;
    }
    state.SetIterationTime(total * 1e-6);
  }
  auto quantile = [](std::vector<double> v, double q) {
    const auto k = static_cast<std::size_t>(q * double(v.size() - 1));
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(k), v.end());
    return v[k];
  };
  const double median = quantile(frame, 0.5), rawMedian = quantile(raw, 0.5);
  state.counters["median_us"] = median;
  state.counters["p95_us"] = quantile(frame, 0.95);
  state.counters["raw_median_us"] = rawMedian;
  state.counters["raw_crowd_median_us"] = quantile(rawCrowd, 0.5);
  state.counters["ratio"] = median / rawMedian;
  state.counters["goal_us"] = 50;
  state.counters["goal_ratio"] = 1.5;
}
BENCHMARK(BM_BossFrame)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
