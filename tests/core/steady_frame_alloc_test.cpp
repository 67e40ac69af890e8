// A steady frame (nothing created or destroyed) must not touch the heap. This binary counts
// allocations (tests/support/counting_allocator), so it stands alone.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <new>

#include "platform/core/settings.h"
#include "platform/core/transform_tweens.h"
#include "tests/core/scene_fixture.h"
#include "tests/support/counting_allocator.h"
#include "tests/support/temp_dir.h"

namespace tr::test {
namespace {

using heap::allocations;
using heap::counting;

class Spinner : public Behaviour<Spinner> {
 public:
  float angle = 0;
  void update() override {
    angle += 90 * time().deltaTime;
    transform().setLocalRotation(angleAxis(angle, kUp));
  }
  void lateUpdate() override { (void)transform().position(); }
  void fixedUpdate() override { angle += 0; }
};

Routine blink(Component& host, int& resumes) {
  for (;;) {
    co_await NextFrame{};
    ++resumes;
    co_await WaitForSeconds{0.05f};
    co_await WaitForSecondsRealtime{0.05f};
    (void)host.time();
  }
}

TEST(SteadyFrame, AllocatesNothing) {
  Engine engine;
  int resumes = 0;
  engine.addScene("steady", [&](Scene& s) {
    for (int i = 0; i < 200; ++i) {
      GameObject* go = s.createObject("spinner");
      go->addComponent<Spinner>();
      s.createObject("child", &go->transform())->addComponent<Passive>();
    }
  });
  engine.loadScene(0);
  engine.runFrame(kFrame);
  for (auto& go : engine.scene()->objects()) {
    if (auto* spinner = go->getComponent<Spinner>()) {
      spinner->startRoutine(blink(*spinner, resumes));
      Transform& child = *spinner->transform().child(0);
      tweenLocalPosition(child, {0, 5, 0}, 1000);
      tweenScale(child, 2, 1000).setUnscaled();
      engine.tweens().to(*spinner, 1000,
                         [ref = Ref<Spinner>(spinner)](float k) { ref->angle += k; });
    }
  }
  engine.runFrames(10);  // lets every container reach its working size

  counting = true;
  engine.runFrames(120);
  counting = false;
  EXPECT_EQ(allocations, 0);
  EXPECT_EQ(engine.tweens().count(), 600u);
  EXPECT_EQ(engine.routines().count(), 200u);
  EXPECT_GT(resumes, 200 * 10);
}

// Coins credited one a frame, as in a payout: each frame hands a snapshot to the writer and the
// writer replaces the file, all without the heap once the buffers have their size.
TEST(SteadyFrame, SavingAChangeEveryFrameAllocatesNothing) {
  char tmpl[] = "/tmp/steady_settings.XXXXXX";
  ASSERT_NE(::mkdtemp(tmpl), nullptr);
  const std::filesystem::path dir = tmpl;
  {
    Engine engine;
    ASSERT_EQ(engine.settings().open(dir / "data"), SettingsStore::Opened::Ready);
    engine.addScene("empty", [](Scene&) {});
    engine.loadScene(0);
    for (const char* key : {"Level", "Object Type", "1st", "2nd", "3rd"})
      engine.settings().setInt(key, 1);
    int coins = 1000;
    for (int i = 0; i < 10; ++i) {
      engine.settings().setInt("Coins", ++coins);
      engine.runFrame(kFrame);
    }
    ASSERT_TRUE(engine.settings().save());

    allocations = 0;
    counting = true;
    for (int i = 0; i < 100; ++i) {
      engine.settings().setInt("Coins", ++coins);
      engine.runFrame(kFrame);
    }
    EXPECT_TRUE(engine.settings().save());
    counting = false;
    EXPECT_EQ(allocations, 0);
  }
  std::filesystem::remove_all(dir);
}

// A fresh data folder stores its first progress at a level's finish: keys the store has never
// held, the folder's first files, a file that grows, all in frames that must not touch the heap.
TEST(SteadyFrame, StoringNewKeysAllocatesNothing) {
  TempDir tmp;
  const char* keys[] = {"Level",
                        "Coins",
                        "Object Type",
                        "Sound",
                        "Music",
                        "Vibration",
                        "a key of exactly thirty-two byte"};
  {
    Engine engine;
    ASSERT_EQ(engine.settings().open(tmp.path() / "data"), SettingsStore::Opened::Ready);
    engine.addScene("empty", [](Scene&) {});
    engine.loadScene(0);
    engine.runFrame(kFrame);  // the load
    allocations = 0;
    counting = true;
    int value = 0;
    for (const char* key : keys) {
      engine.settings().setInt(key, ++value);
      engine.runFrame(kFrame);
    }
    EXPECT_TRUE(engine.settings().save());
    counting = false;
    EXPECT_EQ(allocations, 0);
  }
  Engine reader;
  ASSERT_EQ(reader.settings().open(tmp.path() / "data", SettingsStore::Access::Read),
            SettingsStore::Opened::Ready);
  int value = 0;
  for (const char* key : keys) EXPECT_EQ(reader.settings().find(key), ++value) << key;
}

}  // namespace
}  // namespace tr::test
