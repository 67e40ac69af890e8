#pragma once
// The game scene's obstacle layouts, kept as a data file (scenes/data/layouts.json) that is built
// into the program. The table is checked as it is read: every bad entry is reported by layout,
// row and lane, that layout is left out and the good ones are kept, so a slip in the file costs
// one layout and never the game.

#include <string>
#include <string_view>
#include <vector>

#include "course/obstacle_formation.h"

namespace tr {

struct LayoutTable {
  std::vector<ObstaclePositions> layouts;
  std::vector<std::string> names;   // one per entry of layouts
  std::vector<std::string> errors;  // one message per problem found
};

// Reads a table: {"layouts": [{"name": "...", "rows": [[a, b, c], ... 21 rows]}, ...]}, with
// // comments allowed. Codes are whole numbers from 0 to 4.
LayoutTable parseLayoutTable(std::string_view json);

// The text of scenes/data/layouts.json as it was at build time.
std::string_view embeddedLayoutTable();

}  // namespace tr
