// The search engine: the plain matchers, and the search thread's walk over the rows of a loaded
// document (start rows, direction, bound, row cut, hex rows, regular expressions).
#include <cstring>
#include <optional>

#include "search_fixture.h"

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
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.line) + " / " + c.text);
    const char* noCase = FindTextNoCase(c.line, c.text);
    const char* exact = FindTextExact(c.line, c.text);
    EXPECT_EQ(noCase ? noCase - c.line : -1, c.noCase);
    EXPECT_EQ(exact ? exact - c.line : -1, c.exact);
  }
}

// What the search thread posted.
struct Answer {
  ULONG found;
  USHORT row;
  USHORT column;
};

class SearchEngine : public SearchTest {
 protected:
  void TearDown() override {
    CloseDocument();
    SetHexMode(FALSE);
    SearchTest::TearDown();
  }

  void Open(const std::string& content, BOOL hex = FALSE) {
    SetHexMode(hex);
    ASSERT_EQ(OpenDocument(MakeFile("rows.txt", content).c_str(), MAX_LINES, nullptr), NO_ERROR);
    WaitForLoad();
    QueryViewExtent(viewer.extent);
  }

  // Runs the search thread's function here, on the test's thread, and returns what it posted.
  static std::optional<Answer> Search() {
    static HWND receiver = [] {
      WinRegisterClass(hab, "SearchTest.Receiver", Receive, 0, 0);
      return WinCreateWindow(HWND_OBJECT, "SearchTest.Receiver", "", 0, 0, 0, 0, 0, NULLHANDLE, HWND_TOP, 0, nullptr,
                             nullptr);
    }();
    answer.reset();
    PublishSearchView(viewer.viewport.topRow);
    SearchThread(receiver);
    Pump();
    return answer;
  }

  static void Request(const char* text, BOOL caseSensitive = TRUE) {
    std::strcpy(searchRequest.searchText, text);
    searchRequest.caseSensitive = caseSensitive;
  }

  static MRESULT Receive(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg != UM_SEARCHDONE) return WinDefWindowProc(hwnd, msg, mp1, mp2);
    EXPECT_FALSE(answer.has_value()) << "a second answer";
    answer = Answer{LONGFROMMP(mp1), SHORT1FROMMP(mp2), SHORT2FROMMP(mp2)};
    return nullptr;
  }

  static inline std::optional<Answer> answer;
};

// "row,column" of a hit, "none" for an answer without one, "silent" when nothing was posted.
std::string Outcome(const std::optional<Answer>& a) {
  if (!a) return "silent";
  if (a->found == 0) return "none";
  EXPECT_EQ(a->found, 1u);
  EXPECT_EQ(a->row, searchResult.foundRow);
  EXPECT_EQ(a->column, searchResult.foundColumn);
  return std::to_string(a->row) + "," + std::to_string(a->column);
}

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
    viewer.viewport.topRow = c.topRow;
    searchRequest.fromTop = c.fromTop;
    searchRequest.reverse = c.reverse;
    searchResult.continueSearch = c.continueSearch;
    searchResult.foundRow = c.foundBefore;
    EXPECT_EQ(Outcome(Search()), c.expected);
  }
}

TEST_F(SearchEngine, ForwardSearchWaitsForRowsStillBeingRead) {
  // The window has counted only the first screen; the rows the loader reads meanwhile are searched
  // too, and "none" comes only after the file's last row.
  std::string text;
  for (int i = 0; i < 60000; ++i) text += "row " + std::to_string(i) + "\n";
  text += "e target\n";
  SetLoaderStepChunks(1);
  HoldLoader(true);
  ASSERT_EQ(OpenDocument(MakeFile("rows.txt", text).c_str(), 50, nullptr), NO_ERROR);
  QueryViewExtent(viewer.extent);
  ASSERT_LT(viewer.extent.rowCount, 1000u);
  std::thread release([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    HoldLoader(false);
  });
  Request("target");
  EXPECT_EQ(Outcome(Search()), "60000,2");
  release.join();
  Request("absent");
  EXPECT_EQ(Outcome(Search()), "none");
}

