#pragma once
// The interface moved to the engine layer; this forwarder goes once no file includes it.
#include "platform/render/frame_drawer.h"
