/*
 * Turns a played run into bytes and back, takes one down from a live engine and plays one into it.
 * ReplayRecorder copies the starting state, then stamps each event with the number of ticks
 * finished so far. encodeReplay stores those stamps as differences and decodeReplay adds them up
 * again, checking values as it goes. For playback prepareReplay has to run first; after that
 * ReplayPlayer hands over each tick's events just before that tick. The encoder and decoder must
 * name the same fields in the same order, so a change to one needs the same change in the other.
 */
#include "app/replay.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <ostream>

#include "platform/core/engine.h"
#include "platform/core/settings.h"
#include "platform/core/settings_format.h"

namespace tr {

namespace {

constexpr std::string_view kMagic = "TRREPLAY";
constexpr uint8_t kFormat = 1;
// Stands where a record's kind would, so no record kind may reach this number.
constexpr uint8_t kEnd = 0xFF;
// Bounds on what a file may claim, far above any real run, so a forged one cannot make the
// reader build something huge or the game see nonsense.
constexpr size_t kMaxVersionBytes = 64;
constexpr size_t kMaxKeyBytes = 256;
constexpr uint32_t kMaxTicks = 100'000'000;  // as `--frames`
// 256 MiB, checked while the file is being read.
constexpr size_t kMaxFileBytes = 256u << 20;
constexpr float kMaxScreen = 65536;

// Kinds as the file writes them: the input events first, in InputEvent's order.
constexpr uint8_t kInputKinds = static_cast<uint8_t>(InputEvent::Kind::AxisClear) + 1;
// These follow on from the input kinds, so a new InputEvent kind moves both numbers and changes
// the meaning of files already written.
constexpr uint8_t kFocusKind = kInputKinds, kScreenKind = kInputKinds + 1;

class Writer {
 public:
  std::string bytes;
  void u8(uint8_t v) { bytes += static_cast<char>(v); }
  // Seven bits a byte, lowest first, with the top bit set while more follow. 300 becomes AC 02:
  // its low seven bits are 2C, marked with 80, and 300 >> 7 is 2.
  void varint(uint64_t v) {
    while (v >= 0x80) {
      u8(static_cast<uint8_t>(v | 0x80));
      v >>= 7;
    }
    u8(static_cast<uint8_t>(v));
  }
  // Shifts the low n bytes out lowest first, so the result does not depend on the machine's own
  // byte order.
  void fixed(uint64_t v, int n) {
    for (int i = 0; i < n; ++i) u8(static_cast<uint8_t>(v >> (8 * i)));
  }
  void f32(float v) {
    uint32_t bits = 0;
    std::memcpy(&bits, &v, 4);  // (the page's standard library has no std::bit_cast)
    fixed(bits, 4);
  }
  void text(std::string_view s) {
    varint(s.size());
    bytes += s;
  }
};

// Failure sticks: a read past the end returns 0 and sets failed_, so a caller may read several
// fields and ask once afterwards. at_ never passes the end. The bytes are only viewed, so they
// must outlive the reader.
class Reader {
 public:
  explicit Reader(std::string_view b) : b_(b) {}
  bool failed() const { return failed_; }
  bool atEnd() const { return at_ == b_.size(); }
  uint8_t u8() {
    if (at_ >= b_.size()) {
      failed_ = true;
      return 0;
    }
    return static_cast<uint8_t>(b_[at_++]);
  }
  uint64_t varint() {
    uint64_t v = 0;
    // Ten bytes at most, with shifts 0 to 63; a tenth that still asks for more is a failure. At
    // the end of the data u8 gives 0, whose clear top bit ends the loop with failed_ already set.
    for (int shift = 0; shift < 64; shift += 7) {
      const uint8_t b = u8();
      v |= static_cast<uint64_t>(b & 0x7F) << shift;
      if (!(b & 0x80)) return v;
    }
    failed_ = true;
    return 0;
  }
  uint64_t fixed(int n) {
    uint64_t v = 0;
    for (int i = 0; i < n; ++i) v |= static_cast<uint64_t>(u8()) << (8 * i);
    return v;
  }
  float f32() {
    const auto bits = static_cast<uint32_t>(fixed(4));
    float v = 0;
    std::memcpy(&v, &bits, 4);
    return v;
  }
  vec2 pair() {  // in order: x, then y
    // x needs its own statement: as two arguments of one call, the reads could happen in either
    // order.
    const float x = f32();
    return vec2(x, f32());
  }
  std::string text(size_t most) {
    const uint64_t n = varint();
    // The length is compared with the bytes left before anything is allocated. Subtracting cannot
    // wrap, as at_ is at most the size, while at_ + n could with a huge n.
    if (failed_ || n > most || n > b_.size() - at_) {
      failed_ = true;
      return {};
    }
    std::string s(b_.substr(at_, n));
    at_ += n;
    return s;
  }

