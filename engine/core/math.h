#pragma once
// The vector and rotation types of the engine. Rotations are quaternions; angles in the
// public API are degrees, as designers author them.
#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace engine {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Quat = glm::quat;

inline Quat QuatIdentity() { return Quat(1.f, 0.f, 0.f, 0.f); }
// Rotation from Euler angles in degrees, applied z, then x, then y (yaw last).
Quat QuatFromEuler(Vec3 degrees);
Vec3 EulerFromQuat(Quat q);
// Rotation that turns +z towards `forward`, keeping `up` as close to up as it can.
Quat LookRotation(Vec3 forward, Vec3 up = Vec3(0, 1, 0));

}  // namespace engine
