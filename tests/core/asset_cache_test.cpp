/*
 * Runs a cache that keeps one file per key against real files in temporary folders. The tests
 * store bytes through the cache, change or replace the entry's file behind its back with plain
 * file calls, and expect a read to give the exact bytes or nothing. Cache tests use their own
 * folder and cache object, so files and damage counts do not carry over between them. Except where
 * the cache is meant to be off, setFolder comes before the first read or write. The last tests
 * cover the default folder, which follows process-wide environment variables, and the build
 * identity.
 */
#include "platform/core/asset_cache.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>

#include "platform/core/data_folder.h"
#include "tests/support/temp_dir.h"

namespace tr::test {
namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> bytesOf(const std::string& s) { return {s.begin(), s.end()}; }

std::vector<uint8_t> fileBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  // A stream iterator does not convert to a byte, so the braces pick the constructor taking two
  // iterators; the empty one marks the end of the stream.
  return {std::istreambuf_iterator<char>(in), {}};
}

// Replaces the whole file, so an entry cut short is shorter on disk too. The stream closes on
// return, before the cache reads the file.
void writeFile(const fs::path& p, const std::vector<uint8_t>& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

TEST(AssetCache, KeepsBytesByKeyAndMissesWhatItNeverKept) {
  TempDir dir("tr_cache");
  AssetCache cache;
  // Neither level exists yet, so the cache has to create the whole path.
  cache.setFolder(dir / "nested" / "cache");
  EXPECT_FALSE(cache.read("texture\nGrass"));
  ASSERT_TRUE(cache.write("texture\nGrass", bytesOf("green pixels")));
  ASSERT_TRUE(cache.write("texture\nSand", bytesOf("")));
  EXPECT_EQ(cache.read("texture\nGrass"), bytesOf("green pixels"));
  // An entry of zero bytes is still a hit, distinct from the empty result of a miss.
  EXPECT_EQ(cache.read("texture\nSand"), bytesOf(""));
  // One letter short of a stored key: a prefix must not match.
  EXPECT_FALSE(cache.read("texture\nGras"));
  EXPECT_EQ(fs::status(dir / "nested" / "cache").permissions() & fs::perms::all,
            fs::perms::owner_all);
  for (const auto& e : fs::directory_iterator(dir / "nested" / "cache"))
    EXPECT_EQ(e.path().extension(), ".bin") << "a temp file was left behind: " << e.path();
}

TEST(AssetCache, OffWithoutAFolderAndLeavesNothing) {
  TempDir dir("tr_cache");
  AssetCache cache;
  EXPECT_FALSE(cache.enabled());
  EXPECT_FALSE(cache.write("clip\nCoin", bytesOf("ding")));
  EXPECT_FALSE(cache.read("clip\nCoin"));
  EXPECT_TRUE(fs::is_empty(dir.path()));
}

// Whatever happened to an entry, it is never trusted: it reads as missing and is removed, and a
// new write makes it good again.
TEST(AssetCache, DamagedEntriesAreRemovedNotTrusted) {
  const std::string key = "clip\nMusic Loop\nbuild 1234";
  const std::vector<uint8_t> payload = bytesOf("a loop of music, eight bytes a step and a tail");
  struct Case {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> damage;
  };
  // The offsets count from the end and rely on the payload ending the file with the key right
  // before it. The payload has 46 bytes, so the key flip lands 48 bytes from the end, on the 3 of
  // "1234".
  const Case cases[] = {
      {"cut short", [](auto& b) { b.resize(b.size() - 5); }},
      {"cut inside the header", [](auto& b) { b.resize(20); }},
      {"empty", [](auto& b) { b.clear(); }},
      {"a payload byte flipped", [](auto& b) { b[b.size() - 3] ^= 0x10; }},
      {"a key byte flipped", [&](auto& b) { b[b.size() - payload.size() - 2] ^= 0x01; }},
      {"another format", [](auto& b) { b[3] = 'X'; }},
      {"bytes added", [](auto& b) { b.push_back(0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir("tr_cache");
    AssetCache cache;
    cache.setFolder(dir.path());
    ASSERT_TRUE(cache.write(key, payload));
    const fs::path entry = cache.entryPath(key);
    std::vector<uint8_t> bytes = fileBytes(entry);
    c.damage(bytes);
    writeFile(entry, bytes);
    // The read itself removes the bad entry, so the count and the file are checked after it.
    EXPECT_FALSE(cache.read(key));
    EXPECT_EQ(cache.counts().damaged, 1);
    EXPECT_FALSE(fs::exists(entry));
    ASSERT_TRUE(cache.write(key, payload));
    EXPECT_EQ(cache.read(key), payload);
  }
}

// What is not a regular file of a sane size under an entry's name is never waited on nor read
// whole: it is skipped, removed, and the entry made again.
TEST(AssetCache, WhatIsNotAnEntryIsSkippedAndMadeAgain) {
  const std::string key = "texture\nGround\nbuild 1234";
  const std::vector<uint8_t> payload = bytesOf("painted ground");
  struct Case {
    const char* what;
    std::function<bool(const fs::path&)> make;
  };
  // Nothing writes to the FIFO, so a blocking open would hang the test instead of failing it.
  const Case cases[] = {
      {"a FIFO", [](const fs::path& p) { return ::mkfifo(p.c_str(), 0600) == 0; }},
      {"a 64 GB sparse file",
       [](const fs::path& p) {
         std::ofstream(p).put('x');
         // 64ll << 30 is 68,719,476,736 bytes; the shift needs the long long, as an int would
         // overflow. The file is nearly all hole and takes little disk space.
         return ::truncate(p.c_str(), 64ll << 30) == 0;
       }},
      {"an empty folder", [](const fs::path& p) { return fs::create_directory(p); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir("tr_cache");
    AssetCache cache;
    cache.setFolder(dir.path());
    const fs::path entry = cache.entryPath(key);
    ASSERT_TRUE(c.make(entry));
    EXPECT_FALSE(cache.read(key));
    EXPECT_EQ(cache.counts().damaged, 1);
    // symlink_status looks at the name itself, so even a dangling link would count as still there.
    EXPECT_FALSE(fs::exists(fs::symlink_status(entry)));
    ASSERT_TRUE(cache.write(key, payload));
    EXPECT_EQ(cache.read(key), payload);
  }
}

// Two keys whose entries share a file name (a digest collision, forced here by copying one entry
// over the other's name): the stored key tells them apart.
TEST(AssetCache, AnEntryOfAnotherKeyIsNotTaken) {
  TempDir dir("tr_cache");
  AssetCache cache;
  cache.setFolder(dir.path());
  ASSERT_TRUE(cache.write("texture\nA", bytesOf("aaaa")));
  // The copy is a well-formed entry that holds key A under B's name, so only comparing the stored
  // key can reject it.
  fs::copy_file(cache.entryPath("texture\nA"), cache.entryPath("texture\nB"));
  EXPECT_FALSE(cache.read("texture\nB"));
  EXPECT_EQ(cache.read("texture\nA"), bytesOf("aaaa"));
}

// What other builds kept is cleared at the first write; other files are left alone.
TEST(AssetCache, EntriesOfOtherBuildsAreCleared) {
  TempDir dir("tr_cache");
  writeFile(dir / "0badc0de-0123456789abcdef.bin", bytesOf("old build"));
  writeFile(dir / "notes.txt", bytesOf("a player's file"));
  AssetCache cache;
  cache.setFolder(dir.path());
  ASSERT_TRUE(cache.write("texture\nA", bytesOf("aaaa")));
  EXPECT_FALSE(fs::exists(dir / "0badc0de-0123456789abcdef.bin"));
  EXPECT_TRUE(fs::exists(dir / "notes.txt"));
  // The clearing done by this write must spare the entry it makes.
  EXPECT_TRUE(fs::exists(cache.entryPath("texture\nA")));
}

TEST(AssetCache, FolderFollowsTheXdgCacheRules) {
  const char* oldXdg = std::getenv("XDG_CACHE_HOME");
  // Copied at once, because the setenv calls below may invalidate the pointer from getenv. The
  // checks are EXPECT, not ASSERT, so that a failure still reaches the restore at the end.
  const std::string savedXdg = oldXdg ? oldXdg : "";
  const char* oldHome = std::getenv("HOME");
  const std::string savedHome = oldHome ? oldHome : "";
  setenv("HOME", "/home/player", 1);
  setenv("XDG_CACHE_HOME", "/var/cache/player", 1);
  EXPECT_EQ(defaultCacheFolder(), fs::path("/var/cache/player/throwrun"));
  setenv("XDG_CACHE_HOME", "relative/cache", 1);  // not absolute: unset
  EXPECT_EQ(defaultCacheFolder(), fs::path("/home/player/.cache/throwrun"));
  unsetenv("XDG_CACHE_HOME");
  EXPECT_EQ(defaultCacheFolder(), fs::path("/home/player/.cache/throwrun"));
  if (oldXdg) setenv("XDG_CACHE_HOME", savedXdg.c_str(), 1);
  if (oldHome) setenv("HOME", savedHome.c_str(), 1);
  else unsetenv("HOME");
}

TEST(AssetCache, TheBuildIsNamed) {
  EXPECT_FALSE(AssetCache::buildIdentity().empty());
  EXPECT_EQ(AssetCache::buildIdentity(), AssetCache::buildIdentity());
}

}  // namespace
}  // namespace tr::test
