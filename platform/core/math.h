#pragma once
// Math types are GLM's. World axes: x right, y up, z forward (the direction of the run and the
// throw); rotations are unit quaternions; angles in the API are degrees unless named otherwise.

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/quaternion.hpp>

namespace tr {

using glm::mat4;
using glm::quat;
using glm::vec2;
using glm::vec3;
using glm::vec4;

inline constexpr vec3 kUp{0, 1, 0};
inline constexpr vec3 kRight{1, 0, 0};
inline constexpr vec3 kForward{0, 0, 1};

// Rotation of `degrees` about `axis`.
quat angleAxis(float degrees, vec3 axis);
// Euler angles in degrees, applied z first, then x, then y (yaw outermost).
quat fromEuler(vec3 degrees);
vec3 toEuler(quat q);
// The shortest rotation turning `from` onto `to` (both need not be unit length).
quat fromToRotation(vec3 from, vec3 to);
// Rotation whose forward (+z) looks along `direction`, with `up` as the up hint.
quat lookRotation(vec3 direction, vec3 up = kUp);

}  // namespace tr
