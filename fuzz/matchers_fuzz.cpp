// The plain-text matchers of the search on any row and text. The input is the text, a NUL, then
// the row (all the rest, NUL bytes included, as rows reach the matchers). The row is also read as
// UTF-16 in both byte orders, as the search turns such rows into UTF-8: well formed, each place of
// the UTF-8 leading back to a place of the row in order, and well-formed UTF-16 coming back whole.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "search/needle.h"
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

// The code points of UTF-8 text; false when it is not well formed.
bool DecodeUtf8(const std::string& text, std::u32string* out) {
  for (size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    const size_t n = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
    if (n == 0 || i + n > text.size()) return false;
    char32_t c = n == 1 ? b : b & (0x7F >> n);
    for (size_t k = 1; k < n; ++k) {
      const auto t = static_cast<unsigned char>(text[i + k]);
      if ((t & 0xC0) != 0x80) return false;
      c = c << 6 | (t & 0x3F);
    }
    const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < least[n] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
    out->push_back(c);
    i += n;
  }
  return true;
}

void CheckUtf16(const std::string& row, bool bigEndian) {
  std::string buffer;
  const size_t length = Utf16ToUtf8(row.data(), row.size(), bigEndian, buffer);
  const std::string utf8(buffer.data(), length);
  std::u32string chars;
  Require(DecodeUtf8(utf8, &chars), "UTF-16 made UTF-8 that is not well formed");
  size_t last = 0;
  for (size_t place = 0; place <= utf8.size(); ++place) {
    const size_t at = Utf16Place(row.data(), row.size(), bigEndian, place);
    Require(at >= last && at <= row.size(), "places out of order");
    last = at;
  }
  Require(last == row.size(), "the end of the UTF-8 is not the end of the row");
  std::string back;
  for (const char32_t c : chars) {
    auto put = [&](unsigned unit) {
      back += static_cast<char>(bigEndian ? unit >> 8 : unit & 0xFF);
      back += static_cast<char>(bigEndian ? unit & 0xFF : unit >> 8);
    };
    if (c < 0x10000) {
      put(c);
    } else {
      put(0xD800 + ((c - 0x10000) >> 10));
      put(0xDC00 + ((c - 0x10000) & 0x3FF));
    }
  }
  // Only text without a replacement mark of its own comes back as it was.
  if (chars.find(U'\xFFFD') == std::u32string::npos) Require(back == row, "UTF-16 did not come back whole");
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
  CheckUtf16(row, false);
  CheckUtf16(row, true);
  return 0;
}
