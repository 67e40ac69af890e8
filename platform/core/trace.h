#pragma once
// The event trace: one JSON object per line for what the platform is asked to do, written as the
// components call the platform. Every line has "frame", "t" (real seconds since start) and "ev".
//
//   if (trace.on()) trace.event("impulse").str("object", name).str("kind", "linear").vec("v", j).end();

#include <cstdio>
#include <span>
#include <string>
#include <string_view>

#include "platform/core/math.h"

namespace tr {

struct Time;

class Trace {
 public:
  explicit Trace(const Time& time) : time_(time) {}
  ~Trace();
  Trace(const Trace&) = delete;
  Trace& operator=(const Trace&) = delete;

  // "-" is the standard output, each line after "trace " so it stands apart from other output.
  bool open(const std::string& path);
  // Closes the file; false when any line could not be written (error() says why), since a
  // trace with lines missing is not the run's trace.
  bool close();
  // Writes out what is buffered; false as close() is.
  bool flush();
  const std::string& error() const { return error_; }
  bool on() const { return file_ != nullptr; }

  class Line {
   public:
    Line& str(std::string_view key, std::string_view value);
    Line& num(std::string_view key, double value);
    Line& integer(std::string_view key, long long value);
    Line& boolean(std::string_view key, bool value);
    Line& vec(std::string_view key, vec3 value);
    Line& nums(std::string_view key, std::span<const float> values);  // a JSON array
    void end();

   private:
    friend class Trace;
    explicit Line(Trace* trace) : trace_(trace) {}
    void key(std::string_view k);
    Trace* trace_;
  };
  // Starts a line; nothing is written unless the trace is open.
  Line event(std::string_view ev);

  static void appendJsonString(std::string& out, std::string_view s);

 private:
  const Time& time_;
  std::FILE* file_ = nullptr;
  bool toStdout_ = false;
  std::string line_;
  std::string error_;
};

}  // namespace tr
