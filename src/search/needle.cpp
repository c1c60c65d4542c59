// Turning the request into what the matchers look for, in the bytes of the display code page.
#include "search/needle.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "search/nativeregex.h"
#include "search/search.h"

namespace {

// The UTF-8 of `ch` at `out`; past it.
char* PutUtf8(char* out, ULONG ch) {
  if (ch < 0x80) {
    *out++ = static_cast<char>(ch);
  } else if (ch < 0x800) {
    *out++ = static_cast<char>(0xC0 | (ch >> 6));
    *out++ = static_cast<char>(0x80 | (ch & 0x3F));
  } else if (ch < 0x10000) {
    *out++ = static_cast<char>(0xE0 | (ch >> 12));
    *out++ = static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
    *out++ = static_cast<char>(0x80 | (ch & 0x3F));
  } else {
    *out++ = static_cast<char>(0xF0 | (ch >> 18));
    *out++ = static_cast<char>(0x80 | ((ch >> 12) & 0x3F));
    *out++ = static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
    *out++ = static_cast<char>(0x80 | (ch & 0x3F));
  }
  return out;
}

void AppendUtf8(std::string& text, ULONG ch) {
  char bytes[4];
  text.append(bytes, static_cast<size_t>(PutUtf8(bytes, ch) - bytes));
}

size_t Utf8Length(ULONG ch) { return ch < 0x80 ? 1 : ch < 0x800 ? 2 : ch < 0x10000 ? 3 : 4; }

// The character of UTF-16 text at `at` (U+FFFD for a unit that is none) and how many bytes of the
// text it takes.
ULONG NextUtf16(const unsigned char* p, size_t at, size_t length, bool bigEndian, size_t* took) {
  if (at + 2 > length) {
    *took = 1;  // an odd last byte
    return 0xFFFD;
  }
  const auto unit = [&](size_t i) -> ULONG { return bigEndian ? (p[i] << 8 | p[i + 1]) : (p[i + 1] << 8 | p[i]); };
  *took = 2;
  const ULONG u = unit(at);
  if (u < 0xD800 || u > 0xDFFF) return u;
  if (u <= 0xDBFF && at + 4 <= length && unit(at + 2) >= 0xDC00 && unit(at + 2) <= 0xDFFF) {
    *took = 4;
    return 0x10000 + ((u - 0xD800) << 10) + (unit(at + 2) - 0xDC00);
  }
  return 0xFFFD;
}

// The bytes that fold to the same byte as `first`; none when more than four do.
template <typename Text>
void FindFirsts(Text& t, const std::array<unsigned char, 256>& fold, unsigned char first) {
  t.firstCount = 0;
  for (int b = 0; b < 256; ++b) {
    if (fold[b] != fold[first]) continue;
    if (t.firstCount == 4) {
      t.firstCount = 0;
      return;
    }
    t.firsts[t.firstCount++] = static_cast<unsigned char>(b);
  }
}

}  // namespace

// An expression for rows shown in a single-byte code page (after the row map): ASCII stays as
// typed, since it is the syntax; every other character becomes the escape of its byte, also inside
// \Q...\E. FALSE when a character has no byte there.
bool TranslateExpression(const char* text, const CodePage& page, std::string* out) {
  const std::array<unsigned char, 256>& map = page.RowMap();
  bool quoted = false;
  const auto* s = reinterpret_cast<const unsigned char*>(text);
  while (*s != 0) {
    if (*s < 0x80) {
      if (*s == '\\' && s[1] != 0 && s[1] < 0x80) {
        if (!quoted && s[1] == 'Q')
          quoted = true;
        else if (quoted && s[1] == 'E')
          quoted = false;
        if (!quoted || s[1] == 'E' || s[1] == 'Q') {
          out->append(reinterpret_cast<const char*>(s), 2);
          s += 2;
          continue;
        }
      }
      *out += static_cast<char>(*s++);
      continue;
    }
    // One UTF-8 character, translated on its own.
    int len = 1;
    while ((s[len] & 0xC0) == 0x80) ++len;
    const std::string character(reinterpret_cast<const char*>(s), static_cast<size_t>(len));
    s += len;
    char byte[4] = {};
    if (!WinCpTranslateString(NULLHANDLE, kUtf8CodePage, character.c_str(), page.Number(), sizeof byte, byte) ||
        std::strlen(byte) != 1)
      return false;
    // A backslash before a non-ASCII character quotes it; the escape does that already.
    if (!quoted && !out->empty() && out->back() == '\\' && (out->size() < 2 || (*out)[out->size() - 2] != '\\'))
      out->pop_back();
    char escape[16];
    std::snprintf(escape, sizeof escape, "%s\\x{%02x}%s", quoted ? "\\E" : "", map[static_cast<unsigned char>(byte[0])],
                  quoted ? "\\Q" : "");
    *out += escape;
  }
  return true;
}

