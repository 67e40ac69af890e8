#pragma once
// The finish panel's heading. Once the level is over the progress already names the next level,
// so the top bar's level label would speak of a level that is done: when the panel shows, the
// label slides from the bar into the card, above the panel's "Complete!", and names the level
// just finished there. The next level's scene shows its own number in the bar again.

#include "platform/core/component.h"

namespace tr {

class Text;
class Transform;

class FinishHeading final : public Behaviour<FinishHeading> {
 public:
  Ref<Text> Label;        // the top bar's level label
  Ref<Transform> Seat;    // where it comes to rest on the card
  float Seconds = 0.35f;  // real seconds of the slide

  void onEnable() override;
};

}  // namespace tr
