/*
 * Gives a component its reach into the rest of the engine through one chain: its game object, that
 * object's scene, the scene's engine. Services, routines and object creation are forwarded along
 * it and nothing is kept here, so the component must be attached to an object first: the pointer
 * that gameObject() follows starts null.
 */
#include "platform/core/component.h"

#include "platform/core/engine.h"
#include "platform/core/routine.h"
#include "platform/core/scene.h"
#include "platform/core/settings.h"

namespace tr {

Transform& Component::transform() const { return gameObject().transform(); }
Scene& Component::scene() const { return gameObject().scene(); }
Engine& Component::engine() const { return scene().engine(); }

bool Component::isActiveAndEnabled() const { return enabled_ && gameObject().activeInHierarchy(); }

void Component::setEnabled(bool on) {
  // Setting the same value again must not enable or disable the component a second time in the
  // scene.
  if (on == enabled_) return;
  enabled_ = on;
  GameObject& go = gameObject();
  // In these cases only the flag changes. The scene is told just for an awoken component on an
  // active object, outside templates and scene building.
  if (go.isTemplate() || scene().building() || !lifecycle_.awoken || !go.activeInHierarchy())
    return;
  if (on) scene().enableComponent(*this);
  else scene().disableComponent(*this);
}

const Time& Component::time() const { return engine().time(); }
Input& Component::input() const { return engine().input(); }
Random& Component::random() const { return engine().random(); }
Log& Component::log() const { return engine().log(); }
SettingsStore& Component::settings() const { return engine().settings(); }
TweenSystem& Component::tweens() const { return engine().tweens(); }

void Component::startRoutine(Routine routine) {
  engine().routines().start(*this, std::move(routine));
}
void Component::stopAllRoutines() { engine().routines().stopAll(*this); }

GameObject* Component::instantiate(const GameObject& original, Transform* parent) const {
  return scene().instantiate(original, parent);
}

GameObject* Component::instantiate(const GameObject& original, vec3 position, quat rotation) const {
  return scene().instantiate(original, position, rotation);
}

void Component::destroy(Object& target, float delaySeconds) const {
  scene().destroy(target, delaySeconds);
}

}  // namespace tr
