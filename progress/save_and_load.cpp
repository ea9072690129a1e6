#include "progress/save_and_load.h"

#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/storage/storage.h"
#include "progress/stored_keys.h"

void SaveAndLoad::Awake() {
  if (instance) return;
  instance = this;
  world().ClearOnTeardown(instance);
  LoadData();
}

void SaveAndLoad::OnDestroy() {
  if (instance == this) instance = nullptr;
}

std::string SaveAndLoad::SavePath() const {
  const std::string& folder = world().app().persistentDataPath();
  return folder.empty() ? std::string() : SaveFilePath(folder);
}

void SaveAndLoad::SaveData() {
  std::string path = SavePath();
  if (!gameData || path.empty()) return;
  // Start-up reads the level, coins and keys from the stored settings after the file, so the
  // stored values win. Written only at quit they would be older than this save after a kill.
  // Written first (each file atomically), they are never older than the save file on disk,
  // whenever the process dies.
  if (engine::StoredSettings* settings = world().settings()) settings->Save();
  writer_.Write(path, EncodeSaveFile(*gameData));  // a failure is logged there, once
}

void SaveAndLoad::LoadData() {
  std::string path = SavePath();
  if (!gameData || path.empty()) return;
  engine::RemoveLeftoverTemporaries(path);  // from a run that died while saving
  engine::FileRead read = engine::ReadWholeFile(path);
  if (read.status == engine::FileRead::Status::Missing) return;
  std::optional<std::string> why = read.ok() ? ApplySaveFile(read.bytes, *gameData) : read.error;
  if (!why) return;
  // Kept aside before any later save replaces it, so our own reader never costs a player
  // their progress.
  std::string aside = engine::SetAsideUnreadable(path)
                          ? "set aside as " + engine::UnreadablePath(path)
                          : "could not be set aside";
  engine::Log::Warning("save file " + path + " is unreadable (" + *why + "); " + aside +
                       "; keeping the progress in memory");
}

void SaveAndLoad::ClearData() {
  std::string path = SavePath();
  if (path.empty() || !engine::FileExists(path)) return;
  engine::DeleteFile(path);
  if (engine::StoredSettings* settings = world().settings()) {
    settings->DeleteAll();
    settings->Save();
  }
  InitData();
}

void SaveAndLoad::InitData() {
  if (gameData) ApplyResetValues(*gameData);
}
