#include "platform/render/gl/gl_renderer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

#include "platform/core/asset_cache.h"
#include "platform/core/camera.h"
#include "platform/render/gl/gl_renderer_impl.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/render_settings.h"

namespace tr {

using namespace gldetail;

namespace {

using Clock = std::chrono::steady_clock;
double msBetween(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

// Planes of the view frustum, for culling meshes by their bounding spheres.
struct Frustum {
  vec4 planes[6];
  explicit Frustum(const mat4& m) {
    mat4 t = glm::transpose(m);
    planes[0] = t[3] + t[0];
    planes[1] = t[3] - t[0];
    planes[2] = t[3] + t[1];
    planes[3] = t[3] - t[1];
    planes[4] = t[3] + t[2];
    planes[5] = t[3] - t[2];
    for (vec4& p : planes) p /= std::max(glm::length(vec3(p)), 1e-12f);
  }
  bool visible(vec3 c, float r) const {
    for (const vec4& p : planes)
      if (glm::dot(vec3(p), c) + p.w < -r) return false;
    return true;
  }
  // Whether a sphere moved from `a` to `b` may touch the frustum: outside only when both ends
  // are outside one plane (a conservative test for the capsule between them).
  bool sweptVisible(vec3 a, vec3 b, float r) const {
    for (const vec4& p : planes)
      if (glm::dot(vec3(p), a) + p.w < -r && glm::dot(vec3(p), b) + p.w < -r) return false;
    return true;
  }
};

// Meshes wider than this (metres, bounding radius) keep their highlight per pixel on the light
// path: across a face that wide the direction to the eye turns too much to light the corners.
constexpr float kLargeMesh = 4;

}  // namespace

void GlRenderer::Impl::draw(Engine& engine, int w, int h) {
  const auto t0 = Clock::now();
  stats = {};
  cache = &engine.assetCache();
  if (++frames % 60 == 0) sweep();
  GLint target = 0;
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &target);
  w = std::max(w, 1);
  h = std::max(h, 1);

  Scene* scene = engine.scene();
  if (scene) prepare(engine, *scene);
  Camera* cam = engine.mainCamera();
  const vec4 clear = cam ? cam->clearColor : vec4(0, 0, 0, 1);
  double traverse = 0;

  glViewport(0, 0, w, h);
  glDepthMask(GL_TRUE);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glClearColor(clear.r, clear.g, clear.b, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  if (scene && cam) {
    FrameView view;
    view.viewProj = cam->projectionMatrix() * cam->viewMatrix();
    view.camPos = cam->transform().position();
    RenderSettings defaults(*scene);
    const RenderSettings* settings = scene->findSystem<RenderSettings>();
    lightAndLook(*scene, settings ? *settings : defaults, clear, view);
    frameShadows = view.shadows;
    frameFog = view.fogRange.y > view.fogRange.x;
    const auto g0 = Clock::now();
    gatherMeshes(*scene, view);
    traverse += msBetween(g0, Clock::now());
    drawShadowMap(settings ? *settings : defaults, *cam, view);
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(target));
    glViewport(0, 0, w, h);
    drawMeshes(view);
    drawParticles(*scene, *cam, view.viewProj);
  }

