#pragma once
// UI elements: data components on scene objects under a Canvas, their layout on the screen,
// and the pointer: which element a press lands on, button clicks and pointer events.
//
//   Canvas         the root of a screen; its reference resolution (portrait 1080x1920 by
//                  default) is the unit of every rect below it. The canvas keeps that shape on
//                  any screen: it is scaled uniformly to fit and centred, with bars on the
//                  long sides (letterboxing). A disabled canvas shows nothing and takes no
//                  press; a canvas inside another is laid out and ordered as part of the
//                  outer one. Higher sortingOrder is on top; equal orders stack in scene order.
//   RectTransform  anchors, pivot and size of an element. Its anchored position is the
//                  object's Transform local x/y (the offset from the anchor reference point),
//                  so local-position and anchored-position changes are one and the same. The
//                  Transform's local x/y scale scales the element about its pivot, and all
//                  below it; rotation is not part of the layout. An object without a
//                  RectTransform between a canvas and an element fills its parent.
//   Image          colour and a fill amount kept within 0..1.
//   Text           the shown string.
//   Slider         a value kept within minValue..maxValue (0..1 unless the scene says).
//   CanvasGroup    alpha (0..1), blocks-input and interactable flags for its whole subtree;
//                  nested groups multiply alpha and AND the flags up to the first group
//                  that ignores its parents.
//   Button         an interactable flag and named click bindings; the name is the operation
//                  the binding calls ("GameManagerH.Hide"), so scripts can find a button by
//                  what it does.
//
// Hit testing. An element that can take a press is an active object under an active, enabled
// canvas that carries an Image or Text with raycastTarget set, a Button, or a PointerHandler
// (one that is a behaviour counts while enabled).
// It takes a press at a point inside its screen rect (left and bottom edges included, right
// and top excluded) unless its canvas groups do not block input; a group's alpha alone does
// not matter (a faded-out panel that still blocks input still catches presses, as a panel
// that is meant to let presses through says so with blocksRaycasts = false). A zero scale
// leaves nothing to hit. Of the elements under the point the top-most takes the press: the
// highest canvas, and within it the last drawn (children after their parent, later siblings
// after earlier ones). An element that is not interactable still takes the press (nothing
// below it is pressed through it); its button just does not click.
//
// The pointer (UiPointer, one per world, made by the first canvas) runs at frame step 1,
// right after Input, so every behaviour's Update sees the outcome of this frame's press:
// - a press goes to the element hit where the pointer went down; the nearest PointerHandler
//   on it or above it gets OnPointerDown, and then every event of that press: OnBeginDrag
//   once the pointer is kDragThreshold pixels from where it went down, OnDrag in every frame
//   it moved while dragging, OnPointerUp at release, then OnEndDrag when a drag began;
// - a Button clicks when the pointer goes up over the same button it went down on (the
//   nearest Button on the element hit or above it), if it is interactable then;
// - pointerOverUi() tells whether the current press began over any element (it stays set
//   in the frame of the release), so world input can ignore presses meant for the UI.
// A handler that is an inactive or disabled behaviour gets no events; a handler that throws
// is logged and the press goes on.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/world.h"

namespace engine {

class GameObject;

struct Color {
  float r = 1.f, g = 1.f, b = 1.f, a = 1.f;
  friend bool operator==(const Color&, const Color&) = default;
};

class Canvas : public Behaviour {
 public:
  Vec2 referenceResolution{1080.f, 1920.f};
  int sortingOrder = 0;  // higher canvases draw and take presses first

  void Awake() override;  // joins the world's UiPointer (made if need be)
  void OnDestroy() override;
  const FieldTable* fields() const override;
};

class RectTransform : public Component {
 public:
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 sizeDelta{100.f, 100.f};

  Vec2 anchoredPosition() const;
  void setAnchoredPosition(Vec2 position);

  const FieldTable* fields() const override;
};

class Image : public Component {
 public:
  Color color;
  bool raycastTarget = true;  // takes presses (see Hit testing)
  // How the renderer draws it ("circle", "ring", "rect", an icon name...); empty: from its
  // name and size.
  std::string shape;

  float fillAmount() const { return fillAmount_; }
  void setFillAmount(float amount);

  const FieldTable* fields() const override;

 private:
  float fillAmount_ = 1.f;
};

class Text : public Component {
 public:
  std::string text;
  int fontSize = 40;
  Color color;
  bool raycastTarget = true;

  const FieldTable* fields() const override;
};

class Slider : public Component {
 public:
  float minValue = 0.f;
  float maxValue = 1.f;

  // Always within the current range, even after the range was changed.
  float value() const;
  void setValue(float value);
  // 0 at minValue, 1 at maxValue.
  float normalizedValue() const;

  const FieldTable* fields() const override;

 private:
  float value_ = 0.f;
};

class CanvasGroup : public Component {
 public:
  bool blocksRaycasts = true;
  bool interactable = true;
  bool ignoreParentGroups = false;

  float alpha() const { return alpha_; }
  void setAlpha(float alpha);

  const FieldTable* fields() const override;

 private:
  float alpha_ = 1.f;
};

// What the canvas groups on the object and its ancestors allow for it.
float GroupAlpha(const GameObject& object);
bool GroupsInteractable(const GameObject& object);
bool GroupsBlockRaycasts(const GameObject& object);

class Button : public Component {
 public:
  struct Binding {
    std::string name;  // the operation it calls, "Type.Operation"
    std::function<void()> call;
  };

