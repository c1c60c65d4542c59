// Selecting with the mouse and the keys, what a copy puts on the clipboard, byte for byte, and the
// selection drawn in the highlight colours.
#include <filesystem>

#include "box_reader.h"
#include "view/selection.h"
#include "viewer_fixture.h"

namespace {

class SelectTest : public ViewerTest {
 protected:
  // The code page and tab width are set directly after loading, and the invalidation makes the
  // next paint use them. A zero cell size would put every point that At computes on one spot.
  void Show(const std::string& content, USHORT codePage = 1208, USHORT tabWidth = 8) {
    StartViewer({MakeFile("shown.txt", content)});
    SizeClient(400, 200);
    WaitForLoad();
    viewer().settings.codePage = codePage;
    viewer().settings.tabWidth = tabWidth;
    WinInvalidateRect(viewer().windows.client, nullptr, FALSE);
    Pump();
    ASSERT_GT(viewer().cell.lineHeight, 0);
    ASSERT_GT(viewer().cell.cellWidth, 0);
  }

  // The client point of the column boundary before `column` of `row` (or, with `middle`, of the
  // middle of the character at `column`), in the middle of the row's band.
  MPARAM At(RowNumber row, long long column, bool middle = false) {
    // Adds one pixel past the boundary, or half a cell for the middle, and subtracts the
    // horizontal scroll. For example, a width of 8 at column 6 gives x = 49, or 52 for the middle.
    const LONG x = static_cast<LONG>(column * viewer().cell.cellWidth) + (middle ? viewer().cell.cellWidth / 2 : 1) -
                   viewer().viewport.leftOffset;
    // Client y grows upward from the bottom, so a row's band middle is measured down from the top
    // edge. For example, a height of 200 and a line height of 16 put row 1 at y = 176 when topRow
    // is 0.
    const LONG y = viewer().viewport.clientHeight -
                   static_cast<LONG>(static_cast<long long>(row) - static_cast<long long>(viewer().viewport.topRow)) *
                       viewer().cell.lineHeight -
                   viewer().cell.lineHeight / 2;
    // Each coordinate is cut to 16 bits, so a negative value wraps and is read back as a signed
    // short.
    return MPFROM2SHORT(static_cast<USHORT>(x), static_cast<USHORT>(y));
  }
  void Mouse(ULONG msg, MPARAM at, USHORT flags = 0) {
    WinSendMsg(viewer().windows.client, msg, at, MPFROM2SHORT(0, flags));
  }
  void Drag(MPARAM from, MPARAM to) {
    Mouse(WM_BUTTON1DOWN, from);
    Mouse(WM_MOUSEMOVE, to);
    Mouse(WM_BUTTON1UP, to);
  }
  void Key(USHORT vk, USHORT flags = KC_SHIFT) {
    // Each key is sent as a press and then a release, with Shift held unless the flags say
    // otherwise.
    WinSendMsg(viewer().windows.client, WM_CHAR, MPFROMSHORT(KC_VIRTUALKEY | flags), MPFROM2SHORT(0, vk));
    WinSendMsg(viewer().windows.client, WM_CHAR, MPFROMSHORT(KC_VIRTUALKEY | KC_KEYUP | flags), MPFROM2SHORT(0, vk));
  }
  void Command(USHORT id) {
    WinSendMsg(viewer().windows.client, WM_COMMAND, MPFROMSHORT(id), MPFROM2SHORT(CMDSRC_ACCELERATOR, FALSE));
    Pump();
  }
  std::string Selected() {
    std::string text;
    EXPECT_TRUE(SelectedText(viewer(), &text));
    return text;
  }
  static std::string Clipboard() {
    // The first call's result sizes the string that the second call fills.
    std::string text(WinQueryClipbrdText(hab, CLIPBRD_CLIPBOARD, nullptr, 0), '\0');
    WinQueryClipbrdText(hab, CLIPBRD_CLIPBOARD, text.data(), static_cast<ULONG>(text.size()));
    return text;
  }
};

TEST_F(SelectTest, MouseSelectsFromPressToReleaseWordsLinesAndExtends) {
  Show("alpha beta_2 gamma\nsecond line here\nthird\n");
  struct Case {
    const char* what;
    std::function<void()> act;
    std::string expected;
  };
  // The cases run in order on one viewer, so each new press replaces the previous selection.
  const Case cases[] = {
      {"drag within a row", [this] { Drag(At(0, 6), At(0, 12)); }, "beta_2"},
      {"drag backwards over a line end", [this] { Drag(At(1, 6), At(0, 13)); }, "gamma\nsecond"},
      {"drag past the row's end takes it to its end", [this] { Drag(At(2, 2), At(2, 40)); }, "ird"},
      {"shift+click extends from the anchor",
       [this] {
         Drag(At(0, 0), At(0, 5));
         // The extension starts from the earlier drag's anchor at row 0, column 0.
         Mouse(WM_BUTTON1DOWN, At(1, 6), KC_SHIFT);
         Mouse(WM_BUTTON1UP, At(1, 6), KC_SHIFT);
       },
       "alpha beta_2 gamma\nsecond"},
      {"double click takes the word under the pointer",
       [this] {
         // The middle of a cell puts the clicks on the character itself; at column 8 that is
         // inside "beta_2", whose underscore and digit belong to the word.
         Mouse(WM_BUTTON1DOWN, At(0, 8, true));
         Mouse(WM_BUTTON1UP, At(0, 8, true));
         Mouse(WM_BUTTON1DBLCLK, At(0, 8, true));
         Mouse(WM_BUTTON1UP, At(0, 8, true));
       },
       "beta_2"},
      {"triple click takes the line with its end",
       [this] {
         Mouse(WM_BUTTON1DOWN, At(1, 3, true));
         Mouse(WM_BUTTON1UP, At(1, 3, true));
         Mouse(WM_BUTTON1DBLCLK, At(1, 3, true));
         Mouse(WM_BUTTON1UP, At(1, 3, true));
         // A third press after a double click selects the whole line.
         Mouse(WM_BUTTON1DOWN, At(1, 3, true));
         Mouse(WM_BUTTON1UP, At(1, 3, true));
       },
       "second line here\n"},
      {"a click alone selects nothing", [this] { Drag(At(1, 3), At(1, 3)); }, ""},
  };
  for (const Case& c : cases) {
    c.act();
    EXPECT_EQ(Selected(), c.expected) << c.what;
  }
}

TEST_F(SelectTest, DraggingPastTheBottomScrollsAndSelectsAcrossThePage) {
  std::string text;
  for (int i = 0; i < 100; ++i) text += "row " + std::to_string(i) + "\n";
  Show(text);
  const RowNumber visible = static_cast<RowNumber>(VisibleRows(viewer()));
  Mouse(WM_BUTTON1DOWN, At(0, 0));
  // Below the client's bottom edge: each move scrolls one row.
  for (RowNumber i = 0; i < visible + 5; ++i) Mouse(WM_MOUSEMOVE, MPFROM2SHORT(20, static_cast<USHORT>(-5)));
  Mouse(WM_BUTTON1UP, MPFROM2SHORT(20, static_cast<USHORT>(-5)));
  EXPECT_EQ(viewer().viewport.topRow, visible + 5);
  const RowNumber last = viewer().selection.caret.row;
  // After visible + 5 scrolled rows, the last visible row is (visible + 5) + visible − 1 = 2 ×
  // visible + 4.
  EXPECT_GE(last, 2 * visible + 4);
  std::string expected;
  for (RowNumber i = 0; i < last; ++i) expected += "row " + std::to_string(i) + "\n";
  // Only the prefix is compared, because the selection may also take part of the caret's own row.
  EXPECT_EQ(Selected().substr(0, expected.size()), expected);
}

TEST_F(SelectTest, ShiftWithTheKeysMovesTheCaretFromTheTopLeft) {
  Show("abcdef\nghijkl\nmnopqr\n");
  struct Case {
    USHORT key;
    std::string expected;
  };
  // Each key moves the caret from where the last one left it, while the anchor stays at row 0,
  // column 0.
  const Case cases[] = {
      {VK_RIGHT, "a"},
      {VK_RIGHT, "ab"},
      {VK_DOWN, "abcdef\ngh"},
      {VK_END, "abcdef\nghijkl"},
      {VK_RIGHT, "abcdef\nghijkl\n"},
      {VK_LEFT, "abcdef\nghijkl"},
      {VK_HOME, "abcdef\n"},
      {VK_UP, ""},
      {VK_PAGEDOWN, "abcdef\nghijkl\n"},
  };
  for (const Case& c : cases) {
    Key(c.key);
    EXPECT_EQ(Selected(), c.expected) << "key " << c.key;
  }
  // Without Shift the keys scroll as before and leave the selection.
  Key(VK_DOWN, 0);
  // Without Shift the key scrolls, and the selection is left as it was.
  EXPECT_EQ(Selected(), "abcdef\nghijkl\n");
  // After Select All the caret moves back from the end of the last row.
  Command(IDM_SELECTALL);
  Key(VK_LEFT);
  EXPECT_EQ(Selected(), "abcdef\nghijkl\nmnopq");
}

struct CopyCase {
  const char* what;
  std::string content;
  USHORT codePage;
  USHORT tabWidth;
  TextPoint from, to;
  std::string expected;
};

TEST_F(SelectTest, CopyPutsTheTextAsShownOnTheClipboard) {
  // The clipboard receives UTF-8 whatever the code page. An invalid byte becomes U+FFFD, whose
  // UTF-8 form is EF BF BD.
  const CopyCase cases[] = {
      {"plain text over a line end", "hello world\nsecond line\n", 1208, 8, {0, 6}, {1, 6}, "world\nsecond"},
      {"tabs as the blanks they show as", "a\tb\n", 1208, 4, {0, 0}, {0, 6}, "a    b"},
      {"a tab width of 0 keeps tabs", "a\tb\n", 1208, 0, {0, 0}, {0, 3}, "a\tb"},
      {"EBCDIC 037 as UTF-8", "\xC8\x85\x93\x93\x96\x5A\x25", 37, 8, {0, 0}, {0, 6}, "Hello!"},
      {"PC code page 437", "caf\x82 \x01\n", 437, 8, {0, 0}, {0, 6}, "caf\xC3\xA9 \xE2\x98\xBA"},
      {"invalid UTF-8 as the replacement character",
       "a\xFF"
       "b\n",
       1208,
       8,
       {0, 0},
       {0, 3},
       "a\xEF\xBF\xBD"
       "b"},
      {"valid UTF-8 kept", "gr\xC3\xBC\xC3\x9F\n", 1208, 8, {0, 0}, {0, 6}, "gr\xC3\xBC\xC3\x9F"},
  };
  for (const CopyCase& c : cases) {
    Show(c.content, c.codePage, c.tabWidth);
    // The selection is set directly, without the mouse.
    viewer().selection = {TRUE, c.from, c.to, FALSE};
    Command(IDM_COPY);
    EXPECT_EQ(Clipboard(), c.expected) << c.what;
    // Show starts a new viewer for each case.
    CloseViewer();
  }
}

TEST_F(SelectTest, HexModeCopiesTheDigitsOrTheCharactersWhereTheSelectionBegan) {
  // The literal is split after "\x80" because A is a hex digit.
  Show(
      "Hello, World!\r\n\x80"
      "ABCDEFGHIJKLMN\n");
  Command(IDM_HEXMODE);
  Pump();
  // " 0000:0000  " then "xx " per byte, "*", the characters, "*".
  const ULONG digits = 12, characters = 62;
  struct Case {
    const char* what;
    TextPoint from, to;
    std::string expected;
  };
  const Case cases[] = {
      {"digits of the first five bytes", {0, digits}, {0, digits + 14}, "48 65 6c 6c 6f"},
      {"digits touched only partly count whole", {0, digits + 1}, {0, digits + 4}, "48 65"},
      {"digits over two rows, a row a line", {0, digits + 3 * 14}, {1, digits + 5}, "0a 80\n41 42"},
      {"characters", {0, characters}, {0, characters + 5}, "Hello"},
      {"characters over two rows, as shown", {0, characters + 13}, {1, characters + 3}, "...\nABC"},
      {"the short last row ends at its last byte", {1, digits + 3 * 13}, {1, 78}, "4e 0a"},
  };
  for (const Case& c : cases) {
    viewer().selection = {TRUE, c.from, c.to, FALSE};
    Command(IDM_COPY);
    EXPECT_EQ(Clipboard(), c.expected) << c.what;
  }
  // The mouse selects in either column, from where it was pressed.
  Drag(At(0, characters + 7), At(0, characters + 12));
  EXPECT_EQ(Selected(), "World");
  Drag(At(0, digits), At(0, digits + 8));
  EXPECT_EQ(Selected(), "48 65 6c");
  // The drag runs backward from byte 1 of row 1 to byte 15 of row 0.
  Drag(At(1, digits + 3), At(0, digits + 3 * 15));
  EXPECT_EQ(Selected(), "80\n41");
}

TEST_F(SelectTest, SelectAllOfAFileBeyondTheLimitIsRefusedNamingIt) {
  const std::string path = MakeFile("big.txt", "first\n");
  // The file is grown past the limit, and the bytes added after "first\n" are zeros.
  std::filesystem::resize_file(path, COPY_LIMIT + 4096);
  StartViewer({path});
  WaitForLoad();
  const std::string before = "kept";
  // The clipboard is filled first, so a refused copy can be seen to leave it alone.
  WinSetClipbrdText(hab, CLIPBRD_CLIPBOARD, before.data(), static_cast<ULONG>(before.size()));
  BoxReader::Forget();
  BoxReader::Arm();
  Command(IDM_SELECTALL);
  Command(IDM_COPY);
  EXPECT_TRUE(DialogScript::Finish());
  EXPECT_NE(BoxReader::Seen().find("at most 16 MiB"), std::string::npos) << BoxReader::Seen();
  EXPECT_EQ(Clipboard(), before);
  // Beneath the limit the same selection is taken whole.
  std::string text;
  EXPECT_FALSE(SelectedText(viewer(), &text, 1000));
}

TEST_F(SelectTest, SelectAllCopiesTheWholeFile) {
  Show("one\ntwo\nthree\n");
  Command(IDM_SELECTALL);
  Command(IDM_COPY);
  EXPECT_EQ(Clipboard(), "one\ntwo\nthree\n");
}

TEST_F(SelectTest, TheSelectionIsDrawnInTheHighlightColours) {
  // Blanks: whatever colour a probed pixel has is the background's, never a glyph's ink.
  Show(std::string(30, ' ') + "\n" + std::string(30, ' ') + "\n");
  QImage probe(4, 4, QImage::Format_RGB32);
  HPS ps = CreateImagePS(&probe);
  const RECTL all{0, 0, 4, 4};
  // Filling a small image with the highlight colour gives the pixel value that drawing produces
  // for it.
  WinFillRect(ps, &all, SYSCLR_HILITEBACKGROUND);
  DestroyImagePS(ps);
  const QColor highlight = probe.pixelColor(1, 1);
  const LONG cw = viewer().cell.cellWidth, lh = viewer().cell.lineHeight;
  // Probed just above the bottom edge of a row's band, at a column's left edge.
  const auto backgroundAt = [&](int column, int row) {
    const QImage shot = WindowBackingStore(viewer().windows.client);
    // The image's y grows downward: (row + 1) × lh − 2 lies just inside the bottom of the row's
    // band, and column × cw is the column's left edge.
    return shot.pixelColor(column * cw, (row + 1) * lh - 2);
  };
  EXPECT_NE(backgroundAt(5, 0), highlight);
  // The drag selects columns 4 to 9, so columns 5 and 9 are highlighted, while column 11 and row 1
  // are not.
  Drag(At(0, 4), At(0, 10));
  Pump();
  EXPECT_EQ(backgroundAt(5, 0), highlight);
  EXPECT_EQ(backgroundAt(9, 0), highlight);
  EXPECT_NE(backgroundAt(11, 0), highlight);
  EXPECT_NE(backgroundAt(5, 1), highlight);
}

}  // namespace
