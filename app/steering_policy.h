#pragma once
// How the autoplayer steers through the run, apart from when it plays (its phase driver): it looks
// at the course only as a player looks at the screen (where the gates and the runner are) and
// drags a finger sideways toward energy-up gates and around knock-back obstacles. Each steering
// intention lasts a short while; with chance `skill` it follows the course, otherwise it drags
// toward a random spot (still minding knock-back obstacles for a while after being knocked back).

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/object.h"

namespace tr {

class Engine;
class GameObject;
class ObstacleManager;
class Random;

// The screen as a player sees it.
namespace screen {
bool shown(const GameObject* go);  // active in the hierarchy
// The centre (and corners) of a UI object's rectangle in screen pixels; false without one.
bool rectCentre(const GameObject& go, vec2& centre, vec2* min = nullptr, vec2* max = nullptr);
}  // namespace screen

// The one finger on the screen: presses, moves and lifts reach the engine's input.
struct Finger {
  vec2 at{0};
  bool down = false;
  void press(Engine& engine, vec2 where);
  void moveTo(Engine& engine, vec2 where);
  void release(Engine& engine);
};

class SteeringPolicy {
 public:
  // A new level: forgets the course, the knock-back memory and the intention.
  void startLevel(float skill);
  // Takes in the course, which is complete once the loading screen has gone.
  void collectGates(Engine& engine);
  // One frame of the run: presses the touch pad, drags toward the chosen spot or lifts the
  // finger (at a knock-back, at the pad's edge). Its draws come from `rng`.
  void steer(Engine& engine, Random& rng, Finger& finger);

 private:
  // A box on the track as the player sees it, relative to the runner: centre and half extents.
  struct Body {
    float x, z, halfW, halfD;
  };
  // A gate of the course and what kind it is, told once when the course is taken in.
  struct Gate {
    Ref<ObstacleManager> gate;
    bool knock;   // knocks the runner back
    bool energy;  // raises or lowers the energy
    bool runEnd;  // the gate that ends the run
    // Its box in the world as last worked out, and what it was worked out from: most gates
    // stand still, and every frame looks at all of them.
    const void* box = nullptr;
    uint64_t version = 0;
    vec3 boxCentre{0}, boxSize{0};
    vec3 centre{0};
    float halfW = 0, halfD = 0;
  };
  // Where the runner's steering node (its local x) should go, given the course ahead.
  float chooseTarget(Engine& engine, Random& rng, float x, float clamp);
  static Body runnerBody(Engine& engine);
  // `toRunner`: from the world into the frame that moves with the run (the steering node's
  // parent), taken once a frame.
  static std::optional<Body> gateBody(Gate& g, const ObstacleManager& gate, const mat4* toRunner);
  static const mat4* runnerFrame(mat4& storage);
  static bool isKnockBack(const ObstacleManager& gate);
  // The knock-back obstacle the runner is touching (or nearest to) as it is knocked back.
  Ref<ObstacleManager> nearestKnockBack(Engine& engine);

  float skill_ = 0;
  std::vector<Gate> gates_;  // the course, as seen once the loading has gone
  // The gates chooseTarget sees this frame: room kept, so a frame of play makes none.
  struct Seen {
    float x, reach;  // centre, and how near the runner's centre may come sideways
    float zNear;     // run left before the boxes meet (0: they are level)
    bool level;      // alongside the runner or about to be: not to be moved toward
    float value;     // energy change; knock-back obstacles count as a large loss
  };
  std::vector<Seen> seen_;
  float decideAt_ = 0;      // when the player next changes its intention
  bool skilled_ = false;    // this intention steers by the course, not at random
  float randomTarget_ = 0;  // where an unskilled intention drags to
  float waryUntil_ = -1;    // minding knock-back obstacles after being knocked back
  bool wasKnocked_ = false;
  Ref<ObstacleManager> knocker_;  // the obstacle that knocked the runner back, until passed
};

}  // namespace tr
