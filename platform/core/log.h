#pragma once
// The debug log: every line goes to the trace and, when echo is on (--verbose), to standard
// error. Recent lines are kept for tests and the on-screen console. Warnings are lines the
// player must see (progress at risk, sound off): they reach standard error even with echo off.

#include <deque>
#include <string>
#include <string_view>

namespace tr {

class Trace;

class Log {
 public:
  explicit Log(Trace& trace) : trace_(trace) {}
  void write(std::string_view line);
  void warn(std::string_view line);
  void setEcho(bool on) { echo_ = on; }
  // Off where the caller shows the recent lines itself.
  void setWarningEcho(bool on) { warningEcho_ = on; }
  const std::deque<std::string>& recent() const { return recent_; }
  bool contains(std::string_view line) const;
  size_t count(std::string_view line) const;
  void clearRecent() { recent_.clear(); }

 private:
  Trace& trace_;
  bool echo_ = false;
  bool warningEcho_ = true;
  std::deque<std::string> recent_;
  static constexpr size_t kKeep = 4096;
};

}  // namespace tr
