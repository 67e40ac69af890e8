#include "course/obstacle_formation.h"

#include <algorithm>

#include <string>

#include "course/obstacle_manager.h"
#include "game/audio_manager.h"
#include "game/game_manager.h"
#include "game/stored_progress.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/audio_tweens.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/settings.h"
#include "platform/core/transform_tweens.h"
#include "platform/physics/physics_world.h"
#include "platform/ui/ui_tweens.h"

namespace tr {

namespace {
constexpr int kMaxRedraws = 51;
constexpr int kMaxPairRuns = 11;  // runs start while fewer than this have started
constexpr float kRowSpacing = 1.5f;
constexpr float kRowSeconds = 0.1f;
constexpr float kBarStepPerRow = 0.048f;  // 21 rows overfill a bar from empty (shows full)
}  // namespace

void ObstacleFormation::awake() { Instance = this; }

bool ObstacleFormation::IsUsedLatest(int val) const {
  for (const StoredKey& key : kRecentLayoutKeys)
    if (settings().getInt(key.name, key.defaultValue) == val) return true;
  return false;
}

void ObstacleFormation::SaveCurrentUsedList(int val) {
  const auto& keys = kRecentLayoutKeys;
  settings().setInt(keys[2].name, settings().getInt(keys[1].name, keys[1].defaultValue));
  settings().setInt(keys[1].name, settings().getInt(keys[0].name, keys[0].defaultValue));
  settings().setInt(keys[0].name, val);
}

Routine ObstacleFormation::CreateObstacles() {
  // The code table is drawn once a level, so equal codes use the same template throughout.
  int objindex[5];
  objindex[0] = 0;
  objindex[1] = random().range(1, 5);
  objindex[2] = random().range(5, 9);
  objindex[3] = random().range(9, 14);
  objindex[4] = random().range(14, 17);
  float Zvalue = 0;

  const int layouts = static_cast<int>(Pos.size());
  int RandomList = random().range(0, layouts);
  // Avoid the recent layouts; the last of the redraws is taken untested.
  for (int redraws = 0; redraws < kMaxRedraws && IsUsedLatest(RandomList); ++redraws)
    RandomList = random().range(0, layouts);
  log().write("----------------- " + std::to_string(RandomList));
  SaveCurrentUsedList(RandomList);

  int MaxPairCreation = 0;
  const int MaxPairLenght = 3;
  const bool usable = layouts > 0 && ObstacleContainer &&
                      static_cast<int>(PrefabObstacles.size()) >= kTemplates &&
                      static_cast<int>(XPosOffset.size()) >= kLanes;
  if (!usable)
    log().write("Obstacle course left empty: its layouts, templates or lanes are missing");

  GameManager* gm = GameManager::Instance.get();
  const float barStart = std::clamp(BarStart, 0.f, 1.f);
  if (gm && gm->LoadingSlider && barStart > 0)
    gm->LoadingSlider->fillAmount = std::max(gm->LoadingSlider->fillAmount, barStart);
  for (int r = 0; r < kRows; ++r) {
    if (usable) BuildRow(r, RandomList, objindex, Zvalue, MaxPairCreation, MaxPairLenght);
    Zvalue += kRowSpacing;
    if (gm && gm->LoadingSlider) {
      Image& bar = *gm->LoadingSlider;
      tweenFill(bar, bar.fillAmount + kBarStepPerRow * (1 - barStart), kRowSeconds);
    }
    co_await WaitForSeconds{kRowSeconds};
    gm = GameManager::Instance.get();
  }
  // The course is built: physics takes what the run and the throw will need now.
  scene().system<PhysicsWorld>().prepareForPlay();

  if (gm && gm->LoadingContainer) tweenScale(*gm->LoadingContainer, 0, 0.3f).setEase(Ease::InBack);
  if (gm && gm->Logo) tweenScale(*gm->Logo, 0, 0.3f).setEase(Ease::InBack);
  co_await WaitForSeconds{0.4f};
  gm = GameManager::Instance.get();
  if (!gm || !gm->LoadingPanel) co_return;
  Ref<Image> panel = gm->LoadingPanel;
  tweenAlpha(*panel, 0, 0.5f).onComplete([panel] {
    if (panel) panel->gameObject().setActive(false);
    if (!AudioManager::Instance) return;
    if (auto* music = AudioManager::Instance->getComponent<AudioSource>()) {
      tweenVolume(*music, 1, 0.5f);
      if (!music->isPlaying()) music->play();
    }
  });
}

void ObstacleFormation::BuildRow(int r, int layout, const int (&objindex)[5], float z,
                                 int& maxPairCreation, int maxPairLength) {
  const auto& rows = Pos[static_cast<size_t>(layout)].Row;
  if (r >= static_cast<int>(rows.size())) return;
  const vec3 codes = rows[static_cast<size_t>(r)];
  for (int lane = 0; lane < kLanes; ++lane) {
    const float component = codes[lane];
    const int code = static_cast<int>(component);  // truncation toward zero
    if (code < 0 || code > 4) continue;            // checked when the table is loaded
    const GameObject* prefab = PrefabObstacles[static_cast<size_t>(objindex[code])].get();
    if (!prefab) continue;
    const float x = XPosOffset[static_cast<size_t>(lane)];
    GameObject* placed = scene().instantiate(*prefab, ObstacleContainer.get());
    placed->transform().setLocalPosition(vec3(x, 0, z));

    // Pair run: only gates of codes exactly 1 or 2, never on the last row, at most 11 a level.
    if (maxPairCreation >= kMaxPairRuns || r == kRows - 1) continue;
    if (component != 1.f && component != 2.f) continue;
    if (random().range(1, maxPairLength) != 1) continue;
    ++maxPairCreation;
    for (int k = 1; k < random().range(1, 6); ++k) {
      GameObject* copy = scene().instantiate(*placed, ObstacleContainer.get());
      copy->transform().setLocalPosition(vec3(x, 0, z + PairDistance * static_cast<float>(k)));
      // The run's first gate, the nearest, names the amount for the column: the copies' labels,
      // a step behind it, would only peek out above its own.
      if (auto* gate = copy->getComponent<ObstacleManager>(); gate && gate->Label)
        gate->Label->setActive(false);
    }
  }
}

}  // namespace tr
