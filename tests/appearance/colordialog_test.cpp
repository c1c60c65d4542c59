// The colour dialog: both lists sorted and preselected, Set, Cancel and closing, and the colours
// on the painted client.
#include "appearance/colordialog.h"

#include "appearance_fixture.h"

namespace {

using ColorDialog = AppearanceTest;

// Alphabetical, so the logical colours Background, Default and Neutral sit among the named ones,
// and Darkblue comes before Default.
const std::vector<std::string> kSortedNames = {"Background", "Black",    "Blue",     "Brown",     "Cyan",
                                               "Darkblue",   "Darkcyan", "Darkgray", "Darkgreen", "Darkpink",
                                               "Darkred",    "Default",  "Green",    "Neutral",   "Palegray",
                                               "Pink",       "Red",      "White",    "Yellow"};

TEST_F(ColorDialog, ListsAreSortedAndPreselectTheViewsColours) {
  struct Case {
    const char* name;
    LONG fore, back;
    // Each case sets the view's colours before the dialog opens and names the entry each list
    // should preselect.
    std::string left, right;  // "" for no selection
  } cases[] = {
      {"first start", 15, -1, "Palegray", "Black"},
      {"the two logical colours", CLR_BACKGROUND, CLR_DEFAULT, "Background", "Default"},
      {"the same colour twice", CLR_RED, CLR_RED, "Red", "Red"},
      // A record changed outside the program: no entry has that colour.
      {"a colour of no entry", 99, CLR_BLUE, "", "Blue"},
  };
  // One viewer serves every case, since the dialog reads the settings afresh each time it opens.
  StartOnFile();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    viewer().settings.foreColor = c.fore;
    viewer().settings.backColor = c.back;
    std::vector<std::string> left, right;
    std::string leftSelected, rightSelected;
    bool handlesMatchNames = true;
    // The single step reads both lists and their selections, then cancels, so the next case starts
    // from unchanged settings.
    RunDialog({[&](HWND dialog) {
                left = ListItems(dialog, IDC_FOREGROUND);
                right = ListItems(dialog, IDC_BACKGROUND);
                leftSelected = SelectedItem(dialog, IDC_FOREGROUND);
                rightSelected = SelectedItem(dialog, IDC_BACKGROUND);
                // Both lists are checked against the left list's names; a right list that differed
                // already fails the expectation on its contents.
                for (USHORT list : {IDC_FOREGROUND, IDC_BACKGROUND})
                  for (size_t i = 0; i < left.size(); ++i) {
                    auto* entry = static_cast<const ColorEntry*>(WinSendDlgItemMsg(
                        dialog, list, LM_QUERYITEMHANDLE, MPFROMSHORT(static_cast<USHORT>(i)), MPVOID));
                    handlesMatchNames = handlesMatchNames && entry != nullptr && left[i] == entry->name;
                  }
                Press(dialog, DID_CANCEL);
              }},
              [this] { Command(IDM_COLOR); });
    EXPECT_EQ(left, kSortedNames);
    EXPECT_EQ(right, kSortedNames);
    EXPECT_TRUE(handlesMatchNames) << "each item's handle is its table entry";
    EXPECT_EQ(leftSelected, c.left);
    EXPECT_EQ(rightSelected, c.right);
  }
}

