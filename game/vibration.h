#pragma once
// The bridge from the game to the device's vibration motor: one pulse of a given length is all
// the game uses (bounces, coins, gates). On the desktop the pulses go to the engine's vibration
// back-end (a game controller's rumble), bound once at start-up; with nothing bound they do
// nothing.

#include <cstdint>
#include <vector>

namespace tr {

class Engine;
class VibrationDevice;

class Vibration {
 public:
  Vibration() = delete;

  // Sends the pulses to `engine`'s vibration back-end from now on. The binding ends by itself
  // when that engine goes away.
  static void bind(Engine& engine);
  static void unbind();
  static bool bound() { return device_ != nullptr; }

  static void Vibrate(int64_t milliseconds);
  // Alternating off and on lengths in milliseconds; `repeat` is the index to loop back to, or -1.
  static void Vibrate(const std::vector<int64_t>& pattern, int repeat);
  // A pulse of the platform's usual length (kDefaultMilliseconds).
  static void Vibrate();
  static bool HasVibrator();
  static void Cancel();
  static bool isAndroid();

  static constexpr int64_t kDefaultMilliseconds = 400;

 private:
  friend class VibrationBinding;
  static inline VibrationDevice* device_ = nullptr;
  static inline Engine* engine_ = nullptr;
};

}  // namespace tr
