// The throwable component of each kind on its thrown template, with the kind's scene data: the
// physics material it rewrites, the damage material and textures, and the television's glass.

#include "game/game_manager.h"
#include "platform/core/game_object.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "scenes/game_scene_parts.h"
#include "throwables/barrel_behaviour.h"
#include "throwables/cpu_behaviour.h"
#include "throwables/retro_tv_behaviour.h"
#include "throwables/tijori_behaviour.h"

namespace tr {

namespace {

std::vector<Ref<MeshCollider>> partColliders(const ThrowableKit& kit) {
  std::vector<Ref<MeshCollider>> out;
  for (const Ref<GameObject>& part : kit.parts)
    if (part)
      if (auto* collider = part->getComponent<MeshCollider>()) out.emplace_back(collider);
  return out;
}

template <class T>
void giveDamage(T& c, const ThrowableKit& kit) {
  c.physicsmaterial = kit.physicsMaterial;
  c.ObjMaterial = kit.damageMaterial;
  c.DamagedTexture = kit.damageTextures;
}

}  // namespace

void addThrowableBehaviours(Scene&, GameManager&, const std::vector<ThrowableKit>& kits) {
  for (const ThrowableKit& kit : kits) {
    if (!kit.thrown) continue;
    GameObject& thrown = *kit.thrown;
    switch (kit.kind) {
      case ThrowableKind::Television: {
        auto* tv = thrown.addComponent<RetroTVBehaviour>();
        // The runner's body touches the set while it is carried; that is no impact.
        tv->AvoidCollision = "Runner";
        giveDamage(*tv, kit);
        tv->GlassParts = kit.glassPieces;
        tv->AllParts = partColliders(kit);
        break;
      }
      case ThrowableKind::ComputerCase: {
        auto* cpu = thrown.addComponent<CPUBehaviour>();
        cpu->physicsmaterial = kit.physicsMaterial;
        cpu->ObjMaterial = kit.damageMaterial;
        cpu->AllParts = partColliders(kit);
        break;
      }
      case ThrowableKind::Barrel: giveDamage(*thrown.addComponent<BarrelBehaviour>(), kit); break;
      case ThrowableKind::Safe: giveDamage(*thrown.addComponent<TijoriBehaviour>(), kit); break;
    }
  }
}

}  // namespace tr
