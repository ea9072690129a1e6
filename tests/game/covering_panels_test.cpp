// Panels that open over another screen hide it: the chest over the key popup, the settings
// menu over the start screen's title. A panel with any see-through in its colour lets the
// bright texts beneath show through it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/log/log.h"
#include "engine/ui/ui.h"
#include "scene/scene.h"

namespace {

class CoveringPanels : public testing::Test {
 protected:
  void SetUp() override {
    engine::Log::SetStderrEnabled(false);
    engine::WorldOptions options;
    options.platform = engine::Platform::Headless;
    world = std::make_unique<engine::World>(options);
    engine::Input::Of(*world);
    const scene::SceneBuild build = scene::BuildGameScene(*world, scene::AssetsDirectory());
    ASSERT_TRUE(build.ok()) << testing::PrintToString(build.errors);
  }
  void TearDown() override {
    world.reset();
    engine::Log::SetStderrEnabled(true);
  }

  // The texts of the given screen whose rects the panel covers, with everything on the way
  // to them shown.
  std::vector<std::string> CoveredTexts(const engine::GameObject& panel, const std::string& screen) {
    std::vector<std::string> covered;
    const engine::UiRect over = *engine::ScreenRect(panel);
    for (engine::Text* text : world->FindObjectsOfType<engine::Text>(true)) {
      const engine::GameObject& o = text->gameObject();
      if (o.path().rfind(screen, 0) != 0 || text->text.empty()) continue;
      const std::optional<engine::UiRect> r = engine::ScreenRect(o);
      if (r && r->min.x < over.max.x && over.min.x < r->max.x && r->min.y < over.max.y && over.min.y < r->max.y)
        covered.push_back(o.path());
    }
    return covered;
  }

  std::unique_ptr<engine::World> world;
};

TEST_F(CoveringPanels, APanelOverAnotherScreensTextsIsOpaque) {
  struct Case {
    const char* panel;
    const char* under;  // the screen whose texts it covers
  };
  const Case cases[] = {
      {"ChestCanvas/ChestScreen", "KeyPopUp/"},
      {"SettingsCanvas/SettingBg/SettingMenu", "StartCanvas/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.panel);
    engine::GameObject* panel = world->Find(c.panel);
    ASSERT_NE(panel, nullptr);
    const engine::Image* image = panel->GetComponent<engine::Image>();
    ASSERT_NE(image, nullptr);
    EXPECT_FALSE(CoveredTexts(*panel, c.under).empty()) << "the panel covers no text of " << c.under;
    EXPECT_EQ(image->color.a, 1.f) << "texts of " << c.under << " show through";
  }
}

}  // namespace
