#pragma once
// Shared by the effect driver tests: an engine whose one scene the test builds, and helpers to
// make images with (or without) a material of their own.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/engine.h"
#include "platform/render/material.h"
#include "platform/ui/image.h"
#include "tests/support/engine_fixture.h"

namespace tr::test {

// load() builds the scene and runs its first frame, which makes the first writes.
class EffectsTest : public EngineFixture {
 protected:
  void frame() { engine.runFrame(kFrame); }

  Material& material(const char* shader = "effect") {
    return engine.assets().create<Material>(shader, shader);
  }
  // From now on `writes` lists the name of each property or keyword written to `mat`, in order.
  void watch(Material& mat) {
    writes.clear();
    mat.onWrite = [this](std::string_view name) { writes.emplace_back(name); };
  }
  std::vector<std::string> writes;

  // A scene object with an image; `mat` empty leaves the image on the shared default material.
  static Image* image(Scene& s, const char* name, Material* mat, vec4 tint = vec4(1)) {
    GameObject* go = s.createObject(name);
    auto* img = go->addComponent<Image>();
    img->material = mat;
    img->color = tint;
    return img;
  }
};

}  // namespace tr::test