  // The UI, last.
  if (scene) {
    const auto u0 = Clock::now();
    buildUi(engine, *scene);
    traverse += msBetween(u0, Clock::now());
    submitUi(engine, engine.screenSize());
  }
  glBindVertexArray(0);
  glUseProgram(0);
  glDepthMask(GL_TRUE);
  const auto t1 = Clock::now();
  stats.traverseMs = traverse;
  stats.submitMs = msBetween(t0, t1) - traverse;
  if (measureFinish) {
    glFinish();
    stats.finishMs = msBetween(t1, Clock::now());
  }
}

// Every active mesh renderer with a mesh, in view or casting a shadow, sorted for drawing:
// opaque near to far, then blended far to near.
void GlRenderer::Impl::gatherMeshes(Scene& scene, const FrameView& view) {
  const Frustum frustum(view.viewProj);
  items.clear();
  receiversLo = vec3(std::numeric_limits<float>::max());
  receiversHi = vec3(-std::numeric_limits<float>::max());
  for (const auto& owned : scene.objects()) {
    GameObject* go = owned.get();
    if (!go || !go->activeInHierarchy()) continue;
    auto* renderer = go->getComponent<MeshRenderer>();
    if (!renderer || !renderer->enabled()) continue;
    auto* filter = go->getComponent<MeshFilter>();
    Mesh* m = filter ? filter->sharedMesh.get() : nullptr;
    if (!m || m->indices().empty()) continue;
    const mat4& model = go->transform().localToWorld();
    const Bounds& b = m->bounds();
    const vec3 centre = vec3(model * vec4(b.center, 1));
    const float scale = std::max(
        {glm::length(vec3(model[0])), glm::length(vec3(model[1])), glm::length(vec3(model[2]))});
    // Meshes whose bounds were never computed are always drawn.
    const float radius = glm::length(b.extents) * scale;
    const bool visible = b.extents == vec3(0) || frustum.visible(centre, radius);
    if (!visible && !renderer->castShadows) continue;
    if (visible) {  // what a shadow can fall on: the box around the mesh's box in the world
      const glm::mat3 m3(model);
      const vec3 reach =
          b.extents == vec3(0)
              ? vec3(std::numeric_limits<float>::max())
              : glm::mat3(glm::abs(m3[0]), glm::abs(m3[1]), glm::abs(m3[2])) * b.extents;
      receiversLo = glm::min(receiversLo, centre - reach);
      receiversHi = glm::max(receiversHi, centre + reach);
    }
    Material* mat = renderer->material.get();
    if (!mat) mat = &fallbackMaterial;
    items.push_back({m, mat, nullptr, model, visible ? glm::length(centre - view.camPos) : -1.f,
                     renderer->castShadows, scale, radius, true});
    items.back().order = static_cast<uint32_t>(items.size() - 1);
  }
  for (Item& it : items)
    it.program = program(Kind::Standard, it.material, nullptr, it.radius > kLargeMesh);
  std::erase_if(items, [](const Item& it) { return it.program == nullptr; });
  // std::sort with the gathering order last is stable_sort without its temporary buffer.
  std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
    const bool ta = a.material->renderQueue >= kOpaqueQueueLimit;
    const bool tb = b.material->renderQueue >= kOpaqueQueueLimit;
    if (ta != tb) return tb;
    if (a.material->renderQueue != b.material->renderQueue)
      return a.material->renderQueue < b.material->renderQueue;
    if (ta) return a.distance > b.distance;
    // Opaque near to far: hidden pixels then fail the depth test before they are shaded, which
    // is most of a software rasteriser's frame; state changes cost it little.
    if (a.distance != b.distance) return a.distance < b.distance;
    if (a.program != b.program) return a.program < b.program;
    if (a.material != b.material) return a.material->id().index < b.material->id().index;
    if (a.mesh != b.mesh) return a.mesh->id().index < b.mesh->id().index;
    return a.order < b.order;
  });
}

// The first enabled directional light (or a default sun), ambient, fog and shadow settings.
void GlRenderer::Impl::lightAndLook(Scene& scene, const RenderSettings& settings, vec4 clear,
                                    FrameView& view) {
  DirectionalLight* light = nullptr;
  for (const auto& owned : scene.objects())
    if (owned && owned->activeInHierarchy())
      if (auto* l = owned->getComponent<DirectionalLight>(); l && l->enabled()) {
        light = l;
        break;
      }
  view.towardLight = glm::normalize(vec3(-0.4f, 0.85f, -0.35f));
  view.lightColor = vec3(1, 0.97f, 0.9f);
  view.ambient = vec3(0.35f, 0.38f, 0.45f);
  if (light) {
    view.towardLight = -glm::normalize(light->transform().forward());
    view.lightColor = light->color * light->intensity;
    view.ambient = light->ambient;
  }
  view.fogColor = settings.fogColor.a > 0 ? settings.fogColor : clear;
  view.fogRange = settings.fog ? vec2(settings.fogStart, settings.fogEnd) : vec2(0);
  view.shadows = settings.shadows && light && program(Kind::Shadow, nullptr);
  view.shadowStrength = settings.shadowStrength;
}

