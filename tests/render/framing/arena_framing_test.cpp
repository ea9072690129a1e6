// The match cameras of the game's own scene frame the arena: at a match's start, and with the
// player's character at the far wall, hardly any of the screen shows ground outside the
// arena's walls (or no ground at all). Each point of a grid over the screen is sent along its
// ray and counted out when it meets neither the arena's ground nor its walls.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "actors/player.h"
#include "engine/camera/camera.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/log/log.h"
#include "engine/storage/storage.h"
#include "game/game_manager.h"
#include "levels/hide_and_seek_select.h"
#include "levels/match_tool.h"
#include "scene/scene.h"
#include "sdk/global_object.h"
#include "tests/engine/storage/temp_dir.h"

namespace {

constexpr float kStep = 1.f / 60.f;
// The arena's walls, outer faces (assets/scene/arena.json).
constexpr float kHalfX = 23.f, kHalfZ = 17.f, kWallHeight = 2.5f;
// A few slivers at an edge (under the HUD's top bar, say) are fine; a band of the screen is not.
constexpr float kMostOutside = 0.1f;
constexpr float kMostOutsideAtTheFarWall = 0.2f;

class ArenaFraming : public testing::Test {
 protected:
  void SetUp() override {
    engine::Log::SetStderrEnabled(false);
    settings = std::make_unique<engine::StoredSettings>(folder);
    engine::WorldOptions options;
    options.seed = 3;
    options.platform = engine::Platform::Headless;
    options.persistentDataPath = folder.path();
    options.settings = settings.get();
    world = std::make_unique<engine::World>(options);
    engine::Input::Of(*world).SetScreenSize(540, 960);
    const scene::SceneBuild build = scene::BuildGameScene(*world, scene::AssetsDirectory());
    ASSERT_TRUE(build.ok()) << testing::PrintToString(build.errors);
    Seconds(5.5f);  // loading, then the start screen
    gm = GameManagerH::instanc;
    ASSERT_TRUE(gm);
  }
  void TearDown() override {
    world.reset();
    GlobalObjectManager::Release();
    MatchTool::GameMode = 1;
    engine::Log::SetStderrEnabled(true);
  }

  void Seconds(float s) {
    for (int i = 0; i < static_cast<int>(s * 60.f + 0.5f); ++i) world->Tick(kStep);
  }

  // The ray meets the arena's ground or its walls: it enters the box of the walls' height over
  // the arena. A ray that passes over a wall to the ground beyond never dips into it.
  static bool ShowsTheArena(const engine::Ray& ray) {
    const engine::Vec3 lo(-kHalfX, 0.f, -kHalfZ), hi(kHalfX, kWallHeight, kHalfZ);
    float enter = 0.f, leave = 1e6f;
    for (int a = 0; a < 3; ++a) {
      if (std::abs(ray.direction[a]) < 1e-9f) {
        if (ray.origin[a] < lo[a] || ray.origin[a] > hi[a]) return false;
        continue;
      }
      float t0 = (lo[a] - ray.origin[a]) / ray.direction[a], t1 = (hi[a] - ray.origin[a]) / ray.direction[a];
      if (t0 > t1) std::swap(t0, t1);
      enter = std::max(enter, t0);
      leave = std::min(leave, t1);
    }
    return enter <= leave;
  }

  // The share of the screen that shows neither the arena's ground nor its walls.
  float OutsideShare() {
    engine::Camera* camera = engine::Camera::Main(*world);
    if (!camera) return 1.f;
    const engine::Vec2 size = camera->pixelSize();
    int out = 0, all = 0;
    for (int row = 0; row < 48; ++row)
      for (int column = 0; column < 27; ++column) {
        ++all;
        const engine::Ray ray = camera->ScreenPointToRay(engine::Vec2((column + 0.5f) / 27.f * size.x, (row + 0.5f) / 48.f * size.y));
        if (!ShowsTheArena(ray)) ++out;
      }
    return static_cast<float>(out) / static_cast<float>(all);
  }

  void Start(bool seek) {
    seek ? gm->hideAndSeekSelect->Seek() : gm->hideAndSeekSelect->Hide();
    for (int i = 0; i < 6 * 60 && !gm->GamePlay; ++i) world->Tick(kStep);
    ASSERT_TRUE(gm->GamePlay);
    Seconds(0.2f);
  }

  testing_support::TempDir dir;
  engine::DataFolder folder = engine::DataFolder::Open(dir / "files");
  std::unique_ptr<engine::StoredSettings> settings;
  std::unique_ptr<engine::World> world;
  GameManagerH* gm = nullptr;
};

// Before, the seek match opened with 31 % of the screen beyond the far wall.
TEST_F(ArenaFraming, TheSeekMatchOpensOnTheArena) {
  Start(true);
  EXPECT_LE(OutsideShare(), kMostOutside);
}

TEST_F(ArenaFraming, TheHideMatchOpensOnTheArenaAndKeepsToItAtTheFarWall) {
  Start(false);
  EXPECT_LE(OutsideShare(), kMostOutside);
  // The character stands at the far wall (screen up is -x): the view stops short of showing
  // what lies beyond (before, 44 % of the screen), only a strip at the top remaining, as far
  // as the character can be kept below the HUD.
  Player::instanc->transform().setPosition(engine::Vec3(-20.5f, 0.f, 0.f));
  Seconds(1.f);
  EXPECT_LE(OutsideShare(), kMostOutsideAtTheFarWall);
}

}  // namespace
