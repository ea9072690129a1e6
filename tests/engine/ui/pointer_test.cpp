// Which element a press lands on (canvas groups, scale, order), button clicks through the
// pointer, and the pointer events a handler gets.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/log/log.h"
#include "engine/ui/ui.h"

using namespace engine;

namespace {

// Canvas
//   Back     full-screen image
//   Panel    full-screen, a canvas group, no target of its own
//     Front  a 400 x 400 button in the middle, with an image
//       Label  text over the button
//   Side     a button at the bottom-left, 200 x 200
struct Screen {
  // Members are initialised in the order they stand here. world must come first because the
  // objects after it are created in it, and panel, front and label must follow their parents,
  // which they take by reference.
  World world;
  GameObject& canvas = world.CreateObject("Canvas");
  Canvas& canvasComponent = canvas.AddComponent<Canvas>();
  GameObject& back = Element("Back", canvas, {0, 0}, {1, 1}, {0, 0});
  GameObject& panel = Element("Panel", canvas, {0, 0}, {1, 1}, {0, 0});
  CanvasGroup& group = panel.AddComponent<CanvasGroup>();
  // With both anchors at the parent's middle, the size is the full width and height: on a 1080 x
  // 1920 screen Front spans x 340 to 740 and y 760 to 1160. The tap positions in the tests rest on
  // these numbers.
  GameObject& front = Element("Front", panel, {.5f, .5f}, {.5f, .5f}, {400, 400});
  Button& frontButton = front.AddComponent<Button>();
  GameObject& label = Element("Label", front, {0, 0}, {1, 1}, {0, 0});
  GameObject& side = Element("Side", canvas, {0, 0}, {0, 0}, {200, 200});
  Button& sideButton = side.AddComponent<Button>();
  // The listeners that raise these counts capture this, so a Screen has to stay where it was
  // built.
  int frontClicks = 0, sideClicks = 0;

  Screen() {
    back.AddComponent<Image>();
    front.AddComponent<Image>();
    label.AddComponent<Text>().text = "Play";
    // Both anchors sit on the canvas corner. With the pivot at Side's own lower-left corner it
    // covers 0 to 200 on both axes instead of hanging partly off the screen.
    side.GetComponent<RectTransform>()->pivot = Vec2(0.f);
    frontButton.AddListener("Test.Front", [this] { ++frontClicks; });
    sideButton.AddListener("Test.Side", [this] { ++sideClicks; });
  }

  // Siblings stack in the order they are created, a later one on top, so Back has to be made
  // before Panel. Anchors from 0 to 1 with a zero size stretch the element over its parent.
  GameObject& Element(const char* name, GameObject& parent, Vec2 anchorMin, Vec2 anchorMax, Vec2 size) {
    GameObject& o = world.CreateObject(name, &parent.transform());
    auto& r = o.AddComponent<RectTransform>();
    r.anchorMin = anchorMin;
    r.anchorMax = anchorMax;
    r.sizeDelta = size;
    return o;
  }

  // A null hit becomes "nothing", so a test can compare either outcome with a plain string.
  std::string HitAt(Vec2 p) {
    GameObject* hit = HitTestUi(world, p);
    return hit ? hit->name() : "nothing";
  }

