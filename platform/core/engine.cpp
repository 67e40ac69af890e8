#include "platform/core/engine.h"

#include <algorithm>

#include "platform/core/asset_cache.h"
#include "platform/core/camera.h"
#include "platform/core/settings.h"

namespace tr {

Engine::Engine()
    : settings_(std::make_unique<SettingsStore>(trace_, log_)),
      assetCache_(std::make_unique<AssetCache>()) {}

Engine::~Engine() {
  settings_->save();
  if (scene_) {
    for (EngineService* s : serviceOrder_) s->beforeSceneUnload();
    routines_.clear();
    scene_.reset();
  }
  tweens_.clear();
  serviceOrder_.clear();
  services_.clear();
}

int Engine::addScene(std::string name, SceneBuilder builder) {
  sceneTable_.push_back({std::move(name), std::move(builder)});
  return static_cast<int>(sceneTable_.size()) - 1;
}

void Engine::loadScene(int buildIndex) {
  if (buildIndex < 0 || buildIndex >= static_cast<int>(sceneTable_.size())) {
    log_.write("Scene " + std::to_string(buildIndex) + " is not in the build");
    return;
  }
  pendingLoad_ = buildIndex;
}

void Engine::performLoad() {
  int index = pendingLoad_;
  pendingLoad_ = -1;
  // The level's progress goes to the writer now and reaches the disk while the old scene is torn
  // down and the new one built and played: the load does not wait for the disk. The writer takes
  // snapshots in order, each whole, so the next level's first write is queued behind this one
  // and can only carry more.
  settings_->flush();
  if (scene_) {
    for (EngineService* s : serviceOrder_) s->beforeSceneUnload();
    scene_.reset();
    routines_.clear();
    tweens_.clear();
  }
  physicsAccumulator_ = 0;
  gamePaused_ = false;  // the pause belonged to the old scene's menu
  if (trace_.on()) trace_.event("scene_load").integer("index", index).end();
  scene_ = std::make_unique<Scene>(*this, index, sceneTable_[static_cast<size_t>(index)].name);
  scene_->build(sceneTable_[static_cast<size_t>(index)].builder);
  for (EngineService* s : serviceOrder_) s->sceneLoaded();
}

template <class F>
void Engine::forEachHook(F&& f) {
  // By index: a hook may make the first service or system of a kind (a contact report that
  // plays the first sound, say), which grows these lists.
  for (size_t i = 0; i < serviceOrder_.size(); ++i) f(*serviceOrder_[i]);
  if (scene_)
    for (size_t i = 0; i < scene_->systems().size(); ++i) f(*scene_->systems()[i]);
}

void Engine::beginFrame(float realSeconds) {
  if (frameBegun_) return;
  frameBegun_ = true;
  realSeconds = std::max(0.f, realSeconds);
  ++time_.frameCount;
  if (gamePaused_) realSeconds = 0;  // the game's clocks stand still
  time_.unscaledDeltaTime = realSeconds;
  time_.unscaledTime += realSeconds;
  time_.deltaTime = std::min(realSeconds, time_.maximumDeltaTime) * time_.timeScale;
  time_.time += time_.deltaTime;

  // 1. scene load
  if (pendingLoad_ >= 0) performLoad();
}

void Engine::runFrame(float realSeconds) {
  beginFrame(realSeconds);
  frameBegun_ = false;
  if (!scene_) return;
  Scene& scene = *scene_;

  // 2. input
  input_.beginFrame(realSeconds);
  forEachHook([](FrameHooks& h) { h.afterInput(); });
  if (gamePaused_) {
    settings_->flush();
    forEachHook([](FrameHooks& h) { h.endOfFrame(); });
    return;
  }

  // 3. physics steps
  physicsAccumulator_ += time_.deltaTime;
  const double step = time_.fixedDeltaTime;
  int steps = 0;
  while (physicsAccumulator_ + 1e-7 >= step && steps < kMaxPhysicsStepsPerFrame &&
         !sceneLoadPending()) {
    scene.runFixedUpdates();
    forEachHook([&](FrameHooks& h) { h.fixedStep(static_cast<float>(step)); });
    physicsAccumulator_ -= step;
    ++steps;
  }
  if (steps == kMaxPhysicsStepsPerFrame) physicsAccumulator_ = std::min(physicsAccumulator_, step);

  // 4-8. starts, updates, routines, tweens and animation, late updates
  scene.runStarts();
  scene.runUpdates();
  routines_.resumeDue();
  tweens_.advance(time_);
  forEachHook([&](FrameHooks& h) { h.animate(time_); });
  scene.runLateUpdates();

  // 9. delayed destroys
  scene.runDestroys(time_.time);

  // 10. settings
  settings_->flush();

  forEachHook([](FrameHooks& h) { h.endOfFrame(); });
}

void Engine::runFrames(int count, float realSeconds) {
  for (int i = 0; i < count; ++i) runFrame(realSeconds);
}

Camera* Engine::mainCamera() const {
  if (!scene_) return nullptr;
  // Components ask for it every frame: keep the tagged camera while it still qualifies, so the
  // scene is only searched when it changed.
  if (Camera* cam = mainCamera_.get(); cam && cam->enabled() &&
                                       cam->gameObject().activeInHierarchy() &&
                                       cam->gameObject().compareTag("MainCamera"))
    return cam;
  Camera* any = nullptr;
  for (auto& go : scene_->objects()) {
    if (!go || !go->activeInHierarchy()) continue;
    if (auto* cam = go->getComponent<Camera>(); cam && cam->enabled()) {
      if (go->compareTag("MainCamera")) {
        mainCamera_ = Ref<Camera>(cam);
        return cam;
      }
      if (!any) any = cam;
    }
  }
  return any;
}

void Engine::setGamePaused(bool paused) {
  if (paused == gamePaused_) return;
  gamePaused_ = paused;
  if (trace_.on()) trace_.event("pause").boolean("on", paused).end();
  if (paused) settings_->flush();
}

void Engine::setApplicationPaused(bool paused) {
  if (paused == paused_) return;
  paused_ = paused;
  if (scene_) scene_->broadcastPause(paused);
  if (paused) settings_->save();
}

}  // namespace tr
