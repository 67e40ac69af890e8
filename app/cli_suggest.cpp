/*
 * Finds what a mistyped command line most likely meant. suggestFor picks the first word that is
 * not a known command or option and hands it to nearestWord, which measures the edit distance to
 * each candidate and keeps the closest within a limit. That first unknown word decides the result:
 * when nothing is near it, later words are not tried.
 */
#include "app/cli_suggest.h"

#include <algorithm>
#include <cstddef>

namespace tr {

namespace {

// Edits between two words, a swap of neighbours counting as one (optimal string alignment).
size_t editDistance(std::string_view a, std::string_view b) {
  // d[i][j] holds the edits between the first i letters of a and the first j of b; row 0 and
  // column 0 are pure additions or removals.
  std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
  for (size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (size_t i = 1; i <= a.size(); ++i)
    for (size_t j = 1; j <= b.size(); ++j) {
      const size_t change = a[i - 1] == b[j - 1] ? 0 : 1;
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + change});
      // "sede" against "seed" costs 1 through this case, where the plain edits above would give 2.
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
    }
  return d[a.size()][b.size()];
}

}  // namespace

std::optional<std::string> nearestWord(std::string_view typed,
                                       const std::vector<std::string>& known) {
  // Dashes are not letters: "--seeed" is one edit from "--seed", and "--x" no nearer to "--y".
  const std::string_view bare = typed.substr(std::min(typed.find_first_not_of('-'), typed.size()));
  const size_t allowed = bare.size() <= 4 ? 1 : 2;
  std::optional<std::string> best;
  // Starting one above the limit lets a single strict comparison both enforce the limit and keep
  // the first of equals.
  size_t bestDistance = allowed + 1;
  for (const std::string& word : known) {
    if (word == typed) return std::nullopt;  // not mistyped
    const size_t d = editDistance(typed, word);
    if (d < bestDistance) {
      best = word;
      bestDistance = d;
    }
  }
  return best;
}

std::optional<Suggestion> suggestFor(const std::vector<std::string>& args,
                                     const std::vector<std::string>& commands,
                                     const std::vector<std::string>& options) {
  if (!args.empty() && !args[0].starts_with("-") &&
      std::find(commands.begin(), commands.end(), args[0]) == commands.end()) {
    if (auto meant = nearestWord(args[0], commands)) return Suggestion{args[0], *meant};
    return std::nullopt;
  }
  for (const std::string& arg : args) {
    if (arg == "--") break;  // what follows is not options
    if (!arg.starts_with("--")) continue;
    // Without a '=' find returns npos, and substr then keeps the whole word.
    const std::string name = arg.substr(0, arg.find('='));
    if (std::find(options.begin(), options.end(), name) != options.end()) continue;
    if (auto meant = nearestWord(name, options)) return Suggestion{name, *meant};
    return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace tr
