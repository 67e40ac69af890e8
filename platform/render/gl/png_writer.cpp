#include "platform/render/gl/png_writer.h"

#if defined(__EMSCRIPTEN__)
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>
#else
#include <zlib.h>
#endif

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace tr {

namespace {

#if !defined(__EMSCRIPTEN__)
void put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(v >> shift));
}

// One chunk: length, type, data, and the CRC of type and data.
void putChunk(std::vector<uint8_t>& out, const char type[4], const uint8_t* data, size_t size) {
  put32(out, uint32_t(size));
  const size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data, data + size);
  put32(out, uint32_t(crc32(0, out.data() + start, uInt(out.size() - start))));
}

// The file in memory. Every row unfiltered and zlib's fastest level: a screenshot run's start
// spent more on choosing filters and a thorough deflate than on drawing its frame, and this
// file comes out no larger than the adaptive one for rendered frames.
bool encodePng(int width, int height, const std::vector<uint8_t>& rgbaBottomUp,
               std::vector<uint8_t>& out) {
  const size_t row = size_t(width) * 4;
  z_stream z{};
  if (deflateInit(&z, 1) != Z_OK) return false;
  std::unique_ptr<z_stream, int (*)(z_stream*)> end(&z, deflateEnd);
  std::vector<uint8_t> idat(deflateBound(&z, uLong((row + 1) * size_t(height))));
  // Feeds `size` bytes, growing the output should zlib need more than its bound.
  auto feed = [&](const uint8_t* data, size_t size, int flush) {
    z.next_in = const_cast<uint8_t*>(data);
    z.avail_in = uInt(size);
    for (;;) {
      if (z.total_out == idat.size()) idat.resize(idat.size() * 2);
      z.next_out = idat.data() + z.total_out;
      z.avail_out = uInt(idat.size() - z.total_out);
      const int r = deflate(&z, flush);
      if (r == Z_STREAM_END) return true;
      if (r != Z_OK && r != Z_BUF_ERROR) return false;
      if (z.avail_in == 0 && z.avail_out > 0 && flush == Z_NO_FLUSH) return true;
    }
  };
  // PNG rows run top-down, each after its filter byte (0: none).
  const uint8_t none = 0;
  for (int y = height - 1; y >= 0; --y)
    if (!feed(&none, 1, Z_NO_FLUSH) ||
        !feed(&rgbaBottomUp[size_t(y) * row], row, y == 0 ? Z_FINISH : Z_NO_FLUSH))
      return false;
  const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  out.assign(signature, signature + 8);
  std::vector<uint8_t> header;
  put32(header, uint32_t(width));
  put32(header, uint32_t(height));
  header.insert(header.end(),
                {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, no filter set, no interlace
  putChunk(out, "IHDR", header.data(), header.size());
  putChunk(out, "IDAT", idat.data(), z.total_out);
  putChunk(out, "IEND", nullptr, 0);
  return true;
}
#endif

}  // namespace

bool writePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba,
              std::string& error) {
  const size_t row = size_t(width) * 4;
  if (width <= 0 || height <= 0 || rgba.size() < row * size_t(height)) {
    error = "no picture to write";
    return false;
  }
#if defined(__EMSCRIPTEN__)
  // No zlib in the browser build: stb's own deflate, lightly.
  std::vector<uint8_t> flipped(row * size_t(height));
  for (int y = 0; y < height; ++y)
    std::memcpy(&flipped[size_t(y) * row], &rgba[size_t(height - 1 - y) * row], row);
  stbi_write_png_compression_level = 2;
  errno = 0;
  if (!stbi_write_png(path.c_str(), width, height, 4, flipped.data(), int(row))) {
    error = "cannot write " + path + (errno ? std::string(": ") + std::strerror(errno) : "");
    return false;
  }
  return true;
#else
  std::vector<uint8_t> file;
  if (!encodePng(width, height, rgba, file)) {
    error = "cannot compress the picture for " + path;
    return false;
  }
  errno = 0;
  FILE* f = std::fopen(path.c_str(), "wb");
  bool ok = f && std::fwrite(file.data(), 1, file.size(), f) == file.size();
  if (f && std::fclose(f) != 0) ok = false;
  if (!ok) {
    error = "cannot write " + path + (errno ? std::string(": ") + std::strerror(errno) : "");
    return false;
  }
  return true;
#endif
}

}  // namespace tr
