// The search engine: the plain matchers, and the search thread's walk over the rows of a loaded
// document (start rows, direction, bound, row cut, hex rows, regular expressions).
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <thread>

#include "search/needle.h"
#include "search_fixture.h"
#include "view/paint.h"

namespace {

TEST(Matchers, FoldOnlyAsciiLettersAndFindTheFirstOccurrence) {
  struct Case {
    const char* line;
    const char* text;
    int noCase;  // column, or -1 for none
    int exact;
  } cases[] = {
      {"xxABCxx", "abc", 2, -1},
      {"aBc", "ABC", 0, -1},
      {"abc abc", "abc", 0, 0},
      {"xABC abc", "abc", 1, 5},
      {"\xC4rger", "\xE4rger", -1, -1},  // Ä and ä of a PC or Latin code page stay distinct
      {"\xE4rger", "\xC4RGER", -1, -1},
      {"a@[\\]^_", "`{|}~\x7F", -1, -1},  // the neighbours of the letters do not fold
      {"@[", "@[", 0, 0},
      {"ab", "abc", -1, -1},  // the text runs past the row's end
      {"aab", "ab", 1, 1},
      {"", "a", -1, -1},
      {"abc", "", -1, 0},  // an empty text: found at once, or never
      {"", "", -1, 0},
      {"aaaaaaaaaA", "ab", -1, -1},
      {"aaaaaaaaAb", "ab", 8, -1},
      {"xyzxyZXYZ", "zxyz", 2, -1},
      {"xyzxyZXYZ", "ZXYZ", 2, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.line) + " / " + c.text);
    const size_t lineLength = std::strlen(c.line);
    const size_t textLength = std::strlen(c.text);
    const char* noCase = FindTextNoCase(c.line, lineLength, c.text, textLength);
    const char* exact = FindTextExact(c.line, lineLength, c.text, textLength);
    EXPECT_EQ(noCase ? noCase - c.line : -1, c.noCase);
    EXPECT_EQ(exact ? exact - c.line : -1, c.exact);
  }
  // Rows are bytes of a given length: a NUL is a byte like any other, and nothing past the length
  // is looked at.
  const std::string row("ab\0Needle needle", 17);
  EXPECT_EQ(FindTextNoCase(row.data(), row.size(), "needle", 6), row.data() + 3);
  EXPECT_EQ(FindTextExact(row.data(), row.size(), "needle", 6), row.data() + 10);
  EXPECT_EQ(FindTextExact(row.data(), row.size(), "\0N", 2), row.data() + 2);
  EXPECT_EQ(FindTextExact(row.data(), 15, "needle", 6), nullptr);
  EXPECT_EQ(FindTextNoCase(row.data(), 8, "needle", 6), nullptr);
}

// What the search thread posted (row and column clamped to 16 bits).
struct Answer {
  ULONG found;
  USHORT row;
  USHORT column;
};

USHORT Clamped(std::uint64_t value) { return static_cast<USHORT>(std::min<std::uint64_t>(value, 0xFFFF)); }

// A document of the test's own with the rows of it and a search over them, as a window holds them.
struct Engine {
  explicit Engine(const DocumentOptions& options) : document(options) {}
  Document document;
  AllRows rows{document};
  Search search{rows};
};

class SearchEngine : public ViewerTest {
 protected:
  void SetUp() override {
    ViewerTest::SetUp();
    Restart();
  }
  void TearDown() override {
    engine_.reset();
    ViewerTest::TearDown();
  }

  // A new document, rows and search, made with `options`.
  void Restart(const DocumentOptions& options = {}) {
    engine_.reset();
    engine_ = std::make_unique<Engine>(options);
  }
  Document& document() { return engine_->document; }
  Search& search() { return engine_->search; }

  void Open(const std::string& content, BOOL hex = FALSE) {
    document().SetHexMode(hex);
    ASSERT_EQ(document().Open(MakeFile("rows.txt", content).c_str(), 65536, nullptr), NO_ERROR);
    WaitForDocument();
    document().QueryExtent(&rows, nullptr, nullptr);
  }

  void WaitForDocument() {
    ULONG loaded = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    while (document().QueryExtent(nullptr, nullptr, &loaded) == DOCUMENT_OK && !loaded &&
           std::chrono::steady_clock::now() < deadline)
      DosSleep(10);
    ASSERT_EQ(loaded, 1u);
  }

  RowNumber rows = 0;    // the document's
  RowNumber topRow = 0;  // the view's, where a search that is no continuation starts
  USHORT shownPage = 0;  // the view's code page

  // Runs the search thread's function here, on the test's thread, and returns what it posted.
  std::optional<Answer> Find() {
    static HWND receiver = [] {
      WinRegisterClass(hab, "SearchTest.Receiver", Receive, 0, 0);
      return WinCreateWindow(HWND_OBJECT, "SearchTest.Receiver", "", 0, 0, 0, 0, 0, NULLHANDLE, HWND_TOP, 0, nullptr,
                             nullptr);
    }();
    answer.reset();
    search().PreparePass(topRow, CodePageOf(shownPage));
    search().SearchThread(receiver);
    Pump();
    return answer;
  }

  void Request(const char* text, BOOL caseSensitive = TRUE) {
    std::strcpy(search().request.searchText, text);
    search().request.caseSensitive = caseSensitive;
  }

  // The request for `text` in rows shown in `page`: an expression compiled for them when `regex`,
  // as the dialog compiles it, plain text otherwise. False when the expression did not compile.
  bool RequestFor(const char* text, USHORT page, BOOL regex = TRUE, BOOL caseSensitive = TRUE) {
    Request(text, caseSensitive);
    SearchRequest& request = search().request;
    request.useRegex = regex;
    RegexFree(request.compiledRegex);
    bool unseen = false;
    request.compiledRegex = regex ? CompileForCodePage(text, CodePageOf(page), FALSE, FALSE, &unseen) : nullptr;
    request.compiledFor = RegexFlavour(CodePageOf(page), FALSE, FALSE);
    return !regex || request.compiledRegex != nullptr;
  }