// Depth from the light over a square ahead of the camera; leaves the shadow FBO bound.
void GlRenderer::Impl::drawShadowMap(const RenderSettings& settings, const Camera& cam,
                                     FrameView& view) {
  ensureShadowMap(view.shadows ? settings.shadowMapSize : 64);
  view.shadowMatrix = mat4(0);
  Program* sp = view.shadows ? program(Kind::Shadow, nullptr) : nullptr;
  if (!sp) {
    view.shadows = false;
    return;
  }
  const float range = std::max(settings.shadowDistance, 1.f);
  const float radius = range * 0.6f;
  const vec3 centre = view.camPos + cam.transform().forward() * (range * 0.45f);
  const vec3 up = std::fabs(view.towardLight.y) > 0.99f ? kForward : kUp;
  const mat4 lightView = glm::lookAtLH(vec3(0), -view.towardLight, up);
  // Snap the centre to whole texels so the shadows do not shimmer as the camera moves.
  vec3 ls = vec3(lightView * vec4(centre, 1));
  const float texel = 2 * radius / float(shadowSize);
  ls.x = std::floor(ls.x / texel) * texel;
  ls.y = std::floor(ls.y / texel) * texel;
  const float depth = radius * 4;
  const mat4 lightViewProj = glm::orthoLH_NO(ls.x - radius, ls.x + radius, ls.y - radius,
                                             ls.y + radius, ls.z - depth, ls.z + depth) *
                             lightView;
  const mat4 bias = glm::translate(mat4(1), vec3(0.5f)) * glm::scale(mat4(1), vec3(0.5f));
  view.shadowMatrix = bias * lightViewProj;

  if (lightShading && splitShadowed) unshadowedFirst(lightViewProj, radius);

  glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
  glViewport(0, 0, shadowSize, shadowSize);
  glClear(GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDisable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(2.f, 4.f);
  glUseProgram(sp->id);
  glUniformMatrix4fv(sp->loc("uViewProj"), 1, GL_FALSE, &lightViewProj[0][0]);
  const Frustum lightFrustum(lightViewProj);
  // A caster out of view still matters when its shadow falls on something in view: its bounds
  // swept away from the light across the light's box, within the box around what is in view.
  const Frustum viewFrustum(view.viewProj);
  const vec3 sweep = -view.towardLight * (2 * depth);
  auto shadowInView = [&](vec3 c, float r) {
    float t0 = 0, t1 = 1;  // the part of the sweep inside the receivers' box, grown by r
    for (int k = 0; k < 3; ++k) {
      const float lo = receiversLo[k] - r, hi = receiversHi[k] + r;
      if (std::fabs(sweep[k]) < 1e-6f) {
        if (c[k] < lo || c[k] > hi) return false;
        continue;
      }
      float a = (lo - c[k]) / sweep[k], b = (hi - c[k]) / sweep[k];
      if (a > b) std::swap(a, b);
      t0 = std::max(t0, a);
      t1 = std::min(t1, b);
      if (t0 > t1) return false;
    }
    return viewFrustum.sweptVisible(c + sweep * t0, c + sweep * t1, r);
  };
  for (const Item& it : items) {
    if (!it.castShadows || it.material->renderQueue >= kOpaqueQueueLimit) continue;
    const Bounds& b = it.mesh->bounds();
    if (b.extents != vec3(0)) {
      const vec3 c = vec3(it.model * vec4(b.center, 1));
      const float r = glm::length(b.extents) * it.scale;
      if (!lightFrustum.visible(c, r)) continue;
      if (it.distance < 0 && !shadowInView(c, r)) continue;
    }
    GpuMesh* gm = mesh(*it.mesh);
    glUniformMatrix4fv(sp->model, 1, GL_FALSE, &it.model[0][0]);
    glBindVertexArray(gm->vao);
    glDrawElements(GL_TRIANGLES, gm->count, GL_UNSIGNED_INT, nullptr);
    ++stats.drawCalls;
  }
  glDisable(GL_POLYGON_OFFSET_FILL);
}

// Outside the shadow map's square its edge fade is whole and the light full, so the light path
// draws a mesh wholly out there with the variant that never reads the map: the same picture.
// Those go first within their render queue: a software rasteriser holds back the first draw
// that reads the map until the map is drawn, and these are set up in the meantime.
void GlRenderer::Impl::unshadowedFirst(const mat4& lightViewProj, float halfWidth) {
  const auto opaqueEnd = std::partition_point(items.begin(), items.end(), [](const Item& it) {
    return it.material->renderQueue < kOpaqueQueueLimit;
  });
  for (Item& it : items) {
    const Bounds& b = it.mesh->bounds();
    if (it.distance < 0 || b.extents == vec3(0)) continue;
    const vec4 c = lightViewProj * (it.model * vec4(b.center, 1));
    const float r = it.radius / halfWidth;
    if (std::fabs(c.x) - r < 1 && std::fabs(c.y) - r < 1) continue;
    if (Program* p = program(Kind::Standard, it.material, nullptr, it.radius > kLargeMesh, false)) {
      it.program = p;
      it.inMap = false;
    }
  }
  // Stable without stable_sort's buffer: the order they stand in now is the last tiebreak.
  for (size_t i = 0; i < items.size(); ++i) items[i].order = static_cast<uint32_t>(i);
  std::sort(items.begin(), opaqueEnd, [](const Item& a, const Item& b) {
    if (a.material->renderQueue != b.material->renderQueue)
      return a.material->renderQueue < b.material->renderQueue;
    if (a.inMap != b.inMap) return !a.inMap && b.inMap;
    return a.order < b.order;
  });
}

void GlRenderer::Impl::drawMeshes(const FrameView& view) {
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glFrontFace(GL_CW);  // front faces are clockwise as seen
  glCullFace(GL_BACK);
  glActiveTexture(GLenum(GL_TEXTURE0 + kShadowUnit));
  glBindTexture(GL_TEXTURE_2D, shadowTex);
  glActiveTexture(GL_TEXTURE0);
  Program* current = nullptr;
  const Material* currentMaterial = nullptr;
  uint64_t currentMaterialVersion = 0;
  bool blending = false, frontFlipped = false;
  for (const Item& it : items) {
    if (it.distance < 0) continue;  // a shadow caster out of view
    const bool blended = it.material->renderQueue >= kOpaqueQueueLimit;
    if (blended != blending || current == nullptr) {
      blending = blended;
      if (blended) {
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
      } else {
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
      }
    }
    Program& p = *it.program;
    if (&p != current) {
      current = &p;
      currentMaterial = nullptr;
      glUseProgram(p.id);
      glUniformMatrix4fv(p.loc("uViewProj"), 1, GL_FALSE, &view.viewProj[0][0]);
      glUniformMatrix4fv(p.loc("uShadowMatrix"), 1, GL_FALSE, &view.shadowMatrix[0][0]);
      glUniform3fv(p.loc("uCameraPos"), 1, &view.camPos[0]);
      glUniform3fv(p.loc("uLightDir"), 1, &view.towardLight[0]);
      glUniform3fv(p.loc("uLightColor"), 1, &view.lightColor[0]);
      glUniform3fv(p.loc("uAmbient"), 1, &view.ambient[0]);
      glUniform4fv(p.loc("uFogColor"), 1, &view.fogColor[0]);
      glUniform2fv(p.loc("uFogRange"), 1, &view.fogRange[0]);
      glUniform1i(p.loc("uShadowMap"), kShadowUnit);
      glUniform1f(p.loc("uShadowOn"), view.shadows ? 1.f : 0.f);
      glUniform1f(p.loc("uShadowStrength"), view.shadowStrength);
      glUniform2f(p.loc("uShadowTexel"), 1.f / float(shadowSize), 1.f / float(shadowSize));
    }
    if (it.material != currentMaterial || it.material->version() != currentMaterialVersion) {
      currentMaterial = it.material;
      currentMaterialVersion = it.material->version();
      applyMaterial(p, *it.material, nullptr);
      // "_Cull" 0 draws both sides (leaves, flags, single planes seen from below).
      if (it.material->getFloat("_Cull", 1) == 0) glDisable(GL_CULL_FACE);
      else glEnable(GL_CULL_FACE);
    }
    // A mirroring placement turns the winding over.
    const bool mirrored = glm::determinant(glm::mat3(it.model)) < 0;
    if (mirrored != frontFlipped) {
      frontFlipped = mirrored;
      glFrontFace(mirrored ? GL_CCW : GL_CW);
    }
    const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(it.model)));
    glUniformMatrix4fv(p.model, 1, GL_FALSE, &it.model[0][0]);
    glUniformMatrix3fv(p.normalMatrix, 1, GL_FALSE, &normalMatrix[0][0]);
    GpuMesh* gm = mesh(*it.mesh);
    glBindVertexArray(gm->vao);
    glDrawElements(GL_TRIANGLES, gm->count, GL_UNSIGNED_INT, nullptr);
    ++stats.drawCalls;
    ++stats.meshesDrawn;
    stats.triangles += gm->count / 3;
  }
  glFrontFace(GL_CW);
}

