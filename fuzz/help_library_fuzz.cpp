// The help library's reader on arbitrary bytes: the library text (with and without its first line
// required), inline markup, and the help tables in resource form. A library is refused whole or read
// whole; every link it keeps either names a panel or is listed as dangling.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "help_library.h"

namespace {

void Require(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "fuzz_help_library: %s\n", what);
    std::abort();
  }
}

size_t CountLinks(const std::vector<HelpInline>& pieces, const HelpLibrary& library) {
  size_t unknown = 0;
  for (const HelpInline& piece : pieces) {
    if (piece.kind == HelpInline::Kind::Link && library.Find(piece.target) == nullptr) ++unknown;
  }
  return unknown;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(input), size);
  for (bool requireMagic : {true, false}) {
    HelpParseError error;
    std::optional<HelpLibrary> library = HelpParseLibrary(text, requireMagic, &error);
    if (!library) {
      Require(error.line >= 0 && !error.message.empty(), "a refused library gives no reason");
      continue;
    }
    size_t unknown = 0;
    for (const HelpPanel& panel : library->panels) {
      Require(library->Find(panel.id) != nullptr, "a panel cannot be found by its id");
      for (const HelpBlock& block : panel.blocks)
        unknown += CountLinks(block.text, *library) + CountLinks(block.right, *library);
    }
    Require(HelpDanglingLinks(*library).size() == unknown, "dangling links miscounted");
  }

  std::string error;
  if (!HelpParseInline(text, &error)) Require(!error.empty(), "bad markup gives no reason");

  // The same bytes as the words of a help table and a subtable; the copy has exactly their size.
  std::vector<USHORT> words(size / 2);
  if (!words.empty()) std::memcpy(words.data(), input, words.size() * 2);
  (void)HelpDecodeTable(words.data(), static_cast<ULONG>(words.size()));
  (void)HelpDecodeSubTable(words.data(), static_cast<ULONG>(words.size()));
  return 0;
}
