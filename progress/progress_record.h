#pragma once
// ProgressRecord: the component that owns the one GameData record of the app run. The scene
// makes one and points every behaviour's `gameData` (or `data`) field at it, so all of them
// read and change the same record, and the save file writes that record whole.
// So far it only holds the record; the scene fills it from the authored fresh-install record.
#include "engine/core/component.h"
#include "progress/game_data.h"

class ProgressRecord : public engine::Component {
 public:
  GameData record;
};
