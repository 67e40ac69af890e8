#pragma once
// Per-scene look of the renderer: distance fog and shadows. Scenes tune it through
// `scene.system<RenderSettings>()`; a scene that never asks gets these defaults.

#include "platform/core/math.h"
#include "platform/core/scene_system.h"

namespace tr {

class Scene;

class RenderSettings final : public SceneSystem {
 public:
  explicit RenderSettings(Scene&) {}

  bool fog = true;
  vec4 fogColor{0, 0, 0, 0};  // alpha 0: the main camera's clear colour, so the far track fades
  float fogStart = 45;        // world units from the camera
  float fogEnd = 140;
  bool shadows = true;           // from the first directional light, for renderers that cast them
  float shadowDistance = 35;     // world units ahead of the camera that the shadow map covers
  float shadowStrength = 0.55f;  // 0 none .. 1 black
  int shadowMapSize = 1024;      // texels per side
};

}  // namespace tr
