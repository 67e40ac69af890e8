/*
 * Hands the caller a finished texture or sound clip, from the cache folder when the stored bytes
 * pass every check and from the caller's recipe when they don't. Both public functions take the
 * same path: build a key, try to read and decode, else make the asset and write it back under that
 * key. An empty key skips both the read and the write, so the recipe simply runs. A stored entry
 * that fails to decode is followed by a fresh one under the same key.
 */
#include "scenes/made_assets.h"

#include <cmath>

#include "platform/core/asset_cache.h"

namespace tr {
namespace {

constexpr uint32_t kTextureFormat = 1, kClipFormat = 1;

// Empty when the build cannot be told apart: then nothing is kept.
std::string keyOf(const char* kind, const std::string& name, const std::string& sizes) {
  const std::string& build = AssetCache::buildIdentity();
  if (build.empty()) return {};
  // The sizes are part of the key, so a 128 by 64 picture and a 256 by 128 one of the same name
  // are separate entries.
  return std::string(kind) + "\n" + name + "\n" + sizes + "\n" + build;
}

bool decodeTexture(std::span<const uint8_t> bytes, int w, int h, Texture& t) {
  ByteReader r(bytes);
  uint32_t format = 0, width = 0, height = 0, filter = 0, wrap = 0;
  vec4 border;
  if (!r.u32(format) || format != kTextureFormat || !r.u32(width) || !r.u32(height) ||
      int(width) != w || int(height) != h || !r.u32(filter) || filter > 1 || !r.u32(wrap) ||
      wrap > 1)
    return false;
  for (int k = 0; k < 4; ++k)
    if (!r.f32(border[k]) || !std::isfinite(border[k])) return false;
  // The pixels carry no length of their own, so the rest must be exactly four bytes a pixel: 128
  // by 64 needs 32768.
  if (r.left() != size_t(w) * size_t(h) * 4) return false;
  std::vector<uint8_t> rgba(r.left());
  r.raw(rgba.data(), rgba.size());
  if (!t.assign(w, h, std::move(rgba))) return false;
  t.filter = Texture::Filter(filter);
  t.wrap = Texture::Wrap(wrap);
  t.border = border;
  return true;
}

// Fields go out in the order decodeTexture reads them; change both together.
std::vector<uint8_t> encodeTexture(const Texture& t) {
  ByteWriter out;
  out.u32(kTextureFormat);
  out.u32(uint32_t(t.width()));
  out.u32(uint32_t(t.height()));
  out.u32(uint32_t(t.filter));
  out.u32(uint32_t(t.wrap));
  for (int k = 0; k < 4; ++k) out.f32(t.border[k]);
  out.raw(t.pixels().data(), t.pixels().size());
  return std::move(out.bytes);
}

bool decodeClip(std::span<const uint8_t> bytes, AudioClip& c) {
  ByteReader r(bytes);
  uint32_t format = 0, rate = 0;
  if (!r.u32(format) || format != kClipFormat || !r.u32(rate) || rate == 0 || rate > 384000 ||
      r.left() % sizeof(float) != 0)
    return false;
  std::vector<float> samples(r.left() / sizeof(float));
  r.raw(samples.data(), r.left());
  // The clip is written to only after this check, so a refused entry reaches the recipe with its
  // clip untouched.
  for (float v : samples)
    if (!std::isfinite(v)) return false;
  c.sampleRate = int(rate);
  c.samples = std::move(samples);
  return true;
}

std::vector<uint8_t> encodeClip(const AudioClip& c) {
  ByteWriter out;
  out.u32(kClipFormat);
  out.u32(uint32_t(c.sampleRate));
  out.raw(c.samples.data(), c.samples.size() * sizeof(float));
  return std::move(out.bytes);
}

}  // namespace

void makeTexture(AssetCache& cache, const std::string& name, int w, int h,
                 const std::function<void(Texture&)>& paint, Texture& out, bool seen) {
  if (!seen) {
    out.resize(w, h);
    return;
  }
  const std::string key =
      cache.enabled() ? keyOf("texture", name, std::to_string(w) + "x" + std::to_string(h)) : "";
  if (!key.empty())
    if (auto bytes = cache.read(key); bytes && decodeTexture(*bytes, w, h, out)) return;
  out.resize(w, h);
  paint(out);
  if (!key.empty()) cache.write(key, encodeTexture(out));
}

void makeClip(AssetCache& cache, const std::string& name,
              const std::function<void(AudioClip&)>& make, AudioClip& out, bool heard) {
  if (!heard) {
    // Set before the recipe runs, so that the recipe can see the flag while it works.
    out.silent = true;
    make(out);
    return;
  }
  const std::string key = cache.enabled() ? keyOf("clip", name, "") : "";
  if (!key.empty())
    if (auto bytes = cache.read(key); bytes && decodeClip(*bytes, out)) return;
  make(out);
  if (!key.empty()) cache.write(key, encodeClip(out));
}

}  // namespace tr
