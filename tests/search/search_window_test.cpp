// The search as the user drives it: the search dialog, the commands with their progress and result
// dialogs, where the hit is shown and highlighted, and cancelling while the file still loads.
#include <gmock/gmock.h>

#include <chrono>
#include <thread>

#include "search_fixture.h"

namespace {

using namespace searchtest;

TEST_F(SearchTest, TheDialogStartsFromThePreviousTextAndOptions) {
  StartViewer({MakeLines("lines.txt", 20)});
  SizeClient(400, 5 * viewer().cell.lineHeight);
  std::vector<std::string> shown;
  RunCommand(IDM_SEARCH, {StartSearch({"line 3", true, true, false, false}), AnswerResult(&shown, false)});
  ASSERT_EQ(shown, std::vector<std::string>{"4,1"});
  viewer().viewport.topRow = 10;

  struct Seen {
    std::string text;
    bool fromTop, caseSensitive, regex, forward, reverse;
  } seen{};
  RunCommand(IDM_SEARCH, {{IDD_SEARCH,
                           [&](HWND d) {
                             seen = {ItemText(d, IDC_SEARCHTEXT),     IsChecked(d, IDC_FROMTOP),
                                     IsChecked(d, IDC_CASESENSITIVE), IsChecked(d, IDC_USEREGEX),
                                     IsChecked(d, IDC_FORWARD),       IsChecked(d, IDC_REVERSE)};
                             // Reverse this time, to be shown at the next opening.
                             SetCheck(d, IDC_FORWARD, false);
                             SetCheck(d, IDC_REVERSE, true);
                             PostPress(d, DID_OK);
                           }},
                          AnswerResult(&shown, false)});
  EXPECT_EQ(seen.text, "line 3");
  EXPECT_FALSE(seen.fromTop) << "from top applies to one search only";
  EXPECT_TRUE(seen.caseSensitive);
  EXPECT_FALSE(seen.regex);
  EXPECT_TRUE(seen.forward);
  EXPECT_FALSE(seen.reverse);
  // The second search went up from the top row.
  EXPECT_EQ(shown.back(), "4,1");
  EXPECT_TRUE(viewer().search.request.reverse);

  bool reverseShown = false;
  RunCommand(IDM_SEARCH, {{IDD_SEARCH, [&](HWND d) {
                             reverseShown = IsChecked(d, IDC_REVERSE) && !IsChecked(d, IDC_FORWARD);
                             PostPress(d, DID_CANCEL);
                           }}});
  EXPECT_TRUE(reverseShown);
}

// Alt+R from the text field selects Reverse as a click does, Forward cleared; pressed again it
// stays selected, and the search goes up.
TEST_F(SearchTest, AltRSelectsReverse) {
  StartViewer({MakeLines("lines.txt", 20)});
  SizeClient(400, 5 * viewer().cell.lineHeight);
  viewer().viewport.topRow = 10;
  std::vector<std::pair<bool, bool>> seen;  // forward, reverse after each Alt+R
  const auto note = [&seen](HWND d) { seen.emplace_back(IsChecked(d, IDC_FORWARD), IsChecked(d, IDC_REVERSE)); };
  std::vector<std::string> shown;
  RunCommand(IDM_SEARCH, {{IDD_SEARCH,
                           [](HWND d) {
                             WinSetDlgItemText(d, IDC_SEARCHTEXT, "line 3");
                             WinSetFocus(HWND_DESKTOP, WinWindowFromID(d, IDC_SEARCHTEXT));
                             PressAltLetter('r');
                           }},
                          {IDD_SEARCH,
                           [&](HWND d) {
                             note(d);
                             PressAltLetter('r');
                           }},
                          {IDD_SEARCH,
                           [&](HWND d) {
                             note(d);
                             PostPress(d, DID_OK);
                           }},
                          AnswerResult(&shown, false)});
  EXPECT_EQ(seen, (std::vector<std::pair<bool, bool>>{{false, true}, {false, true}}));
  EXPECT_TRUE(viewer().search.request.reverse);
  EXPECT_EQ(shown, std::vector<std::string>{"4,1"}) << "up from row 11";
}

TEST_F(SearchTest, AnEmptyTextIsRefusedButRemembered) {
  StartViewer({MakeLines("lines.txt", 20)});
  std::vector<std::string> shown;
  RunCommand(IDM_SEARCH, {StartSearch({"line 5", false, true}), AnswerResult(&shown, false)});
  ASSERT_EQ(shown, std::vector<std::string>{"6,1"});

  std::vector<BoxSeen> boxes;
  bool stayed = false;
  RunCommand(IDM_SEARCH, {{IDD_SEARCH,
                           [](HWND d) {
                             WinSetDlgItemText(d, IDC_SEARCHTEXT, "");
                             PostPress(d, DID_OK);
                           }},
                          AnswerBox(&boxes),
                          {IDD_SEARCH, [&](HWND d) {
                             stayed = WinIsWindowVisible(d);
                             PostPress(d, DID_CANCEL);
                           }}});
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, "Text Search");
  EXPECT_EQ(boxes[0].texts, "#error|You must specify a search text.");
  EXPECT_EQ(boxes[0].ownerId, IDD_SEARCH);
  EXPECT_TRUE(stayed);
  EXPECT_STREQ(viewer().search.request.searchText, "");
  EXPECT_TRUE(viewer().search.request.caseSensitive) << "Cancel keeps the options of the last search";

