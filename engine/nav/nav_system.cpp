#include "engine/nav/nav_system.h"

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "engine/core/game_object.h"
#include "engine/log/log.h"
#include "engine/nav/nav_mesh_agent.h"

namespace engine {
namespace {

constexpr int kInitialCapacity = 32;
constexpr float kCrowdMaxAgentRadius = 1.f;
constexpr float kZeroDistance = 0.01f;    // remaining distances below this read as 0
constexpr float kMovedEpsilon2 = 1e-8f;   // squared; larger moves of the object are someone else's
constexpr int kMaxStraightPath = 64;
// Reach of an agent's neighbour and wall query and of its path shortcuts, in agent radii.
// The crowd refreshes the wall query whenever an agent has moved a quarter of the reach, and
// shortcuts by a ray of the path reach every frame: these two queries are most of a match
// frame's navigation cost. Separation only needs close neighbours, and the corridor's own
// corners already give a straight path, so short reaches keep the motion and cost far less.
constexpr float kCollisionQueryRadii = 4.f;
constexpr float kPathOptimizationRadii = 10.f;
constexpr int kMeshFlags = NavAreas::WalkableMask;  // every polygon flag the builder writes

bool Finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
Vec3 ToVec(const float* p) { return Vec3(p[0], p[1], p[2]); }
float NonNegative(float v) { return v > 0.f && std::isfinite(v) ? v : 0.f; }

std::string Where(Vec3 p) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "(%.2f, %.2f, %.2f)", p.x, p.y, p.z);
  return buf;
}

float PathLength(Vec3 from, const float* corners, int count) {
  float length = 0.f;
  Vec3 at = from;
  for (int i = 0; i < count; ++i) {
    Vec3 c = ToVec(&corners[i * 3]);
    length += glm::length(c - at);
    at = c;
  }
  return length;
}

}  // namespace

NavSystem::NavSystem(World& world) : world_(world) {}

NavSystem::~NavSystem() {
  for (NavMeshAgent* a : agents_) {
    a->system_ = nullptr;
    a->crowdIndex_ = -1;
  }
  dtFreeCrowd(crowd_);
}

bool NavSystem::AddLayout(int layoutId, const NavGeometry& geometry, const NavBuildSettings& settings) {
  std::shared_ptr<NavMesh> mesh = NavMesh::Build(geometry, settings);
  if (!mesh) return false;
  AddLayout(layoutId, std::move(mesh));
  return true;
}

void NavSystem::AddLayout(int layoutId, std::shared_ptr<const NavMesh> mesh) {
  if (!mesh) return;
  layouts_[layoutId] = mesh;
  if (layoutId == activeLayout_) {  // replacing the active mesh re-seats everyone on the new one
    activeLayout_ = -1;
    SetActiveLayout(layoutId);
  }
}

std::shared_ptr<const NavMesh> NavSystem::layoutMesh(int layoutId) const {
  auto it = layouts_.find(layoutId);
  return it == layouts_.end() ? nullptr : it->second;
}

bool NavSystem::SetActiveLayout(int layoutId) {
  if (layoutId == activeLayout_ && active_) return true;
  auto it = layouts_.find(layoutId);
  if (it == layouts_.end()) {
    Log::Warning("no navigation mesh for layout " + std::to_string(layoutId));
    return false;
  }
  activeLayout_ = layoutId;
  active_ = it->second;
  CreateCrowd(std::max<int>(kInitialCapacity, static_cast<int>(agents_.size()) * 2));
  for (NavMeshAgent* a : agents_) {
    a->crowdIndex_ = -1;
    a->warnedOffMesh_ = false;
    ClearPath(*a);
  }
  for (NavMeshAgent* a : agents_) Place(*a, a->transform().position(), false);
  return true;
}

void NavSystem::ClearActiveLayout() {
  for (NavMeshAgent* a : agents_) {
    a->crowdIndex_ = -1;
    a->needsPlacement_ = true;
    a->warnedOffMesh_ = false;
    ClearPath(*a);
  }
  dtFreeCrowd(crowd_);
  crowd_ = nullptr;
  capacity_ = 0;
  active_.reset();
  activeLayout_ = -1;
}

