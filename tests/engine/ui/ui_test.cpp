// UI data components: value limits, canvas-group inheritance, button presses and field tables.
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "engine/core/fields.h"
#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/ui/ui.h"

using namespace engine;

namespace {

// One input and the value both setters must store for it, since fill amount and alpha share the
// same limits.
struct LimitCase {
  float set;
  float expected;
};

class FillLimits : public ::testing::TestWithParam<LimitCase> {};

TEST_P(FillLimits, FillAndAlphaStayWithinZeroToOne) {
  World world;
  GameObject& obj = world.CreateObject("Bar");
  auto& image = obj.AddComponent<Image>();
  auto& group = obj.AddComponent<CanvasGroup>();
  image.setFillAmount(GetParam().set);
  group.setAlpha(GetParam().set);
  EXPECT_EQ(image.fillAmount(), GetParam().expected);
  EXPECT_EQ(group.alpha(), GetParam().expected);
}

// NaN needs its own row: comparisons with it are false, so a plain clamp could let it through.
// Here it has to become 0, while infinity becomes 1.
INSTANTIATE_TEST_SUITE_P(Values, FillLimits,
                         ::testing::Values(LimitCase{0.35f, 0.35f}, LimitCase{1.05f, 1.f}, LimitCase{-0.2f, 0.f},
                                           LimitCase{1.f, 1.f}, LimitCase{std::nanf(""), 0.f},
                                           LimitCase{INFINITY, 1.f}));

TEST(Slider, ValueFollowsItsRange) {
  World world;
  auto& slider = world.CreateObject("Timer").AddComponent<Slider>();
  slider.setValue(5.f);
  EXPECT_EQ(slider.value(), 1.f);  // default range 0..1
  slider.maxValue = 10.f;
  slider.setValue(5.f);
  EXPECT_EQ(slider.value(), 5.f);
  EXPECT_EQ(slider.normalizedValue(), 0.5f);
  slider.maxValue = 2.f;  // a narrowed range limits what is read at once
  EXPECT_EQ(slider.value(), 2.f);
  slider.minValue = 3.f;  // inverted range: still one of its ends, never outside
  slider.maxValue = 1.f;
  // With min 3 and max 1, -4 is raised to 3 and then cut to 1, so the upper limit wins. std::clamp
  // does not allow such an inverted range.
  slider.setValue(-4.f);
  EXPECT_EQ(slider.value(), 1.f);
}

// GoogleTest builds a new fixture for each test, so flags changed in one do not reach the next.
// The groups sit on Canvas and Panel, and Button has none of its own.
struct GroupTest : ::testing::Test {
  World world;
  GameObject& canvas = world.CreateObject("Canvas");
  GameObject& panel = world.CreateObject("Panel", &canvas.transform());
  GameObject& button = world.CreateObject("Button", &panel.transform());
  CanvasGroup& outer = canvas.AddComponent<CanvasGroup>();
  CanvasGroup& inner = panel.AddComponent<CanvasGroup>();
};

TEST_F(GroupTest, AlphaMultipliesAndFlagsCombineUpToAnIgnoringGroup) {
  outer.setAlpha(0.5f);
  inner.setAlpha(0.5f);
  // 0.5 * 0.5 = 0.25 is exact in binary, so an exact comparison is fine.
  EXPECT_EQ(GroupAlpha(button), 0.25f);
  outer.interactable = false;
  outer.blocksRaycasts = false;
  EXPECT_FALSE(GroupsInteractable(button));
  EXPECT_FALSE(GroupsBlockRaycasts(button));
  // The walk up from Button now ends at inner, which itself still counts: alpha is 0.5 and outer's
  // two false flags are no longer seen. Asked about Canvas itself, outer applies as before.
  inner.ignoreParentGroups = true;
  EXPECT_EQ(GroupAlpha(button), 0.5f);
  EXPECT_TRUE(GroupsInteractable(button));
  EXPECT_TRUE(GroupsBlockRaycasts(button));
  EXPECT_EQ(GroupAlpha(canvas), 0.5f);
  EXPECT_FALSE(GroupsInteractable(canvas));
}

TEST_F(GroupTest, ButtonPressesOnlyWhenEverythingAllowsIt) {
  auto& b = button.AddComponent<Button>();
  int presses = 0;
  b.AddListener("GameManagerH.Hide", [&] { ++presses; });
  // The one press that gets through. Below, each obstacle is removed before the next is set, so
  // every refusal has a single cause and the count stays at 1.
  EXPECT_TRUE(b.Click());
  b.interactable = false;
  EXPECT_FALSE(b.Click());
  b.interactable = true;
  inner.interactable = false;
  EXPECT_FALSE(b.Click());
  inner.interactable = true;
  canvas.SetActive(false);
  EXPECT_FALSE(b.Click());
  canvas.SetActive(true);
  // The object is removed at the end of the frame, not here, so b may still be used, but it
  // already refuses the press.
  world.Destroy(button);
  EXPECT_FALSE(b.Click());
  EXPECT_EQ(presses, 1);
}

TEST(Button, BindingsRunInOrderAndAThrowDoesNotStopTheRest) {
  LogCapture log;
  Log::SetStderrEnabled(false);
  World world;
  auto& b = world.CreateObject("Play").AddComponent<Button>();
  std::vector<std::string> calls;
  b.AddListener("A.First", [&] { calls.push_back("first"); });
  b.AddListener("A.Broken", [] { throw std::runtime_error("no"); });
  b.AddListener("A.Last", [&] {
    calls.push_back("last");
    // This empties the list while Click is going through it and drops the very listener that is
    // running, so Click must not depend on onClick staying unchanged during the calls.
    b.onClick.clear();  // rebinding during a press affects the next press only
  });
  EXPECT_TRUE(b.Click());
  Log::SetStderrEnabled(true);
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "last"}));
  EXPECT_EQ(log.CountContaining("click handler A.Broken on 'Play' threw: no"), 1);
  EXPECT_FALSE(b.HasBinding("A.First"));
  calls.clear();
  // True even with no bindings left: the result tells whether the press was allowed, not whether a
  // listener ran or succeeded.
  EXPECT_TRUE(b.Click());
  EXPECT_TRUE(calls.empty());
}

