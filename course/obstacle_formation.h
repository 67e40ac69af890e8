#pragma once
// Builds the level's obstacle course from hand-made layouts while the loading screen shows: one
// row of three lanes every 0.1 s, sometimes stretching a gate into a short column of copies, then
// closes the loading screen and brings the music in. The three most recently used layouts are
// kept in stored settings and avoided.

#include <vector>

#include "platform/core/component.h"
#include "platform/core/routine.h"

namespace tr {

class GameObject;
class Transform;

// One layout: Row[r] holds the obstacle codes (0 to 4, as floats) of lanes 0, 1 and 2 of row r,
// nearest row first. Only the first 21 rows are read.
struct ObstaclePositions {
  std::vector<vec3> Row;
};

class ObstacleFormation final : public Behaviour<ObstacleFormation> {
 public:
  static inline Ref<ObstacleFormation> Instance;

  float PairDistance = 0;                        // track distance between copies of a pair run
  Ref<Transform> ObstacleContainer;              // parent of every placed obstacle
  std::vector<Ref<GameObject>> PrefabObstacles;  // templates; at least 17 (indices 0 to 16)
  std::vector<float> XPosOffset;                 // sideways local position of lanes 0, 1, 2
  std::vector<ObstaclePositions> Pos;            // the layouts
  // The part of the loading bar already filled when the rows begin (a page's downloads): the
  // rows fill the rest, so the player sees one bar from the first byte to the track.
  float BarStart = 0;

  static constexpr int kRows = 21;
  static constexpr int kLanes = 3;
  static constexpr int kTemplates = 17;

  void awake() override;

  // Run by the controller on its own component, once per scene load.
  Routine CreateObstacles();
  bool IsUsedLatest(int val) const;
  void SaveCurrentUsedList(int val);

 private:
  // Row r of the chosen layout at depth z, with its pair runs.
  void BuildRow(int r, int layout, const int (&objindex)[5], float z, int& maxPairCreation,
                int maxPairLength);
};

}  // namespace tr
