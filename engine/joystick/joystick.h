#pragma once
// Joystick: the floating on-screen stick, which appears where the finger goes down.
//
// The component sits on the area object (a UI element: a press anywhere in its rect that no
// element above takes goes to it). On a press it puts its background (the base) with its
// pivot under the finger and shows it; while the pointer is dragged the knob follows the
// finger within the base, and on release the input goes back to zero, the knob to the base's
// centre and the base is hidden. The base is also hidden when the joystick starts and when it
// is disabled or deactivated during a press (which counts as a release).
//
// Input: (finger - base centre) / base half size on the screen, per axis; longer than 1 it is
// cut to length 1, shorter than deadZone it is zero. Horizontal and Vertical are its parts,
// each within -1..1. Both the base and the dead zone are in the canvas's units, so a drag
// means the same on every screen. Magnitude() is how far the drag has gone from the dead
// zone's edge (0) to the base's edge (1). The knob, anchored at the base's centre, is put
// handleRange times the input's share of the base's half size away from the centre, but never
// so far that it leaves the base.
//
// A game's joystick derives from this class and extends OnPointerDown / OnPointerUp, calling
// these versions for the stick's own handling (and Start, calling this one, which hides the
// base).
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/ui/ui.h"

namespace engine {

class Joystick : public Behaviour, public PointerHandler {
 public:
  Ref<RectTransform> background;  // the base: a child of the area
  Ref<RectTransform> handle;      // the knob: a child of the base
  float handleRange = 1.f;
  float deadZone = 0.f;

  float Horizontal() const { return input_.x; }
  float Vertical() const { return input_.y; }
  Vec2 Direction() const { return input_; }
  float Magnitude() const;
  bool isPressed() const { return pressed_; }

  void Start() override;
  void OnDisable() override;
  void OnPointerDown(const PointerEvent& event) override;
  void OnDrag(const PointerEvent& event) override;
  void OnPointerUp(const PointerEvent& event) override;

  const FieldTable* fields() const override;

 private:
  void Steer(Vec2 pointer);
  void LetGo();

  Vec2 input_{0.f, 0.f};
  bool pressed_ = false;
};

}  // namespace engine
