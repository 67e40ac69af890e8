#pragma once
// Tweens of transforms, on scaled time unless setUnscaled() is called on the result. Each starts
// from the value the transform has when the tween is made.

#include "platform/core/transform.h"
#include "platform/core/tween.h"

namespace tr {

enum class Axis : uint8_t { X, Y, Z };

Tween& tweenPosition(Transform& t, vec3 to, float seconds);
Tween& tweenLocalPosition(Transform& t, vec3 to, float seconds);
// One axis only; the other two are left as they are each step.
Tween& tweenLocalAxis(Transform& t, Axis axis, float to, float seconds);
Tween& tweenPositionAxis(Transform& t, Axis axis, float to, float seconds);
Tween& tweenScale(Transform& t, float uniform, float seconds);

}  // namespace tr
