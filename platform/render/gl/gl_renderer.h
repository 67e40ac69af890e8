#pragma once
// The OpenGL renderer: draws a scene through its main camera into the framebuffer bound when
// draw() is called. Order: a shadow map from the first directional light, opaque meshes grouped
// by shader variant and material, transparent meshes back to front, billboard particles, then
// every UI canvas in hierarchy order. GL resources live here, keyed by the assets' ids and
// refreshed by their versions; the scene's components hold none.
//
// Needs a current GL 3.3 core (or GLES 3.0) context for its whole life.

#include <memory>
#include <string>

namespace tr {

class Engine;
class Material;

class GlRenderer {
 public:
  // Milliseconds of CPU time of the last frame, by stage.
  struct Stats {
    double traverseMs = 0;  // walking the scene and the UI, building the draw lists
    double submitMs = 0;    // GL calls (uploads, state, draws) up to the last draw
    double finishMs = 0;    // waiting for the rasteriser (glFinish), when measureFinish is on
    int drawCalls = 0;
    int triangles = 0;
    int meshesDrawn = 0;
    int shadowCasters = 0;  // meshes drawn into the shadow map
  };

  GlRenderer();
  ~GlRenderer();
  GlRenderer(const GlRenderer&) = delete;
  GlRenderer& operator=(const GlRenderer&) = delete;

  void draw(Engine& engine, int widthPx, int heightPx);
  const Stats& stats() const;
  // Waits for the GPU after each frame to time the rasteriser (benchmarks only).
  void setMeasureFinish(bool on);
  // The lighter shading path (lighting per vertex, one shadow tap): on by itself on software
  // rasterisers; tests and benchmarks compare both.
  void setLightShading(bool on);
  bool lightShading() const;
  // On the lighter path, meshes wholly outside the shadow map drawn first by the variant that
  // never reads the map (the default, the same picture) or like the others: tests compare them.
  void setUnshadowedVariant(bool on);
  // Builds the program a UI image drawn with `material` uses (its shader and enabled keywords),
  // as a draw would; the compiler's or linker's log when it does not build, else empty.
  std::string uiProgramLog(const Material& material);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace tr
