// The controller's creation, level set-up, stored progress, the publisher SDK's callbacks and
// the app's pause and resume.

#include "game/game_manager.h"

#include <algorithm>
#include <climits>
#include <limits>
#include <string>

#include "game/camera_follow.h"
#include "game/stored_progress.h"
#include "platform/audio/audio_source.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/settings.h"
#include "platform/device/publisher_sdk.h"
#include "platform/physics/physics_world.h"

namespace tr {

namespace {
// Copies of the per-event templates kept ready from the level's set-up: about the most that
// live at once (sound emitters last 3 s, particle copies 3 s, pouch bursts 1 s). More are made
// if a level needs them, and kept too.
constexpr int kEmitterCopies = 24;
constexpr int kParticleCopies = 8;
constexpr int kBurstCopies = 12;
constexpr size_t kLooseParts = 64;
}  // namespace

int GameManager::addOneCapped(int value) {
  return value == std::numeric_limits<int>::max() ? value : value + 1;
}

// ---------------------------------------------------------------- creation

void GameManager::awake() {
  Instance = this;
  PublisherSdk& sdk = engine().service<PublisherSdk>();
  if (sdk.isInitialized()) {
    // A later load of the scene: the SDK is already up.
    sdk.activateApp();
    return;
  }
  // The SDK is initialised once a run and keeps these callbacks across scene reloads, so they
  // reach whichever controller is current, never the one that registered them.
  sdk.init(
      [] {
        if (Instance) Instance->InitCallback();
      },
      [](bool isGameShown) {
        if (Instance) Instance->OnHideUnity(isGameShown);
      });
}

void GameManager::InitCallback() {
  PublisherSdk& sdk = engine().service<PublisherSdk>();
  if (sdk.isInitialized()) sdk.activateApp();
  else log().write("Failed to Initialize the Facebook SDK");
}

void GameManager::OnHideUnity(bool isGameShown) { engine().setTimeScale(isGameShown ? 1.f : 0.f); }

void GameManager::onApplicationPause(bool paused) {
  if (paused) return;
  PublisherSdk& sdk = engine().service<PublisherSdk>();
  if (sdk.isInitialized()) sdk.activateApp();
}

// ---------------------------------------------------------------- level set-up

void GameManager::start() { InitData(); }

void GameManager::InitData() {
  if (TxtLevel) TxtLevel->setText("Level " + std::to_string(Level()));
  if (TxtCoin) TxtCoin->setText(std::to_string(GetCoins()));

  const int kind = ObjType();
  if (kind >= 0 && kind < static_cast<int>(ThrowableObject.size())) {
    const ObjectPair& pair = ThrowableObject[static_cast<size_t>(kind)];
    Transform* parent = ThrowableParent.get();
    if (pair.Obj.size() > 0 && pair.Obj[0])
      DuplicateObject = scene().instantiate(*pair.Obj[0], parent);
    if (pair.Obj.size() > 1 && pair.Obj[1]) {
      MainObject = scene().instantiate(*pair.Obj[1], parent);
      MainObject->setActive(false);
      // Its hulls now, while the course loads, rather than in the frame that throws it.
      scene().system<PhysicsWorld>().prepareShapes(*MainObject);
    }
  }
  if (CameraFollowToObject::Instance && MainObject)
    CameraFollowToObject::Instance->ThrowableObject = MainObject->transform();

  if (BuildCourse) startRoutine(BuildCourse());
  SetLandMaterial();
  KeepEffectCopies();
}

void GameManager::KeepEffectCopies() {
  Scene& s = scene();
  // The thrown copy and the parts that come loose are moved under the neutral parent.
  if (EmptyGameobject) EmptyGameobject->reserveChildren(kLooseParts);
  if (AudioSourcePrefab) s.poolCopies(*AudioSourcePrefab, kEmitterCopies);
  for (ParticleSystem* p : {SparkPraticle.get(), DustPraticle.get(), GlassPraticle.get(),
                            WaterPraticle.get(), BlastPraticle.get()})
    if (p) s.poolCopies(p->gameObject(), kParticleCopies);
  if (CoinPouchParticle) s.poolCopies(CoinPouchParticle->gameObject(), kBurstCopies);
  // Bursts are made under the pouch, coins under the coin icon.
  if (CoinPauch) CoinPauch->reserveChildren(CoinPauch->childCount() + 2 * kBurstCopies);
  // The payout takes its coins at the press (readyCoinPool): copies kept for the most it pays.
  if (CoinPrefab && MostCoinsPaid > 0) {
    s.poolCopies(*CoinPrefab, MostCoinsPaid);
    coinPool_.reserve(static_cast<size_t>(MostCoinsPaid));
    if (CoinIcon)
      CoinIcon->reserveChildren(CoinIcon->childCount() + static_cast<size_t>(MostCoinsPaid));
    s.system<AudioSourceRegistry>().reserve(static_cast<size_t>(MostCoinsPaid));
  }
}

void GameManager::SetLandMaterial() {
  if (LandMaterials.empty() || !LandMeshRenderer) return;
  int index = random().range(0, static_cast<int>(LandMaterials.size()));
  LandMeshRenderer->material = LandMaterials[static_cast<size_t>(index)];
}

// ---------------------------------------------------------------- stored progress

int GameManager::Level() const { return settings().getInt(kLevelKey.name, kLevelKey.defaultValue); }

void GameManager::Level(int value) { settings().setInt(kLevelKey.name, value); }

int GameManager::ObjType() const {
  int kind = settings().getInt(kObjectTypeKey.name, kObjectTypeKey.defaultValue);
  const int kinds = static_cast<int>(ThrowableObject.size());
  if (kind >= 0 && kind < kinds) return kind;
  // Only a damaged or hand-edited settings file gets here; indexing with it would crash.
  log().write("Stored \"Object Type\" " + std::to_string(kind) + " is not a kind (0 to " +
              std::to_string(kinds - 1) + "): using kind " +
              std::to_string(kObjectTypeKey.defaultValue));
  return kObjectTypeKey.defaultValue;
}

void GameManager::ObjType(int value) { settings().setInt(kObjectTypeKey.name, value); }

int GameManager::GetCoins() const {
  return settings().getInt(kCoinsKey.name, kCoinsKey.defaultValue);
}

void GameManager::SetCoins() {
  if (coinsToArrive_ > 0) {
    --coinsToArrive_;
    return;
  }
  settings().setInt(kCoinsKey.name, addOneCapped(GetCoins()));
}

int GameManager::ShownCoins() const { return GetCoins() - coinsToArrive_; }

void GameManager::storeWonLevel(int reward) {
  // Set in one frame, so the frame's one snapshot carries them together.
  Level(addOneCapped(Level()));
  const int kinds = static_cast<int>(ThrowableObject.size());
  ObjType(ObjType() < kinds - 1 ? ObjType() + 1 : 0);
  wonLevelStored_ = true;
  storedReward_ = 0;
  storeReward(reward);
}

void GameManager::storeReward(int reward) {
  // The chosen reward takes the place of the plain one stored with the panel: more with the
  // tracker, none when the tracker had not reported yet. Each is whole in its frame's snapshot.
  const int before = GetCoins() - (wonLevelStored_ ? storedReward_ : 0);
  const int coins = std::max(reward, 0);
  const int after = before > INT_MAX - coins ? INT_MAX : before + coins;
  settings().setInt(kCoinsKey.name, after);
  storedReward_ = after - before;
  coinsToArrive_ = storedReward_;
}

}  // namespace tr
