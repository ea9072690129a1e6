// `click` in scenario scripts: the press and release go through the real pointer at the
// button's screen centre; a button that cannot be pressed now fails the step, one that is
// not there at all is a script error.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "apps/runner/script.h"
#include "engine/core/fields.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/log/log.h"
#include "engine/ui/ui.h"

using namespace engine;

namespace {

class Menu : public Behaviour {
 public:
  int hides = 0, seeks = 0, locked = 0, downsSeen = 0;
  int hideFrame = -1;  // the frame on which the hide button last clicked
  Ref<GameObject> seekButton;

  const FieldTable* fields() const override {
    static const FieldTable table = FieldTable::Of<Menu>()
                                        .Add("hides", &Menu::hides)
                                        .Add("seeks", &Menu::seeks)
                                        .Add("locked", &Menu::locked)
                                        .Add("downsSeen", &Menu::downsSeen)
                                        .Add("hideFrame", &Menu::hideFrame);
    return &table;
  }
  void Update() override {
    const Input& in = Input::Of(world());
    if (in.pointerWentDown() && UiPointer::Of(world()).pointerOverUi()) ++downsSeen;
    if (in.KeyWentDown("S")) seekButton->SetActive(true);
  }
};

GameObject& Element(World& world, const char* name, GameObject& parent, Vec2 anchor, Vec2 size) {
  GameObject& o = world.CreateObject(name, &parent.transform());
  auto& r = o.AddComponent<RectTransform>();
  r.anchorMin = r.anchorMax = anchor;
  r.sizeDelta = size;
  return o;
}

Button& AddButton(World& world, const char* name, GameObject& parent, Vec2 anchor, const char* binding,
                  std::function<void()> call) {
  GameObject& o = Element(world, name, parent, anchor, Vec2(200.f, 120.f));
  o.AddComponent<Image>();
  Button& b = o.AddComponent<Button>();
  b.AddListener(binding, std::move(call));
  return b;
}

// StartCanvas: a copy of the hide button that is hidden, the hide button, a hidden seek
// button (key S shows it), a button under a cover, one not interactable, one in a group that
// lets presses through, one scaled to nothing, and a title without a button.
void BuildMenu(World& world) {
  GameObject& canvas = world.CreateObject("StartCanvas");
  canvas.AddComponent<Canvas>();
  Menu& menu = world.CreateObject("Menu").AddComponent<Menu>();
  AddButton(world, "OldHideButton", canvas, {0.5f, 0.1f}, "GameManagerH.Hide", [] {}).gameObject().SetActive(false);
  AddButton(world, "HideButton", canvas, {0.5f, 0.3f}, "GameManagerH.Hide", [&menu, &world] {
    ++menu.hides;
    menu.hideFrame = static_cast<int>(world.time().frameCount());
    Log::Info("hide pressed");
  });
  Button& seek = AddButton(world, "SeekButton", canvas, {0.5f, 0.5f}, "GameManagerH.Seek", [&menu] { ++menu.seeks; });
  seek.gameObject().SetActive(false);
  menu.seekButton = &seek.gameObject();
  AddButton(world, "Covered", canvas, {0.5f, 0.7f}, "GameManagerH.Covered", [] {});
  Element(world, "Cover", canvas, {0.5f, 0.7f}, Vec2(400.f, 400.f)).AddComponent<Image>();
  Button& locked = AddButton(world, "Locked", canvas, {0.2f, 0.9f}, "GameManagerH.Locked", [&menu] { ++menu.locked; });
  locked.interactable = false;
  GameObject& faded = Element(world, "FadedPanel", canvas, {0.8f, 0.9f}, Vec2(300.f, 300.f));
  faded.AddComponent<CanvasGroup>().blocksRaycasts = false;
  AddButton(world, "Faded", faded, {0.5f, 0.5f}, "GameManagerH.Faded", [] {});
  AddButton(world, "Shrunk", canvas, {0.8f, 0.1f}, "GameManagerH.Shrunk", [] {})
      .gameObject().transform().setLocalScale(Vec3(0.f));
  Element(world, "Title", canvas, {0.5f, 0.95f}, Vec2(600.f, 100.f)).AddComponent<Text>().text = "hideseek";
}

struct Case {
  const char* name;
  const char* script;
  int code;
  const char* err;  // a fragment of the error stream ("" for none)
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class ClickCases : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override { Log::SetStderrEnabled(false); }
  void TearDown() override { Log::SetStderrEnabled(true); }
};

TEST_P(ClickCases, ExitCodeAndMessage) {
  const Case& c = GetParam();
  std::ostringstream out, err;
  runner::ScenarioSetup setup;
  setup.scriptName = "t.txt";
  setup.buildScene = BuildMenu;
  setup.out = &out;
  setup.err = &err;
  EXPECT_EQ(runner::RunScenarioText(c.script, setup), c.code) << err.str();
  if (*c.err) {
    EXPECT_NE(err.str().find(c.err), std::string::npos) << "error stream was:\n" << err.str();
  }
  if (c.code == runner::kPassed) {
    EXPECT_EQ(err.str(), "");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, ClickCases,
    ::testing::Values(
        // By what it calls (the hidden copy bound to the same operation is passed over) and
        // by path; the game sees the press as a press over the UI.
        Case{"ByOperationAndByPath",
             "wait 0.1\nclick GameManagerH.Hide\nexpect log \"hide pressed\"\nexpect field Menu.hides 1\n"
             "click StartCanvas/HideButton\nexpect field Menu.hides 2\nexpect field Menu.downsSeen 2\n",
             0, ""},
        Case{"FirstCommandBuildsTheScene", "click GameManagerH.Hide\nexpect field Menu.hides 1\n", 0, ""},
        // A click takes effect on its own last frame: the release, one frame after the press.
        Case{"TakesEffectOnItsRelease", "wait 0.1\nclick GameManagerH.Hide\nexpect field Menu.hideFrame 8\n", 0, ""},
        // Right after the script lets go of the pointer, the game sees that release first (frame
        // 7); the click presses on frame 8 and releases on frame 9, and the next line sees it.
        Case{"RightAfterPointerUp",
             "pointer down 0.1 0.1\nwait 0.1\npointer up\nclick GameManagerH.Hide\nexpect field Menu.hides 1\n"
             "expect field Menu.hideFrame 9\n",
             0, ""},
        // A press and a release injected together take a frame each before the click's own.
        Case{"RightAfterAPressAndARelease",
             "wait 0.1\npointer down 0.1 0.1\npointer up\nclick GameManagerH.Hide\nexpect field Menu.hides 1\n"
             "expect field Menu.hideFrame 10\n",
             0, ""},
        Case{"Hidden", "click GameManagerH.Seek\n", 1,
             "t.txt:1: click failed: click GameManagerH.Seek\n  expected: a visible button bound to GameManagerH.Seek\n"
             "  found:    StartCanvas/SeekButton is inactive\n"},
        Case{"ShownByTheGameThenClicked", "key S\nwait 0.1\nclick GameManagerH.Seek\nexpect field Menu.seeks 1\n", 0,
             ""},
        Case{"HiddenCopyOnly", "click StartCanvas/OldHideButton\n", 1,
             "found:    StartCanvas/OldHideButton is inactive"},
        Case{"Covered", "click GameManagerH.Covered\n", 1, "StartCanvas/Covered is covered at its centre by StartCanvas/Cover"},
        Case{"LetsPressesThrough", "click GameManagerH.Faded\n", 1,
             "StartCanvas/FadedPanel/Faded takes no press (its canvas groups let presses through)"},
        Case{"ScaledToNothing", "click GameManagerH.Shrunk\n", 1, "StartCanvas/Shrunk has no size on the screen"},
        // Not interactable: pressed like a player would, and nothing happens.
        Case{"NotInteractable", "click GameManagerH.Locked\nexpect field Menu.locked 0\n", 0, ""},
        // Naming no button is a script error.
        Case{"PathWithoutAButton", "click StartCanvas/Title\n", 2, "t.txt:1: \"StartCanvas/Title\" has no button"},
        Case{"UnknownPath", "wait 0.1\nclick Nowhere\n", 2, "t.txt:2: unknown object \"Nowhere\""},
        Case{"UnboundOperation", "click GameManagerH.Fly\n", 2, "no button is bound to GameManagerH.Fly"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
