#pragma once
// Physics: colliders on objects, ray and sphere queries over them, the character controller's
// collide-and-slide move, and trigger callbacks. One Physics lives in each world
// (Physics::Of(world)); colliders join it by themselves.
//
// Shapes. BoxCollider, SphereCollider, CapsuleCollider and CharacterController (an upright
// capsule) take their object's layer and world transform, scale included: a box scales per
// axis, a sphere by its largest axis, a capsule's height by its own axis and its radius by
// the largest other one (negative scales count as positive). A shape without volume (a zero
// size, radius or scale) or with a non-finite value takes part in nothing.
//
// Taking part. A collider takes part while it is enabled and its object is active in the
// hierarchy and not being destroyed. Queries and triggers see only colliders that take part.
//
// Bodies and statics. A collider belongs to a body when its object, or the nearest ancestor
// that carries one, has a CharacterController or a KinematicBody (a controller is its own
// body). Body colliders move: every query sees them where they are at that moment. All other
// colliders are static and sit in a grid broad phase, built on first use and again after a
// static collider joins or is shown again, or a KinematicBody comes or goes; RebuildStatics()
// builds it at once (call it when a layout is shown). A static collider that code moves,
// turns or resizes is noticed at the next physics step (or when it is shown again) and from
// then on tested where it stands, like a body, until the next build. Which body a collider
// belongs to is settled at each build: one moved into or out of a body by a change of parent
// follows at the next one.
//
// Queries.
// - Raycast: the nearest hit within maxDistance on the layer mask (by default every layer
//   but "Ignore Raycast"); on equal distances the collider that joined first. Triggers are
//   left out unless asked for (a pickup's volume does not block sight). A ray that starts inside a shape does not hit that shape. A zero
//   or non-finite direction, a non-finite origin, or a maxDistance not above 0 hits nothing.
// - OverlapSphere: every collider on the mask (by default every layer) whose shape touches
//   the sphere (touching counts), triggers included unless left out, in join order: the order in which colliders
//   first became active (for objects made active, their creation order). Radius 0 tests a
//   point; a negative or non-finite radius or centre finds nothing.
// Results point at colliders that live at least to the end of the frame.
//
// Triggers, at frame step 3, from where the colliders stand then (a Move fires nothing by
// itself). Two colliders that take part form a pair when they overlap, at least one is a
// trigger, at least one belongs to a body and they do not belong to the same one.
// OnTriggerEnter is sent on the first step a pair exists, OnTriggerStay on every later step,
// OnTriggerExit on the first step it no longer does. Each side gets the call with the other
// collider, the trigger's side first (both triggers: the one that joined first): the active,
// enabled behaviours on the collider's object, and on its body's object when that is another
// one. A side hears Enter before any Stay or Exit; one that a callback hid before its Enter
// gets that Enter late if it comes back while the pair lasts, and no Exit otherwise.
// A pair also ends when a side stops taking part (object deactivated, collider disabled or
// destroyed) or loses its trigger flag or its body. Exit then goes only to a side that still
// takes part; the side that stopped gets nothing. This is seen at the next physics step, so
// a side hidden and shown again before that step never left. A side destroyed after this
// frame's physics step is seen in the end-of-frame destroy step instead, while the destroyed
// collider can still be read. Tearing a world down sends nothing.
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/world.h"

namespace engine {

namespace shapes {
struct Shape;
struct ShapeKey;
}

class Physics;

inline constexpr std::uint32_t kAllLayers = 0xFFFFFFFFu;
// Every layer but 2, "Ignore Raycast": what a ray looks at unless told otherwise.
inline constexpr std::uint32_t kDefaultRaycastLayers = ~(1u << 2);

enum class QueryTriggers { Ignore, Collide };

// A world-space box; `empty` when there is no shape to bound.
struct Bounds {
  Vec3 min{0.f};
  Vec3 max{0.f};
  bool empty = true;
  Vec3 center() const { return 0.5f * (min + max); }
  Vec3 size() const { return max - min; }
};

class Collider : public Behaviour {
 public:
  bool isTrigger = false;
  Vec3 center{0.f};  // the shape's centre in the object's local space

  // The world box around the shape as it stands now.
  Bounds bounds() const;
  // The trigger flag as it counts: a CharacterController is always solid.
  bool actsAsTrigger() const;
  // The object of the body this collider moves with (see the top of this file); null for a
  // static collider.
  GameObject* attachedBody() const;

 protected:
  enum class Kind : std::uint8_t { Box, Sphere, Capsule, Controller };
  explicit Collider(Kind kind) : kind_(kind) {}

 private:
  friend class Physics;
  void Awake() final;
  void OnEnable() final;
  void OnDestroy() final;
  // The shape in world space, from the object's transform as it is now.
  void ComputeShape(shapes::Shape& out) const;
  void ComputeKey(shapes::ShapeKey& out) const;