bool NavSystem::SamplePosition(Vec3 point, float maxDistance, NavHit* hit, int areaMask) const {
  if (!active_) {
    if (hit) *hit = NavHit{};
    return false;
  }
  return active_->SamplePosition(point, maxDistance, hit, areaMask);
}

bool NavSystem::RandomReachablePoint(Vec3 from, Random& random, NavHit* hit, int areaMask) const {
  if (!active_) {
    if (hit) *hit = NavHit{};
    return false;
  }
  return active_->RandomReachablePoint(from, random, hit, areaMask);
}

void NavSystem::CreateCrowd(int capacity) {
  dtFreeCrowd(crowd_);
  crowd_ = dtAllocCrowd();
  capacity_ = capacity;
  crowd_->init(capacity, kCrowdMaxAgentRadius, active_->detourMesh());
  filterMasks_.assign(1, NavAreas::AllAreas);
  crowd_->getEditableFilter(0)->setIncludeFlags(0xffff);
}

void NavSystem::GrowCrowd() {
  struct Seat {
    NavMeshAgent* agent;
    Vec3 position;
    bool hadDestination;
    Vec3 destination;
    bool arrived;
  };
  std::vector<Seat> seats;
  for (NavMeshAgent* a : agents_)
    if (a->crowdIndex_ >= 0)
      seats.push_back({a, ToVec(crowd_->getAgent(a->crowdIndex_)->npos), a->hasDestination_, a->destination_, a->arrived_});
  std::vector<int> masks = filterMasks_;
  CreateCrowd(capacity_ * 2);
  for (NavMeshAgent* a : agents_) a->crowdIndex_ = -1;
  for (std::size_t slot = 1; slot < masks.size(); ++slot) FilterSlot(masks[slot]);
  for (const Seat& s : seats) {
    NavMeshAgent& a = *s.agent;
    a.hasDestination_ = false;
    AddToCrowd(a, s.position);
    if (s.hadDestination && RequestDestination(a, s.destination)) a.arrived_ = s.arrived;
  }
}

bool NavSystem::AddToCrowd(NavMeshAgent& agent, Vec3 meshPoint) {
  agent.applied_ = {};
  SyncParams(agent);  // fills applied_ for the params below
  dtCrowdAgentParams p{};
  p.radius = agent.applied_.radius;
  p.height = agent.applied_.height;
  p.maxAcceleration = agent.applied_.acceleration;
  p.maxSpeed = agent.applied_.maxSpeed;
  p.collisionQueryRange = std::max(p.radius, 0.1f) * kCollisionQueryRadii;
  p.pathOptimizationRange = std::max(p.radius, 0.1f) * kPathOptimizationRadii;
  p.separationWeight = 2.f;
  p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_SEPARATION |
                  DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;
  p.obstacleAvoidanceType = 0;
  p.queryFilterType = 0;  // seated with every area; the agent's own filter follows
  p.userData = &agent;
  agent.crowdIndex_ = crowd_->addAgent(&meshPoint.x, &p);
  if (agent.crowdIndex_ < 0) return false;
  if (agent.applied_.filterSlot != 0) {
    p.queryFilterType = static_cast<unsigned char>(agent.applied_.filterSlot);
    crowd_->updateAgentParameters(agent.crowdIndex_, &p);
  }
  return true;
}

int NavSystem::FilterSlot(int areaMask) {
  for (int i = 0; i < static_cast<int>(filterMasks_.size()); ++i)
    if ((filterMasks_[i] & 0xffff) == (areaMask & 0xffff)) return i;
  if (static_cast<int>(filterMasks_.size()) >= DT_CROWD_MAX_QUERY_FILTER_TYPE) return 0;
  int slot = static_cast<int>(filterMasks_.size());
  filterMasks_.push_back(areaMask);
  crowd_->getEditableFilter(slot)->setIncludeFlags(static_cast<unsigned short>(areaMask & 0xffff));
  return slot;
}

