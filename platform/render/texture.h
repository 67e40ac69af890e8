#pragma once
// An RGBA8 image made by the program (generated textures, sprites, font atlases). Row 0 is the
// bottom row, as GL reads it.

#include <cstdint>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/object.h"

namespace tr {

class Texture final : public Object {
 public:
  enum class Filter : uint8_t { Linear, Nearest };
  enum class Wrap : uint8_t { Repeat, Clamp };

  Texture() = default;
  Texture(int width, int height, vec4 fill = vec4(1));

  int width() const { return width_; }
  int height() const { return height_; }
  const std::vector<uint8_t>& pixels() const { return pixels_; }
  uint64_t version() const { return version_; }
  Filter filter = Filter::Linear;
  Wrap wrap = Wrap::Repeat;
  // Nine-slice margins in texels (left, bottom, right, top): UI images draw these edges unstretched
  // at one texel per reference pixel, so rounded panels keep round corners at any size.
  vec4 border{0};

  void resize(int width, int height, vec4 fill = vec4(1));
  // Takes RGBA8 rows as they are (a kept copy of a painted texture); false, and nothing changes,
  // when there are not width x height x 4 bytes.
  bool assign(int width, int height, std::vector<uint8_t> rgba);
  void setPixel(int x, int y, vec4 rgba);
  vec4 pixel(int x, int y) const;
  // Calls f(u, v) in [0, 1] for every texel and stores the colour it returns.
  template <class F>
  void generate(F&& f) {
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x)
        store(x, y,
              f((x + 0.5f) / static_cast<float>(width_), (y + 0.5f) / static_cast<float>(height_)));
    ++version_;
  }
  void touch() { ++version_; }

 private:
  void store(int x, int y, vec4 rgba);
  int width_ = 0, height_ = 0;
  std::vector<uint8_t> pixels_;
  uint64_t version_ = 1;
};

}  // namespace tr
