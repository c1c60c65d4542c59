// Scrolling, keys, the hex and code-page commands, and the menu states that follow the view.
#include <cstring>

#include "view/paint.h"
#include "viewer_fixture.h"

namespace {

using ViewerWindow = ViewerTest;

// Each tab becomes tabWidth blanks, without tab stops, only while the row stays below 2048
// characters, or else it stays a single tab. With 2036 x's the first tab makes 2044, the second
// would make 2052 and stays, ending at 2045; with 2040 x's both stay. A width of 0 expands
// nothing.
TEST(ExpandTabs, EveryTabBecomesTabWidthBlanksWhileTheRowStaysBelow2048) {
  struct Case {
    USHORT tabWidth;
    std::string row;
    std::string expected;
  } cases[] = {
      {4, "a\tb", "a    b"},
      {0, "a\tb", "a\tb"},
      {1, "a\tb\t", "a b "},
      {8, "\t\t", std::string(16, ' ')},
      {3, "x\tyy\tz", "x   yy   z"},  // no tab stops: columns are not aligned
      {8, std::string(2040, 'x') + "\t\t", std::string(2040, 'x') + "\t\t"},
      {8, std::string(2036, 'x') + "\t\t", std::string(2036, 'x') + std::string(8, ' ') + "\t"},
      {4, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row.substr(0, 20));
    // The row goes into a zeroed buffer of the size ExpandTabs works in, and the length is passed
    // by pointer because expansion lengthens it.
    char buffer[ROW_BUFFER_SIZE] = {};
    std::memcpy(buffer, c.row.data(), c.row.size());
    USHORT length = static_cast<USHORT>(c.row.size());
    ExpandTabs(buffer, &length, c.tabWidth);
    EXPECT_EQ(std::string(buffer, length), c.expected);
  }
}

// The maximum is (total - visible) * unit, never below 0: 2000 rows of 9 with 100 visible give
// 1900 * 9 = 17100. The position is clamped into 0..maximum, and the bar is enabled only when the
// maximum is above 0. Beyond 65535 the bar shows 0..65535 in proportion, so 49900 of 99800 appears
// as 32768.
TEST_F(ViewerWindow, SetScrollBarClampsAndDisables) {
  StartViewer();
  HWND bar = viewer().bars.vertical;
  struct Case {
    std::uint64_t total;
    LONG unit, visible;
    std::uint64_t position;
    std::uint64_t expectedMax, expectedPosition;
    USHORT barPosition, barRange;  // what the 16-bit bar shows: beyond its range, in proportion
  } cases[] = {
      {100, 1, 20, 10, 80, 10, 10, 80},
      {100, 1, 20, 95, 80, 80, 80, 80},
      {10, 1, 20, 5, 0, 0, 0, 0},
      {0, 1, 0, 0, 0, 0, 0, 0},
      {65536, 1, 30, 65535, 65506, 65506, 65506, 65506},
      {2000, 9, 100, 40000, 17100, 17100, 17100, 17100},
      {5000, 20, 10, 99999, 99800, 99800, 65535, 65535},  // pixels beyond 16 bits
      {5000, 20, 10, 49900, 99800, 49900, 32768, 65535},
      {65567, 1, 30, 65537, 65537, 65537, 65535, 65535},  // one row past the bar's own range
      {5'000'000'000ull, 1, 30, 0, 4'999'999'970ull, 0, 0, 65535},
      {5'000'000'000ull, 1, 30, 6'000'000'000ull, 4'999'999'970ull, 4'999'999'970ull, 65535, 65535},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.total) + " from " + std::to_string(c.position));
    // maximum starts at 1, so a case expecting 0 shows that it was written.
    std::uint64_t position = c.position, maximum = 1;
    SetScrollBar(bar, c.total, c.unit, c.visible, &position, &maximum);
    EXPECT_EQ(maximum, c.expectedMax);
    EXPECT_EQ(position, c.expectedPosition);
    EXPECT_EQ(SHORT1FROMMR(WinSendMsg(bar, SBM_QUERYPOS, MPVOID, MPVOID)), c.barPosition);
    EXPECT_EQ(SHORT2FROMMR(WinSendMsg(bar, SBM_QUERYRANGE, MPVOID, MPVOID)), c.barRange);
    EXPECT_EQ(WinIsWindowEnabled(bar), c.expectedMax != 0 ? TRUE : FALSE);
    // The thumb dragged to either end and to the bar's position lands on the first, the last and
    // the same position.
    EXPECT_EQ(PositionFromScrollBar(0, maximum), 0u);
    // Both ends map exactly, and a bar position mapped to a row and back gives the same bar
    // position, even where the bar is scaled.
    EXPECT_EQ(PositionFromScrollBar(c.barRange, maximum), maximum);
    EXPECT_EQ(ScrollBarPosition(PositionFromScrollBar(c.barPosition, maximum), maximum), c.barPosition);
  }
}

