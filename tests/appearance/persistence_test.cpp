// Font, colours and tab width chosen in their dialogs come back at the next start.
#include "appearance/colordialog.h"
#include "appearance/tabsdialog.h"
#include "appearance_fixture.h"

namespace {

using AppearancePersistence = AppearanceTest;

// Each dialog's OK stores its choice in the settings. WM_SAVEAPPLICATION writes the profile before
// the viewer closes, and a new viewer started without a file must read every choice back.
TEST_F(AppearancePersistence, ChoicesAreSavedAndRestored) {
  StartOnFile();
  RunDialog({[](HWND dialog) {
              SelectItem(dialog, DID_NAME, "DejaVu Serif");
              WinSetDlgItemText(dialog, DID_SIZE, "14");
              Press(dialog, DID_OK);
            }},
            [this] { Command(IDM_FONT); });
  RunDialog({[](HWND dialog) {
              SelectItem(dialog, IDC_FOREGROUND, "Default");
              SelectItem(dialog, IDC_BACKGROUND, "Background");
              Press(dialog, DID_OK);
            }},
            [this] { Command(IDM_COLOR); });
  RunDialog({[](HWND dialog) {
              WinSetDlgItemText(dialog, IDC_TABWIDTH, "3");
              Press(dialog, DID_OK);
            }},
            [this] { Command(IDM_TABS); });
  const FATTRS chosen = viewer().settings.fontAttrs;
  WinSendMsg(viewer().windows.client, WM_SAVEAPPLICATION, MPVOID, MPVOID);
  CloseViewer();
  // The chooser's state otherwise survives between opens, so clearing it leaves the profile as the
  // only source of the restored font.
  fontDialogState = FontDialogState{};

  StartViewer();
  EXPECT_TRUE(viewer().settings.fontInUse);
  // The whole FATTRS is compared byte for byte, so every field must survive the round trip.
  EXPECT_EQ(std::memcmp(&viewer().settings.fontAttrs, &chosen, sizeof chosen), 0);
  EXPECT_STREQ(viewer().settings.fontAttrs.szFacename, "DejaVu Serif");
  // The 14 points typed in the chooser are kept in tenths, as 140.
  EXPECT_EQ(viewer().settings.pointSize, 140);
  EXPECT_EQ(viewer().settings.foreColor, CLR_DEFAULT);
  EXPECT_EQ(viewer().settings.backColor, CLR_BACKGROUND);
  EXPECT_EQ(viewer().settings.tabWidth, 3);
}

}  // namespace
