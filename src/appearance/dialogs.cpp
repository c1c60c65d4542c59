// Dialog templates of the appearance settings: "Set Colors" (2000) and "Set Tabs" (6000).
#include <iterator>

#include "appearance/colordialog.h"
#include "appearance/tabsdialog.h"
#include "resources/resources.h"

namespace {

// Every label shares this id; only controls that a dialog procedure reads or sets get an id of
// their own.
constexpr USHORT kNoId = 0xFFFF;
constexpr ULONG kLabel = SS_TEXT | DT_LEFT | DT_VCENTER | WS_VISIBLE;
// WS_GROUP starts a new group at each list, so the two lists and the buttons after them are
// separate stops for the keyboard.
constexpr ULONG kColorList = LS_HORZSCROLL | WS_TABSTOP | WS_GROUP | WS_VISIBLE;
constexpr ULONG kDefaultButton = BS_PUSHBUTTON | BS_DEFAULT | WS_TABSTOP | WS_GROUP | WS_VISIBLE;
constexpr ULONG kButton = BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE;

// The frame item comes first and gives the dialog's title, border and size; the items after it are
// the dialog's controls.
const DLGTEMPLATEITEM kColorsDialog[] = {
    {WC_FRAME, "Set Colors", FS_DLGBORDER, FCF_TITLEBAR | FCF_SYSMENU, 0, 0, 250, 114, IDD_COLORS, nullptr},
    {WC_STATIC, "Foreground", kLabel, 0, 17, 103, 94, 8, kNoId, nullptr},
    {WC_LISTBOX, "", kColorList, 0, 17, 41, 96, 60, IDC_FOREGROUND, nullptr},
    {WC_STATIC, "Background", kLabel, 0, 139, 103, 94, 8, kNoId, nullptr},
    {WC_LISTBOX, "", kColorList, 0, 139, 41, 96, 60, IDC_BACKGROUND, nullptr},
    {WC_BUTTON, "Set", kDefaultButton, 0, 41, 11, 48, 13, DID_OK, nullptr},
    {WC_BUTTON, "Cancel", kButton, 0, 150, 11, 48, 13, DID_CANCEL, nullptr},
};

// IDC_TABWIDTH is the entry field that TabsDlgProc fills and reads through WinSetDlgItemShort and
// WinQueryDlgItemShort.
const DLGTEMPLATEITEM kTabsDialog[] = {
    {WC_FRAME, "Set Tabs", FS_DLGBORDER, FCF_TITLEBAR | FCF_SYSMENU, 0, 0, 183, 49, IDD_TABS, nullptr},
    {WC_STATIC, "Tab Width:", kLabel, 0, 8, 32, 53, 8, kNoId, nullptr},
    {WC_ENTRYFIELD, "", ES_MARGIN | WS_TABSTOP | WS_GROUP | WS_VISIBLE, 0, 65, 32, 103, 8, IDC_TABWIDTH, nullptr},
    {WC_BUTTON, "Set", kDefaultButton, 0, 28, 8, 38, 13, DID_OK, nullptr},
    {WC_BUTTON, "Cancel", kButton, 0, 106, 8, 38, 13, DID_CANCEL, nullptr},
};

// Each entry's item count comes from std::size, so adding or removing a control in a template
// needs no other change here.
const RESOURCE kAppearanceDialogs[] = {
    {RT_DIALOG, IDD_COLORS, kColorsDialog, static_cast<ULONG>(std::size(kColorsDialog))},
    {RT_DIALOG, IDD_TABS, kTabsDialog, static_cast<ULONG>(std::size(kTabsDialog))},
};

}  // namespace

// Call this before ChooseTabWidth opens dialog 6000: WinDlgBox finds it by id in the same
// NULLHANDLE module that these templates are registered under.
void RegisterAppearanceDialogs() {
  WinRegisterResources(NULLHANDLE, kAppearanceDialogs, static_cast<ULONG>(std::size(kAppearanceDialogs)));
}