// With 100 rows and 10 visible, the top runs from 0 to 90. Line and page steps move by 1 and 10
// and stop at either end. SB_SLIDERTRACK follows the thumb, while SB_SLIDERPOSITION and
// SB_ENDSCROLL leave the view where tracking put it, so 3 after 90 changes nothing.
TEST_F(ViewerWindow, VerticalScrollCommandsClamp) {
  std::string file = MakeLines("lines.txt", 100);
  StartViewer({file});
  WaitForLoad();
  // Ten line heights tall, so VisibleRows gives 10 and maxTopRow gives 100 - 10.
  SizeClient(400, 10 * viewer().cell.lineHeight);
  LONG rows = VisibleRows(viewer());
  ASSERT_EQ(rows, 10);
  ASSERT_EQ(viewer().viewport.maxTopRow, 90);
  struct Step {
    USHORT command;
    USHORT slider;
    LONG expected;
  } steps[] = {
      {SB_LINEUP, 0, 0},          {SB_LINEDOWN, 0, 1},      {SB_PAGEDOWN, 0, 11},   {SB_PAGEUP, 0, 1},
      {SB_PAGEUP, 0, 0},          {SB_SLIDERTRACK, 85, 85}, {SB_PAGEDOWN, 0, 90},   {SB_LINEDOWN, 0, 90},
      {SB_SLIDERPOSITION, 3, 90}, {SB_ENDSCROLL, 0, 90},    {SB_SLIDERTRACK, 2, 2},
  };
  for (const Step& s : steps) {
    WinSendMsg(viewer().windows.client, WM_VSCROLL, MPFROMSHORT(FID_VERTSCROLL), MPFROM2SHORT(s.slider, s.command));
    EXPECT_EQ(viewer().viewport.topRow, s.expected) << "command " << s.command;
    // The bar's own position equals the top row here, since every position stays within 16 bits.
    EXPECT_EQ(SHORT1FROMMR(WinSendMsg(viewer().bars.vertical, SBM_QUERYPOS, MPVOID, MPVOID)), s.expected);
  }
}

// A 300-character row in a client 40 cells wide scrolls sideways. A page right from 0 moves 8
// cells, a line left takes back one emIncrement, and a thumb position beyond the end stops at
// maxLeftOffset.
TEST_F(ViewerWindow, HorizontalScrollAndKeys) {
  std::string file = MakeFile("wide.txt", std::string(300, 'w') + "\nshort\n");
  StartViewer({file});
  WaitForLoad();
  SizeClient(40 * viewer().cell.cellWidth, 200);
  WinInvalidateRect(viewer().windows.client, nullptr, FALSE);
  WinUpdateWindow(viewer().windows.client);
  ASSERT_GT(viewer().viewport.maxLeftOffset, 0);
  WinSendMsg(viewer().windows.client, WM_HSCROLL, MPVOID, MPFROM2SHORT(0, SB_PAGERIGHT));
  EXPECT_EQ(viewer().viewport.leftOffset, 8 * viewer().cell.cellWidth);
  WinSendMsg(viewer().windows.client, WM_HSCROLL, MPVOID, MPFROM2SHORT(0, SB_LINELEFT));
  EXPECT_EQ(viewer().viewport.leftOffset, 8 * viewer().cell.cellWidth - viewer().cell.emIncrement);
  WinSendMsg(viewer().windows.client, WM_HSCROLL, MPVOID, MPFROM2SHORT(60000, SB_SLIDERTRACK));
  EXPECT_EQ(viewer().viewport.leftOffset, viewer().viewport.maxLeftOffset);

  // Ctrl+Left back to the first column; a second one only sounds the alarm.
  MPARAM ctrlLeft = MPFROMSHORT(KC_VIRTUALKEY | KC_CTRL);
  WinSendMsg(viewer().windows.client, WM_CHAR, ctrlLeft, MPFROM2SHORT(0, VK_LEFT));
  EXPECT_EQ(viewer().viewport.leftOffset, 0);
  WinSendMsg(viewer().windows.client, WM_CHAR, ctrlLeft, MPFROM2SHORT(0, VK_LEFT));
  EXPECT_EQ(viewer().viewport.leftOffset, 0);
}

// No WaitForLoad here: the first keys stay within rows already known, and End itself waits for the
// whole file, leaving the top at 200 - 10 = 190.
TEST_F(ViewerWindow, KeysGoThroughTheScrollBarsAndJump) {
  std::string file = MakeLines("keys.txt", 200);
  StartViewer({file});
  SizeClient(400, 10 * viewer().cell.lineHeight);
  // Keys are sent as virtual keys; flags such as KC_KEYUP are added to KC_VIRTUALKEY.
  auto key = [this](USHORT vk, USHORT flags = 0) {
    WinSendMsg(viewer().windows.client, WM_CHAR, MPFROMSHORT(KC_VIRTUALKEY | flags), MPFROM2SHORT(0, vk));
  };
  key(VK_DOWN);
  EXPECT_EQ(viewer().viewport.topRow, 1);
  key(VK_PAGEDOWN);
  EXPECT_EQ(viewer().viewport.topRow, 11);
  key(VK_UP);
  EXPECT_EQ(viewer().viewport.topRow, 10);
  key(VK_END);  // waits for the whole file
  EXPECT_EQ(viewer().extent.loadFinished, 1u);
  EXPECT_EQ(viewer().viewport.topRow, 190);
  key(VK_HOME, KC_KEYUP);
  EXPECT_EQ(viewer().viewport.topRow, 190) << "key-ups of Home do nothing";
  key(VK_HOME);
  EXPECT_EQ(viewer().viewport.topRow, 0);
}

