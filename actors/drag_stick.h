#pragma once
// A drag stick and the mover it steers.
//
//   MobileInputController  on the stick's base: a drag sets PointPosition to the pointer's
//                          offset from the base's pivot over the base's free half-range
//                          ((base size - knob size) / 2 per axis, on the screen), cut to
//                          length 1 when longer; the knob goes offset times that far from
//                          the base, so with offset 2 it can stand outside it. The end of a
//                          drag puts the input to zero and the knob back on the base. Every
//                          frame Horizontal and Vertical take PointPosition.
//   MoveCharacter          every frame moves its controller by (world forward x Vertical +
//                          world right x Horizontal) x dt x speed, and turns to face the
//                          stick's direction about world up; a stick at rest turns it back to
//                          no rotation. The axes are the world's, not the camera's.
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/physics/physics.h"
#include "engine/ui/ui.h"

class MobileInputController : public engine::Behaviour, public engine::PointerHandler {
 public:
  engine::Ref<engine::RectTransform> StickBG;   // the stick's base
  engine::Ref<engine::RectTransform> JoyStick;  // the knob
  float Horizontal = 0.f;  // -1..1
  float Vertical = 0.f;    // -1..1
  float offset = 2.f;

  void Update() override;
  engine::Vec2 Coordinate() const { return {Horizontal, Vertical}; }

  void OnBeginDrag(const engine::PointerEvent&) override {}
  void OnDrag(const engine::PointerEvent& event) override;
  void OnEndDrag(const engine::PointerEvent& event) override;
  void OnPointerDown(const engine::PointerEvent&) override {}
  void OnPointerUp(const engine::PointerEvent&) override {}

  const engine::FieldTable* fields() const override;

 private:
  engine::Vec2 PointPosition{0.f, 0.f};
};

class MoveCharacter : public engine::Behaviour {
 public:
  float speed = 5.f;
  engine::Ref<engine::CharacterController> controller;
  engine::Ref<MobileInputController> joyStick;

  void Update() override;
  const engine::FieldTable* fields() const override;
};