 private:
  std::string_view b_;
  size_t at_ = 0;
  bool failed_ = false;
};

// Folds the sign into the lowest bit so that small negative numbers stay short as varints: 0, -1,
// 1, -2 become 0, 1, 2, 3. The shift is done unsigned because a signed one could overflow.
uint64_t zigzag(int v) {
  const auto u = static_cast<uint32_t>(v);
  return (u << 1) ^ (v < 0 ? 0xFFFFFFFFu : 0u);
}
std::optional<int> unzigzag(uint64_t v) {
  if (v > 0xFFFFFFFFull) return std::nullopt;
  const auto u = static_cast<uint32_t>(v);
  // ~(u & 1) + 1 is all ones for an odd u and 0 for an even one. For 3, u >> 1 is 1, and flipping
  // every bit gives -2.
  return static_cast<int>((u >> 1) ^ (~(u & 1) + 1));
}

// Shared by the encoder and the decoder, so both agree on which kinds carry two floats.
bool hasPosition(InputEvent::Kind k) {
  using K = InputEvent::Kind;
  return k == K::PointerPress || k == K::PointerMove || k == K::PointerRelease || k == K::MouseMove;
}

}  // namespace

std::string encodeReplay(const Replay& r) {
  Writer w;
  w.bytes += kMagic;
  w.u8(kFormat);
  w.text(r.version);
  w.fixed(r.seed, 8);
  w.f32(r.screen.x);
  w.f32(r.screen.y);
  w.varint(r.settings.size());
  for (const auto& [key, value] : r.settings) {
    w.text(key);
    w.varint(zigzag(value));
  }
  w.varint(r.ticks);
  uint32_t tick = 0;
  for (const ReplayEvent& e : r.events) {
    // Events must be in tick order, as the unsigned difference would wrap on a step back. Ticks 3,
    // 3, 10 are written as 3, 0, 7.
    w.varint(e.tick - tick);
    tick = e.tick;
    switch (e.kind) {
      case ReplayEvent::Kind::Focus:
        w.u8(kFocusKind);
        w.u8(e.focused ? 1 : 0);
        break;
      case ReplayEvent::Kind::Screen:
        w.u8(kScreenKind);
        w.f32(e.screen.x);
        w.f32(e.screen.y);
        break;
      case ReplayEvent::Kind::Input: {
        const InputEvent& in = e.input;
        w.u8(static_cast<uint8_t>(in.kind));
        if (hasPosition(in.kind)) {
          w.f32(in.position.x);
          w.f32(in.position.y);
        }
        switch (in.kind) {
          case InputEvent::Kind::KeyPress:
          case InputEvent::Kind::KeyRelease: w.u8(static_cast<uint8_t>(in.key)); break;
          case InputEvent::Kind::Scroll: w.f32(in.value); break;
          case InputEvent::Kind::AxisOverride:
            w.u8(in.axis);
            w.f32(in.value);
            break;
          default: break;
        }
        break;
      }
    }
  }
  // The end has the shape of a record, a tick step and then a kind, because the decoder reads both
  // before it can tell which it has.
  w.varint(0);
  w.u8(kEnd);
  // The sum is worked out before fixed appends anything, so it covers the end mark but not itself.
  w.fixed(crc32(w.bytes), 4);
  // bytes is a member, not a local variable, so without the move it would be copied.
  return std::move(w.bytes);
}

std::optional<Replay> decodeReplay(std::string_view bytes, std::string_view thisVersion,
                                   std::string& error) {
  if (bytes.size() < kMagic.size() || bytes.substr(0, kMagic.size()) != kMagic) {
    error = "not a Throwrun replay";
    return std::nullopt;
  }
  // Magic, format byte and checksum make 13 bytes; below that the format byte and the last four
  // bytes would overlap or be missing.
  if (bytes.size() < kMagic.size() + 1 + 4) {
    error = "the replay is cut short";
    return std::nullopt;
  }
  const auto format = static_cast<uint8_t>(bytes[kMagic.size()]);
  if (format != kFormat) {
    error = "the replay is in format " + std::to_string(format) + "; this build reads format " +
            std::to_string(kFormat);
    return std::nullopt;
  }
  const std::string_view body = bytes.substr(0, bytes.size() - 4);
  Reader sum(bytes.substr(bytes.size() - 4));
  const bool checksumOk = sum.fixed(4) == crc32(body);

  Reader head(body.substr(kMagic.size() + 1));
  Replay r;
  r.version = head.text(kMaxVersionBytes);
  // A whole file from another build says so even where its layout after the version differs.
  if (!head.failed() && checksumOk && r.version != thisVersion) {
    error = "the replay was recorded by Throwrun " + r.version + "; this is Throwrun " +
            std::string(thisVersion) + ", which may play it differently";
    return std::nullopt;
  }
  // Comes before any other field is believed, and a bad sum outranks a differing version, since
  // the version text may itself be what was damaged.
  if (!checksumOk) {
    error = "the replay is cut short or damaged (its checksum does not match)";
    return std::nullopt;
  }
  auto bad = [&error](const std::string& what) {
    error = "the replay is damaged: " + what;
    return std::nullopt;
  };
  r.seed = head.fixed(8);
  r.screen = head.pair();
  // Asked as "not in range" so that a NaN, which fails every comparison, is refused too. The zeros
  // of a failed read end here as well.
  if (!(r.screen.x >= 1 && r.screen.x <= kMaxScreen && r.screen.y >= 1 && r.screen.y <= kMaxScreen))
    return bad("its screen size is out of range");
  const uint64_t count = head.varint();
  // Nothing is reserved from the count, and the loop stops with the bytes, however many entries
  // were claimed.
  for (uint64_t i = 0; i < count && !head.failed(); ++i) {
    std::string key = head.text(kMaxKeyBytes);
    const std::optional<int> value = unzigzag(head.varint());
    if (!value) return bad("a stored value is out of range");
    // A failed read decodes to the valid value 0, so the half-read pair has to be kept out here.
    if (!head.failed()) r.settings.emplace_back(std::move(key), *value);
  }
  const uint64_t ticks = head.varint();
  if (ticks > kMaxTicks) return bad("it claims more ticks than any run plays");
  r.ticks = static_cast<uint32_t>(ticks);
  uint64_t tick = 0;
  auto finite = [](vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); };
  for (;;) {
    // Catches a record cut short in its fields: the zeros read in their place may have passed the
    // checks below and been added.
    if (head.failed()) return bad("it ends in the middle of a record");
    tick += head.varint();
    const uint8_t kind = head.u8();
    // Asked again before the kind is used, since a failed read gives 0, which is a valid input
    // kind.
    if (head.failed()) return bad("it ends in the middle of a record");
    if (kind == kEnd) break;
    // A tick equal to the count is allowed: in a run of 10 ticks, numbered 0 to 9, an event heard
    // after the last one carries 10. ReplayPlayer stops before reaching it.
    if (tick > r.ticks) return bad("an event comes after the last tick");
    ReplayEvent e;
    e.tick = static_cast<uint32_t>(tick);
    if (kind == kFocusKind) {
      e.kind = ReplayEvent::Kind::Focus;
      const uint8_t f = head.u8();
      if (f > 1) return bad("a focus record is neither lost nor gained");
      e.focused = f == 1;
    } else if (kind == kScreenKind) {
      e.kind = ReplayEvent::Kind::Screen;
      e.screen = head.pair();
      if (!(e.screen.x >= 1 && e.screen.x <= kMaxScreen && e.screen.y >= 1 &&
            e.screen.y <= kMaxScreen))
        return bad("a screen size is out of range");
    } else if (kind < kInputKinds) {
      e.kind = ReplayEvent::Kind::Input;
      InputEvent& ie = e.input;
      ie.kind = static_cast<InputEvent::Kind>(kind);
      if (hasPosition(ie.kind)) {
        ie.position = head.pair();
        if (!finite(ie.position)) return bad("a position is not a number");
      }
      switch (ie.kind) {
        case InputEvent::Kind::KeyPress:
        case InputEvent::Kind::KeyRelease: {
          const uint8_t k = head.u8();
          // Checked as a plain byte, before the cast makes a Key of it.
          if (k == 0 || k >= static_cast<uint8_t>(Key::Count)) return bad("an unknown key");
          ie.key = static_cast<Key>(k);
          break;
        }
        case InputEvent::Kind::Scroll:
          ie.value = head.f32();
          if (!std::isfinite(ie.value)) return bad("a wheel step is not a number");
          break;
        case InputEvent::Kind::AxisOverride:
          ie.axis = head.u8();
          ie.value = head.f32();
          if (ie.axis >= Input::kAxisNames) return bad("an unknown axis");
          if (!std::isfinite(ie.value)) return bad("an axis value is not a number");
          break;
        default: break;
      }
    } else {
      return bad("an unknown record kind " + std::to_string(kind));
    }
    r.events.push_back(e);
  }
  if (head.failed()) return bad("it ends in the middle of a record");
  if (!head.atEnd()) return bad("there are bytes after its end");
  return r;
}

