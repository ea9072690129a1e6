// The screen report measures a text's glyphs as the font lays them out (not its rect), with
// its alignment, and lists texts, buttons and images with their rects.
#include <gtest/gtest.h>

#include <string>

#include "apps/runner/screen_report.h"
#include "engine/core/world.h"
#include "engine/input/input.h"

namespace {

using engine::UiRect;
using engine::Vec2;

// Builds a small world with a label on a button and checks the box measured around its glyphs,
// first by calling MeasureGlyphs and then through the JSON of a whole screen report. Members are
// initialised in the order they are declared, so the world must stay first and each parent before
// its child.
struct Caption {
  engine::World world;
  engine::GameObject& canvas = world.CreateObject("Canvas");
  engine::GameObject& back = world.CreateObject("Back", &canvas.transform());
  engine::GameObject& label = world.CreateObject("Label", &back.transform());
  engine::Text* text = nullptr;

  Caption() {
    // Screen and reference resolution are both 1000 by 1000, so canvas units equal pixels. Back,
    // 600 by 200 and centred, then covers 200 to 800 across and 400 to 600 down.
    engine::Input::Of(world).SetScreenSize(1000, 1000);
    canvas.AddComponent<engine::Canvas>().referenceResolution = Vec2(1000.f);
    auto& r = back.AddComponent<engine::RectTransform>();
    r.sizeDelta = Vec2(600.f, 200.f);
    back.AddComponent<engine::Image>();
    back.AddComponent<engine::Button>();
    auto& l = label.AddComponent<engine::RectTransform>();
    // Anchors at the parent's corners with no extra size make the label's rect the same as Back's.
    l.anchorMin = Vec2(0.f);
    l.anchorMax = Vec2(1.f);
    l.sizeDelta = Vec2(0.f);
    text = &label.AddComponent<engine::Text>();
    text->text = "关卡 12";
    text->fontSize = 50;
  }
};

TEST(MeasureGlyphs, BoxesTheGlyphsInsideTheRect) {
  const UiRect rect{Vec2(200.f, 400.f), Vec2(800.f, 600.f)};
  engine::World world;
  auto& o = world.CreateObject("T");
  auto& text = o.AddComponent<engine::Text>();
  text.text = "关卡 12";
  const UiRect g = runner::MeasureGlyphs(text, rect, 50.f);
  // Four characters at 50 px: far narrower than the 600 px rect, about a line high, centred.
  EXPECT_GT(g.size().x, 100.f);
  EXPECT_LT(g.size().x, 250.f);
  EXPECT_GT(g.size().y, 20.f);
  EXPECT_LT(g.size().y, 60.f);
  EXPECT_NEAR(g.center().x, rect.center().x, 10.f);
  EXPECT_NEAR(g.center().y, rect.center().y, 15.f);

  text.text = "  ";
  const UiRect none = runner::MeasureGlyphs(text, rect, 50.f);
  // Written as "not above zero" so that an inverted box, with a negative width, also counts as
  // empty.
  EXPECT_FALSE(none.size().x > 0.f) << "spaces draw no glyph";
}

TEST(ScreenReport, ListsTextsWithGlyphsAndButtons) {
  Caption c;
  const nlohmann::ordered_json doc = runner::ScreenReportJson(runner::ReportScreen(c.world));
  ASSERT_EQ(doc["texts"].size(), 1u) << doc.dump();
  const auto& t = doc["texts"][0];
  EXPECT_EQ(t["path"], "Canvas/Back/Label");
  EXPECT_EQ(t["text"], "关卡 12");
  EXPECT_EQ(t["rect"], nlohmann::ordered_json({200.f, 400.f, 800.f, 600.f}));
  EXPECT_GT(t["glyphs"][0].get<float>(), 250.f) << "the glyphs, not the rect";
  EXPECT_LT(t["glyphs"][2].get<float>(), 750.f);
  ASSERT_EQ(doc["buttons"].size(), 1u);
  EXPECT_EQ(doc["buttons"][0]["path"], "Canvas/Back");
  // Back carries an Image as well as a Button, yet it is listed once, under the buttons.
  EXPECT_TRUE(doc["images"].empty());
  EXPECT_EQ(doc["screen"], nlohmann::ordered_json({1000.f, 1000.f}));
}

}  // namespace
