/*
 * Copies the bound framebuffer into memory, stalling until the GPU has finished drawing; a zero or
 * negative side gives an empty vector before any GL call.
 */
#include "platform/render/gl/framebuffer_read.h"

#include "platform/render/gl/gl_api.h"

#include <algorithm>
#include <cstddef>

namespace tr {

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
