#pragma once
// The four throwable kinds of the game scene, each as a held copy (what the runner carries: the
// look only) and a thrown copy (the physical object: a body, kinematic until the release, with a
// physics material, parts with their own mesh colliders, some with an inactive cracked version
// as first child, a damage material and its textures). The components that make the thrown
// copies break are added by addThrowableBehaviours, which reads the kits built here.

#include <string>
#include <vector>

#include "platform/core/object.h"

namespace tr {

class GameManager;
class GameObject;
class Material;
class PhysicsMaterial;
class Scene;
class Texture;

enum class ThrowableKind { Television, ComputerCase, Barrel, Safe };

struct ThrowableKit {
  ThrowableKind kind;
  Ref<GameObject> held, thrown;              // templates
  Ref<Material> damageMaterial;              // its main texture shows the damage
  std::vector<Ref<Texture>> damageTextures;  // entry 0 intact, then increasing damage
  std::vector<Ref<GameObject>> glassPieces;  // the television's 14, empty for the others
  std::vector<Ref<GameObject>> parts;        // children with a mesh collider and renderer
  Ref<PhysicsMaterial> physicsMaterial;
};

// Builds the four kinds and fills the controller's ThrowableObject in kind order: index 0 the
// safe, 1 the television (the first level's kind), 2 the computer case, 3 the barrel.
std::vector<ThrowableKit> buildThrowableTemplates(Scene& scene, GameManager& gm);

}  // namespace tr
