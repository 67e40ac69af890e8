/*
 * Matches the leaving collider by its object's name, then destroys the listed objects that still
 * exist before its own.
 */
#include "course/destroyer.h"

#include "platform/core/game_object.h"
#include "platform/physics/collider.h"

namespace tr {

void Destroyer::onTriggerExit(Collider& other) {
  if (other.gameObject().name == "Destroyer Detector") DestroyObject();
}

void Destroyer::DestroyObject() {
  for (const Ref<GameObject>& obj : ObjList)
    if (obj) destroy(*obj);
  destroy(gameObject());
}

}  // namespace tr