namespace {

// The spellings of each character of UTF-8 text: itself, its upper and its lower case.
CharacterText MakeCharacters(const std::string& text, size_t* longest) {
  CharacterText t;
  *longest = 0;
  for (size_t i = 0; i < text.size();) {
    size_t len = 1;
    while (i + len < text.size() && (static_cast<unsigned char>(text[i + len]) & 0xC0) == 0x80) ++len;
    const std::string one = text.substr(i, len);
    i += len;
    std::vector<std::string> spellings{one};
    // The character's code point, then its two cases back in UTF-8.
    const auto* s = reinterpret_cast<const unsigned char*>(one.data());
    ULONG ch = len == 1 ? s[0] : s[0] & (0x7F >> len);
    for (size_t k = 1; k < len; ++k) ch = (ch << 6) | (s[k] & 0x3F);
    for (const ULONG other :
         {WinUpperChar(NULLHANDLE, kUtf8CodePage, 0, ch), WinLowerChar(NULLHANDLE, kUtf8CodePage, 0, ch)}) {
      std::string spelled;
      AppendUtf8(spelled, other);
      bool known = false;
      for (const std::string& s2 : spellings) known = known || s2 == spelled;
      if (!known) spellings.push_back(spelled);
    }
    size_t widest = 0;
    for (const std::string& s2 : spellings) widest = std::max(widest, s2.size());
    *longest += widest;
    t.units.push_back(std::move(spellings));
  }
  // The longest run of characters that are one ASCII byte in every spelling.
  for (size_t u = 0; u < t.units.size();) {
    size_t end = u;
    while (end < t.units.size() && t.units[end][0].size() == 1 &&
           static_cast<unsigned char>(t.units[end][0][0]) < 0x80 &&
           std::all_of(t.units[end].begin(), t.units[end].end(), [](const std::string& s2) { return s2.size() == 1; }))
      ++end;
    if (end - u > t.anchor.size()) {
      t.anchor.clear();
      for (size_t k = u; k < end; ++k) t.anchor += t.units[k][0];
      t.anchorUnit = u;
    }
    u = end == u ? u + 1 : end;
  }
  t.firstCount = 0;
  if (!t.units.empty())
    for (const std::string& s2 : t.units[0]) {
      const auto b = static_cast<unsigned char>(s2[0]);
      if (std::memchr(t.firsts, b, static_cast<size_t>(t.firstCount)) == nullptr && t.firstCount < 4)
        t.firsts[t.firstCount++] = b;
    }
  return t;
}

bool HasNonAscii(const char* text) {
  for (const char* p = text; *p != 0; ++p)
    if (static_cast<unsigned char>(*p) >= 0x80) return true;
  return false;
}

}  // namespace

ULONG RegexFlavour(const CodePage& page, BOOL hexMode, BOOL matchBytes) {
  if (hexMode || matchBytes) return 1;  // bytes as they are, whatever the code page
  return static_cast<ULONG>(page.Number()) << 1;
}

BOOL ShownInCodePage(const char* text, const CodePage& page, BOOL, BOOL matchBytes) {
  if (matchBytes || page.IsUtf8() || page.IsUtf16()) return TRUE;
  char bytes[SEARCH_TEXT_SIZE] = {};
  return WinCpTranslateString(NULLHANDLE, kUtf8CodePage, text, page.Number(), sizeof bytes, bytes);
}

Regex* CompileForCodePage(const char* text, const CodePage& page, BOOL hexMode, BOOL matchBytes, bool* unseen) {
  *unseen = false;
  if (hexMode || matchBytes) return RegexCompile(text);
  if (page.IsUtf8() || page.IsUtf16()) return RegexCompileUtf8(text);
  Regex* mapped = CompileForMappedRows(text, page, unseen);
  // Where rows would be mapped, the same expression over the page's own bytes spares that, if the
  // translator is sure of it; the mapped one has said whether the expression is valid.
  if (mapped == nullptr || RegexReadsOwnBytes(mapped) || !page.NeedsMap()) return mapped;
  Regex* own = CompileForOwnBytes(text, page);
  if (own == nullptr) return mapped;
  RegexFree(mapped);
  return own;
}

