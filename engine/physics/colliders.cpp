// The collider components: their world shapes, their fields, and how they join the world's
// physics as they wake, show and go.
#include <algorithm>
#include <cmath>

#include "engine/core/fields.h"
#include "engine/core/game_object.h"
#include "engine/physics/physics.h"
#include "engine/physics/shapes.h"

namespace engine {

namespace {

// World point of a local offset, world rotation and lossy scale, in one walk up the parents.
void WorldPose(const Transform& t, Vec3 local, Vec3& point, Quat& rotation, Vec3& scale) {
  point = local;
  rotation = QuatIdentity();
  scale = Vec3(1.f);
  // Goes from the object up to the root, so each parent acts on a result already in its child's
  // terms. A local (1, 0, 0) on an unrotated root at (3, 0, 0) with scale 2 comes out at (5, 0,
  // 0).
  for (const Transform* p = &t; p; p = p->parent()) {
    point = p->localPosition() + p->localRotation() * (p->localScale() * point);
    rotation = p->localRotation() * rotation;
    // Scales multiply per axis whatever the rotations between levels, so shear from a turned child
    // under an uneven parent is not represented.
    scale *= p->localScale();
  }
}

Vec3 Axis(int i) {
  Vec3 v(0.f);
  v[i] = 1.f;
  return v;
}

// `height` is the full length, caps included. Radius 0.5 and height 2 at scale 1 give a core
// reaching 0.5 each way and caps ending at 1; a height below the diameter leaves a sphere. The
// radius follows the larger of the two cross-axis scales.
shapes::Shape UprightCapsule(Vec3 centre, Quat rotation, Vec3 scale, int axis, float radius, float height) {
  const Vec3 s = glm::abs(scale);
  const int o1 = (axis + 1) % 3, o2 = (axis + 2) % 3;
  const float r = radius * std::max(s[o1], s[o2]);
  const float halfCore = std::max(0.f, 0.5f * height * s[axis] - r);
  const Vec3 along = rotation * Axis(axis) * halfCore;
  return shapes::MakeRound(centre - along, centre + along, r);
}

}  // namespace

void Collider::ComputeShape(shapes::Shape& out) const {
  Vec3 point, scale;
  Quat rotation;
  WorldPose(transform(), center, point, rotation, scale);
  switch (kind_) {
    case Kind::Box: {
      const auto& box = static_cast<const BoxCollider&>(*this);
      out = shapes::MakeBox(point, rotation, 0.5f * glm::abs(box.size * scale));
      return;
    }
    case Kind::Sphere: {
      const auto& sphere = static_cast<const SphereCollider&>(*this);
      const Vec3 s = glm::abs(scale);
      // The largest axis scale keeps it round: radius 0.5 under scale (1, 3, 2) becomes 1.5.
      out = shapes::MakeRound(point, point, sphere.radius * std::max({s.x, s.y, s.z}));
      return;
    }
    case Kind::Capsule: {
      const auto& capsule = static_cast<const CapsuleCollider&>(*this);
      // A direction outside 0 to 2 falls back to the y axis.
      const int axis = capsule.direction >= 0 && capsule.direction <= 2 ? capsule.direction : 1;
      out = UprightCapsule(point, rotation, scale, axis, capsule.radius, capsule.height);
      return;
    }
    case Kind::Controller: {
      const auto& cc = static_cast<const CharacterController&>(*this);
      // The capsule runs along the object's own y axis, so it tilts when the object does.
      out = UprightCapsule(point, rotation, scale, 1, cc.radius, cc.height);
      return;
    }
  }
  out = shapes::Shape{};
}

// Records what ComputeShape reads, so that physics can keep a cached shape while the key stays
// equal. A new field that affects the shape must be added here too, or changes to it go unnoticed.
void Collider::ComputeKey(shapes::ShapeKey& out) const {
  int depth = 0;
  for (const Transform* t = &transform(); t; t = t->parent()) {
    if (depth == shapes::ShapeKey::kMaxDepth) {
      // No complete key has depth 0, since the collider's own transform already counts as one
      // level.
      out.depth = 0;
      return;
    }
    out.levels[depth++] = {t->localPosition(), t->localRotation(), t->localScale()};
  }
  out.depth = depth;
  float* p = out.params;
  p[0] = center.x, p[1] = center.y, p[2] = center.z;
  // Slots a kind does not use get a fixed value, so a reused key carries no leftovers.
  p[3] = p[4] = p[5] = p[6] = 0.f;
  p[7] = static_cast<float>(kind_);
  switch (kind_) {
    case Kind::Box: {
      const Vec3 size = static_cast<const BoxCollider&>(*this).size;
      p[3] = size.x, p[4] = size.y, p[5] = size.z;
      break;
    }
    case Kind::Sphere: p[3] = static_cast<const SphereCollider&>(*this).radius; break;
    case Kind::Capsule: {
      const auto& c = static_cast<const CapsuleCollider&>(*this);
      // Stored raw: going from 1 to 7 changes the key but not the shape, which CheckStatic settles
      // by comparing shapes.
      p[3] = c.radius, p[4] = c.height, p[5] = static_cast<float>(c.direction);
      break;
    }
    case Kind::Controller: {
      const auto& c = static_cast<const CharacterController&>(*this);
      p[3] = c.radius, p[4] = c.height;
      break;
    }
  }
}

Bounds Collider::bounds() const {
  shapes::Shape s;
  ComputeShape(s);
  if (s.kind == shapes::Kind::None) return Bounds{};
  return Bounds{s.bounds.min, s.bounds.max, false};
}

// A controller stays solid even with `isTrigger` set.
bool Collider::actsAsTrigger() const { return isTrigger && kind_ != Kind::Controller; }

// The nearest object, from this one upwards, that has a body or controller. Null makes the
// collider static, and Rebuild then puts it in the grid if it is active.
GameObject* Collider::attachedBody() const {
  if (kind_ == Kind::Controller) return &gameObject();
  for (const Transform* t = &transform(); t; t = t->parent()) {
    GameObject& o = t->gameObject();
    if (o.GetComponent<KinematicBody>() || o.GetComponent<CharacterController>()) return &o;
  }
  return nullptr;
}

void Collider::Awake() { Physics::Of(world()).Join(*this); }

void Collider::OnEnable() {
  // The slot is negative until Join has run, and Shown uses it as an index.
  if (slot_ >= 0) Physics::Of(world()).Shown(*this);
}

void Collider::OnDestroy() {
  // Left clears the entry but leaves the other slots alone until the next rebuild.
  if (Physics* physics = world().FindSystem<Physics>()) physics->Left(*this);
}

const FieldTable* BoxCollider::fields() const {
  static const FieldTable table = FieldTable::Of<BoxCollider>()
                                      .Add<bool>("isTrigger", &Collider::isTrigger)
                                      .Add<Vec3>("center", &Collider::center)
                                      .Add("size", &BoxCollider::size);
  return &table;
}

const FieldTable* SphereCollider::fields() const {
  static const FieldTable table = FieldTable::Of<SphereCollider>()
                                      .Add<bool>("isTrigger", &Collider::isTrigger)
                                      .Add<Vec3>("center", &Collider::center)
                                      .Add("radius", &SphereCollider::radius);
  return &table;
}

const FieldTable* CapsuleCollider::fields() const {
  static const FieldTable table = FieldTable::Of<CapsuleCollider>()
                                      .Add<bool>("isTrigger", &Collider::isTrigger)
                                      .Add<Vec3>("center", &Collider::center)
                                      .Add("radius", &CapsuleCollider::radius)
                                      .Add("height", &CapsuleCollider::height)
                                      .Add("direction", &CapsuleCollider::direction);
  return &table;
}

// `skinWidth` is not part of the shape or its key; the move reads it directly.
const FieldTable* CharacterController::fields() const {
  static const FieldTable table = FieldTable::Of<CharacterController>()
                                      .Add<Vec3>("center", &Collider::center)
                                      .Add("radius", &CharacterController::radius)
                                      .Add("height", &CharacterController::height)
                                      .Add("skinWidth", &CharacterController::skinWidth);
  return &table;
}

// `motion` is a displacement, not a speed. It is split into steps of at most half the radius, up
// to 256 of them: length 1 at radius 0.5 takes four.
CollisionFlags CharacterController::Move(Vec3 motion) { return Physics::Of(world()).MoveController(*this, motion); }

// Only marks the lists stale; the next query or step rebuilds them and asks each collider for its
// body again.
void KinematicBody::Awake() { Physics::Of(world()).BodiesChanged(); }

void KinematicBody::OnDestroy() {
  if (Physics* physics = world().FindSystem<Physics>()) physics->BodiesChanged();
}

}  // namespace engine
