#pragma once
// SaveAndLoad: writes the shared GameData to the save file and reads it back.
//
// - instance is the first SaveAndLoad created in the app run; a later one does nothing at all
//   (it neither replaces instance nor reads the file). The first one loads the file in Awake.
// - The file is the data folder path with "Nookery.txt" appended (SaveFilePath). A world
//   without a data folder path keeps progress in memory: saving and loading then do nothing.
// - SaveData writes atomically: a crash leaves the previous save or the new one. A failed
//   write logs one error line and keeps the previous file. Every save also writes the stored
//   settings first (when they changed), so the stored level, coins and keys are never older
//   than it.
// - LoadData applies the file over the record. A record with values the game never writes is
//   loaded with them brought into range (FitLoadedGameData) and one warning line per run. A file
//   that cannot be read as a record, for whatever reason (an exception included), changes
//   nothing in memory and is set aside before any save can replace it: to
//   "<save file>.unreadable", later ones to "<save file>.unreadable.2" and on (SetAsideUnreadable),
//   with one warning line. If it cannot be set aside, it is kept as it is: from then on the run
//   keeps its progress in memory and never writes over it (one error line says so).
// - ClearData, only when the file exists: deletes it, deletes every stored setting, flushes the
//   store, and writes the reset values into the record (it does not write a new file).
//
// ResetGameData: a developer tool that wipes progress. The Space key calls
// SaveAndLoad::instance->ClearData(); Reset() (for a button) sets Money and "Coin" to 0 and
// flushes the store without touching the file. It belongs in developer scenes only.
#include <optional>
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

  // Where the save file is; empty when the world keeps progress in memory, and once a save
  // that could not be read nor set aside is being kept.
  std::string SavePath() const;

 private:
  void InitData();
  // Reads the file over the record; the reason when it could not be read as a record.
  std::optional<std::string> ReadSave(const std::string& path, bool& missing, std::string& fitted);

  bool keepingUnreadable_ = false;  // the save on disk could not be read nor set aside
  std::string fittedReported_;      // the values last reported as brought into range

  engine::RepeatedWriter writer_;  // a folder that stops taking writes is reported once
};

class ResetGameData : public engine::Behaviour {
 public:
  GameData* gamedata = nullptr;  // the shared record; the scene sets it

  void Update() override;
  void Reset();
};
