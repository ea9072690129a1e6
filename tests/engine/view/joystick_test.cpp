// The floating joystick: shown under the finger, direction and magnitude from the drag, the
// dead zone, release, presses that belong to buttons above it, and a game's extension.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/joystick/joystick.h"
#include "engine/ui/ui.h"

using namespace engine;

namespace {

// What a game's joystick does on top: a flag of its own around the stick's handling.
class GameStick : public Joystick {
 public:
  bool joyin = false;
  int downs = 0;
  void OnPointerDown(const PointerEvent& e) override {
    joyin = true;
    ++downs;
    Joystick::OnPointerDown(e);
  }
  void OnPointerUp(const PointerEvent& e) override {
    joyin = false;
    Joystick::OnPointerUp(e);
  }
};

// Canvas / Area (the whole screen, the joystick) / Background 200 x 200 / Handle 80 x 80,
// and a Pause button at the top-right above the area.
struct Stick : ::testing::Test {
  World world;
  GameObject& canvas = world.CreateObject("Canvas");
  GameObject& area = Element("Area", canvas, {0, 0}, {1, 1}, {0, 0});
  GameObject& background = Element("Background", area, {.5f, .5f}, {.5f, .5f}, {200, 200});
  GameObject& handle = Element("Handle", background, {.5f, .5f}, {.5f, .5f}, {80, 80});
  GameObject& pause = Element("Pause", canvas, {1, 1}, {1, 1}, {150, 150});
  GameStick& stick = area.AddComponent<GameStick>();
  int pauses = 0;

  void SetUp() override {
    canvas.AddComponent<Canvas>();
    background.AddComponent<Image>();
    handle.AddComponent<Image>();
    pause.GetComponent<RectTransform>()->pivot = Vec2(1.f);
    pause.AddComponent<Button>().AddListener("Game.Pause", [this] { ++pauses; });
    stick.background = background.GetComponent<RectTransform>();
    stick.handle = handle.GetComponent<RectTransform>();
    Tick();
  }

  GameObject& Element(const char* name, GameObject& parent, Vec2 anchorMin, Vec2 anchorMax, Vec2 size) {
    GameObject& o = world.CreateObject(name, &parent.transform());
    auto& r = o.AddComponent<RectTransform>();
    r.anchorMin = anchorMin;
    r.anchorMax = anchorMax;
    r.sizeDelta = size;
    return o;
  }

