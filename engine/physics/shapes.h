#pragma once
// World-space shapes and the geometry the physics module runs on them. Internal to
// engine/physics: game code uses physics.h.
//
// Spheres and capsules are one kind, a "round" shape: the points within `radius` of the core
// segment a-b (a sphere has a == b). Boxes are a centre, a rotation and half extents.
#include <cstdint>

#include "engine/core/math.h"

namespace engine::shapes {

struct Aabb {
  Vec3 min{0.f};
  Vec3 max{0.f};
  friend bool operator==(const Aabb&, const Aabb&) = default;
};

inline bool Overlaps(const Aabb& a, const Aabb& b) {
  return a.min.x <= b.max.x && b.min.x <= a.max.x && a.min.y <= b.max.y && b.min.y <= a.max.y &&
         a.min.z <= b.max.z && b.min.z <= a.max.z;
}

enum class Kind : std::uint8_t { None, Round, Box };

struct Shape {
  Kind kind = Kind::None;
  bool axisAligned = false;  // a box whose faces face the world axes: it is its own bounds
  Vec3 center{0.f};          // box centre; midpoint of a round shape's core
  Vec3 a{0.f}, b{0.f};       // round: core segment
  float radius = 0.f;        // round
  Quat rotation{1.f, 0.f, 0.f, 0.f};  // box
  Vec3 half{0.f};                      // box
  Aabb bounds;

  friend bool operator==(const Shape&, const Shape&) = default;
};

// Everything a collider's world shape is made from: its own numbers and the local placement
// of its object and of each ancestor. Equal keys give equal shapes, so a moving collider that
// did not move keeps its shape. Objects deeper than kMaxDepth get no key (depth 0).
struct ShapeKey {
  static constexpr int kMaxDepth = 4;
  struct Level {
    Vec3 position;
    Quat rotation;
    Vec3 scale;
    friend bool operator==(const Level&, const Level&) = default;
  };
  // Only `depth` is set on construction: keys are made often, and filled before use.
  int depth = 0;
  float params[8];
  Level levels[kMaxDepth];

  friend bool operator==(const ShapeKey& x, const ShapeKey& y) {
    if (x.depth == 0 || x.depth != y.depth) return false;
    for (int i = 0; i < 8; ++i)
      if (!(x.params[i] == y.params[i])) return false;
    for (int i = 0; i < x.depth; ++i)
      if (!(x.levels[i] == y.levels[i])) return false;
    return true;
  }
};

inline bool Finite(float v) { return v - v == 0.f; }  // false for NaN and infinities
inline bool Finite(Vec3 v) { return Finite(v.x) && Finite(v.y) && Finite(v.z); }

Shape MakeRound(Vec3 a, Vec3 b, float radius);
Shape MakeBox(Vec3 center, Quat rotation, Vec3 half);
// The shape moved by `offset`.
Shape Translated(const Shape& s, Vec3 offset);

// Ray (unit direction) against a shape. A ray that starts inside the shape does not hit it.
// On a hit within maxDistance: the distance and the outward surface normal.
bool RayShape(const Shape& s, Vec3 origin, Vec3 dir, float maxDistance, float& distance, Vec3& normal);

// Closed shapes: touching counts.
bool ShapesOverlap(const Shape& x, const Shape& y);

// How a round shape `r` (the moving one) sits against `obstacle`: the distance between their
// surfaces (negative when they overlap) and the normal pointing from the obstacle towards r.
struct Separation {
  float gap = 0.f;
  Vec3 normal{0.f, 1.f, 0.f};
};
Separation Separate(const Shape& r, const Shape& obstacle);

}  // namespace engine::shapes
