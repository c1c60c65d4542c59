#include "codepage.h"

#include <array>

#include "codepage_tables.h"

namespace {

using Table = std::array<char16_t, 256>;

// What bytes 00 to 1F and 7F of the PC code pages show: the graphic symbols of the PC's character
// ROM, so that a control byte in a file is visible instead of vanishing. 00 is blank.
constexpr char16_t kPcSymbols[32] = {
    u' ',      u'\u263A', u'\u263B', u'\u2665', u'\u2666', u'\u2663', u'\u2660', u'\u2022',
    u'\u25D8', u'\u25CB', u'\u25D9', u'\u2642', u'\u2640', u'\u266A', u'\u266B', u'\u263C',
    u'\u25BA', u'\u25C4', u'\u2195', u'\u203C', u'\u00B6', u'\u00A7', u'\u25AC', u'\u21A8',
    u'\u2191', u'\u2193', u'\u2192', u'\u2190', u'\u221F', u'\u2194', u'\u25B2', u'\u25BC',
};
constexpr char16_t kPcSymbolDel = u'\u2302';

// What a position without a printable character shows in the EBCDIC code pages and what a C1 control
// shows in UTF-8: a small white bullet, which is not a character of any of the EBCDIC pages, so it
// cannot be mistaken for one.
constexpr char16_t kNoCharacter = u'\u25E6';

constexpr char16_t kReplacement = u'\uFFFD';

Table MakePcTable(const char16_t* high) {
  Table t{};
  for (int b = 0; b < 0x20; ++b) t[b] = kPcSymbols[b];
  for (int b = 0x20; b < 0x7F; ++b) t[b] = static_cast<char16_t>(b);
  t[0x7F] = kPcSymbolDel;
  for (int b = 0x80; b < 0x100; ++b) t[b] = high[b - 0x80] != 0 ? high[b - 0x80] : kNoCharacter;
  return t;
}

Table MakeEbcdicTable(const char16_t* all) {
  Table t{};
  for (int b = 0; b < 0x100; ++b) t[b] = all[b] != 0 ? all[b] : kNoCharacter;
  return t;
}

struct Page {
  USHORT cp;
  Table table;
};

const std::array<Page, 28>& Pages() {
  // The system's reference tables (iconv) have no table of their own for 282 and use the 037 one;
  // so do we. Latin-1 and Windows-1252 show their controls as the PC pages do; the positions 1252
  // leaves unassigned and the C1 controls of Latin-1 show the EBCDIC pages' substitute.
  static const std::array<Page, 28> pages = {{
      {437, MakePcTable(kCp437High)},   {850, MakePcTable(kCp850High)},   {860, MakePcTable(kCp860High)},
      {863, MakePcTable(kCp863High)},   {865, MakePcTable(kCp865High)},   {37, MakeEbcdicTable(kCp037)},
      {273, MakeEbcdicTable(kCp273)},   {274, MakeEbcdicTable(kCp274)},   {277, MakeEbcdicTable(kCp277)},
      {278, MakeEbcdicTable(kCp278)},   {280, MakeEbcdicTable(kCp280)},   {282, MakeEbcdicTable(kCp037)},
      {284, MakeEbcdicTable(kCp284)},   {285, MakeEbcdicTable(kCp285)},   {297, MakeEbcdicTable(kCp297)},
      {500, MakeEbcdicTable(kCp500)},   {819, MakePcTable(kCp819High)},   {1252, MakePcTable(kCp1252High)},
      {1047, MakeEbcdicTable(kCp1047)}, {1140, MakeEbcdicTable(kCp1140)}, {1141, MakeEbcdicTable(kCp1141)},
      {1142, MakeEbcdicTable(kCp1142)}, {1143, MakeEbcdicTable(kCp1143)}, {1144, MakeEbcdicTable(kCp1144)},
      {1145, MakeEbcdicTable(kCp1145)}, {1146, MakeEbcdicTable(kCp1146)}, {1147, MakeEbcdicTable(kCp1147)},
      {1148, MakeEbcdicTable(kCp1148)},
  }};
  return pages;
}

const Table* FindTable(USHORT cp) {
  for (const Page& page : Pages())
    if (page.cp == cp) return &page.table;
  return nullptr;
}

// Length of the well-formed UTF-8 sequence at `s` (at most `n` bytes available) and its code point,
// or 0 when the bytes there do not start one. Overlong forms, surrogates and values above U+10FFFF
// are not well formed.
int DecodeUtf8(const unsigned char* s, int n, char32_t* out) {
  const unsigned char b0 = s[0];
  if (b0 < 0x80) {
    *out = b0;
    return 1;
  }
  int len;
  char32_t cp;
  unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    len = 2;
    cp = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    len = 3;
    cp = b0 & 0x0F;
    if (b0 == 0xE0) lo = 0xA0;
    if (b0 == 0xED) hi = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    len = 4;
    cp = b0 & 0x07;
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;
  } else {
    return 0;
  }
  if (n < len) return 0;
  for (int i = 1; i < len; ++i) {
    const unsigned char b = s[i];
    if (b < (i == 1 ? lo : 0x80) || b > (i == 1 ? hi : 0xBF)) return 0;
    cp = (cp << 6) | (b & 0x3F);
  }
  *out = cp;
  return len;
}

