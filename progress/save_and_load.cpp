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
  // A later duplicate never held the pointer, so destroying it must leave the first one in place.
  if (instance == this) instance = nullptr;
}

std::string SaveAndLoad::SavePath() const {
  const std::string& folder = world().app().persistentDataPath();
  return folder.empty() || keepingUnreadable_ ? std::string() : SaveFilePath(folder);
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
  bool missing = false;
  std::string fitted;
  std::optional<std::string> why = ReadSave(path, missing, fitted);
  if (missing) return;
  if (!why) {
    // The file keeps those values until the next save; the later reads of the run stay quiet.
    if (!fitted.empty() && fitted != fittedReported_)
      engine::Log::Warning("save file " + path +
                           " holds values the game cannot use; loaded with them brought into range (" +
                           fitted + ")");
    fittedReported_ = fitted;
    return;
  }
  // Kept aside before any later save replaces it, so our own reader never costs a player
  // their progress.
  if (std::optional<std::string> copy = engine::SetAsideUnreadable(path)) {
    engine::Log::Warning("save file " + path + " is unreadable (" + *why + "); set aside as " +
                         *copy + "; keeping the progress in memory");
    return;
  }
  keepingUnreadable_ = true;
  engine::Log::Error("save file " + path + " is unreadable (" + *why +
                     ") and could not be set aside; it is kept as it is and no save replaces it; "
                     "keeping the progress in memory");
}

std::optional<std::string> SaveAndLoad::ReadSave(const std::string& path, bool& missing,
                                                 std::string& fitted) {
  try {
    engine::RemoveLeftoverTemporaries(path);  // from a run that died while saving
    engine::FileRead read = engine::ReadWholeFile(path);
    missing = read.status == engine::FileRead::Status::Missing;
    if (missing) return std::nullopt;
    return read.ok() ? ApplySaveFile(read.bytes, *gameData, &fitted) : read.error;
  } catch (const std::exception& e) {
    return std::string("reading failed: ") + e.what();
  } catch (...) {
    return std::string("reading failed");
  }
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
