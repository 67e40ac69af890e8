// The renderer against a minimal GL probe: the demo scene's meshes drawn with the simplest
// shader (a transform and one colour), one draw each, optionally after a depth-only shadow pass
// of the renderer's size, in the renderer's light box, over the casters the renderer needs (in
// the box, and in view or with a shadow that can reach the view). Both are timed to the end of
// rasterisation (glFinish) in turns inside one loop, so the ratio holds however loaded the
// machine is.

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <string>
#include <vector>

#include "bench/render/demo_scene.h"
#include "platform/core/engine.h"
#include "platform/render/egl/offscreen_gl.h"
#include "platform/render/gl/gl_renderer.h"
#include "platform/render/render_settings.h"
#include "platform/render/shadow_box.h"

namespace tr::bench {
namespace {

constexpr int kWidth = 540, kHeight = 960;

GLuint compile(GLenum type, const char* src) {
  GLuint s = glCreateShader(type);
  glShaderSource(s, 1, &src, nullptr);
  glCompileShader(s);
  return s;
}

GLuint link(const char* vs, const char* fs) {
  GLuint p = glCreateProgram();
  GLuint v = compile(GL_VERTEX_SHADER, vs), f = compile(GL_FRAGMENT_SHADER, fs);
  glAttachShader(p, v);
  glAttachShader(p, f);
  glLinkProgram(p);
  glDeleteShader(v);
  glDeleteShader(f);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  return ok ? p : 0;
}

constexpr const char* kVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
uniform mat4 uMvp;
void main() { gl_Position = uMvp * vec4(aPos, 1.0); }
)";
constexpr const char* kFragment = R"(#version 330 core
uniform vec4 uColor;
out vec4 fragColor;
void main() { fragColor = uColor; }
)";

// The probe: every drawn mesh of the scene as positions and indices, one draw each.
class Probe {
 public:
  // `shadowSize`: the shadow map's texels per side, as the renderer's.
  Probe(Scene& scene, int shadowSize) : shadowSize_(shadowSize) {
    program_ = link(kVertex, kFragment);
    mvp_ = glGetUniformLocation(program_, "uMvp");
    color_ = glGetUniformLocation(program_, "uColor");
    for (const auto& owned : scene.objects()) {
      GameObject* go = owned.get();
      if (!go || !go->activeInHierarchy()) continue;
      auto* filter = go->getComponent<MeshFilter>();
      Mesh* m = filter ? filter->sharedMesh.get() : nullptr;
      if (!m || m->indices().empty() || !go->getComponent<MeshRenderer>()) continue;
      Draw d;
      d.model = go->transform().localToWorld();
      const Bounds& b = m->bounds();
      d.centre = vec3(d.model * vec4(b.center, 1));
      d.radius = glm::length(b.extents) *
                 std::max({glm::length(vec3(d.model[0])), glm::length(vec3(d.model[1])),
                           glm::length(vec3(d.model[2]))});
      const glm::mat3 m3(d.model);
      d.reach = glm::mat3(glm::abs(m3[0]), glm::abs(m3[1]), glm::abs(m3[2])) * b.extents;
      d.count = GLsizei(m->indices().size());
      glGenVertexArrays(1, &d.vao);
      glGenBuffers(2, d.buffers);
      glBindVertexArray(d.vao);
      glBindBuffer(GL_ARRAY_BUFFER, d.buffers[0]);
      glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(m->vertices().size() * sizeof(vec3)),
                   m->vertices().data(), GL_STATIC_DRAW);
      glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, d.buffers[1]);
      glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(m->indices().size() * sizeof(uint32_t)),
                   m->indices().data(), GL_STATIC_DRAW);
      glEnableVertexAttribArray(0);
      glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(vec3), nullptr);
      triangles_ += d.count / 3;
      draws_.push_back(d);
    }
    glBindVertexArray(0);
    glGenTextures(1, &shadowTex_);
    glBindTexture(GL_TEXTURE_2D, shadowTex_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, shadowSize_, shadowSize_, 0,
                 GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
    glGenFramebuffers(1, &shadowFbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex_, 0);
    const GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
  }
  ~Probe() {
    for (Draw& d : draws_) {
      glDeleteVertexArrays(1, &d.vao);
      glDeleteBuffers(2, d.buffers);
    }
    glDeleteFramebuffers(1, &shadowFbo_);
    glDeleteTextures(1, &shadowTex_);
    glDeleteProgram(program_);
  }

  // One frame into `target`, with a depth-only pass first when `shadow` is given.
  void draw(GLuint target, const mat4& viewProj, const ShadowBox* shadow, vec3 towardLight) {
    glUseProgram(program_);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    if (shadow) {
      glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
      glViewport(0, 0, shadowSize_, shadowSize_);
      glClear(GL_DEPTH_BUFFER_BIT);
      const Frustum view(viewProj);
      ShadowReceivers receivers;
      for (const Draw& d : draws_)
        if (view.visible(d.centre, d.radius)) receivers.add(d.centre, d.reach);
      const ShadowCasters needed(*shadow, viewProj, towardLight, receivers);
      casters_.clear();
      for (const Draw& d : draws_)
        if (needed.needed(d.centre, d.radius, view.visible(d.centre, d.radius)))
          casters_.push_back(&d);
      for (const Draw* d : casters_) drawOne(*d, shadow->lightViewProj);
      shadowDraws_ = int(casters_.size());
    }
    glBindFramebuffer(GL_FRAMEBUFFER, target);
    glViewport(0, 0, kWidth, kHeight);
    glClearColor(0.55f, 0.75f, 0.95f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glUniform4f(color_, 0.8f, 0.8f, 0.8f, 1);
    glEnable(GL_CULL_FACE);  // as the renderer: front faces clockwise, back faces culled
    glFrontFace(GL_CW);
    glCullFace(GL_BACK);
    drawAll(viewProj);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(0);
  }
  int draws() const { return int(draws_.size()); }
  int shadowDraws() const { return shadowDraws_; }
  int triangles() const { return triangles_; }

 private:
  struct Draw {
    mat4 model{1};
    vec3 centre{0}, reach{0};  // of its box in the world: centre and half size
    float radius = 0;
    GLuint vao = 0, buffers[2] = {0, 0};
    GLsizei count = 0;
  };
  void drawOne(const Draw& d, const mat4& viewProj) {
    const mat4 mvp = viewProj * d.model;
    glUniformMatrix4fv(mvp_, 1, GL_FALSE, &mvp[0][0]);
    glBindVertexArray(d.vao);
    glDrawElements(GL_TRIANGLES, d.count, GL_UNSIGNED_INT, nullptr);
  }
  void drawAll(const mat4& viewProj) {
    for (const Draw& d : draws_) drawOne(d, viewProj);
  }
  std::vector<Draw> draws_;
  std::vector<const Draw*> casters_;
  int shadowDraws_ = 0;
  int shadowSize_ = 0;
  GLuint program_ = 0, shadowTex_ = 0, shadowFbo_ = 0;
  GLint mvp_ = -1, color_ = -1;
  int triangles_ = 0;
};

