#pragma once
// Glyphs of DejaVu Sans (regular and bold) rasterised by FreeType at the pixel sizes the UI asks
// for, packed in rows into one single-channel atlas that the renderer uploads when it grows.
// Glyphs keep a margin of empty texels so the text shader can draw outlines around them.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.h"

namespace tr {

class FontAtlas {
 public:
  struct Glyph {
    vec2 uvMin{0}, uvMax{0};  // in the atlas
    vec2 size{0};             // pixels
    vec2 bearing{0};          // from the pen position to the bitmap's bottom left, pixels, y up
    float advance = 0;        // pixels
  };
  struct Metrics {
    float ascender = 0, descender = 0, lineHeight = 0;  // pixels; descender is negative
  };

  static constexpr int kMargin = 4;  // texels around each glyph, the widest outline
  static constexpr int kMinPixels = 4, kMaxPixels = 256;

  explicit FontAtlas(int atlasSize = 1024);
  ~FontAtlas();
  FontAtlas(const FontAtlas&) = delete;
  FontAtlas& operator=(const FontAtlas&) = delete;

  // Loads the regular and bold faces; false (with the reason) when neither can be read.
  bool load(const std::string& regularPath, const std::string& boldPath, std::string& error);
  bool loaded() const;
  // The system's DejaVu fonts, from Debian's fonts-dejavu-core.
  static std::string defaultFontPath(bool bold);

  // Null when the character has no glyph in the face (the replacement is then tried by callers).
  // Valid until the next call: a new glyph may move the others.
  const Glyph* glyph(bool bold, int pixels, char32_t codepoint);
  Metrics metrics(bool bold, int pixels);
  float kerning(bool bold, int pixels, char32_t left, char32_t right);

  int size() const { return size_; }
  const std::vector<uint8_t>& pixels() const { return pixels_; }
  uint64_t version() const { return version_; }
  // True once the atlas ran out of room; the renderer clears it between frames.
  bool full() const { return full_; }
  void clear();

 private:
  struct Face;
  struct Memory;
  // Glyphs by key in an open-addressed table that keeps its room when the atlas is cleared, so
  // text animated through new pixel sizes (a label that pops) lays glyphs in without touching
  // the heap once the table has grown to the most the atlas has held.
  struct Slot {
    uint64_t key = 0;  // 0: empty (no glyph has 0 pixels)
    bool missing = false;
    Glyph glyph;
  };
  Face* face(bool bold);
  bool place(int w, int h, int& x, int& y);
  Slot& slot(uint64_t key);  // the key's slot, or the empty one it would take
  Slot& insert(uint64_t key);

  int size_;
  std::vector<uint8_t> pixels_;
  uint64_t version_ = 1;
  bool full_ = false;
  int penX_ = 0, penY_ = 0, rowHeight_ = 0;
  std::unique_ptr<Memory> memory_;  // FreeType's, kept for new sizes' glyphs
  void* library_ = nullptr;
  std::unique_ptr<Face> regular_, bold_;
  std::vector<Slot> slots_;
  size_t used_ = 0;
};

// Decodes UTF-8; malformed bytes become U+FFFD.
std::u32string decodeUtf8(std::string_view text);
// The same into `out` (replaced), which keeps its room.
void decodeUtf8(std::string_view text, std::u32string& out);

}  // namespace tr
