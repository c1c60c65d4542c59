// Dialog templates of the search: "Text Search", "Searching ..." and "Search Result".
#include <iterator>

#include "resources/resources.h"
#include "search/search.h"

namespace {

// Each style below includes kShown, so every control is created visible. kDialogFrame goes in the
// field after the style, and only the frame items use it: a title bar and a system menu.
constexpr ULONG kShown = WS_VISIBLE;
constexpr ULONG kLeft = SS_TEXT | DT_LEFT | kShown;
constexpr ULONG kRight = SS_TEXT | DT_RIGHT | kShown;
constexpr ULONG kCentred = SS_TEXT | DT_CENTER | DT_VCENTER | kShown;
constexpr ULONG kGroupBox = SS_GROUPBOX | kShown;
constexpr ULONG kCheckBox = BS_AUTOCHECKBOX | WS_TABSTOP | kShown;
constexpr ULONG kRadio = BS_AUTORADIOBUTTON | kShown;
constexpr ULONG kDefaultButton = BS_PUSHBUTTON | BS_DEFAULT | WS_GROUP | WS_TABSTOP | kShown;
constexpr ULONG kButton = BS_PUSHBUTTON | WS_TABSTOP | kShown;
constexpr ULONG kDialogFrame = FCF_TITLEBAR | FCF_SYSMENU;
// Labels and group boxes share this one id. They therefore can't be told apart by id, so a control
// that code must reach needs its own id, as the result dialog's Column label has.
constexpr USHORT kNoId = 0xFFFF;

// The platform's default limit of 32 characters would silently cut longer texts and expressions;
// the field takes what the request holds (1,024 bytes with the NUL).
const ENTRYFDATA kSearchTextData{sizeof(ENTRYFDATA), SEARCH_TEXT_SIZE - 1, 0, 0};

// The frame item comes first and sets the dialog's size. Y grows upward, so "Search for:" at 108
// sits above the combo box at 94. WS_GROUP on "Search from top", Forward and "Wrap around" starts
// a new group each time, which keeps arrow keys moving only between Forward and Reverse.
const DLGTEMPLATEITEM kSearchDialog[] = {
    {WC_FRAME, "Text Search", FS_DLGBORDER, kDialogFrame, 0, 0, 266, 121, IDD_SEARCH, nullptr},
    {WC_STATIC, "Search for:", kLeft, 0, 8, 108, 72, 8, kNoId, nullptr},
    {WC_COMBOBOX, "", CBS_DROPDOWN | ES_MARGIN | WS_TABSTOP | kShown, 0, 10, 94, 239, 12, IDC_SEARCHTEXT,
     &kSearchTextData},
    {WC_STATIC, "Flags", kGroupBox, 0, 8, 27, 108, 63, kNoId, nullptr},
    {WC_BUTTON, "Search from ~top", kCheckBox | WS_GROUP, 0, 14, 70, 98, 10, IDC_FROMTOP, nullptr},
    {WC_BUTTON, "~Case sensitive", kCheckBox, 0, 14, 60, 98, 10, IDC_CASESENSITIVE, nullptr},
    {WC_BUTTON, "Re~gular expression", kCheckBox, 0, 14, 50, 98, 10, IDC_USEREGEX, nullptr},
    {WC_BUTTON, "Match ~bytes", kCheckBox, 0, 14, 40, 98, 10, IDC_MATCHBYTES, nullptr},
    {WC_BUTTON, "He~x bytes", kCheckBox, 0, 14, 30, 98, 10, IDC_HEXBYTES, nullptr},
    {WC_STATIC, "Direction", kGroupBox, 0, 142, 27, 108, 63, kNoId, nullptr},
    {WC_BUTTON, "~Forward", kRadio | WS_GROUP | WS_TABSTOP, 0, 162, 68, 82, 10, IDC_FORWARD, nullptr},
    {WC_BUTTON, "~Reverse", kRadio, 0, 162, 58, 82, 10, IDC_REVERSE, nullptr},
    {WC_BUTTON, "~Wrap around", kCheckBox | WS_GROUP, 0, 148, 38, 98, 10, IDC_WRAP, nullptr},
    {WC_BUTTON, "Start", kDefaultButton, 0, 57, 5, 44, 14, DID_OK, nullptr},
    {WC_BUTTON, "Cancel", kButton, 0, 150, 5, 44, 14, DID_CANCEL, nullptr},
};

// Cancel is the default button here, so Enter cancels. The two empty centred fields have ids so
// their text can be set while this dialog is shown.
const DLGTEMPLATEITEM kSearchingDialog[] = {
    {WC_FRAME, "Searching ...", FS_DLGBORDER, kDialogFrame, 0, 0, 216, 76, IDD_SEARCHING, nullptr},
    {WC_STATIC, "Target:", kCentred, 0, 2, 58, 211, 8, kNoId, nullptr},
    {WC_STATIC, "", kCentred, 0, 2, 46, 211, 8, IDC_TARGET, nullptr},
    {WC_STATIC, "", kCentred, 0, 2, 30, 211, 8, IDC_SEARCHPROGRESS, nullptr},
    {WC_BUTTON, "Cancel", kDefaultButton, 0, 87, 8, 42, 16, DID_CANCEL, nullptr},
};

// Again (DID_OK) is the default, so Enter repeats the search; Stop ends with DID_CANCEL.
const DLGTEMPLATEITEM kFoundDialog[] = {
    {WC_FRAME, "Search Result", FS_DLGBORDER, kDialogFrame, 0, 0, 191, 84, IDD_FOUND, nullptr},
    {WC_STATIC, "Found at:", SS_TEXT | DT_CENTER | kShown, 0, 2, 70, 187, 8, kNoId, nullptr},
    {WC_STATIC, "Row:", kRight, 0, 2, 57, 88, 8, kNoId, nullptr},
    {WC_STATIC, "Column:", kRight, 0, 2, 45, 88, 8, IDC_FOUNDCOLUMNLABEL, nullptr},
    {WC_STATIC, "", kLeft, 0, 98, 57, 90, 8, IDC_FOUNDROW, nullptr},
    {WC_STATIC, "", kLeft, 0, 98, 45, 90, 8, IDC_FOUNDCOLUMN, nullptr},
    {WC_STATIC, "", SS_TEXT | DT_CENTER | kShown, 0, 2, 33, 187, 8, IDC_HITCOUNT, nullptr},
    {WC_STATIC, "", SS_TEXT | DT_CENTER | kShown, 0, 2, 23, 187, 8, IDC_FOUNDNOTE, nullptr},
    {WC_BUTTON, "Again", kDefaultButton, 0, 43, 5, 38, 14, DID_OK, nullptr},
    {WC_BUTTON, "Stop", kButton, 0, 112, 5, 38, 14, DID_CANCEL, nullptr},
};

// Each count comes from std::size of its table and includes the frame item, so adding or removing
// a control keeps the count right.
const RESOURCE kSearchDialogs[] = {
    {RT_DIALOG, IDD_SEARCH, kSearchDialog, static_cast<ULONG>(std::size(kSearchDialog))},
    {RT_DIALOG, IDD_SEARCHING, kSearchingDialog, static_cast<ULONG>(std::size(kSearchingDialog))},
    {RT_DIALOG, IDD_FOUND, kFoundDialog, static_cast<ULONG>(std::size(kFoundDialog))},
};

}  // namespace

// Registers all three templates at once, under NULLHANDLE, with their IDD ids as the resource ids.
void RegisterSearchDialogs() {
  WinRegisterResources(NULLHANDLE, kSearchDialogs, static_cast<ULONG>(std::size(kSearchDialogs)));
}
