// Layout of the game's own screens: buttons that a player presses side by side do not overlap,
// and the off-screen arrows keep out of the HUD band at the top of the screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "engine/camera/camera.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/log/log.h"
#include "engine/ui/ui.h"
#include "scene/scene.h"
#include "sdk/global_object.h"

namespace {

class ScreenLayout : public testing::Test {
 protected:
  void SetUp() override {
    engine::Log::SetStderrEnabled(false);
    world = std::make_unique<engine::World>();
    const scene::SceneBuild build = scene::BuildGameScene(*world, scene::AssetsDirectory());
    ASSERT_TRUE(build.ok()) << testing::PrintToString(build.errors);
    world->Tick(1.f / 60.f);
  }
  void TearDown() override {
    world.reset();
    GlobalObjectManager::Release();
    engine::Log::SetStderrEnabled(true);
  }

  engine::GameObject& Find(const std::string& path) {
    engine::GameObject* o = world->Find(path);
    if (!o) ADD_FAILURE() << "no " << path;
    return o ? *o : world->CreateObject("missing");
  }
  engine::UiRect Rect(const std::string& path) {
    const auto rect = engine::ScreenRect(Find(path));
    EXPECT_TRUE(rect) << path;
    return rect.value_or(engine::UiRect{});
  }
  static bool Overlap(const engine::UiRect& a, const engine::UiRect& b) {
    return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
  }

  std::unique_ptr<engine::World> world;
};

// The key popup grown to its full size: its two buttons stand apart, and apart from the hint.
TEST_F(ScreenLayout, TheKeyPopupsButtonsStandApart) {
  Find("KeyPopUp/KeyPopUpScreen").transform().setLocalScale(engine::Vec3(1.f));
  const engine::UiRect open = Rect("KeyPopUp/KeyPopUpScreen/OpenChestButton");
  const engine::UiRect later = Rect("KeyPopUp/KeyPopUpScreen/CloseButton");
  const engine::UiRect hint = Rect("KeyPopUp/KeyPopUpScreen/Hint");
  ASSERT_GT(open.size().x, 0.f);
  EXPECT_FALSE(Overlap(open, later));
  EXPECT_FALSE(Overlap(open, hint));
  EXPECT_FALSE(Overlap(later, hint));
}

// Every seeker's arrow keeps its upper edge below the HUD's top rows (the clock, the hider
// count and the keys), with room for the arrow itself (about 2.5 % of the screen height).
TEST_F(ScreenLayout, OffScreenArrowsStayBelowTheTopHud) {
  float hudBottom = 1e9f;
  for (const char* path : {"GameCanvas/Timer", "GameCanvas/TargetPenal/EnemyScore", "GameCanvas/TargetPenal/Keys",
                           "GameCanvas/TargetPenal/Keys/KeyImg", "GameCanvas/TargetPenal/Icons"})
    hudBottom = std::min(hudBottom, Rect(path).min.y);
  const engine::Input& input = engine::Input::Of(*world);
  const engine::Vec2 screen(float(input.screenWidth()), float(input.screenHeight()));
  const float arrowHalf = 0.025f * screen.y;
  int indicators = 0;
  for (engine::OffScreenIndicator* indicator : world->FindObjectsOfType<engine::OffScreenIndicator>(true)) {
    ++indicators;
    const float bound = indicator->topBound >= 0.f ? indicator->topBound : indicator->screenBound;
    const float highestArrowTop = 0.5f * screen.y * (1.f + bound) + arrowHalf;
    EXPECT_LT(highestArrowTop, hudBottom) << indicator->gameObject().path();
  }
  EXPECT_GT(indicators, 0);
}

}  // namespace