bool NavSystem::Blocked(const NavMeshAgent& agent) const { return (agent.areaMask & kMeshFlags) == 0; }

void NavSystem::Register(NavMeshAgent& agent) {
  if (std::find(agents_.begin(), agents_.end(), &agent) != agents_.end()) return;
  agents_.push_back(&agent);
  agent.crowdIndex_ = -1;
  agent.needsPlacement_ = true;
  agent.warnedOffMesh_ = false;
  agent.hasDestination_ = false;
  agent.arrived_ = false;
  agent.velocity_ = Vec3(0.f);
}

void NavSystem::Unregister(NavMeshAgent& agent) {
  RemoveFromCrowd(agent);
  ClearPath(agent);
  agent.velocity_ = Vec3(0.f);
  agent.needsPlacement_ = false;
  std::erase(agents_, &agent);
}

void NavSystem::RemoveFromCrowd(NavMeshAgent& agent) {
  if (crowd_ && agent.crowdIndex_ >= 0) crowd_->removeAgent(agent.crowdIndex_);
  agent.crowdIndex_ = -1;
}

void NavSystem::ClearPath(NavMeshAgent& agent) {
  if (crowd_ && agent.crowdIndex_ >= 0) crowd_->resetMoveTarget(agent.crowdIndex_);
  agent.hasDestination_ = false;
  agent.arrived_ = false;
  agent.remainingFrame_ = -1;
}

bool NavSystem::Place(NavMeshAgent& agent, Vec3 position, bool fromWarp) {
  if (!active_) {
    agent.needsPlacement_ = true;
    return false;
  }
  NavHit hit;
  Vec3 reach(placementReach.x, std::max(placementReach.y, agent.height), placementReach.z);
  // Seating ignores the area mask: the game enables an agent before giving it its areas.
  if (!Finite(position) || !active_->FindNearest(position, reach, NavAreas::AllAreas, &hit)) {
    if (!agent.warnedOffMesh_) {
      agent.warnedOffMesh_ = true;
      Log::Warning("NavMeshAgent on '" + agent.name() + "' is not close enough to the navigation mesh at " +
                   Where(position));
    }
    if (fromWarp) return false;  // a failed warp leaves the agent where it was
    RemoveFromCrowd(agent);
    ClearPath(agent);
    agent.needsPlacement_ = false;
    agent.velocity_ = Vec3(0.f);
    agent.lastWritten_ = position;  // tried here; tried again once the object moves
    return false;
  }
  RemoveFromCrowd(agent);
  ClearPath(agent);
  agent.needsPlacement_ = false;
  agent.warnedOffMesh_ = false;
  agent.velocity_ = Vec3(0.f);
  int seated = 0;
  for (NavMeshAgent* a : agents_) seated += a->crowdIndex_ >= 0;
  if (seated >= capacity_) GrowCrowd();
  if (!AddToCrowd(agent, hit.position)) {
    Log::Warning("NavMeshAgent on '" + agent.name() + "' could not join the crowd");
    agent.lastWritten_ = position;
    return false;
  }
  agent.transform().setPosition(hit.position + Vec3(0.f, agent.baseOffset, 0.f));
  agent.lastWritten_ = agent.transform().position();
  return true;
}

