/*
 * Converts between Euler angles in degrees and quaternions, and builds a rotation from a look
 * direction. The two Euler functions share one rotation order, so a change to it in one breaks the
 * round trip through the other.
 */
#include "engine/core/math.h"

#include <cmath>
#define GLM_ENABLE_EXPERIMENTAL
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/euler_angles.hpp>

namespace engine {

Quat QuatFromEuler(Vec3 degrees) {
  Vec3 r = glm::radians(degrees);
  Quat qx = glm::angleAxis(r.x, Vec3(1, 0, 0));
  Quat qy = glm::angleAxis(r.y, Vec3(0, 1, 0));
  Quat qz = glm::angleAxis(r.z, Vec3(0, 0, 1));
  return glm::normalize(qy * qx * qz);
}

Vec3 EulerFromQuat(Quat q) {
  // Inverse of QuatFromEuler's y * x * z order.
  glm::mat4 m = glm::mat4_cast(glm::normalize(q));
  float x, y, z;
  glm::extractEulerAngleYXZ(m, y, x, z);
  Vec3 d = glm::degrees(Vec3(x, y, z));
  auto wrap = [](float a) { return a < 0 ? a + 360.f : (a >= 360.f ? a - 360.f : a); };
  return Vec3(wrap(d.x), wrap(d.y), wrap(d.z));
}

Quat LookRotation(Vec3 forward, Vec3 up) {
  float len = glm::length(forward);
  if (!(len > 1e-6f)) return QuatIdentity();
  Vec3 f = forward / len;
  Vec3 right = glm::cross(up, f);
  // The cross product is then zero and normalize would turn it into NaN; crossing with z gives a
  // usable right axis for a forward along y.
  if (glm::length(right) < 1e-6f) right = glm::cross(Vec3(0, 0, 1), f);  // forward along up
  right = glm::normalize(right);
  Vec3 u = glm::cross(f, right);
  glm::mat3 m(right, u, f);
  return glm::normalize(glm::quat_cast(m));
}

}  // namespace engine
