#include "actors/field_of_view.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "actors/kill_trigger.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/physics/physics.h"

namespace {

constexpr float kCheckDelay = 0.2f;

// World to local points for one transform, the same steps as Transform::InverseTransformPoint
// with the chain of parents and their inverse rotations taken once for a whole fan. Those
// steps make one affine map; when no scale on the chain is zero it is applied as one matrix
// and offset instead of level by level.
class ToLocal {
 public:
  explicit ToLocal(const engine::Transform& self) {
    bool affine = true;
    for (const engine::Transform* t = &self; t; t = t->parent()) {
      // Past 16 levels only `fallback_` is set. The call operator tests it first, so the levels
      // gathered so far go unused.
      if (depth_ == kMaxDepth) {
        fallback_ = &self;
        return;
      }
      const engine::Vec3 scale = t->localScale();
      affine = affine && scale.x != 0.f && scale.y != 0.f && scale.z != 0.f;
      levels_[depth_++] = {glm::inverse(t->localRotation()), t->localPosition(), scale};
    }
    // With a zero scale on the chain, points go through Stepwise, where SafeDiv gives 0 on the
    // flat axis instead of dividing by zero.
    if (!affine) return;
    // An affine map is fixed by where it sends the origin and the three unit vectors. The origin's
    // image is the offset; each unit vector's image less that offset is one matrix column, which
    // is what glm's index selects.
    offset_ = Stepwise(engine::Vec3(0.f));
    for (int axis = 0; axis < 3; ++axis) {
      engine::Vec3 unit(0.f);
      unit[axis] = 1.f;
      matrix_[axis] = Stepwise(unit) - offset_;
    }
    affine_ = true;
  }
  engine::Vec3 operator()(engine::Vec3 p) const {
    if (fallback_) return fallback_->InverseTransformPoint(p);
    return affine_ ? matrix_ * p + offset_ : Stepwise(p);
  }

 private:
  struct Level {
    engine::Quat inverseRotation;
    engine::Vec3 position, scale;
  };
  static constexpr int kMaxDepth = 16;
  static float SafeDiv(float a, float b) { return b == 0.f ? 0.f : a / b; }
  engine::Vec3 Stepwise(engine::Vec3 p) const {
    // Levels were stored from the transform up to its root, so the root is undone first. Each
    // level removes position, then rotation, then scale: under a lone unrotated parent at (10, 0,
    // 0) with scale 2, world (14, 0, 0) becomes (2, 0, 0) in that parent.
    for (int i = depth_ - 1; i >= 0; --i) {
      const Level& l = levels_[i];
      const engine::Vec3 d = l.inverseRotation * (p - l.position);
      p = engine::Vec3(SafeDiv(d.x, l.scale.x), SafeDiv(d.y, l.scale.y), SafeDiv(d.z, l.scale.z));
    }
    return p;
  }
  Level levels_[kMaxDepth];
  int depth_ = 0;
  const engine::Transform* fallback_ = nullptr;  // a deeper chain goes the long way
  bool affine_ = false;
  glm::mat3 matrix_{1.f};
  engine::Vec3 offset_{0.f};
};

// Where the cone looks at a target: its transform across the ground, at the height of its
// body nearest the cone's own. A hider standing beside the seeker is then looked at level,
// as the drawn cone shows it; aiming at its feet would tip the direction below the opening
// at arm's length.
engine::Vec3 AimPoint(const engine::Collider& target, float coneHeight) {
  engine::Vec3 at = target.transform().position();
  const engine::Bounds body = target.bounds();
  if (!body.empty) at.y = std::clamp(coneHeight, body.min.y, body.max.y);
  return at;
}

}  // namespace

void FieldOfView::Start() {
  // Created once; DrawFieldOfView refills this same mesh every frame.
  viewMesh = std::make_shared<engine::Mesh>("View Mesh");
  if (viewMeshFilter) viewMeshFilter->mesh = viewMesh;
  // Set only now, so an OnEnable that comes before Start does not launch the checks early.
  started_ = true;
  StartChecks();
}

// The routine ends with the object's deactivation; becoming active again starts a new one.
// The component's own enabled flag does not stop routines, hence the running test.
void FieldOfView::OnEnable() {
  if (started_) StartChecks();
}

void FieldOfView::StartChecks() {
  // Without this test, enabling the component again while the routine runs would leave two loops
  // checking side by side.
  if (checks_.running()) return;
  checks_ = StartCoroutine(FindTargetsWithDelay(kCheckDelay));
}

