#pragma once
// Every screen-effect driver, for scenes that place them.

#include "effects/blur_drivers.h"
#include "effects/breaking_drivers.h"
#include "effects/distortion_drivers.h"
#include "effects/stylise_drivers.h"
#include "effects/uv_motion_drivers.h"
#include "effects/wave_fill_drivers.h"
