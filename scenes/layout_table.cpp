/*
 * Turns the JSON text of the obstacle layouts into checked rows of lane codes. One pass goes from
 * document to entry to row to lane, and each level is tested for its type before anything is read
 * from it. Problems become messages in the result instead of exceptions, and only an entry with no
 * fault reaches the layouts.
 */
#include "scenes/layout_table.h"

#include <cmath>

#include <nlohmann/json.hpp>

namespace tr {

namespace {
using nlohmann::json;

std::string layoutLabel(size_t index, const std::string& name) {
  std::string label = "layout " + std::to_string(index + 1);
  if (!name.empty()) label += " (\"" + name + "\")";
  return label;
}

// A value as a message shows it. Lists and objects are only named: dumping them recurses as
// deep as the input nests, which a damaged table can make deep enough to overflow the stack.
std::string describe(const json& value) {
  if (value.is_array()) return "a list of " + std::to_string(value.size()) + " values";
  if (value.is_object()) return "an object";
  // Only scalars get this far, so dump cannot recurse; a long string is cut to 40 bytes plus dots.
  std::string text = value.dump();
  constexpr size_t kShown = 40;
  if (text.size() > kShown) text = text.substr(0, kShown) + "...";
  return text;
}

// A lane code as the generator reads it, or a reason it cannot be one.
bool readCode(const json& value, float& code, std::string& why) {
  if (!value.is_number()) {
    why = describe(value) + " is not a number";
    return false;
  }
  double d = value.get<double>();
  // The test is on the value, not the JSON type: 2 and 2.0 both pass, 2.5 fails the floor
  // comparison and 5 fails the range.
  if (!std::isfinite(d) || d != std::floor(d) || d < 0 || d > 4) {
    why = describe(value) + " is not a whole number from 0 to 4";
    return false;
  }
  code = static_cast<float>(d);
  return true;
}
}  // namespace

LayoutTable parseLayoutTable(std::string_view text) {
  LayoutTable table;
  json doc = json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false,
                         /*ignore_comments=*/true);
  // With exceptions off, a syntax error comes back as a discarded value, so this test has to
  // precede any use of doc.
  if (doc.is_discarded()) {
    table.errors.push_back("Layout table is not valid JSON");
    return table;
  }
  if (!doc.is_object() || !doc.contains("layouts") || !doc["layouts"].is_array()) {
    table.errors.push_back("Layout table has no \"layouts\" list");
    return table;
  }
  const json& list = doc["layouts"];
  constexpr int kRows = ObstacleFormation::kRows;
  constexpr int kLanes = ObstacleFormation::kLanes;
  for (size_t i = 0; i < list.size(); ++i) {
    const json& entry = list[i];
    std::string name;
    if (entry.is_object() && entry.contains("name") && entry["name"].is_string())
      name = entry["name"].get<std::string>();
    const std::string label = layoutLabel(i, name);
    if (!entry.is_object() || !entry.contains("rows") || !entry["rows"].is_array()) {
      table.errors.push_back(label + ": has no \"rows\" list");
      continue;
    }
    const json& rows = entry["rows"];
    // Too few rows rejects the entry, but rows past kRows are simply not read.
    if (rows.size() < static_cast<size_t>(kRows)) {
      table.errors.push_back(label + ": has " + std::to_string(rows.size()) + " rows, needs " +
                             std::to_string(kRows));
      continue;
    }
    ObstaclePositions layout;
    bool good = true;
    for (size_t r = 0; r < static_cast<size_t>(kRows); ++r) {
      const json& row = rows[r];
      const std::string rowLabel = label + ", row " + std::to_string(r + 1);
      if (!row.is_array() || row.size() != static_cast<size_t>(kLanes)) {
        table.errors.push_back(rowLabel + ": needs " + std::to_string(kLanes) +
                               " lane codes, has " +
                               (row.is_array() ? std::to_string(row.size()) : describe(row)));
        // Checking goes on after a fault, so one run reports all the bad rows and lanes of a
        // layout.
        good = false;
        continue;
      }
      vec3 codes(0);
      for (int lane = 0; lane < kLanes; ++lane) {
        std::string why;
        if (!readCode(row[static_cast<size_t>(lane)], codes[lane], why)) {
          table.errors.push_back(rowLabel + ", lane " + std::to_string(lane + 1) + ": code " + why);
          good = false;
        }
      }
      layout.Row.push_back(codes);
    }
    // A row with a bad code was still appended above; dropping the whole layout here keeps it out
    // of the table.
    if (!good) continue;
    // Layouts and names grow together, so one index serves both. Labels count entries in the file
    // instead, so they can differ from that index once an entry is dropped.
    table.layouts.push_back(std::move(layout));
    table.names.push_back(name);
  }
  if (table.layouts.empty()) table.errors.push_back("Layout table holds no usable layout");
  return table;
}

}  // namespace tr
