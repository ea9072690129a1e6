/*
 * Forwards an agent's calls to the world's NavSystem, which does the seating, path requests and
 * movement and writes its results into the agent's private fields. `system_` is set only between
 * OnEnable and OnDisable, so each call checks it first and otherwise reports failure, no path or
 * 0. The path queries translate the crowd's target state on demand.
 */
#include "engine/nav/nav_mesh_agent.h"

#include <DetourCrowd.h>

#include "engine/core/fields.h"
#include "engine/core/world.h"
#include "engine/nav/nav_system.h"

namespace engine {

void NavMeshAgent::OnEnable() {
  system_ = &world().System<NavSystem>();
  // Registering only marks the agent for placement; the mesh search waits for the first call or
  // step that needs a seat.
  system_->Register(*this);
}

void NavMeshAgent::OnDisable() {
  // Null here if the NavSystem was destroyed first: its destructor clears this pointer in its
  // registered agents.
  if (system_) system_->Unregister(*this);
  system_ = nullptr;
}

bool NavMeshAgent::SetDestination(Vec3 target) { return system_ && system_->RequestDestination(*this, target); }

void NavMeshAgent::ResetPath() {
  if (system_) system_->ClearPath(*this);
}

bool NavMeshAgent::Warp(Vec3 position) {
  if (!system_) return false;
  return system_->Place(*this, position, true);
}

bool NavMeshAgent::isOnNavMesh() {
  if (!system_) return false;
  // Not const because asking may seat the agent and move its object. A failed search clears the
  // flag, so repeated calls don't search again.
  if (needsPlacement_) system_->Place(*this, transform().position(), false);
  return crowdIndex_ >= 0;
}

// A target still in REQUESTING counts as pending but not as a path; in the two WAITING states both
// queries are true.
bool NavMeshAgent::hasPath() const {
  if (!system_) return false;
  int state = system_->PathState(*this);
  return state == DT_CROWDAGENT_TARGET_VALID || state == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
         state == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
}

bool NavMeshAgent::pathPending() const {
  if (!system_) return false;
  int state = system_->PathState(*this);
  return state == DT_CROWDAGENT_TARGET_REQUESTING || state == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
         state == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
}

float NavMeshAgent::remainingDistance() const {
  if (!system_) return 0.f;
  // The full-path walk is the costly case; it is done at most once per frame and path.
  const long long frame = world().time().frameCount();
  // Placement, a new destination, ClearPath and each step's write-back reset `remainingFrame_` to
  // -1, so a second read in frame 7 is free unless one of these came between.
  if (remainingFrame_ != frame) {
    remainingCache_ = system_->RemainingDistance(*this);
    remainingFrame_ = frame;
  }
  return remainingCache_;
}

const FieldTable* NavMeshAgent::fields() const {
  // Built on the first call and shared by all agents: it holds member pointers, not values.
  static const FieldTable table = FieldTable::Of<NavMeshAgent>()
                                      .Add("speed", &NavMeshAgent::speed)
                                      .Add("acceleration", &NavMeshAgent::acceleration)
                                      .Add("angularSpeed", &NavMeshAgent::angularSpeed)
                                      .Add("stoppingDistance", &NavMeshAgent::stoppingDistance)
                                      .Add("radius", &NavMeshAgent::radius)
                                      .Add("height", &NavMeshAgent::height)
                                      .Add("baseOffset", &NavMeshAgent::baseOffset)
                                      .Add("isStopped", &NavMeshAgent::isStopped)
                                      .Add("autoTraverseOffMeshLink", &NavMeshAgent::autoTraverseOffMeshLink)
                                      .Add("autoRepath", &NavMeshAgent::autoRepath)
                                      .Add("areaMask", &NavMeshAgent::areaMask)
                                      .AddGetter("remainingDistance",
                                                 [](const NavMeshAgent& a) { return a.remainingDistance(); })
                                      .AddGetter("hasPath", [](const NavMeshAgent& a) { return a.hasPath(); });
  return &table;
}

}  // namespace engine
