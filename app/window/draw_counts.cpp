/*
 * Frames pile up in two parallel lists until a scene load or the end of the run prints their
 * summary and empties them.
 */
#include "app/window/draw_counts.h"

#include <algorithm>

namespace tr {

namespace {

// The median (the upper one of an even count) and the largest.
void medianAndMax(std::vector<int>& v, int& median, int& largest) {
  std::sort(v.begin(), v.end());
  // Sorted 3, 5, 8, 9 gives index 2, so 8.
  median = v[v.size() / 2];
  largest = v.back();
}

}  // namespace

void DrawCounts::sceneLoaded() {
  finish();
  ++level_;
}

void DrawCounts::frame(int draws, int triangles) {
  draws_.push_back(draws);
  triangles_.push_back(triangles);
}

void DrawCounts::finish() {
  // With no frames since the last report there is no line, and the median needs at least one
  // element.
  if (draws_.empty()) return;
  int drawMedian = 0, drawMax = 0, triMedian = 0, triMax = 0;
  medianAndMax(draws_, drawMedian, drawMax);
  medianAndMax(triangles_, triMedian, triMax);
  std::fprintf(out_,
               "throwrun: draws: level %d: %zu frames, draws median %d max %d, triangles median "
               "%d max %d\n",
               level_, draws_.size(), drawMedian, drawMax, triMedian, triMax);
  draws_.clear();
  triangles_.clear();
}

}  // namespace tr
