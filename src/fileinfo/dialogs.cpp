// The "File Information" dialog (4000): labels right-aligned, values left-aligned with
// placeholder texts that the dialog replaces, check boxes that only the program ticks.
#include <iterator>

#include "fileinfo/fileinfo.h"
#include "resources/resources.h"

namespace {

// Every label and group box takes this id, so it names no single item; only items with their own
// IDC_ or DID_ id can be told apart.
constexpr USHORT kNoId = 0xFFFF;
// Right alignment makes each label end just before its value column, which starts at x 48, 83 or
// 280.
constexpr ULONG kLabel = SS_TEXT | DT_RIGHT | WS_VISIBLE;
// Values start at the left of their column, so text of any length starts beside its label.
constexpr ULONG kValue = SS_TEXT | DT_LEFT | WS_VISIBLE;
constexpr ULONG kGroup = SS_GROUPBOX | WS_VISIBLE;
// BS_CHECKBOX, unlike an automatic check box, does not toggle on a click, so a box shows only what
// the program sets. BS_NOPOINTERFOCUS keeps a mouse click from taking the focus.
constexpr ULONG kBox = BS_CHECKBOX | BS_NOPOINTERFOCUS | WS_VISIBLE;
// The name and the path can be longer than their line: read-only fields show them shortened in the
// middle and whole for selecting and copying.
constexpr ULONG kLongValue = ES_READONLY | ES_AUTOSCROLL | WS_VISIBLE;
// Caps each entry field's text at CCHMAXPATH characters and starts the selection empty at 0, so a
// full path fits.
constexpr ENTRYFDATA kPathLimit{sizeof(ENTRYFDATA), CCHMAXPATH, 0, 0};

// The frame comes first and gives the 398 by 156 dialog. In each item, the four numbers after the
// flags are x, y, width and height. Value rows in the date and size groups sit 10 apart, at y 103,
// 93 and 83, beside labels at the same y. Check boxes fill two columns per group, at y 47 and 35.
const DLGTEMPLATEITEM kFileInfoDialog[] = {
    {WC_FRAME, "File Information", FS_DLGBORDER, FCF_TITLEBAR | FCF_SYSMENU, 0, 0, 398, 156, IDD_FILEINFO, nullptr},
    {WC_STATIC, "Name:", kLabel, 0, 8, 139, 32, 8, kNoId, nullptr},
    {WC_STATIC, "Path:", kLabel, 0, 8, 129, 32, 8, kNoId, nullptr},
    {WC_ENTRYFIELD, "fname", kLongValue, 0, 48, 139, 340, 8, IDC_FI_NAME, &kPathLimit},
    {WC_ENTRYFIELD, "fpath", kLongValue, 0, 48, 129, 340, 8, IDC_FI_PATH, &kPathLimit},
    {WC_STATIC, "File Dates", kGroup, 0, 8, 74, 182, 49, kNoId, nullptr},
    {WC_STATIC, "Creation:", kLabel, 0, 17, 103, 56, 8, kNoId, nullptr},
    {WC_STATIC, "Modification:", kLabel, 0, 17, 93, 56, 8, kNoId, nullptr},
    {WC_STATIC, "Access:", kLabel, 0, 17, 83, 56, 8, kNoId, nullptr},
    {WC_STATIC, "fdate", kValue, 0, 83, 103, 96, 8, IDC_FI_CREATION, nullptr},
    {WC_STATIC, "fdate", kValue, 0, 83, 93, 96, 8, IDC_FI_LASTWRITE, nullptr},
    {WC_STATIC, "fdate", kValue, 0, 83, 83, 96, 8, IDC_FI_LASTACCESS, nullptr},
    {WC_STATIC, "File Sizes", kGroup, 0, 205, 74, 182, 49, kNoId, nullptr},
    {WC_STATIC, "File:", kLabel, 0, 214, 103, 56, 8, kNoId, nullptr},
    {WC_STATIC, "Allocated:", kLabel, 0, 214, 93, 56, 8, kNoId, nullptr},
    {WC_STATIC, "EAs:", kLabel, 0, 214, 83, 56, 8, kNoId, nullptr},
    {WC_STATIC, "fsize", kValue, 0, 280, 103, 97, 8, IDC_FI_SIZE, nullptr},
    {WC_STATIC, "fsize", kValue, 0, 280, 93, 97, 8, IDC_FI_ALLOCATED, nullptr},
    {WC_STATIC, "fsize", kValue, 0, 280, 83, 97, 8, IDC_FI_EASIZE, nullptr},
    {WC_STATIC, "File Attributes", kGroup, 0, 9, 26, 182, 43, kNoId, nullptr},
    {WC_BUTTON, "Read Only", kBox, 0, 22, 47, 59, 10, IDC_FI_READONLY, nullptr},
    {WC_BUTTON, "Archive", kBox, 0, 22, 35, 59, 10, IDC_FI_ARCHIVED, nullptr},
    {WC_BUTTON, "Hidden", kBox, 0, 100, 47, 59, 10, IDC_FI_HIDDEN, nullptr},
    {WC_BUTTON, "System", kBox, 0, 100, 35, 59, 10, IDC_FI_SYSTEM, nullptr},
    {WC_STATIC, "Exe File Flags", kGroup, 0, 205, 26, 182, 43, IDC_FI_EXEGROUP, nullptr},
    {WC_BUTTON, "PM", kBox, 0, 215, 47, 32, 10, IDC_FI_PM, nullptr},
    {WC_BUTTON, "Window Compat", kBox, 0, 262, 47, 91, 10, IDC_FI_WINDOWCOMPAT, nullptr},
    {WC_BUTTON, "DLL", kBox, 0, 215, 35, 32, 10, IDC_FI_DLL, nullptr},
    {WC_BUTTON, "DOS", kBox, 0, 262, 35, 32, 10, IDC_FI_DOS, nullptr},
    {WC_BUTTON, "Dual Mode", kBox, 0, 310, 35, 63, 10, IDC_FI_BOUND, nullptr},
    {WC_BUTTON, "OK", BS_PUSHBUTTON | BS_DEFAULT | WS_GROUP | WS_TABSTOP | WS_VISIBLE, 0, 179, 5, 38, 14, DID_OK,
     nullptr},
};

// The item count comes from std::size, so adding or removing an item in the template needs no
// count edited by hand.
const RESOURCE kFileInfoResources[] = {
    {RT_DIALOG, IDD_FILEINFO, kFileInfoDialog, static_cast<ULONG>(std::size(kFileInfoDialog))},
};

}  // namespace

void RegisterFileInfoDialogs() {
  // Passes the one-entry table with NULLHANDLE as the first argument and its size from std::size.
  WinRegisterResources(NULLHANDLE, kFileInfoResources, static_cast<ULONG>(std::size(kFileInfoResources)));
}
