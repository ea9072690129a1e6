// The game screen inside the window (letterboxing) and cursor positions on it.
#include <gtest/gtest.h>

#include <string>

#include "engine/render/render.h"

using namespace engine;
using namespace engine::render;

namespace {

// A framebuffer size in pixels and the part of it the game should fill, written as x, y, width,
// height.
struct FitCase {
  const char* name;
  int width, height;
  Viewport expected;
};
void PrintTo(const FitCase& c, std::ostream* os) { *os << c.name; }

class FitCases : public ::testing::TestWithParam<FitCase> {};

TEST_P(FitCases, KeepsAPortraitScreenCentred) {
  EXPECT_EQ(FitGameViewport(GetParam().width, GetParam().height), GetParam().expected);
}

// Landscape: 1080 * 3 / 4 = 810 wide, leaving (1920 - 810) / 2 = 555 on each side. VeryTall: 600 *
// 21 / 9 = 1400 high, leaving 300 above and below. Tablet and TallPhone sit exactly on the two
// limits, which count as allowed. A size of 0 must give an empty viewport.
INSTANTIATE_TEST_SUITE_P(
    Windows, FitCases,
    ::testing::Values(FitCase{"DefaultPortrait", 540, 960, {0, 0, 540, 960}},
                      FitCase{"HighDensity", 1080, 1920, {0, 0, 1080, 1920}},
                      // Wider than 3:4: bars left and right.
                      FitCase{"Landscape", 1920, 1080, {555, 0, 810, 1080}},
                      FitCase{"Square", 800, 800, {100, 0, 600, 800}},
                      // Taller than 9:21: bars above and below.
                      FitCase{"VeryTall", 600, 2000, {0, 300, 600, 1400}},
                      // Everything between the two shapes is used whole.
                      FitCase{"Tablet", 768, 1024, {0, 0, 768, 1024}},
                      FitCase{"TallPhone", 900, 2100, {0, 0, 900, 2100}},
                      FitCase{"Minimised", 0, 0, {0, 0, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WindowToGame, FlipsToBottomLeftAndScalesOnHighDensityScreens) {
  // A 540 x 960 window whose framebuffer has twice the pixels.
  const Viewport v = FitGameViewport(1080, 1920);
  GamePoint p = WindowToGame(Vec2(100.f, 200.f), Vec2(540.f, 960.f), Vec2(1080.f, 1920.f), v);
  EXPECT_TRUE(p.inside);
  EXPECT_FLOAT_EQ(p.pixels.x, 200.f);
  // 200 down from the window's top is 400 framebuffer pixels, hence 1520 up from the bottom.
  EXPECT_FLOAT_EQ(p.pixels.y, 1920.f - 400.f);
}

TEST(WindowToGame, MeasuresFromTheGameScreenNotTheWindow) {
  const Viewport v = FitGameViewport(1920, 1080);  // x from 555 to 1365
  GamePoint p = WindowToGame(Vec2(600.f, 1080.f - 10.f), Vec2(1920.f, 1080.f), Vec2(1920.f, 1080.f), v);
  EXPECT_TRUE(p.inside);
  // 600 - 555 = 45: the left bar is taken off.
  EXPECT_FLOAT_EQ(p.pixels.x, 45.f);
  EXPECT_FLOAT_EQ(p.pixels.y, 10.f);
}

TEST(WindowToGame, APointOnTheBarsIsOutsideAndClampedToTheEdge) {
  const Viewport v = FitGameViewport(1920, 1080);
  GamePoint p = WindowToGame(Vec2(10.f, 500.f), Vec2(1920.f, 1080.f), Vec2(1920.f, 1080.f), v);
  EXPECT_FALSE(p.inside);
  EXPECT_FLOAT_EQ(p.pixels.x, 0.f);
  // Only x is clamped; y is still 1080 - 500 = 580.
  EXPECT_FLOAT_EQ(p.pixels.y, 580.f);
  p = WindowToGame(Vec2(1900.f, -40.f), Vec2(1920.f, 1080.f), Vec2(1920.f, 1080.f), v);
  EXPECT_FALSE(p.inside);
  // The far edges are exclusive: the clamped point stays below 810 and 1080 but within the last
  // pixel, so it can still index the screen.
  EXPECT_LT(p.pixels.x, 810.f);
  EXPECT_LT(p.pixels.y, 1080.f);
  EXPECT_GT(p.pixels.y, 1079.f);
}

// With no width or height there is no scale to convert by, so the answer must be "outside".
TEST(WindowToGame, AMinimisedWindowHasNoPoint) {
  EXPECT_FALSE(WindowToGame(Vec2(1.f, 1.f), Vec2(0.f, 0.f), Vec2(0.f, 0.f), Viewport{}).inside);
}

}  // namespace