  // "row,column" of a hit, "none" for an answer without one, "silent" when nothing was posted.
  std::string Outcome(const std::optional<Answer>& a) {
    if (!a) return "silent";
    if (a->found == 0) return "none";
    const SearchResult& result = search().result;
    EXPECT_EQ(a->found, 1u);
    EXPECT_EQ(a->row, Clamped(result.foundRow));
    EXPECT_EQ(a->column, Clamped(result.foundColumn));
    return std::to_string(result.foundRow) + "," + std::to_string(result.foundColumn);
  }

  // The outcome forward from the top, and the same in reverse from row 1 (row by row rather than in
  // blocks).
  void ExpectBothWays(const char* expected) {
    EXPECT_EQ(Outcome(Find()), expected);
    search().request.reverse = TRUE;
    topRow = 1;
    EXPECT_EQ(Outcome(Find()), expected);
    search().request.reverse = FALSE;
    topRow = 0;
  }

  // "k of n" once the background count is done, "unknown" when nothing is counted.
  std::string CountAfter(RowNumber found) {
    search().StartHitCount(found);
    RowNumber k = 0, n = 0;
    HitCountState state = HitCountState::Counting;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while ((state = search().QueryHitCount(&k, &n)) == HitCountState::Counting &&
           std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    search().StopHitCount();
    return state == HitCountState::Known ? std::to_string(k) + " of " + std::to_string(n) : "unknown";
  }

  static MRESULT Receive(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg != UM_SEARCHDONE) return WinDefWindowProc(hwnd, msg, mp1, mp2);
    EXPECT_FALSE(answer.has_value()) << "a second answer";
    answer = Answer{LONGFROMMP(mp1), SHORT1FROMMP(mp2), SHORT2FROMMP(mp2)};
    return nullptr;
  }

  static inline std::optional<Answer> answer;
  std::unique_ptr<Engine> engine_;
};

