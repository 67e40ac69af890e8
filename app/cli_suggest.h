#pragma once
// "Did you mean": the known command or option nearest to a mistyped one.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tr {

// The word of `known` nearest to `typed` (letters left out, added, changed or swapped), when it
// is near enough to be what was meant: one edit for a short word, two for a longer one. Ties go
// to the first.
std::optional<std::string> nearestWord(std::string_view typed,
                                       const std::vector<std::string>& known);

// The first mistyped word of a command line and its suggestion: the command (argv[1] when it
// names none of `commands`), else an option ("--NAME" or "--NAME=VALUE") that is none of
// `options` (those of the command given, or of the top level). Nothing when none is near.
struct Suggestion {
  std::string typed, meant;
};
std::optional<Suggestion> suggestFor(const std::vector<std::string>& args,
                                     const std::vector<std::string>& commands,
                                     const std::vector<std::string>& options);

}  // namespace tr
