#pragma once
// PNG files from RGBA8 pixels as GL reads them (bottom row first). No GL here: the icon tool
// writes its pictures with it and needs no GL library.

#include <cstdint>
#include <string>
#include <vector>

namespace tr {

// False with the reason in `error` when the file cannot be written.
bool writePng(const std::string& path, int width, int height,
              const std::vector<uint8_t>& rgbaBottomUp, std::string& error);

}  // namespace tr
