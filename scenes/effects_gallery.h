#pragma once
// The effects gallery: every effect driver on a UI image of its own, in a grid over one generated
// picture, each image's material using that driver's effect shader.

namespace tr {

class Scene;

void buildEffectsGallery(Scene& scene);

}  // namespace tr
