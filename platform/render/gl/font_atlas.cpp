/*
 * Turns a character at a pixel size into a rectangle of a square, one-byte-per-texel atlas, with
 * the metrics that text layout needs. load() comes first: without a face, lookups give null or
 * zeros. glyph() looks in the hash table and on a miss has FreeType render, reserves room with
 * place(), copies the rows and records the result; characters that cannot be rendered are recorded
 * too. When room runs out full_ is set, and clear() resets texels, table and packing pen together.
 * The UTF-8 decoder at the end shares none of this state.
 */
#include "platform/render/gl/font_atlas.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MODULE_H

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <new>

namespace tr {

struct FontAtlas::Face {
  FT_Face face = nullptr;
  int pixels = 0;  // the size last set on the face
  ~Face() {
    if (face) FT_Done_Face(face);
  }
  // The size is state of the FreeType face, so glyph(), metrics() and kerning() each set it before
  // reading anything that depends on it.
  void setPixels(int px) {
    if (px == pixels) return;
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(px));
    pixels = px;
  }
};

// FreeType's memory: blocks by power-of-two size, kept in free lists when FreeType lets them go,
// so rasterising a glyph at a size not seen before (its bitmap, the hinter's room) reuses them
// instead of the heap once the sizes have been seen. Given back when the atlas goes.
struct FontAtlas::Memory {
  // As wide as the strictest alignment, so the pointer past the header stays aligned for any type.
  static constexpr size_t kHeader = alignof(std::max_align_t);  // holds the block's size class
  FT_MemoryRec_ rec{};
  std::array<void*, 64> free{};  // per class: blocks of 2^class bytes, linked through their start

  Memory() {
    rec.user = this;
    rec.alloc = [](FT_Memory m, long size) { return self(m).take(size_t(size)); };
    rec.free = [](FT_Memory m, void* block) { self(m).give(block); };
    rec.realloc = [](FT_Memory m, long cur, long size, void* block) {
      return self(m).resize(block, size_t(cur), size_t(size));
    };
  }
  // Frees only blocks standing in the lists, so the library must be shut down first to hand its
  // blocks back.
  ~Memory() {
    for (void* b : free)
      while (b) {
        void* next = *static_cast<void**>(b);
        ::operator delete(b);
        b = next;
      }
  }
  Memory(const Memory&) = delete;
  Memory& operator=(const Memory&) = delete;

  // Room ahead in every class up to the bitmap of the largest glyph, so a size first seen in
  // play (its bitmap a class larger than any before) still finds a block.
  void reserve() {
    constexpr int kLargest = 18;  // 256 KiB: a 256-pixel glyph's bitmap and more
    for (int c = classOf(0); c <= kLargest; ++c) {
      // Half a class's block plus the header falls in that class: with a 16-byte header and c = 5,
      // 16 + 16 = 32 bytes. Both are taken before either is given, or the second take would get
      // the first block again.
      void* a = take(size_t(1) << (c - 1));
      void* b = take(size_t(1) << (c - 1));
      give(a);
      give(b);
    }
  }

  static Memory& self(FT_Memory m) { return *static_cast<Memory*>(m->user); }
  static void* blockOf(void* p) { return static_cast<std::byte*>(p) - kHeader; }
  // The smallest c, from 5 up, whose 2^c bytes hold the request and its header: with a 16-byte
  // header, n = 100 needs 116 and gives 7 (128 bytes).
  static int classOf(size_t n) {
    int c = 5;
    while ((size_t(1) << c) < n + kHeader) ++c;
    return c;
  }
  void* take(size_t n) {
    const int c = classOf(n);
    if (size_t(c) >= free.size()) return nullptr;
    void* b = free[size_t(c)];
    if (b) free[size_t(c)] = *static_cast<void**>(b);
    else if (!(b = ::operator new(size_t(1) << c, std::nothrow))) return nullptr;
    *static_cast<int*>(b) = c;
    return static_cast<std::byte*>(b) + kHeader;
  }
  void give(void* p) {
    if (!p) return;
    void* b = blockOf(p);
    // Read before the link is written, because class and link share the block's first bytes;
    // take() writes the class again.
    const int c = *static_cast<int*>(b);
    *static_cast<void**>(b) = free[size_t(c)];
    free[size_t(c)] = b;
  }
  void* resize(void* p, size_t cur, size_t n) {
    if (!p) return take(n);
    if (classOf(n) == *static_cast<int*>(blockOf(p))) return p;
    void* q = take(n);
    if (!q) return nullptr;  // FreeType keeps the old block
    std::memcpy(q, p, std::min(cur, n));
    give(p);
    return q;
  }
};

