/*
 * Drives runSettingsCommand in-process against a throwaway folder and checks its exit code, its
 * two output streams and the files it leaves. The fixture turns each call into one line: run
 * passes the arguments and the current folder, then stores what was printed for the checks that
 * follow. The tests cover ordinary use, refused input, and damaged or unwritable storage. Steps
 * within a test build on the files left by earlier steps, so their order matters.
 */
#include "app/settings_command.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <sstream>

namespace tr::test {
namespace {

namespace fs = std::filesystem;

struct SettingsCommand : ::testing::Test {
  fs::path root;
  fs::path dir;
  std::string out, err;

  // mkdtemp fills in the X's in place, so the template has to be a writable array. Only root
  // exists afterwards; dir is left unmade, so the first command of a test meets a missing folder.
  void SetUp() override {
    char tmpl[] = "/tmp/settings_command_test.XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    root = tmpl;
    dir = root / "data";
  }
  void TearDown() override { fs::remove_all(root); }

  // Both streams are new for each call, so out and err hold the last command's text only. dir is
  // read at call time, which lets a test point it elsewhere midway.
  int run(const std::vector<std::string>& args) {
    std::ostringstream o, e;
    int code = runSettingsCommand(args, dir, o, e);
    out = o.str();
    err = e.str();
    return code;
  }
};

TEST_F(SettingsCommand, SetGetListAndReset) {
  EXPECT_EQ(run({"list"}), 0);
  EXPECT_EQ(out, "");

  EXPECT_EQ(run({"set", "Object Type", "2"}), 0);
  EXPECT_EQ(run({"set", "Coins", "2147483647"}), 0);
  EXPECT_EQ(run({"set", "Level", "12"}), 0);
  EXPECT_EQ(run({"set", "Level", "13"}), 0);
  EXPECT_EQ(err, "");

  EXPECT_EQ(run({"get", "Level"}), 0);
  EXPECT_EQ(out, "13\n");
  EXPECT_EQ(run({"list"}), 0);
  // Ordered by key, not by time of setting: Object Type was stored first and comes last. Level
  // appears once, with its second value.
  EXPECT_EQ(out, "Coins=2147483647\nLevel=13\nObject Type=2\n");

  // A mistyped key is told as one.
  EXPECT_EQ(run({"get", "Levle"}), 1);
  EXPECT_EQ(out, "");
  EXPECT_NE(err.find("\"Levle\" is not stored, and is not a key the game uses"), std::string::npos)
      << err;

  EXPECT_EQ(run({"reset"}), 0);
  EXPECT_EQ(run({"list"}), 0);
  EXPECT_EQ(out, "");
  EXPECT_EQ(err, "");  // the reset file is a valid empty store
  // Read straight from the disk, since an empty listing alone would look the same if reset had
  // deleted the file.
  std::ifstream in(dir / "settings.dat");
  std::string header;
  std::getline(in, header);
  EXPECT_EQ(header, "throwrun-settings 1");
}

TEST_F(SettingsCommand, BadUsageChangesNothing) {
  ASSERT_EQ(run({"set", "Coins", "100"}), 0);
  // Numeric cases sit just outside a limit where there is one: 2147483648 is one above the largest
  // 32-bit int, 159 one below the least width, 16385 one above the greatest height.
  const std::vector<std::vector<std::string>> bad = {
      {},
      {"lst"},
      {"get"},
      {"set", "Coins"},
      {"set", "Coins", "lots"},
      {"set", "Coins", "2147483648"},
      {"set", "Coins", "1.5"},
      {"set", "Coins", ""},
      {"list", "extra"},
      {"reset", "now"},
      {"get", "Coins", "Level"},
      {"get", ""},
      {"set", "", "1"},
      {"set", "Level", "-5"},
      {"set", "Level", "0"},
      {"set", "Object Type", "4"},
      {"set", "Object Type", "-1"},
      {"set", "Coins", "-1"},
      {"set", "Sound", "2"},
      {"set", "Window Fullscreen", "-1"},
      {"set", "Window Width", "159"},
      {"set", "Window Height", "16385"},
  };
  for (const auto& args : bad) {
    std::string joined;
    for (const auto& a : args) joined += "[" + a + "]";
    SCOPED_TRACE(joined);
    // 2 means the command was misused; failures of the storage or a key that is not stored give 1.
    EXPECT_EQ(run(args), 2);
    EXPECT_NE(err.find("usage: throwrun settings"), std::string::npos) << err;
    EXPECT_EQ(out, "");
  }
  {
    // Called directly because run passes no options. Allowing new keys still does not allow an
    // empty one.
    std::ostringstream o, e;
    SettingsCommandOptions anyKey;
    anyKey.newKey = true;
    EXPECT_EQ(runSettingsCommand({"set", "", "1"}, dir, o, e, anyKey), 2);
    EXPECT_NE(e.str().find("KEY must not be empty"), std::string::npos) << e.str();
  }
  EXPECT_EQ(run({"set", "Level", "-5"}), 2);
  EXPECT_NE(err.find("\"Level\" (the level number shown) takes 1 or more, not -5"),
            std::string::npos)
      << err;
  // The ends of each range are taken.
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"set", "Level", "1"},
                                             {"set", "Object Type", "0"},
                                             {"set", "Object Type", "3"},
                                             {"set", "Coins", "0"},
                                             {"set", "Vibration", "0"},
                                             {"set", "Window Width", "160"},
                                             {"set", "Window Height", "16384"},
                                             {"set", "1st", "-1"}})
    EXPECT_EQ(run(args), 0) << args[1] << " " << args[2] << ": " << err;
  // The range checks above left Coins at 0, so 100 is stored again to show that the refused "ten"
  // leaves it alone.
  ASSERT_EQ(run({"set", "Coins", "100"}), 0);
  EXPECT_EQ(run({"set", "Coins", "ten"}), 2);
  EXPECT_NE(err.find("whole number"), std::string::npos) << err;
  EXPECT_EQ(run({"get", "Coins"}), 0);
  EXPECT_EQ(out, "100\n");
}

