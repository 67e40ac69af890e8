#pragma once
// The game controller: one per scene, reached through Instance. It holds the state the game's
// parts share (energy, the current throwable kind and its two copies, the run flags, the finish
// and reward state), the references to the scene's UI, effects and clips, and the player's
// stored progress. Its operations live in the files of what they do: level set-up and progress
// (game_manager.cpp), the run (run.cpp), the throw (throw.cpp), zones, finish and payout
// (reward.cpp).

#include <functional>
#include <string>
#include <vector>

#include "platform/anim/animator.h"
#include "platform/audio/audio_clip.h"
#include "platform/core/component.h"
#include "platform/core/routine.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_system.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

namespace tr {

// One throwable kind: Obj[0] the template of the copy carried during the run, Obj[1] the
// template of the copy that is thrown.
struct ObjectPair {
  std::vector<Ref<GameObject>> Obj;
};

class GameManager final : public Behaviour<GameManager> {
 public:
  static inline Ref<GameManager> Instance;

  // Lays out this level's course; the scene wires it to the obstacle generator. Run as this
  // controller's routine at set-up, so it stops with the controller.
  std::function<Routine()> BuildCourse;

  bool IsOutforCrack = false;
  bool IsLevelComplete = false;
  Ref<Transform> EmptyGameobject;
  Ref<Image> UIBG;
  Ref<Text> TxtLevel;

  // Loading-------------------
  Ref<Transform> Logo;
  Ref<Image> LoadingPanel;
  Ref<Transform> LoadingContainer;
  Ref<Image> LoadingSlider;

  // Land-------------------
  Ref<MeshRenderer> LandMeshRenderer;
  std::vector<Ref<Material>> LandMaterials;

  // Energy-------------------
  float energyvalue = 0;  // 0..1; the gates alone change it
  float downoffset = 0;
  float fillspeed = 0;
  Ref<GameObject> EnergyPanel;
  Ref<Image> EnergyFadeBlack;
  Ref<Image> EnergyFadeRed;
  float E_PosOffset = 0;
  Ref<Transform> EnergybarWorldObject;
  Ref<Image> EnergyBar;
  Ref<ParticleSystem> EnergyUpParticle;
  Ref<ParticleSystem> EnergyDownParticle;

  // Objects-------------------
  Ref<Transform> ThrowableParent;
  std::vector<ObjectPair> ThrowableObject;

  // Particle---------------------  (templates)
  Ref<ParticleSystem> SparkPraticle;
  Ref<ParticleSystem> DustPraticle;
  Ref<ParticleSystem> GlassPraticle;
  Ref<ParticleSystem> WaterPraticle;
  Ref<ParticleSystem> BlastPraticle;

  // Audio Clip-------------------
  Ref<GameObject> AudioSourcePrefab;  // template: a one-shot sound emitter
  Ref<AudioClip> GlassCrackClip;
  Ref<AudioClip> JumpClip;
  Ref<AudioClip> CoinClip;
  std::vector<Ref<AudioClip>> SoundCollision;

  // Coins-------------------
  Ref<Transform> BG;
  Ref<Transform> CoinTarget;
  Ref<Transform> CoinPauch;
  Ref<GameObject> CoinPrefab;  // template
  Ref<Text> TxtCoin;
  Ref<ParticleSystem> CoinPouchParticle;  // template

  // Reward-------------------
  static constexpr int CoinsPerZone = 10;  // the reward is the zone number times this
  // Coins the largest payout credits (the last zone at the tracker's top multiplier): the
  // payout's coins are made for this many while the level loads. 0: made at the press.
  int MostCoinsPaid = 0;
  int Rewardvalue = 0;
  int Xx = 0;
  int RewardXx = 0;
  Ref<Button> BtnGetReward;
  Ref<Button> BtnNothanks;
  Ref<AnimationPlayer> RewardTrackerAnimation;
  Ref<Transform> CoinIcon;
  Ref<GameObject> FinishPanel;
  Ref<Text> TxtReward;
  Ref<Text> TxtXx;
  Ref<Text> TxtXxChild;
  Ref<Image> EmojiIMage;
  std::vector<Ref<Texture>> Emojis;

