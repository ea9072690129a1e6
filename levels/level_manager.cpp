/*
 * Switches on the layout that belongs to the current level slot, which it reads from the game
 * manager at each call.
 */
#include "levels/level_manager.h"

#include "engine/core/world.h"
#include "game/game_manager.h"
#include "game/object_ops.h"

int LevelManagerH::executionOrder() const { return GameManagerH::kSingletonsFirst; }

void LevelManagerH::Start() {
  Instance = this;
  world().ClearOnTeardown(Instance);
}

void LevelManagerH::OnDestroy() {
  // Only the registered instance clears the pointer, so destroying an older one leaves its
  // successor in place.
  if (Instance == this) Instance = nullptr;
}

void LevelManagerH::LvelOpen() { LevelGanrat_Rendom(); }

void LevelManagerH::LevelGanrat_Rendom() {
  if (!GameManagerH::instanc) return;
  const std::int32_t slot = GameManagerH::instanc->LevelNo;
  if (slot < 1 || slot > 10) return;
  // Everything goes off first, so the previous layout cannot stay visible: slot 3 ends with entry
  // 2 alone switched on.
  ops::SetActiveAll(LvelSelect, false);
  if (engine::GameObject* layout = ops::At(LvelSelect, slot - 1)) layout->SetActive(true);
}

const engine::FieldTable* LevelManagerH::fields() const {
  static const engine::FieldTable table = engine::FieldTable::Of<LevelManagerH>()
      .Add("LvelSelect", &LevelManagerH::LvelSelect);
  return &table;
}
