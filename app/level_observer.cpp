#include "app/level_observer.h"

#include <cstdio>

#include "game/game_manager.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/settings.h"

namespace tr {

struct LevelObserver::State {
  ObjectId controller;  // the GameManager of the scene being watched
  LevelRecord record;
  bool released = false;
  bool reported = false;
  bool chosen = false;
  bool offered = false;  // the finish panel has been shown, with the reward fixed
  ObjectId boundReward, boundNoThanks;
  // Before the level's reward: the last frame before the finish panel stored it (or, where no
  // panel showed, before the press).
  int balanceBefore = 0;
};

LevelObserver::LevelObserver() : state_(std::make_shared<State>()) {}
LevelObserver::~LevelObserver() = default;

const LevelRecord& LevelObserver::current() const { return state_->record; }
bool LevelObserver::released() const { return state_->released; }

// In front of the button's own bindings, so it runs before the payout begins. A button that is
// not interactable calls no binding, so only real clicks are noted.
void LevelObserver::noteClicks(Button& button, const std::shared_ptr<State>& state,
                               const char* choice) {
  std::weak_ptr<State> weak = state;
  const ObjectId controller = state->controller;
  button.onClick.insert(button.onClick.begin(), [weak, controller, choice] {
    auto s = weak.lock();
    if (!s || s->chosen || s->controller != controller) return;
    s->chosen = true;
    s->record.choice = choice;
    if (GameManager* gm = GameManager::Instance.get(); gm && !s->offered)
      s->balanceBefore = gm->GetCoins();
  });
}

std::optional<LevelRecord> LevelObserver::afterFrame(Engine& engine) {
  GameManager* gm = GameManager::Instance.get();
  if (!gm) return std::nullopt;
  State& s = *state_;
  if (gm->id() != s.controller) {
    // A new level: what it was loaded with. The course routine has stored its layout as the most
    // recent one in the scene's first frame.
    s = State{};
    s.controller = gm->id();
    s.record.level = gm->Level();
    s.record.kind = gm->ObjType();
    s.record.layout = engine.settings().getInt("1st", -1);
  }
  // The finish buttons may be made after the controller; bind each once it exists.
  if (Button* b = gm->BtnGetReward.get(); b && b->id() != s.boundReward) {
    s.boundReward = b->id();
    noteClicks(*b, state_, "reward");
  }
  if (Button* b = gm->BtnNothanks.get(); b && b->id() != s.boundNoThanks) {
    s.boundNoThanks = b->id();
    noteClicks(*b, state_, "nothanks");
  }

  if (!s.released && gm->MainObject && gm->MainObject->activeInHierarchy()) {
    // The release takes the bounce counts at this energy; the energy is final by then.
    s.released = true;
    s.record.energy = gm->energyvalue;
    s.record.aproxBounce = gm->AproxBounce;
    s.record.maxBounce = gm->MaxBounce;
  }
  if (!s.offered && gm->FinishPanel && gm->FinishPanel->activeSelf()) {
    // The reward is fixed from the zone of this moment; the copy may still roll into another
    // zone afterwards, which moves the label but not what is paid.
    s.offered = true;
    s.record.zone = gm->Xx;
  }
  if (!gm->IsLevelComplete) {
    if (!s.offered) s.balanceBefore = gm->GetCoins();
    return std::nullopt;
  }
  if (s.reported || !engine.sceneLoadPending()) return std::nullopt;

  // The payout has asked for the next load: the scene is still here to be read.
  s.reported = true;
  ++finished_;
  LevelRecord& r = s.record;
  if (!s.offered) r.zone = gm->Xx;
  r.multiplier = gm->RewardXx;
  r.balance = gm->GetCoins();
  r.credited = r.balance - s.balanceBefore;
  if (engine.trace().on())
    engine.trace()
        .event("level")
        .integer("level", r.level)
        .integer("kind", r.kind)
        .integer("layout", r.layout)
        .num("energy", r.energy)
        .integer("aprox_bounce", r.aproxBounce)
        .integer("max_bounce", r.maxBounce)
        .integer("zone", r.zone)
        .integer("multiplier", r.multiplier)
        .str("choice", r.choice)
        .integer("credited", r.credited)
        .integer("balance", r.balance)
        .end();
  return r;
}

std::string formatLevelLine(const LevelRecord& r) {
  char buf[256];
  std::snprintf(buf, sizeof buf,
                "level %d: kind %d, layout %d, energy %.3f, AproxBounce %d, MaxBounce %d, zone %d, "
                "multiplier %d, %s, credited %d, balance %d",
                r.level, r.kind, r.layout, static_cast<double>(r.energy), r.aproxBounce,
                r.maxBounce, r.zone, r.multiplier,
                r.choice.empty() ? "no choice" : r.choice.c_str(), r.credited, r.balance);
  return buf;
}

}  // namespace tr
