/*
 * Holds the table of level tasks and judges the current one. TaskApply copies one entry into the
 * two target fields, and TaskChack compares those with the game manager's counters, so TaskApply
 * has to run first for each level. The table itself comes in and goes out as JSON text through one
 * field description.
 */
#include "levels/level_task_manager.h"

#include <cstddef>

#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/storage/record_json.h"
#include "game/game_manager.h"
#include "progress/progress_record.h"

namespace {

// The description is built once, on first use. The inner one, for a single entry, has to be
// complete before the list that takes it is described.
const engine::RecordFields<LevelTaskManager::TaskList>& TaskFields() {
  static const engine::RecordFields<LevelTaskManager::TaskList> fields = [] {
    using Data = LevelTaskManager::TaskList::Data;
    engine::RecordFields<Data> entry;
    entry.Int("Coin_Collect", &Data::Coin_Collect).Int("Save_Player_Count", &Data::Save_Player_Count);
    engine::RecordFields<LevelTaskManager::TaskList> list;
    list.List("Task_Mange", &LevelTaskManager::TaskList::Task_Mange, entry);
    return list;
  }();
  return fields;
}

}  // namespace

void LevelTaskManager::Awake() {
  instance = this;
  world().ClearOnTeardown(instance);
}

void LevelTaskManager::OnDestroy() {
  if (instance == this) instance = nullptr;
}

void LevelTaskManager::TaskApply() {
  GameManagerH* game = GameManagerH::instanc;
  if (!game || !game->gameData) return;
  // Widened before subtracting, so even the smallest level number cannot overflow. Level 1 gives
  // index 0; level 0 gives -1 and is turned away below.
  const long long i = static_cast<long long>(game->gameData->record.LevelNoMain) - 1;
  if (i < 0 || i >= static_cast<long long>(Task.Task_Mange.size())) return;
  const TaskList::Data& task = Task.Task_Mange[static_cast<std::size_t>(i)];
  Current_Task_Coin = task.Coin_Collect;
  Save_Count = task.Save_Player_Count;
}

void LevelTaskManager::TaskChack() {
  GameManagerH* game = GameManagerH::instanc;
  // Once true, the flag is not reset here, so later changes to the counters cannot undo a
  // completed task.
  if (!game || Task_Is_Complete) return;
  if (game->wincoin == Current_Task_Coin && game->SaveCount == Save_Count) Task_Is_Complete = true;
}

std::string LevelTaskManager::TaskJson() const { return engine::ToJsonText(TaskFields(), Task); }

bool LevelTaskManager::SetTaskJson(const std::string& text) {
  if (auto error = engine::ApplyJsonText(TaskFields(), text, Task)) {
    engine::Log::Error("LevelTaskManager: task table not read (" + *error + ")");
    return false;
  }
  return true;
}

const engine::FieldTable* LevelTaskManager::fields() const {
  using L = LevelTaskManager;
  // The table is a nested list, so it is exposed as text through a getter and a setter. The setter
  // drops the result of SetTaskJson, which has already logged a failure.
  static const engine::FieldTable table = engine::FieldTable::Of<L>()
      .Add("Task_Is_Complete", &L::Task_Is_Complete)
      .AddProperty(
          "Task", [](const L& l) { return l.TaskJson(); },
          [](L& l, const std::string& text) { l.SetTaskJson(text); })
      .Add("Current_Task_Coin", &L::Current_Task_Coin)
      .Add("Save_Count", &L::Save_Count);
  return &table;
}
