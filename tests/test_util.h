// Helpers for tests that work on real files.
#ifndef TESTS_TEST_UTIL_H
#define TESTS_TEST_UTIL_H

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/string.h"

// A fresh directory, removed with everything in it at the end of the test.
class TempDir {
 public:
  TempDir() {
    String pattern = (std::filesystem::temp_directory_path() / "filterconv-test-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data());
  }
  ~TempDir() { std::filesystem::remove_all(path_); }
  String Path(const String& name) const { return (path_ / name).string(); }
  const std::filesystem::path& path() const { return path_; }

  // Names of everything in the directory.
  Vector<String> List() const {
    Vector<String> names;
    for (const auto& e : std::filesystem::directory_iterator(path_))
      names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  std::filesystem::path path_;
};

inline void WriteBytes(const String& path, const String& data) {
  std::ofstream(path, std::ios::binary) << data;
}

inline String ReadBytes(const String& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

#endif  // TESTS_TEST_UTIL_H
