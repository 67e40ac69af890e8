#pragma once
// The page around the game in the browser: the screen's size, visibility, sound unlocking,
// stored progress, the loading indicator and keeping the screen on. WebAssembly builds only.

#include <functional>
#include <string>

#include <glm/vec2.hpp>

namespace tr {
class Engine;
}

namespace tr::web {

// The game's screen in CSS pixels: the browser window inside its safe areas (web/index.html
// says how far from square it may be).
glm::ivec2 screenArea();

// Samples per pixel the canvas asks for when the player has not chosen ("Multisampling" -1):
// none above a device pixel ratio of 2, where the canvas has millions of pixels and 4x costs a
// phone more than its edges gain; else 4.
int autoSamples();

// Hooks the page up: `setHidden` runs at once when the page is hidden or shown (the browser
// sends no frames while hidden), and when the page covers the game (a phone held sideways, the
// game taken over by another tab); sound resumes on the first touch, click or key, as browsers
// start audio only after a gesture; each settings write is copied to IndexedDB. The loading bar
// the page filled is carried on by the first level's.
void startPage(Engine& engine, std::function<void(bool hidden)> setHidden);

// The browser's back action (a phone's back button or gesture) is the game's back: the page
// keeps one history entry of its own to catch it. True once per back action.
bool takeBackAction();
// After the frame that had a back action: a screen that took it keeps the page; otherwise the
// browser goes back, as the desktop game quits.
void backActionDone(bool taken);

// Takes the loading indicator away.
void firstFrameDrawn();

// Keeps the screen from dimming while `on` (the game plays, not paused), where the browser can.
void keepScreenAwake(bool on);

// A recording page (?record=1) offers the replay so far for download while the pause panel is
// open: `bytes` is the replay file; empty takes the offer away.
void offerReplay(const std::string& bytes);

}  // namespace tr::web
