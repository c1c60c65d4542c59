// The tab dialog: its digits-only field, Set and Cancel, and the rows painted with the new width.
#include "appearance/tabsdialog.h"

#include "appearance_fixture.h"

namespace {

using TabsDialog = AppearanceTest;

TEST_F(TabsDialog, TheFieldKeepsOnlyDigitsAndBeepsOncePerCut) {
  struct Case {
    const char* typed;   // keys typed into the field after emptying it
    const char* pasted;  // or a text put in at once
    std::string field;
    int beeps;
  } cases[] = {
      {"4a", nullptr, "4", 1},        {"12", nullptr, "12", 0}, {"-3", nullptr, "3", 1},
      {nullptr, "1x2y", "12", 1},     {nullptr, " 8 ", "8", 1}, {nullptr, "-", "", 1},
      {nullptr, "4\xC3\xA9", "4", 1},  // a character of two bytes goes whole
      {nullptr, "0042", "0042", 0},
  };
  StartOnFile();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed ? c.typed : c.pasted);
    std::string start, field;
    int beeps = -1;
    // Typed keys reach the dialog as queued notifications: the field is read in the next step.
    RunDialog({[&](HWND dialog) {
                 start = ItemText(dialog, IDC_TABWIDTH);
                 WinSetDlgItemText(dialog, IDC_TABWIDTH, "");
                 BeepCount() = 0;
                 if (c.typed) {
                   TypeKeys(WinWindowFromID(dialog, IDC_TABWIDTH), c.typed);
                 } else {
                   WinSetDlgItemText(dialog, IDC_TABWIDTH, c.pasted);
                 }
               },
               [&](HWND dialog) {
                 field = ItemText(dialog, IDC_TABWIDTH);
                 beeps = BeepCount();
                 Press(dialog, DID_CANCEL);
               }},
              [this] { Command(IDM_TABS); });
    EXPECT_EQ(start, "8") << "the field opens on the current width";
    EXPECT_EQ(field, c.field);
    EXPECT_EQ(beeps, c.beeps);
    EXPECT_EQ(viewer().settings.tabWidth, 8);
  }
}

TEST_F(TabsDialog, SetTakesTheNumberAndRepaintsAnythingElseKeepsTheWidth) {
  struct Case {
    USHORT before;
    const char* field;
    USHORT button;  // 0: close the window
    USHORT after;
    bool repaint;
  } cases[] = {
      {8, "0", DID_OK, 0, true},
      {8, "1", DID_OK, 1, true},
      {4, "8", DID_OK, 8, true},
      {8, "8", DID_OK, 8, true},
      {8, "65535", DID_OK, 65535, true},
      {8, "007", DID_OK, 7, true},
      // Nothing to convert: the width stays, rather than taking what a failed conversion leaves.
      {3, "", DID_OK, 3, true},
      {3, "65536", DID_OK, 3, true},
      {3, "99999999999", DID_OK, 3, true},
      {8, "3", DID_CANCEL, 8, false},
      {8, "3", 0, 8, false},
  };
  StartOnFile();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.before << " '" << c.field << "' " << c.button);
    viewer().settings.tabWidth = c.before;
    ClientLog::Clear();
    RunDialog({[&c](HWND dialog) {
                WinSetDlgItemText(dialog, IDC_TABWIDTH, c.field);
                if (c.button == 0)
                  WinSendMsg(dialog, WM_CLOSE, MPVOID, MPVOID);
                else
                  Press(dialog, c.button);
              }},
              [this] { Command(IDM_TABS); });
    Pump();
    EXPECT_EQ(viewer().settings.tabWidth, c.after);
    EXPECT_EQ(ClientLog::Entries().size(), c.repaint ? 1u : 0u);
  }
}

// The first column with ink in the top row, in character cells.
int FirstInkedColumn(const QImage& pixels, int cellWidth, int rowHeight, const QColor& back) {
  for (int x = 0; x < pixels.width(); ++x)
    for (int y = 0; y < rowHeight; ++y)
      if (pixels.pixelColor(x, y) != back) return x / cellWidth;
  return -1;
}

TEST_F(TabsDialog, PaintedRowsFollowTheWidth) {
  // Code page 437 shows the TAB byte itself as a glyph (a circle) when it is not expanded.
  StartOnFile("\tXX\n");
  Command(437);
  struct Case {
    const char* width;
    int firstInk;
  } cases[] = {{"0", 0}, {"1", 1}, {"8", 8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    RunDialog({[&c](HWND dialog) {
                WinSetDlgItemText(dialog, IDC_TABWIDTH, c.width);
                Press(dialog, DID_OK);
              }},
              [this] { Command(IDM_TABS); });
    Pump();
    EXPECT_EQ(FirstInkedColumn(ClientPixels(), viewer().cell.cellWidth, viewer().cell.lineHeight, QColor(0, 0, 0)),
              c.firstInk);
  }
}

}  // namespace
