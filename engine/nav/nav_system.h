#pragma once
// NavSystem: the world's navigation. It keeps the mesh of every layout it was given (by layout
// id), one of them active, and the crowd that moves the agents on the active mesh at frame
// step 6 (World::System<NavSystem>() makes it; agents find it themselves).
//
// Switching the active layout re-seats every enabled agent on the new mesh where its object
// stands; paths are dropped. Agents enabled while no layout is active are seated when one
// becomes active. Queries (SamplePosition, RandomReachablePoint) read the active mesh and fail
// cleanly when there is none.
//
// Each step, in agent enabling order: agents waiting to be seated are seated; an agent whose
// object was moved by other code since the last step is warped to where the object now stands
// (so a teleport pad or a level placement just works); settings changed since the last step
// reach the crowd. Then the crowd moves everyone by the scaled frame time (nothing moves while
// time is frozen), and each object takes its agent's position and turns towards its velocity.
// Agents keep apart by separation and by pushing out of each other; the crowd's velocity
// sampling is left off, because it slows and sways agents whose goal lies beside a wall.
#include <map>
#include <memory>
#include <vector>

#include "engine/core/world.h"
#include "engine/nav/nav_mesh.h"

class dtCrowd;

namespace engine {

class NavMeshAgent;

class NavSystem final : public WorldSystem {
 public:
  explicit NavSystem(World& world);
  ~NavSystem() override;
  NavSystem(const NavSystem&) = delete;
  NavSystem& operator=(const NavSystem&) = delete;

  // Builds and keeps the mesh of a layout; false (one warning from the build) when it cannot be
  // built. A mesh already built elsewhere (shared between worlds) may be handed in instead.
  bool AddLayout(int layoutId, const NavGeometry& geometry, const NavBuildSettings& settings = {});
  void AddLayout(int layoutId, std::shared_ptr<const NavMesh> mesh);
  bool HasLayout(int layoutId) const { return layouts_.count(layoutId) != 0; }
  std::shared_ptr<const NavMesh> layoutMesh(int layoutId) const;

  // False and one warning for a layout without a mesh; the active layout is then unchanged.
  bool SetActiveLayout(int layoutId);
  void ClearActiveLayout();
  int activeLayout() const { return activeLayout_; }  // -1 when none
  const NavMesh* activeMesh() const { return active_.get(); }

  bool SamplePosition(Vec3 point, float maxDistance, NavHit* hit, int areaMask = NavAreas::AllAreas) const;
  bool RandomReachablePoint(Vec3 from, Random& random, NavHit* hit, int areaMask = NavAreas::AllAreas) const;

  // How far an agent's object may stand from the mesh and still be seated (half extents; the
  // vertical one is at least the agent's height).
  Vec3 placementReach{2.f, 2.f, 2.f};
  // How far a destination may lie from the mesh and still be snapped to its nearest point.
  Vec3 destinationReach{10.f, 4.f, 10.f};

  int enabledAgentCount() const { return static_cast<int>(agents_.size()); }
  // The crowd on the active mesh (null when none), for tools and benchmarks.
  dtCrowd* crowd() const { return crowd_; }

  void OnNavigation() override;

 private:
  friend class NavMeshAgent;

  void Register(NavMeshAgent& agent);
  void Unregister(NavMeshAgent& agent);
  bool Place(NavMeshAgent& agent, Vec3 position, bool fromWarp);
  void RemoveFromCrowd(NavMeshAgent& agent);
  void ClearPath(NavMeshAgent& agent);
  bool RequestDestination(NavMeshAgent& agent, Vec3 target);
  float RemainingDistance(const NavMeshAgent& agent) const;
  int PathState(const NavMeshAgent& agent) const;
  bool Blocked(const NavMeshAgent& agent) const;
  int FilterSlot(int areaMask);
  void SyncParams(NavMeshAgent& agent);
  void CreateCrowd(int capacity);
  void GrowCrowd();
  bool AddToCrowd(NavMeshAgent& agent, Vec3 meshPoint);
  void WriteBack(NavMeshAgent& agent, float dt);

  World& world_;
  std::map<int, std::shared_ptr<const NavMesh>> layouts_;
  int activeLayout_ = -1;
  std::shared_ptr<const NavMesh> active_;
  dtCrowd* crowd_ = nullptr;
  int capacity_ = 0;
  std::vector<int> filterMasks_;  // crowd query filter slot -> area mask
  std::vector<NavMeshAgent*> agents_;  // enabled agents, in enabling order
};

}  // namespace engine