engine::Routine FieldOfView::FindTargetsWithDelay(float delay) {
  for (;;) {
    // The wait comes first, so a newly activated seeker cannot catch anyone for the first 0.2 s.
    co_yield engine::Wait(delay);
    FindVisibleTargets();
  }
}

void FieldOfView::LateUpdate() { DrawFieldOfView(); }

float FieldOfView::Angle(engine::Vec3 from, engine::Vec3 to) {
  const double lengths = std::sqrt(static_cast<double>(glm::dot(from, from)) * static_cast<double>(glm::dot(to, to)));
  // A zero-length vector has no direction and gets angle 0, so a target exactly at the origin
  // counts as straight ahead.
  if (lengths < 1e-15) return 0.f;
  double cosine = static_cast<double>(glm::dot(from, to)) / lengths;
  // Rounding can carry the cosine just past 1 or -1, where acos would return NaN.
  cosine = cosine < -1.0 ? -1.0 : (cosine > 1.0 ? 1.0 : cosine);
  return static_cast<float>(std::acos(cosine) * (180.0 / std::numbers::pi));
}

engine::Vec3 FieldOfView::DirFromAngle(float angleInDegrees) {
  const float radians = angleInDegrees * (std::numbers::pi_v<float> / 180.f);
  // Angle 0 points along +Z and 90 along +X, which matches the heading taken from the Euler y
  // angle.
  return engine::Vec3(std::sin(radians), 0.f, std::cos(radians));
}

int FieldOfView::StepCount(float viewAngle, float meshResolution) {
  const float steps = viewAngle * meshResolution;
  // An infinite or NaN product cannot be converted to int, so it gives no steps. Otherwise 90
  // degrees at 0.5 steps per degree gives 45.
  if (!std::isfinite(steps)) return 0;
  return static_cast<int>(std::nearbyint(steps));
}

void FieldOfView::FindVisibleTargets() {
  visibleTargets.clear();
  engine::Physics& physics = engine::Physics::Of(world());
  const engine::Vec3 origin = transform().position();
  const engine::Vec3 forward = transform().forward();
  physics.OverlapSphere(origin, viewRadius, targetMask, found_);
  // Kill may end a hider's play, but colliders found stay readable to the end of the frame.
  for (engine::Collider* target : found_) {
    const engine::Vec3 toTarget = AimPoint(*target, origin.y) - origin;
    const float length = glm::length(toTarget);
    const engine::Vec3 dirToTarget = length > 0.f ? toTarget / length : engine::Vec3(0.f);
    if (!(Angle(forward, dirToTarget) < viewAngle / 2.f)) continue;
    if (physics.Raycast(origin, dirToTarget, length, obstacleMask)) continue;
    visibleTargets.emplace_back(&target->gameObject());
    if (auto* treigger = gameObject().GetComponent<Treigger>()) treigger->Kill(target->gameObject());
  }
}

FieldOfView::ViewCastInfo FieldOfView::ViewCast(float globalAngle) {
  ++rays_;
  const engine::Vec3 dir = DirFromAngle(globalAngle);
  float distance = 0.f;
  if (fan_.Raycast(dir, distance)) return ViewCastInfo{true, castOrigin_ + dir * distance, distance, globalAngle};
  // A miss ends at the full radius, which gives the open parts of the fan their rounded rim.
  return ViewCastInfo{false, castOrigin_ + dir * viewRadius, viewRadius, globalAngle};
}

// Narrows down an obstacle's edge between two neighbouring rays by halving the angle: a gap of 2
// degrees is 0.125 after 4 rounds. Each new ray is compared with the original `minViewCast`; one
// that resembles it moves the lower bound, any other the upper. A side on which no ray landed
// keeps its initial point, and the caller leaves out points equal to zero.
FieldOfView::EdgeInfo FieldOfView::FindEdge(const ViewCastInfo& minViewCast, const ViewCastInfo& maxViewCast) {
  float minAngle = minViewCast.angle;
  float maxAngle = maxViewCast.angle;
  EdgeInfo edge;
  for (std::int32_t i = 0; i < edgeResolveIterations; ++i) {
    const float angle = (minAngle + maxAngle) / 2.f;
    const ViewCastInfo newViewCast = ViewCast(angle);
    const bool dstThresholdExceeded = std::abs(minViewCast.dst - newViewCast.dst) > edgeDstThreshold;
    if (newViewCast.hit == minViewCast.hit && !dstThresholdExceeded) {
      minAngle = angle;
      edge.pointA = newViewCast.point;
    } else {
      maxAngle = angle;
      edge.pointB = newViewCast.point;
    }
  }
  return edge;
}

