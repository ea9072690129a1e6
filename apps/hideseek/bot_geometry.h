#pragma once
// Ground-plane measures the autoplay bots share: distances and angles on the x-z plane (the
// arena's floor), ignoring height, and whether an object still takes part in the scene.
#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/math.h"

namespace hideseek::bot {

inline float Flat(engine::Vec3 a, engine::Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

// The distance on the ground plane from p to the segment a-b.
inline float SegmentDistance(engine::Vec3 p, engine::Vec3 a, engine::Vec3 b) {
  engine::Vec2 ab(b.x - a.x, b.z - a.z), ap(p.x - a.x, p.z - a.z);
  float len2 = glm::dot(ab, ab);
  float t = len2 > 0.f ? std::clamp(glm::dot(ap, ab) / len2, 0.f, 1.f) : 0.f;
  return glm::length(ap - ab * t);
}

// Degrees between the ground-plane parts of two directions (0 when either has none).
inline float FlatAngle(engine::Vec3 a, engine::Vec3 b) {
  engine::Vec2 u(a.x, a.z), v(b.x, b.z);
  float lu = glm::length(u), lv = glm::length(v);
  if (!(lu > 1e-6f && lv > 1e-6f)) return 0.f;
  return glm::degrees(std::acos(std::clamp(glm::dot(u, v) / (lu * lv), -1.f, 1.f)));
}

inline bool Live(const engine::GameObject* object) {
  return object && object->activeInHierarchy() && !object->isDestroying();
}

}  // namespace hideseek::bot
