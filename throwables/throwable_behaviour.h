#pragma once
// The wiring every throwable kind shares, written once: at creation the log line, the intact
// texture (for a kind with DamagedTexture), the kind's own room, the body and the surface; the
// bounce numbers at each activation; the multiplier zones; rest detection each frame; and the
// impact step, run once per pending report a short real-time wait after the contact that
// started it. A kind supplies its impact step and, where it has them, these hooks:
//
//   void makeRoom()                            room its flights need, made at creation
//   bool ignores(const Collision&) const       contacts that are not impacts at all
//   void listContact(const Collision&)         every impact contact, pending step or not
//   void impactStep(const Collision&)          the step for the held report (required)

#include <vector>

#include "platform/core/log.h"
#include "platform/physics/rigidbody.h"
#include "throwables/throwable.h"

namespace tr {

template <class Derived>
class ThrowableBehaviour : public Behaviour<Derived, Throwable> {
 public:
  void awake() override {
    this->log().write("Called");
    if constexpr (requires { self().DamagedTexture; }) this->showIntact(self().DamagedTexture);
    self().makeRoom();
    this->rb = this->template getComponent<Rigidbody>();
    Throwable::setSurface(this->physicsmaterial.get(), 1, 0.5f);
  }
  void onEnable() override { this->takeBounceNumbers(); }
  void onTriggerEnter(Collider& other) override { this->checkZone(other); }
  // Contacts while an impact step is pending start no step of their own.
  void onCollisionEnter(const Collision& collision) override {
    if (self().ignores(collision)) return;
    self().listContact(collision);
    if (this->isDone) return;
    this->isDone = true;
    this->holdImpact(collision);
    this->startRoutine(HitImpact());
  }
  void update() override { this->detectRest(); }
  void onDestroy() override {
    if constexpr (requires { self().DamagedTexture; }) this->showIntact(self().DamagedTexture);
  }

  // The impact step for the held report, after a short wait.
  Routine HitImpact() {
    co_await WaitForSecondsRealtime{Throwable::kImpactDelay};
    self().impactStep(this->heldImpact());
  }

 protected:
  void makeRoom() {}
  bool ignores(const Collision&) const { return false; }
  void listContact(const Collision&) {}

 private:
  Derived& self() { return static_cast<Derived&>(*this); }
  const Derived& self() const { return static_cast<const Derived&>(*this); }
};

}  // namespace tr
