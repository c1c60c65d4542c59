// The user profile as tests see it: the file under $XDG_CONFIG_HOME (which CTest points at a
// directory of each test's own), read and written whole, and a fresh directory for tests that need
// an empty profile per case.
#pragma once

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

inline std::filesystem::path ProfileDir() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  return std::filesystem::path(config != nullptr ? config : "") / "vidud";
}

inline std::filesystem::path ProfilePath() { return ProfileDir() / "profile"; }

inline std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteText(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// Points XDG_CONFIG_HOME at a new, empty temporary directory for the object's life; at the end the
// directory goes and the variable is as it was.
class TemporaryConfigHome {
 public:
  explicit TemporaryConfigHome(const std::string& tag) {
    if (const char* before = std::getenv("XDG_CONFIG_HOME")) before_ = before;
    std::string pattern = (std::filesystem::temp_directory_path() / ("vidud-" + tag + "-XXXXXX")).string();
    if (mkdtemp(pattern.data()) != nullptr) dir_ = pattern;
    setenv("XDG_CONFIG_HOME", dir_.c_str(), 1);
  }
  ~TemporaryConfigHome() {
    if (before_.empty())
      unsetenv("XDG_CONFIG_HOME");
    else
      setenv("XDG_CONFIG_HOME", before_.c_str(), 1);
    std::error_code ignored;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ignored);
  }
  TemporaryConfigHome(const TemporaryConfigHome&) = delete;
  TemporaryConfigHome& operator=(const TemporaryConfigHome&) = delete;

  // Empty when no directory could be made.
  const std::filesystem::path& Dir() const { return dir_; }

 private:
  std::string before_;
  std::filesystem::path dir_;
};
