// The UI pass as quads: order, what is hidden, alpha, texts, fills, buttons, sliders,
// rotation, the look of images by name, the off-screen arrow and the overlays.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include <glm/geometric.hpp>

#include "engine/camera/camera.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/render/ui_batch.h"
#include "engine/ui/ui.h"

using namespace engine;
using namespace engine::render;

namespace {

// One drawn quad boiled down to what the tests compare, so that they need not deal with raw
// vertices.
struct QuadInfo {
  // The bounds start inside out, so the first corner replaces both.
  Vec2 min{1e9f}, max{-1e9f};  // screen bounds of its corners
  std::uint8_t r, g, b, a;
  UiShape shape;
  float fill;
  UiFill method;
};

// Takes every four vertices in a row as one quad and keeps their order, so an index in the result
// is a place in the drawing order: a higher one is drawn later, on top. Colour, shape and fill are
// read from the first corner only.
std::vector<QuadInfo> Quads(const UiBatch& batch) {
  std::vector<QuadInfo> out;
  const auto& v = batch.vertices();
  // Adding 3 to i, rather than taking it from the size, keeps an empty batch from wrapping around;
  // an incomplete quad at the end would be left out.
  for (std::size_t i = 0; i + 3 < v.size(); i += 4) {
    QuadInfo q{};
    q.min = Vec2(1e9f);
    q.max = Vec2(-1e9f);
    for (std::size_t k = i; k < i + 4; ++k) {
      q.min = glm::min(q.min, v[k].position);
      q.max = glm::max(q.max, v[k].position);
    }
    q.r = v[i].color[0];
    q.g = v[i].color[1];
    q.b = v[i].color[2];
    q.a = v[i].color[3];
    // The shape channel carries the shape in slot 0, the fill amount in slot 2 and the fill method
    // in slot 3. The two kinds are numbers there and are cast back by way of int.
    q.shape = static_cast<UiShape>(static_cast<int>(v[i].shape[0]));
    q.fill = v[i].shape[2];
    q.method = static_cast<UiFill>(static_cast<int>(v[i].shape[3]));
    out.push_back(q);
  }
  return out;
}

// Gives each test a fresh world and batch with helpers to build a canvas. A test adds elements,
// calls Build and reads the quads in drawing order.
class Ui : public ::testing::Test {
 protected:
  World world;
  UiBatch batch;
  Vec2 screen{540.f, 960.f};  // the canvas is drawn at half its 1080 x 1920 units

  // Must agree with screen above: tests compare ScreenRect, which is not given a size, with quads
  // built for that size.
  void SetUp() override { Input::Of(world).SetScreenSize(540, 960); }

