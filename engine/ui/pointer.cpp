// The UI pointer: turns the primary pointer into presses on elements, pointer events and
// button clicks at frame step 1.
#include <algorithm>
#include <string>

#include "engine/core/game_object.h"
#include "engine/input/input.h"
#include "engine/ui/ui.h"

namespace engine {
namespace {

// The nearest component on the object or above it that handles pointer events now.
Component* NearestHandler(const GameObject& element) {
  for (const Transform* t = &element.transform(); t; t = t->parent()) {
    for (const auto& c : t->gameObject().components()) {
      // A disabled handler is passed over rather than ending the search, so an enabled one further
      // up can get the press.
      if (c->isDestroying() || !dynamic_cast<PointerHandler*>(c.get())) continue;
      const auto* b = dynamic_cast<const Behaviour*>(c.get());
      if (!b || b->enabled()) return c.get();
    }
  }
  return nullptr;
}

}  // namespace

UiPointer::UiPointer(World& world) : world_(world) {
  // Made first, so Input samples the pointer before this system reads it in each frame.
  Input::Of(world);
}

void UiPointer::Join(Canvas& canvas) {
  if (std::find(canvases_.begin(), canvases_.end(), &canvas) == canvases_.end()) canvases_.push_back(&canvas);
}

void UiPointer::Leave(Canvas& canvas) { std::erase(canvases_, &canvas); }

void UiPointer::OnInput() {
  const Input& input = Input::Of(world_);
  // Cleared at the start of the next frame rather than in Release, so pointerOverUi() and
  // pressedObject() still answer in the frame of the release.
  if (!pressing_) {
    overUi_ = false;
    pressed_ = nullptr;
  }
  if (input.pointerWentDown()) {
    Press(input.pointerPosition());
  } else if (pressing_) {
    Move(input.pointerPosition());
    // The pointerHeld() test also ends a press whose release was not seen here, such as one that
    // went down and up within a single frame.
    if (input.pointerWentUp() || !input.pointerHeld()) Release(input.pointerPosition());
  }
}

// Checked again before every event, because an earlier handler may have disabled, deactivated or
// destroyed the receiver.
PointerHandler* UiPointer::Receiver() const {
  Component* c = receiver_.get();
  if (!c || c->isDestroying()) return nullptr;
  if (auto* b = dynamic_cast<Behaviour*>(c); b && !b->isActiveAndEnabled()) return nullptr;
  if (!c->gameObject().activeInHierarchy()) return nullptr;
  return dynamic_cast<PointerHandler*>(c);
}

void UiPointer::Deliver(void (PointerHandler::*event)(const PointerEvent&), const char* what, Vec2 position) {
  PointerHandler* handler = Receiver();
  if (!handler) return;
  // The delta is zero for OnPointerDown, since Press sets lastPosition_ first, and for the release
  // events, since Move has just run with the same position.
  const PointerEvent e{position, pressPosition_, position - lastPosition_};
  Component* c = receiver_.get();
  World::Guarded([&] { (handler->*event)(e); },
                 [&] { return std::string(what) + " of " + c->typeName() + " on '" + c->name() + "'"; });
}

void UiPointer::Press(Vec2 position) {
  pressing_ = true;
  dragging_ = false;
  pressPosition_ = lastPosition_ = position;
  GameObject* hit = HitTestUi(world_, position);
  pressed_ = hit;
  overUi_ = hit != nullptr;
  receiver_ = hit ? NearestHandler(*hit) : nullptr;
  button_ = hit ? ButtonFor(*hit) : nullptr;
  Deliver(&PointerHandler::OnPointerDown, "OnPointerDown", position);
}

void UiPointer::Move(Vec2 position) {
  const Vec2 fromPress = position - pressPosition_;
  // Squared lengths avoid a square root: a move of (6, 8) gives 36 + 64 = 100, which just reaches
  // the 10 pixel threshold.
  if (!dragging_ && fromPress.x * fromPress.x + fromPress.y * fromPress.y >= kDragThreshold * kDragThreshold) {
    dragging_ = true;
    Deliver(&PointerHandler::OnBeginDrag, "OnBeginDrag", position);
  }
  if (dragging_ && position != lastPosition_) Deliver(&PointerHandler::OnDrag, "OnDrag", position);
  lastPosition_ = position;
}

// The hit test runs after OnPointerUp, so whatever that handler hides or moves counts for the
// click. Dragging does not cancel a click as long as the pointer comes up over the same button.
void UiPointer::Release(Vec2 position) {
  Deliver(&PointerHandler::OnPointerUp, "OnPointerUp", position);
  if (Button* pressedButton = button_.get()) {
    GameObject* hit = HitTestUi(world_, position);
    if (hit && ButtonFor(*hit) == pressedButton && pressedButton->Click()) ++clicks_;
  }
  if (dragging_) Deliver(&PointerHandler::OnEndDrag, "OnEndDrag", position);
  pressing_ = false;
  dragging_ = false;
  button_ = nullptr;
  receiver_ = nullptr;
}

}  // namespace engine