  // Find-next with the empty text: a case-sensitive search matches the first row it examines.
  RunCommand(IDM_NEXT, {AnswerResult(&shown, false)});
  EXPECT_EQ(shown.back(), "7,1");
}

TEST_F(SearchTest, AnInvalidExpressionIsReportedAndKeepsTheDialogOpen) {
  StartViewer({MakeLines("lines.txt", 20)});
  std::vector<std::string> shown;
  RunCommand(IDM_SEARCH, {StartSearch({"l[i]ne 1[0-9]", false, false, true}), AnswerResult(&shown, false)});
  ASSERT_EQ(shown, std::vector<std::string>{"11,1"});
  ASSERT_NE(viewer().search.request.compiledRegex, nullptr);

  std::vector<BoxSeen> boxes;
  bool stayed = false;
  Regex* compiledWhileOpen = viewer().search.request.compiledRegex;
  std::string textWhileOpen;
  RunCommand(IDM_SEARCH, {StartSearch({"(line", false, false, true}),
                          AnswerBox(&boxes),
                          {IDD_SEARCH, [&](HWND d) {
                             stayed = WinIsWindowVisible(d);
                             compiledWhileOpen = viewer().search.request.compiledRegex;
                             textWhileOpen = ItemText(d, IDC_SEARCHTEXT);
                             PostPress(d, DID_CANCEL);
                           }}});
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, "Regular Expression");
  EXPECT_THAT(boxes[0].texts, ::testing::StartsWith("#error|"));
  EXPECT_GT(boxes[0].texts.size(), std::string("#error|").size()) << "the box says what is wrong";
  EXPECT_EQ(boxes[0].ownerId, IDD_SEARCH);
  EXPECT_TRUE(stayed);
  EXPECT_EQ(textWhileOpen, "(line");
  EXPECT_EQ(compiledWhileOpen, nullptr) << "the old expression is released before the new one is compiled";

  // Find-next after that cancel: an expression search without an expression finds nothing.
  viewer().hit.shown = 1;
  RunCommand(IDM_NEXT, {AnswerBox(&boxes)});
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[1].caption, "Search Result");
  EXPECT_EQ(boxes[1].texts, "#information|Target not found!");
  EXPECT_EQ(boxes[1].owner, viewer().windows.client);
  EXPECT_EQ(viewer().hit.shown, 0u);
}

TEST_F(SearchTest, AgainAndFindNextContinueFromTheLastHit) {
  StartViewer({MakeLines("lines.txt", 40)});
  WaitForLoad();
  SizeClient(400, 10 * viewer().cell.lineHeight);
  std::vector<std::string> shown;
  bool nestedIgnored = false;
  RunCommand(IDM_SEARCH, {StartSearch({"line 1", true}),
                          AnswerResult(&shown, true),
                          {IDD_FOUND,
                           [&](HWND d) {
                             // A search command that reaches the window while one runs is ignored.
                             SendCommand(IDM_NEXT);
                             nestedIgnored = DlgQueryModal() == d;
                           }},
                          AnswerResult(&shown, false)});
  EXPECT_EQ(shown, (std::vector<std::string>{"2,1", "11,1"}));
  EXPECT_TRUE(nestedIgnored);
  EXPECT_EQ(viewer().hit.shown, 1u) << "Stop leaves the hit shown";
  WinSendMsg(viewer().windows.client, WM_INITMENU, MPFROMSHORT(IDM_SEARCHMENU), MPFROMHWND(viewer().windows.menu));
  EXPECT_EQ(MenuAttr(viewer().windows.menu, IDM_NEXT, MIA_DISABLED), 0);

  // F8 goes on without the search dialog, Again after it too; then nothing is left.
  shown.clear();
  std::vector<BoxSeen> boxes;
  RunCommand(IDM_NEXT,
             {AnswerResult(&shown, true), AnswerResult(&shown, true), AnswerResult(&shown, true),
              AnswerResult(&shown, true), AnswerResult(&shown, true), AnswerResult(&shown, true),
              AnswerResult(&shown, true), AnswerResult(&shown, true), AnswerResult(&shown, true), AnswerBox(&boxes)});
  EXPECT_EQ(shown, (std::vector<std::string>{"12,1", "13,1", "14,1", "15,1", "16,1", "17,1", "18,1", "19,1", "20,1"}));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].texts, "#information|Target not found!");
  EXPECT_EQ(boxes[0].owner, viewer().windows.client);
  EXPECT_EQ(viewer().hit.shown, 0u);
  WinSendMsg(viewer().windows.client, WM_INITMENU, MPFROMSHORT(IDM_SEARCHMENU), MPFROMHWND(viewer().windows.menu));
  EXPECT_EQ(MenuAttr(viewer().windows.menu, IDM_NEXT, MIA_DISABLED), MIA_DISABLED);

  // In reverse from the top row, Again and F8 go on upwards.
  viewer().viewport.topRow = 15;
  shown.clear();
  RunCommand(IDM_SEARCH, {StartSearch({"line 1", false, false, false, true}), AnswerResult(&shown, true),
                          AnswerResult(&shown, false)});
  RunCommand(IDM_NEXT, {AnswerResult(&shown, false)});
  EXPECT_EQ(shown, (std::vector<std::string>{"16,1", "15,1", "14,1"}));
}

