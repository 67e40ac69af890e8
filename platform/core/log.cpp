#include "platform/core/log.h"

#include <algorithm>
#include <cstdio>

#include "platform/core/trace.h"

namespace tr {

void Log::write(std::string_view line) {
  if (echo_) std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
  if (trace_.on()) trace_.event("log").str("text", line).end();
  recent_.emplace_back(line);
  if (recent_.size() > kKeep) recent_.pop_front();
}

void Log::warn(std::string_view line) {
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
