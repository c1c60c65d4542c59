// The plain-text matchers of the search: simple scans over the bytes of a row, nothing prepared
// beforehand and nothing allocated.
#include <string.h>

#include "search/needle.h"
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

namespace {

// The next place, from `from` on and before `end`, of each of `count` bytes; the nearest of them.
struct FirstBytes {
  const unsigned char* next[4] = {};
  const unsigned char* end;
  const unsigned char* bytes;
  int count;

  FirstBytes(const unsigned char* from, const unsigned char* e, const unsigned char* b, int n)
      : end(e), bytes(b), count(n) {
    for (int k = 0; k < count; ++k) next[k] = Find(from, bytes[k]);
  }
  const unsigned char* Find(const unsigned char* from, unsigned char c) const {
    return from < end ? static_cast<const unsigned char*>(memchr(from, c, static_cast<size_t>(end - from))) : nullptr;
  }
  const unsigned char* Nearest() const {
    const unsigned char* p = nullptr;
    for (int k = 0; k < count; ++k)
      if (next[k] != nullptr && (p == nullptr || next[k] < p)) p = next[k];
    return p;
  }
  void Pass(const unsigned char* p) {
    for (int k = 0; k < count; ++k)
      if (next[k] == p) next[k] = Find(p + 1, bytes[k]);
  }
};

}  // namespace

const char* FindTextFolded(const char* line, size_t length, const FoldedText& text) {
  const size_t textLength = text.text.size();
  if (textLength == 0 || textLength > length) return nullptr;
  const auto* t = reinterpret_cast<const unsigned char*>(text.text.data());
  const auto* row = reinterpret_cast<const unsigned char*>(line);
  const unsigned char* const end = row + (length - textLength) + 1;
  auto matchesAt = [&](const unsigned char* p) {
    size_t i = 1;
    while (i < textLength && text.fold[p[i]] == t[i]) ++i;
    return i == textLength;
  };
  if (text.firstCount == 0) {
    // Too many bytes fold to the first one for memchr to help.
    for (const unsigned char* p = row; p < end; ++p)
      if (text.fold[*p] == t[0] && matchesAt(p)) return reinterpret_cast<const char*>(p);
    return nullptr;
  }
  FirstBytes firsts(row, end, text.firsts, text.firstCount);
  for (const unsigned char* p = firsts.Nearest(); p != nullptr; p = firsts.Nearest()) {
    if (matchesAt(p)) return reinterpret_cast<const char*>(p);
    firsts.Pass(p);
  }
  return nullptr;
}

namespace {

// The units before the anchor, matched backwards from `at`; the start of the text, or nullptr.
const char* MatchBefore(const CharacterText& text, const char* line, const char* at) {
  for (size_t u = text.anchorUnit; u-- > 0;) {
    bool found = false;
    for (const std::string& s : text.units[u]) {
      if (static_cast<size_t>(at - line) >= s.size() && memcmp(at - s.size(), s.data(), s.size()) == 0) {
        at -= s.size();
        found = true;
        break;
      }
    }
    if (!found) return nullptr;
  }
  return at;
}

// The units after the anchor, from `at`; the end of the text, or nullptr.
const char* MatchAfter(const CharacterText& text, const char* end, const char* at) {
  for (size_t u = text.anchorUnit + text.anchor.size(); u < text.units.size(); ++u) {
    bool found = false;
    for (const std::string& s : text.units[u]) {
      if (static_cast<size_t>(end - at) >= s.size() && memcmp(at, s.data(), s.size()) == 0) {
        at += s.size();
        found = true;
        break;
      }
    }
    if (!found) return nullptr;
  }
  return at;
}

}  // namespace

const char* FindCharacters(const char* line, size_t length, const CharacterText& text, size_t* hitLength) {
  if (text.units.empty() || text.firstCount == 0) return nullptr;
  if (!text.anchor.empty()) {
    // Anchors are tried from the left, and a hit's anchor lies a fixed number of characters into it,
    // so the first anchor that completes a hit gives the leftmost hit (where the characters before
    // the anchor have spellings of one length, as the cases of nearly all letters do).
    const char* const end = line + length;
    for (const char* from = line; from < end;) {
      const char* at = FindTextNoCase(from, static_cast<size_t>(end - from), text.anchor.data(), text.anchor.size());
      if (at == nullptr) return nullptr;
      const char* start = MatchBefore(text, line, at);
      const char* stop = start != nullptr ? MatchAfter(text, end, at + text.anchor.size()) : nullptr;
      if (stop != nullptr) {
        *hitLength = static_cast<size_t>(stop - start);
        return start;
      }
      from = at + 1;
    }
    return nullptr;
  }
  const auto* row = reinterpret_cast<const unsigned char*>(line);
  const unsigned char* const end = row + length;
  // The length of the text's spelling at p, or 0 when it is not there.
  auto matchAt = [&](const unsigned char* p) -> size_t {
    const unsigned char* at = p;
    for (const auto& spellings : text.units) {
      bool found = false;
      for (const std::string& s : spellings) {
        if (static_cast<size_t>(end - at) >= s.size() && memcmp(at, s.data(), s.size()) == 0) {
          at += s.size();
          found = true;
          break;
        }
      }
      if (!found) return 0;
    }
    return static_cast<size_t>(at - p);
  };
  FirstBytes firsts(row, end, text.firsts, text.firstCount);
  for (const unsigned char* p = firsts.Nearest(); p != nullptr; p = firsts.Nearest()) {
    if (const size_t n = matchAt(p); n != 0) {
      *hitLength = n;
      return reinterpret_cast<const char*>(p);
    }
    firsts.Pass(p);
  }
  return nullptr;
}