TEST_F(SearchTest, TheDialogLooksForWhatTheCodePageShows) {
  // "HELLO" and "héllo" in code page 037 on row 2; the ASCII bytes of "HELLO" on row 3.
  StartViewer({MakeFile("host.dat", "\x40\n\x40\n\x40\xC8\xC5\xD3\xD3\xD6\x40\x88\x51\x93\x93\x96\nHELLO\n")});
  WaitForLoad();
  viewer().settings.codePage = 37;
  std::vector<std::string> shown;
  std::vector<BoxSeen> boxes;
  RunCommand(IDM_SEARCH, {StartSearch({"HELLO", true, true}), AnswerResult(&shown, false)});
  RunCommand(IDM_SEARCH, {StartSearch({"HÉLLO", true}), AnswerResult(&shown, false)});
  RunCommand(IDM_SEARCH, {StartSearch({"HELLO", true, true, false, false, true}), AnswerResult(&shown, false)});
  EXPECT_EQ(shown, (std::vector<std::string>{"3,2", "3,8", "4,1"}));
  bool matchBytesShown = false;
  RunCommand(IDM_SEARCH, {{IDD_SEARCH, [&](HWND d) {
                             matchBytesShown = IsChecked(d, IDC_MATCHBYTES);
                             PostPress(d, DID_CANCEL);
                           }}});
  EXPECT_TRUE(matchBytesShown) << "the dialog remembers the option";

  // A character the code page does not have is refused over the dialog, which stays open.
  viewer().settings.codePage = 850;
  bool stayed = false;
  RunCommand(IDM_SEARCH, {StartSearch({"5 €", true}), AnswerBox(&boxes), {IDD_SEARCH, [&](HWND d) {
                                                                            stayed = WinIsWindowVisible(d);
                                                                            PostPress(d, DID_CANCEL);
                                                                          }}});
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].ownerId, IDD_SEARCH);
  EXPECT_THAT(boxes[0].texts, ::testing::HasSubstr("code page 850"));
  EXPECT_TRUE(stayed);
}

