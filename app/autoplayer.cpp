#include "app/autoplayer.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <ostream>

#include "game/game_manager.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/settings.h"
#include "platform/physics/rigidbody.h"
#include "platform/ui/button.h"

namespace tr {

namespace {

// How long a person takes to react.
constexpr float kReactMin = 0.25f, kReactMax = 0.7f;
// With the tracker silent this long, the reward is taken anyway.
constexpr float kTrackerPatience = 3;
// Mixes the seed so the player's draws never mirror the game's, which may use the same seed.
constexpr uint64_t kSeedSalt = 0x9e3779b97f4a7c15ULL;

const char* phaseName(int phase) {
  static const char* names[] = {"the loading screen", "the run", "the flight", "the finish panel"};
  return names[phase];
}

}  // namespace

int AutoplayOptions::frameBound() const {
  const double seconds = (static_cast<double>(levelTimeLimit) + 1) * std::max(1, levels);
  return static_cast<int>(std::min(seconds * 60, static_cast<double>(INT_MAX)));
}

Autoplayer::Autoplayer(const AutoplayOptions& options, std::ostream* out)
    : options_(options), out_(out), rng_(options.seed ^ kSeedSalt) {}

float Autoplayer::now(const Engine& engine) {
  return static_cast<float>(engine.time().unscaledTime);
}

bool Autoplayer::beforeFrame(Engine& engine) {
  if (!error_.empty() || done()) return false;
  GameManager* gm = GameManager::Instance.get();
  if (gm && gm->id() != controller_) startLevel(engine);

  if (now(engine) - levelStart_ > options_.levelTimeLimit) {
    char buf[200];
    std::snprintf(
        buf, sizeof buf, "level %d did not finish within %.0f s of simulated time (stuck at %s)",
        static_cast<int>(finished_.size()) + 1, static_cast<double>(options_.levelTimeLimit),
        gm ? phaseName(static_cast<int>(phase_)) : "a scene without the game");
    error_ = buf;
    // Where the thrown copy is and how it moves says why it never came to rest.
    if (const Rigidbody* body =
            gm && gm->MainObject ? gm->MainObject->getComponent<Rigidbody>() : nullptr) {
      const vec3 p = body->worldCenterOfMass(), v = body->velocity(), w = body->angularVelocity();
      std::snprintf(
          buf, sizeof buf,
          "; %s at (%.2f, %.2f, %.2f), velocity (%.2f, %.2f, %.2f), spin (%.2f, %.2f, %.2f)",
          gm->MainObject->name.c_str(), p.x, p.y, p.z, v.x, v.y, v.z, w.x, w.y, w.z);
      error_ += buf;
    }
    if (finger_.down) finger_.release(engine);
    return false;
  }
  if (!gm) return true;
  // The pause panel is the player's: no press of the autoplayer may land on its buttons (a
  // windowed autoplay pauses when the window loses the focus). The game waits, and so does it.
  if (engine.gamePaused()) return true;

  switch (phase_) {
    case Phase::Loading:
      // The loading panel takes every press while it shows.
      if (screen::shown(gm->LoadingPanel ? &gm->LoadingPanel->gameObject() : nullptr)) break;
      if (waitUntil_ < 0) waitUntil_ = now(engine) + rng_.range(kReactMin, kReactMax);
      if (now(engine) >= waitUntil_) {
        policy_.collectGates(engine);
        phase_ = Phase::Running;
        policy_.steer(engine, rng_, finger_);
      }
      break;
    case Phase::Running:
      if (gm->RunEnd) {
        if (finger_.down) finger_.release(engine);
        phase_ = Phase::Watching;
      } else {
        policy_.steer(engine, rng_, finger_);
      }
      break;
    case Phase::Watching:
      if (screen::shown(gm->FinishPanel.get())) {
        phase_ = Phase::Finishing;
        waitUntil_ = now(engine) + rng_.range(kReactMin, kReactMax);
        // A person likes to see the tracker move before taking the reward.
        if (wantReward_) waitUntil_ += rng_.range(0.f, 1.5f);
      }
      break;
    case Phase::Finishing: finish(engine); break;
  }
  return true;
}

// A level's line says it was played and stored: it is printed once the write of its progress is
// over, a few frames after the level (the frame never waits for the disk), so a kill after a line
// never loses that level.
void Autoplayer::afterFrame(Engine& engine) {
  if (auto record = observer_.afterFrame(engine)) {
    finished_.push_back(*record);
    stored_.push_back(engine.settings().changeMark());
  }
  const uint64_t onDisk = engine.settings().onDisk();
  size_t safe = printed_;
  while (safe < finished_.size() && stored_[safe] <= onDisk) ++safe;
  printLevels(safe);
}

void Autoplayer::afterRun(Engine& engine) {
  engine.settings().save();
  printLevels(finished_.size());
}

void Autoplayer::printLevels(size_t upTo) {
  for (; printed_ < upTo; ++printed_)
    if (out_) *out_ << formatLevelLine(finished_[printed_]) << std::endl;
}

std::string Autoplayer::summary(Engine&) const {
  long long credited = 0;
  for (const LevelRecord& r : finished_) credited += r.credited;
  char buf[160];
  std::snprintf(buf, sizeof buf, "%zu of %d levels played, %lld coins credited", finished_.size(),
                options_.levels, credited);
  return buf;
}

void Autoplayer::startLevel(Engine& engine) {
  GameManager& gm = *GameManager::Instance;
  controller_ = gm.id();
  phase_ = Phase::Loading;
  // A reload with no level finished since (a level that restarts itself) is the same level
  // still under way: its time runs on, so it cannot dodge the limit by reloading.
  const int levels = static_cast<int>(finished_.size());
  if (levels != levelsAtStart_) {
    levelStart_ = now(engine);
    levelsAtStart_ = levels;
  }
  waitUntil_ = -1;
  clicked_ = false;
  // A finger never stays on the screen across levels.
  if (finger_.down) finger_.release(engine);
  policy_.startLevel(options_.skill ? std::clamp(*options_.skill, 0.f, 1.f) : rng_.value());
  switch (options_.choice) {
    case FinishChoice::Reward: wantReward_ = true; break;
    case FinishChoice::NoThanks: wantReward_ = false; break;
    case FinishChoice::Mixed: wantReward_ = rng_.value() < 0.5f; break;
  }
}

void Autoplayer::finish(Engine& engine) {
  GameManager& gm = *GameManager::Instance;
  Button* button = wantReward_ ? gm.BtnGetReward.get() : gm.BtnNothanks.get();
  if (finger_.down) {
    // A tap: up again in the next frame, over the same spot, which makes the click.
    finger_.release(engine);
    clicked_ = true;
    return;
  }
  if (gm.IsLevelComplete || !button || !screen::shown(&button->gameObject()) ||
      !button->interactable)
    return;
  const float t = now(engine);
  if (t < waitUntil_) return;
  if (wantReward_ && gm.RewardXx <= 0 && t < waitUntil_ + kTrackerPatience) return;
  vec2 centre;
  if (screen::rectCentre(button->gameObject(), centre)) finger_.press(engine, centre);
}

}  // namespace tr
