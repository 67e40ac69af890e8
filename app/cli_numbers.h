/*
 * Builds validators that CLI11 runs on an option's text before converting it: each parses the
 * text, checks inclusive bounds, and returns an empty string to accept it or a message to refuse
 * it.
 */
#pragma once
// Command-line checks for numbers, by the project's one rule (platform/core/number_text.h): CLI11
// alone reads " 3", "+3" and "0x10" as 3, 16 and so on, clamps 10^23 and takes "nan".

#include <CLI/CLI.hpp>

#include <concepts>
#include <cstdio>
#include <string>

#include "platform/core/number_text.h"

namespace tr {

template <std::integral T>
CLI::Validator wholeNumberOption(T min, T max) {
  // Passed as unsigned, the top bound keeps values such as the seed's UINT64_MAX.
  const std::string rule =
      wholeNumberRange(static_cast<long long>(min), static_cast<unsigned long long>(max));
  return CLI::Validator(
      [min, max, rule](std::string& text) -> std::string {
        auto value = parseWholeNumber<T>(text);
        if (value && *value >= min && *value <= max) return {};
        return "must be " + rule + ", not \"" + text + "\"";
      },
      "", "whole number");
}

inline CLI::Validator decimalOption(double min, double max) {
  // %g shows bounds 0.0 and 1.0 as 0 and 1; the check itself compares the full doubles.
  auto shown = [](double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return std::string(buf);
  };
  const std::string rule = "a number from " + shown(min) + " to " + shown(max);
  return CLI::Validator(
      [min, max, rule](std::string& text) -> std::string {
        auto value = parseDecimal(text);
        if (value && *value >= min && *value <= max) return {};
        return "must be " + rule + " (digits and a point), not \"" + text + "\"";
      },
      "", "decimal number");
}

}  // namespace tr
