/*
 * Each helper reads the start value at once and registers a callback that sets start + (end -
 * start) * k on every step. The value is computed from the start, not added to the last step, so
 * rounding does not build up. With k = 0.75, a move from 2 to 6 stands at 5; an ease that leaves 0
 * to 1 carries it past the ends.
 */
#include "platform/core/transform_tweens.h"

#include "platform/core/engine.h"

namespace tr {

namespace {
TweenSystem& tweensOf(Transform& t) { return t.engine().tweens(); }
}  // namespace

Tween& tweenPosition(Transform& t, vec3 to, float seconds) {
  Ref<Transform> ref(t);
  vec3 from = t.position();
  return tweensOf(t).to(t, seconds,
                        [ref, from, to](float k) { ref->setPosition(from + (to - from) * k); });
}

Tween& tweenLocalPosition(Transform& t, vec3 to, float seconds) {
  Ref<Transform> ref(t);
  vec3 from = t.localPosition();
  return tweensOf(t).to(
      t, seconds, [ref, from, to](float k) { ref->setLocalPosition(from + (to - from) * k); });
}

Tween& tweenLocalAxis(Transform& t, Axis axis, float to, float seconds) {
  Ref<Transform> ref(t);
  // X, Y and Z are 0, 1 and 2, which are also the vector's indices.
  auto i = static_cast<int>(axis);
  float from = t.localPosition()[i];
  return tweensOf(t).to(t, seconds, [ref, i, from, to](float k) {
    vec3 p = ref->localPosition();
    p[i] = from + (to - from) * k;
    ref->setLocalPosition(p);
  });
}

Tween& tweenPositionAxis(Transform& t, Axis axis, float to, float seconds) {
  Ref<Transform> ref(t);
  auto i = static_cast<int>(axis);
  float from = t.position()[i];
  return tweensOf(t).to(t, seconds, [ref, i, from, to](float k) {
    // Read anew each step, so movement of the other two world axes by other code is kept.
    vec3 p = ref->position();
    p[i] = from + (to - from) * k;
    ref->setPosition(p);
  });
}

Tween& tweenScale(Transform& t, float uniform, float seconds) {
  Ref<Transform> ref(t);
  vec3 from = t.localScale();
  vec3 to(uniform);
  return tweensOf(t).to(t, seconds,
                        [ref, from, to](float k) { ref->setLocalScale(from + (to - from) * k); });
}

}  // namespace tr
