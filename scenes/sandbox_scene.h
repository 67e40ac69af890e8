#pragma once
// The vehicle sandbox: a truck towing a trailer and a second car on open ground with a few
// ramps, on-screen accelerator buttons, chase, orbit and free-flying cameras with the keyboard
// switcher, and an F1 help panel.

namespace tr {

class Scene;

void buildSandboxScene(Scene& scene);

}  // namespace tr
