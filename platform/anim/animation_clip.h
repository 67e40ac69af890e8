#pragma once
// An animation clip: keyed local position, rotation (Euler degrees) or scale of the animated
// object or of a descendant named by a path ("Arm/Hand"), sampled linearly, and events that call
// back into the object's components at given times.

#include <functional>
#include <string>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/object.h"

namespace tr {

class GameObject;

class AnimationClip final : public Object {
 public:
  enum class Property : uint8_t { LocalPosition, LocalEuler, LocalScale };
  struct Key {
    float time;
    vec3 value;
  };
  struct Curve {
    std::string path;  // "" is the animated object itself
    Property property = Property::LocalPosition;
    std::vector<Key> keys;  // by time
    vec3 sample(float t) const;
  };
  struct Event {
    float time;
    std::function<void(GameObject&)> action;  // given the animated object
  };

  float length = 1;  // seconds
  bool loop = true;
  std::vector<Curve> curves;
  std::vector<Event> events;

  Curve& curve(std::string path, Property property) {
    curves.push_back({std::move(path), property, {}});
    return curves.back();
  }
};

}  // namespace tr
