// The meaning of the bytes of the single-byte code pages, and translation of text between code
// pages, from the same tables that painting draws through.
#include <QChar>
#include <array>
#include <string>
#include <unordered_map>

#include "codepage.h"
#include "pmnls.h"

namespace {

// Where the EBCDIC code pages keep the ASCII control characters (the same in all of them): a tab
// in a host file is byte 05, a line feed 25.
constexpr std::pair<UCHAR, UCHAR> kEbcdicControls[] = {
    {0x00, 0x00}, {0x01, 0x01}, {0x02, 0x02}, {0x03, 0x03}, {0x37, 0x04}, {0x2D, 0x05}, {0x2E, 0x06},
    {0x2F, 0x07}, {0x16, 0x08}, {0x05, 0x09}, {0x25, 0x0A}, {0x0B, 0x0B}, {0x0C, 0x0C}, {0x0D, 0x0D},
    {0x0E, 0x0E}, {0x0F, 0x0F}, {0x10, 0x10}, {0x11, 0x11}, {0x12, 0x12}, {0x13, 0x13}, {0x3C, 0x14},
    {0x3D, 0x15}, {0x32, 0x16}, {0x26, 0x17}, {0x18, 0x18}, {0x19, 0x19}, {0x3F, 0x1A}, {0x27, 0x1B},
    {0x1C, 0x1C}, {0x1D, 0x1D}, {0x1E, 0x1E}, {0x1F, 0x1F}, {0x07, 0x7F},
};

// The glyph painting shows where a position holds no character.
constexpr char16_t kNoCharacter = u'\u25E6';

// Single-byte means supported, not UTF-8, not UTF-16 and small enough for a USHORT;
// WinQueryCpChars accepts only these, and WinCpTranslateString accepts these and UTF-8.
bool IsSingleByte(ULONG cp) {
  return cp != CP_UTF8 && cp <= 0xFFFF && !CpIsUtf16(static_cast<USHORT>(cp)) && CpIsSupported(static_cast<USHORT>(cp));
}

// What each byte means: the PC code pages are ASCII below 128; the EBCDIC ones have their controls
// where the table above says.
std::array<ULONG, 256> Meanings(USHORT cp) {
  std::array<ULONG, 256> chars{};
  // One probe decides the kind of code page: if byte 0x41 shows 'A' the page counts as
  // ASCII-based; any other page gets the control table below.
  const bool ascii = CpCharOf(cp, 'A') == u'A';
  for (int b = 0; b < 256; ++b) {
    const char16_t shown = CpCharOf(cp, static_cast<unsigned char>(b));
    // On ASCII-based pages the bytes below 0x80 mean themselves even where painting shows a
    // symbol; other bytes take the painted glyph, and the no-character glyph becomes CPCHAR_NONE.
    if (ascii && b < 0x80)
      chars[b] = static_cast<ULONG>(b);
    else
      chars[b] = shown == kNoCharacter ? CPCHAR_NONE : shown;
  }
  // Applied after the loop so the control table overrides whatever glyph painting shows at those
  // bytes.
  if (!ascii)
    for (const auto& [byte, control] : kEbcdicControls) chars[byte] = control;
  return chars;
}

// Character to byte: by meaning first, then by the glyph shown (the PC symbols of the control
// positions), so that text copied from the screen finds its bytes too.
std::unordered_map<ULONG, UCHAR> Bytes(USHORT cp, const std::array<ULONG, 256>& meanings) {
  // emplace never replaces an entry, so when several bytes share a meaning the lowest byte wins.
  std::unordered_map<ULONG, UCHAR> bytes;
  for (int b = 0; b < 256; ++b)
    if (meanings[b] != CPCHAR_NONE) bytes.emplace(meanings[b], static_cast<UCHAR>(b));
  // The glyph pass only adds characters no byte already means, so a glyph that is also some byte's
  // meaning keeps that byte.
  for (int b = 0; b < 256; ++b) {
    const char16_t shown = CpCharOf(cp, static_cast<unsigned char>(b));
    if (shown != kNoCharacter) bytes.emplace(shown, static_cast<UCHAR>(b));
  }
  return bytes;
}

USHORT Classes(ULONG ch) {
  // QChar holds a single UTF-16 unit, so a missing character or one beyond U+FFFF is classed only
  // as a control.
  if (ch == CPCHAR_NONE || ch > 0xFFFF) return CPC_CONTROL;
  const QChar c(static_cast<char16_t>(ch));
  USHORT fs = 0;
  if (c.isLetter()) fs |= CPC_LETTER;
  if (c.isUpper()) fs |= CPC_UPPER;
  if (c.isLower()) fs |= CPC_LOWER;
  // Only ASCII 0 to 9 count as digits; other numeric characters fall to CPC_PUNCT below unless
  // they are letters.
  if (ch >= '0' && ch <= '9') fs |= CPC_DIGIT;
  if (c.isSpace()) fs |= CPC_SPACE;
  if (c.category() == QChar::Other_Control) fs |= CPC_CONTROL;
  // Punctuation excludes letters, so a character Qt calls both a letter and a symbol counts only
  // as a letter.
  if ((c.isPunct() || c.isSymbol() || (c.isNumber() && !(fs & CPC_DIGIT))) && !(fs & CPC_LETTER)) fs |= CPC_PUNCT;
  return fs;
}

ULONG UpperOf(ULONG ch) {
  // BMP characters go through a QChar value, and larger code points through the static char32_t
  // overload.
  return ch <= 0xFFFF ? QChar(static_cast<char16_t>(ch)).toUpper().unicode() : QChar::toUpper(ch);
}
ULONG LowerOf(ULONG ch) {
  return ch <= 0xFFFF ? QChar(static_cast<char16_t>(ch)).toLower().unicode() : QChar::toLower(ch);
}

// The next character of UTF-8 text, or CPCHAR_NONE (one byte consumed) where it is not well formed.
ULONG NextUtf8(const unsigned char*& s) {
  const unsigned char b0 = *s;
  // The lead byte fixes the length; 0x80 to 0xC1 and 0xF5 to 0xFF are refused as leads and give
  // CPCHAR_NONE.
  int len = b0 < 0x80                  ? 1
            : b0 >= 0xC2 && b0 <= 0xDF ? 2
            : b0 >= 0xE0 && b0 <= 0xEF ? 3
            : b0 >= 0xF0 && b0 <= 0xF4 ? 4
                                       : 0;
  if (len == 0) {
    ++s;
    return CPCHAR_NONE;
  }
  // The mask keeps the lead's payload bits: 0x1F for two bytes, 0x0F for three, 0x07 for four; for
  // C3 A9, (0x03 << 6) | 0x29 gives U+00E9.
  ULONG ch = len == 1 ? b0 : b0 & (0x7F >> len);
  for (int i = 1; i < len; ++i) {
    // A missing continuation byte, the terminating zero included, consumes only the lead byte, so
    // reading never passes the terminator and the next byte is tried as a new lead.
    if ((s[i] & 0xC0) != 0x80) {
      ++s;
      return CPCHAR_NONE;
    }
    ch = (ch << 6) | (s[i] & 0x3F);
  }
  s += len;
  return ch;
}

// The length follows the ranges 0x80, 0x800 and 0x10000; U+00E9 becomes C3 A9. The only caller
// swaps CPCHAR_NONE for U+FFFD before calling.
void AppendUtf8(std::string& out, ULONG ch) {
  if (ch < 0x80) {
    out += static_cast<char>(ch);
  } else if (ch < 0x800) {
    out += static_cast<char>(0xC0 | (ch >> 6));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  } else if (ch < 0x10000) {
    out += static_cast<char>(0xE0 | (ch >> 12));
    out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (ch >> 18));
    out += static_cast<char>(0x80 | ((ch >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  }
}

}  // namespace

BOOL WinQueryCpChars(HAB, ULONG idCodePage, CPCHARINFO* aInfo) {
  // aInfo must hold 256 entries, one for each byte of the code page.
  if (aInfo == nullptr || !IsSingleByte(idCodePage)) return FALSE;
  const auto cp = static_cast<USHORT>(idCodePage);
  const std::array<ULONG, 256> meanings = Meanings(cp);
  // Built from meanings only, not from glyphs, so case partners are real characters of the page.
  std::unordered_map<ULONG, UCHAR> byMeaning;
  for (int b = 0; b < 256; ++b)
    if (meanings[b] != CPCHAR_NONE) byMeaning.emplace(meanings[b], static_cast<UCHAR>(b));
  for (int b = 0; b < 256; ++b) {
    CPCHARINFO& info = aInfo[b];
    info.ulChar = meanings[b];
    info.fsClass = Classes(meanings[b]);
    // Each byte is its own partner by default; this is kept for non-letters and for letters whose
    // other case the page lacks.
    info.chUpper = info.chLower = static_cast<UCHAR>(b);
    if (!(info.fsClass & CPC_LETTER)) continue;
    // For example, a byte meaning 'a' gets as chUpper whichever byte means 'A'.
    if (auto it = byMeaning.find(UpperOf(meanings[b])); it != byMeaning.end()) info.chUpper = it->second;
    if (auto it = byMeaning.find(LowerOf(meanings[b])); it != byMeaning.end()) info.chLower = it->second;
  }
  return TRUE;
}

BOOL WinCpTranslateString(HAB, ULONG idCpSource, PCSZ pszSource, ULONG idCpTarget, ULONG cchTargetMax, PSZ pchTarget) {
  // The target is emptied before the other checks, so every later FALSE leaves an empty string.
  if (pchTarget == nullptr || cchTargetMax == 0) return FALSE;
  pchTarget[0] = '\0';
  const bool sourceKnown = idCpSource == CP_UTF8 || IsSingleByte(idCpSource);
  const bool targetKnown = idCpTarget == CP_UTF8 || IsSingleByte(idCpTarget);
  if (pszSource == nullptr || !sourceKnown || !targetKnown) return FALSE;
  std::array<ULONG, 256> sourceChars{};
  // For a UTF-8 source this table stays unused and NextUtf8 decodes instead.
  if (idCpSource != CP_UTF8) sourceChars = Meanings(static_cast<USHORT>(idCpSource));
  std::unordered_map<ULONG, UCHAR> targetBytes;
  if (idCpTarget != CP_UTF8)
    targetBytes = Bytes(static_cast<USHORT>(idCpTarget), Meanings(static_cast<USHORT>(idCpTarget)));
  BOOL whole = TRUE;
  std::string out;
  // Translation stops at the first zero byte of the source.
  for (auto s = reinterpret_cast<const unsigned char*>(pszSource); *s != 0;) {
    const ULONG ch = idCpSource == CP_UTF8 ? NextUtf8(s) : sourceChars[*s++];
    if (idCpTarget == CP_UTF8) {
      // Malformed UTF-8, or a byte that has no meaning, is written as U+FFFD and makes the result
      // FALSE.
      if (ch == CPCHAR_NONE) whole = FALSE;
      AppendUtf8(out, ch == CPCHAR_NONE ? 0xFFFD : ch);
      continue;
    }
    const auto it = targetBytes.find(ch);
    if (ch == CPCHAR_NONE || it == targetBytes.end()) {
      whole = FALSE;
      // A character the target cannot hold becomes the target's byte for '?', or a plain '?' if
      // the page has none, and the result becomes FALSE.
      const auto question = targetBytes.find('?');
      out += question != targetBytes.end() ? static_cast<char>(question->second) : '?';
    } else {
      out += static_cast<char>(it->second);
    }
  }
  // One byte is kept for the terminator: with cchTargetMax 4, "abcde" becomes "abc" and the result
  // is FALSE.
  if (out.size() >= cchTargetMax) {
    out.resize(cchTargetMax - 1);
    whole = FALSE;
  }
  out.copy(pchTarget, out.size());
  pchTarget[out.size()] = '\0';
  // TRUE only when every character was translated and the whole text fit.
  return whole;
}

namespace {

ULONG CaseOf(ULONG idCodePage, ULONG ch, bool upper) {
  // For UTF-8 the case comes straight from Unicode; values above U+10FFFF are returned unchanged.
  if (idCodePage == CP_UTF8) return ch > 0x10FFFF ? ch : upper ? UpperOf(ch) : LowerOf(ch);
  CPCHARINFO info[256];
  // The whole 256-entry table is built on each call; a value above 0xFF or a code page that is not
  // single-byte comes back unchanged.
  if (ch > 0xFF || !WinQueryCpChars(NULLHANDLE, idCodePage, info)) return ch;
  return upper ? info[ch].chUpper : info[ch].chLower;
}

}  // namespace

// The third argument is ignored; the HAB is too.
ULONG WinUpperChar(HAB, ULONG idCodePage, ULONG, ULONG ch) { return CaseOf(idCodePage, ch, true); }
ULONG WinLowerChar(HAB, ULONG idCodePage, ULONG, ULONG ch) { return CaseOf(idCodePage, ch, false); }
