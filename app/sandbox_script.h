#pragma once
// A scripted drive of the sandbox, headless: a timeline of input events, one a line,
//
//   FRAME key NAME down|up      a key as the window's keys name it (Left, Space, V, C, F1, ...)
//   FRAME pad LABEL down|up     an on-screen pad by the text on it (FORWARD, REVERSE, START)
//   FRAME axis NAME VALUE       a named axis held at VALUE until set again ("Horizontal" 0 frees it)
//   FRAME mouse DX DY           relative mouse motion in pixels
//
// applied before frame FRAME (frames count from 0); blank lines and lines starting with # are
// skipped. Every `telemetry` frames the driver writes a "car" event to the trace.

#include <iosfwd>
#include <string>
#include <vector>

#include "app/headless_runner.h"
#include "platform/core/input.h"

namespace tr {

struct ScriptEvent {
  enum class Kind { Key, Pad, Axis, Mouse };
  int frame = 0;
  Kind kind = Kind::Key;
  std::string name;  // axis name or pad label
  Key key = Key::None;
  bool down = false;
  float x = 0, y = 0;  // axis value, or mouse motion
};

// A script is a small text file; lines are short.
inline constexpr size_t kMaxScriptBytes = 16 << 20;
inline constexpr size_t kMaxScriptLineBytes = 1000;

// Reads a script; on a bad line returns false with "line N: what is wrong" in `error`. Frames
// are 0 to kMaxRunFrames; a line longer than kMaxScriptLineBytes is refused, shown by a short
// escaped start.
bool parseSandboxScript(std::istream& in, std::vector<ScriptEvent>& events, std::string& error);
// Reads and parses the script at `path`, refusing one that cannot be read or is larger than
// kMaxScriptBytes (a device such as /dev/zero included) with the reason in `error`.
bool readSandboxScript(const std::string& path, std::vector<ScriptEvent>& events,
                       std::string& error);

class SandboxScriptDriver final : public SimDriver {
 public:
  // `telemetry` 0 writes no car events.
  SandboxScriptDriver(std::vector<ScriptEvent> events, int telemetry);

  bool beforeFrame(Engine& engine) override;
  void afterFrame(Engine& engine) override;
  std::string summary(Engine& engine) const override;
  // A pad label the scene does not have, found while the script ran.
  const std::string& error() const { return error_; }

 private:
  std::vector<ScriptEvent> events_;  // by frame
  size_t next_ = 0;
  int frame_ = 0;
  int telemetry_;
  std::string error_;
};

// The "car" event: the focused car's name, speed, wheels, engine, pose and the camera rig in use.
void traceCarTelemetry(Engine& engine);

}  // namespace tr