bool writeReplayFile(const std::filesystem::path& path, const Replay& replay, std::string& error) {
  const std::string bytes = encodeReplay(replay);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (out) out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes what is still buffered, so a failure there shows in the stream before success
  // is reported.
  if (out) out.close();
  if (!out) {
    error = "cannot write " + path.string() + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

std::optional<Replay> readReplayFile(const std::filesystem::path& path,
                                     std::string_view thisVersion, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read " + path.string() + ": " + std::strerror(errno);
    return std::nullopt;
  }
  std::string bytes;
  char buf[1 << 16];
  // The last read usually comes up short and fails, yet its bytes count: 100,000 bytes arrive as
  // 65,536 and then 34,464.
  while (in.read(buf, sizeof buf) || in.gcount() > 0) {
    bytes.append(buf, static_cast<size_t>(in.gcount()));
    if (bytes.size() > kMaxFileBytes) {
      error = path.string() + ": far too large for a replay";
      return std::nullopt;
    }
  }
  if (in.bad()) {
    error = "cannot read " + path.string() + ": " + std::strerror(errno);
    return std::nullopt;
  }
  auto replay = decodeReplay(bytes, thisVersion, error);
  if (!replay) error = path.string() + ": " + error;
  return replay;
}

void prepareReplay(Engine& engine, const Replay& replay) {
  engine.random().setSeed(replay.seed);
  // Cleared first, or a stored key the replay does not mention would carry over into the run.
  engine.settings().deleteAll();
  for (const auto& [key, value] : replay.settings) engine.settings().setInt(key, value);
  engine.setScreenSize(replay.screen);
}

ReplayRecorder::ReplayRecorder(Engine& engine, uint64_t seed, std::string version)
    : engine_(engine) {
  replay_.version = std::move(version);
  replay_.seed = seed;
  // screen_ starts at the same size, so beforeTick records only a change from it.
  replay_.screen = screen_ = engine.screenSize();
  for (const auto& [key, value] : engine.settings().all())
    replay_.settings.emplace_back(key, value);
  // Room for some minutes of dragging, so recording rarely grows the list during play.
  replay_.events.reserve(1 << 14);
  // The engine must outlive the recorder, whose destructor goes back to Input to take this pointer
  // out again.
  engine.input().setListener(this);
}

ReplayRecorder::~ReplayRecorder() { engine_.input().setListener(nullptr); }

void ReplayRecorder::inputEvent(const InputEvent& event) {
  // Of the pointer's moves within one tick only the last is seen (Input keeps the position, not
  // the path), so a fast mouse or touch screen costs one record a tick at most.
  if (event.kind == InputEvent::Kind::PointerMove && !replay_.events.empty()) {
    ReplayEvent& last = replay_.events.back();
    // Only the newest event may be overwritten, which keeps the order among kinds: move, move,
    // press, move leaves three records.
    if (last.tick == replay_.ticks && last.kind == ReplayEvent::Kind::Input &&
        last.input.kind == InputEvent::Kind::PointerMove) {
      last.input.position = event.position;
      return;
    }
  }
  ReplayEvent e;
  e.tick = replay_.ticks;
  e.kind = ReplayEvent::Kind::Input;
  e.input = event;
  replay_.events.push_back(e);
}

void ReplayRecorder::focus(bool focused) {
  ReplayEvent e;
  e.tick = replay_.ticks;
  e.kind = ReplayEvent::Kind::Focus;
  e.focused = focused;
  replay_.events.push_back(e);
}

void ReplayRecorder::beforeTick(Engine& engine) {
  if (engine.screenSize() == screen_) return;
  screen_ = engine.screenSize();
  ReplayEvent e;
  e.tick = replay_.ticks;
  e.kind = ReplayEvent::Kind::Screen;
  e.screen = screen_;
  replay_.events.push_back(e);
}

ReplayPlayer::ReplayPlayer(Replay replay, std::ostream* out, bool watchLevels)
    : replay_(std::move(replay)), out_(out) {
  // Left empty, it makes afterFrame do nothing, and the summary then reports 0 levels.
  if (watchLevels) observer_.emplace();
}

bool ReplayPlayer::beforeFrame(Engine& engine) {
  if (tick_ >= replay_.ticks) return false;
  // next_ waits at the first event of a later tick, so this relies on the list being in tick
  // order. Events of one tick are applied in the order they were recorded.
  for (; next_ < replay_.events.size() && replay_.events[next_].tick == tick_; ++next_) {
    const ReplayEvent& e = replay_.events[next_];
    switch (e.kind) {
      case ReplayEvent::Kind::Input: engine.input().apply(e.input); break;
      case ReplayEvent::Kind::Focus: engine.setApplicationPaused(!e.focused); break;
      case ReplayEvent::Kind::Screen: engine.setScreenSize(e.screen); break;
    }
  }
  // Counted before the frame runs, so done() is already true while the last tick plays.
  ++tick_;
  return true;
}

void ReplayPlayer::afterFrame(Engine& engine) {
  if (!observer_) return;
  if (auto record = observer_->afterFrame(engine)) {
    ++levels_;
    // endl flushes, so each level's line appears as soon as it is finished.
    if (out_) *out_ << formatLevelLine(*record) << std::endl;
  }
}

std::string ReplayPlayer::summary(Engine&) const {
  char buf[160];
  std::snprintf(buf, sizeof buf, "replayed %u of %u ticks, %d levels finished", tick_,
                replay_.ticks, levels_);
  return buf;
}

}  // namespace tr