  GameObject& Canvas(const std::string& name = "Canvas", int order = 0) {
    GameObject& c = world.CreateObject(name);
    c.AddComponent<engine::Canvas>().sortingOrder = order;
    return c;
  }
  // Anchors and pivot keep their defaults, which centre the element in its parent. Size and
  // position are in canvas units, two to a pixel here.
  GameObject& Element(GameObject& parent, const std::string& name, Vec2 size, Vec2 position = Vec2(0.f)) {
    GameObject& o = world.CreateObject(name, &parent.transform());
    auto& rect = o.AddComponent<RectTransform>();
    rect.sizeDelta = size;
    rect.setAnchoredPosition(position);
    return o;
  }
  Image& Paint(GameObject& o, Color c) {
    auto& image = o.AddComponent<Image>();
    image.color = c;
    return image;
  }
  // The batch is used again and holds only the latest build, but the quads returned are copies, so
  // a test can build twice and compare before with after.
  std::vector<QuadInfo> Build(const UiExtras& extras = {}) {
    BuildUi(world, TheBakedFont(), extras, screen, batch);
    return Quads(batch);
  }
};

TEST_F(Ui, ParentsDrawBeforeChildrenAndLaterSiblingsOnTop) {
  GameObject& c = Canvas();
  // Red, green and blue tell the three apart. The child comes right after its panel and before the
  // panel's sibling, so the whole panel lies under the sibling.
  GameObject& panel = Element(c, "Panel", Vec2(100.f));
  Paint(panel, {1, 0, 0, 1});
  Paint(Element(panel, "Child", Vec2(50.f)), {0, 1, 0, 1});
  Paint(Element(c, "Sibling", Vec2(100.f)), {0, 0, 1, 1});
  auto q = Build();
  ASSERT_EQ(q.size(), 3u);
  EXPECT_EQ(q[0].r, 255);
  EXPECT_EQ(q[1].g, 255);
  EXPECT_EQ(q[2].b, 255);
}

TEST_F(Ui, AHigherSortingOrderDrawsLaterWhateverTheSceneOrder) {
  // Created first but given order 5, so it has to come out second; scene order alone would put red
  // first.
  Paint(Element(Canvas("Top", 5), "A", Vec2(100.f)), {1, 0, 0, 1});
  Paint(Element(Canvas("Bottom", 0), "B", Vec2(100.f)), {0, 1, 0, 1});
  auto q = Build();
  ASSERT_EQ(q.size(), 2u);
  EXPECT_EQ(q[0].g, 255);
  EXPECT_EQ(q[1].r, 255);
}

TEST_F(Ui, HiddenElementsDrawNothing) {
  GameObject& c = Canvas();
  // Five ways to be invisible, each on an element that would otherwise draw: inactive, faded out
  // by its group, flattened, inside a disabled canvas, and painted with zero alpha. One leftover
  // quad fails the test.
  Paint(Element(c, "Inactive", Vec2(100.f)), {1, 0, 0, 1}).gameObject().SetActive(false);
  GameObject& faded = Element(c, "Faded", Vec2(100.f));
  Paint(faded, {1, 0, 0, 1});
  faded.AddComponent<CanvasGroup>().setAlpha(0.f);
  GameObject& flat = Element(c, "Flat", Vec2(100.f));
  Paint(flat, {1, 0, 0, 1});
  // A zero on one axis is enough, as it leaves no area.
  flat.transform().setLocalScale(Vec3(1.f, 0.f, 1.f));
  GameObject& nested = Element(c, "Nested", Vec2(100.f));
  // Only the nested canvas is disabled; its child stays active and must vanish with it.
  nested.AddComponent<engine::Canvas>().setEnabled(false);
  Paint(Element(nested, "InNested", Vec2(50.f)), {1, 0, 0, 1});
  Paint(Element(c, "Clear", Vec2(100.f)), {1, 0, 0, 0});
  EXPECT_TRUE(Build().empty());
}

TEST_F(Ui, GroupAlphaMultipliesDown) {
  GameObject& c = Canvas();
  GameObject& group = Element(c, "Group", Vec2(100.f));
  group.AddComponent<CanvasGroup>().setAlpha(0.5f);
  Paint(Element(group, "Inside", Vec2(50.f)), {1, 1, 1, 0.5f});
  auto q = Build();
  ASSERT_EQ(q.size(), 1u);
  // Group and image alpha multiply: 0.5 * 0.5 * 255 is 63.75. The tolerance of 1 allows for either
  // way of rounding.
  EXPECT_NEAR(q[0].a, 64, 1);
}

TEST_F(Ui, ElementsSitWhereTheLayoutPutsThem) {
  GameObject& c = Canvas();
  GameObject& e = Element(c, "Box", Vec2(200.f, 100.f), Vec2(100.f, -200.f));
  Paint(e, {1, 1, 1, 1});
  auto q = Build();
  ASSERT_EQ(q.size(), 1u);
  const UiRect rect = *ScreenRect(e);
  // The quad reaches a pixel and a half past the rect, for the anti-aliased edge.
  EXPECT_NEAR(q[0].min.x, rect.min.x - 1.5f, 1e-3f);
  EXPECT_NEAR(q[0].max.y, rect.max.y + 1.5f, 1e-3f);
  // The offset (100, -200) in canvas units is (50, -100) in pixels, added to the screen centre
  // (270, 480). Y grows upwards, so a negative y puts the box lower.
  EXPECT_NEAR(rect.center().x, 270.f + 50.f, 1e-3f);
  EXPECT_NEAR(rect.center().y, 480.f - 100.f, 1e-3f);
}

TEST_F(Ui, TextsAreDrawnInTheirRectAtTheirSizeAndRecorded) {
  GameObject& c = Canvas();
  GameObject& e = Element(c, "LevelText", Vec2(400.f, 120.f));
  auto& text = e.AddComponent<Text>();
  text.text = "关卡 1";
  text.fontSize = 80;
  auto q = Build();
  ASSERT_EQ(batch.texts.size(), 1u);
  EXPECT_EQ(batch.texts[0].text, "关卡 1");
  EXPECT_EQ(batch.texts[0].path, "Canvas/LevelText");
  // A font size of 80 canvas units at scale 0.5.
  EXPECT_FLOAT_EQ(batch.texts[0].fontPixels, 40.f);
  const UiRect rect = *ScreenRect(e);
  EXPECT_EQ(batch.texts[0].rect.min, rect.min);
  EXPECT_EQ(batch.missingGlyphs, 0);
  // Three glyphs (the space has none), each with a soft shadow drawn first.
  ASSERT_EQ(q.size(), 6u);
  // The shadows of all three glyphs come before the first face, so no shadow falls on a
  // neighbouring letter.
  for (int i = 0; i < 3; ++i) EXPECT_LT(q[i].r, 20);  // dark shadows
  for (int i = 3; i < 6; ++i) {
    EXPECT_EQ(q[i].shape, UiShape::Glyph);
    EXPECT_EQ(q[i].r, 255);
    EXPECT_GE(q[i].min.x, rect.min.x);
    EXPECT_LE(q[i].max.x, rect.max.x);
  }
  // The sum of the two edges is twice the centre, so this compares centres without halving.
  EXPECT_LT(q[3].min.x + q[3].max.x, q[4].min.x + q[4].max.x);  // left to right
}

TEST_F(Ui, FillAmountsReachTheShaderWithTheirMethod) {
  GameObject& c = Canvas();
  // Neither image is given a fill method: the plain bar is cut horizontally, while the one named
  // as a circle becomes an ellipse cut radially.
  Paint(Element(c, "Bar", Vec2(400.f, 60.f)), {1, 1, 1, 1}).setFillAmount(0.25f);
  Paint(Element(c, "TimerCircle", Vec2(120.f)), {1, 1, 1, 1}).setFillAmount(0.75f);
  auto q = Build();
  ASSERT_EQ(q.size(), 2u);
  EXPECT_FLOAT_EQ(q[0].fill, 0.25f);
  EXPECT_EQ(q[0].method, UiFill::Horizontal);
  EXPECT_EQ(q[1].shape, UiShape::Ellipse);
  EXPECT_EQ(q[1].method, UiFill::Radial);
  EXPECT_FLOAT_EQ(q[1].fill, 0.75f);
}

// Adds one green button with a dark label to the canvas; built on its own it gives three quads,
// with the face at index 1 and the label's glyph at index 2.
class Buttons : public Ui {
 protected:
  void SetUp() override {
    // This override replaces the base SetUp, so the screen size has to be set through it first.
    Ui::SetUp();
    GameObject& c = Canvas();
    button = &Element(c, "Play", Vec2(400.f, 160.f));
    Paint(*button, {0.3f, 0.8f, 0.4f, 1.f});
    button->AddComponent<Button>().AddListener("Game.Play", [] {});
    auto& label = Element(*button, "Label", Vec2(380.f, 140.f)).AddComponent<Text>();
    label.text = "A";
    label.fontSize = 60;
    // Light text would bring a shadow quad and shift the indexes the tests use.
    label.color = {0.1f, 0.1f, 0.1f, 1.f};
  }
  GameObject* button = nullptr;
};

TEST_F(Buttons, HaveALipAndDipOntoItWhileHeldDown) {
  // Built before the press, as the reference for everything below.
  auto up = Build();
  ASSERT_EQ(up.size(), 3u);  // lip, face, the glyph (dark text has no shadow)
  EXPECT_LT(up[0].g, up[1].g);  // the lip is darker
  EXPECT_LT(up[0].min.y, up[1].min.y);

  // The label covers the button's centre, so the press lands on the label and ButtonFor has to
  // lead from there to the button.
  Input::Of(world).InjectPointerDown(ScreenRect(*button)->center());
  // The injected press reaches the pointer state only when the world ticks.
  world.Tick(1.f / 60.f);
  ASSERT_NE(UiPointer::Of(world).pressedObject(), nullptr);  // the label, on the button
  ASSERT_EQ(ButtonFor(*UiPointer::Of(world).pressedObject()), button->GetComponent<Button>());
  auto down = Build();
  ASSERT_EQ(down.size(), 3u);
  EXPECT_FLOAT_EQ(down[0].min.y, up[0].min.y);  // the lip stays
  // Positive when the face has moved down, since y grows upwards.
  const float dip = up[1].min.y - down[1].min.y;
  EXPECT_GT(dip, 1.f);
  EXPECT_NEAR(up[2].min.y - down[2].min.y, dip, 1e-3f);  // the label moves with the face
  EXPECT_LT(down[1].g, up[1].g);
}

TEST_F(Buttons, ThatCannotBePressedAreGreyed) {
  auto before = Build();
  button->GetComponent<Button>()->interactable = false;
  auto after = Build();
  ASSERT_EQ(after.size(), before.size());
  // Measures greyness as the distance between green and red on the face. The paint's own is (0.8 -
  // 0.3) * 255, about 127; greying has to bring it below half of what it was.
  const int spreadBefore = before[1].g - before[1].r, spreadAfter = after[1].g - after[1].r;
  EXPECT_LT(spreadAfter, spreadBefore / 2);
}

TEST_F(Ui, ASliderDrawsItsTrackAndAFillUpToItsValue) {
  GameObject& c = Canvas();
  GameObject& s = Element(c, "Progress", Vec2(400.f, 40.f));
  Paint(s, {0, 0, 0, 0.5f});
  auto& slider = s.AddComponent<Slider>();
  Paint(Element(s, "Fill", Vec2(380.f, 20.f)), {1, 0.5f, 0, 1});
  // At zero the fill must vanish altogether rather than leave a sliver.
  slider.setValue(0.f);
  EXPECT_EQ(Build().size(), 1u);  // the track alone; the fill image is the slider's, not drawn apart
  slider.setValue(0.5f);
  auto half = Build();
  ASSERT_EQ(half.size(), 2u);
  EXPECT_EQ(half[1].r, 255);
  // 0.5 * 255 is 127.5, rounded up.
  EXPECT_EQ(half[1].g, 128);
  slider.setValue(1.f);
  auto full = Build();
  const float halfWidth = half[1].max.x - half[1].min.x, fullWidth = full[1].max.x - full[1].min.x;
  // Loose bounds on purpose of growth with the value, not an exact half; the full bar must still
  // end within the track.
  EXPECT_LT(halfWidth, fullWidth * 0.8f);
  EXPECT_GT(halfWidth, fullWidth * 0.4f);
  EXPECT_LE(full[1].max.x, full[0].max.x);
}

TEST_F(Ui, RotationTurnsAnElementAboutItsPivot) {
  GameObject& c = Canvas();
  GameObject& needle = Element(c, "Needle", Vec2(200.f, 40.f));
  Paint(needle, {1, 1, 1, 1});
  needle.transform().setLocalEulerAngles(Vec3(0.f, 0.f, 90.f));
  auto q = Build();
  ASSERT_EQ(q.size(), 1u);
  // 100 x 20 pixels turned a quarter about its centre: 20 wide and 100 high, same centre.
  EXPECT_NEAR(q[0].max.x - q[0].min.x, 20.f + 3.f, 1e-2f);
  // The extra 3 is the edge of 1.5 pixels on both sides.
  EXPECT_NEAR(q[0].max.y - q[0].min.y, 100.f + 3.f, 1e-2f);
  EXPECT_NEAR(0.5f * (q[0].min.x + q[0].max.x), 270.f, 1e-2f);
}

TEST(Affine, ComposesInOrder) {
  const Affine2 turn = Affine2::RotationAbout(Vec2(10.f, 0.f), 90.f);
  // The turn comes first: (20, 0) about (10, 0) by 90 degrees goes to (10, 10), and the shift
  // makes it (10, 15). In the other order the point would end at (5, 10), so a swapped composition
  // fails here.
  const Vec2 p = turn.Then(Affine2::Translation(Vec2(0.f, 5.f))).Apply(Vec2(20.f, 0.f));
  EXPECT_NEAR(p.x, 10.f, 1e-4f);
  EXPECT_NEAR(p.y, 15.f, 1e-4f);
}

struct LookCase {
  const char* name;
  Vec2 size;  // pixels, with a canvas scale of 0.5 on a 540 x 960 screen
  UiShape shape;
  const char* icon;
  float radius;  // -1: anything above 0
};
// GoogleTest calls this to print a parameter; without it a failing case would show up as raw
// bytes.
void PrintTo(const LookCase& c, std::ostream* os) { *os << c.name; }

class LookCases : public Ui, public ::testing::WithParamInterface<LookCase> {};

TEST_P(LookCases, ComeFromTheNameAndTheShape) {
  const LookCase& c = GetParam();
  GameObject& canvas = Canvas();
  // Doubled because the canvas draws at half size, so the element comes out at the pixel size
  // written in the case.
  GameObject& e = Element(canvas, c.name, c.size * 2.f);
  Paint(e, {1, 1, 1, 1});
  const ImageLook look = LookOf(e, *ScreenRect(e), 0.5f, screen);
  EXPECT_EQ(look.shape, c.shape);
  EXPECT_EQ(look.icon, c.icon);
  // A negative radius in the table asks only for rounded corners. The others are exact, such as 10
  // for the bar, half of its 20 pixel height.
  if (c.radius < 0.f) EXPECT_GT(look.radius, 0.f);
  else EXPECT_FLOAT_EQ(look.radius, c.radius);
}

// The last argument makes each case's name part of the test's name, so names must be unique and
// hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Images, LookCases,
    ::testing::Values(LookCase{"Panel", {300, 200}, UiShape::Box, "", -1.f},
                      // Covering the whole canvas: a backdrop with square corners.
                      LookCase{"Background", {540, 960}, UiShape::Box, "", 0.f},
                      // A thin bar: a pill.
                      LookCase{"Bar", {300, 20}, UiShape::Box, "", 10.f},
                      LookCase{"CoinIcon", {48, 48}, UiShape::Box, "coin", -1.f},
                      // Named for a coin but shaped as a panel: a panel.
                      LookCase{"CoinBg", {200, 50}, UiShape::Box, "", -1.f},
                      LookCase{"Key", {40, 44}, UiShape::Box, "key", -1.f},
                      LookCase{"SettingButton", {60, 60}, UiShape::Box, "gear", -1.f},
                      LookCase{"StarIcon", {50, 50}, UiShape::Box, "star", -1.f},
                      LookCase{"Dot", {30, 30}, UiShape::Ellipse, "", -1.f},
                      LookCase{"CircleFrame", {80, 80}, UiShape::Ellipse, "", -1.f},
                      // The catch marks, under the game's own spelling too.
                      LookCase{"Crose", {40, 40}, UiShape::Box, "cross", -1.f},
                      LookCase{"CrossMark", {40, 40}, UiShape::Box, "cross", -1.f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Ui, IconsAreDrawnAsShapes) {
  GameObject& c = Canvas();
  Paint(Element(c, "CoinIcon", Vec2(96.f)), {1, 1, 1, 1});
  auto q = Build();
  // A coin is built from several quads, with its disc at the bottom.
  ASSERT_GE(q.size(), 3u);
  EXPECT_EQ(q[0].shape, UiShape::Ellipse);
  EXPECT_EQ(q[0].b < 100, true);  // golden, not the white the image is tinted
}

// A catch mark is a round badge: nothing of it reaches the corners of its square.
TEST_F(Ui, ACatchMarkIsRound) {
  GameObject& c = Canvas();
  Paint(Element(c, "Crose", Vec2(80.f)), {0.9f, 0.3f, 0.24f, 0.87f});
  const auto q = Build();
  // At least two parts besides the disc, so the loop below has something to check.
  ASSERT_GE(q.size(), 3u);
  EXPECT_EQ(q[0].shape, UiShape::Ellipse);
  const Vec2 centre = 0.5f * (q[0].min + q[0].max);
  const float radius = 0.5f * (q[0].max.x - q[0].min.x);
  // Tests the corners of each part's upright bounds, which enclose the part itself, so a tilted
  // stroke is held to a stricter limit than its real outline.
  for (std::size_t i = 1; i < q.size(); ++i)
    for (Vec2 corner : {q[i].min, q[i].max, Vec2(q[i].min.x, q[i].max.y), Vec2(q[i].max.x, q[i].min.y)})
      EXPECT_LT(glm::length(corner - centre), radius) << "part " << i << " leaves the badge";
}

// The image's own shape wins over what its name and size would give: the unlock screen's
// sunburst is a disc behind its rays, not a square that turns with them.
TEST_F(Ui, AnImagesShapeFieldWinsOverItsName) {
  GameObject& c = Canvas();
  GameObject& sun = Element(c, "RotateObject", Vec2(900.f));
  // Neither the name nor the square size asks for a circle; the shape field alone does.
  Paint(sun, {1.f, 0.96f, 0.63f, 0.25f}).shape = "circle";
  const ImageLook look = LookOf(sun, *ScreenRect(sun), 0.5f, screen);
  EXPECT_EQ(look.shape, UiShape::Ellipse);
  const auto q = Build();
  ASSERT_EQ(q.size(), 1u);
  EXPECT_EQ(q[0].shape, UiShape::Ellipse);
}

TEST_F(Ui, AnOffScreenTargetGetsAnArrowUnderTheScreens) {
  GameObject& cam = world.CreateObject("Main Camera");
  cam.setTag("MainCamera");
  cam.AddComponent<Camera>();
  GameObject& target = world.CreateObject("Far");
  // With the camera at the origin looking along +z, this is about 84 degrees to the right, far
  // outside the view.
  target.transform().setPosition(Vec3(100.f, 0.f, 10.f));
  auto& indicator = target.AddComponent<OffScreenIndicator>();
  // Works out the arrow at once, so no tick is needed.
  indicator.Refresh();
  ASSERT_TRUE(indicator.arrowVisible());
  Paint(Element(Canvas(), "Panel", Vec2(100.f)), {0, 0, 1, 1});
  auto q = Build();
  // The arrow's two triangles come before the panel, so it lies under the canvas although the
  // panel was added after it.
  ASSERT_EQ(q.size(), 3u);
  EXPECT_EQ(q[0].shape, UiShape::Triangle);
  EXPECT_EQ(q[1].shape, UiShape::Triangle);
  EXPECT_GT(q[1].max.x, 500.f);  // at the right edge, where the target is
  EXPECT_EQ(q[2].b, 255);
}

TEST_F(Ui, OverlaysComeLast) {
  Paint(Element(Canvas(), "Panel", Vec2(100.f)), {0, 0, 1, 1});
  UiExtras extras;
  extras.debugBoxes = {"Coroutine Count: 2"};
  extras.stats = "60 fps";
  extras.paused = true;
  auto q = Build(extras);
  // The panel is followed by the debug box, the stats and the pause veil, each with its text.
  ASSERT_GT(q.size(), 10u);
  EXPECT_EQ(q[0].b, 255);
  // The debug box's backdrop sits at the top-left corner.
  EXPECT_LT(q[1].min.x, 20.f);
  EXPECT_GT(q[1].max.y, 940.f);
  // The veil covers the screen, with "已暂停" on it.
  auto veil = std::find_if(q.begin(), q.end(), [](const QuadInfo& i) {
    // The veil is found by size: the only kind of box sought is one about as large as the 540 by
    // 960 screen, with a pixel of slack.
    return i.shape == UiShape::Box && i.max.x - i.min.x > 539.f && i.max.y - i.min.y > 959.f;
  });
  ASSERT_NE(veil, q.end());
  // Counting starts at the veil, which leaves out glyphs drawn before it. The text has three
  // characters, each drawn as a shadow and a face, hence 6.
  EXPECT_EQ(std::count_if(veil, q.end(), [](const QuadInfo& i) { return i.shape == UiShape::Glyph; }), 6);
}

}  // namespace
