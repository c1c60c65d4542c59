// The code pages: each number's family, line ends and tables, one value per number for every
// thread, and families that agree with the menus' lists.
#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

#include "codepage/codepage.h"
#include "resources/resources.h"

namespace {

// First in the file, so that the pages are still unmade when the threads ask at once.
TEST(CodePage, ThreadsAskingAtOnceShareOneValue) {
  const std::vector<USHORT> numbers = {273, 277, 278, 280, 860, 863, 865, 4711};
  constexpr int kThreads = 8;
  std::vector<std::vector<const CodePage*>> seen(kThreads);
  {
    std::vector<std::jthread> threads;
    for (int t = 0; t < kThreads; ++t)
      threads.emplace_back([&numbers, &mine = seen[t]] {
        for (const USHORT number : numbers) mine.push_back(&CodePageOf(number));
      });
  }
  for (size_t i = 0; i < numbers.size(); ++i) {
    SCOPED_TRACE(numbers[i]);
    EXPECT_EQ(seen[0][i]->Number(), numbers[i]);
    for (int t = 1; t < kThreads; ++t) EXPECT_EQ(seen[t][i], seen[0][i]);
  }
}

TEST(CodePage, IsMadeOncePerNumberAndZeroIsUtf8) {
  EXPECT_EQ(&CodePageOf(37), &CodePageOf(37));
  EXPECT_EQ(&CodePageOf(0), &CodePageOf(1208));
  EXPECT_EQ(CodePageOf(0).Number(), 1208);
  EXPECT_NE(&CodePageOf(1200), &CodePageOf(1202));
}

TEST(CodePage, EachPageHasItsFamilysFacts) {
  using F = CodePageFamily;
  struct Case {
    USHORT number;
    CodePageFamily family;
    LineEnds ends;
    bool singleByte;
    bool needsMap;
  } cases[] = {
      {437, F::pc, LineEnds::pc, true, false},
      {850, F::pc, LineEnds::pc, true, false},
      {1252, F::pc, LineEnds::pc, true, false},
      {37, F::ebcdic, LineEnds::ebcdic, true, true},
      {500, F::ebcdic, LineEnds::ebcdic, true, true},
      {1047, F::ebcdic, LineEnds::ebcdic, true, true},
      {1141, F::ebcdic, LineEnds::ebcdic, true, true},
      {1208, F::utf8, LineEnds::pc, false, false},
      {1202, F::utf16le, LineEnds::utf16le, false, false},
      {1200, F::utf16be, LineEnds::utf16be, false, false},
      // No table for it (a profile may hold any number): lines end as on a PC.
      {999, F::unknown, LineEnds::pc, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    const CodePage& page = CodePageOf(c.number);
    EXPECT_EQ(page.Number(), c.number);
    EXPECT_EQ(page.Family(), c.family);
    EXPECT_EQ(page.Ends(), c.ends);
    EXPECT_EQ(page.SingleByte(), c.singleByte);
    EXPECT_EQ(page.Chars() != nullptr, c.singleByte);
    EXPECT_EQ(page.NeedsMap(), c.needsMap);
    const std::array<unsigned char, 256>& map = page.RowMap();
    if (c.needsMap) {
      // A permutation that puts every ASCII character at its own place.
      EXPECT_EQ(std::set<unsigned char>(map.begin(), map.end()).size(), 256u);
      EXPECT_EQ(map[0xC1], 'A');
      EXPECT_EQ(map[0x81], 'a');
      EXPECT_EQ(map[0xF7], '7');
      EXPECT_EQ(map[0x25], '\n');
    } else {
      int moved = 0;
      for (int b = 0; b < 256; ++b) moved += map[b] != b;
      EXPECT_EQ(moved, 0);
    }
    if (c.singleByte) {
      // The expression's tables describe the characters at their mapped places.
      const RegexCharset& charset = page.Charset();
      EXPECT_EQ(charset.classes[static_cast<unsigned char>('A')], REGEX_CHAR_LETTER | REGEX_CHAR_UPPER);
      EXPECT_EQ(charset.otherCase[static_cast<unsigned char>('A')], 'a');
      EXPECT_EQ(charset.otherCase[static_cast<unsigned char>('a')], 'A');
      EXPECT_EQ(charset.classes[static_cast<unsigned char>('7')], REGEX_CHAR_DIGIT);
      EXPECT_EQ(page.Chars()[c.needsMap ? 0xC1 : 'A'].ulChar, static_cast<ULONG>('A'));
    }
  }
}

// The menus offer each page under its family's submenu.
TEST(CodePage, FamiliesAgreeWithTheMenus) {
  for (const USHORT number : kEbcdicCodePages) EXPECT_TRUE(CodePageOf(number).IsEbcdic()) << number;
  for (const USHORT number : kAsciiCodePages) {
    const CodePageFamily family = CodePageOf(number).Family();
    EXPECT_TRUE(family == CodePageFamily::pc || family == CodePageFamily::utf8) << number;
  }
  for (const USHORT number : kUtf16CodePages) EXPECT_TRUE(CodePageOf(number).IsUtf16()) << number;
}

}  // namespace
