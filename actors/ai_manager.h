#pragma once
// AIManager: places the extra AI seekers that the level tip panels offer, on the client event
// bus: one on ShowAI, two on ShowDoubleAI; GameOver, which ends every match, withdraws all
// four. On the bonus level (no opponents) ShowDoubleAI places nobody. The set used follows
// the selected seeker character (`data`'s Enemy_No): the first set for character 0, the
// second for any other.
#include "engine/core/component.h"
#include "engine/core/fields.h"
#include "engine/core/game_object.h"
#include "sdk/client_event.h"

class ProgressRecord;

class AIManager : public engine::Behaviour, public IClientEventListener {
 public:
  using ObjectRef = engine::Ref<engine::GameObject>;

  ObjectRef ObjAI1, ObjAI2;      // (scene) the extra seekers of the two sets
  ObjectRef ObjAI1_2, ObjAI2_2;  // (scene) their second copies
  ObjectRef Pos1, Pos2;          // (scene) where each set is placed
  engine::Ref<ProgressRecord> data;           // (scene) the game's record

  void Awake() override;      // hides the four, registers for ShowAI, GameOver, ShowDoubleAI
  void OnDestroy() override;  // unregisters the same
  void OnClientEventHandler(ClientEventType type, const ClientEventArgs& param) override;

  const engine::FieldTable* fields() const override;
};
