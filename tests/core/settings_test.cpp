#include "platform/core/settings.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <future>
#include <memory>
#include <optional>
#include <sstream>
#include <thread>

#include "platform/core/data_folder.h"
#include "platform/core/durable_file.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/number_text.h"
#include "platform/core/time.h"
#include "platform/core/trace.h"

namespace tr::test {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps the bytes exact, which the comparisons of damaged files rely on. A file that
// cannot be opened reads as an empty string, not as an error.
std::string readAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The unnamed stream closes at the end of the statement, so the bytes are in the file before the
// caller goes on. It does not create folders; the parent must exist.
void writeAll(const fs::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

// A scratch data folder and a store factory; each store gets its own log, as a fresh game run.
struct SettingsFixture : ::testing::Test {
  fs::path root;
  // Lies below root and does not exist until a store or a test creates it. Tests may point it
  // elsewhere under root, since TearDown removes the whole of root.
  fs::path dir;
  Time time;
  Trace trace{time};

  void SetUp() override {
    // mkdtemp writes the final name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/settings_test.XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    root = tmpl;
    dir = root / "data";
  }
  // The mode is restored before the removal because a test may leave the folder at 0500, and then
  // its entries could not be deleted.
  void TearDown() override {
    ::chmod(dir.c_str(), 0700);
    fs::remove_all(root);
  }

  // One game run. The log is declared before the store because the store is built with it and must
  // be destroyed first. Destroying the Run ends the game, so tests close a scope or reset the
  // pointer before they open the folder for play again.
  struct Run {
    Log log;
    SettingsStore store;
    explicit Run(Trace& t) : log(t), store(t, log) {}
  };
  using Opened = SettingsStore::Opened;
  // A mismatch with the expected result is only recorded, and the run is still returned. A bare
  // start() whose result is dropped is a complete run: the store opens and is destroyed within
  // that statement.
  std::unique_ptr<Run> start(Opened expected = Opened::Ready,
                             SettingsStore::Access access = SettingsStore::Access::Play) {
    auto run = std::make_unique<Run>(trace);
    run->log.setWarningEcho(false);
    EXPECT_EQ(run->store.open(dir, access), expected);
    return run;
  }
  // What a reader sees while a game holds the folder.
  std::unique_ptr<Run> peek() { return start(Opened::Ready, SettingsStore::Access::Read); }
  // Lines the store logged that start with "settings:".
  static size_t settingsLines(const Log& log) {
    // Adding a bool counts one for each match. Tests compare this number to prove that a problem
    // is reported once and that a good file is reported not at all.
    size_t n = 0;
    for (const auto& l : log.recent()) n += l.starts_with("settings:");
    return n;
  }
  // Finds set-aside copies of both the main file and the backup. Directory order is unspecified,
  // hence the sort; it is by text, so "damaged-10" would come before "damaged-2", and the tests
  // stay with one-digit numbers.
  std::vector<std::string> damagedFiles() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) {
      std::string name = e.path().filename().string();
      if (name.find(".damaged-") != std::string::npos) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST_F(SettingsFixture, ValuesSurviveARestartAndOddKeysRoundTrip) {
  // Covers both ends of the int range and keys that could upset the format: its own '=' and '%',
  // line breaks, an empty key, a key that looks like the checksum line, and bytes outside ASCII.
  const std::vector<std::pair<std::string, int>> entries = {
      {"Level", 7},         {"Object Type", 2}, {"Coins", 2147483647},  {"1st", -1},
      {"2nd", -2147483648}, {"a=b%c", 3},       {"line\nbreak\r\t", 4}, {"", 5},
      {"crc32 x", 6},       {"caf\xc3\xa9", 8}};
  {
    auto run = start();
    EXPECT_FALSE(run->store.dirty());
    for (const auto& [k, v] : entries) run->store.setInt(k, v);
    EXPECT_TRUE(run->store.dirty());
    EXPECT_TRUE(run->store.save());
    EXPECT_FALSE(run->store.dirty());
    EXPECT_EQ(settingsLines(run->log), 0u);
  }
  auto again = start();
  // The size is compared as well as the values, so a key split or added on the way through the
  // file would show.
  EXPECT_EQ(again->store.all().size(), entries.size());
  for (const auto& [k, v] : entries) EXPECT_EQ(again->store.find(k), v) << k;
  EXPECT_EQ(again->store.getInt("Absent", 42), 42);
  EXPECT_EQ(settingsLines(again->log), 0u);

  // Human-readable text with a header and a checksum line.
  std::string text = readAll(again->store.filePath());
  // The searches start with a line break so that they match whole lines. In "a=b%c" the '='
  // becomes %3D and the '%' becomes %25, while the space in "Object Type" stays as it is.
  EXPECT_TRUE(text.starts_with("throwrun-settings 1\n")) << text;
  EXPECT_NE(text.find("\nObject Type=2\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\na%3Db%25c=3\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\ncrc32 "), std::string::npos) << text;
}

// A file written by hand to the documented format, so a change of format cannot go unnoticed.
TEST_F(SettingsFixture, ReadsTheDocumentedFormat) {
  fs::create_directories(dir);
  // The checksum belongs to exactly these bytes; after an edit to the text the file would count as
  // damaged until the sum is worked out again.
  writeAll(dir / "settings.dat",
           "throwrun-settings 1\nCoins=101\nObject Type=1\nodd%3Dkey=5\ncrc32 61a5c988\n");
  auto run = start();
  EXPECT_EQ(run->store.all(), (std::map<std::string, int, std::less<>>{
                                  {"Coins", 101}, {"Object Type", 1}, {"odd=key", 5}}));
  EXPECT_EQ(settingsLines(run->log), 0u);
}

TEST_F(SettingsFixture, FolderIsCreatedPrivateAndMissingFileIsEmpty) {
  // Three levels are missing here, so opening has to create the parents too.
  dir = root / "a" / "b" / "throwrun";
  auto run = start();
  struct stat st {};
  ASSERT_EQ(::stat(dir.c_str(), &st), 0);
  // The mask leaves only the permission bits; 0700 means the owner alone can enter.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_TRUE(run->store.all().empty());
  EXPECT_TRUE(run->store.persistent());
  EXPECT_EQ(settingsLines(run->log), 0u);
  // Nothing changed, so nothing is written.
  EXPECT_TRUE(run->store.save());
  EXPECT_FALSE(fs::exists(run->store.filePath()));
}

TEST_F(SettingsFixture, DeleteAndResetPersist) {
  {
    auto run = start();
    run->store.setInt("Coins", 5);
    run->store.setInt("Level", 2);
    run->store.save();
    // The key has already been saved, so this also checks that a removal alone counts as a change
    // worth writing.
    run->store.deleteKey("Coins");
    run->store.save();
  }
  {
    auto run = start();
    EXPECT_FALSE(run->store.hasKey("Coins"));
    EXPECT_EQ(run->store.find("Level"), 2);
    run->store.deleteAll();
    run->store.save();
  }
  // No values and no log line together tell an empty but valid file from a damaged one, which
  // would also have left a message.
  auto run = start();
  EXPECT_TRUE(run->store.all().empty());
  EXPECT_EQ(settingsLines(run->log), 0u);  // an empty store is still a valid file
}

// Each entry damages settings.dat after two good saves (Coins 1, then Coins 2), so the backup
// holds Coins 1 and the damaged main file must be kept aside untouched.
struct Damage {
  const char* name;
  // A plain function pointer, so the cases below can only use lambdas without captures. It gets
  // the bytes of the good file and returns those to put in its place.
  std::string (*make)(const std::string& good);
  const char* reason;
};

TEST_F(SettingsFixture, DamagedFileIsSetAsideAndTheLastGoodCopyUsed) {
  const Damage cases[] = {
      {"torn", [](const std::string& g) { return g.substr(0, g.size() / 2); }, "cut short"},
      {"torn at line end", [](const std::string& g) { return g.substr(0, g.find('\n', 20) + 1); },
       "checksum"},
      {"garbage",
       [](const std::string&) {
         return std::string(
             "\x7f"
             "ELF\x01\x02 junk\n");
       },
       "no header"},
      {"empty", [](const std::string&) { return std::string(); }, "empty"},
      {"flipped digit",
       [](const std::string& g) {
         std::string s = g;
         s[s.find("Coins=2") + 6] = '9';
         return s;
       },
       "checksum"},
      {"future version",
       [](const std::string& g) { return "throwrun-settings 9" + g.substr(g.find('\n')); },
       "version"},
  };
  for (const Damage& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir);
    {
      auto run = start();
      run->store.setInt("Coins", 1);
      run->store.setInt("Level", 4);
      ASSERT_TRUE(run->store.save());
      run->store.setInt("Coins", 2);
      ASSERT_TRUE(run->store.save());
    }
    const fs::path main = dir / "settings.dat";
    const std::string damaged = c.make(readAll(main));
    writeAll(main, damaged);

    // The backup is as new as the file was: nothing saved is lost.
    auto run = start();
    EXPECT_EQ(run->store.find("Coins"), 2);
    EXPECT_EQ(run->store.find("Level"), 4);
    ASSERT_EQ(settingsLines(run->log), 1u);
    const std::string& line = run->log.recent().back();
    EXPECT_NE(line.find("damaged"), std::string::npos) << line;
    EXPECT_NE(line.find(c.reason), std::string::npos) << line;
    EXPECT_NE(line.find("settings.dat.damaged-1"), std::string::npos) << line;
    EXPECT_NE(line.find("last good copy"), std::string::npos) << line;
    ASSERT_EQ(damagedFiles(), std::vector<std::string>{"settings.dat.damaged-1"});
    EXPECT_EQ(readAll(dir / "settings.dat.damaged-1"), damaged);

    // The recovered values go back into the main file at the next flush, which then reads clean.
    EXPECT_TRUE(run->store.dirty());
    EXPECT_TRUE(run->store.save());
    EXPECT_EQ(settingsLines(run->log), 1u);
    auto after = peek();
    EXPECT_EQ(after->store.find("Coins"), 2);
    EXPECT_EQ(settingsLines(after->log), 0u);
  }
}

// Each save reaches both files, the file first: damage to either one alone loses no save, and a
// save cut short between them leaves the file new and the backup one save behind.
TEST_F(SettingsFixture, EitherCopyAloneHoldsTheNewestSave) {
  for (const char* damaged : {"settings.dat", "settings.dat.bak"}) {
    SCOPED_TRACE(damaged);
    fs::remove_all(dir);
    {
      auto run = start();
      for (int coins : {120, 198, 520}) {
        run->store.setInt("Coins", coins);
        run->store.setInt("Level", coins / 100);
        ASSERT_TRUE(run->store.save());
      }
    }
    EXPECT_EQ(readAll(dir / "settings.dat"), readAll(dir / "settings.dat.bak"));
    writeAll(dir / damaged, "junk");
    auto run = start();
    EXPECT_EQ(run->store.find("Coins"), 520);
    EXPECT_EQ(run->store.find("Level"), 5);
  }
}

TEST_F(SettingsFixture, SetAsideNeverOverwritesAnEarlierDamagedFile) {
  {
    auto run = start();
    run->store.setInt("Coins", 3);
    run->store.save();
  }
  // Takes the first free name in advance, so the new garbage has to move on to number 2.
  writeAll(dir / "settings.dat.damaged-1", "older damage");
  writeAll(dir / "settings.dat", "garbage one");
  start();
  EXPECT_EQ(damagedFiles(),
            (std::vector<std::string>{"settings.dat.damaged-1", "settings.dat.damaged-2"}));
  EXPECT_EQ(readAll(dir / "settings.dat.damaged-1"), "older damage");
  EXPECT_EQ(readAll(dir / "settings.dat.damaged-2"), "garbage one");
}

TEST_F(SettingsFixture, BothCopiesDamagedStartsEmptyAndKeepsBoth) {
  fs::create_directories(dir);
  writeAll(dir / "settings.dat", "main junk");
  writeAll(dir / "settings.dat.bak", "backup junk");
  auto run = start();
  EXPECT_TRUE(run->store.all().empty());
  // Two damaged files still give a single line. Each copy is numbered under its own name, so both
  // end in "damaged-1".
  ASSERT_EQ(settingsLines(run->log), 1u);
  EXPECT_NE(run->log.recent().back().find("starting empty"), std::string::npos);
  EXPECT_EQ(readAll(dir / "settings.dat.damaged-1"), "main junk");
  EXPECT_EQ(readAll(dir / "settings.dat.bak.damaged-1"), "backup junk");
  // New progress is saved normally afterwards.
  run->store.setInt("Coins", 9);
  EXPECT_TRUE(run->store.save());
  EXPECT_EQ(peek()->store.find("Coins"), 9);
}

TEST_F(SettingsFixture, MissingMainFileFallsBackToTheBackup) {
  {
    auto run = start();
    run->store.setInt("Coins", 1);
    run->store.save();
    run->store.setInt("Coins", 2);
    run->store.save();
  }
  fs::remove(dir / "settings.dat");
  auto run = start();
  EXPECT_EQ(run->store.find("Coins"), 2);
  EXPECT_EQ(settingsLines(run->log), 1u);
}

TEST_F(SettingsFixture, BadValuesInAnOtherwiseValidFileAreDamage) {
  // Files with a correct checksum whose body is still wrong.
  const std::string bodies[] = {
      "Coins=2147483648\n", "Coins=12abc\n",      "Coins=\n",   "Coins\n",
      "Co%4=1\n",           "Coins=1\nCoins=2\n", "Coins= 1\n", "Coins=+1\n"};
  for (const std::string& body : bodies) {
    SCOPED_TRACE(body);
    fs::remove_all(dir);
    fs::create_directories(dir);
    // The checksum is CRC-32 (IEEE) of all bytes before the checksum line.
    std::string text = "throwrun-settings 1\n" + body;
    // Worked out bit by bit here, without the store's own code, so that the sum is right and the
    // body is the only thing left to object to.
    uint32_t c = 0xFFFFFFFFu;
    for (unsigned char b : text) {
      c ^= b;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    }
    // Eight hex digits and the closing null; %08x keeps leading zeros.
    char sum[9];
    std::snprintf(sum, sizeof sum, "%08x", c ^ 0xFFFFFFFFu);
    writeAll(dir / "settings.dat", text + "crc32 " + sum + "\n");
    auto run = start();
    // The file is refused as a whole: even "Coins=1" followed by "Coins=2" leaves no Coins. The
    // folder was emptied, so there is no backup to fall back on.
    EXPECT_FALSE(run->store.hasKey("Coins"));
    EXPECT_EQ(damagedFiles().size(), 1u);
    EXPECT_EQ(settingsLines(run->log), 1u);
  }
}

// A save that fails says what it left: squatting on the file's name (a full folder there makes
// every rename fail, even for root) keeps both copies as they were; on the backup's name the
// file is already new, and the message does not claim otherwise.
TEST_F(SettingsFixture, FailedWriteSaysWhatItKeptReportsOnceAndRetries) {
  for (bool background : {true, false}) {
    for (const char* squatted : {"settings.dat", "settings.dat.bak"}) {
      SCOPED_TRACE(std::string(background ? "background writes, " : "writes at once, ") + squatted);
      fs::remove_all(dir);
      {
        auto run = start();
        run->store.setInt("Coins", 10);
        ASSERT_TRUE(run->store.save());
      }
      const std::string before = readAll(dir / "settings.dat");
      auto run = std::make_unique<Run>(trace);
      run->log.setWarningEcho(false);
      run->store.setBackgroundWrites(background);
      ASSERT_EQ(run->store.open(dir), Opened::Ready);
      const bool fileSquatted = squatted == std::string("settings.dat");
      fs::remove(dir / squatted);
      fs::create_directories(dir / squatted / "x");
      for (int frame = 0; frame < 5; ++frame) {
        run->store.setInt("Coins", 11 + frame);
        run->store.flush();
      }
      EXPECT_FALSE(run->store.save());
      EXPECT_TRUE(run->store.unsaved());
      ASSERT_EQ(settingsLines(run->log), 1u);
      const std::string& line = run->log.recent().back();
      EXPECT_NE(line.find("could not save"), std::string::npos) << line;
      EXPECT_EQ(line.find("the previous file is kept") != std::string::npos, fileSquatted) << line;
      if (fileSquatted) EXPECT_EQ(readAll(dir / "settings.dat.bak"), before);
      else EXPECT_EQ(peek()->store.find("Coins"), 15);
      // No temporary file is left behind by the failed saves.
      for (const auto& e : fs::directory_iterator(dir))
        EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();

      fs::remove_all(dir / squatted);
      EXPECT_TRUE(run->store.save());
      EXPECT_FALSE(run->store.unsaved());
      EXPECT_EQ(settingsLines(run->log), 2u);
      EXPECT_NE(run->log.recent().back().find("saved"), std::string::npos);
      EXPECT_EQ(peek()->store.find("Coins"), 15);
      EXPECT_EQ(readAll(dir / "settings.dat"), readAll(dir / "settings.dat.bak"));
    }
  }
}

TEST_F(SettingsFixture, ReadOnlyFolderFailsTheWriteAndKeepsTheFile) {
  {
    auto run = start();
    run->store.setInt("Coins", 10);
    ASSERT_TRUE(run->store.save());
  }
  const std::string before = readAll(dir / "settings.dat");
  auto run = start();
  ::chmod(dir.c_str(), 0500);
  // Mode 0500 lets the owner list and enter the folder but create nothing in it. Root passes this
  // check regardless, and the saves below would then succeed, so the test is skipped.
  if (::access(dir.c_str(), W_OK) == 0) GTEST_SKIP() << "running with rights that ignore modes";
  run->store.setInt("Coins", 11);
  EXPECT_FALSE(run->store.save());
  run->store.setInt("Coins", 12);
  EXPECT_FALSE(run->store.save());
  EXPECT_EQ(settingsLines(run->log), 1u);
  EXPECT_EQ(readAll(dir / "settings.dat"), before);
  ::chmod(dir.c_str(), 0700);
  EXPECT_TRUE(run->store.save());
  // 12 is the newest value; 11 was replaced in memory before a write could succeed.
  EXPECT_EQ(peek()->store.find("Coins"), 12);
}

TEST_F(SettingsFixture, FolderThatCannotBeMadeFailsAndLeavesNothingBehind) {
  fs::create_directories(root);
  writeAll(root / "file", "x");
  // The parent is a regular file, so no folder can be made below it.
  dir = root / "file" / "throwrun";
  auto run = start(Opened::Failed);
  EXPECT_FALSE(run->store.persistent());
  EXPECT_EQ(settingsLines(run->log), 1u);
  // A store that failed to open still works in memory for the rest of the run.
  run->store.setInt("Coins", 3);
  EXPECT_EQ(run->store.find("Coins"), 3);

  // A path too long for the file system: the folders made before the failure are gone again.
  std::string deep = (root / "deep").string();
  while (deep.size() < 5000) deep += "/abcdefghijklmnopqrstuvwxyz";
  // Each name in the path is short, so folders can be made one by one until the whole path grows
  // too long. Opening then has to remove those it made.
  dir = deep;
  start(Opened::Failed);
  EXPECT_FALSE(fs::exists(root / "deep"));
}

TEST_F(SettingsFixture, ASaveNeverGrowsTheFileBeyondWhatLoadingAccepts) {
  auto run = start();
  const std::string big(120000, 'k');
  int stored = 0;
  // Bounded: a store that never refused would take keys until memory ran out.
  while (stored < 200 && run->store.setInt(big + std::to_string(stored), stored)) ++stored;
  ASSERT_LT(stored, 200) << "the store took 200 keys of 120 kB without refusing one";
  EXPECT_GT(stored, 30);
  EXPECT_EQ(settingsLines(run->log), 1u);
  EXPECT_NE(run->log.recent().back().find("cannot store"), std::string::npos);
  // A changed value of a stored key still fits; a small new key may too.
  EXPECT_TRUE(run->store.setInt(big + "0", 123456789));
  ASSERT_TRUE(run->store.save());
  EXPECT_LE(fs::file_size(run->store.filePath()), kMaxSettingsFileBytes);
  run.reset();
  auto again = start();
  EXPECT_EQ(again->store.all().size(), static_cast<size_t>(stored));
  EXPECT_EQ(again->store.find(big + "0"), 123456789);
  EXPECT_EQ(settingsLines(again->log), 0u);
}

TEST_F(SettingsFixture, OnlyTheNewestDamagedCopiesAreKept) {
  fs::create_directories(dir);
  // Each round opens one garbage file and sets it aside under the next number. Numbers freed by
  // dropping old copies are not used again: after number 1 is gone, round 5 still has to take 5.
  for (int n = 1; n <= 6; ++n) {
    writeAll(dir / "settings.dat", "damage " + std::to_string(n));
    start();
  }
  EXPECT_EQ(damagedFiles(),
            (std::vector<std::string>{"settings.dat.damaged-4", "settings.dat.damaged-5",
                                      "settings.dat.damaged-6"}));
  EXPECT_EQ(readAll(dir / "settings.dat.damaged-6"), "damage 6");
}

// Frames change the store faster than the disk takes it: the writer skips to the newest
// snapshot, so a reader never sees a torn file or one older than it saw before, and save()
// leaves the last value on the disk.
TEST_F(SettingsFixture, TheWriterAlwaysMovesToTheNewestSnapshot) {
  auto run = start();
  std::atomic<bool> done = false;
  // Plain ints are enough: only the reader thread writes them, and the test looks at them after
  // join().
  int torn = 0, backwards = 0, reads = 0;
  std::thread reader([&] {
    int last = -1;
    // One more read once the writer is done: under load this thread may first run only then.
    for (bool lastPass = false; !lastPass;) {
      // The flag is read before the file. Once it is true the final save has finished, so this
      // last pass is sure to find a complete file.
      lastPass = done;
      ReadFile f = readSmallFile(dir / "settings.dat", kMaxSettingsFileBytes);
      // Expected until the first write lands, so it does not count as torn.
      if (f.status == ReadFile::Missing) continue;
      SettingsValues values;
      // parseSettings gives a true value when it finds a problem.
      if (f.status != ReadFile::Good || parseSettings(f.bytes, values)) {
        ++torn;
        continue;
      }
      ++reads;
      // at() would throw without the key, but Coins is set before the first flush, so each
      // snapshot has it.
      int coins = values.at("Coins");
      if (coins < last) ++backwards;
      last = coins;
    }
  });
  for (int i = 0; i < 3000; ++i) {
    run->store.setInt("Coins", i);
    run->store.flush();
  }
  EXPECT_TRUE(run->store.save());
  done = true;
  reader.join();
  EXPECT_EQ(torn, 0);
  EXPECT_EQ(backwards, 0);
  EXPECT_GT(reads, 0);
  run.reset();
  EXPECT_EQ(start()->store.find("Coins"), 2999);
}

// The folder of a running game removed or renamed: the next save makes it again, locks it and
// says so; every value is in it.
TEST_F(SettingsFixture, AFolderRemovedDuringAGameIsMadeAgainAndLocked) {
  for (bool renamed : {false, true}) {
    SCOPED_TRACE(renamed ? "renamed" : "removed");
    fs::remove_all(root / "moved");
    fs::remove_all(dir);
    auto run = start();
    run->store.setInt("Coins", 1);
    ASSERT_TRUE(run->store.save());
    if (renamed) fs::rename(dir, root / "moved");
    else fs::remove_all(dir);
    run->store.setInt("Level", 2);
    EXPECT_TRUE(run->store.save());
    ASSERT_EQ(settingsLines(run->log), 1u);
    EXPECT_NE(run->log.recent().back().find("made it again"), std::string::npos)
        << run->log.recent().back();
    EXPECT_EQ(peek()->store.find("Coins"), 1);
    EXPECT_EQ(peek()->store.find("Level"), 2);
    // Held again: a second game is refused.
    FolderLock second;
    std::string error;
    EXPECT_EQ(second.acquire(dir, std::chrono::milliseconds(0), error), FolderLock::Result::Busy);
  }
}

// Removed and made again by someone else, who now holds it (a second game let in): the first
// game writes nothing into it, says so truly, and keeps its progress.
TEST_F(SettingsFixture, AFolderMadeAgainAndHeldByAnotherIsNeverWrittenInto) {
  // Written at once, every flush is a write that finds the folder held, not only the first.
  for (bool background : {false, true}) {
    SCOPED_TRACE(background ? "background writes" : "writes at once");
    fs::remove_all(dir);
    auto run = std::make_unique<Run>(trace);
    run->log.setWarningEcho(false);
    run->store.setBackgroundWrites(background);
    ASSERT_EQ(run->store.open(dir), Opened::Ready);
    run->store.setInt("Coins", 1);
    ASSERT_TRUE(run->store.save());
    fs::remove_all(dir);
    fs::create_directories(dir);
    FolderLock other;
    std::string error;
    ASSERT_EQ(other.acquire(dir, std::chrono::milliseconds(0), error), FolderLock::Result::Locked);
    for (int frame = 0; frame < 3; ++frame) {
      run->store.setInt("Coins", 2 + frame);
      run->store.flush();
    }
    EXPECT_FALSE(run->store.save());
    EXPECT_TRUE(fs::is_empty(dir));
    ASSERT_EQ(settingsLines(run->log), 1u);
    const std::string& line = run->log.recent().back();
    EXPECT_NE(line.find("another program holds the new one"), std::string::npos) << line;
    EXPECT_EQ(line.find("the previous file is kept"), std::string::npos) << line;
    EXPECT_EQ(run->store.find("Coins"), 4);
    // Once the other lets go, the game takes the folder and saves.
    other.release();
    run->store.setInt("Coins", 5);
    EXPECT_TRUE(run->store.save());
    EXPECT_EQ(peek()->store.find("Coins"), 5);
  }
}

// A scene load hands the level's progress to the writer and goes on: the frame does not wait for
// the disk. The next snapshot queues behind the one in flight, and both reach the file in order.
TEST_F(SettingsFixture, ASceneLoadDoesNotWaitForTheDisk) {
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::atomic<bool> heldTooLong = false;
  Engine engine;
  engine.settings().setWriteGate([released, &heldTooLong] {
    if (released.wait_for(std::chrono::seconds(3)) == std::future_status::timeout)
      heldTooLong = true;
  });
  ASSERT_EQ(engine.settings().open(dir), Opened::Ready);
  engine.addScene("Level", [](Scene&) {});
  engine.loadScene(0);
  engine.runFrame(1.f / 60);
  engine.settings().setInt("Level", 2);
  engine.loadScene(0);
  engine.runFrame(1.f / 60);  // the load: its write is held in flight
  engine.settings().setInt("Level", 3);
  engine.runFrame(1.f / 60);
  EXPECT_FALSE(heldTooLong) << "a frame waited for the write";
  release.set_value();
  EXPECT_TRUE(engine.settings().save());
  EXPECT_EQ(peek()->store.find("Level"), 3);
  EXPECT_EQ(readAll(dir / "settings.dat"), readAll(dir / "settings.dat.bak"));
}

// Without the lock (a file system that has none) two writers still never replace each other's
// temporary file: every replace works and the file is always one whole version.
TEST_F(SettingsFixture, TwoWritersWithoutTheLockNeverTearTheFile) {
  fs::create_directories(dir);
  auto writer = [&](int id, int& failures) {
    DurableFile file;
    file.bind(dir / "settings.dat");
    std::string bytes, error, note;
    DurableFile::Outcome outcome{};
    for (int i = 0; i < 100; ++i) {
      serializeSettings({{"Writer", id}, {"Coins", i}}, bytes);
      if (!file.replace(bytes, error, outcome, note)) ++failures;
      SettingsValues seen;
      ReadFile now = readSmallFile(dir / "settings.dat", kMaxSettingsFileBytes);
      if (now.status != ReadFile::Good || parseSettings(now.bytes, seen)) ++failures;
    }
  };
  int failuresA = 0, failuresB = 0;
  std::thread a(writer, 1, std::ref(failuresA)), b(writer, 2, std::ref(failuresB));
  a.join();
  b.join();
  EXPECT_EQ(failuresA + failuresB, 0);
  EXPECT_EQ(peek()->store.find("Coins"), 99);
  for (const auto& e : fs::directory_iterator(dir))
    EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
}

// Sets (or, with nullptr, unsets) environment variables for one scope.
class EnvScope {
 public:
  void set(const char* name, const char* value) {
    const char* old = std::getenv(name);
    // The old value is copied before the change, since setenv may invalidate the pointer from
    // getenv. nullopt marks a variable that was unset, which is not the same as an empty one.
    saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    if (value) ::setenv(name, value, 1);
    else ::unsetenv(name);
  }
  ~EnvScope() {
    // Goes backwards so that a name set twice ends up with its oldest value.
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      if (it->second) ::setenv(it->first.c_str(), it->second->c_str(), 1);
      else ::unsetenv(it->first.c_str());
    }
  }

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST(DataFolder, FollowsTheXdgRules) {
  struct Case {
    const char* xdg;
    const char* home;
    const char* expected;  // nullptr: the password database's home
  };
  const passwd* pw = ::getpwuid(::getuid());
  const fs::path fromPasswd = pw && pw->pw_dir && *pw->pw_dir == '/'
                                  ? fs::path(pw->pw_dir) / ".local/share/throwrun"
                                  : fs::path();
  // XDG_DATA_HOME wins when it is an absolute path; empty or relative counts as unset. HOME is
  // held to the same rule before the password database is asked.
  const Case cases[] = {
      {"/x/data", "/home/p", "/x/data/throwrun"},
      {nullptr, "/home/p", "/home/p/.local/share/throwrun"},
      {"", "/home/p", "/home/p/.local/share/throwrun"},
      {"relative/data", "/home/p", "/home/p/.local/share/throwrun"},
      {"/x/data", nullptr, "/x/data/throwrun"},
      {nullptr, nullptr, nullptr},
      {"", "", nullptr},
      {nullptr, "relative", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("XDG_DATA_HOME=") + (c.xdg ? c.xdg : "(unset)") +
                 " HOME=" + (c.home ? c.home : "(unset)"));
    // Made inside the loop, so each case puts the real environment back before the next one.
    EnvScope env;
    env.set("XDG_DATA_HOME", c.xdg);
    env.set("HOME", c.home);
    EXPECT_EQ(defaultDataFolder(), c.expected ? fs::path(c.expected) : fromPasswd);
  }
}

TEST(NumberText, OneStrictRule) {
  EXPECT_EQ(parseWholeNumber<uint64_t>("18446744073709551615"), UINT64_MAX);
  EXPECT_EQ(parseWholeNumber<int>("-7"), -7);
  for (const char* bad : {"18446744073709551616", "100000000000000000000000", "-1", "+1", " 1",
                          "1 ", "0x10", "1e3", "", "-"})
    EXPECT_EQ(parseWholeNumber<uint64_t>(bad), std::nullopt) << bad;
  EXPECT_EQ(parseDecimal("0.25"), 0.25);
  EXPECT_EQ(parseDecimal("-2"), -2.0);
  EXPECT_EQ(parseDecimal(".5"), 0.5);
  EXPECT_EQ(parseDecimal("1."), 1.0);
  for (const char* bad :
       {"nan", "inf", "-inf", "1e-1", "+0.5", " 0.5", "0.5 ", "0x1", ".", "-", "", "1.2.3", "1,5"})
    EXPECT_EQ(parseDecimal(bad), std::nullopt) << bad;
  // Closer to 0 than a double holds is that number, near enough; too large for one is not.
  const std::string zeros(400, '0');
  const std::optional<double> tiny = parseDecimal("0." + zeros + "1");
  ASSERT_TRUE(tiny);
  EXPECT_LT(std::fabs(*tiny), 1e-300);
  EXPECT_EQ(parseDecimal("1" + zeros), std::nullopt);
}

TEST(SettingsText, ValueParsingIsStrict) {
  EXPECT_EQ(parseSettingValue("0"), 0);
  // Both limits are accepted, and the values one step outside them are in the refused list below.
  EXPECT_EQ(parseSettingValue("-2147483648"), -2147483648);
  EXPECT_EQ(parseSettingValue("2147483647"), 2147483647);
  for (const char* bad :
       {"", "-", "+1", " 1", "1 ", "2147483648", "-2147483649", "1.5", "0x10", "ten"})
    EXPECT_EQ(parseSettingValue(bad), std::nullopt) << bad;
  // An escape needs two hex digits after the '%'; anything else fails the whole key.
  for (const char* bad : {"%", "%4", "%G0", "a%zz"})
    EXPECT_EQ(unescapeSettingsKey(bad), std::nullopt) << bad;
}

}  // namespace
}  // namespace tr::test