// What a character shows: controls as the PC's symbols or the substitute, as UTF-8 shows them.
void AppendShown(QString& text, char32_t cp) {
  if (cp < 0x20)
    text.append(QChar(kPcSymbols[cp]));
  else if (cp == 0x7F)
    text.append(QChar(kPcSymbolDel));
  else if (cp >= 0x80 && cp <= 0x9F)
    text.append(QChar(kNoCharacter));
  else if (cp > 0xFFFF) {
    const char32_t v = cp - 0x10000;
    text.append(QChar(static_cast<char16_t>(0xD800 + (v >> 10))));
    text.append(QChar(static_cast<char16_t>(0xDC00 + (v & 0x3FF))));
  } else {
    text.append(QChar(static_cast<char16_t>(cp)));
  }
}

void AppendUtf8(QString& text, const unsigned char* s, int n) {
  int i = 0;
  while (i < n) {
    char32_t cp = 0;
    const int len = DecodeUtf8(s + i, n - i, &cp);
    if (len == 0) {
      // One replacement per byte keeps the following text where it belongs in a column layout.
      text.append(QChar(kReplacement));
      ++i;
      continue;
    }
    i += len;
    AppendShown(text, cp);
  }
}

void AppendUtf16(QString& text, const unsigned char* s, int n, bool bigEndian) {
  const auto unitAt = [s, bigEndian](int i) {
    return static_cast<char16_t>(bigEndian ? (s[i] << 8 | s[i + 1]) : (s[i] | s[i + 1] << 8));
  };
  int i = 0;
  for (; i + 1 < n; i += 2) {
    const char16_t unit = unitAt(i);
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 3 < n) {
      const char16_t low = unitAt(i + 2);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        AppendShown(text, 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (char32_t(low) - 0xDC00));
        i += 2;
        continue;
      }
    }
    AppendShown(text, unit >= 0xD800 && unit <= 0xDFFF ? char32_t(kReplacement) : char32_t(unit));
  }
  if (i < n) text.append(QChar(kReplacement));  // half a unit
}

}  // namespace

bool CpIsSupported(USHORT cp) { return cp == CP_UTF8 || CpIsUtf16(cp) || FindTable(cp) != nullptr; }

char16_t CpCharOf(USHORT cp, unsigned char byte) {
  const Table* table = FindTable(cp);
  return table != nullptr ? (*table)[byte] : char16_t{0};
}

QString CpDecode(USHORT cp, const char* bytes, int length) {
  QString text;
  if (length <= 0 || bytes == nullptr) return text;
  const auto* s = reinterpret_cast<const unsigned char*>(bytes);
  if (cp == CP_UTF8) {
    text.reserve(length);
    AppendUtf8(text, s, length);
    return text;
  }
  if (CpIsUtf16(cp)) {
    text.reserve(length / 2 + 1);
    AppendUtf16(text, s, length, cp == CP_UTF16BE);
    return text;
  }
  const Table* table = FindTable(cp);
  if (table == nullptr) return text;
  text.resize(length);
  QChar* out = text.data();
  for (int i = 0; i < length; ++i) out[i] = QChar((*table)[s[i]]);
  return text;
}
