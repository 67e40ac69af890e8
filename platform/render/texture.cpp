/*
 * Holds an image as one array of bytes, row after row and four per texel, and converts to and from
 * 0..1 colours on access. Changes to the pixels raise the version, so a reader can tell that its
 * copy is stale.
 */
#include "platform/render/texture.h"

#include <algorithm>

namespace tr {

Texture::Texture(int width, int height, vec4 fill) { resize(width, height, fill); }

void Texture::resize(int width, int height, vec4 fill) {
  width_ = std::max(0, width);
  height_ = std::max(0, height);
  // One texel worked out, then copied: the fill is the same everywhere.
  pixels_.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4, 0);
  if (!pixels_.empty()) {
    store(0, 0, fill);
    for (size_t i = 4; i < pixels_.size(); i += 4)
      std::copy_n(pixels_.begin(), 4, pixels_.begin() + long(i));
  }
  ++version_;
}

bool Texture::assign(int width, int height, std::vector<uint8_t> rgba) {
  // Negative sizes are refused first, since the casts to size_t would turn them into huge numbers.
  if (width < 0 || height < 0 ||
      rgba.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4)
    return false;
  width_ = width;
  height_ = height;
  pixels_ = std::move(rgba);
  ++version_;
  return true;
}

void Texture::store(int x, int y, vec4 c) {
  // Unchecked, so callers keep x and y in range. Texel (2, 1) of an image 4 wide starts at byte (4
  // + 2) * 4 = 24.
  size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * 4;
  for (int k = 0; k < 4; ++k)
    pixels_[i + static_cast<size_t>(k)] =
        static_cast<uint8_t>(std::clamp(c[k], 0.f, 1.f) * 255.f + 0.5f);
}

void Texture::setPixel(int x, int y, vec4 rgba) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  store(x, y, rgba);
  ++version_;
}

vec4 Texture::pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return vec4(0);
  size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * 4;
  return vec4(pixels_[i], pixels_[i + 1], pixels_[i + 2], pixels_[i + 3]) / 255.f;
}

}  // namespace tr
