#pragma once
// A gate on the track. What it does when the runner (tagged "Player") enters its trigger is
// decided by its own object: named "Run End" it ends the run; tagged "Obstacle 1" or "Obstacle 2"
// it changes the energy by effectvalue once and vanishes; tagged "Obstacle 3" or "Obstacle 4" it
// knocks the runner back at every entry.

#include "platform/core/component.h"
#include "platform/core/routine.h"

namespace tr {

class AnimationPlayer;

class ObstacleManager final : public Behaviour<ObstacleManager> {
 public:
  Ref<AnimationPlayer> ThisAnimation;  // idle animation, may be empty
  Ref<GameObject> Label;               // the amount drawn over the gate, may be empty
  float effectvalue = 0;               // added to the energy by kind 1 and 2 gates (signed)
  bool IsTrigered = false;             // spent: every further contact is ignored

  void start() override;
  void onTriggerEnter(Collider& other) override;

  Routine StartAnimation();
  Routine DOVibrate(int repeat, int vibrate_value);
  void Behaviour_RunEnd();
  void Behaviour_Obstacle1();
  void Behaviour_Obstacle2();
  void Behaviour_Obstacle3();
  void Behaviour_Obstacle4();
  void SetEnergyBar();

 private:
  // Kinds 1 and 2 differ only in their particle and the overlay they flash.
  void FireEnergyGate(bool up);
  void KnockBack();
};

}  // namespace tr
