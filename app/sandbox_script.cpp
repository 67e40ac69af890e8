/*
 * Feeds a text script of timed input to the engine, frame by frame. readSandboxScript loads the
 * file within a size limit and parseSandboxScript turns its lines into events sorted by frame.
 * SandboxScriptDriver walks that list with one index, delivering what is due before each frame,
 * and depends on the sorting. After a frame it counts up and, at a chosen interval, writes the
 * car's state to the trace.
 */
#include "app/sandbox_script.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <istream>
#include <optional>
#include <sstream>

#include "platform/core/engine.h"
#include "platform/core/number_text.h"
#include "platform/physics/wheel_collider.h"
#include "platform/ui/button.h"
#include "platform/ui/text.h"
#include "sandbox/car_input_controller.h"
#include "sandbox/set_camera.h"

namespace tr {

namespace {

// Numbers by the project's one rule for what people type (platform/core/number_text.h).
bool parseInt(const std::string& s, int& out) {
  const std::optional<int> v = parseWholeNumber<int>(s);
  if (v) out = *v;
  return v.has_value();
}

bool parseFloat(const std::string& s, float& out) {
  const std::optional<double> v = parseDecimal(s);
  if (v) out = static_cast<float>(*v);
  // A value of 1e30 or beyond is refused, though out has been written by then, so callers must go
  // by the result.
  return v && std::abs(*v) < 1e30;
}

bool parseUpDown(const std::string& s, bool& down) {
  if (s == "down") down = true;
  else if (s == "up") down = false;
  else return false;
  return true;
}

// The touch pad whose own or child label reads `label`, among active objects.
TouchPad* padLabelled(Scene& scene, std::string_view label) {
  for (const auto& go : scene.objects()) {
    if (!go || !go->activeInHierarchy()) continue;
    // With two pads of the same label, the first in the scene's order is taken.
    if (TouchPad* pad = go->getComponent<TouchPad>())
      if (Text* t = go->getComponentInChildren<Text>(false); t && t->text() == label) return pad;
  }
  return nullptr;
}

// The start of a line as text a terminal shows safely: printable ASCII as it is, other bytes as
// \xNN, and "..." when there is more.
std::string shownStart(std::string_view line) {
  // Counts bytes of the line, not characters shown: 40 escaped bytes come out as 160 characters.
  constexpr size_t kShown = 40;
  std::string out;
  for (size_t i = 0; i < line.size() && i < kShown; ++i) {
    const auto c = static_cast<unsigned char>(line[i]);
    // Backslash and quote are escaped too, because the caller puts this text in quotes and \x must
    // mean an escaped byte.
    if (c >= 0x20 && c < 0x7f && c != '\\' && c != '"') {
      out += static_cast<char>(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", c);
      out += hex;
    }
  }
  if (line.size() > kShown) out += "...";
  return out;
}

}  // namespace

bool readSandboxScript(const std::string& path, std::vector<ScriptEvent>& events,
                       std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = std::string("cannot open the script: ") + std::strerror(errno);
    return false;
  }
  // Read in bounded pieces: a device or a huge file is refused after the limit, never held whole.
  std::string text;
  char buf[65536];
  while (in.read(buf, sizeof buf) || in.gcount() > 0) {
    text.append(buf, static_cast<size_t>(in.gcount()));
    if (text.size() > kMaxScriptBytes) {
      error = "the script is larger than " + std::to_string(kMaxScriptBytes >> 20) +
              " MB; a script is a short text file";
      return false;
    }
  }
  if (in.bad()) {
    error = std::string("cannot read the script: ") + std::strerror(errno);
    return false;
  }
  std::istringstream lines(std::move(text));
  return parseSandboxScript(lines, events, error);
}

// Appends to events without clearing them, and stops at the first bad line with the earlier ones
// already added. Sorting happens only once all lines have passed.
bool parseSandboxScript(std::istream& in, std::vector<ScriptEvent>& events, std::string& error) {
  std::string line;
  // Blank and comment lines are counted too, so the number matches what an editor shows.
  for (int number = 1; std::getline(in, line); ++number) {
    auto fail = [&](const std::string& what) {
      error = "line " + std::to_string(number) + ": " + what + " (\"" + shownStart(line) + "\")";
      return false;
    };
    if (line.size() > kMaxScriptLineBytes)
      return fail("longer than " + std::to_string(kMaxScriptLineBytes) + " bytes");
    std::istringstream words(line);
    std::vector<std::string> w;
    // Splitting on white space also drops the carriage return that a file with Windows line ends
    // keeps in a binary read. It also means a pad label or axis name has to be a single word.
    for (std::string word; words >> word;) w.push_back(word);
    // A # starts a comment only as the first word; later in a line it is one more word and breaks
    // the count of four.
    if (w.empty() || w[0][0] == '#') continue;
    ScriptEvent e;
    if (!parseInt(w[0], e.frame) || e.frame < 0 || e.frame > kMaxRunFrames)
      return fail("the frame must be a whole number from 0 to " + std::to_string(kMaxRunFrames));
    if (w.size() != 4) return fail("expected FRAME ACTION ARG ARG");
    const std::string& action = w[1];
    if (action == "key") {
      e.kind = ScriptEvent::Kind::Key;
      e.key = keyFromName(w[2]);
      if (e.key == Key::None) return fail("no key is named " + w[2]);
      if (!parseUpDown(w[3], e.down)) return fail("a key goes down or up");
    } else if (action == "pad") {
      e.kind = ScriptEvent::Kind::Pad;
      e.name = w[2];
      if (!parseUpDown(w[3], e.down)) return fail("a pad goes down or up");
    } else if (action == "axis") {
      e.kind = ScriptEvent::Kind::Axis;
      e.name = w[2];
      if (!parseFloat(w[3], e.x) || e.x < -1 || e.x > 1) return fail("an axis value is -1 to 1");
    } else if (action == "mouse") {
      e.kind = ScriptEvent::Kind::Mouse;
      // Unlike an axis, the distances have no range of their own beyond the limit in parseFloat.
      if (!parseFloat(w[2], e.x) || !parseFloat(w[3], e.y))
        return fail("mouse takes DX DY in pixels");
    } else {
      return fail("the action is key, pad, axis or mouse");
    }
    events.push_back(std::move(e));
  }
  // Lines may stand in any order of frames. The sort is stable, so a down and an up on the same
  // frame happen as written.
  std::stable_sort(events.begin(), events.end(),
                   [](const ScriptEvent& a, const ScriptEvent& b) { return a.frame < b.frame; });
  return true;
}

SandboxScriptDriver::SandboxScriptDriver(std::vector<ScriptEvent> events, int telemetry)
    : events_(std::move(events)), telemetry_(telemetry) {}

bool SandboxScriptDriver::beforeFrame(Engine& engine) {
  Input& in = engine.input();
  // Anything at or before the current frame is due, so an event whose frame has already passed is
  // delivered late instead of blocking those behind it.
  for (; next_ < events_.size() && events_[next_].frame <= frame_; ++next_) {
    const ScriptEvent& e = events_[next_];
    switch (e.kind) {
      case ScriptEvent::Kind::Key:
        if (e.down) in.keyPressed(e.key);
        else in.keyReleased(e.key);
        break;
      case ScriptEvent::Kind::Pad: {
        // Looked up when the event is due, not when the script is read, so it finds the pads
        // active at that moment. Having no scene counts as having no pad.
        TouchPad* pad = engine.scene() ? padLabelled(*engine.scene(), e.name) : nullptr;
        if (!pad) {
          error_ = "frame " + std::to_string(e.frame) + ": no pad labelled " + e.name;
          // next_ stays on the failed event, so the summary counts only those delivered before it.
          return false;
        }
        // A copy: a binding may change the pad's lists.
        const auto bindings = e.down ? pad->onPress : pad->onRelease;
        for (const auto& b : bindings) b();
        break;
      }
      case ScriptEvent::Kind::Axis: in.setAxisOverride(e.name, e.x); break;
      case ScriptEvent::Kind::Mouse: in.mouseMoved(vec2(e.x, e.y)); break;
    }
  }
  return true;
}

void SandboxScriptDriver::afterFrame(Engine& engine) {
  ++frame_;
  // With 60, a record is written as frame_ reaches 60, 120 and so on. Zero or less turns it off,
  // and testing that first keeps the remainder from dividing by zero.
  if (telemetry_ > 0 && frame_ % telemetry_ == 0) traceCarTelemetry(engine);
}

std::string SandboxScriptDriver::summary(Engine&) const {
  return std::to_string(next_) + " of " + std::to_string(events_.size()) + " script events";
}

void traceCarTelemetry(Engine& engine) {
  Trace& trace = engine.trace();
  Scene* scene = engine.scene();
  if (!trace.on() || !scene) return;
  SetCamera* sw = scene->findComponent<SetCamera>();
  // The car is the one SetCamera refers to at the moment; without one, nothing is written.
  CarInputController* car = sw ? sw->carController.get() : nullptr;
  if (!car) return;
  std::vector<float> rpm, steer, motor, brake;
  for (const Wheels& w : car->wheels) {
    const WheelCollider* c = w.wheelCollider.get();
    // A wheel without a collider is left out of all four lists, so they stay in step with each
    // other but not necessarily with car->wheels.
    if (!c) continue;
    rpm.push_back(c->rpm());
    steer.push_back(c->steerAngle);
    motor.push_back(c->motorTorque);
    brake.push_back(c->brakeTorque);
  }
  std::string rig;
  // If several rigs are active the last one is named; if none is, the name stays empty.
  for (const Ref<GameObject>& r : sw->cameras)
    if (r && r->activeSelf()) rig = r->name;
  const Transform& t = car->transform();
  // May be missing, in which case the speed is reported as 0.
  const Rigidbody* body = car->rb.get();
  trace.event("car")
      .str("car", car->gameObject().name)
      .num("speed", body ? glm::length(body->velocity()) : 0.0)
      .nums("rpm", rpm)
      .nums("steer", steer)
      .nums("motor", motor)
      .nums("brake", brake)
      .boolean("engine", car->engineWorking)
      .num("throttle", car->SpeedUpOffset)
      .vec("position", t.position())
      .vec("up", t.up())
      .str("camera", rig)
      .end();
}

}  // namespace tr
