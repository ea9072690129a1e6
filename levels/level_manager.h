#pragma once
// LevelManagerH: shows the one layout of the ten that the game manager's level slot
// `LevelNo` selects. There is no random choice: entry i of `LvelSelect` is slot i + 1.
//
// - Instance is assigned in Start, unconditionally (the last one to start wins). The game
//   manager's start-up, which also runs in Start, calls it, so this behaviour sorts first
//   (GameManagerH::kSingletonsFirst).
// - A slot outside 1..10 (slot 11 is reachable by skipping a lost level 10) changes nothing:
//   the layout shown before stays.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/fields.h"
#include "engine/core/game_object.h"

class LevelManagerH : public engine::Behaviour {
 public:
  static inline LevelManagerH* Instance = nullptr;

  std::vector<engine::Ref<engine::GameObject>> LvelSelect;  // (scene) the ten layouts

  int executionOrder() const override;
  void Start() override;
  void OnDestroy() override;

  void LvelOpen();
  void LevelGanrat_Rendom();

  const engine::FieldTable* fields() const override;
};
