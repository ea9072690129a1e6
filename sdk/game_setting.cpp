/*
 * Applies the stored offline switch when the component is created.
 */
#include "sdk/game_setting.h"

#include "engine/storage/storage.h"

void GameSetting::Awake() {
  // A component that fails the singleton check must not touch the app's network state.
  if (!CheckInstance()) return;
  if (engine::StoredSettings* settings = world().settings())
    if (settings->GetInt(kNetworkOffKey, 0) == 1)
      world().app().setInternetReachability(engine::Reachability::NotReachable);
}

const engine::FieldTable* GameSetting::fields() const {
  static const engine::FieldTable table =
      engine::FieldTable::Of<GameSetting>().Add("appChannelType", &GameSetting::appChannelType);
  return &table;
}
