/*
 * Polls Space each frame for the full wipe, which is left to SaveAndLoad, while Reset zeroes the
 * balance itself in the record and in the stored settings.
 */
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/storage/storage.h"
#include "progress/save_and_load.h"
#include "progress/stored_keys.h"

void ResetGameData::Update() {
  if (!engine::Input::Of(world()).KeyWentDown("Space")) return;
  if (SaveAndLoad::instance) SaveAndLoad::instance->ClearData();
}

void ResetGameData::Reset() {
  if (gamedata) gamedata->Money = 0;
  if (engine::StoredSettings* settings = world().settings()) {
    settings->SetInt(StoredKeys::Coin, 0);
    settings->Save();
  }
}
