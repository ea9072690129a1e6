// What the screen check collects (only what is drawn, in draw order) and the faults it finds:
// overlapping glyphs, a text out of its panel, a covered button, a closed screen still drawn.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/ui/screen_check.h"

using namespace engine;

namespace {

// Canvas (1000 x 1000 on a 1000 x 1000 screen)
//   Panel  a 600 x 400 image in the middle
//     Title  text, its glyphs as the measure says
//     Ok     a 200 x 100 button with an image
//   Popup  a closed screen's image (drawn when the test turns it on)
struct Screen {
  // Members are initialized in this order and the objects below need the ones above them, so the
  // world stays first and a parent comes before its children. Popup, made last, is drawn over the
  // panel.
  World world;
  GameObject& canvas = world.CreateObject("Canvas");
  // On screen the panel covers x 200..800, y 300..700, and Ok covers x 400..600, y 350..450, with
  // y growing upwards.
  GameObject& panel = Element("Panel", canvas, {600, 400}, {0, 0});
  GameObject& title = Element("Title", panel, {400, 80}, {0, 120});
  GameObject& ok = Element("Ok", panel, {200, 100}, {0, -100});
  GameObject& popup = Element("Popup", canvas, {300, 300}, {0, 0});
  UiRect titleGlyphs{Vec2(400.f, 620.f), Vec2(600.f, 660.f)};

  Screen() {
    // The screen and the canvas reference have the same size, so one canvas unit is one pixel and
    // a font size of 30 must come out as 30 pixels.
    Input::Of(world).SetScreenSize(1000, 1000);
    canvas.AddComponent<Canvas>().referenceResolution = Vec2(1000.f);
    panel.AddComponent<Image>();
    title.AddComponent<Text>().text = "Title";
    ok.AddComponent<Image>();
    ok.AddComponent<Button>();
    popup.AddComponent<Image>();
    popup.SetActive(false);
  }

  GameObject& Element(const char* name, GameObject& parent, Vec2 size, Vec2 at) {
    GameObject& o = world.CreateObject(name, &parent.transform());
    auto& r = o.AddComponent<RectTransform>();
    r.sizeDelta = size;
    r.setAnchoredPosition(at);
    return o;
  }

  ScreenContents Collect() {
    // This measure gives the same box for every text, so a second drawn text lands on the title's
    // glyphs. Tests move the glyphs by changing titleGlyphs.
    return CollectScreen(world, [this](const Text&, const UiRect&, float) { return titleGlyphs; });
  }
  std::vector<std::string> Faults(std::vector<std::string> closed = {}) {
    ScreenCheckRules rules;
    rules.closed = std::move(closed);
    return CheckScreen(Collect(), rules);
  }
};

TEST(CollectScreen, KeepsWhatIsDrawnInDrawOrder) {
  Screen s;
  s.title.GetComponent<Text>()->fontSize = 30;
  ScreenContents c = s.Collect();
  // Ok's image and button make one entry between them, and the inactive popup makes none.
  ASSERT_EQ(c.elements.size(), 3u);
  EXPECT_EQ(c.elements[0].path, "Canvas/Panel");
  EXPECT_EQ(c.elements[0].kind, ScreenElementKind::Image);
  EXPECT_EQ(c.elements[1].path, "Canvas/Panel/Title");
  EXPECT_EQ(c.elements[1].kind, ScreenElementKind::Text);
  EXPECT_FLOAT_EQ(c.elements[1].fontPixels, 30.f);
  EXPECT_EQ(c.elements[1].panelPath, "Canvas/Panel");
  EXPECT_FLOAT_EQ(c.elements[1].glyphs.min.x, 400.f);
  EXPECT_EQ(c.elements[2].path, "Canvas/Panel/Ok");
  EXPECT_EQ(c.elements[2].kind, ScreenElementKind::Button);
  EXPECT_FLOAT_EQ(c.elements[2].rect.min.x, 400.f);
  EXPECT_FLOAT_EQ(c.elements[2].rect.min.y, 350.f);

  // A transparent image and an empty text are not drawn.
  s.panel.GetComponent<Image>()->color.a = 0.f;
  s.title.GetComponent<Text>()->text.clear();
  c = s.Collect();
  // Ok is still listed although its parent panel is now transparent: a parent image's alpha does
  // not hide its children.
  ASSERT_EQ(c.elements.size(), 1u);
  EXPECT_EQ(c.elements[0].path, "Canvas/Panel/Ok");
}

TEST(CheckScreen, FindsEachKindOfFault) {
  struct Case {
    const char* name;
    void (*change)(Screen&);
    std::vector<std::string> closed;
    // The complete list in order, so an unexpected extra fault fails the case as well.
    std::vector<std::string> faults;
  };
  const std::vector<Case> cases = {
      {"clean", [](Screen&) {}, {"Canvas/Popup"}, {}},
      {"glyphs of a second text on the title's",
       [](Screen& s) {
         GameObject& hint = s.Element("Hint", s.panel, {400, 80}, {0, 120});
         hint.AddComponent<Text>().text = "Hint";
       },
       {},
       {"glyphs overlap: Canvas/Panel/Title \"Title\" and Canvas/Panel/Hint \"Hint\""}},
      {"glyphs past the panel's top", [](Screen& s) { s.titleGlyphs.max.y = 720.f; }, {},
       {"text leaves its panel: Canvas/Panel/Title \"Title\" (panel Canvas/Panel)"}},
      {"a popup over the button",
       [](Screen& s) { s.popup.SetActive(true); },
       {},
       {"button covered: Canvas/Panel/Ok under Canvas/Popup"}},
      {"a closed screen drawn",
       [](Screen& s) {
         s.popup.SetActive(true);
         // At the centre the popup would also cover Ok. Raised by 300 it spans y 650..950, clear
         // of Ok's top at 450, and only the closed-screen fault is left.
         s.popup.GetComponent<RectTransform>()->setAnchoredPosition({0, 300});
       },
       {"Canvas/Popup"},
       {"closed screen drawn: Canvas/Popup (under Canvas/Popup)"}},
      {"the button's own label is no cover",
       [](Screen& s) {
         GameObject& label = s.Element("Label", s.ok, {200, 100}, {0, 0});
         label.AddComponent<Text>().text = "OK";
         // The label gets these glyphs, which lie inside Ok. The title is switched off below
         // because it would share the same box and count as an overlap.
         s.titleGlyphs = {Vec2(450.f, 380.f), Vec2(550.f, 420.f)};
         s.title.SetActive(false);
       },
       {},
       {}},
  };
  for (const Case& c : cases) {
    // A new screen for each case keeps one change from reaching the next.
    Screen s;
    c.change(s);
    EXPECT_EQ(s.Faults(c.closed), c.faults) << c.name;
  }
}

TEST(PathUnder, MatchesWholeNamesOnly) {
  EXPECT_TRUE(PathUnder("A/B", "A"));
  EXPECT_TRUE(PathUnder("A", "A"));
  // A common prefix is not enough: the name must end there or go on with a slash.
  EXPECT_FALSE(PathUnder("AB", "A"));
  EXPECT_FALSE(PathUnder("A", "A/B"));
}

}  // namespace
