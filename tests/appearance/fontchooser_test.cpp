// The font chooser: the point-size rule, Apply and Cancel and the repaints they cause, what the
// chooser starts from.
#include <cstring>

#include "appearance_fixture.h"
#include "records.h"
#include "resources/resources.h"

namespace {

using FontChooser = AppearanceTest;

FATTRS Attrs(USHORT fontUse) {
  FATTRS attrs{};
  attrs.usRecordLength = sizeof(FATTRS);
  attrs.fsFontUse = fontUse;
  return attrs;
}

TEST(PointSizeForChoice, OutlineFontsTakeWholePointsTimesTenBitmapFontsZero) {
  struct Case {
    USHORT fontUse;
    FIXED size;
    USHORT expected;
  } cases[] = {
      {FATTR_FONTUSE_OUTLINE, MAKEFIXED(10, 0), 100},
      {FATTR_FONTUSE_OUTLINE, MAKEFIXED(10, 0x8000), 100},  // 10.5 points: the fraction is dropped
      {FATTR_FONTUSE_OUTLINE, MAKEFIXED(12, 0xC000), 120},
      {FATTR_FONTUSE_OUTLINE, MAKEFIXED(999, 0), 9990},
      {0, MAKEFIXED(12, 0), 0},  // a bitmap font keeps its own size
      {0, MAKEFIXED(0, 0), 0},
      // Sizes that painting could not pass on as a signed 16-bit number stay in its range.
      {FATTR_FONTUSE_OUTLINE, MAKEFIXED(4000, 0), 32760},
      {FATTR_FONTUSE_OUTLINE, MAKEFIXED(-5, 0), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "fontUse " << c.fontUse << ", size 0x" << std::hex << c.size);
    EXPECT_EQ(PointSizeForChoice(Attrs(c.fontUse), c.size), c.expected);
  }
}

// One press in the chooser: optionally a family and a size, then a button.
struct ChooserPress {
  const char* family;  // nullptr: leave the family as it is
  const char* size;
  USHORT button;
};

TEST_F(FontChooser, ApplyOkAndCancelChangeTheViewAndRepaintIt) {
  struct Case {
    const char* name;
    std::vector<ChooserPress> presses;
    std::vector<std::string> log;
    std::string face;
    USHORT pointSize;
    BOOL fontInUse;
  } cases[] = {
      {"cancel alone", {{nullptr, nullptr, DID_CANCEL}}, {}, "", 10, FALSE},
      {"apply, apply, cancel",
       {{"DejaVu Serif", "20", DID_APPLY_BUTTON},
        {"DejaVu Sans Mono", "14", DID_APPLY_BUTTON},
        {nullptr, nullptr, DID_CANCEL}},
       // The chooser opened on the default font, whose record is the all-zero one; that is
       // what comes back, now in use.
       {"font changed", "paint DejaVu Serif 200", "font changed", "paint DejaVu Sans Mono 140", "font changed",
        "paint (no face) 10"},
       "",
       10,
       TRUE},
      {"apply, then OK on another choice",
       {{"DejaVu Serif", "20", DID_APPLY_BUTTON}, {"DejaVu Sans Mono", "12.5", DID_OK}},
       {"font changed", "paint DejaVu Serif 200", "paint DejaVu Sans Mono 120"},
       "DejaVu Sans Mono",
       120,
       TRUE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fontDialogState = FontDialogState{};
    StartOnFile();
    const SHORT defaultHeight = viewer().cell.lineHeight;
    std::vector<DialogStep> steps;
    for (const ChooserPress& press : c.presses)
      steps.push_back([press](HWND dialog) {
        if (press.family) SelectItem(dialog, DID_NAME, press.family);
        if (press.size) WinSetDlgItemText(dialog, DID_SIZE, press.size);
        Press(dialog, press.button);
      });
    RunDialog(steps, [this] { Command(IDM_FONT); });
    Pump();
    EXPECT_EQ(ClientLog::Entries(), c.log);
    EXPECT_EQ(std::string(viewer().settings.fontAttrs.szFacename), c.face);
    EXPECT_EQ(viewer().settings.pointSize, c.pointSize);
    EXPECT_EQ(viewer().settings.fontInUse, c.fontInUse);
    EXPECT_EQ(fontDialogState.initialized, c.presses.back().button == DID_OK);
    // The 20-point font really was drawn: its rows are taller than the default font's.
    if (c.log.size() > 1) {
      EXPECT_GT(ClientLog::LineHeights().front(), defaultHeight + 4);
    }
    CloseViewer();
  }
}

TEST_F(FontChooser, ReopensOnTheChoiceOfTheLastOkAndNotAfterACancel) {
  StartOnFile();
  auto inspect = [](std::string* family, std::string* style, std::string* size, USHORT* id) {
    return [=](HWND dialog) {
      *family = SelectedItem(dialog, DID_NAME);
      *style = SelectedItem(dialog, DID_STYLE);
      *size = ItemText(dialog, DID_SIZE);
      *id = WinQueryWindowUShort(dialog, QWS_ID);
    };
  };
  // The family the system's general font resolves to: the generic name itself is not listed.
  const std::string general = SystemGeneralFontFamily();
  std::string family, style, size;
  USHORT id = 0;
  // No font chosen yet: the system's general font at 10 points, and again after a cancel.
  RunDialog({inspect(&family, &style, &size, &id),
             [](HWND dialog) {
               SelectItem(dialog, DID_NAME, "DejaVu Serif");
               Press(dialog, DID_CANCEL);
             }},
            [this] { Command(IDM_FONT); });
  EXPECT_EQ(id, ID_FONTDIALOG);
  EXPECT_EQ(family, general);
  EXPECT_EQ(size, "10");
  EXPECT_FALSE(fontDialogState.initialized);

  family.clear();
  RunDialog({inspect(&family, &style, &size, &id),
             [](HWND dialog) {
               SelectItem(dialog, DID_NAME, "DejaVu Serif");
               SelectItem(dialog, DID_STYLE, "Bold");
               WinSetDlgItemText(dialog, DID_SIZE, "16");
               Press(dialog, DID_OK);
             }},
            [this] { Command(IDM_FONT); });
  EXPECT_EQ(family, general);
  EXPECT_STREQ(viewer().settings.fontAttrs.szFacename, "DejaVu Serif Bold");
  EXPECT_EQ(viewer().settings.pointSize, 160);

  RunDialog({inspect(&family, &style, &size, &id), [](HWND dialog) { Press(dialog, DID_CANCEL); }},
            [this] { Command(IDM_FONT); });
  EXPECT_EQ(family, "DejaVu Serif");
  EXPECT_EQ(style, "Bold");
  EXPECT_EQ(size, "16");
  EXPECT_STREQ(viewer().settings.fontAttrs.szFacename, "DejaVu Serif Bold") << "a cancel without Apply changes nothing";
}

TEST_F(FontChooser, AFontRestoredFromTheProfileIsPresetAsTheFamily) {
  SettingsRecord record;
  record.fontAttrs = Attrs(FATTR_FONTUSE_OUTLINE);
  std::strcpy(record.fontAttrs.szFacename, "DejaVu Serif");
  record.pointSize = 160;
  record.foreColor = CLR_YELLOW;
  record.backColor = CLR_DARKBLUE;
  record.codePage = 437;
  record.tabWidth = 8;
  ASSERT_TRUE(WriteSettings(record));
  StartOnFile();
  ASSERT_TRUE(viewer().settings.fontInUse);

  std::string family, size;
  RunDialog({[&](HWND dialog) {
              family = SelectedItem(dialog, DID_NAME);
              size = ItemText(dialog, DID_SIZE);
              Press(dialog, DID_CANCEL);
            }},
            [this] { Command(IDM_FONT); });
  const FONTDLG& block = fontDialogState.block;
  EXPECT_STREQ(fontDialogState.familyName, "DejaVu Serif");
  EXPECT_EQ(block.fl, FNTS_CENTER | FNTS_HELPBUTTON | FNTS_APPLYBUTTON | FNTS_RESETBUTTON | FNTS_INITFROMFATTRS);
  EXPECT_EQ(block.fxPointSize, 0) << "no size is preset";
  EXPECT_EQ(family, "DejaVu Serif");
  EXPECT_EQ(size, "10") << "the chooser's own size, not the stored one";
  // The preview is drawn in the view's colours.
  EXPECT_EQ(block.clrFore, CLR_YELLOW);
  EXPECT_EQ(block.clrBack, CLR_DARKBLUE);
  EXPECT_EQ(viewer().settings.pointSize, 160);
  EXPECT_TRUE(ClientLog::Entries().empty());
}

}  // namespace
