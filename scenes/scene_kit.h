#pragma once
// Small helpers the game scene's builders share. Meshes, textures and clips are made once and
// kept in the engine's store (they cost time to make and never change; textures and clips are
// also kept in the cache folder between runs); materials belong to the scene, since the game
// changes some of them while it runs.

#include <functional>
#include <string>

#include "platform/audio/audio_clip.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/geometry/mesh.h"
#include "platform/render/material.h"
#include "platform/render/mesh_builders.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/texture.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_rect.h"
#include "scenes/made_assets.h"

namespace tr::kit {

inline Mesh& mesh(Scene& s, const std::string& name,
                  const std::function<void(MeshBuilder&)>& shape) {
  return s.engine().assets().findOrCreate<Mesh>(name, [&](Mesh& m) {
    MeshBuilder b;
    shape(b);
    b.writeTo(m);
  });
}

// Textures and clips also go through the cache folder, so a start reads them instead of painting
// and synthesising them again; a run that shows no picture or plays no sound does neither.
inline Texture& texture(Scene& s, const std::string& name, int w, int h,
                        const std::function<void(Texture&)>& paint) {
  Engine& e = s.engine();
  return e.assets().findOrCreate<Texture>(name, [&](Texture& t) {
    makeTexture(e.assetCache(), name, w, h, paint, t, e.outputs().picture);
  });
}

inline AudioClip& clip(Scene& s, const std::string& name,
                       const std::function<void(AudioClip&)>& make) {
  Engine& e = s.engine();
  return e.assets().findOrCreate<AudioClip>(
      name, [&](AudioClip& c) { makeClip(e.assetCache(), name, make, c, e.outputs().sound); });
}

inline Material& material(Scene& s, const std::string& name, vec4 color, Texture* tex = nullptr,
                          const char* shader = "standard") {
  Material& m = s.assets().create<Material>(name, shader);
  m.setColor(color);
  if (tex) m.setMainTexture(tex);
  return m;
}

// A scene object drawing `m` with `mat`, at `pos` under `parent`.
inline GameObject* drawn(Scene& s, const std::string& name, Transform* parent, Mesh& m,
                         Material& mat, vec3 pos = vec3(0), bool isTemplate = false) {
  GameObject* go = isTemplate ? s.createTemplate(name, parent) : s.createObject(name, parent);
  go->transform().setLocalPosition(pos);
  go->addComponent<MeshFilter>()->sharedMesh = &m;
  go->addComponent<MeshRenderer>()->material = &mat;
  return go;
}

// A UI element at `pos` (reference pixels, from its parent's origin) of `size`.
inline GameObject* uiObject(Scene& s, const std::string& name, Transform* parent, vec2 pos,
                            vec2 size) {
  GameObject* go = s.createObject(name, parent);
  go->transform().setLocalPosition(vec3(pos, 0));
  go->addComponent<UIRect>()->size = size;
  return go;
}

// An image that does not take presses (decoration and labels' backs).
inline Image* uiImage(Scene& s, const std::string& name, Transform* parent, vec2 pos, vec2 size,
                      vec4 color, Texture* sprite = nullptr) {
  auto* img = uiObject(s, name, parent, pos, size)->addComponent<Image>();
  img->color = color;
  img->sprite = sprite;
  img->raycastTarget = false;
  return img;
}

inline Text* uiText(Scene& s, const std::string& name, Transform* parent, vec2 pos, vec2 size,
                    float fontSize, std::string initial) {
  auto* t = uiObject(s, name, parent, pos, size)->addComponent<Text>();
  t->fontSize = fontSize;
  t->initialText(std::move(initial));
  return t;
}

// A button: a tinted sprite with a centred label.
inline Button* uiButton(Scene& s, const std::string& name, Transform* parent, vec2 pos, vec2 size,
                        vec4 color, Texture* sprite, const std::string& label) {
  GameObject* go = uiObject(s, name, parent, pos, size);
  auto* img = go->addComponent<Image>();
  img->color = color;
  img->sprite = sprite;
  uiText(s, name + " Label", &go->transform(), {0, 0}, size, 64, label)->raycastTarget = false;
  return go->addComponent<Button>();
}

// Anchors of UI elements (UIRect::anchor): where in the screen an element keeps its place when
// the screen is taller or wider than the canvas's reference.
inline constexpr vec2 kTop{0.5f, 1}, kTopLeft{0, 1}, kTopRight{1, 1};
enum class Stretch { None, Width, Both };

inline void anchor(GameObject& go, vec2 at, Stretch stretch = Stretch::None) {
  auto* rect = go.getComponent<UIRect>();
  rect->setAnchor(at);
  rect->setStretch(stretch != Stretch::None, stretch == Stretch::Both);
}
inline void anchor(Component& c, vec2 at, Stretch stretch = Stretch::None) {
  anchor(c.gameObject(), at, stretch);
}

}  // namespace tr::kit