Regex* CompileForMappedRows(const char* text, const CodePage& page, bool* unseen) {
  *unseen = false;
  if (!page.SingleByte()) return RegexCompile(text);
  std::string expression;
  if (!TranslateExpression(text, page, &expression)) {
    *unseen = true;
    return nullptr;
  }
  return RegexCompileCharset(expression.c_str(), &page.Charset());
}

NeedleProblem Search::PrepareNeedle(const CodePage& shown, BOOL hexMode) {
  Needle n;
  n.codePage = &shown;
  const CodePage* page = &shown;
  SearchRequest& r = request;
  // UTF-16 rows are matched after they are turned into UTF-8: the needle is UTF-8's.
  if (shown.IsUtf16() && !hexMode && !r.matchBytes) {
    n.utf16 = true;
    n.bigEndian = shown.Family() == CodePageFamily::utf16be;
    page = &CodePageOf(kUtf8CodePage);
  }
  const bool singleByte = page->SingleByte();
  if (hexMode && r.hexBytes) {
    n.kind = NeedleKind::Bytes;
    if (!ParseHexBytes(r.searchText, &n.bytes)) return NeedleProblem::BadHex;
    n.longest = n.bytes.size();
    needle = std::move(n);
    return NeedleProblem::None;
  }
  if (r.useRegex) {
    const ULONG flavour = RegexFlavour(*page, hexMode, r.matchBytes);
    if (r.compiledRegex != nullptr && r.compiledFor != 0 && r.compiledFor != flavour) {
      RegexFree(r.compiledRegex);
      bool unseen = false;
      r.compiledRegex = CompileRequest(*page, hexMode, &unseen);
      r.compiledFor = flavour;
      if (r.compiledRegex == nullptr) return unseen ? NeedleProblem::Unseen : NeedleProblem::BadRegex;
    }
    n.kind = NeedleKind::Regex;
    n.regex = r.compiledRegex;
    n.mapRows = !hexMode && !r.matchBytes && page->NeedsMap() && !RegexReadsOwnBytes(n.regex);
    if (n.mapRows) n.rowMap = page->RowMap();
    needle = std::move(n);
    return NeedleProblem::None;
  }
  // Plain text: the bytes the code page shows it with.
  if (r.matchBytes || !singleByte) {
    n.bytes = r.searchText;
  } else {
    char bytes[SEARCH_TEXT_SIZE] = {};
    if (!WinCpTranslateString(NULLHANDLE, kUtf8CodePage, r.searchText, page->Number(), sizeof bytes, bytes))
      return NeedleProblem::Unseen;
    n.bytes = bytes;
  }
  n.longest = n.bytes.size();
  if (r.caseSensitive) {
    n.kind = NeedleKind::Exact;
  } else if (r.matchBytes || (!singleByte && !HasNonAscii(r.searchText))) {
    n.kind = NeedleKind::AsciiFolded;
  } else if (!singleByte) {
    n.kind = NeedleKind::Characters;
    n.characters = MakeCharacters(n.bytes, &n.longest);
  } else {
    n.kind = NeedleKind::Folded;
    for (int b = 0; b < 256; ++b) n.folded.fold[b] = page->Chars()[b].chLower;
    for (const char c : n.bytes) n.folded.text += static_cast<char>(n.folded.fold[static_cast<unsigned char>(c)]);
    if (!n.bytes.empty()) FindFirsts(n.folded, n.folded.fold, static_cast<unsigned char>(n.bytes[0]));
  }
  needle = std::move(n);
  return NeedleProblem::None;
}

size_t Utf16ToUtf8(const char* row, size_t length, bool bigEndian, std::string& text) {
  // Three bytes a unit at most (a pair takes four for two; an odd last byte three). The buffer only
  // grows, so that a row costs no filling.
  if (text.size() < (length + 1) / 2 * 3) text.resize((length + 1) / 2 * 3);
  const auto* p = reinterpret_cast<const unsigned char*>(row);
  const size_t high = bigEndian ? 0 : 1;
  char* const start = text.data();
  char* out = start;
  for (size_t at = 0; at < length;) {
    // Runs of ASCII, the most of nearly every row, a byte each.
    while (at + 2 <= length && p[at + high] == 0 && p[at + 1 - high] < 0x80) {
      *out++ = static_cast<char>(p[at + 1 - high]);
      at += 2;
    }
    if (at >= length) break;
    size_t took = 0;
    out = PutUtf8(out, NextUtf16(p, at, length, bigEndian, &took));
    at += took;
  }
  return static_cast<size_t>(out - start);
}