// "a colour of no entry stays": foreground 99 matches no entry, so Set leaves 99 while the
// background takes White.
TEST_F(ColorDialog, SetStoresTheSelectedColoursAndRepaintsCancelAndCloseChangeNothing) {
  struct Case {
    const char* name;
    LONG fore, back;
    const char* pickLeft;  // nullptr: leave the list as it opened
    const char* pickRight;
    bool close;  // close the window instead of pressing a button
    USHORT button;
    LONG wantFore, wantBack;
    bool repaint;
  } cases[] = {
      {"Set untouched", 15, -1, nullptr, nullptr, false, DID_OK, 15, -1, true},
      {"Background and Default", 15, -1, "Background", "Default", false, DID_OK, CLR_BACKGROUND, CLR_DEFAULT, true},
      {"Cancel", 15, -1, "Red", "Blue", false, DID_CANCEL, 15, -1, false},
      {"closing", 15, -1, "Red", "Blue", true, 0, 15, -1, false},
      {"a colour of no entry stays", 99, -1, nullptr, "White", false, DID_OK, 99, CLR_WHITE, true},
  };
  StartOnFile();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    viewer().settings.foreColor = c.fore;
    viewer().settings.backColor = c.back;
    // Cleared per case, so the entry count covers only the paints this case causes.
    ClientLog::Clear();
    RunDialog({[&c](HWND dialog) {
                if (c.pickLeft) SelectItem(dialog, IDC_FOREGROUND, c.pickLeft);
                if (c.pickRight) SelectItem(dialog, IDC_BACKGROUND, c.pickRight);
                if (c.close)
                  WinSendMsg(dialog, WM_CLOSE, MPVOID, MPVOID);
                else
                  Press(dialog, c.button);
              }},
              [this] { Command(IDM_COLOR); });
    // Handles the messages still queued, such as the repaint after Set, before the log is counted.
    Pump();
    EXPECT_EQ(viewer().settings.foreColor, c.wantFore);
    EXPECT_EQ(viewer().settings.backColor, c.wantBack);
    // Set repaints exactly once even when nothing changed ("Set untouched"), with no font change
    // logged; Cancel and closing paint nothing.
    EXPECT_EQ(ClientLog::Entries().size(), c.repaint ? 1u : 0u);
  }
}

// The focus starts in a list, and Enter there is the default button, Set.
TEST_F(ColorDialog, EnterInAListSets) {
  StartOnFile();
  viewer().settings.foreColor = 15;
  viewer().settings.backColor = -1;
  // Only one step: if Enter leaves the dialog open, the script's safety timer cancels it.
  RunDialog({[](HWND dialog) {
              SelectItem(dialog, IDC_FOREGROUND, "Red");
              SelectItem(dialog, IDC_BACKGROUND, "Blue");
              const HWND list = WinWindowFromID(dialog, IDC_BACKGROUND);
              WinSetFocus(HWND_DESKTOP, list);
              // In WM_CHAR's first parameter, the flags sit in the low 16 bits and the repeat
              // count, here 1, in the next byte; the second parameter carries the character and
              // the virtual key.
              WinSendMsg(list, WM_CHAR, MPFROMLONG(KC_VIRTUALKEY | KC_CHAR | (1u << 16)),
                         MPFROM2SHORT('\r', VK_NEWLINE));
            }},
            [this] { Command(IDM_COLOR); });
  // No timeout means Enter itself closed the dialog.
  EXPECT_FALSE(DialogScript::TimedOut());
  EXPECT_EQ(viewer().settings.foreColor, CLR_RED);
  EXPECT_EQ(viewer().settings.backColor, CLR_BLUE);
}

TEST_F(ColorDialog, TheViewIsPaintedInTheChosenColours) {
  StartOnFile(std::string(30, '\xDB') + "\n");  // a row of full blocks in code page 437
  // Shows the file in code page 437, where the blocks fill their cells with the foreground colour.
  Command(437);
  RunDialog({[](HWND dialog) {
              SelectItem(dialog, IDC_FOREGROUND, "Red");
              SelectItem(dialog, IDC_BACKGROUND, "Blue");
              Press(dialog, DID_OK);
            }},
            [this] { Command(IDM_COLOR); });
  Pump();
  const QImage pixels = ClientPixels();
  ASSERT_FALSE(pixels.isNull());
  // Sampling points: halfway down the first row at x 2 lies inside the first block; three rows
  // down lies below the file's only row; x 398 is at the right edge of the 400-pixel client.
  const SHORT row = viewer().cell.lineHeight;
  EXPECT_EQ(pixels.pixelColor(2, row / 2), QColor(255, 0, 0)) << "the text";
  EXPECT_EQ(pixels.pixelColor(2, 3 * row), QColor(0, 0, 255)) << "below the last row";
  EXPECT_EQ(pixels.pixelColor(398, row / 2), QColor(0, 0, 255)) << "right of the text";
}

}  // namespace
