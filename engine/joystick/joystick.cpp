/*
 * Turns pointer events into a stick vector and moves the base and knob to match. A press places
 * and shows the base, then Steer measures the pointer against the base's screen rect; drags repeat
 * only that measurement. Release and disabling share LetGo, and pressed_ keeps it from running
 * without a press.
 */
#include "engine/joystick/joystick.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/core/fields.h"
#include "engine/core/game_object.h"

namespace engine {

void Joystick::Start() {
  if (RectTransform* base = background.get()) base->gameObject().SetActive(false);
}

void Joystick::OnDisable() {
  if (pressed_) LetGo();
}

void Joystick::OnPointerDown(const PointerEvent& event) {
  pressed_ = true;
  if (RectTransform* base = background.get()) {
    // The base must move before Steer runs, because Steer reads its centre from the screen rect.
    if (auto at = AnchoredPositionAt(base->gameObject(), event.position)) base->setAnchoredPosition(*at);
    base->gameObject().SetActive(true);
  }
  Steer(event.position);
}

void Joystick::OnDrag(const PointerEvent& event) {
  if (pressed_) Steer(event.position);
}

void Joystick::OnPointerUp(const PointerEvent& event) {
  if (pressed_) LetGo();
}

void Joystick::Steer(Vec2 pointer) {
  // Cleared first, so the early returns below leave zero input rather than the previous drag's
  // value.
  input_ = Vec2(0.f);
  RectTransform* base = background.get();
  if (!base) return;
  std::optional<UiRect> rect = ScreenRect(base->gameObject());
  if (!rect) return;
  const Vec2 centre = rect->center();
  const Vec2 radius = 0.5f * rect->size();
  // Written as a negated test so that NaN sizes are rejected along with zero ones before the
  // division.
  if (!(radius.x > 0.f && radius.y > 0.f)) return;
  Vec2 v = (pointer - centre) / radius;
  const float length = std::sqrt(v.x * v.x + v.y * v.y);
  if (!std::isfinite(length) || length < deadZone) v = Vec2(0.f);
  else if (length > 1.f) v /= length;
  input_ = v;
  if (RectTransform* knob = handle.get()) {
    const float range = std::isfinite(handleRange) ? handleRange : 1.f;
    Vec2 offset = input_ * radius * range;
    // The knob's edge stops at the base's edge: its centre travels at most the difference
    // of the two radii.
    float travel = std::min(radius.x, radius.y);
    if (std::optional<UiRect> knobRect = ScreenRect(knob->gameObject()))
      travel -= 0.5f * std::max(knobRect->size().x, knobRect->size().y);
    // With a base radius of 100 and a knob 80 wide, travel is 60; a knob larger than the base
    // gives 0 and stays centred.
    travel = std::max(travel, 0.f);
    const float length = std::sqrt(offset.x * offset.x + offset.y * offset.y);
    if (length > travel) offset *= travel / length;
    if (auto at = AnchoredPositionAt(knob->gameObject(), centre + offset)) knob->setAnchoredPosition(*at);
  }
}

float Joystick::Magnitude() const {
  const float length = std::sqrt(input_.x * input_.x + input_.y * input_.y);
  if (!(length > 0.f)) return 0.f;
  // Rescales what lies beyond the dead zone: with deadZone 0.2, a length of 0.6 gives 0.4 / 0.8 =
  // 0.5. A zone of 1 would divide by zero, hence the return below.
  const float zone = std::isfinite(deadZone) ? std::clamp(deadZone, 0.f, 1.f) : 0.f;
  if (zone >= 1.f) return 0.f;
  return std::clamp((length - zone) / (1.f - zone), 0.f, 1.f);
}

void Joystick::LetGo() {
  pressed_ = false;
  input_ = Vec2(0.f);
  if (RectTransform* knob = handle.get()) knob->setAnchoredPosition(Vec2(0.f));
  if (RectTransform* base = background.get()) base->gameObject().SetActive(false);
}

const FieldTable* Joystick::fields() const {
  // Built on the first call and shared by every joystick.
  static const FieldTable table = FieldTable::Of<Joystick>()
      .Add("background", &Joystick::background)
      .Add("handle", &Joystick::handle)
      .Add("handleRange", &Joystick::handleRange)
      .Add("deadZone", &Joystick::deadZone)
      .AddGetter("Horizontal", [](const Joystick& j) { return j.Horizontal(); })
      .AddGetter("Vertical", [](const Joystick& j) { return j.Vertical(); })
      .AddGetter("Magnitude", [](const Joystick& j) { return j.Magnitude(); })
      .AddGetter("isPressed", [](const Joystick& j) { return j.isPressed(); });
  return &table;
}

}  // namespace engine
