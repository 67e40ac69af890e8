#include "platform/core/number_text.h"

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdlib>

namespace tr {

namespace number_text_detail {

bool isPlainInteger(std::string_view text, bool allowMinus) {
  if (allowMinus && text.starts_with('-')) text.remove_prefix(1);
  if (text.empty()) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

}  // namespace number_text_detail

std::optional<double> parseDecimal(std::string_view text) {
  std::string_view digits = text.starts_with('-') ? text.substr(1) : text;
  size_t dot = digits.find('.');
  std::string_view whole = digits.substr(0, dot);
  std::string_view fraction =
      dot == std::string_view::npos ? std::string_view() : digits.substr(dot + 1);
  if (whole.empty() && fraction.empty()) return std::nullopt;
  for (std::string_view part : {whole, fraction})
    for (char c : part)
      if (c < '0' || c > '9') return std::nullopt;
  // strtod, not from_chars: some standard libraries (the web build's) have no floating-point
  // from_chars. The text is checked above, so strtod reads all of it; the "C" locale's point.
  const std::string copy(text);
  char* end = nullptr;
  errno = 0;
  double value = std::strtod(copy.c_str(), &end);
  // Too close to 0 to hold (many zeros after the point) is still that number, near enough; too
  // large is not one.
  const bool underflow = errno == ERANGE && std::fabs(value) <= DBL_MIN;
  if (end != copy.c_str() + copy.size() || (errno == ERANGE && !underflow) || !std::isfinite(value))
    return std::nullopt;
  return value;
}

std::string wholeNumberRange(long long min, unsigned long long max) {
  return "a whole number from " + std::to_string(min) + " to " + std::to_string(max);
}

}  // namespace tr
