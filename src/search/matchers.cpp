// The plain-text matchers of the search: simple scans over one NUL-terminated row, nothing prepared
// beforehand and nothing allocated.
#include <cstring>

#include "search/search.h"

namespace {

// Only the ASCII letters fold: bytes above 127 belong to whatever code page the file is in, and no
// one table of upper and lower case holds for all of them.
inline unsigned char Lower(unsigned char c) { return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + 32) : c; }

}  // namespace

const char* FindTextExact(const char* line, const char* text) { return std::strstr(line, text); }

const char* FindTextNoCase(const char* line, const char* text) {
  const size_t m = std::strlen(text);
  if (m == 0) return nullptr;
  const auto* t = reinterpret_cast<const unsigned char*>(text);
  const unsigned char first = Lower(t[0]);
  for (const auto* p = reinterpret_cast<const unsigned char*>(line); *p != 0; ++p) {
    if (Lower(*p) != first) continue;
    size_t i = 1;
    // A NUL in the row differs from every byte of the text, so the row's end stops the comparison.
    while (i < m && Lower(p[i]) == Lower(t[i])) ++i;
    if (i == m) return reinterpret_cast<const char*>(p);
  }
  return nullptr;
}
