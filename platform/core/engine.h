#pragma once
// The engine: the frame loop, the loaded scene and the services every component reaches.
//
// Order within one frame (runFrame); tests rely on it:
//   1. a pending scene load (the stored settings handed to their writer, the old scene disabled
//      and destroyed, the new one built; the write goes on meanwhile and after, off the frame)
//   2. input: the input state for this frame, then the systems' afterInput (UI event routing)
//   3. physics steps due, every 0.02 s of scaled time: components' fixedUpdate, then the
//      systems' fixedStep (the world step with its trigger and collision reports)
//   4. start of components that have not had their first frame
//   5. update
//   6. timed routines resume
//   7. tweens advance, then the systems' animate (animators, particles, sound sources)
//   8. lateUpdate
//   9. delayed destroys that are due
//  10. stored settings handed to their writer if they changed (written off the frame)
//  then the systems' endOfFrame; drawing (windowed runs only) follows runFrame.
// While the game is paused (setGamePaused) a frame runs only stages 1, 2 and 10 and endOfFrame:
// the UI still takes presses, and nothing else moves.

#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/core/assets.h"
#include "platform/core/input.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/routine.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/core/trace.h"
#include "platform/core/tween.h"

namespace tr {

class AssetCache;
class Camera;
class SettingsStore;

using SceneBuilder = std::function<void(Scene&)>;

class Engine {
 public:
  Engine();
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // Scenes by build index, in the order added.
  int addScene(std::string name, SceneBuilder builder);
  // Loads at the start of the next frame.
  void loadScene(int buildIndex);
  bool sceneLoadPending() const { return pendingLoad_ >= 0; }
  Scene* scene() const { return scene_.get(); }

  // One frame of `realSeconds` of real time.
  void runFrame(float realSeconds);
  // The next frame's first part now: its clocks and a pending scene load. Its runFrame then runs
  // the rest (the seconds given here hold; runFrame's are not used), so the frame is the same
  // as one run whole. A runner builds the first scene this way on a worker while it opens the
  // window; nothing else may touch the engine until it returns.
  void beginFrame(float realSeconds);
  // Headless frames at a fixed 1/60 s.
  void runFrames(int count, float realSeconds = 1.f / 60.f);

  Time& time() { return time_; }
  const Time& time() const { return time_; }
  void setTimeScale(float scale) { time_.timeScale = scale < 0 ? 0 : scale; }
  Input& input() { return input_; }
  Random& random() { return random_; }
  Log& log() { return log_; }
  Trace& trace() { return trace_; }
  SettingsStore& settings() { return *settings_; }
  TweenSystem& tweens() { return tweens_; }
  RoutineScheduler& routines() { return routines_; }
  Assets& assets() { return assets_; }
  // Made assets kept between runs; off until the app gives it a folder.
  AssetCache& assetCache() { return *assetCache_; }

  // What the run shows and plays. Assets only seen (painted textures) or only heard (synthesised
  // samples) are made for a run that has that output; everything else, the trace included, is
  // the same either way. A runner sets it before the first scene is built.
  struct Outputs {
    bool picture = true;
    bool sound = true;
  };
  const Outputs& outputs() const { return outputs_; }
  void setOutputs(Outputs outputs) { outputs_ = outputs; }

  // The screen (or headless virtual screen) in pixels.
  vec2 screenSize() const { return screenSize_; }
  void setScreenSize(vec2 size) { screenSize_ = size; }
  // The first active, enabled camera on an object tagged "MainCamera", else the first camera.
  Camera* mainCamera() const;

  // App pause and resume (minimise, focus loss): components hear onApplicationPause, settings
  // are saved on pause (waiting for the write).
  void setApplicationPaused(bool paused);
  bool applicationPaused() const { return paused_; }

  // The game's own pause (a pause menu): both clocks, physics, updates, routines, tweens,
  // animation and sound stand still, so every wait and tween resumes where it stopped; input
  // and the UI's event routing go on. Settings are flushed on pause.
  void setGamePaused(bool paused);
  bool gamePaused() const { return gamePaused_; }

  // Asks the runner to end the program after this frame (a menu's quit).
  void requestQuit() { quitRequested_ = true; }
  bool quitRequested() const { return quitRequested_; }
  // False where the program cannot end itself (a browser page is left by the browser): menus
  // then offer no quit.
  bool canQuit() const { return canQuit_; }
  void setCanQuit(bool can) { canQuit_ = can; }

  // Engine-lifetime services, made on first use (T constructible from Engine&), or installed.
  template <class T>
  T& service() {
    auto key = std::type_index(typeid(T));
    auto it = services_.find(key);
    if (it != services_.end()) return static_cast<T&>(*it->second);
    auto owned = std::make_unique<T>(*this);
    T& ref = *owned;
    services_.emplace(key, std::move(owned));
    serviceOrder_.push_back(&ref);
    return ref;
  }
  template <class T>
  T* findService() const {
    auto it = services_.find(std::type_index(typeid(T)));
    return it == services_.end() ? nullptr : static_cast<T*>(it->second.get());
  }
  template <class T>
  T& installService(std::unique_ptr<T> s) {
    T& ref = *s;
    auto key = std::type_index(typeid(T));
    if (auto it = services_.find(key); it != services_.end()) {
      std::erase(serviceOrder_, it->second.get());
      services_.erase(it);
    }
    services_.emplace(key, std::move(s));
    serviceOrder_.push_back(&ref);
    return ref;
  }

  static constexpr int kMaxPhysicsStepsPerFrame = 16;

 private:
  void performLoad();
  template <class F>
  void forEachHook(F&& f);

  Time time_;
  Trace trace_{time_};
  Log log_{trace_};
  Random random_;
  // Behind pointers so that the engine's includers do not take the file system's headers.
  std::unique_ptr<SettingsStore> settings_;
  TweenSystem tweens_;
  RoutineScheduler routines_{time_};
  Input input_;
  Assets assets_;
  std::unique_ptr<AssetCache> assetCache_;
  Outputs outputs_;
  std::unordered_map<std::type_index, std::unique_ptr<EngineService>> services_;
  std::vector<EngineService*> serviceOrder_;
  struct SceneEntry {
    std::string name;
    SceneBuilder builder;
  };
  std::vector<SceneEntry> sceneTable_;
  std::unique_ptr<Scene> scene_;
  int pendingLoad_ = -1;
  double physicsAccumulator_ = 0;
  vec2 screenSize_{540, 960};
  mutable Ref<Camera> mainCamera_;  // the last tagged main camera found, checked at each use
  bool paused_ = false;
  bool gamePaused_ = false;
  bool quitRequested_ = false;
  bool canQuit_ = true;
  bool frameBegun_ = false;
};

}  // namespace tr