// Hex mode puts the view back at row 0, clears hit.shown (set by hand beforehand) and counts 16
// bytes to a row, rounded up, so 33 bytes would give 3 rows. Switching back restores the 300 text
// rows.
TEST_F(ViewerWindow, HexToggleResetsTheViewAndCountsRows) {
  std::string file = MakeLines("hex.txt", 300);
  StartViewer({file});
  SizeClient(600, 10 * viewer().cell.lineHeight);
  WaitForLoad();
  WinSendMsg(viewer().windows.client, WM_VSCROLL, MPVOID, MPFROM2SHORT(0, SB_PAGEDOWN));
  viewer().hit.shown = 1;
  WinSendMsg(viewer().windows.client, WM_COMMAND, MPFROMSHORT(IDM_HEXMODE), MPVOID);
  EXPECT_EQ(viewer().settings.hexMode, 1u);
  EXPECT_EQ(viewer().viewport.topRow, 0);
  EXPECT_EQ(viewer().hit.shown, 0u);
  ULONG bytes = static_cast<ULONG>(std::filesystem::file_size(file));
  EXPECT_EQ(viewer().extent.rowCount, (bytes + 15) / 16);
  EXPECT_EQ(viewer().extent.longestLine, 79u);
  // The check and disabled states are read after WM_INITMENU, which brings the menu in line with
  // the settings.
  WinSendMsg(viewer().windows.client, WM_INITMENU, MPFROMSHORT(IDM_OPTIONS), MPVOID);
  EXPECT_EQ(MenuAttr(viewer().windows.menu, IDM_HEXMODE, MIA_CHECKED), MIA_CHECKED);
  EXPECT_EQ(MenuAttr(viewer().windows.menu, IDM_NEXT, MIA_DISABLED), MIA_DISABLED);
  WinSendMsg(viewer().windows.client, WM_COMMAND, MPFROMSHORT(IDM_HEXMODE), MPVOID);
  WinSendMsg(viewer().windows.client, WM_INITMENU, MPFROMSHORT(IDM_OPTIONS), MPVOID);
  EXPECT_EQ(MenuAttr(viewer().windows.menu, IDM_HEXMODE, MIA_CHECKED), 0);
  EXPECT_EQ(viewer().extent.rowCount, 300u);
}

// Only the menus' code pages are code-page commands: a command id (9205, the submenu) or an id no
// menu has (0, which the graphics would take as "the default code page", 4242, 1250) changes nothing.
TEST_F(ViewerWindow, CodePageCommandMovesTheCheckMark) {
  StartViewer();
  struct Step {
    USHORT id;
    USHORT expected;
  } steps[] = {{37, 37},  {850, 850}, {850, 850},  {1208, 1208}, {9205, 1208}, {1250, 1208},
               {0, 1208}, {500, 500}, {4242, 500}, {1148, 1148}, {1252, 1252}};
  // After every step exactly one of the seven menu code pages is checked: the one the setting
  // holds.
  for (const Step& s : steps) {
    WinSendMsg(viewer().windows.client, WM_COMMAND, MPFROMSHORT(s.id), MPVOID);
    EXPECT_EQ(viewer().settings.codePage, s.expected) << s.id;
    for (USHORT cp : {USHORT(1208), USHORT(437), USHORT(850), USHORT(37), USHORT(500), USHORT(1148), USHORT(1252)})
      EXPECT_EQ(MenuAttr(viewer().windows.menu, cp, MIA_CHECKED), cp == s.expected ? MIA_CHECKED : 0)
          << s.id << " " << cp;
  }
}

// With no file, both bars are disabled after sizing, and a page down keeps the top at 0.
TEST_F(ViewerWindow, SizeChangeWithoutFileDisablesBothScrollBars) {
  StartViewer();
  SizeClient(300, 150);
  EXPECT_FALSE(WinIsWindowEnabled(viewer().bars.vertical));
  EXPECT_FALSE(WinIsWindowEnabled(viewer().bars.horizontal));
  WinSendMsg(viewer().windows.client, WM_VSCROLL, MPVOID, MPFROM2SHORT(0, SB_PAGEDOWN));
  EXPECT_EQ(viewer().viewport.topRow, 0);
}

}  // namespace
