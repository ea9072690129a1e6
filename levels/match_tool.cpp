/*
 * Keeps a persistent counter in the current world's settings, raised by reading the old value and
 * writing it back plus one.
 */
#include "levels/match_tool.h"

#include "engine/core/world.h"
#include "game/settings_store.h"
#include "progress/stored_keys.h"

void MatchTool::SetLevelCount() {
  engine::World* world = engine::World::Current();
  if (!world) return;
  engine::StoredSettings& settings = SettingsOf(*world);
  settings.SetInt(StoredKeys::LevelCount, GetLevelCount() + 1);
  settings.Save();
}

std::int32_t MatchTool::GetLevelCount() {
  engine::World* world = engine::World::Current();
  // A key not yet written reads as 0, so the first SetLevelCount stores 1.
  return world ? SettingsOf(*world).GetInt(StoredKeys::LevelCount, 0) : 0;
}