TEST_F(SearchEngine, StartRowAndDirection) {
  Open("alpha target\nbeta\ntarget gamma target\ndelta\nx target\nfiller\nfiller\n");
  struct Case {
    const char* what;
    const char* text;
    USHORT topRow;
    BOOL fromTop, continueSearch, reverse;
    USHORT foundBefore;
    const char* expected;
  } cases[] = {
      {"forward from the top row finds a hit in that row", "target", 2, FALSE, FALSE, FALSE, 0, "2,0"},
      {"from top starts at row 0", "target", 3, TRUE, FALSE, FALSE, 0, "0,6"},
      {"from top wins over continuing", "target", 3, TRUE, TRUE, FALSE, 2, "0,6"},
      {"continuing forward starts after the hit", "target", 0, FALSE, TRUE, FALSE, 2, "4,2"},
      {"continuing in reverse starts before the hit", "target", 6, FALSE, TRUE, TRUE, 4, "2,0"},
      {"continuing in reverse from row 0 ends at once", "target", 6, FALSE, TRUE, TRUE, 0, "none"},
      {"reverse from the top row", "beta", 3, FALSE, FALSE, TRUE, 0, "1,0"},
      {"from top with reverse examines row 0 only", "delta", 5, TRUE, FALSE, TRUE, 0, "none"},
      {"from top with reverse finds row 0", "alpha", 5, TRUE, FALSE, TRUE, 0, "0,0"},
      {"forward runs out at the end", "absent", 0, FALSE, FALSE, FALSE, 0, "none"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Request(c.text);
    topRow = c.topRow;
    search().request.fromTop = c.fromTop;
    search().request.reverse = c.reverse;
    search().result.continueSearch = c.continueSearch;
    search().result.foundRow = c.foundBefore;
    EXPECT_EQ(Outcome(Find()), c.expected);
  }
}

TEST_F(SearchEngine, WrapAroundGoesOnAtTheOtherEndUpToWhereThePassBegan) {
  Open("alpha target\nbeta\ntarget gamma target\ndelta\nx target\nfiller\nfiller\n");
  struct Case {
    const char* what;
    const char* text;
    BOOL wrap, reverse, continueSearch, regex;
    USHORT topRow, foundBefore;
    const char* expected;
  } cases[] = {
      {"forward past the end to the top", "target", TRUE, FALSE, FALSE, FALSE, 5, 0, "0,6 wrapped"},
      {"without wrapping it ends there", "target", FALSE, FALSE, FALSE, FALSE, 5, 0, "none"},
      {"a hit before the end needs no wrap", "delta", TRUE, FALSE, FALSE, FALSE, 3, 0, "3,0"},
      {"continuing after the last hit", "target", TRUE, FALSE, TRUE, FALSE, 0, 4, "0,6 wrapped"},
      {"the only hit is found again", "beta", TRUE, FALSE, TRUE, FALSE, 0, 1, "1,0 wrapped"},
      {"nothing anywhere ends", "absent", TRUE, FALSE, FALSE, FALSE, 3, 0, "none"},
      {"an expression wraps too", "t[a-z]+t", TRUE, FALSE, FALSE, TRUE, 5, 0, "0,6 wrapped"},
      {"reverse past the first row to the last", "delta", TRUE, TRUE, FALSE, FALSE, 1, 0, "3,0 wrapped"},
      {"reverse continuing from row 0", "alpha", TRUE, TRUE, TRUE, FALSE, 0, 0, "0,0 wrapped"},
      {"reverse without wrapping", "delta", FALSE, TRUE, FALSE, FALSE, 1, 0, "none"},
      {"reverse, nothing anywhere", "absent", TRUE, TRUE, FALSE, FALSE, 4, 0, "none"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Request(c.text);
    search().request.wrap = c.wrap;
    search().request.reverse = c.reverse;
    search().request.useRegex = c.regex;
    RegexFree(search().request.compiledRegex);
    search().request.compiledRegex = c.regex ? RegexCompile(c.text) : nullptr;
    topRow = c.topRow;
    search().result.continueSearch = c.continueSearch;
    search().result.foundRow = c.foundBefore;
    const std::string outcome = Outcome(Find());
    EXPECT_EQ(outcome + (outcome != "none" && search().result.wrapped ? " wrapped" : ""), c.expected);
  }
}

TEST_F(SearchEngine, ForwardSearchWaitsForRowsStillBeingRead) {
  // The window has counted only the first screen; the rows the loader reads meanwhile are searched
  // too, and "none" comes only after the file's last row.
  std::string text;
  for (int i = 0; i < 60000; ++i) text += "row " + std::to_string(i) + "\n";
  text += "e target\n";
  DocumentOptions slow;
  slow.loaderStepChunks = 1;
  slow.loaderHeld = true;
  Restart(slow);
  ASSERT_EQ(document().Open(MakeFile("rows.txt", text).c_str(), 50, nullptr), NO_ERROR);
  document().QueryExtent(&rows, nullptr, nullptr);
  ASSERT_LT(rows, 1000u);
  std::thread release([this] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    document().HoldLoader(false);
  });
  Request("target");
  EXPECT_EQ(Outcome(Find()), "60000,2");
  release.join();
  Request("absent");
  EXPECT_EQ(Outcome(Find()), "none");
}

TEST_F(SearchEngine, RowsPast65535AreSearchedAndTheSearchEndsAtTheLastRow) {
  std::string text;
  for (int i = 0; i < 65538; ++i) {
    text += (i == 3 ? "needle" : i == 65535 ? "a needle" : i == 65537 ? "last needle" : "hay") + std::string("\n");
  }
  Open(text);
  ASSERT_EQ(rows, 65538u);
  Request("needle");
  topRow = 65530;
  EXPECT_EQ(Outcome(Find()), "65535,2");
  search().result.continueSearch = TRUE;
  EXPECT_EQ(Outcome(Find()), "65537,5");
  // Past the last row the search ends; it does not come round to row 3 again.
  search().result.continueSearch = TRUE;
  EXPECT_EQ(Outcome(Find()), "none");
  // In reverse from past 65,535 down to row 3.
  search().request.reverse = TRUE;
  search().result.foundRow = 65535;
  search().result.continueSearch = TRUE;
  EXPECT_EQ(Outcome(Find()), "3,0");
  search().request.reverse = FALSE;
  Request("absent");
  topRow = 65500;
  EXPECT_EQ(Outcome(Find()), "none");
}

TEST_F(SearchEngine, EveryByteOfARowIsSearched) {
  // Row 0: a hit that ends exactly at character 1,024. Row 1: one that ends past it. Row 2: the
  // text behind a NUL byte. Row 3: the text in mixed case. Row 4: a hit at byte 5,000 of a line of
  // 20,000. Row 5: a hit across the boundary of two pieces the line is read in. Row 6: a hit at
  // the very end of a line longer than two pieces. Row 7: a line longer than a block, with hits
  // across a boundary of its pieces. Row 8: a short line after it.
  std::string longer(SEARCH_BLOCK_LENGTH + 1000, 'q');
  longer.replace(5 * SEARCH_PIECE_LENGTH - 3, 9, "straddle2");
  longer.replace(SEARCH_BLOCK_LENGTH - 2, 5, "Block");
  const std::string straddling = std::string(SEARCH_PIECE_LENGTH - 3, 's') + "straddle" + std::string(100, 's');
  const std::string longLast = std::string(2 * SEARCH_PIECE_LENGTH + 17, 'l') + "endmark";
  Open(std::string(1018, 'x') + "target\n" + std::string(1019, 'y') + "target\nabc" + std::string(1, '\0') +
       "target\nTaRgEt\n" + std::string(5000, 'w') + "five" + std::string(15000 - 4, 'w') + "\n" + straddling + "\n" +
       longLast + "\n" + longer + "\r\nafter\r\n");
  struct Case {
    USHORT topRow;
    const char* text;
    BOOL caseSensitive;
    std::string expected;
  } cases[] = {
      {0, "target", TRUE, "0,1018"},
      {0, "TARGET", FALSE, "0,1018"},
      {1, "ytarg", TRUE, "1,1018"},
      {1, "ytarget", TRUE, "1,1018"},
      {1, "YTARGET", FALSE, "1,1018"},
      {2, "target", TRUE, "2,4"},
      {2, "TARGET", FALSE, "2,4"},
      {3, "target", TRUE, "none"},
      {3, "target", FALSE, "3,0"},
      {0, "five", TRUE, "4,5000"},
      {0, "FIVE", FALSE, "4,5000"},
      {0, "straddle", TRUE, "5," + std::to_string(SEARCH_PIECE_LENGTH - 3)},
      {0, "STRADDLE", FALSE, "5," + std::to_string(SEARCH_PIECE_LENGTH - 3)},
      {0, "lendmark", TRUE, "6," + std::to_string(2 * SEARCH_PIECE_LENGTH + 16)},
      {0, "straddle2", TRUE, "7," + std::to_string(5 * SEARCH_PIECE_LENGTH - 3)},
      {0, "STRADDLE2", FALSE, "7," + std::to_string(5 * SEARCH_PIECE_LENGTH - 3)},
      {0, "qBlockq", TRUE, "7," + std::to_string(SEARCH_BLOCK_LENGTH - 3)},
      {0, "after", TRUE, "8,0"},
      {7, "after", FALSE, "8,0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.topRow) + " " + c.text);
    Request(c.text, c.caseSensitive);
    topRow = c.topRow;
    EXPECT_EQ(Outcome(Find()), c.expected);
  }
}

TEST_F(SearchEngine, EmptyTextMatchesAtOnceOnlyWhenCaseSensitive) {
  Open("one\ntwo\nthree\n");
  topRow = 1;
  Request("", TRUE);
  EXPECT_EQ(Outcome(Find()), "1,0");
  Request("", FALSE);
  EXPECT_EQ(Outcome(Find()), "none");
}

TEST_F(SearchEngine, HexRowsMatchTheirDigitsButNotAcrossTheMiddle) {
  // Row 0 has CR LF at bytes 7 and 8, across the "-"; row 1 at bytes 2 and 3.
  std::string bytes =
      "0123456\r\n9abcdef"
      "xy\r\nzzzzzzzzzzzz";
  Open(bytes, TRUE);
  ASSERT_EQ(rows, 2u);
  Request("0d 0a");
  EXPECT_EQ(Outcome(Find()), "1,18");
  Request("0d-0a");
  EXPECT_EQ(Outcome(Find()), "0,33");
  Request("0000:0010");
  EXPECT_EQ(Outcome(Find()), "1,1");
}

TEST(HexBytes, ArePairsOfDigitsWrittenAnyWayUsersWriteThem) {
  std::string bytes;
  for (const char* text : {"0d 0a", "0d0a", "\\x0d\\x0a", "0x0d,0x0a", "0D-0A", " 0d  0a "}) {
    EXPECT_TRUE(ParseHexBytes(text, &bytes)) << text;
    EXPECT_EQ(bytes, "\r\n") << text;
  }
  for (const char* text : {"0d 0", "0 d0a", "0g", "", "  ", "\\x", "hello"})
    EXPECT_FALSE(ParseHexBytes(text, &bytes)) << text;
}

TEST_F(SearchEngine, HexBytesAreFoundAcrossRowsAndTheMiddleOfARow) {
  // CR LF at bytes 15 and 16 (across rows 0 and 1), 23 and 24 (across the middle of row 1), 36 and 37.
  std::string bytes = std::string(15, 'a') + "\r\n" + std::string(6, 'b') + "\r\n" + std::string(11, 'c') + "\r\n" +
                      std::string(10, 'd');
  Open(bytes, TRUE);
  ASSERT_EQ(rows, 3u);
  struct Case {
    const char* what;
    const char* text;
    BOOL reverse, continueSearch, wrap;
    USHORT topRow, foundBefore;
    const char* expected;  // column: of the first byte's digits
  } cases[] = {
      {"across the rows", "0d 0a", FALSE, FALSE, FALSE, 0, 0, "0,57"},
      {"written together", "0d0a", FALSE, FALSE, FALSE, 0, 0, "0,57"},
      {"escaped", "\\x0d\\x0a", FALSE, FALSE, FALSE, 0, 0, "0,57"},
      {"three bytes across the rows", "0d 0a 62", FALSE, FALSE, FALSE, 0, 0, "0,57"},
      {"across the middle", "0d 0a", FALSE, TRUE, FALSE, 0, 0, "1,33"},
      {"then the next row", "0d 0a", FALSE, TRUE, FALSE, 0, 1, "2,24"},
      {"then none", "0d 0a", FALSE, TRUE, FALSE, 0, 2, "none"},
      {"or round to the top", "0d 0a", FALSE, TRUE, TRUE, 0, 2, "0,57 wrapped"},
      {"reverse from the top row", "0d 0a", TRUE, FALSE, FALSE, 2, 0, "2,24"},
      {"reverse into a hit that runs on", "0d 0a", TRUE, TRUE, FALSE, 0, 1, "0,57"},
      {"reverse past the start", "0d 0a", TRUE, TRUE, TRUE, 0, 0, "2,24 wrapped"},
      {"bytes that are not there", "0a 0d", FALSE, FALSE, TRUE, 0, 0, "none"},
  };
  search().request.hexBytes = TRUE;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Request(c.text);
    search().request.hexBytes = TRUE;
    search().request.reverse = c.reverse;
    search().request.wrap = c.wrap;
    topRow = c.topRow;
    search().result.continueSearch = c.continueSearch;
    search().result.foundRow = c.foundBefore;
    const std::string outcome = Outcome(Find());
    EXPECT_EQ(outcome + (outcome != "none" && search().result.wrapped ? " wrapped" : ""), c.expected);
  }
  // Text search in hex mode still matches the rows as shown.
  search().request.hexBytes = FALSE;
  Request("0d 0a");
  topRow = 0;
  EXPECT_EQ(Outcome(Find()), "2,24");
}

TEST_F(SearchEngine, HexBytesAreFoundAcrossTheChunksTheFileIsReadIn) {
  std::string bytes(3 * 1024 * 1024, 'x');
  bytes[1024 * 1024 - 1] = '\x01';
  bytes[1024 * 1024] = '\x02';
  bytes[2 * 1024 * 1024 - 2] = '\x01';
  bytes[2 * 1024 * 1024 - 1] = '\x02';
  Open(bytes, TRUE);
  Request("01 02");
  search().request.hexBytes = TRUE;
  const std::string first = std::to_string((1024 * 1024 - 1) / 16) + "," + std::to_string(12 + 3 * 15);
  const std::string second = std::to_string((2 * 1024 * 1024 - 2) / 16) + "," + std::to_string(12 + 3 * 14);
  EXPECT_EQ(Outcome(Find()), first);
  search().result.continueSearch = TRUE;
  EXPECT_EQ(Outcome(Find()), second);
  search().request.reverse = TRUE;
  search().result.continueSearch = FALSE;
  topRow = static_cast<RowNumber>(bytes.size() / 16 - 1);
  EXPECT_EQ(Outcome(Find()), second);
  search().result.continueSearch = TRUE;
  EXPECT_EQ(Outcome(Find()), first);
}

TEST_F(SearchEngine, RegularExpressionsGiveTheMatchStart) {
  Open("nothing here\nsome Target123 here\n");
  search().request.useRegex = TRUE;
  search().request.compiledRegex = RegexCompile("[Tt]arget[0-9]+");
  ASSERT_NE(search().request.compiledRegex, nullptr);
  EXPECT_EQ(Outcome(Find()), "1,5");
  // A search whose expression did not compile finds nothing, whatever the text.
  RegexFree(search().request.compiledRegex);
  search().request.compiledRegex = nullptr;
  Request("here");
  EXPECT_EQ(Outcome(Find()), "none");
}

TEST_F(SearchEngine, RegularExpressionsSeeTheWholeLine) {
  // A match 100,000 bytes into a line, one behind a NUL byte, and one across the pieces a plain
  // search would read.
  Open(std::string(100000, 'a') + "key=42\n" + "nul" + std::string(1, '\0') + "key=7\n" +
       std::string(SEARCH_PIECE_LENGTH - 2, 'b') + "key=99\n");
  search().request.useRegex = TRUE;
  search().request.compiledRegex = RegexCompile("key=[0-9]+");
  ASSERT_NE(search().request.compiledRegex, nullptr);
  EXPECT_EQ(Outcome(Find()), "0,100000");
  search().result.continueSearch = TRUE;
  EXPECT_EQ(Outcome(Find()), "1,4");
  search().result.continueSearch = TRUE;
  EXPECT_EQ(Outcome(Find()), "2," + std::to_string(SEARCH_PIECE_LENGTH - 2));
  RegexFree(search().request.compiledRegex);
  search().request.compiledRegex = nullptr;
}

TEST_F(SearchEngine, HitsAreCountedToTheirLinesWhateverTheLineEnds) {
  // Rows: "a", "b" (after a lone CR), "c" (after CR LF), "d\0needle", "needle2", "" (between CR LF
  // and CR), "last needle". A regular expression tries the parts of a line between NUL bytes.
  constexpr char kText[] = "a\rb\r\nc\nd\0needle\rneedle2\r\n\rlast needle";
  Open(std::string(kText, sizeof kText - 1));
  struct Case {
    const char* text;
    BOOL regex;
    const char* expected;
  } cases[] = {
      {"b", FALSE, "1,0"},    {"c", FALSE, "2,0"},      {"needle", FALSE, "3,2"},   {"needle2", FALSE, "4,0"},
      {"last", FALSE, "6,0"}, {"^needle", TRUE, "3,2"}, {"d.needle", TRUE, "none"}, {"needle2$", TRUE, "4,0"},
      {"^$", TRUE, "5,0"},    {"t n", TRUE, "6,3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Request(c.text, TRUE);
    search().request.useRegex = c.regex;
    search().request.compiledRegex = c.regex ? RegexCompile(c.text) : nullptr;
    topRow = 0;
    EXPECT_EQ(Outcome(Find()), c.expected);
    RegexFree(search().request.compiledRegex);
    search().request.compiledRegex = nullptr;
    search().request.useRegex = FALSE;
  }
}

TEST_F(SearchEngine, EbcdicLinesAreSearchedByTheirOwnLineEnds) {
  // 300 records of code page 037, ended in turn by LF (0x25), NL (0x15), CR LF, CR NL and a lone CR,
  // with HELLO in record 150 and WORLD at the start of 151, after a lone CR.
  const auto ebcdic = [](const std::string& text) {
    std::string bytes;
    for (const char c : text) {
      bytes += c == ' '               ? '\x40'
               : c >= '0' && c <= '9' ? static_cast<char>(0xF0 + (c - '0'))
               : c <= 'I'             ? static_cast<char>(0xC1 + (c - 'A'))
               : c <= 'R'             ? static_cast<char>(0xD1 + (c - 'J'))
                                      : static_cast<char>(0xE2 + (c - 'S'));
    }
    return bytes;
  };
  const char* const ends[] = {"\x25", "\x15", "\r\x25", "\r\x15", "\r"};
  std::string content;
  for (int i = 0; i < 300; ++i) {
    content += ebcdic(i == 150 ? "REC HELLO" : i == 151 ? "WORLD" : "RECORD " + std::to_string(i)) + ends[i % 5];
  }
  document().SetNextRowFormat({RecordFormat::lineEnds, LineEnds::ebcdic, 80});
  shownPage = 37;
  Open(content);
  ASSERT_EQ(rows, 300u);
  // Expressions run over the page's own bytes; one the translator leaves alone (extended mode)
  // over mapped rows, with the same outcome.
  struct Case {
    const char* text;
    BOOL regex;
    const char* expected;
    bool mapped;
  } cases[] = {
      {"HELLO", FALSE, "150,4", false},     {"WORLD", FALSE, "151,0", false},
      {"H[A-Z]+O$", TRUE, "150,4", false},  {"(?x) H [A-Z]+ O $", TRUE, "150,4", true},
      {"^W", TRUE, "151,0", false},         {"RECORD 299", FALSE, "299,0", false},
      {"^.{6} 2.9$", TRUE, "209,0", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ASSERT_TRUE(RequestFor(c.text, 37, c.regex));
    topRow = 0;
    EXPECT_EQ(Outcome(Find()), c.expected);
    EXPECT_EQ(search().needle.mapRows, c.mapped);
  }
}

TEST_F(SearchEngine, TheLastLineOfFiveMillionIsFound) {
  constexpr RowNumber kLines = 5000000;
  std::string text;
  text.reserve(kLines * 2 + 16);
  for (RowNumber i = 0; i + 1 < kLines; ++i) text += i % 3 == 0 ? "a\n" : i % 3 == 1 ? "b\r\n" : "c\r";
  text += "the end";
  Open(text);
  ASSERT_EQ(rows, kLines);
  Request("END", FALSE);
  search().request.fromTop = TRUE;
  EXPECT_EQ(Outcome(Find()), std::to_string(kLines - 1) + ",4");
  // And back from there to the top in reverse.
  Request("a", TRUE);
  search().request.fromTop = FALSE;
  search().request.reverse = TRUE;
  search().result.continueSearch = TRUE;
  EXPECT_EQ(Outcome(Find()), std::to_string(kLines - 2 - (kLines - 2) % 3) + ",0");
}

// Bytes from hexadecimal digits.
std::string Hex(const char* digits) {
  std::string bytes;
  for (const char* p = digits; p[0] != 0 && p[1] != 0; p += 2)
    bytes += static_cast<char>(std::stoi(std::string(p, 2), nullptr, 16));
  return bytes;
}

TEST_F(SearchEngine, TypedTextIsLookedForAsTheCodePageShowsIt) {
  // The bytes are iconv's for each code page (282 has no table of its own there and shows as 037).
  // Each file holds a filler row, then "xx" and the bytes; a hit is at row 1, column 2.
  struct Case {
    USHORT codePage;
    const char* typed;
    BOOL caseSensitive;
    BOOL matchBytes;
    const char* file;  // hex
    const char* expected;
  } cases[] = {
      {437, "grüße", TRUE, FALSE, "677281e165", "1,2"},
      {437, "GRÜßE", FALSE, FALSE, "677281e165", "1,2"},
      {437, "grüße", TRUE, FALSE, "6772c3bcc39f65", "none"},  // the UTF-8 bytes are not what 437 shows
      {850, "grüße", TRUE, FALSE, "677281e165", "1,2"},
      {850, "GRÜßE", FALSE, FALSE, "677281e165", "1,2"},
      {850, "GRÜßE", TRUE, FALSE, "677281e165", "none"},
      {850, "ÄRGER", FALSE, FALSE, "8472676572", "1,2"},    // ä 84 and Ä 8E
      {850, "årger", FALSE, FALSE, "8472676572", "none"},   // å 86 is another letter
      {850, "grüße", TRUE, TRUE, "6772c3bcc39f65", "1,2"},  // match bytes: the typed UTF-8
      {850, "GRÜßE", FALSE, TRUE, "677281e165", "none"},    // ... folding ASCII only
      {860, "GRÜßE", FALSE, FALSE, "677281e165", "1,2"},
      {863, "GRÜßE", FALSE, FALSE, "677281e165", "1,2"},
      {865, "GRÜßE", FALSE, FALSE, "677281e165", "1,2"},
      {37, "grüße", TRUE, FALSE, "8799dc5985", "1,2"},
      {37, "GRÜßE", FALSE, FALSE, "8799dc5985", "1,2"},
      {37, "HELLO", TRUE, FALSE, "c8c5d3d3d6", "1,2"},
      {37, "hello", FALSE, FALSE, "c8c5d3d3d6", "1,2"},
      {37, "ÄRGER", FALSE, FALSE, "4399878599", "1,2"},  // ä 43 and Ä 63
      {37, "HELLO", TRUE, FALSE, "48454c4c4f", "none"},  // ASCII bytes show as other characters
      {37, "HELLO", TRUE, TRUE, "48454c4c4f", "1,2"},
      {273, "GRÜßE", FALSE, FALSE, "8799d0a185", "1,2"},
      {274, "crème", TRUE, FALSE, "8399d09485", "1,2"},
      {274, "CRèME", FALSE, FALSE, "8399d09485", "1,2"},
      {277, "GRÜßE", FALSE, FALSE, "8799a15985", "1,2"},
      {278, "GRÜßE", FALSE, FALSE, "8799a15985", "1,2"},
      {280, "GRÜßE", FALSE, FALSE, "8799dc5985", "1,2"},
      {282, "GRÜßE", FALSE, FALSE, "8799dc5985", "1,2"},
      {284, "GRÜßE", FALSE, FALSE, "8799dc5985", "1,2"},
      {285, "GRÜßE", FALSE, FALSE, "8799dc5985", "1,2"},
      {297, "GRÜßE", FALSE, FALSE, "8799dc5985", "1,2"},
      {500, "GRÜßE", FALSE, FALSE, "8799dc5985", "1,2"},
      {500, "grüße", TRUE, FALSE, "677281e165", "none"},
      {1208, "grüße", TRUE, FALSE, "6772c3bcc39f65", "1,2"},
      {1208, "GRÜßE", FALSE, FALSE, "6772c3bcc39f65", "1,2"},
      {1208, "GRÜßE", FALSE, TRUE, "6772c3bcc39f65", "none"},
      {1208, "grüße", TRUE, FALSE, "677281e165", "none"},
      {0, "ÉCOLE", FALSE, FALSE, "c3a9636f6c65", "1,2"},  // no code page chosen yet: UTF-8
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.codePage) + " " + c.typed + " " + c.file);
    document().Close();
    Open("filler\nxx" + Hex(c.file) + "\n");
    shownPage = c.codePage;
    Request(c.typed, c.caseSensitive);
    search().request.matchBytes = c.matchBytes;
    ExpectBothWays(c.expected);
  }
}

TEST_F(SearchEngine, RegularExpressionsMeanTheCharactersShown) {
  struct Case {
    USHORT codePage;
    const char* expression;
    const char* file;  // hex
    const char* expected;
  } cases[] = {
      {37, "HEL+O", "c8c5d3d3d6", "1,2"},
      {37, "(?i)hello", "c8c5d3d3d6", "1,2"},
      {37, "^\\w+$", "8799dc5985", "1,0"},      // ü, ß and the "xx" (78 is Ì there) are word characters
      {37, "gr[üx]\\we", "8799dc5985", "1,2"},  // a class with a letter beyond ASCII
      {37, "(?i)GRÜ", "8799dc5985", "1,2"},
      {37, "\\d\\d", "f4f2", "1,2"},  // EBCDIC digits
      {37, "\\d", "3432", "none"},    // ASCII digits are other characters there
      {850, "(?i)ÄRGER", "8472676572", "1,2"},
      {850, "^xx[[:alpha:]]+$", "8472676572", "1,0"},
      {850, "\\Qä\\E", "8472676572", "1,2"},
      {1208, "(?i)ÄRGER", "c3a472676572", "1,2"},
      {1208, "^xx\\w+$", "c3a472676572", "1,0"},
      {1208, "x.r", "78c3a472", "1,2"},  // a character, not a byte
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.codePage) + " " + c.expression);
    document().Close();
    Open("filler\nxx" + Hex(c.file) + "\n");
    shownPage = c.codePage;
    ASSERT_TRUE(RequestFor(c.expression, c.codePage));
    EXPECT_EQ(Outcome(Find()), c.expected);
  }
  // Find-next in another code page compiles the expression again for it: "." is one byte there.
  shownPage = 850;
  EXPECT_EQ(Outcome(Find()), "none");
  bool unseen = false;
  EXPECT_EQ(CompileForCodePage("€", CodePageOf(850), FALSE, FALSE, &unseen), nullptr);
  EXPECT_TRUE(unseen);
}