  bool interactable = true;
  std::vector<Binding> onClick;

  void AddListener(std::string name, std::function<void()> call);
  bool HasBinding(std::string_view name) const;
  // Pressable: the flag is set, the object is active and its canvas groups are interactable.
  bool IsInteractable() const;
  // Calls every binding in order when pressable; returns whether it was. A binding that
  // throws is logged and the others still run.
  bool Click();

  const FieldTable* fields() const override;
};

// ---- Layout ----------------------------------------------------------------------------

// A screen rectangle in pixels, (0, 0) at the bottom-left.
struct UiRect {
  Vec2 min{0.f, 0.f};
  Vec2 max{0.f, 0.f};
  Vec2 size() const { return max - min; }
  Vec2 center() const { return 0.5f * (min + max); }
  // Left and bottom edges in, right and top out; nothing is inside an empty rect.
  bool Contains(Vec2 point) const {
    return point.x >= min.x && point.x < max.x && point.y >= min.y && point.y < max.y;
  }
};

// Where a canvas of `reference` units sits on a screen of `screen` pixels: scaled uniformly
// to fit and centred. A reference that is not positive and finite counts as the screen size.
struct CanvasFit {
  float scale = 1.f;
  Vec2 offset{0.f, 0.f};  // pixels from the screen's corner to the canvas's bottom-left
  Vec2 ToScreen(Vec2 canvasUnits) const { return offset + canvasUnits * scale; }
  Vec2 ToCanvas(Vec2 pixels) const { return (pixels - offset) / scale; }
};
CanvasFit FitCanvas(Vec2 reference, Vec2 screen);

// The screen size in pixels, as the world's Input knows it.
Vec2 ScreenSize(World& world);
// The outermost canvas on the object or above it; null when the object is not UI.
Canvas* RootCanvas(const GameObject& object);
// The active root canvases in the order they are drawn: by sorting order, and within one
// order by creation (the renderer and the screen check walk them alike).
std::vector<Canvas*> CanvasesInDrawOrder(World& world);
// The element's rect on the screen now; nothing when it is not under a canvas.
std::optional<UiRect> ScreenRect(const GameObject& element);
// The anchored position that puts the element's pivot on the screen point; nothing when the
// element is not under a canvas, is a root canvas, or its parent has a zero scale.
std::optional<Vec2> AnchoredPositionAt(const GameObject& element, Vec2 pixels);

// ---- Pointer -----------------------------------------------------------------------------

struct PointerEvent {
  Vec2 position{0.f, 0.f};       // pixels, bottom-left origin
  Vec2 pressPosition{0.f, 0.f};  // where this press went down
  Vec2 delta{0.f, 0.f};          // movement since the previous event of this press
};

// The events of a press, for a component that wants them (a joystick, a drag stick). Mix it
// into a component class; carrying one makes its object an element that takes presses.
class PointerHandler {
 public:
  virtual ~PointerHandler() = default;
  virtual void OnPointerDown(const PointerEvent& event) {}
  virtual void OnPointerUp(const PointerEvent& event) {}
  virtual void OnBeginDrag(const PointerEvent& event) {}
  virtual void OnDrag(const PointerEvent& event) {}
  virtual void OnEndDrag(const PointerEvent& event) {}
};

// The top-most element that takes a press at the point; null when the UI takes none there.
GameObject* HitTestUi(World& world, Vec2 pixels);
// The root canvases a press can reach, topmost first: what HitTestUi searches. Finding them
// walks the whole scene, so a caller that tests many points while nothing changes (a bot
// looking over its buttons between two frames) takes the list once and passes it here.
std::vector<Canvas*> CanvasesTopFirst(World& world);
GameObject* HitTestUi(const std::vector<Canvas*>& canvasesTopFirst, Vec2 pixels);
// The button a press on `element` goes to: the nearest Button on it or above it.
Button* ButtonFor(const GameObject& element);

class UiPointer final : public WorldSystem {
 public:
  static constexpr float kDragThreshold = 10.f;  // pixels

  explicit UiPointer(World& world);
  static UiPointer& Of(World& world) { return world.System<UiPointer>(); }

  // The current press began over an element; still true in the frame of its release.
  bool pointerOverUi() const { return overUi_; }
  // The element the current press went down on (null when none or gone).
  GameObject* pressedObject() const { return pressed_.get(); }
  bool dragging() const { return dragging_; }
  // Clicks made through the pointer so far, for tests and dumps.
  int clickCount() const { return clicks_; }
  // Every canvas that has woken and is not destroyed yet, in the order they woke: what hit
  // testing searches, instead of the whole scene.
  const std::vector<Canvas*>& canvases() const { return canvases_; }
  void Join(Canvas& canvas);
  void Leave(Canvas& canvas);

  void OnInput() override;

 private:
  PointerHandler* Receiver() const;
  void Deliver(void (PointerHandler::*event)(const PointerEvent&), const char* what, Vec2 position);
  void Press(Vec2 position);
  void Move(Vec2 position);
  void Release(Vec2 position);

  World& world_;
  Ref<GameObject> pressed_;
  Ref<Component> receiver_;  // the component that is the PointerHandler of this press
  Ref<Button> button_;
  bool pressing_ = false;
  bool overUi_ = false;
  bool dragging_ = false;
  Vec2 pressPosition_{0.f, 0.f};
  Vec2 lastPosition_{0.f, 0.f};
  int clicks_ = 0;
  std::vector<Canvas*> canvases_;
};

}  // namespace engine
