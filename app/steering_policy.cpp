#include "app/steering_policy.h"

#include <algorithm>
#include <cmath>

#include "course/obstacle_manager.h"
#include "game/player_movement.h"
#include "platform/core/camera.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/random.h"
#include "platform/physics/collider.h"
#include "platform/ui/ui_rect.h"

namespace tr {

namespace {

// A finger: how far it travels in one frame.
constexpr float kMaxDragPixelsPerFrame = 30;  // at a 540 px wide screen: ~1600 px/s
// How long one steering intention lasts before the player thinks again.
constexpr float kDecideMin = 0.35f, kDecideMax = 0.9f;
// After a knock-back the player steers around knock-back obstacles for this long: past the
// knock-back itself and the run back to the obstacle.
constexpr float kWaryAfterKnock = 8;
// How far down the track the player looks (three rows).
constexpr float kLookAhead = 4.5f;
// Triggers reach a little beyond their boxes (the physics' contact margins): keep this much
// further clear of obstacles, sideways and until well past them.
constexpr float kClearance = 0.1f;
constexpr float kPassedMargin = 1.0f;
// An obstacle counts as level with the runner from this far ahead of its near edge (the run a
// lane change takes) until the runner is past its far edge by the trigger's reach: meanwhile
// the runner does not move toward it.
constexpr float kLevelAhead = 0.8f;
constexpr float kTriggerReach = 0.5f;
// The obstacle that knocked the runner back is given this much more room, sideways and ahead,
// until it is passed, so the crossing that ran into it is not tried again the same way.
constexpr float kKnockerExtra = 0.3f;
// A knock-back obstacle further ahead than this can still be dodged later (a lane change takes
// well under a row): until then it weighs this fraction, so it does not outweigh the gates before it.
constexpr float kDodgeDistance = 1.2f;
constexpr float kFarKnockWeight = 0.1f;

float now(const Engine& engine) { return static_cast<float>(engine.time().unscaledTime); }

}  // namespace

namespace screen {

bool shown(const GameObject* go) { return go && go->activeInHierarchy(); }

bool rectCentre(const GameObject& go, vec2& centre, vec2* min, vec2* max) {
  const UIRect* rect = go.getComponent<UIRect>();
  if (!rect) return false;
  vec2 lo, hi;
  rect->screenRect(lo, hi);
  centre = (lo + hi) * 0.5f;
  if (min) *min = lo;
  if (max) *max = hi;
  return true;
}

}  // namespace screen

void Finger::press(Engine& engine, vec2 where) {
  at = where;
  down = true;
  engine.input().pointerPressed(where);
}

void Finger::moveTo(Engine& engine, vec2 where) {
  at = where;
  engine.input().pointerMoved(where);
}

void Finger::release(Engine& engine) {
  down = false;
  engine.input().pointerReleased(at);
}

void SteeringPolicy::startLevel(float skill) {
  skill_ = skill;
  gates_.clear();
  decideAt_ = 0;
  waryUntil_ = -1;
  wasKnocked_ = false;
  knocker_ = {};
}

void SteeringPolicy::collectGates(Engine& engine) {
  // The course is complete once the loading screen has gone.
  gates_.clear();
  if (Scene* scene = engine.scene())
    for (const auto& go : scene->objects())
      if (go && go->activeInHierarchy())
        if (auto* gate = go->getComponent<ObstacleManager>()) {
          const bool energy = go->compareTag("Obstacle 1") || go->compareTag("Obstacle 2");
          gates_.push_back({gate, isKnockBack(*gate), energy, go->name == "Run End"});
        }
  seen_.reserve(gates_.size());
}

void SteeringPolicy::steer(Engine& engine, Random& rng, Finger& finger) {
  PlayerMovement* pm = PlayerMovement::Instance.get();
  GameObject* pad = pm ? pm->SwipeTouchpad.get() : nullptr;
  vec2 centre, lo, hi;
  if (!screen::shown(pad) || !screen::rectCentre(*pad, centre, &lo, &hi)) return;
  if (pm->isIntrupted) {
    // Knocked back: the finger lifts (a drag begun before the hit must not carry over) and the
    // player minds such obstacles for a while, the one that hit above all.
    if (!wasKnocked_) knocker_ = nearestKnockBack(engine);
    wasKnocked_ = true;
    waryUntil_ = now(engine) + kWaryAfterKnock;
    if (finger.down) finger.release(engine);
    return;
  }
  wasKnocked_ = false;
  if (!finger.down) {
    finger.press(engine, centre);
    return;
  }

  const float x = pm->transform().localPosition().x;
  const float target = chooseTarget(engine, rng, x, pm->clampvalue);
  const float delta = target - x;
  // The node covers 20 x (pointer movement as a fraction of the view) x t of the way per frame.
  const float t = std::clamp(pm->speed * engine.time().deltaTime, 0.f, 1.f);
  float viewPerPixel = 1 / std::max(1.f, engine.screenSize().x);
  if (Camera* cam = engine.mainCamera())
    viewPerPixel =
        cam->screenToViewportPoint(vec3(1, 0, 0)).x - cam->screenToViewportPoint(vec3(0)).x;
  if (t <= 0 || viewPerPixel <= 0 || std::abs(delta) < 0.02f) return;
  const float pixels =
      std::clamp(delta / (20 * viewPerPixel * t), -kMaxDragPixelsPerFrame, kMaxDragPixelsPerFrame);
  const float nx = finger.at.x + pixels;
  if (nx < lo.x + 1 || nx > hi.x - 1) {
    // At the edge of the pad the finger lifts and comes down again in the middle.
    finger.release(engine);
    return;
  }
  finger.moveTo(engine, vec2(nx, finger.at.y));
}

SteeringPolicy::Body SteeringPolicy::runnerBody(Engine& engine) {
  Body body{0, 0, 0.25f, 0.2f};
  if (GameObject* figure = engine.scene()->findWithTag("Player"))
    if (auto* box = figure->getComponent<BoxCollider>()) {
      const vec3 s = figure->transform().lossyScale();
      body.halfW = 0.5f * box->size.x * std::abs(s.x);
      body.halfD = 0.5f * box->size.z * std::abs(s.z);
    }
  return body;
}

const mat4* SteeringPolicy::runnerFrame(mat4& storage) {
  // Positions relative to the runner: the steering node's parent moves with the run.
  const Transform* frame =
      PlayerMovement::Instance ? PlayerMovement::Instance->transform().parent() : nullptr;
  if (!frame) return nullptr;
  storage = frame->worldToLocal();
  return &storage;
}

std::optional<SteeringPolicy::Body> SteeringPolicy::gateBody(Gate& g, const ObstacleManager& gate,
                                                             const mat4* toRunner) {
  const GameObject& go = gate.gameObject();
  auto* box = go.getComponent<BoxCollider>();
  if (!box || !box->enabled()) return std::nullopt;
  const Transform& t = go.transform();
  if (g.box != box || g.version != t.version() || g.boxCentre != box->center ||
      g.boxSize != box->size) {
    const vec3 s = t.lossyScale();
    g.centre = t.transformPoint(box->center);  // read first: the version is the one it is of
    g.halfW = 0.5f * box->size.x * std::abs(s.x);
    g.halfD = 0.5f * box->size.z * std::abs(s.z);
    g.box = box;
    g.version = t.version();
    g.boxCentre = box->center;
    g.boxSize = box->size;
  }
  vec3 c = g.centre;
  if (toRunner) c = vec3(*toRunner * vec4(c, 1));
  return Body{c.x, c.z, g.halfW, g.halfD};
}

bool SteeringPolicy::isKnockBack(const ObstacleManager& gate) {
  const GameObject& go = gate.gameObject();
  return go.compareTag("Obstacle 3") || go.compareTag("Obstacle 4");
}

Ref<ObstacleManager> SteeringPolicy::nearestKnockBack(Engine& engine) {
  const Body runner = runnerBody(engine);
  const float x = PlayerMovement::Instance->transform().localPosition().x;
  Ref<ObstacleManager> nearest;
  float best = 1e9f;
  mat4 frame;
  const mat4* toRunner = runnerFrame(frame);
  for (Gate& g : gates_) {
    const Ref<ObstacleManager>& ref = g.gate;
    ObstacleManager* gate = ref.get();
    if (!gate || !gate->gameObject().activeInHierarchy() || !g.knock) continue;
    const std::optional<Body> b = gateBody(g, *gate, toRunner);
    if (!b) continue;
    // How far apart the two boxes are, sideways and along the track (0 where they overlap).
    const float gapX = std::max(0.f, std::abs(b->x - x) - b->halfW - runner.halfW);
    const float gapZ = std::max(0.f, std::abs(b->z) - b->halfD - runner.halfD);
    if (gapX + gapZ < best) {
      best = gapX + gapZ;
      nearest = ref;
    }
  }
  return nearest;
}

float SteeringPolicy::chooseTarget(Engine& engine, Random& rng, float x, float clamp) {
  const float t = now(engine);
  if (t >= decideAt_) {
    decideAt_ = t + rng.range(kDecideMin, kDecideMax);
    skilled_ = rng.value() < skill_ || (skill_ >= 1);
    randomTarget_ = rng.range(-clamp, clamp);
  }
  const bool wary = skilled_ || t < waryUntil_;
  const Body runner = runnerBody(engine);

  std::vector<Seen>& seen = seen_;
  seen.clear();
  mat4 frame;
  const mat4* toRunner = runnerFrame(frame);
  for (Gate& g : gates_) {
    const Ref<ObstacleManager>& ref = g.gate;
    ObstacleManager* gate = ref.get();
    if (!gate || gate->IsTrigered || !gate->gameObject().activeInHierarchy()) continue;
    const bool knock = g.knock;
    if ((!knock && !g.energy) || g.runEnd) continue;
    const std::optional<Body> b = gateBody(g, *gate, toRunner);
    if (!b) continue;
    const float ahead = b->z - b->halfD - runner.halfD;      // > 0: not reached yet
    const float passed = -(b->z + b->halfD) - runner.halfD;  // > 0: the runner is beyond it
    const float extra = ref == knocker_ ? kKnockerExtra : 0;
    if (ref == knocker_ && passed > kPassedMargin) knocker_ = {};
    if (passed > kPassedMargin || ahead > kLookAhead) continue;
    seen.push_back({b->x, b->halfW + runner.halfW + (knock ? kClearance + extra : 0),
                    std::max(0.f, ahead),
                    ahead < kLevelAhead + extra && passed < kTriggerReach + extra,
                    knock ? -3.f : gate->effectvalue});
  }

  // Score positions across the steering range; the nearest gates weigh most.
  float best = x, bestScore = -1e9f;
  constexpr int kSteps = 48;
  for (int i = 0; i <= kSteps; ++i) {
    const float cx = -clamp + 2 * clamp * static_cast<float>(i) / kSteps;
    float score = -0.02f * std::abs(cx - x);
    if (!skilled_) score -= 0.5f * std::abs(cx - randomTarget_);
    for (const Seen& g : seen) {
      const bool knock = g.value <= -3;
      if (!skilled_ && !(knock && wary)) continue;
      const float w = 1 / (1 + g.zNear / 1.5f);
      const float dist = std::abs(cx - g.x);
      if (g.value > 0) {
        if (dist < g.reach - 0.08f) score += g.value * w;  // well inside: it will fire
        continue;
      }
      const float dodge = knock && g.zNear > kDodgeDistance ? kFarKnockWeight : 1;
      if (dist < g.reach) score += (g.value - 0.05f) * w * dodge;
      if (g.level) {
        // Alongside: the way over to cx must not come nearer to it than the runner is now, or a
        // lane change runs into its side. Moving away from it is fine.
        const float lo = std::min(x, cx), hi = std::max(x, cx);
        const float nearest = g.x < lo ? lo - g.x : g.x > hi ? g.x - hi : 0;
        if (nearest < g.reach && nearest < std::abs(x - g.x) - 0.01f)
          score += knock ? -10.f : g.value - 0.05f;
      }
    }
    if (score > bestScore) {
      bestScore = score;
      best = cx;
    }
  }
  return best;
}

}  // namespace tr
