#pragma once
// Stand-in for the publisher's SDK: it is initialised once per run, answers whether it is, and
// hears the app-activation event. It lives as long as the engine, so scene reloads keep its state.
// Initialisation completes on the frame after init is called, like a real SDK's asynchronous
// start; `failInitialization` makes it complete without becoming initialised.

#include <functional>

#include "platform/core/scene_system.h"

namespace tr {

class Engine;

class PublisherSdk final : public EngineService {
 public:
  explicit PublisherSdk(Engine& engine);

  bool isInitialized() const { return initialized_; }
  // `onInitComplete` is called once initialisation completes, successful or not;
  // `onHideUnity(isGameShown)` whenever the SDK covers the game (false) or gives it back (true).
  // A second init while one is pending replaces its callbacks; after success it only calls back.
  void init(std::function<void()> onInitComplete,
            std::function<void(bool isGameShown)> onHideUnity);
  void activateApp() { ++activations_; }

  // For tests.
  bool failInitialization = false;
  int activationCount() const { return activations_; }
  bool initPending() const { return pending_; }
  // As the SDK would when it shows or hides its own screens over the game.
  void simulateHideOrShow(bool isGameShown);

  void afterInput() override;

 private:
  Engine& engine_;
  bool initialized_ = false;
  bool pending_ = false;
  uint64_t requestedFrame_ = 0;
  int activations_ = 0;
  std::function<void()> onInitComplete_;
  std::function<void(bool)> onHide_;
};

}  // namespace tr