// The result's column is where the hit is shown: characters of the row as the view draws it, tabs
// widened, a UTF-8 character or a UTF-16 pair one; in hex mode the hit's byte offset, in hex as
// the rows show offsets.
TEST_F(SearchTest, TheResultTellsTheColumnAsShownOrTheByteOffsetInHex) {
  const auto utf16 = [](const std::u16string& text) {
    std::string bytes;
    for (const char16_t unit : text) {
      bytes += static_cast<char>(unit & 0xFF);
      bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
  };
  struct Case {
    const char* what;
    std::string content;
    USHORT codePage;  // 0: as the viewer starts
    bool hex;
    Options search;
    std::string shown, label;
  } cases[] = {
      {"ASCII", "zz\nxx target\n", 0, false, {"target", true, true}, "2,4", "Column:"},
      {"UTF-8 letters before the hit",
       "zz\nd\xC3\xA9j\xC3\xA0 target\n",
       1208,
       false,
       {"target", true, true},
       "2,6",
       "Column:"},
      {"tabs before the hit", "zz\n\ta\ttarget\n", 0, false, {"target", true, true}, "2,10", "Column:"},
      {"UTF-16 pair before the hit",
       utf16(u"zz\nx\U0001F600 target\n"),
       1202,
       false,
       {"target", true, true},
       "2,4",
       "Column:"},
      {"hex, the digits",
       std::string(20, '.') + "target",
       0,
       true,
       {"61 72", true, true},
       "2,0000:0015",
       "Offset (hex):"},
      {"hex, the characters",
       std::string(20, '.') + "target",
       0,
       true,
       {"get", true, true},
       "2,0000:0017",
       "Offset (hex):"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StartViewer({MakeFile("columns.txt", c.content)});
    WaitForLoad();
    viewer().settings.tabWidth = 4;
    if (c.codePage != 0) SendCommand(c.codePage);
    if (c.hex) SendCommand(IDM_HEXMODE);
    WaitForLoad();
    std::vector<std::string> shown;
    std::string label;
    RunCommand(IDM_SEARCH, {StartSearch(c.search), {IDD_FOUND, [&](HWND d) {
                                                      label = ItemText(d, IDC_FOUNDCOLUMNLABEL);
                                                      shown.push_back(ItemText(d, IDC_FOUNDROW) + "," +
                                                                      ItemText(d, IDC_FOUNDCOLUMN));
                                                      PostPress(d, DID_CANCEL);
                                                    }}});
    EXPECT_EQ(shown, std::vector<std::string>{c.shown});
    EXPECT_EQ(label, c.label);
    CloseViewer();
  }
}

TEST_F(SearchTest, ShiftF8FindsThePreviousHitAndWrapAroundSaysSo) {
  StartViewer({MakeLines("lines.txt", 40)});
  WaitForLoad();
  SizeClient(400, 10 * viewer().cell.lineHeight);
  std::vector<std::string> shown;
  RunCommand(IDM_SEARCH, {StartSearch({"line 1", true}), AnswerResult(&shown, true), AnswerResult(&shown, false)});
  ASSERT_EQ(shown, (std::vector<std::string>{"2,1", "11,1"}));
  WinSendMsg(viewer().windows.client, WM_INITMENU, MPFROMSHORT(IDM_SEARCHMENU), MPFROMHWND(viewer().windows.menu));
  EXPECT_EQ(MenuAttr(viewer().windows.menu, IDM_PREVHIT, MIA_DISABLED), 0);
  // Shift+F8 on the client, through the accelerator: back to the hit before, F8 forward again.
  shown.clear();
  // The key's command comes through the queue.
  EXPECT_TRUE(DialogScript::Run({AnswerResult(&shown, false)}, [this] {
    PressFunctionKey(viewer().windows.client, VK_F8, true);
    Pump();
  }));
  EXPECT_TRUE(DialogScript::Run({AnswerResult(&shown, false)}, [this] {
    PressFunctionKey(viewer().windows.client, VK_F8);
    Pump();
  }));
  EXPECT_EQ(shown, (std::vector<std::string>{"2,1", "11,1"}));
  EXPECT_FALSE(viewer().search.request.reverse) << "the direction chosen stays";

  // With wrap-around, past the last row the pass goes on at the top, and the result says it wrapped.
  std::vector<std::string> notes;
  auto answer = [&](bool again) {
    return Step{IDD_FOUND, [&, again](HWND d) {
                  shown.push_back(ItemText(d, IDC_FOUNDROW));
                  notes.push_back(ItemText(d, IDC_FOUNDNOTE));
                  PostPress(d, again ? DID_OK : DID_CANCEL);
                }};
  };
  shown.clear();
  viewer().viewport.topRow = 30;
  RunCommand(IDM_SEARCH, {{IDD_SEARCH,
                           [](HWND d) {
                             WinSetDlgItemText(d, IDC_SEARCHTEXT, "line 2");
                             SetCheck(d, IDC_WRAP, true);
                             PostPress(d, DID_OK);
                           }},
                          answer(true),
                          answer(true),
                          answer(false)});
  EXPECT_EQ(shown, (std::vector<std::string>{"3", "21", "22"}));
  EXPECT_EQ(notes, (std::vector<std::string>{"Wrapped past the end of the file", "", ""}));
  // Shift+F8 from the first hit goes back past the start.
  shown.clear();
  notes.clear();
  viewer().search.result.foundRow = 2;
  RunCommand(IDM_PREVHIT, {answer(false)});
  EXPECT_EQ(shown, std::vector<std::string>{"30"});
  EXPECT_EQ(notes, std::vector<std::string>{"Wrapped past the start of the file"});
}

TEST_F(SearchTest, TheLastTwentyTextsAreOfferedAgainAfterARestart) {
  StartViewer({MakeLines("lines.txt", 40)});
  WaitForLoad();
  std::vector<std::string> shown;
  std::vector<BoxSeen> boxes;
  // Searches from the dialog, found or not, are remembered; the same text again moves to the front.
  for (int i = 0; i < 22; ++i)
    RunCommand(IDM_SEARCH, {StartSearch({"line " + std::to_string(i), true}), AnswerResult(&shown, false)});
  RunCommand(IDM_SEARCH, {StartSearch({"line 5", true}), AnswerResult(&shown, false)});
  RunCommand(IDM_SEARCH, {StartSearch({"absent", true}), AnswerBox(&boxes)});
  std::vector<std::string> expected{"absent", "line 5"};
  for (int i = 21; expected.size() < SEARCH_HISTORY_SIZE; --i)
    if (i != 5) expected.push_back("line " + std::to_string(i));

  // A new run reads them from the profile; the dialog's drop-down offers them, the last first.
  viewer().search.LoadHistory();
  EXPECT_EQ(viewer().search.History(), expected);
  std::vector<std::string> offered;
  std::string field;
  RunCommand(IDM_SEARCH, {{IDD_SEARCH, [&](HWND d) {
                             const int count =
                                 SHORT1FROMMR(WinSendDlgItemMsg(d, IDC_SEARCHTEXT, LM_QUERYITEMCOUNT, MPVOID, MPVOID));
                             for (int i = 0; i < count; ++i) {
                               char text[SEARCH_TEXT_SIZE] = {};
                               WinSendDlgItemMsg(d, IDC_SEARCHTEXT, LM_QUERYITEMTEXT, MPFROM2SHORT(i, sizeof text),
                                                 MPFROMP(text));
                               offered.push_back(text);
                             }
                             field = ItemText(d, IDC_SEARCHTEXT);
                             PostPress(d, DID_CANCEL);
                           }}});
  EXPECT_EQ(offered, expected);
  EXPECT_EQ(field, "absent") << "the field still starts with the last text";

  // A damaged value: empty and overlong texts, repeats and a cut end are left out.
  const std::string damaged = std::string("a\0\0b\0a\0", 7) + std::string(2000, 'x') + std::string("\0cut", 4);
  PrfWriteProfileData(HINI_USERPROFILE, "Tamrel.vidUD32", "Searches", damaged.data(),
                      static_cast<ULONG>(damaged.size()));
  viewer().search.LoadHistory();
  EXPECT_EQ(viewer().search.History(), (std::vector<std::string>{"a", "b"}));
}

TEST_F(SearchTest, TheResultDialogSaysWhichHitOfHowMany) {
  StartViewer({MakeLines("lines.txt", 40)});
  WaitForLoad();
  // Rows 1 and 10 to 19 hold "line 1".
  std::vector<std::string> counts;
  auto answer = [&](bool again) {
    return Step{IDD_FOUND, [this, &counts, again](HWND d) {
                  // The count runs on its own thread; the dialog's timer shows it once it is done.
                  RowNumber k = 0, n = 0;
                  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
                  while (viewer().search.QueryHitCount(&k, &n) == HitCountState::Counting &&
                         std::chrono::steady_clock::now() < deadline)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                  WinSendMsg(d, WM_TIMER, MPFROMSHORT(1), MPVOID);
                  counts.push_back(ItemText(d, IDC_HITCOUNT));
                  PostPress(d, again ? DID_OK : DID_CANCEL);
                }};
  };
  RunCommand(IDM_SEARCH, {StartSearch({"line 1", true}), answer(true), answer(false)});
  RunCommand(IDM_PREVHIT, {answer(false)});
  EXPECT_EQ(counts, (std::vector<std::string>{"Hit 1 of 11", "Hit 2 of 11", "Hit 1 of 11"}));
  // Expressions are counted too.
  counts.clear();
  RunCommand(IDM_SEARCH, {StartSearch({"line 1[0-9]", true, true, true}), answer(true), answer(false)});
  EXPECT_EQ(counts, (std::vector<std::string>{"Hit 1 of 10", "Hit 2 of 10"}));
}

// Which part of a stretch of characters (columns [from, to) of a band) is lit (cells in the text
// colour) or marked (cells on the marking colour), as a share of its pixels.
struct Coverage {
  double lit = 0, marked = 0;
};

class SearchHighlight : public SearchTest {
 protected:
  // The bands of the client (counted from its top) whose text cells are mostly lit: a highlighted
  // row has its cells filled with the text colour, a plain row only its glyphs.
  std::vector<int> HighlightedBands() {
    const QImage image = WindowBackingStore(viewer().windows.client);
    const int rh = viewer().cell.lineHeight;
    const int width = 7 * viewer().cell.aveCharWidth;  // "line NN"
    std::vector<int> bands;
    for (int band = 0; band * rh < image.height(); ++band) {
      int lit = 0, all = 0;
      for (int y = band * rh; y < std::min((band + 1) * rh, image.height()); ++y)
        for (int x = 0; x < width; ++x, ++all) lit += qGray(image.pixel(x, y)) > 128;
      if (all > 0 && lit * 2 > all) bands.push_back(band);
    }
    return bands;
  }

  Coverage CoverageOf(int band, int from, int to) {
    const QImage image = WindowBackingStore(viewer().windows.client);
    const int rh = viewer().cell.lineHeight, cw = viewer().cell.aveCharWidth;
    int lit = 0, marked = 0, all = 0;
    for (int y = band * rh; y < (band + 1) * rh; ++y)
      for (int x = from * cw + 1; x < to * cw - 1; ++x, ++all) {
        const QRgb p = image.pixel(x, y);
        lit += qGray(p) > 128 && qBlue(p) > 128;
        marked += qRed(p) > 200 && qGreen(p) > 200 && qBlue(p) < 100;
      }
    return {double(lit) / all, double(marked) / all};
  }

  void ShowTop(USHORT top) {
    viewer().viewport.topRow = top;
    WinInvalidateRect(viewer().windows.client, nullptr, FALSE);
    Pump();
  }
};

TEST_F(SearchHighlight, TheFoundRowIsHighlightedWhileItIsOnScreen) {
  StartViewer({MakeLines("lines.txt", 60)});
  WaitForLoad();
  SizeClient(400, 10 * viewer().cell.lineHeight);
  std::vector<std::string> shown;
  RunCommand(IDM_SEARCH, {StartSearch({"line 25"}), AnswerResult(&shown, false)});
  ASSERT_EQ(shown, std::vector<std::string>{"26,1"});
  EXPECT_EQ(viewer().viewport.topRow, 20);
  EXPECT_EQ(HighlightedBands(), std::vector<int>{5});

  ShowTop(26);
  EXPECT_EQ(HighlightedBands(), std::vector<int>{}) << "scrolled out of view, upwards";
  ShowTop(16);
  EXPECT_EQ(HighlightedBands(), std::vector<int>{9}) << "back in view, on the last whole row";
  ShowTop(15);
  EXPECT_EQ(HighlightedBands(), std::vector<int>{}) << "below the last whole row";

  // A client that leaves one pixel less than a row below the last whole row: still one row lit.
  SizeClient(400, 11 * viewer().cell.lineHeight - 1);
  ShowTop(16);
  EXPECT_EQ(HighlightedBands(), std::vector<int>{9});

  // A pass that finds nothing takes the highlight away from the next paint on.
  std::vector<BoxSeen> boxes;
  RunCommand(IDM_SEARCH, {StartSearch({"absent"}), AnswerBox(&boxes)});
  ShowTop(16);
  EXPECT_EQ(HighlightedBands(), std::vector<int>{});
}

TEST_F(SearchHighlight, TheMatchIsLitAndEveryOtherHitOnScreenMarked) {
  StartViewer({MakeFile("hits.txt", "zz\nzz\nzz\nxx target yy target\ntarget zz\nno tar get\n")});
  WaitForLoad();
  SizeClient(400, 10 * viewer().cell.lineHeight);
  std::vector<std::string> shown;
  RunCommand(IDM_SEARCH, {StartSearch({"TARGET", true}), AnswerResult(&shown, false)});
  ASSERT_EQ(shown, std::vector<std::string>{"4,4"});
  ShowTop(0);
  EXPECT_GT(CoverageOf(3, 3, 9).lit, 0.5) << "the match itself";
  EXPECT_LT(CoverageOf(3, 0, 3).lit, 0.3) << "not the rest of its row";
  EXPECT_GT(CoverageOf(3, 13, 19).marked, 0.5) << "the second hit in the row";
  EXPECT_GT(CoverageOf(4, 0, 6).marked, 0.5) << "a hit in another row";
  EXPECT_LT(CoverageOf(4, 7, 9).marked, 0.1);
  // (Columns under the hit above it are skipped: a mark reaches down as far as its descenders.)
  EXPECT_LT(CoverageOf(5, 7, 10).marked, 0.1) << "no hit, no mark";
  EXPECT_LT(CoverageOf(3, 3, 9).marked, 0.1) << "the match is lit, not marked";

  // The toggle takes the marks away and brings them back; the match stays lit.
  SendCommand(IDM_MARKHITS);
  Pump();
  EXPECT_LT(CoverageOf(4, 0, 6).marked, 0.1);
  EXPECT_GT(CoverageOf(3, 3, 9).lit, 0.5);
  WinSendMsg(viewer().windows.client, WM_INITMENU, MPFROMSHORT(IDM_SEARCHMENU), MPFROMHWND(viewer().windows.menu));
  EXPECT_EQ(MenuAttr(viewer().windows.menu, IDM_MARKHITS, MIA_CHECKED), 0);
  SendCommand(IDM_MARKHITS);
  Pump();
  EXPECT_GT(CoverageOf(4, 0, 6).marked, 0.5);

  // An expression marks what it matches: here every word of three letters and more but the lit one.
  RunCommand(IDM_SEARCH, {StartSearch({"t[a-z]+t", true, true, true}), AnswerResult(&shown, false)});
  ShowTop(0);
  EXPECT_GT(CoverageOf(3, 3, 9).lit, 0.5);
  EXPECT_GT(CoverageOf(3, 13, 19).marked, 0.5);
  EXPECT_LT(CoverageOf(5, 7, 10).marked, 0.1) << "\"tar get\" does not match";
}

TEST_F(SearchHighlight, HexBytesLightTheBytesAcrossARowBoundary) {
  // CR LF at bytes 15 and 16 (rows 0 and 1), and at 23 and 24 (across the middle of row 1).
  StartViewer(
      {MakeFile("crlf.bin", std::string(15, 'a') + "\r\n" + std::string(6, 'b') + "\r\n" + std::string(9, 'c'))});
  WaitForLoad();
  SendCommand(IDM_HEXMODE);
  SizeClient(90 * viewer().cell.aveCharWidth, 10 * viewer().cell.lineHeight);
  std::vector<std::string> shown;
  bool enabled = false;
  RunCommand(IDM_SEARCH, {{IDD_SEARCH,
                           [&](HWND d) {
                             enabled = WinIsWindowEnabled(WinWindowFromID(d, IDC_HEXBYTES));
                             WinSetDlgItemText(d, IDC_SEARCHTEXT, "0d 0a");
                             SetCheck(d, IDC_HEXBYTES, true);
                             SetCheck(d, IDC_FROMTOP, true);
                             PostPress(d, DID_OK);
                           }},
                          AnswerResult(&shown, false)});
  EXPECT_TRUE(enabled);
  ASSERT_EQ(shown, std::vector<std::string>{"1,0000:000f"});
  ShowTop(0);
  // Hex digits are dense glyphs: a lit or marked pair shows its colour on well over a third of its band.
  EXPECT_GT(CoverageOf(0, 57, 59).lit, 0.38) << "0d at the end of row 0";
  EXPECT_GT(CoverageOf(1, 12, 14).lit, 0.38) << "0a at the start of row 1";
  EXPECT_GT(CoverageOf(0, 77, 78).lit, 0.38) << "its character";
  EXPECT_LT(CoverageOf(0, 54, 56).lit, 0.3) << "not the byte before";
  EXPECT_LT(CoverageOf(1, 15, 17).lit, 0.3) << "nor the one after";
  EXPECT_GT(CoverageOf(1, 33, 35).marked, 0.38) << "the other pair, before the middle";
  EXPECT_GT(CoverageOf(1, 36, 38).marked, 0.38) << "and after it";
  SendCommand(IDM_HEXMODE);
}

TEST_F(SearchTest, TheResultDialogLiesBelowTheCentredHitOrAboveItNearTheScreensBottom) {
  StartViewer({MakeLines("lines.txt", 60)});
  WaitForLoad();
  struct Placement {
    SWP dialog;
    POINTL client;
  };
  auto place = [&](LONG frameY, LONG clientHeight) {
    SizeClient(500, clientHeight);
    SWP frame{};
    WinQueryWindowPos(viewer().windows.frame, &frame);
    WinSetWindowPos(viewer().windows.frame, HWND_TOP, 40, frameY, frame.cx, frame.cy, SWP_MOVE);
    Pump();
    Placement p{};
    RunCommand(IDM_SEARCH, {StartSearch({"line 30", true}), {IDD_FOUND, [&](HWND d) {
                                                               WinQueryWindowPos(d, &p.dialog);
                                                               WinMapWindowPoints(viewer().windows.client, HWND_DESKTOP,
                                                                                  &p.client, 1);
                                                               PostPress(d, DID_CANCEL);
                                                             }}});
    return p;
  };
  const LONG h = viewer().cell.lineHeight;
  // Window positions of top-level windows are their outer ones: the dialog, made with its interior
  // at the client's origin, starts a border to the left of it and below it.
  auto origin = [](const Placement& p) {
    const LONG border = (p.dialog.cx - DlgToPixelsX(191)) / 2;
    return POINTL{p.client.x - border, p.client.y - border};
  };

  Placement high = place(300, 400);
  EXPECT_NEAR(high.dialog.x + high.dialog.cx / 2, origin(high).x + 500 / 2, 1) << "centred across";
  EXPECT_NEAR(high.dialog.y + high.dialog.cy, origin(high).y + 400 / 2 - h / 2, 1)
      << "its top edge half a row below the client's middle";

  // A client just taller than the dialog at the bottom of the screen: placed as above, the dialog
  // would start below the screen.
  const LONG small = high.dialog.cy + 10;
  Placement low = place(0, small);
  ASSERT_LT(origin(low).y + (small - low.dialog.cy) / 2 - (h + low.dialog.cy) / 2, 0);
  EXPECT_GE(low.dialog.y, 0);
  EXPECT_NEAR(low.dialog.y, origin(low).y + small / 2 + h, 1) << "its bottom edge a row above the middle";
}

TEST_F(SearchTest, CancelWhileRowsAreStillLoadingEndsTheDialogAtOnce) {
  std::string text;
  for (int i = 0; i < 16384; ++i) text += std::string(63, 'a') + "\n";  // 1 MiB
  HoldFirstLoader();  // the rows past the first screen are not read until the test ends
  StartViewer({MakeFile("big.txt", text)});
  SendCommand(IDM_HEXMODE);
  ASSERT_EQ(viewer().extent.rowCount, 65536u);

  bool hiddenAtOnce = false;
  ULONG loadedAtCancel = 1;
  RunCommand(IDM_SEARCH, {StartSearch({"zz", true}),
                          {IDD_SEARCHING, [&](HWND d) {
                             // Long enough for the thread to reach the rows not read
                             // yet; the window keeps painting meanwhile.
                             std::this_thread::sleep_for(std::chrono::milliseconds(150));
                             WinInvalidateRect(viewer().windows.client, nullptr, FALSE);
                             WinUpdateWindow(viewer().windows.client);
                             std::this_thread::sleep_for(std::chrono::milliseconds(150));
                             viewer().document.QueryExtent(nullptr, nullptr, &loadedAtCancel);
                             WinSendMsg(d, WM_COMMAND, MPFROMSHORT(DID_CANCEL), MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE));
                             hiddenAtOnce = !WinIsWindowVisible(d);
                           }}});
  EXPECT_EQ(loadedAtCancel, 0u);
  EXPECT_TRUE(hiddenAtOnce);
  EXPECT_TRUE(viewer().search.result.searchCancelled);
  EXPECT_EQ(viewer().hit.shown, 0u);

  // The cancelled thread has been joined: another search runs at once and finds a loaded row.
  std::vector<std::string> shown;
  RunCommand(IDM_SEARCH, {StartSearch({"61 61", true, true}), AnswerResult(&shown, false)});
  EXPECT_EQ(shown, std::vector<std::string>{"1,0000:0000"});
}

}  // namespace

