#pragma once
// The pixels of a drawn frame, as a screenshot takes them. A file of its own, so a program that
// only reads a frame (the first-frame probe) links none of the renderer.

#include <cstdint>
#include <vector>

namespace tr {

// RGBA8 of the framebuffer bound for reading, bottom row first, with alpha made opaque (what
// writePng takes). Needs a current GL context.
std::vector<uint8_t> readFramebuffer(int width, int height);

}  // namespace tr
