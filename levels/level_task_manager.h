#pragma once
// LevelTaskManager: the level task, coins to collect and hiders to bring back, per main
// level. Entry i of Task.Task_Mange is the task of main level i + 1.
//
// - instance is assigned at creation, unconditionally.
// - TaskApply loads the current main level's task; a main level beyond the table leaves the
//   previous values.
// - TaskChack needs both targets met exactly (equality, not "at least").
// - The scene sets the table through the field "Task", a JSON text of the record
//   {"Task_Mange":[{"Coin_Collect":n,"Save_Player_Count":n},...]}. A text that does not
//   read leaves the table as it was, with one error line.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/fields.h"

class LevelTaskManager : public engine::Behaviour {
 public:
  struct TaskList {
    struct Data {
      std::int32_t Coin_Collect = 0;
      std::int32_t Save_Player_Count = 0;
    };
    std::vector<Data> Task_Mange;
  };

  static inline LevelTaskManager* instance = nullptr;

  bool Task_Is_Complete = false;
  TaskList Task;                       // (scene)
  std::int32_t Current_Task_Coin = 0;  // coins the current level's task asks for
  std::int32_t Save_Count = 0;         // hiders it asks the player to bring back

  void Awake() override;
  void OnDestroy() override;

  void TaskApply();
  void TaskChack();

  // The table as JSON text, and back; false (and the table unchanged) when it does not read.
  std::string TaskJson() const;
  bool SetTaskJson(const std::string& text);

  const engine::FieldTable* fields() const override;
};