  Input& input() { return Input::Of(world); }
  void Tick() { world.Tick(1.f / 60.f); }
  void Down(Vec2 p) {
    input().InjectPointerDown(p);
    Tick();
  }
  void MoveTo(Vec2 p) {
    input().InjectPointerMove(p);
    Tick();
  }
  void Up() {
    input().InjectPointerUp();
    Tick();
  }
  Vec2 Centre(const GameObject& o) const { return ScreenRect(o)->center(); }
};

void ExpectVec(Vec2 got, Vec2 want, float tolerance = 1e-3f) {
  EXPECT_NEAR(got.x, want.x, tolerance);
  EXPECT_NEAR(got.y, want.y, tolerance);
}

TEST_F(Stick, HiddenAtStartAndShownUnderTheFinger) {
  EXPECT_FALSE(background.activeSelf());
  EXPECT_FALSE(stick.isPressed());
  Down(Vec2(300.f, 400.f));
  EXPECT_TRUE(stick.isPressed());
  EXPECT_TRUE(stick.joyin);
  EXPECT_TRUE(background.activeSelf());
  ExpectVec(Centre(background), Vec2(300.f, 400.f));
  ExpectVec(Centre(handle), Vec2(300.f, 400.f));
  ExpectVec(stick.Direction(), Vec2(0.f));
}

struct DragCase {
  const char* name;
  Vec2 drag;  // from where the finger went down, in pixels (the base's radius is 100)
  Vec2 direction;
};
void PrintTo(const DragCase& c, std::ostream* os) { *os << c.name; }

class DragCases : public Stick, public ::testing::WithParamInterface<DragCase> {};

TEST_P(DragCases, DirectionAndMagnitude) {
  const DragCase& c = GetParam();
  const Vec2 start(300.f, 400.f);
  Down(start);
  MoveTo(start + c.drag);
  ExpectVec(stick.Direction(), c.direction);
  EXPECT_EQ(stick.Horizontal(), stick.Direction().x);
  EXPECT_EQ(stick.Vertical(), stick.Direction().y);
  EXPECT_LE(std::hypot(stick.Horizontal(), stick.Vertical()), 1.f + 1e-6f);
  // The knob follows the drag until its edge meets the base's: 100 - 40 pixels out at most.
  const float out = std::min(100.f * std::hypot(c.direction.x, c.direction.y), 60.f);
  const float length = std::hypot(c.direction.x, c.direction.y);
  ExpectVec(Centre(handle), start + (length > 0.f ? c.direction / length * out : Vec2(0.f)));
  const UiRect base = *ScreenRect(background), knob = *ScreenRect(handle);
  EXPECT_LE(std::hypot(knob.center().x - base.center().x, knob.center().y - base.center().y) + 40.f, 100.f + 1e-3f);
  ExpectVec(Centre(background), start);                   // the base does not follow the finger
}

INSTANTIATE_TEST_SUITE_P(Drags, DragCases,
                         ::testing::Values(DragCase{"FullRight", {100, 0}, {1, 0}},
                                           DragCase{"HalfRight", {50, 0}, {0.5f, 0}},
                                           DragCase{"FullDown", {0, -100}, {0, -1}},
                                           DragCase{"UpLeft", {-30, 40}, {-0.3f, 0.4f}},
                                           DragCase{"FarDiagonalIsCutToOne", {300, 300}, {0.70710677f, 0.70710677f}},
                                           DragCase{"FarLeftOffTheArea", {-900, 0}, {-1, 0}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Stick, DeadZoneAndHandleRange) {
  stick.deadZone = 0.2f;
  stick.handleRange = 0.5f;
  const Vec2 start(500.f, 800.f);
  Down(start);
  MoveTo(start + Vec2(15.f, 0.f));  // past the drag threshold, inside the dead zone
  ExpectVec(stick.Direction(), Vec2(0.f));
  ExpectVec(Centre(handle), start);
  MoveTo(start + Vec2(0.f, 30.f));
  ExpectVec(stick.Direction(), Vec2(0.f, 0.3f));
  ExpectVec(Centre(handle), start + Vec2(0.f, 15.f));
  MoveTo(start + Vec2(0.f, 400.f));
  ExpectVec(stick.Direction(), Vec2(0.f, 1.f));
  ExpectVec(Centre(handle), start + Vec2(0.f, 50.f));
}

// How far the drag has gone, past the dead zone, towards the base's edge: the share of the
// full speed a character steered by the stick runs at.
struct MagnitudeCase {
  float drag;  // pixels to the right; the base's radius is 100, the dead zone 10 of them
  float magnitude;
};

class MagnitudeCases : public Stick, public ::testing::WithParamInterface<MagnitudeCase> {};

TEST_P(MagnitudeCases, RisesFromTheDeadZonesEdgeToTheBasesEdge) {
  stick.deadZone = 0.1f;
  const Vec2 start(500.f, 800.f);
  Down(start);
  MoveTo(start + Vec2(GetParam().drag, 0.f));
  EXPECT_NEAR(stick.Magnitude(), GetParam().magnitude, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Drags, MagnitudeCases,
                         ::testing::Values(MagnitudeCase{0.f, 0.f}, MagnitudeCase{3.f, 0.f}, MagnitudeCase{9.f, 0.f},
                                           MagnitudeCase{10.f, 0.f}, MagnitudeCase{55.f, 0.5f},
                                           MagnitudeCase{100.f, 1.f}, MagnitudeCase{-400.f, 1.f}),
                         [](const auto& info) {
                           const int px = static_cast<int>(info.param.drag);
                           return (px < 0 ? "Minus" : "Plus") + std::to_string(std::abs(px));
                         });

TEST_F(Stick, ReleaseGoesBackToZeroAndHides) {
  Down(Vec2(300.f, 400.f));
  MoveTo(Vec2(380.f, 400.f));
  ASSERT_NEAR(stick.Horizontal(), 0.8f, 1e-4f);
  Up();
  EXPECT_FALSE(stick.isPressed());
  EXPECT_FALSE(stick.joyin);
  ExpectVec(stick.Direction(), Vec2(0.f));
  EXPECT_FALSE(background.activeSelf());
  EXPECT_EQ(handle.GetComponent<RectTransform>()->anchoredPosition(), Vec2(0.f));
  // The next press starts afresh where it lands.
  Down(Vec2(700.f, 1200.f));
  ExpectVec(Centre(background), Vec2(700.f, 1200.f));
  ExpectVec(stick.Direction(), Vec2(0.f));
}

TEST_F(Stick, APressOnAButtonAboveTheAreaIsNotTheJoysticks) {
  Down(Vec2(1000.f, 1850.f));
  EXPECT_FALSE(stick.isPressed());
  EXPECT_FALSE(background.activeSelf());
  MoveTo(Vec2(950.f, 1800.f));  // still on the button
  Up();
  EXPECT_EQ(stick.downs, 0);
  EXPECT_EQ(pauses, 1);
  EXPECT_TRUE(UiPointer::Of(world).pointerOverUi());  // the frame of the release
}

TEST_F(Stick, DisabledDuringAPressLetsGo) {
  Down(Vec2(300.f, 400.f));
  MoveTo(Vec2(400.f, 400.f));
  stick.setEnabled(false);
  ExpectVec(stick.Direction(), Vec2(0.f));
  EXPECT_FALSE(stick.isPressed());
  EXPECT_FALSE(background.activeSelf());
  MoveTo(Vec2(300.f, 500.f));
  Up();
  ExpectVec(stick.Direction(), Vec2(0.f));
  EXPECT_TRUE(stick.joyin);  // the game's release hook was not called: the stick was off
}

TEST_F(Stick, ASmallerScreenScalesTheBase) {
  input().SetScreenSize(540, 960);  // the base is 100 pixels across now
  Down(Vec2(150.f, 200.f));
  ExpectVec(Centre(background), Vec2(150.f, 200.f));
  MoveTo(Vec2(175.f, 200.f));
  ExpectVec(stick.Direction(), Vec2(0.5f, 0.f));
}

TEST_F(Stick, PressOnTheShownBaseStillGoesToTheJoystick) {
  Down(Vec2(300.f, 400.f));
  Up();
  background.SetActive(true);  // as a game shows it during a match
  Down(Vec2(310.f, 400.f));    // on the base's image, a child of the area
  EXPECT_TRUE(stick.isPressed());
  EXPECT_EQ(stick.downs, 2);
}

}  // namespace
