#include "scenes/finish_heading.h"

#include "platform/core/game_object.h"
#include "platform/core/transform_tweens.h"
#include "platform/ui/text.h"

namespace tr {

// The panel's object is made inactive with the scene, so this runs when the panel shows.
void FinishHeading::onEnable() {
  Text* label = Label.get();
  Transform* seat = Seat.get();
  if (!label || !seat || label->transform().parent() == seat) return;
  // Under the seat, so it is drawn over the card; from where it stands, so it slides.
  label->transform().setParent(seat, true);
  tweenLocalPosition(label->transform(), vec3(0), Seconds).setUnscaled();
}

}  // namespace tr
