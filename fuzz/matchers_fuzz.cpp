// The plain-text matchers of the search on any row and text. The input is the text, a NUL, then
// the row (all the rest, NUL bytes included, as rows reach the matchers).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "search/search.h"

namespace {

void Require(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "fuzz_matchers: %s\n", what);
    std::abort();
  }
}

unsigned char Fold(unsigned char c) { return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c - 'A' + 'a') : c; }

// The first place where the text stands in the row, ASCII letters compared without case.
const char* ReferenceNoCase(const std::string& row, const std::string& text) {
  if (text.empty()) return nullptr;
  for (size_t at = 0; at + text.size() <= row.size(); ++at) {
    size_t i = 0;
    while (i < text.size() &&
           Fold(static_cast<unsigned char>(row[at + i])) == Fold(static_cast<unsigned char>(text[i])))
      ++i;
    if (i == text.size()) return row.c_str() + at;
  }
  return nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size) {
  const char* bytes = reinterpret_cast<const char*>(input);
  const size_t textLength = strnlen(bytes, size);
  if (textLength == size) return 0;
  const std::string text(bytes, textLength);
  const std::string row(bytes + textLength + 1, size - textLength - 1);

  const char* exact = FindTextExact(row.data(), row.size(), text.data(), text.size());
  const size_t expected = row.find(text);
  Require(exact == (expected == std::string::npos ? nullptr : row.c_str() + expected),
          "exact match at the wrong place");
  Require(FindTextNoCase(row.data(), row.size(), text.data(), text.size()) == ReferenceNoCase(row, text),
          "case-blind match at the wrong place");
  return 0;
}
