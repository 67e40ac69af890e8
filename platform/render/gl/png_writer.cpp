#include "platform/render/gl/png_writer.h"

#include "platform/render/gl/gl_api.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include <cerrno>
#include <cstring>

namespace tr {

bool writePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba,
              std::string& error) {
  const size_t row = size_t(width) * 4;
  if (width <= 0 || height <= 0 || rgba.size() < row * size_t(height)) {
    error = "no picture to write";
    return false;
  }
  // PNG rows run top-down.
  std::vector<uint8_t> flipped(row * size_t(height));
  for (int y = 0; y < height; ++y)
    std::memcpy(&flipped[size_t(y) * row], &rgba[size_t(height - 1 - y) * row], row);
  // A light deflate: the file comes out about a fifth larger and is written in a fraction of the
  // time, which was half of a screenshot run's start.
  stbi_write_png_compression_level = 2;
  errno = 0;
  if (!stbi_write_png(path.c_str(), width, height, 4, flipped.data(), int(row))) {
    error = "cannot write " + path + (errno ? std::string(": ") + std::strerror(errno) : "");
    return false;
  }
  return true;
}

std::vector<uint8_t> readFramebuffer(int width, int height) {
  std::vector<uint8_t> pixels(size_t(std::max(width, 0)) * size_t(std::max(height, 0)) * 4);
  if (pixels.empty()) return pixels;
  glFinish();
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  for (size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 255;
  return pixels;
}

}  // namespace tr
