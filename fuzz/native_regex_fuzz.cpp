// An expression of an EBCDIC code page over the page's own bytes beside the same expression for
// mapped rows. The input is a byte choosing the page, the expression (UTF-8), a NUL, then the row in
// the page's bytes (up to a NUL, and without LF's byte 0x25: a row of the line-end formats). Where
// the translator writes the expression, both must find the same first hit in the row, or none.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "search/nativeregex.h"
#include "search/needle.h"

namespace {

void Require(bool condition, const char* what, const std::string& expression) {
  if (!condition) {
    std::fprintf(stderr, "fuzz_native_regex: %s: %s\n", what, expression.c_str());
    std::abort();
  }
}

constexpr USHORT kPages[] = {37, 273, 277, 280, 284, 285, 297, 500, 871, 1047, 1140, 1141, 1148};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size) {
  if (size < 2) return 0;
  const CodePage& page = CodePageOf(kPages[input[0] % (sizeof kPages / sizeof kPages[0])]);
  const char* bytes = reinterpret_cast<const char*>(input + 1);
  const size_t rest = size - 1;
  const size_t expressionLength = strnlen(bytes, rest);
  if (expressionLength == rest || expressionLength > 256) return 0;
  const std::string expression(bytes, expressionLength);
  std::string row(bytes + expressionLength + 1, strnlen(bytes + expressionLength + 1, rest - expressionLength - 1));
  if (row.size() > 64 || row.find('\x25') != std::string::npos) return 0;

  bool unseen = false;
  Regex* mapped = CompileForMappedRows(expression.c_str(), page, &unseen);
  if (mapped == nullptr) return 0;
  Regex* own = CompileForOwnBytes(expression.c_str(), page);
  if (own != nullptr) {
    Require(page.NeedsMap(), "no row map", expression);
    const std::array<unsigned char, 256>& map = page.RowMap();
    std::string mappedRow = row;
    for (char& c : mappedRow) c = static_cast<char>(map[static_cast<unsigned char>(c)]);
    const bool mappedHit = RegexExecuteSpan(mapped, mappedRow.data(), mappedRow.size()) != 0;
    const bool ownHit = RegexExecuteSpan(own, row.data(), row.size()) != 0;
    Require(mappedHit == ownHit, "one finds a hit, the other none", expression);
    if (ownHit) {
      Require(mapped->matchStart - mappedRow.data() == own->matchStart - row.data() &&
                  mapped->matchEnd - mappedRow.data() == own->matchEnd - row.data(),
              "the hits differ", expression);
    }
  }
  RegexFree(own);
  RegexFree(mapped);
  return 0;
}
