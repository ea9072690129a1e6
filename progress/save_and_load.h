#pragma once
// SaveAndLoad: writes the shared GameData to the save file and reads it back.
//
// - instance is the first SaveAndLoad created in the app run; a later one does nothing at all
//   (it neither replaces instance nor reads the file). The first one loads the file in Awake.
// - The file is the data folder path with "Nookery.txt" appended (SaveFilePath). A world
//   without a data folder path keeps progress in memory: saving and loading then do nothing.
// - SaveData writes atomically: a crash leaves the previous save or the new one. A failed
//   write logs one error line and keeps the previous file. Every save also writes the stored
//   settings (when they changed), so the stored level, coins and keys are never older than it.
// - LoadData applies the file over the record, all or nothing. A file that cannot be read is
//   moved aside to "<save file>.unreadable" (the newest such copy) before any save can replace
//   it, with one warning line; the record in memory stays as it was.
// - ClearData, only when the file exists: deletes it, deletes every stored setting, flushes the
//   store, and writes the reset values into the record (it does not write a new file).
//
// ResetGameData: a developer tool that wipes progress. The Space key calls
// SaveAndLoad::instance->ClearData(); Reset() (for a button) sets Money and "Coin" to 0 and
// flushes the store without touching the file. It belongs in developer scenes only.
#include <string>

#include "engine/core/component.h"
#include "engine/storage/storage.h"
#include "progress/game_data.h"

class SaveAndLoad : public engine::Behaviour {
 public:
  static inline SaveAndLoad* instance = nullptr;

  GameData* gameData = nullptr;  // the shared record; the scene sets it

  void Awake() override;
  void OnDestroy() override;

  void SaveData();
  void LoadData();
  void ClearData();

  // Where the save file is; empty when the world keeps progress in memory.
  std::string SavePath() const;

 private:
  void InitData();

  engine::RepeatedWriter writer_;  // a folder that stops taking writes is reported once
};

class ResetGameData : public engine::Behaviour {
 public:
  GameData* gamedata = nullptr;  // the shared record; the scene sets it

  void Update() override;
  void Reset();
};
