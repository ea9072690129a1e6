/*
 * Maps pointer events on the stick to the base's place and visibility and to the `joyin` flags
 * that let characters respond. Each handler adds its own step around the engine stick's handling.
 * OnDrag latches `dragged_`, and LateUpdate uses it to put the hint away.
 */
#include "actors/floating_joystick.h"

#include "actors/enenmy.h"
#include "actors/player.h"
#include "engine/core/game_object.h"
#include "game/game_manager.h"

void FloatingJoystick::Start() { engine::Joystick::Start(); }

void FloatingJoystick::OnPointerDown(const engine::PointerEvent& event) {
  if (engine::RectTransform* base = background.get()) {
    // Moved before it is shown, so the base does not appear at the previous touch. If the position
    // cannot be converted, it keeps its last place.
    if (auto at = engine::AnchoredPositionAt(base->gameObject(), event.position)) base->setAnchoredPosition(*at);
    base->gameObject().SetActive(true);
  }
  SetJoyin(true);
  engine::Joystick::OnPointerDown(event);
}

void FloatingJoystick::OnDrag(const engine::PointerEvent& event) {
  engine::Joystick::OnDrag(event);
  // Read after the base class has taken the drag, so the length belongs to this event.
  if (Magnitude() > 0.f) dragged_ = true;
}

// After the frame's routines, so a match intro that shows the hint again is undone before
// anything is drawn.
void FloatingJoystick::LateUpdate() {
  // Nothing here clears the latch, so every later frame hides the hint if it is active.
  if (!dragged_) return;
  if (engine::GameObject* bar = hint.get(); bar && bar->activeSelf()) bar->SetActive(false);
}

void FloatingJoystick::OnPointerUp(const engine::PointerEvent& event) {
  BackGaroundOff();
  SetJoyin(false);
  engine::Joystick::OnPointerUp(event);
}

void FloatingJoystick::BackGaroundOn() {
  if (!isPressed()) return;
  if (engine::RectTransform* base = background.get()) base->gameObject().SetActive(true);
}

void FloatingJoystick::BackGaroundOff() {
  if (engine::RectTransform* base = background.get()) base->gameObject().SetActive(false);
}

void FloatingJoystick::SetJoyin(bool held) {
  if (Player::instanc) Player::instanc->joyin = held;
  // The seeker is looked up on each call, so a changed Enemy_Player is followed. A missing link
  // skips only the seeker's flag.
  if (GameManagerH* gm = GameManagerH::instanc)
    if (engine::GameObject* seeker = gm->Enemy_Player.get())
      if (Enenmy* enemy = seeker->GetComponent<Enenmy>()) enemy->joyin = held;
}

// The table is built on the first call and shared by all instances. The casts present inherited
// members as members of this type.
const engine::FieldTable* FloatingJoystick::fields() const {
  using J = FloatingJoystick;
  using Base = engine::Joystick;
  // The stick's own fields, listed under this type so a scene sets them by the same names.
  static const engine::FieldTable table = engine::FieldTable::Of<J>()
      .Add("background", static_cast<engine::Ref<engine::RectTransform> J::*>(&Base::background))
      .Add("handle", static_cast<engine::Ref<engine::RectTransform> J::*>(&Base::handle))
      .Add("handleRange", static_cast<float J::*>(&Base::handleRange))
      .Add("deadZone", static_cast<float J::*>(&Base::deadZone))
      .Add("hint", &J::hint)
      .AddGetter("Horizontal", [](const J& j) { return j.Horizontal(); })
      .AddGetter("Vertical", [](const J& j) { return j.Vertical(); })
      .AddGetter("Magnitude", [](const J& j) { return j.Magnitude(); })
      .AddGetter("isPressed", [](const J& j) { return j.isPressed(); });
  return &table;
}