namespace {
// Bold in bit 63, pixels from bit 32, the codepoint below: regular 'A' at 16 pixels is
// 0x0000001000000041.
uint64_t glyphKey(bool bold, int pixels, char32_t cp) {
  return (uint64_t(bold) << 63) | (uint64_t(uint32_t(pixels)) << 32) | uint64_t(cp);
}
int clampPixels(int px) { return std::clamp(px, FontAtlas::kMinPixels, FontAtlas::kMaxPixels); }
size_t hashOf(uint64_t k) {  // splitmix64's finaliser: sizes and codepoints spread over the bits
  k = (k ^ (k >> 30)) * 0xbf58476d1ce4e5b9ULL;
  k = (k ^ (k >> 27)) * 0x94d049bb133111ebULL;
  return size_t(k ^ (k >> 31));
}
constexpr size_t kFirstSlots = 1024;  // a power of two
}  // namespace

FontAtlas::FontAtlas(int atlasSize)
    : size_(atlasSize), pixels_(size_t(atlasSize) * size_t(atlasSize), 0), slots_(kFirstSlots) {}

FontAtlas::~FontAtlas() {
  // Faces close before their library, as FT_Done_Library would close them itself and leave these
  // pointers dangling. memory_ is a member, so it outlives this body.
  regular_.reset();
  bold_.reset();
  // Not FT_Done_FreeType: that would hand our memory record to free().
  if (library_) FT_Done_Library(static_cast<FT_Library>(library_));
}

std::string FontAtlas::defaultFontPath(bool bold) {
  return bold ? "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
              : "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
}

bool FontAtlas::load(const std::string& regularPath, const std::string& boldPath,
                     std::string& error) {
  if (!library_) {
    memory_ = std::make_unique<Memory>();
    memory_->reserve();
    FT_Library lib = nullptr;
    if (FT_New_Library(&memory_->rec, &lib) != 0) {
      error = "FreeType did not start";
      return false;
    }
    // FT_New_Library starts with no modules, unlike FT_Init_FreeType; without these no font format
    // could be opened.
    FT_Add_Default_Modules(lib);
    FT_Set_Default_Properties(lib);
    library_ = lib;
  }
  auto open = [&](const std::string& path) -> std::unique_ptr<Face> {
    auto f = std::make_unique<Face>();
    if (FT_New_Face(static_cast<FT_Library>(library_), path.c_str(), 0, &f->face) != 0)
      return nullptr;
    return f;
  };
  regular_ = open(regularPath);
  bold_ = open(boldPath);
  if (!regular_ && !bold_) {
    error = "cannot read the fonts " + regularPath + " and " + boldPath;
    return false;
  }
  return true;
}

bool FontAtlas::loaded() const { return regular_ || bold_; }

FontAtlas::Face* FontAtlas::face(bool bold) {
  if (bold && bold_) return bold_.get();
  return regular_ ? regular_.get() : bold_.get();
}

void FontAtlas::clear() {
  std::fill(pixels_.begin(), pixels_.end(), 0);
  std::fill(slots_.begin(), slots_.end(), Slot{});
  used_ = 0;
  penX_ = penY_ = rowHeight_ = 0;
  full_ = false;
  ++version_;
}

// Fills rows from left to right, each as tall as its tallest glyph. In a 1024 atlas with the pen
// at 1000, a width of 30 starts a new row. x and y are set only on success.
bool FontAtlas::place(int w, int h, int& x, int& y) {
  if (w > size_ || h > size_) return false;
  if (penX_ + w > size_) {
    penX_ = 0;
    penY_ += rowHeight_;
    rowHeight_ = 0;
  }
  if (penY_ + h > size_) return false;
  x = penX_;
  y = penY_;
  penX_ += w;
  rowHeight_ = std::max(rowHeight_, h);
  return true;
}

// Linear probing; the mask needs a power-of-two size, and the loop ends because insert() keeps at
// least half the slots empty.
FontAtlas::Slot& FontAtlas::slot(uint64_t key) {
  const size_t mask = slots_.size() - 1;
  for (size_t i = hashOf(key) & mask;; i = (i + 1) & mask)
    if (slots_[i].key == key || slots_[i].key == 0) return slots_[i];
}

FontAtlas::Slot& FontAtlas::insert(uint64_t key) {
  // With 1024 slots the 513th key doubles the table. The swap comes before rehashing because
  // slot() probes slots_.
  if ((used_ + 1) * 2 > slots_.size()) {  // at most half full: short probes
    std::vector<Slot> old(slots_.size() * 2);
    old.swap(slots_);
    for (const Slot& s : old)
      if (s.key) slot(s.key) = s;
  }
  ++used_;
  Slot& s = slot(key);
  s.key = key;
  return s;
}