  // Player Throw-------------------
  float RunSpeed = 0;
  bool RunEnd = false;
  bool CanRun = false;
  Ref<GameObject> DuplicateObject;
  Ref<GameObject> MainObject;
  Ref<Transform> TheBossPlayer;
  Ref<Transform> RunTillHere;
  Ref<Transform> ThrowHere;
  std::vector<std::string> AnimationType;  // animator states: knock-back, run, throw
  Ref<Transform> PointTranform;
  int AproxBounce = 0;
  int MaxBounce = 0;

  // Entry points.
  void awake() override;
  void start() override;
  void update() override;
  void onApplicationPause(bool paused) override;

  // Level set-up and stored progress.
  void InitData();
  void SetLandMaterial();
  // Has the scene keep copies of the sound emitter, particle and pouch-burst templates, made
  // now, so the events of play reuse them instead of making new objects.
  void KeepEffectCopies();
  int Level() const;
  void Level(int value);
  int ObjType() const;
  void ObjType(int value);
  // The stored balance. During a payout it already holds the whole reward (stored with the
  // level, so a kill never leaves half of it); the coin label counts up to it coin by coin.
  int GetCoins() const;
  // One coin credited: during a payout it reaches the label's count (ShownCoins); outside one
  // it adds a coin to the stored balance.
  void SetCoins();
  // The balance the coin label shows: the stored one, less the payout's coins still to arrive.
  int ShownCoins() const;
  void InitCallback();
  void OnHideUnity(bool isGameShown);

  // The run.
  void DoRun_TheCharacter();
  void DoEndRun_TheCharacter();
  void goBackLittel();

  // The throw.
  Routine DoThrow_TheObject();
  void DOJumpAndThrowObject();
  Routine SetObjectBoolean_InAir();
  void SetApproxBounce_BasedOnThrowForce();
  void DoVibrateOnBounce();

  // Zones, finish and payout.
  void SetXx(Transform& other);
  Routine OnFinishLevel();
  void OnGetRewardXClick();
  void OnNoThanksClick();
  Routine GenerateCoinOnFinish();

  // Helpers.
  // Forward part of the launch impulse for an energy (strict bands, see throw.cpp).
  static float ThrowForwardForce(float energy);
  // value + 1, staying at the largest int instead of overflowing (stored counters).
  static int addOneCapped(int value);

 private:
  // Plays AnimationType[which] on the runner's animator, if both exist.
  void playRunnerState(int which);
  // The won level in one snapshot, as the finish panel opens: the next level and kind and the
  // balance with the plain `reward`, so leaving on the panel loses neither.
  void storeWonLevel(int reward);
  // The balance as before this level plus `reward` (>= 0, capped at the largest int), stored
  // whole; the label counts it up as the coins arrive.
  void storeReward(int reward);
  bool wonLevelStored_ = false;  // by this level's panel
  int storedReward_ = 0;         // of this level, in the store since the panel opened
  int coinsToArrive_ = 0;        // of the payout: stored, not yet counted onto the label
  // The payout's coins, children of CoinIcon, made at the first payout and taken again by later
  // ones: a payout costs the heap nothing per coin. A coin is free while inactive.
  std::vector<Ref<GameObject>> coinPool_;
  // Makes sure at least `count` coins are free, making the missing ones.
  void readyCoinPool(int count);
  // A new pooled coin, free; null without a template.
  GameObject* addPooledCoin();
  // The first free coin at or after `cursor` (the pool grows if there is none), reset to the
  // template's placement and sound and activated; `cursor` moves past it.
  GameObject* takeCoin(size_t& cursor);
};

}  // namespace tr
