#include "scenes/effects_gallery.h"

#include <cmath>
#include <string>

#include "effects/effect_drivers.h"
#include "effects/effect_shaders.h"
#include "platform/core/camera.h"
#include "platform/core/engine.h"
#include "platform/render/material.h"
#include "platform/render/texture.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_rect.h"

namespace tr {

namespace {

constexpr int kColumns = 4;
constexpr float kCell = 262;   // reference pixels a grid cell
constexpr float kImage = 200;  // reference pixels an image
constexpr float kTop = 1860;   // centre height of the first row

// A picture with flat areas, soft gradients, hard edges and fine detail, so every effect shows:
// a sunset sky, a sun, striped hills and a checker floor.
Texture& galleryPicture(Engine& engine) {
  return engine.assets().findOrCreate<Texture>("Gallery Picture", [](Texture& t) {
    t.resize(256, 256);
    t.generate([](float u, float v) {
      vec3 sky = glm::mix(vec3(0.98f, 0.55f, 0.25f), vec3(0.2f, 0.35f, 0.8f), v);
      float sun = glm::length(vec2(u - 0.68f, v - 0.62f));
      if (sun < 0.13f) sky = vec3(1, 0.93f, 0.55f);
      float hill = 0.42f + 0.08f * std::sin(u * 9.0f) + 0.04f * std::sin(u * 23.0f + 1.0f);
      if (v < hill) {
        bool stripe = static_cast<int>(std::floor((u + v) * 18)) % 2 == 0;
        sky = stripe ? vec3(0.2f, 0.6f, 0.3f) : vec3(0.15f, 0.48f, 0.25f);
      }
      if (v < 0.2f) {
        bool check = (static_cast<int>(u * 12) + static_cast<int>(v * 12)) % 2 == 0;
        sky = check ? vec3(0.92f) : vec3(0.18f, 0.18f, 0.22f);
      }
      return vec4(sky, 1);
    });
  });
}

Texture& waveEdge(Engine& engine) {
  return engine.assets().findOrCreate<Texture>("Gallery Wave Edge", [](Texture& t) {
    t.resize(64, 16);
    t.generate([](float u, float v) {
      const float alpha = 1 - 0.5f * std::fabs(std::sin(u * 25));
      return vec4(glm::mix(vec3(1, 1, 1), vec3(0.1f, 0.8f, 1), v), alpha);
    });
  });
}

struct Cell {
  Image* image;
  Text* label;
};

// One grid cell: an image whose material uses `shader`, and the effect's name under it.
Cell cell(Scene& s, Transform* canvas, int index, const char* shader, Texture& picture) {
  const float margin = (1080 - kCell * kColumns) / 2;
  const float x = margin + kCell * (static_cast<float>(index % kColumns) + 0.5f);
  const float y = kTop - kCell * static_cast<float>(index / kColumns) - kImage / 2;
  GameObject* go = s.createObject(shader, canvas);
  go->transform().setLocalPosition(vec3(x, y, 0));
  go->addComponent<UIRect>()->size = vec2(kImage);
  auto* image = go->addComponent<Image>();
  image->sprite = &picture;
  image->raycastTarget = false;
  Material& m = s.assets().create<Material>(std::string(shader) + " Material", shader);
  m.renderQueue = 3000;
  m.setMainTexture(&picture);
  image->material = &m;

  GameObject* label = s.createObject(std::string(shader) + " Label", canvas);
  label->transform().setLocalPosition(vec3(x, y - kImage / 2 - 18, 0));
  label->addComponent<UIRect>()->size = vec2(kCell, 30);
  auto* text = label->addComponent<Text>();
  text->fontSize = 20;
  text->bold = false;
  std::string name = shader;
  text->initialText(name.substr(0, name.size() - std::string("_Custom").size()));
  return {image, text};
}

template <class Driver>
Driver* driven(Scene& s, Transform* canvas, int& index, const char* shader, Texture& picture) {
  Cell c = cell(s, canvas, index++, shader, picture);
  return c.image->gameObject().addComponent<Driver>();
}

}  // namespace

void buildEffectsGallery(Scene& s) {
  Engine& engine = s.engine();
  registerEffectShaders();
  GameObject* cam = s.createObject("Main Camera");
  cam->tag = "MainCamera";
  cam->addComponent<Camera>()->clearColor = vec4(0.1f, 0.1f, 0.13f, 1);

  GameObject* canvasObject = s.createObject("Canvas");
  canvasObject->addComponent<Canvas>();
  Transform* canvas = &canvasObject->transform();
  Texture& picture = galleryPicture(engine);

  // Defaults throughout, except where the default shows nothing still (a fully scattered
  // explosion, a centred zoom of 1) or to vary the two wave fills.
  int i = 0;
  driven<AnimatedBurn_Custom>(s, canvas, i, "AnimatedBurn_Custom", picture);
  driven<AnimatedMovement_Custom>(s, canvas, i, "AnimatedMovement_Custom", picture);
  driven<AnimatedOffset_Custom>(s, canvas, i, "AnimatedOffset_Custom", picture);
  driven<BreakingGlassFull_Custom>(s, canvas, i, "BreakingGlassFull_Custom", picture);
  driven<BreakingGlass_Custom>(s, canvas, i, "BreakingGlass_Custom", picture);
  driven<BreakingMirror_Custom>(s, canvas, i, "BreakingMirror_Custom", picture)
      ->Displacement_Value = 0.06f;
  driven<DoodleDraw_Custom>(s, canvas, i, "DoodleDraw_Custom", picture);
  driven<EmbossFull_Custom>(s, canvas, i, "EmbossFull_Custom", picture)->Distance = 1.5f;
  driven<FishEye_Custom>(s, canvas, i, "FishEye_Custom", picture)->FishEyeUVSize1 = 0.4f;
  driven<InfiniteZoom_Custom>(s, canvas, i, "InfiniteZoom_Custom", picture)->Speed = 0.5f;
  driven<InsideDistortion_Custom>(s, canvas, i, "InsideDistortion_Custom", picture);
  driven<JpegCompressionStyle_Custom>(s, canvas, i, "JpegCompressionStyle_Custom", picture);
  driven<Kaleidoscope_Custom>(s, canvas, i, "Kaleidoscope_Custom", picture)->Number = 3;
  driven<MotionBlurFast_Custom>(s, canvas, i, "MotionBlurFast_Custom", picture)->Distance = 3;
  driven<NoiseBlur_Horizontal_Custom>(s, canvas, i, "NoiseBlur_Horizontal_Custom", picture);
  driven<NoiseBlur_Vertical_Custom>(s, canvas, i, "NoiseBlur_Vertical_Custom", picture);
  auto* offset = driven<Offset_Custom>(s, canvas, i, "Offset_Custom", picture);
  offset->X = 0.25f;
  offset->ZoomX = offset->ZoomY = 2;
  driven<Pinch_Custom>(s, canvas, i, "Pinch_Custom", picture)->Size = 0.6f;
  driven<PixelExplosion_Custom>(s, canvas, i, "PixelExplosion_Custom", picture)->ExplosionValue =
      0.45f;
  auto* roar = driven<RoarDistortion_Custom>(s, canvas, i, "RoarDistortion_Custom", picture);
  roar->Speed = 0.5f;
  roar->RoarIntensity = 0.03f;
  driven<Shake_Custom>(s, canvas, i, "Shake_Custom", picture)->X = 0.01f;
  driven<Sharpness_Custom>(s, canvas, i, "Sharpness_Custom", picture);
  driven<ShinyPixel_Custom>(s, canvas, i, "ShinyPixel_Custom", picture);
  driven<SymbioseDistortion_Custom>(s, canvas, i, "SymbioseDistortion_Custom", picture)->Distance =
      0.08f;
  driven<SymbioseDistortionFix_Custom>(s, canvas, i, "SymbioseDistortionFix_Custom", picture)
      ->Distance = 0.08f;
  driven<ThresholdSmooth_Custom>(s, canvas, i, "ThresholdSmooth_Custom", picture)->Smooth = 0.1f;
  driven<UI_Wave1_Custom>(s, canvas, i, "UI_Wave1_Custom", picture)->Height = 0.04f;
  auto* wave2 = driven<UI_Wave2_Custom>(s, canvas, i, "UI_Wave2_Custom", picture);
  wave2->WaveDirection = UI_Wave2_Custom::Direction::RIGHT;
  wave2->EdgeColor = &waveEdge(engine);
  wave2->EdgeWidth = 1.5f;
}

}  // namespace tr