void FieldOfView::DrawFieldOfView() {
  rays_ = 0;
  points_.clear();
  castOrigin_ = transform().position();
  const int stepCount = StepCount(viewAngle, meshResolution);
  // Zero steps would divide by zero and fill the mesh with undefined points.
  const float stepAngleSize = stepCount > 0 ? viewAngle / static_cast<float>(stepCount) : 0.f;
  const float heading = transform().eulerAngles().y;
  const float startAngle = heading - viewAngle / 2.f;
  // Every ray of the fan, edges included, lies within viewAngle / 2 of the heading.
  fan_.AimArc(engine::Physics::Of(world()), castOrigin_, viewRadius, DirFromAngle(heading), viewAngle / 2.f,
              obstacleMask);
  const engine::Vec3 zero(0.f);
  ViewCastInfo oldViewCast;
  // Both ends are included: 90 degrees in 45 steps casts 46 rays, 2 degrees apart, from 45 left of
  // the heading to 45 right.
  for (int i = 0; i <= stepCount; ++i) {
    const float angle = startAngle + stepAngleSize * static_cast<float>(i);
    const ViewCastInfo newViewCast = ViewCast(angle);
    if (i > 0) {
      const bool dstThresholdExceeded = std::abs(oldViewCast.dst - newViewCast.dst) > edgeDstThreshold;
      // Distance matters only between two hits, where a large jump means the rays met different
      // surfaces. The edge points go in before the new ray's own point, which keeps the list in
      // angular order for the triangles.
      if (oldViewCast.hit != newViewCast.hit || (oldViewCast.hit && newViewCast.hit && dstThresholdExceeded)) {
        const EdgeInfo edge = FindEdge(oldViewCast, newViewCast);
        if (edge.pointA != zero) points_.push_back(edge.pointA);
        if (edge.pointB != zero) points_.push_back(edge.pointB);
      }
    }
    points_.push_back(newViewCast.point);
    oldViewCast = newViewCast;
  }

  // Rays end in world space but mesh vertices are local, so the parent chain is read once here for
  // all points.
  const ToLocal toLocal(transform());
  std::vector<engine::Vec3> vertices;
  vertices.reserve(points_.size() + 1);
  // Vertex 0 is the apex at the seeker, so point k of the list becomes vertex k + 1.
  vertices.push_back(zero);
  for (const engine::Vec3& point : points_) vertices.push_back(toLocal(point) + engine::Vec3(0.f, 0.f, maskCutawayDst));
  std::vector<int> triangles;
  if (points_.size() >= 2) {
    triangles.reserve((points_.size() - 1) * 3);
    // Neighbouring points form a triangle with the apex: 4 points give (0, 1, 2), (0, 2, 3) and
    // (0, 3, 4).
    for (int k = 0; k + 1 < static_cast<int>(points_.size()); ++k) {
      triangles.push_back(0);
      triangles.push_back(k + 1);
      triangles.push_back(k + 2);
    }
  }
  if (!viewMesh) return;  // before the first frame
  // Cleared first, because the point count varies by frame and old triangles could refer to
  // vertices beyond a shorter list.
  viewMesh->Clear();
  viewMesh->SetVertices(std::move(vertices));
  viewMesh->SetTriangles(std::move(triangles));
  viewMesh->RecalculateNormals();
}

const engine::FieldTable* FieldOfView::fields() const {
  static const engine::FieldTable table = engine::FieldTable::Of<FieldOfView>()
      .Add("viewRadius", &FieldOfView::viewRadius)
      .Add("viewAngle", &FieldOfView::viewAngle)
      .Add("targetMask", &FieldOfView::targetMask)
      .Add("obstacleMask", &FieldOfView::obstacleMask)
      .Add("visibleTargets", &FieldOfView::visibleTargets)
      .Add("meshResolution", &FieldOfView::meshResolution)
      .Add("edgeResolveIterations", &FieldOfView::edgeResolveIterations)
      .Add("edgeDstThreshold", &FieldOfView::edgeDstThreshold)
      .Add("maskCutawayDst", &FieldOfView::maskCutawayDst)
      .Add("viewMeshFilter", &FieldOfView::viewMeshFilter);
  return &table;
}
