#pragma once
// TeliPort: a teleport pad. A "Player"-tagged collider whose object is active and that enters
// or stays in the pad's trigger has its object put at `target`'s position, with the log line
// "Pos" (so every frame it stays). When a "Player"-tagged collider leaves, the box collider on
// the pad's own object is enabled again. "Player" is the user's character: the hider in the
// hide role, the seeker in the seek role. A pad without `target` does nothing.
#include "engine/core/component.h"
#include "engine/core/fields.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"

namespace engine {
class Collider;
}

class TeliPort : public engine::Behaviour {
 public:
  engine::Ref<engine::GameObject> target;  // the exit point

  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerStay(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;

  const engine::FieldTable* fields() const override;

 private:
  void Send(engine::Collider& other);
};