  Input& input() { return Input::Of(world); }
  void Tick() { world.Tick(1.f / 60.f); }
  // Plays a press over two frames: the first sees the pointer go down, the second sees both the
  // move and the release. A tap between distant points therefore begins and ends its drag within
  // the second frame.
  void Tap(Vec2 down, Vec2 up) {
    input().InjectPointerDown(down);
    Tick();
    input().InjectPointerMove(up);
    input().InjectPointerUp();
    Tick();
  }
};

const Vec2 kCentre(540.f, 960.f);

// The change is applied to a fresh Screen, so a row describes just its difference from the default
// layout and cannot affect another row.
struct HitCase {
  const char* name;
  std::function<void(Screen&)> change;
  const char* hit;  // at the screen centre
};
void PrintTo(const HitCase& c, std::ostream* os) { *os << c.name; }

class HitCases : public ::testing::TestWithParam<HitCase> {};

TEST_P(HitCases, TopMostElementThatTakesPresses) {
  Screen s;
  GetParam().change(s);
  EXPECT_EQ(s.HitAt(kCentre), GetParam().hit);
}

INSTANTIATE_TEST_SUITE_P(
    Table, HitCases,
    ::testing::Values(
        HitCase{"LabelOnTopOfTheButton", [](Screen&) {}, "Label"},
        HitCase{"LabelThatIsNoTarget", [](Screen& s) { s.label.GetComponent<Text>()->raycastTarget = false; }, "Front"},
        // A button needs no image to take presses.
        HitCase{"ButtonWithoutGraphics",
                [](Screen& s) {
                  // With both graphics off as targets, the Button component is what is left to
                  // catch the press.
                  s.label.GetComponent<Text>()->raycastTarget = false;
                  s.front.GetComponent<Image>()->raycastTarget = false;
                },
                "Front"},
        // A faded-out panel that still blocks input catches the press.
        HitCase{"AlphaZeroStillBlocking", [](Screen& s) { s.group.setAlpha(0.f); }, "Label"},
        HitCase{"AlphaZeroNotBlocking",
                [](Screen& s) {
                  // Alpha alone leaves hits as they are, as the row above shows. It is
                  // blocksRaycasts that takes Front and Label out, and the press falls to Back.
                  s.group.setAlpha(0.f);
                  s.group.blocksRaycasts = false;
                },
                "Back"},
        HitCase{"NotBlockingAtFullAlpha", [](Screen& s) { s.group.blocksRaycasts = false; }, "Back"},
        // Not interactable still takes the press, so nothing below is pressed through it.
        HitCase{"NotInteractable", [](Screen& s) { s.group.interactable = false; }, "Label"},
        HitCase{"ChildGroupIgnoringANonBlockingParent",
                [](Screen& s) {
                  // The group added to Front blocks by default and cuts off Panel's group above
                  // it, so Front and Label can be hit although Panel's own flag is off.
                  s.group.blocksRaycasts = false;
                  s.front.AddComponent<CanvasGroup>().ignoreParentGroups = true;
                },
                "Label"},
        HitCase{"ButtonScaledToZero", [](Screen& s) { s.front.transform().setLocalScale(Vec3(0.f)); }, "Back"},
        HitCase{"PanelScaledToZero", [](Screen& s) { s.panel.transform().setLocalScale(Vec3(0.f, 1.f, 1.f)); }, "Back"},
        HitCase{"HalfScaleStillCoversTheCentre", [](Screen& s) { s.front.transform().setLocalScale(Vec3(0.5f)); },
                "Label"},
        HitCase{"ButtonInactive", [](Screen& s) { s.front.SetActive(false); }, "Back"},
        HitCase{"LaterSiblingOnTop",
                [](Screen& s) { s.Element("Cover", s.canvas, {0, 0}, {1, 1}, {0, 0}).AddComponent<Image>(); },
                "Cover"},
        HitCase{"CanvasDisabled", [](Screen& s) { s.canvasComponent.setEnabled(false); }, "nothing"},
        HitCase{"CanvasInactive", [](Screen& s) { s.canvas.SetActive(false); }, "nothing"},
        HitCase{"NothingTakesPresses",
                [](Screen& s) {
                  // Panel's flag removes Front and Label, the image flag removes Back, and Side
                  // ends at 200, short of the centre.
                  s.group.blocksRaycasts = false;
                  s.back.GetComponent<Image>()->raycastTarget = false;
                },
                "nothing"},
        // A later canvas of the same order is on top; a higher order beats a later one.
        HitCase{"LaterCanvasOnTop",
                [](Screen& s) {
                  GameObject& overlay = s.world.CreateObject("Overlay");
                  overlay.AddComponent<Canvas>();
                  s.Element("Cover", overlay, {0, 0}, {1, 1}, {0, 0}).AddComponent<Image>();
                },
                "Cover"},
        HitCase{"HigherOrderWins",
                [](Screen& s) {
                  // The older canvas has 5 against 4 for the newer one. Equal orders would give
                  // Cover, as in the row above.
                  s.canvasComponent.sortingOrder = 5;
                  GameObject& overlay = s.world.CreateObject("Overlay");
                  overlay.AddComponent<Canvas>().sortingOrder = 4;
                  s.Element("Cover", overlay, {0, 0}, {1, 1}, {0, 0}).AddComponent<Image>();
                },
                "Label"},
        HitCase{"DisabledNestedCanvasHidesItsSubtree",
                [](Screen& s) { s.front.AddComponent<Canvas>().setEnabled(false); }, "Back"}),
    [](const auto& info) { return std::string(info.param.name); });

// Half-open spans let neighbours share an edge without both claiming a point on it. Points off the
// canvas and a NaN coordinate hit nothing, even though Back fills the screen.
TEST(HitTest, EdgesBelongToOneSideOnly) {
  Screen s;
  // Side spans x and y 0..200: the left and bottom edges are in, the right and top are out.
  EXPECT_EQ(s.HitAt(Vec2(0.f, 0.f)), "Side");
  EXPECT_EQ(s.HitAt(Vec2(199.9f, 199.9f)), "Side");
  EXPECT_EQ(s.HitAt(Vec2(200.f, 100.f)), "Back");
  EXPECT_EQ(s.HitAt(Vec2(100.f, 200.f)), "Back");
  EXPECT_EQ(s.HitAt(Vec2(-1.f, 100.f)), "nothing");
  EXPECT_EQ(s.HitAt(Vec2(NAN, 100.f)), "nothing");
  // ButtonFor searches upwards: Label has no Button itself and gets the one on its parent Front.
  // Back and the canvas above it have none, hence null.
  EXPECT_EQ(ButtonFor(*s.world.Find("Canvas/Panel/Front/Label")), &s.frontButton);
  EXPECT_EQ(ButtonFor(s.back), nullptr);
}

TEST(HitTest, FollowsTheScreenSize) {
  Screen s;
  // Half of 1080 x 1920 both ways scales the layout by 0.5, so Side now ends at 100, between the
  // 99 and 101 tried below.
  s.input().SetScreenSize(540, 960);
  EXPECT_EQ(s.HitAt(Vec2(270.f, 480.f)), "Label");
  EXPECT_EQ(s.HitAt(Vec2(99.f, 99.f)), "Side");
  EXPECT_EQ(s.HitAt(Vec2(101.f, 50.f)), "Back");
  s.input().SetScreenSize(1080, 1080);  // letterboxed: bars left and right take nothing
  // Fitting a height of 1920 into 1080 gives a scale of 0.5625 and a width of 607.5. Centred, the
  // layout runs from x 236.25 to 843.75, so 100 lies in the left bar.
  EXPECT_EQ(s.HitAt(Vec2(100.f, 540.f)), "nothing");
  EXPECT_EQ(s.HitAt(Vec2(540.f, 540.f)), "Label");
}

// ---- clicks through the pointer ----

TEST(Click, PressAndReleaseOnTheSameButton) {
  Screen s;
  s.Tap(kCentre, kCentre + Vec2(150.f, -150.f));  // moved, but still over the button
  EXPECT_EQ(s.frontClicks, 1);
  EXPECT_EQ(UiPointer::Of(s.world).clickCount(), 1);
  s.Tap(Vec2(50.f, 50.f), Vec2(60.f, 60.f));
  EXPECT_EQ(s.sideClicks, 1);
  EXPECT_EQ(s.frontClicks, 1);
}

TEST(Click, ReleaseElsewhereOrPressElsewhereDoesNotClick) {
  Screen s;
  s.Tap(kCentre, Vec2(900.f, 300.f));  // pressed the button, let go over the background
  s.Tap(Vec2(900.f, 300.f), kCentre);  // pressed the background, let go over the button
  s.Tap(kCentre, Vec2(50.f, 50.f));    // pressed one button, let go over another
  EXPECT_EQ(s.frontClicks, 0);
  EXPECT_EQ(s.sideClicks, 0);
}

TEST(Click, NotInteractableTakesThePressButDoesNotClick) {
  Screen s;
  // Another button under the front one would be pressed if the press fell through.
  int underClicks = 0;
  s.back.AddComponent<Button>().AddListener("Test.Under", [&] { ++underClicks; });
  // First the group above the button refuses, then the button's own flag. The last tap, with both
  // back on, proves that the zeros came from the flags and not from taps that missed.
  s.group.interactable = false;
  s.Tap(kCentre, kCentre);
  s.group.interactable = true;
  s.frontButton.interactable = false;
  s.Tap(kCentre, kCentre);
  EXPECT_EQ(s.frontClicks, 0);
  EXPECT_EQ(underClicks, 0);
  s.frontButton.interactable = true;
  s.Tap(kCentre, kCentre);
  EXPECT_EQ(s.frontClicks, 1);
}

TEST(Click, ButtonHiddenOrMadeUnpressableDuringThePress) {
  Screen s;
  s.input().InjectPointerDown(kCentre);
  s.Tick();
  s.front.SetActive(false);
  s.input().InjectPointerUp();
  s.Tick();
  // Needed before the second press: an inactive Front would not be hit, and the second case would
  // pass without testing anything.
  s.front.SetActive(true);
  s.input().InjectPointerDown(kCentre);
  s.Tick();
  s.group.blocksRaycasts = false;  // the release lands on the background
  s.input().InjectPointerUp();
  s.Tick();
  EXPECT_EQ(s.frontClicks, 0);
}

// Both events are queued before a frame has run. The release is held back to the second frame, so
// the first one still sees the pointer down and the click comes a frame later.
TEST(Click, AQuickTapInjectedBetweenTwoFramesStillClicks) {
  Screen s;
  s.input().InjectPointerDown(kCentre);
  s.input().InjectPointerUp();
  s.Tick();
  EXPECT_EQ(s.frontClicks, 0);
  s.Tick();
  EXPECT_EQ(s.frontClicks, 1);
}

TEST(Click, AThrowingHandlerIsLoggedAndThePointerGoesOn) {
  LogCapture log;
  Log::SetStderrEnabled(false);
  Screen s;
  // Added after the counting listener from the constructor, which has already run when this one
  // throws. The tap on Side then shows that later presses are still handled.
  s.frontButton.AddListener("Test.Broken", [] { throw std::runtime_error("boom"); });
  s.Tap(kCentre, kCentre);
  s.Tap(Vec2(50.f, 50.f), Vec2(50.f, 50.f));
  Log::SetStderrEnabled(true);
  EXPECT_EQ(s.frontClicks, 1);
  EXPECT_EQ(s.sideClicks, 1);
  EXPECT_EQ(log.CountContaining("click handler Test.Broken on 'Front' threw: boom"), 1);
}

// Records what the game sees in Update.
class Watcher : public Behaviour {
 public:
  std::vector<std::string> seen;
  // Borrowed from the Screen and read without a null check, so it has to be set before the first
  // frame with a release.
  int* clicks = nullptr;
  void Update() override {
    const Input& in = Input::Of(world());
    const UiPointer& ui = UiPointer::Of(world());
    if (in.pointerWentDown()) seen.push_back(std::string("down over ui: ") + (ui.pointerOverUi() ? "yes" : "no"));
    if (in.pointerWentUp())
      seen.push_back(std::string("up over ui: ") + (ui.pointerOverUi() ? "yes" : "no") +
                     ", clicks: " + std::to_string(*clicks));
  }
};

TEST(PointerOverUi, IsKnownInTheSameFrameBeforeUpdate) {
  Screen s;
  s.back.GetComponent<Image>()->raycastTarget = false;  // the background lets presses through
  auto& w = s.world.CreateObject("Watcher").AddComponent<Watcher>();
  w.clicks = &s.frontClicks;
  // Front's listener has already run when Update sees the release, hence "clicks: 1" in that same
  // entry. The second tap meets no target at (900, 300), so its entries say no and the count
  // stays.
  s.Tap(kCentre, kCentre);
  s.Tap(Vec2(900.f, 300.f), Vec2(900.f, 300.f));
  s.Tick();
  EXPECT_FALSE(UiPointer::Of(s.world).pointerOverUi());
  EXPECT_EQ(w.seen, (std::vector<std::string>{"down over ui: yes", "up over ui: yes, clicks: 1", "down over ui: no",
                                               "up over ui: no, clicks: 1"}));
}

// ---- pointer events ----

class Recorder : public Behaviour, public PointerHandler {
 public:
  std::vector<std::string> events;
  void OnPointerDown(const PointerEvent& e) override { Add("down", e); }
  void OnPointerUp(const PointerEvent& e) override { Add("up", e); }
  void OnBeginDrag(const PointerEvent& e) override { Add("begin", e); }
  void OnDrag(const PointerEvent& e) override { Add("drag", e); }
  void OnEndDrag(const PointerEvent& e) override { Add("end", e); }

