#include "platform/render/gl/gl_renderer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <optional>

#include "platform/core/asset_cache.h"
#include "platform/core/camera.h"
#include "platform/render/frustum.h"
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

// Meshes wider than this (metres, bounding radius) keep their highlight per pixel on the light
// path: across a face that wide the direction to the eye turns too much to light the corners.
constexpr float kLargeMesh = 4;

// The inverse transpose of the model's 3 x 3 part from its cofactors (the columns' cross
// products over the determinant), which also tells a mirroring placement by its sign.
glm::mat3 normalMatrixOf(const mat4& m, float& det) {
  const vec3 a(m[0]), b(m[1]), c(m[2]);
  const vec3 bc = glm::cross(b, c), ca = glm::cross(c, a), ab = glm::cross(a, b);
  det = glm::dot(a, bc);
  const float inv = det != 0 ? 1 / det : 0;
  return glm::mat3(bc * inv, ca * inv, ab * inv);
}

InstanceData instanceOf(const mat4& model, const glm::mat3& normal) {
  InstanceData d{};
  std::copy(&model[0][0], &model[0][0] + 16, d.model);
  std::copy(&normal[0][0], &normal[0][0] + 9, d.normal);
  return d;
}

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

  // The UI is laid out first: the renderer's very first frame, where the UI covers the whole
  // screen (the loading screen of a start), shows the UI alone, as the world would not be seen.
  // The picture is the same, and a start's first one waits for no world; the frames after draw
  // the world again, hidden until the cover goes, so it is ready when it shows.
  if (scene) {
    const auto u0 = Clock::now();
    buildUi(engine, *scene);
    traverse += msBetween(u0, Clock::now());
  }
  const bool hidden = frames == 1 && scene && uiCovers;
  if (scene && cam && !hidden) {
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
  if (scene) submitUi(engine, engine.screenSize());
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
  staticParts.clear();
  receiversLo = vec3(std::numeric_limits<float>::max());
  receiversHi = vec3(-std::numeric_limits<float>::max());
  // `large`: lit as a large mesh, else by its size; `shadowOnly`: drawn into the shadow map alone.
  auto add = [&](Mesh* m, Material* mat, const mat4& model, bool castShadows,
                 std::optional<bool> large, bool shadowOnly) {
    const Bounds& b = m->bounds();
    const vec3 centre = vec3(model * vec4(b.center, 1));
    const float scale = std::max(
        {glm::length(vec3(model[0])), glm::length(vec3(model[1])), glm::length(vec3(model[2]))});
    // Meshes whose bounds were never computed are always drawn.
    const float radius = glm::length(b.extents) * scale;
    const bool visible = !shadowOnly && (b.extents == vec3(0) || frustum.visible(centre, radius));
    if (!visible && !castShadows) return;
    if (visible) {  // what a shadow can fall on: the box around the mesh's box in the world
      const glm::mat3 m3(model);
      const vec3 reach =
          b.extents == vec3(0)
              ? vec3(std::numeric_limits<float>::max())
              : glm::mat3(glm::abs(m3[0]), glm::abs(m3[1]), glm::abs(m3[2])) * b.extents;
      receiversLo = glm::min(receiversLo, centre - reach);
      receiversHi = glm::max(receiversHi, centre + reach);
    }
    float det = 0;
    const glm::mat3 normal = normalMatrixOf(model, det);
    mesh(*m);  // uploaded now, so the draws below need no lookup
    items.push_back({m, mat, nullptr, m->id().index, model, normal, det < 0,
                     visible ? glm::length(centre - view.camPos) : -1.f, castShadows, scale, radius,
                     large.value_or(radius > kLargeMesh), true});
    items.back().order = static_cast<uint32_t>(items.size() - 1);
  };
  for (const auto& owned : scene.objects()) {
    GameObject* go = owned.get();
    if (!go || !go->activeInHierarchy()) continue;
    auto* renderer = go->getComponent<MeshRenderer>();
    if (!renderer || !renderer->enabled()) continue;
    auto* filter = go->getComponent<MeshFilter>();
    Mesh* m = filter ? filter->sharedMesh.get() : nullptr;
    if (!m || m->indices().empty()) continue;
    Material* mat = renderer->material.get();
    if (!mat) mat = &fallbackMaterial;
    const mat4& model = go->transform().localToWorld();
    if (renderer->isStatic && mat->renderQueue < kOpaqueQueueLimit) {
      const float scale = std::max(
          {glm::length(vec3(model[0])), glm::length(vec3(model[1])), glm::length(vec3(model[2]))});
      const bool large = glm::length(m->bounds().extents) * scale > kLargeMesh;
      uint64_t signature = 1469598103934665603ull;
      for (uint64_t v :
           {uint64_t(keyOf(m->id())), m->version(), uint64_t(keyOf(mat->id())), mat->version(),
            go->transform().version(), uint64_t(renderer->castShadows)})
        signature = (signature ^ v) * 1099511628211ull;
      staticParts.push_back(
          {renderer->id(), signature, m, mat, model, renderer->castShadows, large});
      continue;
    }
    add(m, mat, model, renderer->castShadows, std::nullopt, false);
  }
  const bool combined = updateStatic();
  for (const StaticBatch::Draw& d : staticBatch.draws)
    add(d.mesh.get(), d.material, mat4(1), false, d.large, false);
  if (staticBatch.shadowCasters)
    add(staticBatch.shadowCasters.get(), &fallbackMaterial, mat4(1), true, false, true);
  if (!combined) {
    hideLeavingStatic();
    for (size_t i = 0; i < staticParts.size(); ++i)
      if (staticState[staticPartRange[i]] == kLoose) {
        const StaticPart& p = staticParts[i];
        add(p.mesh, p.material, p.model, p.castShadows, p.large, false);
      }
  }
  for (Item& it : items) it.program = meshProgram(*it.material, it.large, true);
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

// The static parts as combined. One that goes (cleared scenery) is left out of its batch; one
// that moves or changes after all, or comes back, is left out too and drawn on its own from then
// on. Only a new part combines them anew (or none left). True when they were combined anew.
bool GlRenderer::Impl::updateStatic() {
  const auto& ranges = staticBatch.ranges;
  bool same = staticState.size() == ranges.size();
  staticPartRange.assign(staticParts.size(), 0);
  size_t i = 0;
  for (size_t k = 0; same && k < ranges.size(); ++k) {
    uint8_t& state = staticState[k];
    if (i < staticParts.size() && staticParts[i].id == ranges[k].id) {
      staticPartRange[i] = uint32_t(k);
      const bool changed = staticParts[i].signature != ranges[k].signature;
      if (state == kDrawn && changed) state = kLeavingLoose;
      if (state == kLeaving || state == kGone) state = kLoose;  // back: its triangles are out
      ++i;
    } else if (state == kDrawn) {
      state = kLeaving;
    }
  }
  // None left: nothing to draw, not a mesh of nothing.
  if (same && i == staticParts.size() && (i > 0 || ranges.empty())) return false;
  staticBatch = combineStatic(staticParts);
  staticState.assign(staticBatch.ranges.size(), kDrawn);
  staticZeros.assign(staticBatch.largestRange, 0);
  return true;
}

// The triangles of parts that left their batch this frame become points of nothing (all corners
// at one vertex), in place, so the rest draws on as it was.
void GlRenderer::Impl::hideLeavingStatic() {
  auto clear = [&](const Mesh* m, uint32_t first, uint32_t count) {
    if (!m || count == 0) return;
    GpuMesh& g = meshes[m->id().index];
    glBindVertexArray(g.vao);  // the index buffer binding is the VAO's
    glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, GLintptr(first * sizeof(uint32_t)),
                    GLsizeiptr(count * sizeof(uint32_t)), staticZeros.data());
  };
  for (size_t k = 0; k < staticState.size(); ++k) {
    uint8_t& state = staticState[k];
    if (state != kLeaving && state != kLeavingLoose) continue;
    state = state == kLeaving ? kGone : kLoose;
    const StaticBatch::Range& r = staticBatch.ranges[k];
    clear(staticBatch.draws[r.draw].mesh.get(), r.first, r.count);
    clear(staticBatch.shadowCasters.get(), r.shadowFirst, r.shadowCount);
  }
  glBindVertexArray(0);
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
  view.shadows = settings.shadows && light && shadowProgram();
  view.shadowStrength = settings.shadowStrength;
}

