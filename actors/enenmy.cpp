/*
 * Supplies the main seeker's own parts of the shared Seeker behaviour: its static pointer, its
 * attack animation and its agent shutdown.
 */
#include "actors/enenmy.h"

#include "engine/animation/animator.h"
#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/nav/nav_mesh_agent.h"

void Enenmy::RegisterInstance() {
  Instanc = this;
  world().ClearOnTeardown(Instanc);
}

void Enenmy::OnDestroy() {
  if (Instanc == this) Instanc = nullptr;
}

void Enenmy::PlayAttack() {
  if (anim) anim->SetTrigger("WalkAndAtteck");
}

void Enenmy::NVmeshOnOffEnemy() {
  if (!agent) {
    engine::Log::Error("Enenmy.NVmeshOnOffEnemy on '" + name() + "': no navigation agent");
    return;
  }
  // An agent that is already off keeps its speed, because this returns before the write.
  if (!agent->enabled()) return;
  agent->setEnabled(false);
  agent->speed = 0.f;
}
