// Where elements sit on the screen: canvas fit (letterboxing), anchors, pivot, size, scale,
// and the anchored position that puts an element under a screen point.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/ui/ui.h"

using namespace engine;

namespace {

void ExpectRect(const std::optional<UiRect>& r, Vec2 min, Vec2 max) {
  // ASSERT returns from this helper only, which is enough to keep the lines below from reading an
  // empty optional. The calling test goes on.
  ASSERT_TRUE(r.has_value());
  EXPECT_NEAR(r->min.x, min.x, 1e-3f);
  EXPECT_NEAR(r->min.y, min.y, 1e-3f);
  EXPECT_NEAR(r->max.x, max.x, 1e-3f);
  EXPECT_NEAR(r->max.y, max.y, 1e-3f);
}

// Holds a reference size and a screen size with the expected fit: one scale for both axes, and the
// offset in screen pixels of the canvas's lower corner.
struct FitCase {
  const char* name;
  Vec2 reference, screen;
  float scale;
  Vec2 offset;
};
void PrintTo(const FitCase& c, std::ostream* os) { *os << c.name; }

class CanvasFitCases : public ::testing::TestWithParam<FitCase> {};

TEST_P(CanvasFitCases, KeepsThePortraitShapeCentred) {
  const FitCase& c = GetParam();
  CanvasFit fit = FitCanvas(c.reference, c.screen);
  EXPECT_NEAR(fit.scale, c.scale, 1e-5f);
  EXPECT_NEAR(fit.offset.x, c.offset.x, 1e-3f);
  EXPECT_NEAR(fit.offset.y, c.offset.y, 1e-3f);
  // The canvas's corners land on the screen, inside it.
  Vec2 top = fit.ToScreen(c.reference[0] > 0 ? c.reference : c.screen);
  EXPECT_LE(top.x, c.screen.x + 1e-3f);
  EXPECT_LE(top.y, c.screen.y + 1e-3f);
  // Going to the screen and back must return the same canvas point, so the two conversions are
  // checked as inverses.
  EXPECT_NEAR(fit.ToCanvas(fit.ToScreen(Vec2(300.f, 700.f))).x, 300.f, 1e-3f);
}

// The scale is the smaller of the two screen / reference ratios, and the space left over is split
// evenly. For Square that is min(1, 1080 / 1920) = 0.5625; the canvas is then 607.5 wide and
// leaves (1080 - 607.5) / 2 = 236.25 on each side. A reference width of 0 has no ratio, so the fit
// falls back to scale 1 and no offset.
INSTANTIATE_TEST_SUITE_P(
    Screens, CanvasFitCases,
    ::testing::Values(FitCase{"Same", {1080, 1920}, {1080, 1920}, 1.f, {0, 0}},
                      FitCase{"HalfSizeWindow", {1080, 1920}, {540, 960}, 0.5f, {0, 0}},
                      // A square screen: bars left and right.
                      FitCase{"Square", {1080, 1920}, {1080, 1080}, 0.5625f, {236.25f, 0}},
                      // A taller phone: bars above and below.
                      FitCase{"Taller", {1080, 1920}, {1080, 2400}, 1.f, {0, 240}},
                      FitCase{"Landscape", {1080, 1920}, {1920, 1080}, 0.5625f, {656.25f, 0}},
                      FitCase{"UnusableReference", {0, 1920}, {800, 600}, 1.f, {0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

// The tests that set no screen size expect one canvas unit to be one pixel on a 1080 x 1920
// screen.
class Layout : public ::testing::Test {
 protected:
  World world;
  GameObject& canvas = world.CreateObject("Canvas");
  Canvas& canvasComponent = canvas.AddComponent<Canvas>();

  GameObject& Element(const char* name, GameObject& parent, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot, Vec2 size,
                      Vec2 position = Vec2(0.f)) {
    GameObject& o = world.CreateObject(name, &parent.transform());
    auto& r = o.AddComponent<RectTransform>();
    r.anchorMin = anchorMin;
    r.anchorMax = anchorMax;
    r.pivot = pivot;
    // sizeDelta is added to the span between the anchors: it is the plain size when both anchors
    // are equal, and a negative margin when they stretch.
    r.sizeDelta = size;
    r.setAnchoredPosition(position);
    return o;
  }
};

// The anchored position leads from the anchor to the pivot. For Corner the pivot is at (1080 - 20,
// 1920 - 30) = (1060, 1890), and the rect extends left and down from there. For Fill the width is
// 1080 - 80 = 1000, centred, so it runs from 40 to 1040.
TEST_F(Layout, AnchorsPivotAndSizePlaceTheRect) {
  // Centred 200 x 100.
  ExpectRect(ScreenRect(Element("Mid", canvas, {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {200, 100})), {440, 910}, {640, 1010});
  // Top-right corner, pivot at its own top-right, pulled in by (-20, -30).
  ExpectRect(ScreenRect(Element("Corner", canvas, {1, 1}, {1, 1}, {1, 1}, {200, 100}, {-20, -30})), {860, 1790},
             {1060, 1890});
  // Stretched over the whole canvas with a 40-unit margin.
  ExpectRect(ScreenRect(Element("Fill", canvas, {0, 0}, {1, 1}, {.5f, .5f}, {-80, -80})), {40, 40}, {1040, 1880});
  // Stretched along the bottom, 150 high, pivot bottom.
  ExpectRect(ScreenRect(Element("Bar", canvas, {0, 0}, {1, 0}, {.5f, 0}, {0, 150}, {0, 10})), {0, 10}, {1080, 160});
  // The canvas itself is the whole reference area.
  ExpectRect(ScreenRect(canvas), {0, 0}, {1080, 1920});
}

TEST_F(Layout, ChildrenFollowTheirParentsRectAndScale) {
  GameObject& panel = Element("Panel", canvas, {0, 0}, {0, 0}, {0, 0}, {400, 400}, {100, 200});
  GameObject& child = Element("Child", panel, {1, 1}, {1, 1}, {1, 1}, {100, 50});
  ExpectRect(ScreenRect(child), {400, 550}, {500, 600});
  // Scaling the panel about its pivot (its bottom-left corner) scales the child with it.
  panel.transform().setLocalScale(Vec3(0.5f, 0.5f, 1.f));
  // The panel keeps its lower left corner at (100, 200) and shrinks to 200 x 200. The child's
  // pivot moves to the new top right, (300, 400), and its size halves to 50 x 25.
  ExpectRect(ScreenRect(panel), {100, 200}, {300, 400});
  ExpectRect(ScreenRect(child), {250, 375}, {300, 400});
  // A scale of zero leaves nothing.
  panel.transform().setLocalScale(Vec3(0.f));
  // There is still a rect, but it has no area and does not even contain its own corner, so nothing
  // can be hit there.
  std::optional<UiRect> gone = ScreenRect(child);
  ASSERT_TRUE(gone);
  EXPECT_EQ(gone->size(), Vec2(0.f));
  EXPECT_FALSE(gone->Contains(gone->min));
}

// Group has no RectTransform and takes over the panel's rect unchanged, so the child's (0, 0)
// anchor is the panel's lower left corner.
TEST_F(Layout, AnObjectWithoutARectFillsItsParent) {
  GameObject& panel = Element("Panel", canvas, {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {400, 400});
  GameObject& group = world.CreateObject("Group", &panel.transform());
  GameObject& child = Element("Child", group, {0, 0}, {0, 0}, {0, 0}, {10, 10});
  ExpectRect(ScreenRect(group), {340, 760}, {740, 1160});
  ExpectRect(ScreenRect(child), {340, 760}, {350, 770});
}

TEST_F(Layout, LetterboxedScreenScalesAndCentres) {
  Input::Of(world).SetScreenSize(1080, 1080);  // a square window: the canvas is 607.5 x 1080
  GameObject& mid = Element("Mid", canvas, {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {200, 100});
  // At a scale of 0.5625 the half sizes 100 and 50 become 56.25 and 28.125 around the screen's
  // centre.
  ExpectRect(ScreenRect(mid), {540 - 56.25f, 540 - 28.125f}, {540 + 56.25f, 540 + 28.125f});
  GameObject& corner = Element("Corner", canvas, {0, 0}, {0, 0}, {0, 0}, {100, 100});
  ExpectRect(ScreenRect(corner), {236.25f, 0}, {236.25f + 56.25f, 56.25f});
}

TEST_F(Layout, NotUnderACanvasHasNoRect) {
  GameObject& loose = world.CreateObject("Loose");
  // A RectTransform alone is not enough; without a Canvas above it there is nothing to lay it out
  // in.
  loose.AddComponent<RectTransform>();
  EXPECT_FALSE(ScreenRect(loose));
  EXPECT_FALSE(AnchoredPositionAt(loose, Vec2(1, 1)));
  EXPECT_EQ(RootCanvas(loose), nullptr);
  EXPECT_FALSE(AnchoredPositionAt(canvas, Vec2(1, 1)));  // a root canvas is not placed
}

// Inner covers the lower left quarter, 540 x 960, and its own Canvas does not start a new layout.
// The child sits in its top right corner, and its root is the outermost canvas.
TEST_F(Layout, NestedCanvasLaysOutUnderTheOuterOne) {
  GameObject& inner = Element("Inner", canvas, {0, 0}, {.5f, .5f}, {.5f, .5f}, {0, 0});
  inner.AddComponent<Canvas>();
  GameObject& child = Element("Child", inner, {1, 1}, {1, 1}, {1, 1}, {10, 10});
  EXPECT_EQ(RootCanvas(child), &canvasComponent);
  ExpectRect(ScreenRect(child), {530, 950}, {540, 960});
}

struct PointCase {
  const char* name;
  int screenW, screenH;
  Vec2 anchor, pivot;
  Vec3 parentScale;
  Vec2 point;
};
void PrintTo(const PointCase& c, std::ostream* os) { *os << c.name; }

class AnchoredPositionCases : public Layout, public ::testing::WithParamInterface<PointCase> {};

// A round trip: ask for the anchored position, apply it, then lay the element out again and see
// where its pivot landed. This ties AnchoredPositionAt to ScreenRect, so a change to one must be
// matched in the other.
TEST_P(AnchoredPositionCases, PutsThePivotUnderThePoint) {
  const PointCase& c = GetParam();
  Input::Of(world).SetScreenSize(c.screenW, c.screenH);
  // The area is inset and shifted off centre, so mixing up parent and canvas coordinates would
  // show.
  GameObject& area = Element("Area", canvas, {0, 0}, {1, 1}, {.5f, .5f}, {-100, -200}, {30, -40});
  area.transform().setLocalScale(c.parentScale);
  GameObject& knob = Element("Knob", area, c.anchor, c.anchor, c.pivot, {120, 80});
  std::optional<Vec2> at = AnchoredPositionAt(knob, c.point);
  ASSERT_TRUE(at);
  knob.GetComponent<RectTransform>()->setAnchoredPosition(*at);
  std::optional<UiRect> r = ScreenRect(knob);
  ASSERT_TRUE(r);
  // Valid for MirroredParent only because its pivot is the middle. Under a negative scale the
  // rect's min is the element's far side, so another pivot would need 1 - pivot on that axis.
  Vec2 pivotOnScreen = r->min + c.pivot * r->size();
  EXPECT_NEAR(pivotOnScreen.x, c.point.x, 1e-2f);
  EXPECT_NEAR(pivotOnScreen.y, c.point.y, 1e-2f);
}

INSTANTIATE_TEST_SUITE_P(
    Points, AnchoredPositionCases,
    ::testing::Values(PointCase{"Centre", 1080, 1920, {.5f, .5f}, {.5f, .5f}, {1, 1, 1}, {540, 960}},
                      PointCase{"CornerAnchor", 1080, 1920, {0, 0}, {.5f, .5f}, {1, 1, 1}, {300, 1500}},
                      PointCase{"OffCentrePivot", 1080, 1920, {1, 0}, {0, 1}, {1, 1, 1}, {100, 100}},
                      PointCase{"ScaledParent", 1080, 1920, {.5f, .5f}, {.5f, .5f}, {0.5f, 2.f, 1}, {700, 400}},
                      PointCase{"Letterboxed", 1080, 1080, {.2f, .8f}, {.5f, .5f}, {1, 1, 1}, {500, 500}},
                      PointCase{"MirroredParent", 540, 960, {.3f, .7f}, {.5f, .5f}, {-1, 1, 1}, {123, 456}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Layout, AParentWithZeroScaleCannotPlaceAChild) {
  GameObject& area = Element("Area", canvas, {0, 0}, {1, 1}, {.5f, .5f}, {0, 0});
  GameObject& knob = Element("Knob", area, {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {10, 10});
  // One flat axis is enough: every local x lands on the same screen x, so the way back from a
  // screen point does not exist.
  area.transform().setLocalScale(Vec3(0.f, 1.f, 1.f));
  EXPECT_FALSE(AnchoredPositionAt(knob, Vec2(10, 10)));
}

}  // namespace
