#pragma once
// The four throwable kinds of the game scene, each as a held copy (what the runner carries: the
// look only) and a thrown copy (the physical object: a body, kinematic until the release, with a
// physics material, parts with their own mesh colliders, some with an inactive cracked version
// as first child, a damage material and its textures). Each kind is one builder, which also says
// which component makes its thrown copy break and with what scene data; addThrowableBehaviours
// adds those components once every kit is built.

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

struct ThrowableKit {
  // Adds the component that makes `thrown` break, filled from the kit.
  void (*addBehaviour)(const ThrowableKit& kit) = nullptr;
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
// The throwable component of each kind, on its thrown template.
void addThrowableBehaviours(const std::vector<ThrowableKit>& kits);

}  // namespace tr
