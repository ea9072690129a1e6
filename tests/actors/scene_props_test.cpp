// The small behaviours the scene puts on objects: the drag stick and the mover it steers,
// the camera-facing sign, the win panel's part that shows its button, the self-closing panel
// and the view projector.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "actors/drag_stick.h"
#include "actors/scene_props.h"
#include "actors/view_projector.h"
#include "engine/camera/camera.h"
#include "engine/core/world.h"
#include "engine/effects/effects.h"
#include "engine/input/input.h"
#include "engine/log/log.h"
#include "engine/physics/physics.h"
#include "engine/ui/ui.h"

namespace {

using engine::GameObject;
using engine::Vec2;
using engine::Vec3;

constexpr float kStep = 1.f / 60.f;

// Each test gets a fresh world that only moves when Step ticks it, so results can be read at an
// exact frame. The engine's stderr log is silenced for the length of a test and switched back on
// afterwards.
class SmallBehaviours : public testing::Test {
 protected:
  void SetUp() override { engine::Log::SetStderrEnabled(false); }
  void TearDown() override { engine::Log::SetStderrEnabled(true); }

  // Passing active = false lets a caller add components and fill in their public fields before the
  // activation that starts them, as the stick, the mover and the view projector need.
  GameObject& Obj(const std::string& name, GameObject* parent = nullptr, bool active = true) {
    GameObject& o = world.CreateObject(name, parent ? &parent->transform() : nullptr);
    o.SetActive(active);
    return o;
  }
  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) world.Tick(kStep);
  }
  engine::Camera& MainCamera(Vec3 at, Vec3 lookingAt) {
    GameObject& o = Obj("Main Camera");
    o.setTag("MainCamera");
    o.transform().setPosition(at);
    o.transform().LookAt(lookingAt);
    return o.AddComponent<engine::Camera>();
  }

  engine::World world;
};

// ---- the drag stick ----

// Canvas / Base 200 x 200 (the stick, centred on the screen) / Knob 80 x 80 (its child).
class DragStick : public SmallBehaviours {
 protected:
  // The canvas stays inactive until the stick has its StickBG and JoyStick, and one frame then
  // runs before anything is measured. Centre and half come from screen rects, so the tests hold at
  // whatever scale the canvas is drawn. At a scale of 1, half is (200 - 80) / 2 = 60 on both axes.
  void SetUp() override {
    SmallBehaviours::SetUp();
    GameObject& canvas = Obj("Canvas", nullptr, false);
    canvas.AddComponent<engine::Canvas>();
    base = &Element("Base", canvas, {200, 200});
    base->AddComponent<engine::Image>();
    knob = &Element("Knob", *base, {80, 80});
    // The knob lies over the base's centre, where the tests press. It takes no raycasts, so the
    // hit is the base, which carries the stick.
    knob->AddComponent<engine::Image>().raycastTarget = false;
    stick = &base->AddComponent<MobileInputController>();
    stick->StickBG = base->GetComponent<engine::RectTransform>();
    stick->JoyStick = knob->GetComponent<engine::RectTransform>();
    canvas.SetActive(true);
    Step();
    centre = engine::ScreenRect(*base)->center();
    // The free half-range on the screen: (base - knob) / 2 per axis.
    half = (engine::ScreenRect(*base)->size() - engine::ScreenRect(*knob)->size()) / 2.f;
  }
  GameObject& Element(const char* name, GameObject& parent, Vec2 size) {
    GameObject& o = Obj(name, &parent);
    o.AddComponent<engine::RectTransform>().sizeDelta = size;
    return o;
  }
  // Calls OnDrag directly, without input or raycasts, then runs the frame in which the stick reads
  // the drag. With a half of 60, {0.5, -0.25} puts the pointer 30 right of and 15 below the
  // centre.
  void Drag(Vec2 inHalfRanges) {
    engine::PointerEvent e;
    e.position = centre + inHalfRanges * half;
    e.pressPosition = centre;
    stick->OnDrag(e);
    Step();
  }
  // The inverse of the scaling in Drag, so knob positions and pointer positions compare in the
  // same unit.
  Vec2 KnobOffsetInHalfRanges() const { return (engine::ScreenRect(*knob)->center() - centre) / half; }