size_t Utf16Place(const char* row, size_t length, bool bigEndian, size_t place) {
  const auto* p = reinterpret_cast<const unsigned char*>(row);
  size_t at = 0, written = 0;
  while (at < length) {
    size_t took = 0;
    written += Utf8Length(NextUtf16(p, at, length, bigEndian, &took));
    if (written > place) break;
    at += took;
  }
  return at;
}

bool FindFirstHit(const Needle& n, Regex* regex, const char* text, size_t length, size_t* start, size_t* end) {
  if (n.kind != NeedleKind::Regex) {
    size_t hitLength = 0;
    const char* at = FindNeedle(n, text, length, &hitLength);
    if (at == nullptr) return false;
    *start = static_cast<size_t>(at - text);
    *end = *start + hitLength;
    return true;
  }
  if (regex == nullptr) return false;
  const char* const textEnd = text + length;
  for (const char* part = text;;) {
    const char* nul = static_cast<const char*>(std::memchr(part, '\0', static_cast<size_t>(textEnd - part)));
    if (RegexExecuteSpan(regex, part, static_cast<size_t>((nul != nullptr ? nul : textEnd) - part))) {
      *start = static_cast<size_t>(regex->matchStart - text);
      *end = static_cast<size_t>(regex->matchEnd - text);
      return true;
    }
    if (nul == nullptr) return false;
    part = nul + 1;
  }
}

const char* FindNeedle(const Needle& n, const char* row, size_t length, size_t* hitLength) {
  *hitLength = n.bytes.size();
  switch (n.kind) {
    case NeedleKind::Exact:
    case NeedleKind::Bytes:
      return FindTextExact(row, length, n.bytes.data(), n.bytes.size());
    case NeedleKind::AsciiFolded:
      return FindTextNoCase(row, length, n.bytes.data(), n.bytes.size());
    case NeedleKind::Folded:
      return FindTextFolded(row, length, n.folded);
    case NeedleKind::Characters:
      return FindCharacters(row, length, n.characters, hitLength);
    case NeedleKind::Regex:
      break;
  }
  return nullptr;
}

namespace {

// FindEveryHit over bytes as the needle takes them (UTF-8 for a UTF-16 needle).
void EveryHitIn(const Needle& n, const char* row, size_t length, bool cut,
                std::vector<std::pair<size_t, size_t>>& hits) {
  if (n.kind != NeedleKind::Regex) {
    if (n.bytes.empty()) return;
    for (size_t from = 0; from < length;) {
      size_t hitLength = 0;
      const char* at = FindNeedle(n, row + from, length - from, &hitLength);
      if (at == nullptr) return;
      const size_t start = static_cast<size_t>(at - row);
      hits.emplace_back(start, start + hitLength);
      from = start + std::max<size_t>(hitLength, 1);
    }
    return;
  }
  if (n.regex == nullptr) return;
  std::string text(row, length);
  if (n.mapRows)
    for (char& c : text) c = static_cast<char>(n.rowMap[static_cast<unsigned char>(c)]);
  // The expression sees the row up to a NUL byte; it goes on past its end only when the row is cut
  // there. Each later hit is looked for in the same row, so that "^" and \b keep their meaning.
  const size_t seen = std::strlen(text.c_str());
  const unsigned options = cut && seen == length ? REGEX_TEXT_GOES_ON : 0;
  for (size_t from = 0; from <= seen;) {
    const uint16_t found = RegexExecuteFrom(n.regex, text.data(), seen, from, options);
    if (found == REGEX_NO_MATCH) return;
    const auto start = static_cast<size_t>(n.regex->matchStart - text.data());
    // Whether a match starting here is one takes the line past the cut: it is not marked.
    if (found == REGEX_UNDECIDED) {
      from = start + 1;
      continue;
    }
    const auto end = static_cast<size_t>(n.regex->matchEnd - text.data());
    if (end > start) hits.emplace_back(start, end);
    from = std::max(end, start + 1);
  }
}

}  // namespace

void FindEveryHit(const Needle& n, const char* row, size_t length, std::vector<std::pair<size_t, size_t>>& hits,
                  bool cut) {
  if (!n.utf16) {
    EveryHitIn(n, row, length, cut, hits);
    return;
  }
  std::string text;
  const size_t textLength = Utf16ToUtf8(row, length, n.bigEndian, text);
  const size_t first = hits.size();
  EveryHitIn(n, text.data(), textLength, cut, hits);
  for (size_t i = first; i < hits.size(); ++i)
    hits[i] = {Utf16Place(row, length, n.bigEndian, hits[i].first),
               Utf16Place(row, length, n.bigEndian, hits[i].second)};
}
