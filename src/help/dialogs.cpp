// The product information dialog and the help tables.
#include <iterator>

#include "help/help.h"
#include "resources/resources.h"
#include "version.h"

namespace {

// Shared by every static item that no code addresses by id, so several items carry it at once.
// Only the frame, the product name line and the OK button have ids of their own.
constexpr USHORT kNoId = 0xFFFF;
// Style of every centred text line. Each such line spans x 4 to 216 inside the 221-wide frame, and
// its text is centred within that box.
constexpr ULONG kCentred = SS_TEXT | DT_CENTER | WS_VISIBLE;

// No title bar and no system menu: the box is read, then closed with OK.
const DLGTEMPLATEITEM kProductInfoDialog[] = {
    {WC_FRAME, "Product Information", FS_DLGBORDER, 0, 0, 0, 221, 134, IDD_PRODUCTINFO, nullptr},
    {WC_STATIC, "Tamrel 32-bit ZOR for PM", kCentred, 0, 4, 120, 212, 8, IDT_PRODUCTNAME, nullptr},
    {WC_STATIC, "", SS_ICON | WS_VISIBLE, 0, 100, 98, 22, 21, kNoId, nullptr},
    {WC_STATIC, "vidud " VIDUD_VERSION ", a fast read-only file viewer", kCentred, 0, 4, 85, 212, 8, kNoId, nullptr},
    {WC_STATIC, "Text in PC, EBCDIC and UTF-8 code pages", kCentred, 0, 4, 76, 212, 8, kNoId, nullptr},
    {WC_STATIC, "or a hex dump, searched as you read", kCentred, 0, 4, 65, 212, 8, kNoId, nullptr},
    {WC_STATIC, "Every file is reopened where you left it", kCentred, 0, 4, 56, 212, 8, kNoId, nullptr},
    {WC_STATIC, "Built with Qt 6 for the Linux desktop", kCentred, 0, 4, 47, 212, 8, kNoId, nullptr},
    {WC_BUTTON, "OK", BS_PUSHBUTTON | BS_DEFAULT | WS_GROUP | WS_TABSTOP | WS_VISIBLE, 0, 92, 27, 38, 13, DID_OK,
     nullptr},
    {WC_STATIC, "Regular expressions by the PCRE2 library,", kCentred, 0, 4, 12, 212, 8, kNoId, nullptr},
    {WC_STATIC, "written by Philip Hazel, University of Cambridge", kCentred, 0, 4, 3, 212, 8, kNoId, nullptr},
};

// Help table 1: window id, subtable reference (resource id, 0xFFFF), extended-help panel.
#define HELP_ENTRY(window, subtable, panel) window, subtable, 0xFFFF, panel
// Each row expands to four words, so the 13 rows plus the closing 0 make 53 words, and that is the
// count registered for it below. Every subtable id named here (1, 7000, 7100, 5000, 3000, 1000,
// 2000, 6000, 5050, 5060, 5200, 5100) is registered as a subtable under that same id in
// kHelpResources.
const USHORT kHelpTable[] = {
    HELP_ENTRY(1, 1, 30002),       // main window
    HELP_ENTRY(4500, 1, 30002),    // product information
    HELP_ENTRY(7000, 7000, 7000),  // open-file dialog
    HELP_ENTRY(7100, 7100, 7100),  // no window takes this id
    HELP_ENTRY(5000, 5000, 5000),  // search
    HELP_ENTRY(3000, 3000, 3000),  // pick
    HELP_ENTRY(1000, 1000, 1000),  // font chooser
    HELP_ENTRY(2000, 2000, 2000),  // colours
    HELP_ENTRY(6000, 6000, 6000),  // tabs
    HELP_ENTRY(5050, 5050, 5050),  // searching
    HELP_ENTRY(5060, 5060, 5060),  // search result
    HELP_ENTRY(5200, 5200, 5200),  // fixed record length
    HELP_ENTRY(5100, 5100, 5100),  // go to
    0,
};
#undef HELP_ENTRY

// Subtables: words per entry, then item id and panel id; a 0 ends them.
const USHORT kMainSubTable[] = {
    2,
    IDM_FILE,
    IDM_FILE,
    IDM_OPEN,
    IDM_OPEN,
    IDM_PICK,
    IDM_PICK,
    IDM_PREVIOUS,
    IDM_PREVIOUS,
    IDM_FILEINFO,
    IDM_FILEINFO,
    IDM_EXIT,
    IDM_EXIT,
    IDM_PRODUCTINFO,
    IDM_PRODUCTINFO,
    IDM_SEARCHMENU,
    IDM_SEARCHMENU,
    IDM_SEARCH,
    IDM_SEARCH,
    IDM_NEXT,
    IDM_NEXT,
    IDM_PREVHIT,
    IDM_PREVHIT,
    IDM_MARKHITS,
    IDM_MARKHITS,
    IDM_OPTIONS,
    IDM_OPTIONS,
    IDM_HEXMODE,
    IDM_HEXMODE,
    IDM_FONT,
    IDM_FONT,
    IDM_COLOR,
    IDM_COLOR,
    IDM_TABS,
    IDM_TABS,
    IDM_CODEPAGE,
    IDM_CODEPAGE,
    IDM_SAVESTATE,
    IDM_SAVESTATE,
    IDM_RECORDS,
    IDM_RECORDS,
    IDM_RECORDS_LINEENDS,
    IDM_RECORDS_LINEENDS,
    IDM_RECORDS_FIXED,
    IDM_RECORDS_FIXED,
    IDM_RECORDS_VARIABLE,
    IDM_RECORDS_VARIABLE,
    IDM_HELPMENU,
    IDM_HELPGENERAL,
    IDM_HELPUSING,
    0,
    IDM_HELPGENERAL,
    IDM_HELPGENERAL,
    IDM_HELPKEYS,
    0,
    IDM_HELPINDEX,
    0,
    IDM_EDITMENU,
    IDM_EDITMENU,
    IDM_COPY,
    IDM_COPY,
    IDM_SELECTALL,
    IDM_SELECTALL,
    IDM_GOTO,
    IDM_GOTO,
    IDM_RELOAD,
    IDM_RELOAD,
    IDM_LINENUMBERS,
    IDM_LINENUMBERS,
    IDM_FOLLOW,
    IDM_FOLLOW,
    0,
};
// The dialogs' subtables: the OK-type and the Cancel-type button.
const USHORT kButtonsSubTable[] = {2, DID_OK, DID_OK, DID_CANCEL, DID_CANCEL, 0};
// One entry: item 5050 paired with panel 5050, registered as the subtable that the help table's
// 5050 row names.
const USHORT kSearchingSubTable[] = {2, 5050, 5050, 0};
const USHORT kResultSubTable[] = {2, 5060, 5060, 0};

// Element count of a built-in array, taken from its type at compile time, so each registered count
// follows its table when rows are added or removed. A pointer cannot bind to the parameter, so
// passing one fails to compile. For the help tables it counts words, not entries.
template <typename T, std::size_t N>
constexpr ULONG Count(const T (&)[N]) {
  return static_cast<ULONG>(N);
}

// Every resource this module registers, each with its type, id, data and element count. One button
// subtable array is shared under nine ids, so any change to it alters the help of all nine dialogs
// at once.
const RESOURCE kHelpResources[] = {
    {RT_DIALOG, IDD_PRODUCTINFO, kProductInfoDialog, Count(kProductInfoDialog)},
    {RT_HELPTABLE, ID_HELPTABLE, kHelpTable, Count(kHelpTable)},
    {RT_HELPSUBTABLE, 1, kMainSubTable, Count(kMainSubTable)},
    {RT_HELPSUBTABLE, 1000, kButtonsSubTable, Count(kButtonsSubTable)},
    {RT_HELPSUBTABLE, 2000, kButtonsSubTable, Count(kButtonsSubTable)},
    {RT_HELPSUBTABLE, 3000, kButtonsSubTable, Count(kButtonsSubTable)},
    {RT_HELPSUBTABLE, 5000, kButtonsSubTable, Count(kButtonsSubTable)},
    {RT_HELPSUBTABLE, 6000, kButtonsSubTable, Count(kButtonsSubTable)},
    {RT_HELPSUBTABLE, 7000, kButtonsSubTable, Count(kButtonsSubTable)},
    {RT_HELPSUBTABLE, 7100, kButtonsSubTable, Count(kButtonsSubTable)},
    {RT_HELPSUBTABLE, 5050, kSearchingSubTable, Count(kSearchingSubTable)},
    {RT_HELPSUBTABLE, 5060, kResultSubTable, Count(kResultSubTable)},
    {RT_HELPSUBTABLE, 5200, kButtonsSubTable, Count(kButtonsSubTable)},
    {RT_HELPSUBTABLE, 5100, kButtonsSubTable, Count(kButtonsSubTable)},
};

}  // namespace

// Registers everything under the NULLHANDLE module, the same module ShowProductInformation passes
// to WinDlgBox when it loads IDD_PRODUCTINFO.
void RegisterHelpDialogs() { WinRegisterResources(NULLHANDLE, kHelpResources, Count(kHelpResources)); }
