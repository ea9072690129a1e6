#include "actors/ai_manager.h"

#include "engine/nav/nav_mesh_agent.h"
#include "game/game_manager.h"
#include "game/object_ops.h"
#include "progress/progress_record.h"
#include "sdk/event_manager.h"

namespace {

constexpr ClientEventType kHeard[] = {ClientEventType::ShowAI, ClientEventType::GameOver, ClientEventType::ShowDoubleAI};
// With the point at (10, 0, 5) the main seeker stands at (13, 0, 8) and the copy at (10, 0, 5).
const engine::Vec3 kBesidePoint(3.f, 0.f, 3.f);  // where the main seeker of a set stands from its point

// Puts `seeker` at `at`, shows it and lets it walk.
void Place(const AIManager::ObjectRef& seeker, engine::Vec3 at) {
  // An unassigned scene reference is skipped, so one missing object does not keep the other from
  // being placed.
  if (!seeker) return;
  // The position is written before the object and its agent are switched on, so navigation starts
  // from the new place.
  seeker->transform().setPosition(at);
  seeker->SetActive(true);
  if (auto* agent = seeker->GetComponent<engine::NavMeshAgent>()) agent->setEnabled(true);
}

}  // namespace

void AIManager::Awake() {
  ops::SetActiveAll({ObjAI1, ObjAI2, ObjAI1_2, ObjAI2_2}, false);
  for (ClientEventType type : kHeard) EventManager::Instance()->RegisterClientEventListener(type, this);
}

void AIManager::OnDestroy() {
  for (ClientEventType type : kHeard) EventManager::Instance()->UnRegisterClientEventListener(type, this);
}

void AIManager::OnClientEventHandler(ClientEventType type, const ClientEventArgs&) {
  if (type == ClientEventType::GameOver) {
    // Every extra seeker leaves with the match it joined, the second copies too: one left
    // standing would hunt in the next match, whatever its tip panel said.
    ops::SetActiveAll({ObjAI1, ObjAI2, ObjAI1_2, ObjAI2_2}, false);
    return;
  }
  if (type != ClientEventType::ShowAI && type != ClientEventType::ShowDoubleAI) return;
  // The bonus level has no opponents: the hide panel's two seekers do not join it.
  const GameManagerH* gm = GameManagerH::instanc;
  if (type == ClientEventType::ShowDoubleAI && gm && gm->Is_BonesLevel) return;

  // The second set goes with any seeker character but the first.
  const bool second = data && data->record.Enemy_No != 0;
  const ObjectRef& main = second ? ObjAI2 : ObjAI1;
  const ObjectRef& copy = second ? ObjAI2_2 : ObjAI1_2;
  const ObjectRef& point = second ? Pos2 : Pos1;
  const engine::Vec3 at = point ? point->transform().position() : engine::Vec3(0.f);
  Place(main, at + kBesidePoint);
  if (type == ClientEventType::ShowDoubleAI) Place(copy, at);
}

const engine::FieldTable* AIManager::fields() const {
  static const engine::FieldTable table = engine::FieldTable::Of<AIManager>()
      .Add("ObjAI1", &AIManager::ObjAI1)
      .Add("ObjAI2", &AIManager::ObjAI2)
      .Add("ObjAI1_2", &AIManager::ObjAI1_2)
      .Add("ObjAI2_2", &AIManager::ObjAI2_2)
      .Add("Pos1", &AIManager::Pos1)
      .Add("Pos2", &AIManager::Pos2)
      .Add("data", &AIManager::data);
  return &table;
}