TEST_F(SearchEngine, RunawayExpressionsEndInEveryCodePage) {
  // Nested repeats over a long line that never completes a match: in each flavour of compiling (a
  // code page's characters with rows mapped, UTF-8 characters) the row ends as no match within the
  // module's limits, and the search goes on to the next row.
  Open("1" + std::string(20000, 'x') + "\nthe end 42\n");
  for (const USHORT codePage : {USHORT{1208}, USHORT{850}, USHORT{37}}) {
    SCOPED_TRACE(codePage);
    shownPage = codePage;
    ASSERT_TRUE(RequestFor("(.+.+)+\\d", codePage));
    const auto start = std::chrono::steady_clock::now();
    const std::string outcome = Outcome(Find());
    // In 037 the ASCII digits of the second row are no digits.
    EXPECT_EQ(outcome, codePage == 37 ? "none" : "1,0");
    // Not a timing test: only a hang would take this long.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
  }
}

// Characters as UTF-16 in the given byte order.
std::string Utf16(const std::u16string& text, bool bigEndian) {
  std::string bytes;
  for (const char16_t unit : text) {
    const char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
    bytes += bigEndian ? high : low;
    bytes += bigEndian ? low : high;
  }
  return bytes;
}

TEST_F(SearchEngine, Utf16TextIsSearchedAsItsCharacters) {
  // Each file: a filler row, then "xx" and the row's characters; columns are bytes of the row.
  struct Case {
    const char* typed;
    BOOL caseSensitive, regex;
    std::u16string row;
    const char* expected;
  } cases[] = {
      {"grüße", TRUE, FALSE, u"xxgrüße", "1,4"},
      {"GRÜßE", FALSE, FALSE, u"xxgrüße", "1,4"},
      {"GRÜßE", TRUE, FALSE, u"xxgrüße", "none"},
      {"\xF0\x9F\x98\x80y", TRUE, FALSE, u"xx\U0001F600y", "1,4"},  // a surrogate pair
      {"abc", TRUE, FALSE,
       u"xx\xD800"
       u"abc",
       "1,6"},  // after a lone surrogate
      {"y", TRUE, FALSE, u"xx\U0001F600y", "1,8"},
      {"gr\\w+e$", TRUE, TRUE, u"xxgrüße", "1,4"},
      {"^x.g", TRUE, TRUE, u"x\U0001F600gr", "1,0"},  // one character, two units
      {"(?i)ÜSSE|ÜßE", TRUE, TRUE, u"xxgrüße", "1,8"},
  };
  for (const bool big : {false, true}) {
    document().SetNextRowFormat({RecordFormat::lineEnds, big ? LineEnds::utf16be : LineEnds::utf16le, 80});
    const USHORT codePage = big ? 1200 : 1202;
    for (const Case& c : cases) {
      SCOPED_TRACE(std::to_string(codePage) + " " + c.typed);
      document().Close();
      Open(Utf16(u"filler\n" + c.row + u"\n", big));
      ASSERT_EQ(rows, 2u);
      shownPage = codePage;
      ASSERT_TRUE(RequestFor(c.typed, codePage, c.regex, c.caseSensitive));
      EXPECT_TRUE(ShownInCodePage(c.typed, CodePageOf(codePage), FALSE, FALSE));
      ExpectBothWays(c.expected);
      if (std::string(c.expected) != "none") {
        EXPECT_EQ(CountAfter(1), "1 of 1");
      }
    }
  }

  // The marks of a row are whole units of it, beyond a surrogate pair too.
  RequestFor("ab", 1202, FALSE, FALSE);
  search().PreparePass(0, CodePageOf(1202));
  const std::string row = Utf16(u"\U0001F600AbXab", false);
  std::vector<std::pair<size_t, size_t>> hits;
  FindEveryHit(search().needle, row.data(), row.size(), hits);
  EXPECT_EQ(hits, (std::vector<std::pair<size_t, size_t>>{{4, 8}, {10, 14}}));
}