namespace {

using namespace searchtest;

// The progress line follows the pass while it runs: it stands at the first row, and moves on to
// the rows not read yet, where the pass waits for the loader, without the pass posting a thing.
TEST_F(SearchTest, TheProgressLineShowsTheRowTheSearchHasReached) {
  std::string text;
  for (int i = 0; i < 16384; ++i) text += std::string(63, 'a') + "\n";  // 1 MiB
  HoldFirstLoader();  // the rows past the first screen are not read until released
  StartViewer({MakeFile("big.txt", text)});
  std::vector<std::string> lines;  // each progress line shown, once
  bool released = false;
  const auto start = std::chrono::steady_clock::now();
  std::vector<BoxSeen> boxes;
  RunCommand(IDM_SEARCH, {StartSearch({"zz", true}),
                          {IDD_SEARCHING,
                           [&](HWND d) {
                             const std::string line = ItemText(d, IDC_SEARCHPROGRESS);
                             if (lines.empty() || lines.back() != line) lines.push_back(line);
                             // Once it has moved (or after long enough to be sure it does not),
                             // the rest is read and the pass ends.
                             if (!released && (lines.size() > 1 ||
                                               std::chrono::steady_clock::now() - start > std::chrono::seconds(3))) {
                               released = true;
                               ReleaseLoader();
                             }
                           },
                           DialogStep::Times::Repeated},
                          AnswerBox(&boxes)});
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0], "Row 1 (0 %)");
  EXPECT_THAT(lines[1], ::testing::MatchesRegex("Row [0-9]+ \\([0-9]+ %\\)"));
  EXPECT_NE(lines[1], lines[0]);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].texts, "#information|Target not found!");
}

TEST_F(SearchTest, TextsLongerThanTheEntryFieldDefaultAreTakenWhole) {
  const std::string longText = "row with a search text well beyond the thirty-two characters of a plain entry field";
  StartViewer({MakeFile("long.txt", "short\nxx " + longText + "\n")});
  std::vector<std::string> shown;
  RunCommand(IDM_SEARCH, {StartSearch({longText, true, true}), AnswerResult(&shown, false)});
  EXPECT_EQ(std::string(viewer().search.request.searchText), longText);
  EXPECT_EQ(shown, std::vector<std::string>{"2,4"});
}

}  // namespace
