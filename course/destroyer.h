#pragma once
// Clears passed scenery: once the collider named "Destroyer Detector" (which follows behind the
// runner) has left this object's trigger volume, the object goes, with the objects listed.

#include <vector>

#include "platform/core/component.h"

namespace tr {

class Destroyer final : public Behaviour<Destroyer> {
 public:
  std::vector<Ref<GameObject>> ObjList;  // destroyed along with this object; may be empty

  void onTriggerExit(Collider& other) override;

  void DestroyObject();
};

}  // namespace tr