TEST_F(SettingsCommand, ReportsDamageAndFailedSaves) {
  ASSERT_EQ(run({"set", "Coins", "7"}), 0);
  // Two different values tell the copies apart: the 8 read back below shows the backup holds the
  // latest save, not the one before it.
  ASSERT_EQ(run({"set", "Coins", "8"}), 0);
  std::ofstream(dir / "settings.dat", std::ios::trunc) << "throwrun-settings 1\nCoi";
  // Reading reports the damage and uses the backup (as new as the file was), but leaves the
  // files as they are.
  EXPECT_EQ(run({"get", "Coins"}), 0);
  EXPECT_EQ(out, "8\n");
  EXPECT_NE(err.find("damaged"), std::string::npos) << err;
  EXPECT_FALSE(fs::exists(dir / "settings.dat.damaged-1"));
  // Storing the value already in effect still writes, and this first write is what sets the
  // damaged file aside.
  ASSERT_EQ(run({"set", "Coins", "8"}), 0);
  EXPECT_TRUE(fs::exists(dir / "settings.dat.damaged-1"));

  // A full folder at the backup's name blocks the backup's update, even when running as root:
  // the file itself has the change, and the command does not say otherwise.
  fs::remove(dir / "settings.dat.bak");
  fs::create_directories(dir / "settings.dat.bak" / "x");
  EXPECT_EQ(run({"set", "Coins", "9"}), 1);
  EXPECT_NE(err.find("could not save"), std::string::npos) << err;
  EXPECT_EQ(err.find("nothing was changed"), std::string::npos) << err;
  EXPECT_NE(err.find("not yet safely on the disk"), std::string::npos) << err;
  fs::remove_all(dir / "settings.dat.bak");
  // With the backup gone, the 9 can only come from the main file.
  EXPECT_EQ(run({"get", "Coins"}), 0);
  EXPECT_EQ(out, "9\n");

  std::ofstream(root / "file") << "x";
  // A path below a regular file can never be a folder, so even list fails here, unlike on a folder
  // that is merely missing.
  dir = root / "file" / "throwrun";
  EXPECT_EQ(run({"list"}), 1);
  EXPECT_NE(err.find("cannot"), std::string::npos) << err;
  dir.clear();
  EXPECT_EQ(run({"list"}), 1);
  EXPECT_NE(err.find("--data-dir"), std::string::npos) << err;
}

}  // namespace
}  // namespace tr::test
