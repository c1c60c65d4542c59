// The rules for names from the command line, the file dialog and drops: making a name absolute,
// appending a directory's pattern, telling a pattern from a name. The input is one name (up to its
// first NUL); relative names are taken against the working directory the fuzzer runs in.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "open/choosefile.h"

namespace {

void Require(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "fuzz_names: %s\n", what);
    std::abort();
  }
}

constexpr char kFill = '\x5A';

bool Untouched(const char* buffer) {
  for (int i = 0; i < CCHMAXPATH; ++i)
    if (buffer[i] != kFill) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size) {
  const std::string name(reinterpret_cast<const char*>(input), strnlen(reinterpret_cast<const char*>(input), size));

  Require((HasWildCard(name.c_str()) == TRUE) == (name.find_first_of("*?") != std::string::npos), "wild card test");

  char full[CCHMAXPATH];
  std::memset(full, kFill, sizeof full);
  if (MakeAbsoluteName(name.c_str(), full)) {
    const size_t length = strnlen(full, CCHMAXPATH);
    Require(length < CCHMAXPATH, "an absolute name without its NUL inside the buffer");
    const std::string result(full, length);
    Require(result.front() == '/', "not absolute");
    Require(result == "/" || result.back() != '/', "a trailing slash");
    Require(result.find("//") == std::string::npos, "an empty part");
    for (const char* part : {"/./", "/../"})
      Require((result + "/").find(part) == std::string::npos, "a . or .. part left");
    char again[CCHMAXPATH];
    Require(MakeAbsoluteName(result.c_str(), again) && result == again, "not already clean");
  } else {
    Require(Untouched(full), "a refused name changed the buffer");
  }

  if (name.size() < CCHMAXPATH) {
    char pattern[CCHMAXPATH];
    std::memset(pattern, kFill, sizeof pattern);
    std::memcpy(pattern, name.c_str(), name.size() + 1);
    if (AppendDirectoryPattern(pattern)) {
      const std::string result(pattern, strnlen(pattern, CCHMAXPATH));
      Require(result.size() < CCHMAXPATH, "a pattern without its NUL inside the buffer");
      const bool slash = !name.empty() && name.back() == '/';
      Require(result == name + (slash ? "*" : "/*"), "the wrong pattern");
    } else {
      Require(name.size() + 2 >= CCHMAXPATH, "a pattern that fits was refused");
      Require(std::memcmp(pattern, name.c_str(), name.size() + 1) == 0, "a refused pattern changed the name");
    }
  }
  return 0;
}