void GlRenderer::Impl::drawParticles(Scene& scene, const Camera& cam, const mat4& viewProj) {
  auto* registry = scene.findSystem<ParticleSystemRegistry>();
  if (!registry) return;
  const vec3 right = cam.transform().right(), up = cam.transform().up();
  Program* p = program(Kind::Particle, nullptr);
  if (!p) return;
  // Blended ones first, additive glow on top, each in the registry's order.
  std::vector<ParticleSystem*>& order = particleOrder;
  order.clear();
  for (bool additive : {false, true})
    for (const auto& r : registry->systems())
      if (ParticleSystem* ps = r.get();
          ps && ps->isActiveAndEnabled() && !ps->particles().empty() && ps->additive == additive)
        order.push_back(ps);
  if (order.empty()) return;
  glUseProgram(p->id);
  glUniformMatrix4fv(p->loc("uViewProj"), 1, GL_FALSE, &viewProj[0][0]);
  glUniform1i(p->loc("_MainTex"), 0);
  glEnable(GL_BLEND);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glBindVertexArray(dynVao);
  glBindBuffer(GL_ARRAY_BUFFER, dynVbo);
  for (ParticleSystem* ps : order) {
    particleData.clear();
    const mat4 toWorld = ps->worldSpace ? mat4(1) : ps->transform().localToWorld();
    // Blended particles far to near, so nearer ones cover farther ones; additive ones need no order.
    sortedParticles.clear();
    for (const auto& part : ps->particles()) sortedParticles.push_back(&part);
    if (!ps->additive) {
      const vec3 eye = cam.transform().position(), ahead = cam.transform().forward();
      // Equal depths keep the list's order (the pointers rise with it): stable, no buffer.
      std::sort(sortedParticles.begin(), sortedParticles.end(), [&](auto* a, auto* b) {
        const float da = glm::dot(vec3(toWorld * vec4(a->position, 1)) - eye, ahead);
        const float db = glm::dot(vec3(toWorld * vec4(b->position, 1)) - eye, ahead);
        if (da != db) return da > db;
        return a < b;
      });
    }
    for (const ParticleSystem::Particle* pp : sortedParticles) {
      const ParticleSystem::Particle& part = *pp;
      vec3 c = vec3(toWorld * vec4(part.position, 1));
      float s = ps->sizeAt(part) * 0.5f;
      vec4 col = ps->colorAt(part);
      if (s <= 0 || col.a <= 0) continue;
      const vec3 corner[4] = {c - right * s - up * s, c - right * s + up * s,
                              c + right * s + up * s, c + right * s - up * s};
      const vec2 uv[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
      for (int k : {0, 1, 2, 0, 2, 3})
        particleData.insert(particleData.end(), {corner[k].x, corner[k].y, corner[k].z, uv[k].x,
                                                 uv[k].y, col.r, col.g, col.b, col.a});
    }
    if (particleData.empty()) continue;
    if (ps->additive) glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
    else glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glActiveTexture(GL_TEXTURE0);
    texture(ps->texture ? ps->texture.get() : &softDot);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(particleData.size() * sizeof(float)),
                 particleData.data(), GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, GLsizei(particleData.size() / 9));
    ++stats.drawCalls;
    stats.triangles += int(particleData.size() / 9 / 3);
  }
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
}

// ---------------------------------------------------------------- public face

GlRenderer::GlRenderer() : impl_(std::make_unique<Impl>()) {}
GlRenderer::~GlRenderer() = default;
void GlRenderer::draw(Engine& engine, int w, int h) { impl_->draw(engine, w, h); }
const GlRenderer::Stats& GlRenderer::stats() const { return impl_->stats; }
void GlRenderer::setMeasureFinish(bool on) { impl_->measureFinish = on; }
void GlRenderer::setLightShading(bool on) { impl_->lightShading = on; }
bool GlRenderer::lightShading() const { return impl_->lightShading; }
void GlRenderer::setUnshadowedVariant(bool on) { impl_->splitShadowed = on; }
std::string GlRenderer::uiProgramLog(const Material& material) {
  const Program* built = nullptr;
  impl_->program(Kind::Ui, &material, &built);
  return built && !built->id ? (built->log.empty() ? "did not build" : built->log) : "";
}

}  // namespace tr