// CPU time of the whole process in milliseconds: llvmpipe's threads included, and far less
// moved by other processes' load than the wall clock.
double cpuMs() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) * 1e-6;
}

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::nth_element(v.begin(), v.begin() + long(v.size() / 2), v.end());
  return v[v.size() / 2];
}

// Each iteration: one probe frame and one renderer frame, each to the end of rasterisation.
// Counters: the medians of both, wall and CPU, and their ratios (renderer / probe).
void BM_RendererVsProbe(benchmark::State& state) {
  const bool shadows = state.range(0) != 0;
  std::string error;
  auto gl = OffscreenGl::create(kWidth, kHeight, error);
  if (!gl) {
    state.SkipWithError(("no offscreen GL: " + error).c_str());
    return;
  }
  GLint target = 0;
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &target);
  Engine engine;
  engine.setScreenSize(vec2(kWidth, kHeight));
  engine.addScene("demo", [&](Scene& s) {
    buildDemoScene(s, 200, false);
    s.system<RenderSettings>().shadows = shadows;
  });
  engine.loadScene(0);
  engine.runFrames(10);
  Camera* cam = engine.mainCamera();
  const mat4 viewProj = cam->projectionMatrix() * cam->viewMatrix();
  // The renderer's light box: down the scene's sun, ahead of the camera, of its map's size.
  const RenderSettings& settings = engine.scene()->system<RenderSettings>();
  GameObject* sun = engine.scene()->find("Sun");
  if (!sun) {
    state.SkipWithError("the demo scene has no sun");
    return;
  }
  const vec3 towardLight = -glm::normalize(sun->transform().forward());
  const ShadowBox box(cam->transform().position(), cam->transform().forward(), towardLight,
                      settings.shadowDistance, settings.shadowMapSize);
  const ShadowBox* shadow = shadows ? &box : nullptr;
  Probe probe(*engine.scene(), settings.shadowMapSize);
  GlRenderer renderer;
  // The renderer's own choice of shading path (light: 1, on software rasterisers), or the full one.
  if (state.range(1) == 0) renderer.setLightShading(false);
  renderer.draw(engine, kWidth, kHeight);  // uploads and shader builds are not frame cost
  probe.draw(GLuint(target), viewProj, shadow, towardLight);
  glFinish();
  using Clock = std::chrono::steady_clock;
  std::vector<double> probeMs, rendererMs, probeCpu, rendererCpu;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    const double c0 = cpuMs();
    probe.draw(GLuint(target), viewProj, shadow, towardLight);
    glFinish();
    const auto t1 = Clock::now();
    const double c1 = cpuMs();
    renderer.draw(engine, kWidth, kHeight);
    glFinish();
    const auto t2 = Clock::now();
    const double c2 = cpuMs();
    probeMs.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    rendererMs.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
    probeCpu.push_back(c1 - c0);
    rendererCpu.push_back(c2 - c1);
  }
  const double p = median(probeMs), r = median(rendererMs);
  const double pc = median(probeCpu), rc = median(rendererCpu);
  state.counters["probe_ms"] = p;
  state.counters["renderer_ms"] = r;
  state.counters["ratio"] = p > 0 ? r / p : 0;
  state.counters["probe_cpu_ms"] = pc;
  state.counters["renderer_cpu_ms"] = rc;
  state.counters["cpu_ratio"] = pc > 0 ? rc / pc : 0;
  state.counters["probe_draws"] = probe.draws() + (shadows ? probe.shadowDraws() : 0);
  // The casters of each: the same when both fill the map alike.
  state.counters["probe_casters"] = shadows ? probe.shadowDraws() : 0;
  state.counters["renderer_casters"] = renderer.stats().shadowCasters;
  state.counters["probe_tris"] = probe.triangles();
  state.counters["renderer_draws"] = renderer.stats().drawCalls;
  state.counters["renderer_tris"] = renderer.stats().triangles;
  state.counters["light_path"] = renderer.lightShading() ? 1 : 0;
}
BENCHMARK(BM_RendererVsProbe)
    ->ArgNames({"shadows", "auto_path"})
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace tr::bench