void NavSystem::SyncParams(NavMeshAgent& agent) {
  const bool halted = agent.isStopped || agent.arrived_ || !agent.hasDestination_ || Blocked(agent);
  NavMeshAgent::Applied want{
      std::clamp(NonNegative(agent.radius), 0.01f, 10.f),
      std::max(NonNegative(agent.height), 0.01f),
      NonNegative(agent.acceleration),
      halted ? 0.f : NonNegative(agent.speed),
      // An agent kept off every area still stands on the mesh: a crowd filter that rejects its
      // own polygon would drop it from the crowd for good.
      crowd_ && !Blocked(agent) ? FilterSlot(agent.areaMask) : 0,
  };
  if (agent.crowdIndex_ >= 0) {
    if (!(want == agent.applied_)) {
      dtCrowdAgentParams p = crowd_->getAgent(agent.crowdIndex_)->params;
      p.radius = want.radius;
      p.height = want.height;
      p.maxAcceleration = want.acceleration;
      p.maxSpeed = want.maxSpeed;
      p.collisionQueryRange = std::max(p.radius, 0.1f) * kCollisionQueryRadii;
      p.pathOptimizationRange = std::max(p.radius, 0.1f) * kPathOptimizationRadii;
      p.queryFilterType = static_cast<unsigned char>(want.filterSlot);
      crowd_->updateAgentParameters(agent.crowdIndex_, &p);
    }
    if (halted) {
      // Halting is immediate: no coasting out of the last velocity.
      dtCrowdAgent* ag = crowd_->getEditableAgent(agent.crowdIndex_);
      dtVset(ag->vel, 0.f, 0.f, 0.f);
      dtVset(ag->nvel, 0.f, 0.f, 0.f);
      dtVset(ag->dvel, 0.f, 0.f, 0.f);
    }
  }
  agent.applied_ = want;
}

bool NavSystem::RequestDestination(NavMeshAgent& agent, Vec3 target) {
  if (!Finite(target) || Blocked(agent)) {
    ClearPath(agent);
    return false;
  }
  if (agent.needsPlacement_) Place(agent, agent.transform().position(), false);
  if (agent.crowdIndex_ < 0 || !active_) return false;

  // Characters ask for the same point every frame: that keeps the current path.
  auto keepsPath = [&] {
    int state = crowd_->getAgent(agent.crowdIndex_)->targetState;
    return agent.hasDestination_ && state != DT_CROWDAGENT_TARGET_NONE && state != DT_CROWDAGENT_TARGET_FAILED;
  };
  if (target == agent.askedFor_ && keepsPath()) return true;

  const dtNavMeshQuery* query = crowd_->getNavMeshQuery();
  const dtQueryFilter* filter = crowd_->getFilter(FilterSlot(agent.areaMask));
  dtPolyRef ref = 0;
  float snapped[3];
  // Most destinations lie on the mesh or close to it: a small search first, and the full reach
  // only when the small one finds nothing close enough to be certainly the nearest.
  constexpr float kNear = 1.f;
  const float nearReach[3] = {kNear, std::min(kNear, destinationReach.y), kNear};
  bool found = dtStatusSucceed(query->findNearestPoly(&target.x, nearReach, filter, &ref, snapped)) && ref != 0 &&
               glm::length(ToVec(snapped) - target) <= nearReach[1];
  if (!found) {
    ref = 0;
    found = dtStatusSucceed(query->findNearestPoly(&target.x, &destinationReach.x, filter, &ref, snapped)) && ref != 0;
  }
  if (!found) {
    ClearPath(agent);
    return false;
  }
  Vec3 dest = ToVec(snapped);
  agent.askedFor_ = target;
  if (glm::length(dest - agent.destination_) < 1e-3f && keepsPath()) return true;
  if (!crowd_->requestMoveTarget(agent.crowdIndex_, ref, snapped)) {
    ClearPath(agent);
    return false;
  }
  agent.hasDestination_ = true;
  agent.arrived_ = false;
  agent.destination_ = dest;
  agent.remainingFrame_ = -1;
  return true;
}

int NavSystem::PathState(const NavMeshAgent& agent) const {
  if (!crowd_ || agent.crowdIndex_ < 0 || !agent.hasDestination_) return DT_CROWDAGENT_TARGET_NONE;
  return crowd_->getAgent(agent.crowdIndex_)->targetState;
}

