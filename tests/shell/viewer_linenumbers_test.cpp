// Line numbers in a margin on the left: the text moves right of them, each row shows its number,
// the mouse selects the text beside them, and the choice comes back at the next start without
// changing the record the earlier release reads.
#include "profile_files.h"
#include "records.h"
#include "view/selection.h"
#include "viewer_fixture.h"

namespace {

class LineNumbersTest : public ViewerTest {
 protected:
  void Command(USHORT id) {
    WinSendMsg(viewer().windows.client, WM_COMMAND, MPFROMSHORT(id), MPFROM2SHORT(CMDSRC_MENU, FALSE));
    Pump();
  }
  // Whether the band of `row` has any pixel other than the background between x0 and x1.
  bool Inked(const QImage& shot, int row, int x0, int x1) {
    const QColor background = shot.pixelColor(shot.width() - 2, shot.height() - 2);
    for (int y = row * viewer().cell.lineHeight; y < (row + 1) * viewer().cell.lineHeight; ++y)
      for (int x = x0; x < x1; ++x)
        if (shot.pixelColor(x, y) != background) return true;
    return false;
  }
  QImage Band(const QImage& shot, int row, int x0, int x1) {
    return shot.copy(x0, row * viewer().cell.lineHeight, x1 - x0, viewer().cell.lineHeight);
  }
};

TEST_F(LineNumbersTest, TheTextMovesRightOfTheNumbers) {
  // Full blocks (code page 437) ink their whole cell.
  std::string text;
  for (int i = 0; i < 12; ++i) text += std::string(10, '\xDB') + "\n";
  StartViewer({MakeFile("blocks.txt", text)});
  SizeClient(400, 200);
  WaitForLoad();
  viewer().settings.codePage = 437;
  WinInvalidateRect(viewer().windows.client, nullptr, FALSE);
  Pump();
  const LONG cw = viewer().cell.cellWidth;
  QImage before = WindowBackingStore(viewer().windows.client);
  ASSERT_TRUE(Inked(before, 0, cw / 2, cw / 2 + 1));

  Command(IDM_LINENUMBERS);
  EXPECT_EQ(MarginColumns(viewer().settings, viewer().extent), 5u) << "four digits at least, and a blank";
  WinSendMsg(viewer().windows.client, WM_INITMENU, MPVOID, MPVOID);
  EXPECT_EQ(ViewerTest::MenuAttr(viewer().windows.menu, IDM_LINENUMBERS, MIA_CHECKED), MIA_CHECKED);
  const QImage after = WindowBackingStore(viewer().windows.client);
  const int margin = 5 * cw;
  // The blank column before the text stays blank; the text begins after it.
  EXPECT_FALSE(Inked(after, 0, 4 * cw + 1, margin - 1));
  EXPECT_TRUE(Inked(after, 0, margin + cw / 2, margin + cw / 2 + 1));
  EXPECT_FALSE(Inked(after, 0, margin + 10 * cw + 1, margin + 12 * cw));
  // Each row has its number, and numbers differ.
  EXPECT_TRUE(Inked(after, 0, 0, margin));
  EXPECT_TRUE(Inked(after, 1, 0, margin));
  EXPECT_NE(Band(after, 0, 0, margin), Band(after, 1, 0, margin));
  // Hex rows begin with their offsets: no numbers there.
  Command(IDM_HEXMODE);
  EXPECT_EQ(MarginColumns(viewer().settings, viewer().extent), 0u);
}

TEST_F(LineNumbersTest, TheMouseSelectsTheTextBesideTheNumbers) {
  StartViewer({MakeFile("words.txt", "alpha beta\ngamma delta\n")});
  SizeClient(400, 200);
  WaitForLoad();
  Command(IDM_LINENUMBERS);
  const LONG cw = viewer().cell.cellWidth, lh = viewer().cell.lineHeight, height = viewer().viewport.clientHeight;
  const LONG margin = 5 * cw;
  const auto at = [&](int row, int column) {
    return MPFROM2SHORT(static_cast<USHORT>(margin + column * cw + 1), static_cast<USHORT>(height - row * lh - lh / 2));
  };
  WinSendMsg(viewer().windows.client, WM_BUTTON1DOWN, at(0, 6), MPVOID);
  WinSendMsg(viewer().windows.client, WM_MOUSEMOVE, at(1, 5), MPVOID);
  WinSendMsg(viewer().windows.client, WM_BUTTON1UP, at(1, 5), MPVOID);
  std::string text;
  ASSERT_TRUE(SelectedText(viewer(), &text));
  EXPECT_EQ(text, "beta\ngamma");
}

TEST_F(LineNumbersTest, TheChoiceIsKeptBesideTheEarlierReleasesRecord) {
  StartViewer({MakeLines("a.txt", 5)});
  Command(IDM_LINENUMBERS);
  WinSendMsg(viewer().windows.client, WM_SAVEAPPLICATION, MPVOID, MPVOID);
  ULONG size = 0;
  ASSERT_TRUE(PrfQueryProfileSize(HINI_USERPROFILE, PROFILE_APP, SETTINGS_KEY, &size));
  EXPECT_EQ(size, SETTINGS_RECORD_SIZE) << "the record the earlier release reads keeps its length";
  EXPECT_EQ(ReadViewOptions(), std::optional<ULONG>(VIEWOPTION_LINENUMBERS));
  CloseViewer();
  StartViewer({MakeLines("a.txt", 5)});
  EXPECT_TRUE(viewer().settings.lineNumbers);
  // Off again, and kept off.
  Command(IDM_LINENUMBERS);
  WinSendMsg(viewer().windows.client, WM_SAVEAPPLICATION, MPVOID, MPVOID);
  CloseViewer();
  StartViewer({MakeLines("a.txt", 5)});
  EXPECT_FALSE(viewer().settings.lineNumbers);
}

}  // namespace
