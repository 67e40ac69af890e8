#pragma once
// The one rule for numbers typed by people (command-line values, `settings set`) and stored in
// files: plain decimal, an optional '-' for signed types, nothing around it. No '+', no spaces,
// no hex or octal prefixes, no exponents, nan or infinity; a value outside the type's range is
// refused rather than clamped.

#include <charconv>
#include <concepts>
#include <optional>
#include <string>
#include <string_view>

namespace tr {

namespace number_text_detail {
// Digits only (after one optional '-'), so from_chars cannot read a prefix it would accept.
bool isPlainInteger(std::string_view text, bool allowMinus);
}  // namespace number_text_detail

template <std::integral T>
std::optional<T> parseWholeNumber(std::string_view text) {
  if (!number_text_detail::isPlainInteger(text, std::is_signed_v<T>)) return std::nullopt;
  T value{};
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Digits with an optional '-' and an optional fraction ("0.5", "-2", "1."), finite.
std::optional<double> parseDecimal(std::string_view text);

// The rule in words for an error message: "a whole number from 0 to 100".
std::string wholeNumberRange(long long min, unsigned long long max);

}  // namespace tr
