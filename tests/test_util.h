// Helpers for tests that work on real files.
#ifndef TESTS_TEST_UTIL_H
#define TESTS_TEST_UTIL_H

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "core/string.h"

// A path from a UTF-8 String, as the core layer takes them.
inline std::filesystem::path PathOf(const String& utf8) {
  return std::filesystem::u8path(utf8);
}

// A fresh directory, removed with everything in it at the end of the test.
class TempDir {
 public:
  TempDir() {
    std::random_device random;
    std::filesystem::path base = std::filesystem::temp_directory_path();
    do {
      path_ = base / ("filterconv-test-" + std::to_string(random()));
    } while (!std::filesystem::create_directory(path_));
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  String Path(const String& name) const { return (path_ / PathOf(name)).u8string(); }
  const std::filesystem::path& path() const { return path_; }

  // Names of everything in the directory.
  Vector<String> List() const {
    Vector<String> names;
    for (const auto& e : std::filesystem::directory_iterator(path_))
      names.push_back(e.path().filename().u8string());
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  std::filesystem::path path_;
};

inline void WriteBytes(const String& path, const String& data) {
  std::ofstream(PathOf(path), std::ios::binary) << data;
}

inline String ReadBytes(const String& path) {
  std::ifstream file(PathOf(path), std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

#endif  // TESTS_TEST_UTIL_H
