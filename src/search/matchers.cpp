// The plain-text matchers of the search: simple scans over the bytes of a row, nothing prepared
// beforehand and nothing allocated.
#include <string.h>

#include "search/search.h"

namespace {

// Only the ASCII letters fold: bytes above 127 belong to whatever code page the file is in, and no
// one table of upper and lower case holds for all of them.
inline unsigned char Lower(unsigned char c) { return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + 32) : c; }

}  // namespace

const char* FindTextExact(const char* line, size_t length, const char* text, size_t textLength) {
  if (textLength == 0) return line;
  return static_cast<const char*>(memmem(line, length, text, textLength));
}

const char* FindTextNoCase(const char* line, size_t length, const char* text, size_t textLength) {
  if (textLength == 0 || textLength > length) return nullptr;
  const auto* t = reinterpret_cast<const unsigned char*>(text);
  const auto* row = reinterpret_cast<const unsigned char*>(line);
  const unsigned char* const end = row + (length - textLength) + 1;  // past the last possible start
  // The next place each case of the first letter occurs, found with memchr and kept until passed.
  const unsigned char first[2] = {
      Lower(t[0]),
      static_cast<unsigned char>(Lower(t[0]) >= 'a' && Lower(t[0]) <= 'z' ? Lower(t[0]) - 32 : Lower(t[0]))};
  const int cases = first[0] == first[1] ? 1 : 2;
  const unsigned char* next[2] = {nullptr, nullptr};
  auto find = [end](const unsigned char* from, unsigned char c) {
    return from < end ? static_cast<const unsigned char*>(memchr(from, c, static_cast<size_t>(end - from))) : nullptr;
  };
  for (int k = 0; k < cases; ++k) next[k] = find(row, first[k]);
  for (;;) {
    const unsigned char* p = next[0];
    if (cases == 2 && next[1] != nullptr && (p == nullptr || next[1] < p)) p = next[1];
    if (p == nullptr) return nullptr;
    size_t i = 1;
    while (i < textLength && Lower(p[i]) == Lower(t[i])) ++i;
    if (i == textLength) return reinterpret_cast<const char*>(p);
    for (int k = 0; k < cases; ++k) {
      if (next[k] == p) next[k] = find(p + 1, first[k]);
    }
  }
}