// Depth from the light over a square ahead of the camera; leaves the shadow FBO bound.
void GlRenderer::Impl::drawShadowMap(const RenderSettings& settings, const Camera& cam,
                                     FrameView& view) {
  ensureShadowMap(view.shadows ? settings.shadowMapSize : 64);
  view.shadowMatrix = mat4(0);
  Program* sp = view.shadows ? shadowProgram() : nullptr;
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
  glUniformMatrix4fv(sp->frame.viewProj, 1, GL_FALSE, &lightViewProj[0][0]);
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
  drawOrder.clear();
  for (uint32_t i = 0; i < items.size(); ++i) {
    const Item& it = items[i];
    if (!it.castShadows || it.material->renderQueue >= kOpaqueQueueLimit) continue;
    const Bounds& b = it.mesh->bounds();
    if (b.extents != vec3(0)) {
      const vec3 c = vec3(it.model * vec4(b.center, 1));
      const float r = glm::length(b.extents) * it.scale;
      if (!lightFrustum.visible(c, r)) continue;
      if (it.distance < 0 && !shadowInView(c, r)) continue;
    }
    drawOrder.push_back(i);
  }
  // Depth alone does not depend on the order: the casters of one mesh are one draw.
  shadowBatches.clear();
  shadowInstances.clear();
  batchItems(drawOrder.data(), drawOrder.size(), true, true, shadowBatches, shadowInstances);
  uploadInstances(shadowInstanceVbo, shadowInstanceRoom, shadowInstances);
  for (const Batch& batch : shadowBatches) {
    GpuMesh& gm = bindBatch(batch, shadowInstanceVbo);
    glDrawElementsInstanced(GL_TRIANGLES, gm.count, GL_UNSIGNED_INT, nullptr, GLsizei(batch.count));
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
    if (Program* p = meshProgram(*it.material, it.large, false)) {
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

void GlRenderer::Impl::batchItems(const uint32_t* order, size_t count, bool anywhere,
                                  bool shadowPass, std::vector<Batch>& out,
                                  std::vector<InstanceData>& data) {
  auto same = [&](const Item& a, const Item& b) {
    if (shadowPass) return a.gpu == b.gpu;
    return a.program == b.program && a.material == b.material && a.gpu == b.gpu &&
           a.mirrored == b.mirrored;
  };
  batchKeys.assign(order, order + count);
  if (anywhere)
    std::sort(batchKeys.begin(), batchKeys.end(), [&](uint32_t ia, uint32_t ib) {
      const Item& a = items[ia];
      const Item& b = items[ib];
      if (!shadowPass) {
        if (a.program != b.program) return std::less<>()(a.program, b.program);
        if (a.material != b.material) return a.material->id().index < b.material->id().index;
      }
      if (a.gpu != b.gpu) return a.gpu < b.gpu;
      if (!shadowPass && a.mirrored != b.mirrored) return b.mirrored;
      return ia < ib;  // within a draw, instances keep the drawing order
    });
  const size_t start = out.size();
  for (size_t i = 0; i < count;) {
    const Item& first = items[batchKeys[i]];
    size_t j = i + 1;
    while (j < count && same(first, items[batchKeys[j]])) ++j;
    out.push_back({batchKeys[i], uint32_t(data.size()), uint32_t(j - i), first.program});
    for (size_t k = i; k < j; ++k) {
      const Item& it = items[batchKeys[k]];
      data.push_back(instanceOf(it.model, it.normal));
    }
    i = j;
  }
  if (anywhere)
    std::sort(out.begin() + long(start), out.end(),
              [](const Batch& a, const Batch& b) { return a.item < b.item; });
}

namespace {

// Where a mesh may cover the screen (normalised device coordinates): the corners of its box; all
// of it when the box reaches behind the eye or has no size.
vec4 screenRect(const mat4& viewProj, const mat4& model, const Bounds& b) {
  constexpr float kAll = std::numeric_limits<float>::max();
  if (b.extents == vec3(0)) return {-kAll, -kAll, kAll, kAll};
  const mat4 m = viewProj * model;
  vec4 r(kAll, kAll, -kAll, -kAll);
  for (int k = 0; k < 8; ++k) {
    const vec3 corner = b.center + b.extents * vec3(k & 1 ? 1 : -1, k & 2 ? 1 : -1, k & 4 ? 1 : -1);
    const vec4 p = m * vec4(corner, 1);
    if (p.w <= 1e-4f) return {-kAll, -kAll, kAll, kAll};
    r = vec4(glm::min(vec2(r), vec2(p) / p.w), glm::max(vec2(r.z, r.w), vec2(p) / p.w));
  }
  return r;
}

bool apart(const vec4& a, const vec4& b) {
  constexpr float kMargin = 0.01f;  // a few pixels: edges that meet are not apart
  return a.z + kMargin < b.x || b.z + kMargin < a.x || a.w + kMargin < b.y || b.w + kMargin < a.y;
}

}  // namespace

// Blended meshes in their order, far to near; one joins an earlier draw of its mesh and material
// only when nothing drawn in between covers any of the same part of the screen, so the blend of
// every pixel is as it was.
void GlRenderer::Impl::batchBlended(const uint32_t* order, size_t count, const mat4& viewProj) {
  blendedBatches.clear();
  blendedNext.assign(items.size(), UINT32_MAX);
  for (size_t n = 0; n < count; ++n) {
    const uint32_t i = order[n];
    const Item& it = items[i];
    const vec4 rect = screenRect(viewProj, it.model, it.mesh->bounds());
    size_t k = blendedBatches.size();
    while (k > 0) {
      const Item& head = items[blendedBatches[k - 1].head];
      if (head.program == it.program && head.material == it.material && head.gpu == it.gpu &&
          head.mirrored == it.mirrored)
        break;
      --k;
    }
    bool join = k > 0;
    for (size_t m = k; join && m < blendedBatches.size(); ++m)
      join = apart(rect, blendedBatches[m].rect);
    if (join) {
      BlendedBatch& b = blendedBatches[k - 1];
      blendedNext[b.tail] = i;
      b.tail = i;
      ++b.count;
      b.rect = vec4(glm::min(vec2(b.rect), vec2(rect)),
                    glm::max(vec2(b.rect.z, b.rect.w), vec2(rect.z, rect.w)));
    } else {
      blendedBatches.push_back({i, i, 1, rect});
    }
  }
  for (const BlendedBatch& b : blendedBatches) {
    batches.push_back({b.head, uint32_t(instances.size()), b.count, items[b.head].program});
    for (uint32_t i = b.head; i != UINT32_MAX; i = blendedNext[i])
      instances.push_back(instanceOf(items[i].model, items[i].normal));
  }
}

void GlRenderer::Impl::uploadInstances(GLuint& vbo, size_t& room,
                                       const std::vector<InstanceData>& data) {
  if (data.empty()) return;
  if (!vbo) glGenBuffers(1, &vbo);
  glBindBuffer(GL_ARRAY_BUFFER, vbo);
  room = std::max({room, data.size(), size_t(64)});
  // A fresh store each frame, so the driver need not wait for the last frame's draws.
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(room * sizeof(InstanceData)), nullptr, GL_STREAM_DRAW);
  glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(data.size() * sizeof(InstanceData)), data.data());
}

GlRenderer::Impl::GpuMesh& GlRenderer::Impl::bindBatch(const Batch& b, GLuint vbo) {
  GpuMesh& gm = meshes[items[b.item].gpu];
  glBindVertexArray(gm.vao);
  if (!gm.instanceArrays) {
    gm.instanceArrays = true;
    for (GLuint a = kInstanceModelLocation; a < kInstanceNormalLocation + 3; ++a) {
      glEnableVertexAttribArray(a);
      glVertexAttribDivisor(a, 1);
    }
  }
  glBindBuffer(GL_ARRAY_BUFFER, vbo);
  const size_t base = size_t(b.firstInstance) * sizeof(InstanceData);
  const auto stride = GLsizei(sizeof(InstanceData));
  for (GLuint c = 0; c < 4; ++c)
    glVertexAttribPointer(kInstanceModelLocation + c, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(base + offsetof(InstanceData, model) +
                                                  size_t(c) * 4 * sizeof(float)));
  for (GLuint c = 0; c < 3; ++c)
    glVertexAttribPointer(kInstanceNormalLocation + c, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(base + offsetof(InstanceData, normal) +
                                                  size_t(c) * 3 * sizeof(float)));
  return gm;
}

void GlRenderer::Impl::drawMeshes(const FrameView& view) {
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glFrontFace(GL_CW);  // front faces are clockwise as seen
  glCullFace(GL_BACK);
  glActiveTexture(GLenum(GL_TEXTURE0 + kShadowUnit));
  glBindTexture(GL_TEXTURE_2D, shadowTex);
  glActiveTexture(GL_TEXTURE0);

  // Opaque meshes of one mesh and material share a draw wherever they stand (the depth test
  // leaves the same picture in any order), at the place of the nearest; blended ones only with
  // their neighbours, as their order is the picture.
  drawOrder.clear();
  for (uint32_t i = 0; i < items.size(); ++i)
    if (items[i].distance >= 0) drawOrder.push_back(i);  // not a shadow caster out of view
  const auto blended = std::partition_point(drawOrder.begin(), drawOrder.end(), [&](uint32_t i) {
    return items[i].material->renderQueue < kOpaqueQueueLimit;
  });
  const size_t opaqueCount = size_t(blended - drawOrder.begin());
  batches.clear();
  instances.clear();
  batchItems(drawOrder.data(), opaqueCount, true, false, batches, instances);
  batchBlended(drawOrder.data() + opaqueCount, drawOrder.size() - opaqueCount, view.viewProj);
  uploadInstances(instanceVbo, instanceRoom, instances);

  Program* current = nullptr;
  const Material* currentMaterial = nullptr;
  uint64_t currentMaterialVersion = 0;
  bool blending = false, frontFlipped = false;
  for (const Batch& batch : batches) {
    const Item& it = items[batch.item];
    const bool blendedItem = it.material->renderQueue >= kOpaqueQueueLimit;
    if (blendedItem != blending || current == nullptr) {
      blending = blendedItem;
      if (blendedItem) {
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
      } else {
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
      }
    }
    Program& p = *batch.program;
    if (&p != current) {
      current = &p;
      currentMaterial = nullptr;
      glUseProgram(p.id);
      const FrameLocations& f = p.frame;
      glUniformMatrix4fv(f.viewProj, 1, GL_FALSE, &view.viewProj[0][0]);
      glUniformMatrix4fv(f.shadowMatrix, 1, GL_FALSE, &view.shadowMatrix[0][0]);
      glUniform3fv(f.cameraPos, 1, &view.camPos[0]);
      glUniform3fv(f.lightDir, 1, &view.towardLight[0]);
      glUniform3fv(f.lightColor, 1, &view.lightColor[0]);
      glUniform3fv(f.ambient, 1, &view.ambient[0]);
      glUniform4fv(f.fogColor, 1, &view.fogColor[0]);
      glUniform2fv(f.fogRange, 1, &view.fogRange[0]);
      glUniform1i(f.shadowMap, kShadowUnit);
      glUniform1f(f.shadowOn, view.shadows ? 1.f : 0.f);
      glUniform1f(f.shadowStrength, view.shadowStrength);
      glUniform2f(f.shadowTexel, 1.f / float(shadowSize), 1.f / float(shadowSize));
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
    if (it.mirrored != frontFlipped) {
      frontFlipped = it.mirrored;
      glFrontFace(it.mirrored ? GL_CCW : GL_CW);
    }
    GpuMesh& gm = bindBatch(batch, instanceVbo);
    glDrawElementsInstanced(GL_TRIANGLES, gm.count, GL_UNSIGNED_INT, nullptr, GLsizei(batch.count));
    ++stats.drawCalls;
    stats.meshesDrawn += int(batch.count);
    stats.triangles += gm.count / 3 * int(batch.count);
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
