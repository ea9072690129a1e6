#pragma once
// FieldOfView: the seeker's vision cone, on the seeker's child `trigger` beside the kill
// trigger (Treigger).
//
// Check (every 0.2 s while the cone's object is active; the first check comes 0.2 s after
// the routine starts, and one routine at most runs per cone): `visibleTargets` is cleared;
// every collider within `viewRadius` whose layer is in `targetMask` is taken in the order the
// sphere query gives. It is seen when the angle between the cone's forward axis and the
// direction to its body is strictly less than viewAngle / 2 and a ray over the distance to it
// meets nothing in `obstacleMask`. The body is aimed at below the collider's transform, at the
// height of the collider nearest the cone's own (its transform's height when it has no
// shape), so a hider standing beside the seeker is seen at arm's length too. A seen collider's object is added to
// `visibleTargets` and goes to Treigger::Kill, at every check it stays in view (Kill ignores
// hiders already caught); a hider with two colliders in view is reported twice. A hider under a power is on the layer "Player",
// which the scene leaves out of `targetMask`. The list keeps the last check's result while the
// cone is off.
//
// Drawing (LateUpdate, every frame): a fan of viewAngle x meshResolution steps (rounded to the
// nearest whole number, halves to even) plus one ray, from the cone's y rotation - viewAngle/2
// in equal steps, each cast over `viewRadius` against `obstacleMask`. Between two neighbouring
// rays of which one hits and the other not, or which hit at distances more than
// `edgeDstThreshold` apart, `edgeResolveIterations` halvings find the obstacle's edge, whose
// two sides (those that are not the zero vector) join the points before the second ray's.
// The mesh "View Mesh" is the cone's local origin plus every point in the cone's local space
// pushed `maskCutawayDst` along local +z, as a triangle fan from the origin.
// A fan of zero steps is one ray at the left edge; a negative one draws the origin alone.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/fields.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/routine_scheduler.h"
#include "engine/effects/effects.h"
#include "engine/physics/physics.h"
#include "engine/routine/routine.h"

namespace engine {
class Collider;
class Physics;
class Transform;
}

class FieldOfView : public engine::Behaviour {
 public:
  // A ray of the drawn fan.
  struct ViewCastInfo {
    bool hit = false;
    engine::Vec3 point{0.f};
    float dst = 0.f;
    float angle = 0.f;  // degrees about world y
  };
  // The two sides of an obstacle's edge between two rays; the zero vector where none was found.
  struct EdgeInfo {
    engine::Vec3 pointA{0.f};
    engine::Vec3 pointB{0.f};
  };

  float viewRadius = 0.f;  // reach, in units
  float viewAngle = 0.f;   // full opening, degrees
  std::uint32_t targetMask = 0;
  std::uint32_t obstacleMask = 0;
  // The objects whose transforms the last check saw, in the order seen.
  std::vector<engine::Ref<engine::GameObject>> visibleTargets;
  float meshResolution = 0.f;  // rays per degree of the drawn fan
  std::int32_t edgeResolveIterations = 0;
  float edgeDstThreshold = 0.f;
  float maskCutawayDst = 0.1f;
  engine::Ref<engine::MeshFilter> viewMeshFilter;

  void Start() override;
  void OnEnable() override;
  void LateUpdate() override;

  // One check now (the routine calls it every 0.2 s).
  void FindVisibleTargets();
  // Rebuilds the cone mesh now (LateUpdate calls it every frame).
  void DrawFieldOfView();

  // The world direction of a y rotation in degrees: (sin a, 0, cos a).
  static engine::Vec3 DirFromAngle(float angleInDegrees);
  // The angle in degrees between two directions, 0..180; 0 when either has no length.
  static float Angle(engine::Vec3 from, engine::Vec3 to);
  // The fan's step count for an opening and a resolution: rounded to the nearest whole
  // number, halves to even.
  static int StepCount(float viewAngle, float meshResolution);

  const std::shared_ptr<engine::Mesh>& mesh() const { return viewMesh; }
  // The world points of the last drawn fan, in order (the mesh's vertices 1..n).
  const std::vector<engine::Vec3>& viewPoints() const { return points_; }
  // Rays cast by the last drawing, refinement included.
  int lastRayCount() const { return rays_; }

  const engine::FieldTable* fields() const override;

 private:
  engine::Routine FindTargetsWithDelay(float delay);
  void StartChecks();
  // A ray of the fan, and the edge between two, from `castOrigin_` through `fan_`: both are
  // aimed when a drawing begins.
  ViewCastInfo ViewCast(float globalAngle);
  EdgeInfo FindEdge(const ViewCastInfo& minViewCast, const ViewCastInfo& maxViewCast);

  engine::RayFan fan_;
  engine::Vec3 castOrigin_{0.f};

  std::shared_ptr<engine::Mesh> viewMesh;
  engine::RoutineHandle checks_;
  bool started_ = false;
  // Scratch lists kept between frames so a check and a drawing allocate little.
  std::vector<engine::Collider*> found_;
  std::vector<engine::Vec3> points_;
  int rays_ = 0;
};
