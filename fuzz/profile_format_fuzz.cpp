// The profile file's text from arbitrary bytes: a parse either refuses the text or gives a profile
// that formats to text which parses back to the same profile.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "profile_format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size) {
  using namespace profile_detail;
  std::optional<Profile> parsed = ParseProfile(std::string_view(reinterpret_cast<const char*>(input), size));
  if (!parsed) return 0;
  // Sections without keys are not written, so compare against the profile without them.
  Profile expected;
  for (const auto& [app, section] : *parsed) {
    if (!section.empty()) expected[app] = section;
  }
  std::optional<Profile> again = ParseProfile(FormatProfile(*parsed));
  if (!again || *again != expected) {
    std::fprintf(stderr, "fuzz_profile_format: a parsed profile does not survive formatting\n");
    std::abort();
  }
  return 0;
}
