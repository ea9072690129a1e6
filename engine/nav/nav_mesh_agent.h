#pragma once
// NavMeshAgent: walks its object over the active navigation mesh (see NavSystem).
//
// The settings below are plain fields; the navigation step (frame step 6) reads them, so a
// change made in Update takes effect in the same frame's move.
//
// - Enabled: the agent is seated on the mesh where its object stands, at the next navigation
//   step or at the first SetDestination / Warp / isOnNavMesh, whichever comes first. Standing
//   off the mesh leaves the agent "not on mesh" with one warning; it is seated again once its
//   object is moved back within reach. Each step the object takes the agent's position (plus
//   `baseOffset`) and turns about y towards its velocity at `angularSpeed` degrees per second.
// - Disabled (or the object inactive): the agent leaves the object alone and forgets its path;
//   enabled again, it rejoins the mesh where the object then stands.
// - Code that moves the object while the agent is enabled teleports the agent there (the path
//   is dropped), exactly as Warp would.
// - SetDestination snaps a point off the mesh to the nearest mesh point within the system's
//   destination reach; beyond it, or for an agent not on the mesh, it returns false and the
//   agent has no path. Asking again for the same destination keeps the current path.
// - The agent stops once its remaining distance is at most `stoppingDistance` (distances below
//   1 cm read as 0, so a stopping distance of 0 is reached); hasPath stays true until a new
//   destination, ResetPath or a teleport. `isStopped` halts it at once and keeps the path;
//   clearing it walks on.
// - `areaMask` selects the areas the agent may walk (NavAreas). With no area in common with the
//   mesh ("Nothing") the agent stays where it is and SetDestination returns false; it is still
//   seated, so giving it "Everything" later needs no re-enable.
// - `remainingDistance`: 0 with no path; the straight distance to the destination while the path
//   is being planned; otherwise the length of the path that is left.
// - `autoTraverseOffMeshLink` and `autoRepath` are kept for the game to read: layout meshes have
//   no off-mesh links, and the crowd always re-plans a path that becomes blocked.
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/nav/nav_mesh.h"

namespace engine {

class NavSystem;

class NavMeshAgent final : public Behaviour {
 public:
  float speed = 3.5f;            // units per second
  float acceleration = 8.f;      // units per second squared
  float angularSpeed = 120.f;    // degrees per second
  float stoppingDistance = 0.f;
  float radius = 0.5f;
  float height = 2.f;
  float baseOffset = 0.f;        // the object's height above the mesh surface
  bool isStopped = false;
  bool autoTraverseOffMeshLink = true;
  bool autoRepath = true;
  int areaMask = NavAreas::AllAreas;

  bool SetDestination(Vec3 target);
  void ResetPath();
  // Moves the agent and its object to the mesh point nearest `position` and drops the path.
  // False (one warning, nothing moved) when no mesh point is within reach or the agent is
  // disabled.
  bool Warp(Vec3 position);

  bool isOnNavMesh();
  bool hasPath() const;
  bool pathPending() const;
  float remainingDistance() const;
  Vec3 destination() const { return destination_; }
  Vec3 velocity() const { return velocity_; }

  void OnEnable() override;
  void OnDisable() override;
  // The settings above by name, plus remainingDistance and hasPath to read.
  const FieldTable* fields() const override;

 private:
  friend class NavSystem;

  struct Applied {
    float radius, height, acceleration, maxSpeed;
    int filterSlot;
    bool operator==(const Applied&) const = default;
  };

  NavSystem* system_ = nullptr;
  int crowdIndex_ = -1;
  bool needsPlacement_ = false;
  bool warnedOffMesh_ = false;
  Vec3 lastWritten_{0.f};  // where the last step left the object (or where placement was tried)
  bool hasDestination_ = false;
  bool arrived_ = false;
  Vec3 destination_{0.f};
  Vec3 askedFor_{0.f};  // the point last given to SetDestination, before snapping
  Vec3 velocity_{0.f};
  Applied applied_{};
  mutable long long remainingFrame_ = -1;
  mutable float remainingCache_ = 0.f;
};

}  // namespace engine
