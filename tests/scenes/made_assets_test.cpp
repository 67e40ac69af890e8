/*
 * Checks how painted textures and synthesised clips pass through the asset cache: made on the
 * first request, read back on the next, and made again when the stored bytes are damaged or no
 * folder is set. The recipes count their own calls, so an unchanged count shows that a request was
 * served from the cache. The last test builds whole scenes in fresh engines, with outputs on and
 * off, and compares what they hold.
 */
#include "scenes/made_assets.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <utility>

#include "platform/core/asset_cache.h"
#include "platform/core/engine.h"
#include "platform/render/texture_builders.h"
#include "scenes/scene_registry.h"
#include "tests/support/temp_dir.h"

namespace tr::test {
namespace {

namespace fs = std::filesystem;

// A painter and a synthesiser that count their calls, as the scene's recipes would be made.
struct Recipes {
  int painted = 0, synthesised = 0;
  // Both lambdas capture this, so a copied Recipes would go on counting in the one it was copied
  // from; pass its members, not a copy of it.
  std::function<void(Texture&)> paint = [this](Texture& t) {
    ++painted;
    paintStripes(t, 4, vec4(1, 0.5f, 0.25f, 1), vec4(0.1f, 0.2f, 0.3f, 0.5f), false, 0.1f);
    t.filter = Texture::Filter::Nearest;
    t.wrap = Texture::Wrap::Clamp;
    // Four different values above 1: clamping them or swapping channels on the way through the
    // cache would show in expectSameTexture.
    t.border = vec4(3, 4, 5, 6);
  };
  std::function<void(AudioClip&)> synth = [this](AudioClip& c) {
    ++synthesised;
    c.sampleRate = 22050;
    c.samples = {0.f, 0.25f, -0.5f, 1.f, -1.f};
  };
};

void expectSameTexture(const Texture& a, const Texture& b) {
  EXPECT_EQ(a.width(), b.width());
  EXPECT_EQ(a.height(), b.height());
  EXPECT_EQ(a.pixels(), b.pixels());
  EXPECT_EQ(a.filter, b.filter);
  EXPECT_EQ(a.wrap, b.wrap);
  EXPECT_EQ(a.border, b.border);
}

TEST(MadeAssets, AreMadeOnceAndReadBackAsMade) {
  TempDir dir("tr_made");
  AssetCache cache;
  cache.setFolder(dir.path());
  Recipes r;
  Texture first, second;
  makeTexture(cache, "Stripes", 16, 8, r.paint, first);
  makeTexture(cache, "Stripes", 16, 8, r.paint, second);
  EXPECT_EQ(r.painted, 1);
  expectSameTexture(first, second);
  AudioClip a, b;
  makeClip(cache, "Beep", r.synth, a);
  makeClip(cache, "Beep", r.synth, b);
  EXPECT_EQ(r.synthesised, 1);
  EXPECT_EQ(a.samples, b.samples);
  EXPECT_EQ(a.sampleRate, b.sampleRate);
  // Another size is another recipe.
  Texture wider;
  makeTexture(cache, "Stripes", 32, 8, r.paint, wider);
  // Same name, but 32 wide instead of 16: the count goes from 1 to 2, so the size must be part of
  // what identifies an entry.
  EXPECT_EQ(r.painted, 2);
  EXPECT_EQ(wider.width(), 32);
}

// Every entry's bytes damaged in turn: the recipe runs again and the asset is as made.
TEST(MadeAssets, ADamagedEntryIsMadeAgain) {
  TempDir dir("tr_made");
  AssetCache cache;
  cache.setFolder(dir.path());
  Recipes r;
  Texture made;
  makeTexture(cache, "Stripes", 16, 8, r.paint, made);
  AudioClip clip;
  makeClip(cache, "Beep", r.synth, clip);
  for (const auto& e : fs::directory_iterator(dir.path())) {
    // Opening for both in and out keeps the contents, where out alone would empty the file. Only
    // the last byte is replaced, so the length stays right and the damage has to be found from the
    // content. The stream closes at the end of each pass, before the entries are read again.
    std::fstream f(e.path(), std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(-1, std::ios::end);
    f.put('\x7f');
  }
  Texture again;
  makeTexture(cache, "Stripes", 16, 8, r.paint, again);
  AudioClip clipAgain;
  makeClip(cache, "Beep", r.synth, clipAgain);
  EXPECT_EQ(r.painted, 2);
  EXPECT_EQ(r.synthesised, 2);
  expectSameTexture(made, again);
  EXPECT_EQ(clip.samples, clipAgain.samples);
  // One texture entry and one clip entry, each counted once.
  EXPECT_EQ(cache.counts().damaged, 2);
}

TEST(MadeAssets, WithoutAFolderEachIsMadeEveryTime) {
  AssetCache off;
  Recipes r;
  Texture t1, t2;
  makeTexture(off, "Stripes", 16, 8, r.paint, t1);
  makeTexture(off, "Stripes", 16, 8, r.paint, t2);
  EXPECT_EQ(r.painted, 2);
}

// A run that shows and plays nothing builds every scene with the same sizes and lengths (the
// lengths time the game's sounds), makes no sound and keeps nothing in the cache folder.
TEST(MadeAssets, AHeadlessRunKeepsSizesAndLengthsAndCachesNothing) {
  struct Made {
    // Plain values keyed by asset name, copied out because the engine that owns the assets is gone
    // when build returns.
    std::map<std::string, std::pair<int, int>> sizes;
    std::map<std::string, size_t> lengths;
    bool anySound = false;
  };
  auto build = [](bool outputs, const fs::path& cache, bool sandbox) {
    Engine e;
    e.assetCache().setFolder(cache);
    e.setOutputs({outputs, outputs});
    const GameScenes scenes = registerGameScenes(e);
    e.loadScene(sandbox ? scenes.sandbox : scenes.game);
    e.runFrames(1);
    Made m;
    e.assets().forEach<Texture>([&](const Texture& t) {
      m.sizes[t.name] = {t.width(), t.height()};
    });
    e.assets().forEach<AudioClip>([&](const AudioClip& c) {
      m.lengths[c.name] = c.samples.size();
      for (float v : c.samples) m.anySound = m.anySound || v != 0;
    });
    return m;
  };
  for (bool sandbox : {false, true}) {
    SCOPED_TRACE(sandbox ? "sandbox" : "game");
    // Separate folders, so the first run's entries cannot serve the headless one. The test never
    // creates the "cache" subfolder itself, so its existence afterwards tells whether a run wrote
    // there.
    TempDir shown("tr_made_shown"), headless("tr_made_headless");
    const Made full = build(true, shown.path() / "cache", sandbox);
    const Made bare = build(false, headless.path() / "cache", sandbox);
    // Without these two checks, a pair of empty maps would compare equal and prove nothing.
    EXPECT_FALSE(full.lengths.empty());
    EXPECT_FALSE(full.sizes.empty());
    EXPECT_EQ(bare.lengths, full.lengths);
    EXPECT_EQ(bare.sizes, full.sizes);
    EXPECT_TRUE(full.anySound);
    EXPECT_FALSE(bare.anySound);
    EXPECT_TRUE(fs::exists(shown.path() / "cache"));
    EXPECT_FALSE(fs::exists(headless.path() / "cache"));
  }
}

}  // namespace
}  // namespace tr::test
