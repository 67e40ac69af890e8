#pragma once
// Tweens of UI values, on scaled time unless setUnscaled() is called on the result.

#include "platform/core/tween.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

namespace tr {

Tween& tweenAlpha(Image& image, float to, float seconds);
Tween& tweenFill(Image& image, float to, float seconds);
Tween& tweenAlpha(Text& text, float to, float seconds);

}  // namespace tr