TEST_F(SearchEngine, Utf16HitsAreCountedInRowsStillBeingRead) {
  // The count starts while the loader has read only the open's first part; the rows it reads later
  // count too.
  std::u16string text = u"a target\n";
  for (int i = 0; i < 100000; ++i) text += u"row\n";
  text += u"last target\n";
  DocumentOptions slow;
  slow.loaderStepChunks = 1;
  slow.loaderHeld = true;
  Restart(slow);
  document().SetNextRowFormat({RecordFormat::lineEnds, LineEnds::utf16le, 80});
  ASSERT_EQ(document().Open(MakeFile("rows16.txt", Utf16(text, false)).c_str(), 50, nullptr), NO_ERROR);
  document().QueryExtent(&rows, nullptr, nullptr);
  ASSERT_LT(rows, 100000u);
  Request("target");
  search().PreparePass(0, CodePageOf(1202));
  std::thread release([this] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    document().HoldLoader(false);
  });
  EXPECT_EQ(CountAfter(0), "1 of 2");
  release.join();
}

TEST_F(SearchEngine, EbcdicHitsAreCountedByTheirOwnLineEnds) {
  // 100 records "A" of code page 037, ended by LF (0x25), NL (0x15) or CR LF in turn.
  const char* const ends[] = {"\x25", "\x15", "\r\x25"};
  std::string content;
  for (int i = 0; i < 100; ++i) content += std::string("\xC1") + ends[i % 3];
  document().SetNextRowFormat({RecordFormat::lineEnds, LineEnds::ebcdic, 80});
  shownPage = 37;
  Open(content);
  ASSERT_EQ(rows, 100u);
  Request("A");
  search().PreparePass(0, CodePageOf(37));
  EXPECT_EQ(CountAfter(10), "11 of 100");
  // An expression sees the rows as 037 shows them.
  ASSERT_TRUE(RequestFor("^A$", 37));
  search().PreparePass(0, CodePageOf(37));
  EXPECT_EQ(CountAfter(10), "11 of 100");
}