  GameObject* base = nullptr;
  GameObject* knob = nullptr;
  MobileInputController* stick = nullptr;
  Vec2 centre{0.f}, half{0.f};
};

// Up to a length of 1 the input equals the pointer's offset in half-ranges. Beyond that it is
// scaled back to length 1 with its direction kept: (-3, 4) has length 5 and gives (-0.6, 0.8),
// where a clamp per axis would give (-1, 1).
TEST_F(DragStick, DragWithinAndBeyondTheRange) {
  // KnobOffsetInHalfRanges divides by half, so a layout without free range would make every later
  // check meaningless.
  ASSERT_GT(half.x, 0.f);
  struct Case {
    const char* name;
    Vec2 pointer;  // from the base's centre, in half-ranges
    Vec2 input;    // Horizontal, Vertical
  };
  const Case cases[] = {
      {"inside", {0.5f, -0.25f}, {0.5f, -0.25f}},
      {"on the rim", {0.f, 1.f}, {0.f, 1.f}},
      {"beyond, along an axis", {3.f, 0.f}, {1.f, 0.f}},
      {"beyond, diagonally", {-3.f, 4.f}, {-0.6f, 0.8f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Drag(c.pointer);
    EXPECT_NEAR(stick->Horizontal, c.input.x, 1e-4f);
    EXPECT_NEAR(stick->Vertical, c.input.y, 1e-4f);
    EXPECT_LE(glm::length(stick->Coordinate()), 1.f + 1e-5f);
    // The knob stands `offset` (2) times the input away, so outside the base at full tilt.
    const Vec2 knobAt = KnobOffsetInHalfRanges();
    // With the fixture's sizes, a tilt of 1 puts the knob's centre 2 x 60 = 120 canvas units out,
    // while the base's edge is at 100.
    EXPECT_NEAR(knobAt.x, 2.f * c.input.x, 1e-3f);
    EXPECT_NEAR(knobAt.y, 2.f * c.input.y, 1e-3f);
  }
}

// Unlike Drag, this goes through injected pointer input, so it also covers the hit on the base and
// the delivery of the drag and release events to the stick.
TEST_F(DragStick, AFingerOnTheBaseDragsItAndLettingGoCentresIt) {
  engine::Input& input = engine::Input::Of(world);
  input.InjectPointerDown(centre);
  Step();
  input.InjectPointerMove(centre + Vec2(0.5f * half.x, 0.f));
  Step();
  Step();  // the frame's drag is read by the next Update
  EXPECT_NEAR(stick->Horizontal, 0.5f, 1e-3f);
  EXPECT_NEAR(KnobOffsetInHalfRanges().x, 1.f, 1e-3f);

  input.InjectPointerUp();
  // As with the drag, the release needs a second frame before the stick's Update has surely seen
  // it.
  Step(2);
  EXPECT_EQ(stick->Coordinate(), Vec2(0.f, 0.f));
  EXPECT_NEAR(glm::length(KnobOffsetInHalfRanges()), 0.f, 1e-4f);
}

// A knob 200 wide on a base 200 wide leaves a half-range of 0 in x, which must read as 0 and not
// as a division by zero. The y axis keeps its (200 - 80) / 2 = 60 and works as before.
TEST_F(DragStick, ABaseNoLargerThanItsKnobReadsCentredOnThatAxis) {
  knob->GetComponent<engine::RectTransform>()->sizeDelta = {200, 80};
  half = (engine::ScreenRect(*base)->size() - engine::ScreenRect(*knob)->size()) / 2.f;
  engine::PointerEvent e;
  // The x offset is a plain 30 pixels because half.x is now 0: Drag would multiply it away and the
  // pointer would sit on the centre line.
  e.position = centre + Vec2(30.f, 0.5f * half.y);
  stick->OnDrag(e);
  Step();
  EXPECT_EQ(stick->Horizontal, 0.f);
  EXPECT_NEAR(stick->Vertical, 0.5f, 1e-4f);
}

// ---- the mover ----

// The mover on a character, steered by a stick whose drag is given in half-ranges. The main
// camera looks along world +x, so camera-relative steering would go another way.
TEST_F(DragStick, TheMoverGoesAlongWorldAxesAndFacesTheStick) {
  MainCamera({-10.f, 5.f, 0.f}, {0.f, 0.f, 0.f});
  GameObject& body = Obj("Mover", nullptr, false);
  auto& controller = body.AddComponent<engine::CharacterController>();
  auto& mover = body.AddComponent<MoveCharacter>();
  mover.controller = &controller;
  mover.joyStick = stick;
  body.SetActive(true);
  Step();

  struct Case {
    const char* name;
    Vec2 stick;
    float yaw;  // degrees about world up
  };
  // The yaw is atan2(x, y) of the stick, so up faces +z at 0 degrees and (-0.6, 0.8) gives -36.87
  // degrees.
  const Case cases[] = {
      {"right", {1.f, 0.f}, 90.f},
      {"up", {0.f, 1.f}, 0.f},
      {"down", {0.f, -1.f}, 180.f},
      {"up and left", {-0.6f, 0.8f}, -36.8699f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Drag(c.stick);  // the stick reads it in this frame's Update
    // Taken after the frame inside Drag, so all 30 measured frames run on the new input, whichever
    // of stick and mover updates first. Each case starts where the last one ended, hence the
    // difference.
    const Vec3 before = body.transform().position();
    Step(30);
    const Vec3 moved = body.transform().position() - before;
    // This comes to 5 x 30 / 60 = 2.5 units, so "up and left" moves -1.5 in x and 2 in z.
    const float expected = 5.f * 30 * kStep;  // speed 5 for half a second at full tilt
    EXPECT_NEAR(moved.x, c.stick.x * expected, 1e-3f);
    EXPECT_NEAR(moved.z, c.stick.y * expected, 1e-3f);
    const engine::Quat want = engine::QuatFromEuler({0.f, c.yaw, 0.f});
    // A quaternion and its negative are the same rotation, so only the size of the dot product
    // counts.
    EXPECT_NEAR(std::abs(glm::dot(body.transform().rotation(), want)), 1.f, 1e-5f);
  }
  // After the release the body stops and also turns back to the identity rotation; it does not
  // keep the -36.87 degrees of the last case.
  stick->OnEndDrag({});
  Step(2);
  const Vec3 rest = body.transform().position();
  Step(10);
  EXPECT_EQ(body.transform().position(), rest);
  EXPECT_NEAR(std::abs(glm::dot(body.transform().rotation(), engine::QuatIdentity())), 1.f, 1e-6f);
}

// ---- the sign, the win panel's part, the self-closing panel ----

TEST_F(SmallBehaviours, ASignTurnsItsBackToTheCamera) {
  engine::Camera& camera = MainCamera({0.f, 6.f, -8.f}, {0.f, 0.f, 0.f});
  GameObject& sign = Obj("Sign");
  sign.transform().setPosition({4.f, 1.f, 2.f});
  sign.AddComponent<LookAt>();
  for (const Vec3 cameraAt : {Vec3(0.f, 6.f, -8.f), Vec3(12.f, 3.f, 2.f)}) {
    camera.transform().setPosition(cameraAt);
    Step();
    const Vec3 away = glm::normalize(sign.transform().position() - cameraAt);
    EXPECT_NEAR(glm::distance(sign.transform().forward(), away), 0.f, 1e-5f);
    EXPECT_NEAR(sign.transform().right().y, 0.f, 1e-5f) << "kept upright";
  }
}

TEST_F(SmallBehaviours, TheWinPanelPartShowsTheNextButtonWheneverEnabled) {
  GameObject& next = Obj("Next", nullptr, false);
  GameObject& panel = Obj("WinPanel", nullptr, false);
  auto& part = panel.AddComponent<MyGameWin>();
  part.ObjNextBtn = &next;
  struct Trigger {
    const char* name;
    void (*act)(GameObject& panel, MyGameWin& part);
  };
  // The cases share one panel and run in this order: the last one needs the panel that the second
  // leaves active, because it toggles only the component.
  const Trigger triggers[] = {
      {"the panel is shown", [](GameObject& p, MyGameWin&) { p.SetActive(true); }},
      {"the panel is shown again",
       [](GameObject& p, MyGameWin&) {
         p.SetActive(false);
         p.SetActive(true);
       }},
      {"the part is enabled again",
       [](GameObject&, MyGameWin& m) {
         m.setEnabled(false);
         m.setEnabled(true);
       }},
  };
  for (const Trigger& s : triggers) {
    // Hidden again before each case, so a button left on by the case before cannot pass for a
    // result.
    next.SetActive(false);
    s.act(panel, part);
    EXPECT_TRUE(next.activeSelf()) << s.name;
  }
  next.SetActive(false);
  panel.SetActive(false);
  EXPECT_FALSE(next.activeSelf()) << "hiding the panel leaves the button alone";
}

// DeActive works at once, without a frame. The child keeps its own active flag and is hidden only
// through its parent, so it would show again with the panel.
TEST_F(SmallBehaviours, APanelClosesItselfAndWhatIsOnIt) {
  GameObject& panel = Obj("Panel");
  GameObject& button = Obj("Close", &panel);
  panel.AddComponent<HidePanel>().DeActive();
  EXPECT_FALSE(panel.activeSelf());
  EXPECT_TRUE(button.activeSelf());
  EXPECT_FALSE(button.activeInHierarchy());
}

// ---- the view projector ----

TEST_F(SmallBehaviours, TheViewProjectorSetsUpItsCameraAndFeedsTheMaterialEveryFrame) {
  GameObject& eye = Obj("ViewCamera");
  eye.transform().setPosition({0.f, 2.f, 0.f});
  auto& camera = eye.AddComponent<engine::RenderCamera>();
  camera.width = 320;
  camera.height = 200;
  GameObject& ground = Obj("ViewArea", nullptr, false);
  // The uneven scale shows which axes are replaced: x and z become twice the view distance, 2 x 12
  // = 24, while y keeps its 0.25.
  ground.transform().setLocalScale({1.f, 0.25f, 1.f});
  auto shared = std::make_shared<engine::Material>("ViewArea", "view_area");
  auto& renderer = ground.AddComponent<engine::MeshRenderer>();
  renderer.setSharedMaterial(shared);
  auto& fild = ground.AddComponent<Fild>();
  fild.ViewCamera = &camera;
  fild.ViewDistance = 12.f;
  fild.ViewAngle = 50.f;
  ground.SetActive(true);
  Step();

  ASSERT_TRUE(camera.targetTexture);
  EXPECT_EQ(camera.targetTexture->format(), engine::RenderTextureFormat::Depth);
  EXPECT_EQ(camera.targetTexture->width(), 320);
  EXPECT_EQ(camera.targetTexture->height(), 200);
  EXPECT_EQ(camera.targetTexture->requestedDepthBits(), 50);
  EXPECT_FLOAT_EQ(camera.farClipPlane, 12.f);
  EXPECT_FLOAT_EQ(camera.fieldOfView, 50.f);
  EXPECT_EQ(ground.transform().localScale(), Vec3(24.f, 0.25f, 24.f));

  // The renderer now holds its own copy, which gets the parameters; the shared one does not.
  const std::shared_ptr<engine::Material> own = renderer.sharedMaterial();
  ASSERT_NE(own, shared);
  EXPECT_EQ(own->GetTexture("_ViewDepthTexture"), camera.targetTexture);
  EXPECT_FLOAT_EQ(own->GetFloat("_ViewAngle"), 50.f);
  EXPECT_FALSE(shared->GetTexture("_ViewDepthTexture"));

  // The set-up frame may already have rendered, so renders are counted from here: one for each of
  // the next three frames.
  const int renders = camera.renderCount();
  eye.transform().setPosition({3.f, 2.f, -1.f});
  Step(3);
  EXPECT_EQ(camera.renderCount(), renders + 3);
  // The eye has moved since set-up, so a matrix stored only once would not match. The product
  // takes world positions to the view camera's clip space.
  const engine::Mat4 want = camera.projectionMatrix() * camera.worldToCameraMatrix();
  const engine::Mat4 got = own->GetMatrix("_ViewSpaceMatrix");
  for (int col = 0; col < 4; ++col)
    for (int row = 0; row < 4; ++row) EXPECT_FLOAT_EQ(got[col][row], want[col][row]);
}

}  // namespace
