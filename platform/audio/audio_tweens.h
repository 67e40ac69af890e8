#pragma once
// Volume fades, built on the engine's tweens (scaled time by default; setUnscaled for fades that
// run while the game is paused).

#include "platform/core/tween.h"

namespace tr {

class AudioSource;

Tween& tweenVolume(AudioSource& source, float to, float seconds);

}  // namespace tr