TEST_F(SearchEngine, RowsTo65535AreSearchedAndTheRowNumberNeverWraps) {
  std::string text;
  for (int i = 0; i < 65536; ++i) text += (i == 3 ? "needle" : i == 65535 ? "last needle" : "hay") + std::string("\n");
  Open(text);
  ASSERT_EQ(viewer.extent.rowCount, 65536u);
  Request("needle");
  viewer.viewport.topRow = 65530;
  EXPECT_EQ(Outcome(Search()), "65535,5");
  // Past the last row the search ends; it does not come round to row 3 again.
  searchResult.continueSearch = TRUE;
  EXPECT_EQ(Outcome(Search()), "none");
  Request("absent");
  viewer.viewport.topRow = 65500;
  EXPECT_EQ(Outcome(Search()), "none");
}

TEST_F(SearchEngine, RowContentLimits) {
  // Row 0: a hit that ends exactly at character 1,024. Row 1: one that ends past it. Row 2: the
  // text behind a NUL byte. Row 3: the text in mixed case.
  Open(std::string(1018, 'x') + "target\n" + std::string(1019, 'y') + "target\nabc" + std::string(1, '\0') +
       "target\nTaRgEt\n");
  struct Case {
    USHORT topRow;
    const char* text;
    BOOL caseSensitive;
    const char* expected;
  } cases[] = {
      {0, "target", TRUE, "0,1018"}, {0, "TARGET", FALSE, "0,1018"}, {1, "ytarg", TRUE, "1,1018"},
      {1, "ytarget", TRUE, "none"},  {1, "ytarget", FALSE, "none"},  {2, "target", TRUE, "none"},
      {2, "target", FALSE, "3,0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.topRow) + " " + c.text);
    Request(c.text, c.caseSensitive);
    viewer.viewport.topRow = c.topRow;
    EXPECT_EQ(Outcome(Search()), c.expected);
  }
}

TEST_F(SearchEngine, EmptyTextMatchesAtOnceOnlyWhenCaseSensitive) {
  Open("one\ntwo\nthree\n");
  viewer.viewport.topRow = 1;
  Request("", TRUE);
  EXPECT_EQ(Outcome(Search()), "1,0");
  Request("", FALSE);
  EXPECT_EQ(Outcome(Search()), "none");
}

TEST_F(SearchEngine, HexRowsMatchTheirDigitsButNotAcrossTheMiddle) {
  // Row 0 has CR LF at bytes 7 and 8, across the "-"; row 1 at bytes 2 and 3.
  std::string bytes =
      "0123456\r\n9abcdef"
      "xy\r\nzzzzzzzzzzzz";
  Open(bytes, TRUE);
  ASSERT_EQ(viewer.extent.rowCount, 2u);
  Request("0d 0a");
  EXPECT_EQ(Outcome(Search()), "1,18");
  Request("0d-0a");
  EXPECT_EQ(Outcome(Search()), "0,33");
  Request("0000:0010");
  EXPECT_EQ(Outcome(Search()), "1,1");
}

TEST_F(SearchEngine, RegularExpressionsGiveTheMatchStart) {
  Open("nothing here\nsome Target123 here\n");
  searchRequest.useRegex = TRUE;
  searchRequest.compiledRegex = RegexCompile("[Tt]arget[0-9]+");
  ASSERT_NE(searchRequest.compiledRegex, nullptr);
  EXPECT_EQ(Outcome(Search()), "1,5");
  // A search whose expression did not compile finds nothing, whatever the text.
  RegexFree(searchRequest.compiledRegex);
  searchRequest.compiledRegex = nullptr;
  Request("here");
  EXPECT_EQ(Outcome(Search()), "none");
}

TEST_F(SearchEngine, ACancelledSearchPostsNothing) {
  Open("target\n");
  Request("target");
  searchResult.searchCancelled = TRUE;
  EXPECT_EQ(Outcome(Search()), "silent");
}

}  // namespace
