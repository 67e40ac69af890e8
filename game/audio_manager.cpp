/*
 * Publishes this component through Instance when it wakes, for other code.
 */
#include "game/audio_manager.h"

namespace tr {

void AudioManager::awake() { Instance = this; }

}  // namespace tr
