// The layout table: the one built into the game, and what a damaged one gets.

#include <gtest/gtest.h>

#include "scenes/layout_table.h"

namespace tr::test {
namespace {

// Holds the shipped data to what a run needs: no parse errors, at least 8 layouts, 21 rows in
// each. The message reads errors.front() only when the check fails, so an empty list is never
// dereferenced.
TEST(LayoutTable, TheBuiltInTableIsWholeAndHasEnoughLayouts) {
  LayoutTable t = parseLayoutTable(embeddedLayoutTable());
  EXPECT_TRUE(t.errors.empty()) << t.errors.front();
  ASSERT_GE(t.layouts.size(), 8u);
  for (size_t i = 0; i < t.layouts.size(); ++i) {
    ASSERT_EQ(t.layouts[i].Row.size(), 21u);
    for (vec3 row : t.layouts[i].Row) {
      // Every row leaves a lane free of blocking obstacles.
      int blocked = 0;
      // Codes 3 and 4 count as blocking, so a row of 3, 4, 0 gives 2 and passes, while 3, 3, 4
      // gives 3 and fails.
      for (int lane = 0; lane < 3; ++lane) blocked += row[lane] >= 3;
      EXPECT_LT(blocked, 3) << t.names[i];
    }
  }
}

std::string table(const std::string& layouts) { return "{\"layouts\": [" + layouts + "]}"; }
// Commas go only between rows, so the result can be joined to further rows with ", " on either
// side.
std::string rows(int n, const std::string& row = "[0, 1, 2]") {
  std::string out;
  for (int i = 0; i < n; ++i) out += (i ? ", " : "") + row;
  return out;
}

// The bad layout always follows a good one, which is why each message says layout 2. Layouts, rows
// and lanes count from 1: after rows(5), the entry [0, 7, 0] is row 6 and its 7 is lane 2.
TEST(LayoutTable, BadEntriesAreNamedByLayoutRowAndLaneAndOnlyTheirLayoutIsLost) {
  const std::string good = "{\"name\": \"Good\", \"rows\": [" + rows(21) + "]}";
  struct Case {
    std::string layout;
    std::string message;
  };
  // Cases with a bad row still total 21 rows, as in 5 + 1 + 15, so the row count adds no second
  // error to the single one expected below.
  const Case cases[] = {
      {"{\"name\": \"Short\", \"rows\": [" + rows(20) + "]}",
       "layout 2 (\"Short\"): has 20 rows, needs 21"},
      {"{\"name\": \"Code\", \"rows\": [" + rows(5) + ", [0, 7, 0], " + rows(15) + "]}",
       "layout 2 (\"Code\"), row 6, lane 2: code 7 is not a whole number from 0 to 4"},
      {"{\"name\": \"Half\", \"rows\": [" + rows(20) + ", [1, 0, 2.5]]}",
       "layout 2 (\"Half\"), row 21, lane 3: code 2.5 is not a whole number from 0 to 4"},
      {"{\"rows\": [[0, \"x\", 0], " + rows(20) + "]}",
       "layout 2, row 1, lane 2: code \"x\" is not a number"},
      {"{\"name\": \"Wide\", \"rows\": [[0, 0, 0, 1], " + rows(20) + "]}",
       "layout 2 (\"Wide\"), row 1: needs 3 lane codes, has 4"},
      {"{\"name\": \"None\"}", "layout 2 (\"None\"): has no \"rows\" list"},
      {"{\"name\": \"Negative\", \"rows\": [" + rows(20) + ", [-1, 0, 0]]}",
       "layout 2 (\"Negative\"), row 21, lane 1: code -1 is not a whole number from 0 to 4"},
  };
  for (const Case& c : cases) {
    LayoutTable t = parseLayoutTable(table(good + ", " + c.layout));
    ASSERT_EQ(t.errors.size(), 1u) << c.message;
    EXPECT_EQ(t.errors[0], c.message);
    ASSERT_EQ(t.layouts.size(), 1u);
    EXPECT_EQ(t.names[0], "Good");
    // The surviving layout must also keep its codes in lane order.
    EXPECT_EQ(t.layouts[0].Row[3], vec3(0, 1, 2));
  }
}

TEST(LayoutTable, DeeplyNestedValuesGetAMessageNotACrash) {
  // The brackets balance, so depth is the only oddity. The outermost list holds just the next one,
  // hence "a list of 1 values".
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  const std::string good = "{\"name\": \"Good\", \"rows\": [" + rows(21) + "]}";
  // The deep value stands once in place of a lane code and once inside an object replacing a whole
  // row.
  const std::pair<std::string, std::string> cases[] = {
      {"{\"rows\": [[0, " + deep + ", 0], " + rows(20) + "]}",
       "layout 2, row 1, lane 2: code a list of 1 values is not a number"},
      {"{\"rows\": [" + rows(20) + ", {\"a\": " + deep + "}]}",
       "layout 2, row 21: needs 3 lane codes, has an object"},
  };
  for (const auto& [layout, message] : cases) {
    LayoutTable t = parseLayoutTable(table(good + ", " + layout));
    ASSERT_EQ(t.errors.size(), 1u);
    EXPECT_EQ(t.errors[0], message);
    EXPECT_EQ(t.layouts.size(), 1u);
  }
}

TEST(LayoutTable, AnUnreadableTableIsReportedAndYieldsNothing) {
  // The last text is well-formed but lists no layouts, and that too must give an error.
  for (const char* text : {"", "{", "[1, 2]", "{\"layouts\": 3}", "{\"layouts\": []}"}) {
    LayoutTable t = parseLayoutTable(text);
    EXPECT_TRUE(t.layouts.empty());
    EXPECT_FALSE(t.errors.empty()) << text;
  }
}

}  // namespace
}  // namespace tr::test
