/*
 * Builds one JSON object at a time in a single shared buffer, then writes it to a stdio stream.
 * event() clears the buffer and puts in the fixed members, the Line calls append theirs, and end()
 * closes the object and writes it, so a line must be ended before the next is begun. The first
 * failure is kept until the next open() and makes flush() and close() return false.
 */
#include "platform/core/trace.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/core/time.h"

namespace tr {

Trace::~Trace() { close(); }

bool Trace::open(const std::string& path) {
  // Closing can record an error of the old file, so error_ is cleared after it, not before.
  close();
  error_.clear();
  toStdout_ = path == "-";
  file_ = toStdout_ ? stdout : std::fopen(path.c_str(), "w");
  if (!file_) error_ = std::strerror(errno);
  return file_ != nullptr;
}

bool Trace::flush() {
  // The stream's error flag stays set after an earlier failed write, when errno may be zero by
  // now; EIO then stands in.
  if (file_ && (std::fflush(file_) != 0 || std::ferror(file_)) && error_.empty())
    error_ = std::strerror(errno ? errno : EIO);
  return error_.empty();
}

bool Trace::close() {
  if (!file_) return error_.empty();
  // Read first, because the stream can't be asked once fclose has run.
  const bool failedBefore = std::ferror(file_) != 0;
  int err = failedBefore ? EIO : 0;
  if (std::fflush(file_) != 0 && !err) err = errno;
  // Standard output is only flushed, since the rest of the process may go on using it.
  if (!toStdout_ && std::fclose(file_) != 0 && !err) err = errno;
  file_ = nullptr;
  toStdout_ = false;
  if (err && error_.empty()) error_ = std::strerror(err);
  return error_.empty();
}

void Trace::appendJsonString(std::string& out, std::string_view s) {
  out += '"';
  for (unsigned char c : s) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  out += '"';
}

namespace {
void appendNumber(std::string& out, double v) {
  // JSON has no NaN or infinity. Nine significant digits are enough to restore a float: 0.1f is
  // written as 0.100000001.
  if (!std::isfinite(v)) {
    out += "null";
    return;
  }
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.9g", v);
  out += buf;
}
}  // namespace

Trace::Line Trace::event(std::string_view ev) {
  // With no open file the Line holds null and its calls do nothing, so a chain needs no check.
  if (!file_) return Line(nullptr);
  line_.clear();
  line_ += "{\"frame\":";
  line_ += std::to_string(time_.frameCount);
  line_ += ",\"t\":";
  appendNumber(line_, time_.unscaledTime);
  line_ += ",\"ev\":";
  appendJsonString(line_, ev);
  return Line(this);
}

// The leading comma is right for every member, because event() has already written three.
void Trace::Line::key(std::string_view k) {
  trace_->line_ += ',';
  appendJsonString(trace_->line_, k);
  trace_->line_ += ':';
}

Trace::Line& Trace::Line::str(std::string_view k, std::string_view value) {
  if (!trace_) return *this;
  key(k);
  appendJsonString(trace_->line_, value);
  return *this;
}

Trace::Line& Trace::Line::num(std::string_view k, double value) {
  if (!trace_) return *this;
  key(k);
  appendNumber(trace_->line_, value);
  return *this;
}

Trace::Line& Trace::Line::integer(std::string_view k, long long value) {
  if (!trace_) return *this;
  key(k);
  trace_->line_ += std::to_string(value);
  return *this;
}

Trace::Line& Trace::Line::boolean(std::string_view k, bool value) {
  if (!trace_) return *this;
  key(k);
  trace_->line_ += value ? "true" : "false";
  return *this;
}

Trace::Line& Trace::Line::vec(std::string_view k, vec3 v) {
  if (!trace_) return *this;
  key(k);
  trace_->line_ += '[';
  appendNumber(trace_->line_, v.x);
  trace_->line_ += ',';
  appendNumber(trace_->line_, v.y);
  trace_->line_ += ',';
  appendNumber(trace_->line_, v.z);
  trace_->line_ += ']';
  return *this;
}

Trace::Line& Trace::Line::nums(std::string_view k, std::span<const float> values) {
  if (!trace_) return *this;
  key(k);
  trace_->line_ += '[';
  for (size_t i = 0; i < values.size(); ++i) {
    if (i) trace_->line_ += ',';
    appendNumber(trace_->line_, values[i]);
  }
  trace_->line_ += ']';
  return *this;
}

void Trace::Line::end() {
  if (!trace_) return;
  trace_->line_ += "}\n";
  if (trace_->toStdout_) std::fputs("trace ", trace_->file_);
  const size_t size = trace_->line_.size();
  if (std::fwrite(trace_->line_.data(), 1, size, trace_->file_) != size && trace_->error_.empty())
    trace_->error_ = std::strerror(errno);
}

}  // namespace tr