  Kind kind_;
  int slot_ = -1;  // index in the world's physics, once joined
};

class BoxCollider final : public Collider {
 public:
  BoxCollider() : Collider(Kind::Box) {}
  Vec3 size{1.f};
  const FieldTable* fields() const override;
};

class SphereCollider final : public Collider {
 public:
  SphereCollider() : Collider(Kind::Sphere) {}
  float radius = 0.5f;
  const FieldTable* fields() const override;
};

class CapsuleCollider final : public Collider {
 public:
  CapsuleCollider() : Collider(Kind::Capsule) {}
  float radius = 0.5f;
  float height = 2.f;  // end to end, at least twice the radius
  int direction = 1;   // the local axis it runs along: 0 x, 1 y, 2 z
  const FieldTable* fields() const override;
};

// Which sides of a character controller touched something during a Move.
enum class CollisionFlags : std::uint8_t { None = 0, Sides = 1, Above = 2, Below = 4 };
constexpr CollisionFlags operator|(CollisionFlags a, CollisionFlags b) {
  return static_cast<CollisionFlags>(static_cast<std::uint8_t>(a) | static_cast<std::uint8_t>(b));
}
constexpr bool HasFlag(CollisionFlags flags, CollisionFlags which) {
  return (static_cast<std::uint8_t>(flags) & static_cast<std::uint8_t>(which)) != 0;
}

// An upright capsule moved by code. Move(motion) moves the object by `motion`, stopping at
// the solid (non-trigger) colliders of statics and other bodies and sliding along them. It
// goes in sub-steps of at most half the radius (256 at most, so one enormous move can pass
// through a thin wall), each followed by up to four push-out passes; the capsule ends
// touching what it met, and anything within skinWidth of it counts as touched. Touches are
// classed by the surface normal: within 60 degrees of up is Below, of down is Above, else
// Sides. isGrounded() is whether the last Move touched something Below. Gravity is the
// caller's. On a controller that does not take part, or with a non-finite motion, nothing
// moves and the result is None; a controller without volume moves freely.
class CharacterController final : public Collider {
 public:
  CharacterController() : Collider(Kind::Controller) {}
  float radius = 0.5f;
  float height = 2.f;
  float skinWidth = 0.08f;

  CollisionFlags Move(Vec3 motion);
  bool isGrounded() const { return HasFlag(flags_, CollisionFlags::Below); }
  CollisionFlags collisionFlags() const { return flags_; }

  const FieldTable* fields() const override;

 private:
  friend class Physics;
  CollisionFlags flags_ = CollisionFlags::None;
};

// Marks its object as a moving body, as a kinematic rigid body does: the colliders on it and
// below it move with it, take part in trigger pairs and do not touch each other. Only its
// presence counts, not its enabled flag.
class KinematicBody final : public Behaviour {
 private:
  void Awake() final;
  void OnDestroy() final;
};

struct RaycastHit {
  Vec3 point{0.f};
  Vec3 normal{0.f};  // outward, of the surface hit
  float distance = 0.f;
  Collider* collider = nullptr;
};

class Physics final : public WorldSystem {
 public:
  static constexpr float kInfinity = std::numeric_limits<float>::infinity();

  explicit Physics(World& world);
  ~Physics() override;
  static Physics& Of(World& world) { return world.System<Physics>(); }

  bool Raycast(Vec3 origin, Vec3 direction, float maxDistance = kInfinity,
               std::uint32_t layerMask = kDefaultRaycastLayers, RaycastHit* hit = nullptr,
               QueryTriggers triggers = QueryTriggers::Ignore);

  std::vector<Collider*> OverlapSphere(Vec3 centre, float radius, std::uint32_t layerMask = kAllLayers,
                                       QueryTriggers triggers = QueryTriggers::Collide);
  // The same into `results` (cleared first), so a caller can keep one list.
  void OverlapSphere(Vec3 centre, float radius, std::uint32_t layerMask, std::vector<Collider*>& results,
                     QueryTriggers triggers = QueryTriggers::Collide);

  // Builds the static broad phase now from the colliders as they stand.
  void RebuildStatics();

  // With the broad phase off, every query tests every collider: the reference that tests and
  // benchmarks compare it with.
  void setBroadPhaseEnabled(bool enabled);
  bool broadPhaseEnabled() const;

  void OnPhysics() override;

 private:
  friend class Collider;
  friend class CharacterController;
  friend class KinematicBody;
  friend class RayFan;
  struct Impl;

  void Join(Collider& collider);
  void Shown(Collider& collider);
  void Left(Collider& collider);
  void BodiesChanged();
  CollisionFlags MoveController(CharacterController& controller, Vec3 motion);

  std::unique_ptr<Impl> impl_;
};

// Rays from one point along the ground plane (direction.y == 0), each answered exactly as
// Physics::Raycast answers it, for a caller that casts many from the same point at once (a
// vision cone drawing its fan). Aim sorts the static colliders within reach by the directions
// they cover, so that each ray then tests only those that lie its way; of the moving ones it
// keeps those on the mask. Its answers are Raycast's for the world as it stood when aimed:
// aim again when anything changes (the origin moves, a collider joins the mask or leaves it).
// A direction off the ground plane, a ray after the statics were rebuilt, and every ray while
// the broad phase is off go to Physics::Raycast. Keep one to reuse its lists.
class RayFan {
 public:
  RayFan();
  ~RayFan();
  RayFan(const RayFan&) = delete;
  RayFan& operator=(const RayFan&) = delete;

  // Every level direction.
  void Aim(Physics& physics, Vec3 origin, float maxDistance, std::uint32_t layerMask = kDefaultRaycastLayers,
           QueryTriggers triggers = QueryTriggers::Ignore);
  // Only the directions within halfAngleDegrees of `towards` (level): a cone's fan. Fewer
  // statics to sort; a ray off the arc goes to Physics::Raycast.
  void AimArc(Physics& physics, Vec3 origin, float maxDistance, Vec3 towards, float halfAngleDegrees,
              std::uint32_t layerMask = kDefaultRaycastLayers, QueryTriggers triggers = QueryTriggers::Ignore);
  bool Raycast(Vec3 direction, RaycastHit* hit = nullptr);
  // The hit's distance alone (set only on a hit): no point, normal or collider to work out.
  bool Raycast(Vec3 direction, float& distance);

  struct Lists;

 private:
  Physics* physics_ = nullptr;
  std::unique_ptr<Lists> lists_;
};

}  // namespace engine
