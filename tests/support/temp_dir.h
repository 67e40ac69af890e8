#pragma once
// A folder of a test's own under the system temp folder: a fresh unique name for each use
// (mkdtemp), removed with everything in it when the object goes. Two suites run side by side
// never share one.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace tr::test {

class TempDir {
 public:
  explicit TempDir(const std::string& prefix = "tr_test") {
    std::string tmpl = (std::filesystem::temp_directory_path() / (prefix + "_XXXXXX")).string();
    if (::mkdtemp(tmpl.data())) path_ = tmpl;
    else ADD_FAILURE() << "cannot make a temp folder from " << tmpl;
  }
  ~TempDir() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }
  operator const std::filesystem::path&() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace tr::test
