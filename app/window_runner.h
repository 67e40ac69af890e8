#pragma once
// Windowed runs: an SDL window with a GL 3.3 core context, input from SDL, sound through OpenAL
// and gamepad rumble. Frames use the measured frame time, clamped to 0.1 s. Offscreen runs
// (screenshots) use SDL's offscreen video driver and a fixed 1/60 s a frame, so they need no
// display and give the same picture every time.

#include <functional>
#include <memory>
#include <string>

namespace tr {

class Engine;

struct WindowOptions {
  std::string title = "Throwrun";
  int width = 540, height = 960;  // points; portrait 9:16
  int frames = 0;                 // stop after this many frames; 0: until the player quits
  std::string screenshot;         // offscreen: save a PNG here after `frames` frames, then exit
  std::function<void(Engine&)> afterFrame;  // watches each frame's outcome (the level trace)
  // Held as long as the loop runs: in the browser the loop outlives runWindow's caller, whose
  // stack frame is given up when it hands over, so what the loop uses must be owned here.
  std::shared_ptr<void> keepAlive;
};

// Returns the process exit code.
int runWindow(Engine& engine, const WindowOptions& options);

}  // namespace tr