TEST_F(SearchEngine, HitsAreCountedOneARowInTheBackground) {
  // Rows with the text: 1 (twice), 3 (after CR LF lines), 5 (a line longer than a block, at its end)
  // and 7 (a CR line end before it).
  const std::string longLine = std::string(SEARCH_BLOCK_LENGTH + 100, 'x') + "Target";
  Open("none\ntarget and target\r\nnone\r\nthe TARGET\nnone\n" + longLine + "\nnone\rtarget\n");
  Request("target", FALSE);
  search().PreparePass(0, CodePageOf(1208));
  EXPECT_EQ(CountAfter(1), "1 of 4");
  EXPECT_EQ(CountAfter(5), "3 of 4");
  EXPECT_EQ(CountAfter(7), "4 of 4");
  Request("target", TRUE);
  search().PreparePass(0, CodePageOf(1208));
  EXPECT_EQ(CountAfter(7), "2 of 2") << "case sensitive: row 3's TARGET and row 5's Target do not count";
  // Expressions too, with a copy of their own; a line longer than a block is read whole.
  for (const auto& [expression, expected] :
       {std::pair{"t.rget", "2 of 2"}, std::pair{"(?i)t.rget", "4 of 4"}, std::pair{"^t.rget$", "1 of 1"}}) {
    SCOPED_TRACE(expression);
    ASSERT_TRUE(RequestFor(expression, 1208));
    search().PreparePass(0, CodePageOf(1208));
    EXPECT_EQ(CountAfter(7), expected);
  }
  RequestFor("0d 0a", 1208, FALSE);

  // Hex bytes: the row of a hit's first byte, one a row: bytes 0, 2 and 15 are in row 0, 37 in row 2.
  document().Close();
  Open(std::string("\r\n\r\n") + std::string(11, 'a') + "\r\n" + std::string(20, 'b') + "\r\n", TRUE);
  search().request.hexBytes = TRUE;
  search().PreparePass(0, CodePageOf(1208));
  EXPECT_EQ(CountAfter(0), "1 of 2");
  EXPECT_EQ(CountAfter(2), "2 of 2");
}

