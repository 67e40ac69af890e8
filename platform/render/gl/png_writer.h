#pragma once
// PNG files from RGBA8 pixels as GL reads them (bottom row first).

#include <cstdint>
#include <string>
#include <vector>

namespace tr {

// False with the reason in `error` when the file cannot be written.
bool writePng(const std::string& path, int width, int height,
              const std::vector<uint8_t>& rgbaBottomUp, std::string& error);

// RGBA8 of the framebuffer bound for reading, bottom row first, with alpha made opaque.
std::vector<uint8_t> readFramebuffer(int width, int height);

}  // namespace tr
