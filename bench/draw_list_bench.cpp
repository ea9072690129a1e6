// Gathering the 3D scene for one frame (CollectScene), with and without a followed character:
// an arena of 200 boxes (ground, walls, crates) and ten hiders, the main camera 9 up and 14
// behind the character as the match cameras stand, the character walking a loop so walls come
// between it and the camera and go again.
//
// Goal: the fading of what hides the followed character adds <= 10 % to the gathering
// (BM_CollectFollowing against BM_CollectUnfollowed).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/camera/camera.h"
#include "engine/core/world.h"
#include "engine/effects/effects.h"
#include "engine/input/input.h"
#include "engine/render/draw_list.h"

using engine::Vec3;

namespace {

// A small generator with a fixed seed, so both benchmarks of a build measure the same arena.
struct Lcg {
  std::uint32_t state;
  float Next() {
    state = state * 1664525u + 1013904223u;
    // Drops the low 8 bits and divides the other 24 by 2^24, which gives 0 up to but not including
    // 1; a float holds each such value exactly.
    return static_cast<float>(state >> 8) / static_cast<float>(1u << 24);
  }
  float Range(float lo, float hi) { return lo + (hi - lo) * Next(); }
};

// Builds the scene once and keeps what changes between frames. The pointers refer to objects the
// world holds; `follow` stays null in the arena without a followed character, and that
// FollowCamera is the only difference between the two.
struct Arena {
  engine::World world;
  engine::GameObject* player = nullptr;
  engine::GameObject* camera = nullptr;
  engine::FollowCamera* follow = nullptr;
  engine::render::PoseClock clock;
  int frame = 0;

  explicit Arena(bool followed) {
    engine::Input::Of(world).SetScreenSize(540, 960);
    auto material = std::make_shared<engine::Material>();
    material->SetColor("_Color", glm::vec4(0.8f, 0.6f, 0.4f, 1.f));
    // Each object gets a mesh of its own, while one material is shared by them all.
    auto thing = [&](const std::string& name, const char* mesh, Vec3 at, Vec3 scale, float yaw) -> engine::GameObject& {
      engine::GameObject& o = world.CreateObject(name);
      o.transform().setPosition(at);
      o.transform().setLocalScale(scale);
      o.transform().setRotation(engine::QuatFromEuler(Vec3(0.f, yaw, 0.f)));
      o.AddComponent<engine::MeshFilter>().mesh = std::make_shared<engine::Mesh>(mesh);
      o.AddComponent<engine::MeshRenderer>().setSharedMaterial(material);
      return o;
    };
    thing("Ground", "Cube", Vec3(0.f, -0.5f, 0.f), Vec3(46.f, 1.f, 34.f), 0.f);
    thing("Wall_Bottom", "Cube", Vec3(22.5f, 1.25f, 0.f), Vec3(1.f, 2.5f, 34.f), 0.f);
    thing("Wall_Top", "Cube", Vec3(-22.5f, 1.25f, 0.f), Vec3(1.f, 2.5f, 34.f), 0.f);
    Lcg rng{7};
    // 197 crates with the ground and the two walls make the 200 boxes. Crates are 1.6 high and
    // centred at 0.8, so they stand on the ground, whose top is at 0.
    for (int i = 0; i < 197; ++i)
      thing("Crate", "Cube", Vec3(rng.Range(-21.f, 21.f), 0.8f, rng.Range(-15.f, 15.f)),
            Vec3(rng.Range(1.f, 3.f), 1.6f, rng.Range(1.f, 3.f)), rng.Range(0.f, 90.f));
    for (int i = 0; i < 10; ++i) {
      engine::GameObject& hider = thing("Hider", "Capsule", Vec3(rng.Range(-20.f, 20.f), 1.f, rng.Range(-14.f, 14.f)), Vec3(1.f), 0.f);
      hider.setTag("AiPlayer");
    }
    player = &thing("Player", "Capsule", Vec3(0.f, 1.f, 0.f), Vec3(1.f), 0.f);
    player->setTag("Player");
    camera = &world.CreateObject("Main Camera");
    camera->setTag("MainCamera");
    camera->AddComponent<engine::Camera>();
    if (followed) {
      follow = &world.CreateObject("Playercam").AddComponent<engine::FollowCamera>();
      follow->follow = player;
    }
  }

  // Moves the player one step along a circle of radius 12 around (8, 0), 600 steps a round: step 0
  // is at x 20, z 0 and step 150 at x 8, z 12. The circle stays between the walls at x -22.5 and
  // 22.5. The camera keeps 9 along x and 13 up from the player, and its line of sight passes 2.5
  // above the player's centre.
  void Walk() {
    const float t = static_cast<float>(frame++ % 600) / 600.f * 6.2831853f;
    const Vec3 at(12.f * std::cos(t) + 8.f, 1.f, 12.f * std::sin(t));
    player->transform().setPosition(at);
    camera->transform().setPosition(at + Vec3(9.f, 13.f, 0.f));
    camera->transform().setRotation(engine::LookRotation(Vec3(-9.f, -10.5f, 0.f)));
  }
};

// The arena is built outside the timed loop. Walk and the counting of faded entries are timed in
// both benchmarks alike, so they weigh on both sides of the comparison.
void Collect(benchmark::State& state, bool followed) {
  Arena arena(followed);
  int faded = 0;
  for (auto _ : state) {
    arena.Walk();
    engine::render::DrawList list = engine::render::CollectScene(arena.world, arena.clock, engine::Vec2(540.f, 960.f));
    for (const auto& d : list.translucent) faded += d.seeThrough ? 1 : 0;
    // Keeps the compiler from dropping work whose result is otherwise hardly used.
    benchmark::DoNotOptimize(list);
  }
  // kAvgIterations divides the total by the number of iterations, which gives the faded objects
  // per frame. It shows whether the followed run really had something to fade.
  state.counters["faded/frame"] = benchmark::Counter(faded, benchmark::Counter::kAvgIterations);
}

void BM_CollectUnfollowed(benchmark::State& state) { Collect(state, false); }
void BM_CollectFollowing(benchmark::State& state) { Collect(state, true); }
BENCHMARK(BM_CollectUnfollowed)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CollectFollowing)->Unit(benchmark::kMicrosecond);

}  // namespace