TEST_F(SearchEngine, ShowHitCentresTheFoundRowWithinTheDocumentAndShiftsOnlyForFarColumns) {
  std::string lines;
  for (int i = 0; i < 1000; ++i) lines += "row\n";
  Open(lines);
  struct Case {
    USHORT row, column;
    ULONG rowCount;
    USHORT top;
    LONG left;
  } cases[] = {
      {3, 0, 1000, 0, 0},
      {500, 0, 1000, 490, 0},
      {995, 0, 1000, 980, 0},
      {12, 0, 15, 0, 0},
      {0, 0, 1, 0, 0},
      {3, 10, 1000, 0, 0},
      {3, 79, 1000, 0, 0},
      {3, 80, 1000, 0, 80 * 8 - 320},
      {3, 200, 1000, 0, 200 * 8 - 320},
  };
  View view;
  view.rows = &engine_->rows;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.row) + "," + std::to_string(c.column));
    view.viewport.clientHeight = 20 * 10 + 7;  // 20 whole rows of 10 pixels
    view.cell.lineHeight = 10;
    view.viewport.clientWidth = 640;
    view.cell.aveCharWidth = 8;  // 80 columns
    view.extent.rowCount = c.rowCount;
    view.hit = {};
    search().result.foundRow = c.row;
    search().result.foundColumn = c.column;
    ShowHit(NULLHANDLE, view, search());
    EXPECT_EQ(view.viewport.topRow, c.top);
    EXPECT_EQ(view.viewport.leftOffset, c.left);
    EXPECT_EQ(view.hit.shown, TRUE);
    EXPECT_EQ(view.hit.row, c.row);
  }
}

