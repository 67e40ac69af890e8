#include "platform/device/publisher_sdk.h"

#include "platform/core/engine.h"

namespace tr {

PublisherSdk::PublisherSdk(Engine& engine) : engine_(engine) {}

void PublisherSdk::init(std::function<void()> onInitComplete,
                        std::function<void(bool)> onHideUnity) {
  onInitComplete_ = std::move(onInitComplete);
  onHide_ = std::move(onHideUnity);
  pending_ = true;
  requestedFrame_ = engine_.time().frameCount;
}

void PublisherSdk::simulateHideOrShow(bool isGameShown) {
  if (onHide_) onHide_(isGameShown);
}

void PublisherSdk::afterInput() {
  // Never in the frame of the request, even when it came from a scene builder earlier in it.
  if (!pending_ || engine_.time().frameCount <= requestedFrame_) return;
  pending_ = false;
  if (!failInitialization) initialized_ = true;
  else engine_.log().write("Publisher SDK: initialisation failed");
  if (auto done = onInitComplete_) done();
}

}  // namespace tr