float NavSystem::RemainingDistance(const NavMeshAgent& agent) const {
  const int state = PathState(agent);
  if (state == DT_CROWDAGENT_TARGET_NONE || state == DT_CROWDAGENT_TARGET_FAILED) return 0.f;
  const dtCrowdAgent* ag = crowd_->getAgent(agent.crowdIndex_);
  const Vec3 pos = ToVec(ag->npos);
  float d;
  if (state != DT_CROWDAGENT_TARGET_VALID) {
    d = glm::length(agent.destination_ - pos);
  } else if (ag->ncorners == 0) {
    d = glm::length(ToVec(ag->corridor.getTarget()) - pos);
  } else if (ag->cornerFlags[ag->ncorners - 1] & DT_STRAIGHTPATH_END) {
    d = PathLength(pos, ag->cornerVerts, ag->ncorners);
  } else {
    // The corners the crowd keeps do not reach the end: walk the whole corridor.
    float corners[kMaxStraightPath * 3];
    int count = 0;
    const dtNavMeshQuery* query = crowd_->getNavMeshQuery();
    query->findStraightPath(ag->npos, ag->corridor.getTarget(), ag->corridor.getPath(), ag->corridor.getPathCount(),
                            corners, nullptr, nullptr, &count, kMaxStraightPath);
    if (count == 0) {
      d = glm::length(ToVec(ag->corridor.getTarget()) - pos);  // never a false "arrived"
    } else {
      d = PathLength(pos, corners, count);
      if (count == kMaxStraightPath)
        d += glm::length(ToVec(ag->corridor.getTarget()) - ToVec(&corners[(count - 1) * 3]));
    }
  }
  return d < kZeroDistance ? 0.f : d;
}

void NavSystem::WriteBack(NavMeshAgent& agent, float dt) {
  const dtCrowdAgent* ag = crowd_->getAgent(agent.crowdIndex_);
  Transform& t = agent.transform();
  t.setPosition(Vec3(ag->npos[0], ag->npos[1] + agent.baseOffset, ag->npos[2]));
  agent.lastWritten_ = t.position();
  agent.velocity_ = ToVec(ag->vel);
  agent.remainingFrame_ = -1;

  const float speed2 = ag->vel[0] * ag->vel[0] + ag->vel[2] * ag->vel[2];
  if (speed2 > 1e-4f && agent.angularSpeed > 0.f && dt > 0.f) {
    Vec3 f = t.forward();
    float current = glm::degrees(std::atan2(f.x, f.z));
    float target = glm::degrees(std::atan2(ag->vel[0], ag->vel[2]));
    float delta = std::remainder(target - current, 360.f);
    float step = agent.angularSpeed * dt;
    float yaw = current + std::clamp(delta, -step, step);
    t.setRotation(QuatFromEuler(Vec3(0.f, yaw, 0.f)));
  }

  if (agent.hasDestination_ && !agent.arrived_ && ag->targetState == DT_CROWDAGENT_TARGET_VALID) {
    // Only the near end of a path is checked each step: the corners the crowd keeps reach it.
    bool nearEnd = ag->ncorners == 0 || (ag->cornerFlags[ag->ncorners - 1] & DT_STRAIGHTPATH_END);
    if (nearEnd && RemainingDistance(agent) <= std::max(NonNegative(agent.stoppingDistance), kZeroDistance))
      agent.arrived_ = true;
  }
}

void NavSystem::OnNavigation() {
  if (!crowd_) return;
  const float dt = world_.time().deltaTime();
  for (std::size_t i = 0; i < agents_.size(); ++i) {
    NavMeshAgent& a = *agents_[i];
    Vec3 at = a.transform().position();
    if (a.needsPlacement_) {
      Place(a, at, false);
    } else {
      Vec3 d = at - a.lastWritten_;
      if (glm::dot(d, d) > kMovedEpsilon2 || !Finite(at)) {
        Place(a, at, false);  // moved by someone else: teleport there (or go off the mesh)
      }
    }
    if (a.crowdIndex_ >= 0 && crowd_->getAgent(a.crowdIndex_)->state == DT_CROWDAGENT_STATE_INVALID)
      Place(a, at, false);  // the crowd lost the agent's polygon: seat it again where it stands
    if (a.crowdIndex_ < 0) continue;
    if (a.hasDestination_ && Blocked(a)) ClearPath(a);
    SyncParams(a);
  }
  if (dt > 0.f) crowd_->update(dt, nullptr);
  for (NavMeshAgent* a : agents_)
    if (a->crowdIndex_ >= 0) WriteBack(*a, dt);
}

}  // namespace engine
