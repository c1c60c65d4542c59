// Expressions of an EBCDIC code page compiled over the page's own bytes, beside the same expressions
// compiled for rows mapped to ASCII and Latin-1 places: both must find the same first hit in every
// row, or neither any.
#include <gtest/gtest.h>
#include <platform.h>
#include <regexput.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "search/nativeregex.h"
#include "search/needle.h"

namespace {

struct RegexDeleter {
  void operator()(Regex* regex) const { RegexFree(regex); }
};
using RegexPtr = std::unique_ptr<Regex, RegexDeleter>;

// UTF-8 text in the bytes of a page, character by character from the page's table; U+E000 + b
// stands for the byte b itself (one the table names no character for).
std::string InPage(const std::string& utf8, USHORT codePage) {
  CPCHARINFO info[256];
  EXPECT_TRUE(WinQueryCpChars(NULLHANDLE, codePage, info));
  std::string bytes;
  for (size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    const size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : 3;
    ULONG ch = length == 1 ? lead : lead & (0x3F >> (length - 1));
    for (size_t k = 1; k < length; ++k) ch = (ch << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    i += length;
    int b = 0;
    while (b < 256 && info[b].ulChar != ch) ++b;
    if (ch >= 0xE000 && ch <= 0xE0FF) b = static_cast<int>(ch - 0xE000);
    EXPECT_LT(b, 256) << "U+" << std::hex << ch << " is not in " << std::dec << codePage;
    bytes += static_cast<char>(b);
  }
  return bytes;
}

// "start,end" of the first hit in `row`, or "none".
std::string FirstHit(Regex* regex, const std::string& row) {
  if (!RegexExecuteSpan(regex, row.data(), row.size())) return "none";
  return std::to_string(regex->matchStart - row.data()) + "," + std::to_string(regex->matchEnd - row.data());
}

// Rows as typed in UTF-8; every character is in each of the pages below.
const char* const kRows[] = {
    "request 12345 failed",
    "Café ÉTÉ été naïve",
    "a{b} {x} x{2} a{,3} b{1} a{ 2}",
    "path: C:\\dir\\*.txt (copy) [1] $5 ^top | a+b? .*",
    "ab_cd 42-7 ~tilde ¬not ¢cent",
    "tab\there\x0b"
    "vt",
    "ABBA abba AbBa",
    "hij HIJ qrs QRS yz{ YZ}",
    "0x41 A \\x41 ÿ ß Ø ø µ",
    "½ ¼ § ¶ « » ¿ ¡ ±",
    "",
    "{}[]\\|@#!\"%&'",
    "a\x01"
    "b\x1b"
    "c\x7f"
    "d",
    // NEL (0x15) is a line end of the EBCDIC pages, but a record may hold it; 0x0A is LF's byte
    // elsewhere, a byte like any other here.
    "x\uE015y",
    "a\uE00Ab",
    "zb\uE00A",
};

// Expressions the translator must take; each hits somewhere in the rows above.
const char* const kTranslated[] = {
    "request",
    "failed$",
    "^request",
    "req.est",
    "\\d{2,3}",
    "\\d+",
    "\\w+",
    "\\W+",
    "\\s\\S",
    "\\S+$",
    "\\bab",
    "\\Bb",
    "[a-z]+",
    "[i-s]+",
    "[h-j]+",
    "[^a-z ]+",
    "[[:alpha:]]+",
    "[[:upper:]]+",
    "[[:punct:]]+",
    "[[:xdigit:]]{2}",
    "[^[:alnum:]\\s]+",
    "[[:cntrl:]]",
    "[[:space:]]",
    "[[:print:]]+",
    "[[:graph:]]+",
    "[[:word:]]+",
    "(?i)é",
    "(?i)ÉTÉ",
    "(?i)CAFÉ",
    "(?i)[a-c]+",
    "(?i)[^a-z ]+",
    "(?i)[[:lower:]]+",
    "Caf[é]",
    "[éa-c]+",
    "[à-ÿ]+",
    "[\\x{c0}-\\x{ff}]+",
    "\\.txt",
    "C:\\\\dir",
    "\\(copy\\)",
    "\\[1\\]",
    "\\$5",
    "\\^top",
    "\\|",
    "a\\+b\\?",
    "\\.\\*",
    "a{",
    "{x}",
    "x{1,2}",
    "a{,3}",
    "b{1}",
    "a{ 2}",
    "yz{",
    "Z}",
    "\\{\\}",
    "\\Q*.txt\\E",
    "\\Q.*\\E",
    "\\Q{x}",
    "\\x41",
    "\\x{41}",
    "\\x{e9}",
    "\\xe9t",
    "\\t",
    "\\cA",
    "\\e",
    "\\x7f",
    "\\00?a",
    "\\o{101}",
    "[\\x00-\\x1f]",
    "[\\t\\n]",
    "\\a|\\f|\\r|\\n|\\x0b",
    "(ab|cd)",
    "(b)\\1",
    "(?i)(a)b+\\1",
    "(?<x>b)\\k<x>",
    "(?P<y>b)(?P=y)",
    "(b)\\g{1}",
    "(b)\\g{-1}",
    "(b)\\g1",
    "(?:ab|xy)+",
    "(?=a)ab",
    "(?<=\\d)-",
    "(?<!\\w)\\d",
    "(?!a)\\w+",
    "a*?b",
    "a++",
    "(?>a+)b",
    "(?|(a)|(b))\\1",
    "\\h",
    "\\H+",
    "\\v",
    "\\V+",
    "\\N+",
    "\\p{Lu}+",
    "\\pL+",
    "\\P{L}+",
    "\\p{Ll}",
    "[\\w-]+",
    "[\\]\\[]",
    "[]a]",
    "[^]a]+",
    "[\\d.]+",
    "[[:<:]]ab",
    "cd[[:>:]]",
    "¢|¬",
    "(?i:É)té",
    "é(?i)T",
    "x(?#note)+",
    "ß+",
    "(?m)^a",
    "(?m)b$",
    "(?s).+",
    "a.b",
    "b$",
    "b\\Z",
    "^.+$",
    "\\AABBA",
    "d\\z",
    "d\\Z",
    "\\G.",
    "ab\\K_cd",
    "(?i)ÿ",
    "(?i)[ÿ]",
    "(?i)[^ÿ]+",
    "(?i)µ",
    "(?i)Ø",
    "(?-i)a",
    "(?i)a(?-i)B",
    "(?i)a(?^)B",
    "(?U)a+",
    "(?n)(a)b",
    "(?J)(?<n>a)|(?<n>b)",
    "\\d\\D",
    "[^\\W\\d_]+",
    "y\\x{85}?z?",
    "\\N\\N\\N\\N",
    "(?i)[[:upper:]]+",
    "[[:alpha:]-]+",
    "\\å|\\,|\\ ",
    "½|§",
    "[½-¿]+",
    "(?i)[é-ë]",
    "(b)(?1)",
    "x(?R)?",
    "(?<n>b)(?&n)",
    "(?<name>b)\\k<name>",
    "(?'q'b)\\k'q'",
    "(?<y>b)\\k{y}",
    "(?<yy>b)\\g{yy}",
    "(?<z>b)(?&z)",
    "(?P<y>b)(?P>y)a",
    "(?<ab>a)(?<ba>b)\\k<ba>a",
    "[\\Q]\\E]",
    "[a\\]]+",
    "[\\x{41}-\\x{43}]+",
    "[^\\d\\s]+",
    "[\\p{Lu}]",
    "(?i)[\\x{e9}]",
    "[\\Q^a\\E]+",
    "[-a]+",
    "[a-]+",
    "[\\w&&[^a]]+",
    "(?i)\\QÉtÉ\\E",
};

// Expressions it must leave to the mapped rows.
const char* const kFallBack[] = {
    "(?x) a b", "(?xx)[a b]", "(*SKIP)a", "(*pla:a)a", "(a)(?(1)b|c)", "\\R",       "\\X",
    "\\C",      "(?C1)a",     "\\101",    "(a)\\12",   "\\x",          "\\N{U+41}", "\\x{100}",
};

TEST(NativeRegex, FindsWhatTheMappedRowsFind) {
  for (const USHORT number : {USHORT{37}, USHORT{500}, USHORT{1047}, USHORT{273}}) {
    const CodePage& page = CodePageOf(number);
    ASSERT_TRUE(page.NeedsMap());
    const std::array<unsigned char, 256>& map = page.RowMap();
    std::vector<std::string> rows, mappedRows;
    for (const char* row : kRows) {
      rows.push_back(InPage(row, number));
      mappedRows.push_back(rows.back());
      for (char& c : mappedRows.back()) c = static_cast<char>(map[static_cast<unsigned char>(c)]);
    }
    for (const char* expression : kTranslated) {
      SCOPED_TRACE(std::to_string(number) + " " + expression);
      bool unseen = true;
      const RegexPtr mapped(CompileForMappedRows(expression, page, &unseen));
      ASSERT_NE(mapped, nullptr);
      EXPECT_FALSE(unseen);
      const RegexPtr own(CompileForOwnBytes(expression, page));
      ASSERT_NE(own, nullptr);
      EXPECT_NE(RegexReadsOwnBytes(own.get()), 0);
      int hits = 0;
      for (size_t r = 0; r < rows.size(); ++r) {
        const std::string expected = FirstHit(mapped.get(), mappedRows[r]);
        EXPECT_EQ(FirstHit(own.get(), rows[r]), expected) << "row " << r << ": " << kRows[r];
        hits += expected != "none";
      }
      EXPECT_GT(hits, 0) << "an expression that finds nothing shows nothing";
    }
    for (const char* expression : kFallBack) {
      SCOPED_TRACE(std::to_string(number) + " " + expression);
      std::string native;
      EXPECT_FALSE(NativeExpression(expression, page, &native)) << native;
      EXPECT_EQ(RegexPtr(CompileForOwnBytes(expression, page)), nullptr);
      bool unseen = false;
      const RegexPtr chosen(CompileForCodePage(expression, page, FALSE, FALSE, &unseen));
      if (chosen != nullptr) {
        EXPECT_EQ(RegexReadsOwnBytes(chosen.get()), 0);
      }
    }
  }
}

TEST(NativeRegex, IsChosenWhereRowsWouldBeMappedOnly) {
  bool unseen = false;
  const RegexPtr ebcdic(CompileForCodePage("r[a-z]+", CodePageOf(37), FALSE, FALSE, &unseen));
  ASSERT_NE(ebcdic, nullptr);
  EXPECT_NE(RegexReadsOwnBytes(ebcdic.get()), 0);
  EXPECT_EQ(FirstHit(ebcdic.get(), InPage("xx request", 37)), "3,10");
  // A page that is ASCII below 128, UTF-8, hex rows and bytes need no map and get none.
  for (const RegexPtr& other : {RegexPtr(CompileForCodePage("r[a-z]+", CodePageOf(850), FALSE, FALSE, &unseen)),
                                RegexPtr(CompileForCodePage("r[a-z]+", CodePageOf(1208), FALSE, FALSE, &unseen)),
                                RegexPtr(CompileForCodePage("r[a-z]+", CodePageOf(37), TRUE, FALSE, &unseen)),
                                RegexPtr(CompileForCodePage("r[a-z]+", CodePageOf(37), FALSE, TRUE, &unseen))}) {
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(RegexReadsOwnBytes(other.get()), 0);
  }
  // What cannot be written over the page's bytes is still searched, in mapped rows.
  const RegexPtr extended(CompileForCodePage("(?x) r [a-z]+", CodePageOf(37), FALSE, FALSE, &unseen));
  ASSERT_NE(extended, nullptr);
  EXPECT_EQ(RegexReadsOwnBytes(extended.get()), 0);
  // An invalid expression or a character the page lacks is refused as before.
  EXPECT_EQ(RegexPtr(CompileForCodePage("r[a-", CodePageOf(37), FALSE, FALSE, &unseen)), nullptr);
  EXPECT_FALSE(unseen);
  EXPECT_EQ(RegexPtr(CompileForCodePage("€", CodePageOf(37), FALSE, FALSE, &unseen)), nullptr);
  EXPECT_TRUE(unseen);
}

}  // namespace
