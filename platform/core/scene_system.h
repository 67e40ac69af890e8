#pragma once
// A facility with per-frame work of its own (the physics world, sound sources, animators, UI
// event routing). A scene system lives as long as its scene and is made on first use through
// Scene::system<T>(); an engine service lives as long as the engine (Engine::service<T>()).
// The engine calls the hooks at their stages of the frame (see Engine::runFrame).

#include "platform/core/time.h"

namespace tr {

class FrameHooks {
 public:
  virtual ~FrameHooks() = default;
  virtual void afterInput() {}             // stage 2, after the input state is updated
  virtual void fixedStep(float /*dt*/) {}  // stage 3, after the components' physics step
  virtual void animate(const Time&) {}     // stage 7, after the tweens
  virtual void endOfFrame() {}             // after the settings flush, before drawing
};

class SceneSystem : public FrameHooks {};
class EngineService : public FrameHooks {
 public:
  virtual void sceneLoaded() {}
  virtual void beforeSceneUnload() {}
};

}  // namespace tr
