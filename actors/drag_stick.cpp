/*
 * Turns pointer drags into a two-axis input and that input into movement. Drag events write
 * PointPosition, the stick's Update publishes it as Horizontal and Vertical, and the mover reads
 * those in its own Update, so depending on update order a drag can act one frame later. Distances
 * are in screen pixels until PlaceKnob converts them to an anchored position.
 */
#include "actors/drag_stick.h"

#include <cmath>
#include <optional>

#include <glm/geometric.hpp>

#include "engine/core/fields.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"

namespace {

// The base's pivot on the screen and its free half-range per axis, in pixels.
struct StickFrame {
  engine::Vec2 base;
  engine::Vec2 halfRange;
};

std::optional<StickFrame> FrameOf(const engine::RectTransform* base, const engine::RectTransform* knob) {
  if (!base || !knob) return std::nullopt;
  const auto baseRect = engine::ScreenRect(base->gameObject());
  const auto knobRect = engine::ScreenRect(knob->gameObject());
  if (!baseRect || !knobRect) return std::nullopt;
  // The pivot is a fraction of the rectangle. A base starting at x = 100, 200 wide with pivot 0.5,
  // has its pivot at 200; with a knob 80 wide the half-range is (200 - 80) / 2 = 60.
  return StickFrame{baseRect->min + base->pivot * baseRect->size(), (baseRect->size() - knobRect->size()) / 2.f};
}

void PlaceKnob(engine::RectTransform& knob, engine::Vec2 pixels) {
  if (auto at = engine::AnchoredPositionAt(knob.gameObject(), pixels)) knob.setAnchoredPosition(*at);
}

}  // namespace

void MobileInputController::OnDrag(const engine::PointerEvent& event) {
  const auto frame = FrameOf(StickBG.get(), JoyStick.get());
  if (!frame) return;
  const engine::Vec2 h = frame->halfRange;
  // A base no larger than its knob has no range: the stick reads as centred on that axis.
  auto share = [](float along, float range) { return range > 0.f ? along / range : 0.f; };
  PointPosition = {share(event.position.x - frame->base.x, h.x), share(event.position.y - frame->base.y, h.y)};
  // A corner pull of (1, 1) becomes about (0.71, 0.71), so diagonals are no faster than straight
  // moves.
  if (glm::length(PointPosition) > 1.f) PointPosition = glm::normalize(PointPosition);
  // With half-range 60 and offset 2, a full push to the right puts the knob 120 pixels from the
  // pivot.
  PlaceKnob(*JoyStick, frame->base + PointPosition * h * offset);
}

void MobileInputController::OnEndDrag(const engine::PointerEvent&) {
  // Cleared before the rectangles are measured, so releasing the stick zeroes the input even when
  // the knob cannot be placed.
  PointPosition = {0.f, 0.f};
  if (const auto frame = FrameOf(StickBG.get(), JoyStick.get())) PlaceKnob(*JoyStick, frame->base);
}

void MobileInputController::Update() {
  Horizontal = PointPosition.x;
  Vertical = PointPosition.y;
}

const engine::FieldTable* MobileInputController::fields() const {
  using M = MobileInputController;
  static const engine::FieldTable table = engine::FieldTable::Of<M>()
      .Add("StickBG", &M::StickBG)
      .Add("JoyStick", &M::JoyStick)
      .Add("Horizontal", &M::Horizontal)
      .Add("Vertical", &M::Vertical)
      .Add("offset", &M::offset);
  return &table;
}

void MoveCharacter::Update() {
  if (!joyStick) return;
  const float h = joyStick->Horizontal, v = joyStick->Vertical;
  const engine::Vec3 forward(0.f, 0.f, 1.f), right(1.f, 0.f, 0.f);
  if (controller) controller->Move((forward * v + right * h) * world().time().deltaTime() * speed);
  // The factor turns radians into degrees. Passing h first measures the angle from world forward:
  // h = 1, v = 0 gives 90, and h = 0, v = -1 gives 180.
  transform().setRotation(engine::QuatFromEuler({0.f, std::atan2(h, v) * 57.29578f, 0.f}));
}

const engine::FieldTable* MoveCharacter::fields() const {
  using M = MoveCharacter;
  static const engine::FieldTable table = engine::FieldTable::Of<M>()
      .Add("speed", &M::speed)
      .Add("controller", &M::controller)
      .Add("joyStick", &M::joyStick);
  return &table;
}
