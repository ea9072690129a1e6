/*
 * Starts and stops the second seeker's agent and keeps the static pointer to it. Starting sets up
 * the agent before it looks for the level, so when only the level is absent the seeker still
 * walks, with its former bounds.
 */
#include "actors/enemy_ai_player.h"

#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/nav/nav_mesh.h"
#include "engine/nav/nav_mesh_agent.h"
#include "levels/level_set.h"

void EnemyAiPlayer::RegisterInstance() {
  Instanc = this;
  world().ClearOnTeardown(Instanc);
}

void EnemyAiPlayer::OnDestroy() {
  // A seeker that started later may already hold the pointer, and must keep it.
  if (Instanc == this) Instanc = nullptr;
}

void EnemyAiPlayer::AgentAi() {
  if (!gameObject().activeInHierarchy()) return;
  // Tagged before the agent is checked, so the tag holds even when the set-up fails.
  gameObject().setTag("Enemy");
  // A failed navigation set-up is logged, and the bounds are then left as they were.
  if (!agent) {
    engine::Log::Error("EnemyAiPlayer.Agent on '" + name() + "': no navigation agent");
    return;
  }
  agent->autoTraverseOffMeshLink = true;
  agent->autoRepath = true;
  agent->areaMask = engine::NavAreas::GetAreaFromName("Everything");
  agent->setEnabled(true);
  agent->isStopped = false;
  agent->speed = static_cast<float>(speed);
  if (!LevelSet::instance) {
    engine::Log::Error("EnemyAiPlayer.Agent on '" + name() + "': no LevelSet to take the bounds from");
    return;
  }
  CopyBounds();
}

void EnemyAiPlayer::NVmeshOnOffEnemy() {
  if (!agent) return;
  agent->isStopped = true;
  agent->setEnabled(false);
  agent->speed = 0.f;
}
