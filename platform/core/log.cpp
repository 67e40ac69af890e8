/*
 * Passes each line to standard error and the trace when those are on, then stores it in the ring
 * that contains and count search for whole-line matches.
 */
#include "platform/core/log.h"

#include <algorithm>
#include <cstdio>

#include "platform/core/trace.h"

namespace tr {

void Log::write(std::string_view line) {
  if (echo_) std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
  if (trace_.on()) trace_.event("log").str("text", line).end();
  recent_.push(line);
}

void Log::Recent::push(std::string_view line) {
  if (lines_.empty()) lines_.resize(kKeep);
  if (count_ < kKeep) {
    lines_[(first_ + count_++) % kKeep].assign(line);
    return;
  }
  // first_ then moves to the next oldest, wrapping from 4095 to 0.
  lines_[first_].assign(line);  // the oldest line's room
  first_ = (first_ + 1) % kKeep;
}

void Log::warn(std::string_view line) {
  // With echo on, write prints the line itself; printing here too would show it twice.
  if (!echo_ && warningEcho_)
    std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
  write(line);
}

bool Log::contains(std::string_view line) const {
  return std::find(recent_.begin(), recent_.end(), line) != recent_.end();
}

size_t Log::count(std::string_view line) const {
  return static_cast<size_t>(std::count(recent_.begin(), recent_.end(), line));
}

}  // namespace tr
