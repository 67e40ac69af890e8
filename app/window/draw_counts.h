#pragma once
// What the renderer drew per frame, summed up per level (from one scene load to the next) as
// the median and the largest frame: draws and triangles, for `--verbose` windowed runs.

#include <cstdio>
#include <vector>

namespace tr {

class DrawCounts {
 public:
  explicit DrawCounts(std::FILE* out) : out_(out) {
    draws_.reserve(4096);
    triangles_.reserve(4096);
  }
  // A scene load begins the next level's count and reports the last one.
  void sceneLoaded();
  void frame(int draws, int triangles);
  // Reports the level under way (at the end of the run).
  void finish();

 private:
  std::FILE* out_;
  int level_ = 0;
  std::vector<int> draws_, triangles_;
};

}  // namespace tr