const FontAtlas::Glyph* FontAtlas::glyph(bool bold, int pixels, char32_t cp) {
  pixels = clampPixels(pixels);
  const uint64_t key = glyphKey(bold, pixels, cp);
  if (const Slot& s = slot(key); s.key) return s.missing ? nullptr : &s.glyph;
  Face* f = face(bold);
  // Nothing is recorded here, so the character is looked up afresh once a face is loaded.
  if (!f) return nullptr;
  FT_UInt index = FT_Get_Char_Index(f->face, cp);
  if (index == 0 && cp != U' ') {
    insert(key).missing = true;
    return nullptr;
  }
  f->setPixels(pixels);
  if (FT_Load_Glyph(f->face, index, FT_LOAD_RENDER) != 0) {
    insert(key).missing = true;
    return nullptr;
  }
  FT_GlyphSlot slot = f->face->glyph;
  const FT_Bitmap& bm = slot->bitmap;
  Glyph g;
  // FreeType counts in 1/64 pixel: 640 is 10 pixels.
  g.advance = float(slot->advance.x) / 64.f;
  const int bw = int(bm.width), bh = int(bm.rows);
  // An empty bitmap, such as a space's, takes no atlas room but is still recorded for its advance.
  if (bw > 0 && bh > 0) {
    int x = 0, y = 0;
    const int w = bw + 2 * kMargin, h = bh + 2 * kMargin;
    if (!place(w, h, x, y)) {
      full_ = true;  // drawn once the atlas is cleared
      return nullptr;
    }
    // FreeType's rows run top-down; the atlas is bottom-up like every texture.
    for (int r = 0; r < bh; ++r) {
      const uint8_t* src = bm.buffer + ptrdiff_t(r) * bm.pitch;
      uint8_t* dst =
          &pixels_[size_t(y + kMargin + (bh - 1 - r)) * size_t(size_) + size_t(x + kMargin)];
      std::memcpy(dst, src, size_t(bw));
    }
    const float s = float(size_);
    g.uvMin = vec2(float(x), float(y)) / s;
    g.uvMax = vec2(float(x + w), float(y + h)) / s;
    g.size = vec2(float(w), float(h));
    // bitmap_top is the top row's height above the baseline, so taking off the rows and the margin
    // gives the padded bottom: 12 - 15 - 4 = -7.
    g.bearing = vec2(float(slot->bitmap_left - kMargin), float(slot->bitmap_top - bh - kMargin));
    ++version_;
  }
  Slot& s = insert(key);
  s.glyph = g;
  return &s.glyph;
}

FontAtlas::Metrics FontAtlas::metrics(bool bold, int pixels) {
  Metrics m;
  Face* f = face(bold);
  if (!f) return m;
  f->setPixels(clampPixels(pixels));
  const FT_Size_Metrics& sm = f->face->size->metrics;
  m.ascender = float(sm.ascender) / 64.f;
  m.descender = float(sm.descender) / 64.f;
  m.lineHeight = float(sm.height) / 64.f;
  return m;
}

float FontAtlas::kerning(bool bold, int pixels, char32_t left, char32_t right) {
  Face* f = face(bold);
  if (!f || !FT_HAS_KERNING(f->face)) return 0;
  f->setPixels(clampPixels(pixels));
  FT_Vector k{};
  FT_Get_Kerning(f->face, FT_Get_Char_Index(f->face, left), FT_Get_Char_Index(f->face, right),
                 FT_KERNING_DEFAULT, &k);
  return float(k.x) / 64.f;
}

std::u32string decodeUtf8(std::string_view s) {
  std::u32string out;
  decodeUtf8(s, out);
  return out;
}

void decodeUtf8(std::string_view s, std::u32string& out) {
  out.clear();
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    // The lead byte's high bits give the number of continuation bytes; a stray continuation byte,
    // or 0xF8 and up, gives -1.
    int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    if (extra < 0) {
      out.push_back(U'\uFFFD');
      ++i;
      continue;
    }
    // Keeps the lead byte's payload bits: for C3 A9 the mask is 0x1F, leaving 3, and (3 << 6) |
    // 0x29 is U+00E9.
    char32_t cp = extra == 0 ? c : c & (0x3F >> extra);
    bool ok = true;
    for (int k = 1; k <= extra; ++k) {
      if (i + size_t(k) >= s.size()) {
        ok = false;
        break;
      }
      const auto n = static_cast<unsigned char>(s[i + size_t(k)]);
      if ((n & 0xC0) != 0x80) {
        ok = false;
        break;
      }
      cp = (cp << 6) | (n & 0x3F);
    }
    if (!ok) {
      out.push_back(U'\uFFFD');
      // Skips only the lead byte, so the bytes after it are decoded afresh: E2 41 gives U+FFFD and
      // then 'A'.
      ++i;
      continue;
    }
    out.push_back(cp);
    i += size_t(extra) + 1;
  }
}

}  // namespace tr