TEST(RectTransform, AnchoredPositionIsTheLocalPosition) {
  World world;
  GameObject& obj = world.CreateObject("Title");
  auto& rect = obj.AddComponent<RectTransform>();
  obj.transform().setLocalPosition(Vec3(3.f, 4.f, 5.f));
  EXPECT_EQ(rect.anchoredPosition(), Vec2(3.f, 4.f));
  rect.setAnchoredPosition(Vec2(0.f, 200.f));
  // Setting the 2D position replaces x and y and must keep the z of 5.
  EXPECT_EQ(obj.transform().localPosition(), Vec3(0.f, 200.f, 5.f));
}

TEST(UiFields, ScriptsReadElementsByFieldName) {
  World world;
  GameObject& obj = world.CreateObject("Hud");
  auto& text = obj.AddComponent<Text>();
  auto& image = obj.AddComponent<Image>();
  auto& slider = obj.AddComponent<Slider>();
  auto& button = obj.AddComponent<Button>();
  auto& canvas = obj.AddComponent<Canvas>();
  text.text = "关卡 2";
  image.setFillAmount(0.7f);
  slider.maxValue = 10.f;
  slider.setValue(4.f);
  button.AddListener("GameManagerH.Hide", [] {});
  button.AddListener("GameManagerH.Seek", [] {});

  // An unknown name gives a string instead of a null access. Where a number is expected, std::get
  // then throws and the test fails.
  auto read = [](const Component& c, const char* name) -> FieldValue {
    const Field* f = c.fields() ? c.fields()->Find(name) : nullptr;
    return f ? f->get(c) : FieldValue(std::string("<missing>"));
  };
  EXPECT_EQ(std::get<std::string>(read(text, "text")), "关卡 2");
  // The float 0.7 is widened to double in the field value, so it is narrowed again before
  // comparing. 4 and 10 are exact in both types.
  EXPECT_FLOAT_EQ(static_cast<float>(std::get<double>(read(image, "fillAmount"))), 0.7f);
  EXPECT_EQ(std::get<double>(read(slider, "value")), 4.0);
  EXPECT_EQ(std::get<double>(read(slider, "maxValue")), 10.0);
  EXPECT_EQ(std::get<std::string>(read(button, "onClick")), "GameManagerH.Hide,GameManagerH.Seek");
  EXPECT_EQ(std::get<Vec3>(read(canvas, "referenceResolution")), Vec3(1080.f, 1920.f, 0.f));

  const Field* interactable = button.fields()->Find("interactable");
  // Has to stop the test on null, because the next line uses the pointer.
  ASSERT_NE(interactable, nullptr);
  EXPECT_TRUE(interactable->set(button, FieldValue(false)));
  EXPECT_FALSE(button.interactable);
}

}  // namespace
