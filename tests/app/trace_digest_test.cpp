// The recorded trace of one fixed run: any change of the game's behaviour (what is thrown,
// credited, sounded, shown, stored) changes this digest, so it shows as a failing test that is
// updated on purpose instead of slipping through.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "tests/support/temp_dir.h"

namespace tr::test {
namespace {

// `throwrun sim --levels 3 --seed 5 --choice mixed` (the skill drawn anew each level).
constexpr const char* kRunArgs = "sim --levels 3 --seed 5 --choice mixed";
constexpr uint64_t kRecordedDigest = 0x9b8007119210d6f2ull;

uint64_t fnv1a(const std::string& bytes) {
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : bytes) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

std::string hex(uint64_t v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "0x%016llxull", static_cast<unsigned long long>(v));
  return buf;
}

TEST(TraceDigest, TheFixedRunPlaysAsRecorded) {
  TempDir dir("tr_digest");
  const std::string trace = (dir / "trace.jsonl").string();
  const std::string cmd = std::string("'") + THROWRUN_EXE + "' " + kRunArgs + " --data-dir '" +
                          (dir / "data").string() + "' --cache-dir '" + (dir / "cache").string() +
                          "' --trace '" + trace + "' > /dev/null";
  const int status = std::system(cmd.c_str());
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << cmd;
  std::ifstream in(trace);
  const std::string text(std::istreambuf_iterator<char>(in), {});
  ASSERT_NE(text.find("\"ev\":\"level\""), std::string::npos) << "no level finished";

  EXPECT_EQ(hex(fnv1a(text)), hex(kRecordedDigest))
      << "The trace of `throwrun " << kRunArgs << "` changed.\n"
      << "If the game's behaviour changed on purpose, re-record: set kRecordedDigest in "
         "tests/app/trace_digest_test.cpp to the new value above, in a commit whose message "
         "says why the behaviour changed.\n"
      << "If it did not, compare the traces of both commits: throwrun " << kRunArgs
      << " --trace FILE --data-dir EMPTY_DIR";
}

}  // namespace
}  // namespace tr::test
