// The code-page tables against the system's iconv, byte by byte, and UTF-8 decoding.
#include "codepage.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <cstdio>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "pmnls.h"

namespace {

// How a page shows its controls: the PC pages and the ASCII-based Windows pages as the PC's
// symbols below 20 and at 7F (the Windows pages' C1 controls and unassigned bytes with the
// substitute); the EBCDIC pages with the substitute.
enum class Kind { pc, windows, ebcdic };

struct PageRef {
  USHORT cp;
  const char* iconvName;
  Kind kind;
};
constexpr Kind pc = Kind::pc;
constexpr Kind ebcdic = Kind::ebcdic;

// glibc has no table named IBM282; its CP282 is an alias of the 037 table.
constexpr PageRef kPages[] = {
    {437, "IBM437", pc},
    {850, "IBM850", pc},
    {860, "IBM860", pc},
    {863, "IBM863", pc},
    {865, "IBM865", pc},
    {37, "IBM037", ebcdic},
    {273, "IBM273", ebcdic},
    {274, "IBM274", ebcdic},
    {277, "IBM277", ebcdic},
    {278, "IBM278", ebcdic},
    {280, "IBM280", ebcdic},
    {282, "CP282", ebcdic},
    {284, "IBM284", ebcdic},
    {285, "IBM285", ebcdic},
    {297, "IBM297", ebcdic},
    {500, "IBM500", ebcdic},
    {819, "ISO-8859-1", Kind::windows},
    {1252, "CP1252", Kind::windows},
    {1047, "IBM1047", ebcdic},
    {1140, "IBM1140", ebcdic},
    {1141, "IBM1141", ebcdic},
    {1142, "IBM1142", ebcdic},
    {1143, "IBM1143", ebcdic},
    {1144, "IBM1144", ebcdic},
    {1145, "IBM1145", ebcdic},
    {1146, "IBM1146", ebcdic},
    {1147, "IBM1147", ebcdic},
    {1148, "IBM1148", ebcdic},
};

// What the PC pages show for bytes 00 to 1F and 7F: the PC's graphic symbols, 00 blank.
const std::u16string kPcControlGlyphs = u" ☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼";
constexpr char16_t kPcDelGlyph = u'⌂';
// What the EBCDIC pages show where they have no printable character.
constexpr char16_t kEbcdicNoCharacter = u'◦';

// The character iconv gives for one byte, or nothing when iconv cannot convert it.
std::optional<char32_t> IconvChar(const char* name, unsigned char byte) {
  iconv_t cd = iconv_open("UTF-32LE", name);
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  char in[1] = {static_cast<char>(byte)};
  unsigned char out[8] = {};
  char* inp = in;
  char* outp = reinterpret_cast<char*>(out);
  size_t inLeft = 1, outLeft = sizeof out;
  const size_t rc = iconv(cd, &inp, &inLeft, &outp, &outLeft);
  iconv_close(cd);
  if (rc == static_cast<size_t>(-1) || sizeof out - outLeft != 4) return std::nullopt;
  return char32_t(out[0] | out[1] << 8 | out[2] << 16 | out[3] << 24);
}

bool IsControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

struct ByteCase {
  PageRef page;
  int byte;
};

void PrintTo(const ByteCase& c, std::ostream* os) { *os << "code page " << c.page.cp << ", byte " << c.byte; }

class CodePageByte : public testing::TestWithParam<ByteCase> {};

TEST_P(CodePageByte, ShowsTheCharacterOfThePublishedSetOrAVisibleGlyph) {
  const auto [page, byte] = GetParam();
  const char in = static_cast<char>(byte);
  const QString shown = CpDecode(page.cp, &in, 1);
  ASSERT_EQ(shown.size(), 1);
  const char16_t got = shown[0].unicode();

  iconv_t probe = iconv_open("UTF-32LE", page.iconvName);
  ASSERT_NE(probe, reinterpret_cast<iconv_t>(-1)) << "iconv lacks " << page.iconvName;
  iconv_close(probe);
  const std::optional<char32_t> ref = IconvChar(page.iconvName, static_cast<unsigned char>(byte));
  if (ref && !IsControl(*ref)) {
    EXPECT_EQ(char32_t(got), *ref);
  } else if (page.kind == Kind::pc || (page.kind == Kind::windows && byte < 0x80)) {
    ASSERT_TRUE(ref.has_value());  // every PC position, and every ASCII one, is defined
    EXPECT_EQ(got, *ref == 0x7F ? kPcDelGlyph : kPcControlGlyphs.at(*ref));
  } else {
    EXPECT_EQ(got, kEbcdicNoCharacter);
  }
}

std::string Utf8Of(char32_t c) {
  std::string s;
  if (c < 0x80) {
    s += static_cast<char>(c);
  } else if (c < 0x800) {
    s += static_cast<char>(0xC0 | (c >> 6));
    s += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    s += static_cast<char>(0xE0 | (c >> 12));
    s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  }
  return s;
}

// What a byte means (a control byte its control, not the symbol shown), and typed text turning
// back into that byte, against iconv.
TEST_P(CodePageByte, MeansItsCharacterAndTypedTextTurnsBackIntoIt) {
  const auto [page, byte] = GetParam();
  CPCHARINFO info[256];
  ASSERT_TRUE(WinQueryCpChars(NULLHANDLE, page.cp, info));
  const std::optional<char32_t> ref = IconvChar(page.iconvName, static_cast<unsigned char>(byte));
  if (!ref || (*ref >= 0x80 && *ref <= 0x9F)) {
    EXPECT_EQ(info[byte].ulChar, CPCHAR_NONE);
    return;
  }
  EXPECT_EQ(info[byte].ulChar, *ref);
  if (*ref == 0) return;
  char bytes[8] = {};
  EXPECT_TRUE(WinCpTranslateString(NULLHANDLE, 1208, Utf8Of(*ref).c_str(), page.cp, sizeof bytes, bytes));
  EXPECT_EQ(std::string(bytes), std::string(1, static_cast<char>(byte)));
  char back[8] = {};
  EXPECT_TRUE(WinCpTranslateString(NULLHANDLE, page.cp, bytes, 1208, sizeof back, back));
  EXPECT_EQ(std::string(back), Utf8Of(*ref));
}

std::vector<ByteCase> AllBytes() {
  std::vector<ByteCase> cases;
  for (const PageRef& page : kPages)
    for (int b = 0; b < 256; ++b) cases.push_back({page, b});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(EveryPage, CodePageByte, testing::ValuesIn(AllBytes()),
                         [](const testing::TestParamInfo<ByteCase>& info) {
                           char name[32];
                           std::snprintf(name, sizeof name, "Cp%04u_%02X", unsigned(info.param.page.cp),
                                         unsigned(info.param.byte));
                           return std::string(name);
                         });

TEST(CodePage, AcceptsExactlyTheOfferedPages) {
  for (const PageRef& page : kPages) EXPECT_TRUE(CpIsSupported(page.cp)) << page.cp;
  for (USHORT offered : {1208, 1200, 1202}) EXPECT_TRUE(CpIsSupported(offered)) << offered;
  for (USHORT refused : {0, 1, 367, 1201, 1203, 1139, 1149, 65535}) {
    EXPECT_FALSE(CpIsSupported(refused)) << refused;
    EXPECT_TRUE(CpDecode(refused, "A", 1).isEmpty()) << refused;
  }
}

TEST(CodePage, LettersHaveTheirOtherCaseAndClasses) {
  CPCHARINFO info[256];
  ASSERT_TRUE(WinQueryCpChars(NULLHANDLE, 850, info));
  EXPECT_EQ(info[0x84].chUpper, 0x8E);  // ä, Ä
  EXPECT_EQ(info[0x8E].chLower, 0x84);
  EXPECT_EQ(info[0x98].chUpper, 0x98);  // ÿ has no upper case in 850
  EXPECT_EQ(info[0x84].fsClass & (CPC_LETTER | CPC_LOWER | CPC_UPPER), CPC_LETTER | CPC_LOWER);
  EXPECT_EQ(info[0xC9].fsClass & (CPC_LETTER | CPC_PUNCT), CPC_PUNCT);  // a box corner
  EXPECT_EQ(info[0x09].fsClass & (CPC_SPACE | CPC_CONTROL), CPC_SPACE | CPC_CONTROL);
  ASSERT_TRUE(WinQueryCpChars(NULLHANDLE, 37, info));
  EXPECT_EQ(info[0x88].chUpper, 0xC8);  // h, H
  EXPECT_EQ(info[0xF4].fsClass & CPC_DIGIT, CPC_DIGIT);
  EXPECT_EQ(info[0x05].ulChar, 0x09u);  // the host tab
  EXPECT_FALSE(WinQueryCpChars(NULLHANDLE, 1208, info));
  // UTF-16 has no byte for a character: refused, as UTF-8 is, rather than looked up byte by byte.
  for (const ULONG utf16 : {1200u, 1202u}) {
    char none[16] = {};
    EXPECT_FALSE(WinQueryCpChars(NULLHANDLE, utf16, info)) << utf16;
    EXPECT_FALSE(WinCpTranslateString(NULLHANDLE, 1208, "second", utf16, sizeof none, none)) << utf16;
  }
  EXPECT_EQ(WinUpperChar(NULLHANDLE, 1208, 0, U'é'), ULONG{U'É'});
  EXPECT_EQ(WinLowerChar(NULLHANDLE, 37, 0, 0xC8), 0x88u);
  char bytes[16] = {};
  EXPECT_FALSE(WinCpTranslateString(NULLHANDLE, 1208, "5 €", 850, sizeof bytes, bytes));  // no euro in 850
  EXPECT_STREQ(bytes, "5 ?");
  EXPECT_FALSE(WinCpTranslateString(NULLHANDLE, 1208, "abcdef", 37, 4, bytes));  // too long
  EXPECT_STREQ(bytes, "\x81\x82\x83");
  EXPECT_TRUE(WinCpTranslateString(NULLHANDLE, 1208, "\xE2\x98\xBA", 437, sizeof bytes, bytes));  // the ☺ shown
  EXPECT_STREQ(bytes, "\x01");
}

TEST(CodePage, DecodesWholeStrings) {
  EXPECT_EQ(CpDecode(37, "\xC8\x85\x93\x93\x96\x40\xE6\x96\x99\x93\x84", 11), u"Hello World");
  EXPECT_EQ(CpDecode(437, "\xC9\xCD\xBB\x00\x01\x7F", 6), u"╔═╗ ☺⌂");
  // Bytes after a NUL are still shown: the count, not a terminator, ends the text.
  EXPECT_EQ(CpDecode(850, "a\0b", 3).size(), 3);
  EXPECT_TRUE(CpDecode(437, "abc", -1).isEmpty());
  EXPECT_TRUE(CpDecode(437, nullptr, 3).isEmpty());
}

struct Utf8Case {
  const char* what;
  std::string bytes;
  std::u16string shown;
};

TEST(CodePage, Utf8ShowsCompleteSequencesAndOneReplacementPerBadByte) {
  const Utf8Case cases[] = {
      {"ascii", "abc", u"abc"},
      {"two, three and four bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", u"é€😀"},
      {"lone continuation byte",
       "a\x80"
       "b",
       u"a\uFFFDb"},
      {"overlong form", "\xC0\x80", u"\uFFFD\uFFFD"},
      {"overlong three-byte form", "\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},
      {"surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
      {"above U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"never a lead byte", "\xF5\xFF", u"\uFFFD\uFFFD"},
      {"cut short, then text",
       "\xE2\x82"
       "A",
       u"\uFFFD\uFFFDA"},
      {"cut short at the end", "x\xF0\x9F\x98", u"x\uFFFD\uFFFD\uFFFD"},
      {"control characters are visible", std::string("\x00\x01\x09\x7F", 4), u" ☺○⌂"},
      {"C1 control", "\xC2\x85", u"◦"},
  };
  for (const Utf8Case& c : cases) {
    const QString shown = CpDecode(1208, c.bytes.data(), static_cast<int>(c.bytes.size()));
    EXPECT_EQ(shown, QString::fromUtf16(c.shown.data(), static_cast<qsizetype>(c.shown.size()))) << c.what;
  }
}

// UTF-16 both ways round: each case's bytes are written little-endian; the big-endian page gets
// them with every pair of bytes swapped (an odd last byte stays where it is).
TEST(CodePage, Utf16ShowsUnitsAndPairsAndOneReplacementPerBadUnit) {
  const Utf8Case cases[] = {
      {"ascii", std::string("a\0b\0", 4), u"ab"},
      {"beyond Latin-1", std::string("\xE9\0\xAC\x20", 4), u"é€"},
      {"a surrogate pair is one character", std::string("\x3D\xD8\x00\xDE", 4), u"😀"},
      {"a high surrogate alone",
       std::string("\x3D\xD8"
                   "a\0",
                   4),
       u"\uFFFDa"},
      {"a low surrogate alone",
       std::string("\x00\xDE"
                   "a\0",
                   4),
       u"\uFFFDa"},
      {"a high surrogate at the end", std::string("a\0\x3D\xD8", 4), u"a\uFFFD"},
      {"an odd last byte", std::string("a\0b", 3), u"a\uFFFD"},
      {"one byte", std::string("a", 1), u"\uFFFD"},
      {"controls are visible", std::string("\0\0\x09\0\x0A\0\x85\0", 8), u" ○◙◦"},
      {"a byte-order mark stays a character",
       std::string("\xFF\xFE"
                   "a\0",
                   4),
       u"\uFEFFa"},
  };
  for (const Utf8Case& c : cases) {
    // Not fromUtf16, which would take the byte-order mark away.
    const QString expected(reinterpret_cast<const QChar*>(c.shown.data()), static_cast<qsizetype>(c.shown.size()));
    EXPECT_EQ(CpDecode(1202, c.bytes.data(), static_cast<int>(c.bytes.size())), expected) << c.what;
    std::string swapped = c.bytes;
    for (std::size_t i = 0; i + 1 < swapped.size(); i += 2) std::swap(swapped[i], swapped[i + 1]);
    EXPECT_EQ(CpDecode(1200, swapped.data(), static_cast<int>(swapped.size())), expected) << c.what << ", big-endian";
  }
}

}  // namespace