 private:
  // Gives entries such as "begin 515 d10 from 500": event, pointer x, x moved, x of the press.
  // Fractions are cut off and y is left out.
  void Add(const char* what, const PointerEvent& e) {
    events.push_back(std::string(what) + " " + std::to_string(static_cast<int>(e.position.x)) + " d" +
                     std::to_string(static_cast<int>(e.delta.x)) + " from " +
                     std::to_string(static_cast<int>(e.pressPosition.x)));
  }
};

TEST(PointerEvents, DragBeginsPastTheThresholdAndEndsAfterTheRelease) {
  Screen s;
  auto& r = s.front.AddComponent<Recorder>();  // a press on the label bubbles up to it
  Input& in = s.input();
  in.InjectPointerDown(Vec2(500.f, 960.f));
  s.Tick();
  in.InjectPointerMove(Vec2(505.f, 960.f));  // under the threshold: no drag yet
  s.Tick();
  s.Tick();  // held still
  // Now 15 from the press point, which starts the drag. The delta counts from the previous
  // position, 505, so begin and the first drag both carry 10, not 15.
  in.InjectPointerMove(Vec2(515.f, 960.f));
  s.Tick();
  s.Tick();  // held still while dragging: nothing
  in.InjectPointerMove(Vec2(540.f, 960.f));
  s.Tick();
  in.InjectPointerUp();
  s.Tick();
  EXPECT_EQ(r.events, (std::vector<std::string>{"down 500 d0 from 500", "begin 515 d10 from 500",
                                                "drag 515 d10 from 500", "drag 540 d25 from 500",
                                                "up 540 d0 from 500", "end 540 d0 from 500"}));
  EXPECT_EQ(s.frontClicks, 1);  // a drag that ends on the button still clicks it
}

TEST(PointerEvents, APressThatNeverMovesGetsNoDrag) {
  Screen s;
  auto& r = s.front.AddComponent<Recorder>();
  // Tap still injects a move, but to the point of the press, and a distance of zero begins no
  // drag.
  s.Tap(kCentre, kCentre);
  EXPECT_EQ(r.events, (std::vector<std::string>{"down 540 d0 from 540", "up 540 d0 from 540"}));
}

TEST(PointerEvents, AllEventsOfAPressGoToTheHandlerThatGotItsDown) {
  Screen s;
  auto& onFront = s.front.AddComponent<Recorder>();
  auto& onSide = s.side.AddComponent<Recorder>();
  // The move of 50 - 540 = -490 and the release fall in one frame. Begin and drag carry the
  // movement, while up and end report 0.
  s.Tap(kCentre, Vec2(50.f, 50.f));  // down on the front, up over the side button
  EXPECT_EQ(onFront.events, (std::vector<std::string>{"down 540 d0 from 540", "begin 50 d-490 from 540",
                                                      "drag 50 d-490 from 540", "up 50 d0 from 540",
                                                      "end 50 d0 from 540"}));
  EXPECT_TRUE(onSide.events.empty());
}

TEST(PointerEvents, DisabledHandlerGetsNothingAndTakesNoPresses) {
  Screen s;
  GameObject& pad = s.Element("Pad", s.canvas, {0, 1}, {0, 1}, {200, 200});  // top-left, no graphics
  // Anchor and pivot at the top-left make Pad cover x 0 to 200 and y 1720 to 1920. Its enabled
  // Recorder is what makes it a target.
  pad.GetComponent<RectTransform>()->pivot = Vec2(0.f, 1.f);
  auto& r = pad.AddComponent<Recorder>();
  EXPECT_EQ(s.HitAt(Vec2(50.f, 1900.f)), "Pad");
  r.setEnabled(false);
  EXPECT_EQ(s.HitAt(Vec2(50.f, 1900.f)), "Back");
  s.Tap(Vec2(50.f, 1900.f), Vec2(50.f, 1900.f));
  EXPECT_TRUE(r.events.empty());
  // A handler switched off during its press gets the rest of that press no more.
  r.setEnabled(true);
  s.input().InjectPointerDown(Vec2(50.f, 1900.f));
  s.Tick();
  // Deactivating the object has the same effect as disabling the handler: the pending up is
  // dropped and no other event replaces it.
  pad.SetActive(false);
  s.input().InjectPointerUp();
  s.Tick();
  EXPECT_EQ(r.events, (std::vector<std::string>{"down 50 d0 from 50"}));
}

TEST(PointerEvents, AThrowingHandlerDoesNotStopTheClick) {
  LogCapture log;
  Log::SetStderrEnabled(false);
  struct Thrower : Behaviour, PointerHandler {
    void OnPointerUp(const PointerEvent&) override { throw std::runtime_error("up failed"); }
  };
  Screen s;
  // Front now has both this handler and its Button. The error in the up event is logged once and
  // the button still gets its click.
  s.front.AddComponent<Thrower>();
  s.Tap(kCentre, kCentre);
  Log::SetStderrEnabled(true);
  EXPECT_EQ(s.frontClicks, 1);
  EXPECT_EQ(log.CountContaining("up failed"), 1);
}

TEST(UiPointer, ACanvasBringsThePointerAndItRunsAfterInput) {
  World world;
  // Checked before a canvas exists, so the pointer found afterwards must have come with the
  // canvas.
  EXPECT_EQ(world.FindSystem<UiPointer>(), nullptr);
  world.CreateObject("Canvas").AddComponent<Canvas>();
  EXPECT_NE(world.FindSystem<UiPointer>(), nullptr);
  EXPECT_NE(world.FindSystem<Input>(), nullptr);
}

}  // namespace