// A row shows at most ROW_BUFFER_SIZE bytes of a line: the marks of a cut row are hits of the line,
// never of the row taken as if the line ended at the cut.
TEST_F(SearchEngine, MarksOfARowCutShortAreHitsOfTheWholeLine) {
  // Row 0 holds the hit the marker is made for; row 1 is cut: "ab", a's up to the cut and past it,
  // then "b". Row 2 puts "XYZ" across the cut; row 3 is a short line.
  const std::string cutLine = "ab" + std::string(ROW_BUFFER_SIZE + 1000, 'a') + "b";
  const std::string acrossLine = std::string(ROW_BUFFER_SIZE - 2, '.') + "XYZ" + std::string(100, '.');
  Open("a\n" + cutLine + "\n" + acrossLine + "\nXYZ xyz a\n");
  ASSERT_EQ(rows, 4u);
  using Marks = std::vector<std::pair<size_t, size_t>>;
  struct Case {
    const char* typed;
    BOOL regex;
    Marks cut, across, shortRow;
  } cases[] = {
      {"$", TRUE, {}, {}, {}},
      {"a$", TRUE, {}, {}, {{8, 9}}},
      {"(a+)+$", TRUE, {}, {}, {{8, 9}}},
      {"a\\b", TRUE, {}, {}, {{8, 9}}},  // the a's at the cut go on
      {"^ab|XYZ", TRUE, {{0, 2}}, {}, {{0, 3}}},
      {"XY", TRUE, {}, {{ROW_BUFFER_SIZE - 2, ROW_BUFFER_SIZE}}, {{0, 2}}},  // a hit that ends at the cut
      {"XYZ", FALSE, {}, {}, {{0, 3}}},
      {"ab", FALSE, {{0, 2}}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    ASSERT_TRUE(RequestFor(c.typed, 1208, c.regex));
    search().PreparePass(0, CodePageOf(1208));
    View view;
    view.rows = &engine_->rows;
    view.viewport.clientHeight = 100;
    view.cell.lineHeight = 10;
    view.viewport.clientWidth = 640;
    view.cell.aveCharWidth = 8;
    view.extent.rowCount = rows;
    search().result.foundRow = 3;  // as if a hit had been found in the short row, out of the way
    search().result.foundColumn = 100;
    search().result.foundLength = 1;
    ShowHit(NULLHANDLE, view, search());
    ASSERT_TRUE(view.hit.marker);
    const auto marksOf = [&](RowNumber row) {
      char text[ROW_BUFFER_SIZE];
      ULONG length = 0;
      BOOL longer = FALSE;
      EXPECT_EQ(engine_->rows.GetDisplayLine(row, text, ROW_BUFFER_SIZE, &length, &longer), DOCUMENT_OK);
      EXPECT_EQ(longer, row == 1 || row == 2 ? TRUE : FALSE);
      std::vector<HitMark> marks;
      view.hit.marker(row, text, length, longer, TRUE, marks);
      Marks spans;
      for (const HitMark& m : marks) {
        EXPECT_FALSE(m.lit);
        spans.emplace_back(m.start, m.end);
      }
      return spans;
    };
    EXPECT_EQ(marksOf(1), c.cut);
    EXPECT_EQ(marksOf(2), c.across);
    EXPECT_EQ(marksOf(3), c.shortRow) << "a row that is the whole line is marked as it always was";
  }
}

TEST_F(SearchEngine, ACancelledSearchPostsNothing) {
  Open("target\n");
  Request("target");
  search().result.searchCancelled = TRUE;
  EXPECT_EQ(Outcome(Find()), "silent");
}

}  // namespace
