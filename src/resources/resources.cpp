/*
 * Builds the main menu bar, the popup menu, the accelerator table, the string table and the icon
 * as static tables, then registers all of them with the platform in one call. Each menu is a flat
 * array of items whose first field is a nesting level: a submenu's items follow its MIS_SUBMENU
 * item at one level deeper. The Options, Edit and Help submenus come from macros that both menus
 * expand with the level where they start. IsCodePageCommand checks a command id against the
 * header's code-page lists, and the static_assert keeps those ids below the menus' other commands.
 */
#include "resources/resources.h"

#include <algorithm>
#include <iterator>

namespace {

// Id for separators and for the ASCII, EBCDIC and euro cascade headers, which run no command of
// their own. 65535 appears in none of the code-page lists, so IsCodePageCommand returns FALSE for
// it.
constexpr USHORT kSeparator = 65535;

// The Options submenu is the same in both menus; `base` is the level of its "~Options" item.
#define OPTIONS_ITEMS(base)                                                                                          \
  {base, IDM_OPTIONS, MIS_SUBMENU | MIS_TEXT, 0, "~Options"}, {base + 1, IDM_HEXMODE, MIS_TEXT, 0, "~Hex Mode"},     \
      {base + 1, IDM_FONT, MIS_TEXT, 0, "~Font ..."}, {base + 1, IDM_COLOR, MIS_TEXT, 0, "~Color ..."},              \
      {base + 1, IDM_TABS, MIS_TEXT, 0, "~Tabs ..."}, {base + 1, IDM_LINENUMBERS, MIS_TEXT, 0, "~Line Numbers"},     \
      {base + 1, IDM_CODEPAGE, MIS_SUBMENU | MIS_TEXT, 0, "Code~Page"},                                              \
      {base + 2, kSeparator, MIS_SUBMENU | MIS_TEXT, 0, "~ASCII"}, {base + 3, 1208, MIS_TEXT, 0, "1208: UTF-~8"},    \
      {base + 3, CP_UTF16LE, MIS_TEXT, 0, "1202: UTF-16 L~E"},                                                       \
      {base + 3, CP_UTF16BE, MIS_TEXT, 0, "1200: UTF-16 ~BE"},                                                       \
      {base + 3, 437, MIS_TEXT, 0, "437: ~US-English (original PC)"},                                                \
      {base + 3, 850, MIS_TEXT, 0, "850: ~Multilingual (PM standard)"},                                              \
      {base + 3, 860, MIS_TEXT, 0, "860: ~Portuguese"}, {base + 3, 863, MIS_TEXT, 0, "863: ~Canadian-French"},       \
      {base + 3, 865, MIS_TEXT, 0, "865: ~Norwegian"}, {base + 3, 819, MIS_TEXT, 0, "819: ~Latin-1 (ISO 8859-1)"},   \
      {base + 3, 1252, MIS_TEXT, 0, "1252: ~Windows Latin-1"},                                                       \
      {base + 2, kSeparator, MIS_SUBMENU | MIS_TEXT, 0, "~EBCDIC"}, {base + 3, 37, MIS_TEXT, 0, "037: ~US-English"}, \
      {base + 3, 273, MIS_TEXT, 0, "273: ~Austrian-German"}, {base + 3, 274, MIS_TEXT, 0, "274: ~Belgian"},          \
      {base + 3, 277, MIS_TEXT, 0, "277: ~Danish-Norwegian"}, {base + 3, 278, MIS_TEXT, 0, "278: ~Finnish-Swedish"}, \
      {base + 3, 280, MIS_TEXT, 0, "280: ~Italian"}, {base + 3, 282, MIS_TEXT, 0, "282: ~Portuguese"},               \
      {base + 3, 284, MIS_TEXT, 0, "284: ~Spanish"}, {base + 3, 285, MIS_TEXT, 0, "285: U~K-English"},               \
      {base + 3, 297, MIS_TEXT, 0, "297: F~rench"}, {base + 3, 500, MIS_TEXT, 0, "500: I~nternational"},             \
      {base + 3, 1047, MIS_TEXT, 0, "1047: ~Latin-1 (z/OS UNIX)"},                                                   \
      {base + 2, kSeparator, MIS_SUBMENU | MIS_TEXT, 0, "EBCDIC with e~uro"},                                        \
      {base + 3, 1140, MIS_TEXT, 0, "1140: ~US-English"}, {base + 3, 1141, MIS_TEXT, 0, "1141: ~Austrian-German"},   \
      {base + 3, 1142, MIS_TEXT, 0, "1142: ~Danish-Norwegian"},                                                      \
      {base + 3, 1143, MIS_TEXT, 0, "1143: ~Finnish-Swedish"}, {base + 3, 1144, MIS_TEXT, 0, "1144: ~Italian"},      \
      {base + 3, 1145, MIS_TEXT, 0, "1145: ~Spanish"}, {base + 3, 1146, MIS_TEXT, 0, "1146: U~K-English"},           \
      {base + 3, 1147, MIS_TEXT, 0, "1147: F~rench"}, {base + 3, 1148, MIS_TEXT, 0, "1148: I~nternational"},         \
      {base + 1, IDM_RECORDS, MIS_SUBMENU | MIS_TEXT, 0, "~Records"},                                                \
      {base + 2, IDM_RECORDS_LINEENDS, MIS_TEXT, 0, "~Line ends"},                                                   \
      {base + 2, IDM_RECORDS_FIXED, MIS_TEXT, 0, "~Fixed length ..."}, {                                             \
    base + 2, IDM_RECORDS_VARIABLE, MIS_TEXT, 0, "~Variable (RDW)"                                                   \
  }

// Each expansion ends on a complete item and no trailing comma, so every use must be followed by a
// comma inside the array. The text after \t shows the key that kAccelTable binds to the same
// command. For example, ^C goes with IDM_COPY, which Ctrl+Insert also runs.
#define EDIT_ITEMS(base)                                                                                    \
  {base, IDM_EDITMENU, MIS_SUBMENU | MIS_TEXT, 0, "~Edit"}, {base + 1, IDM_COPY, MIS_TEXT, 0, "~Copy\t^C"}, \
      {base + 1, IDM_SELECTALL, MIS_TEXT, 0, "Select ~All\t^A"},                                            \
      {base + 1, kSeparator, MIS_SEPARATOR, MIA_DISABLED, nullptr}, {                                       \
    base + 1, IDM_GOTO, MIS_TEXT, 0, "~Go to ...\t^G"                                                       \
  }

// Same layout as EDIT_ITEMS: "~Help" at `base` and its six items at `base + 1`, with a disabled
// separator before product information.
#define HELP_ITEMS(base)                                                                                           \
  {base, IDM_HELPMENU, MIS_SUBMENU | MIS_TEXT, 0, "~Help"}, {base + 1, IDM_HELPINDEX, MIS_TEXT, 0, "Help ~index"}, \
      {base + 1, IDM_HELPGENERAL, MIS_TEXT, 0, "~General help"},                                                   \
      {base + 1, IDM_HELPUSING, MIS_TEXT, 0, "~Using help"}, {base + 1, IDM_HELPKEYS, MIS_TEXT, 0, "~Keys help"},  \
      {base + 1, kSeparator, MIS_SEPARATOR, MIA_DISABLED, nullptr}, {                                              \
    base + 1, IDM_PRODUCTINFO, MIS_TEXT, 0, "~Product information"                                                 \
  }

// With OPTIONS_ITEMS(1), "~Options" is at level 1, "Code~Page" at 2, the three cascades at 3 and
// each code page at 4. Items flagged MIA_DISABLED start greyed, and "~Mark every hit" starts
// checked. No item carries IDM_EXIT, so only F3 in kAccelTable reaches it.
const MENUTEMPLATEITEM kMenuBar[] = {
    {1, IDM_FILE, MIS_SUBMENU | MIS_TEXT, 0, "~File"},
    {2, IDM_OPEN, MIS_TEXT, 0, "~Open ..."},
    {2, IDM_PICK, MIS_TEXT, MIA_DISABLED, "~Pick ..."},
    {2, IDM_PREVIOUS, MIS_TEXT, MIA_DISABLED, "Pre~vious\t^PgUp"},
    {2, kSeparator, MIS_SEPARATOR, MIA_DISABLED, nullptr},
    {2, IDM_FILEINFO, MIS_TEXT, MIA_DISABLED, "File ~Info ..."},
    {2, kSeparator, MIS_SEPARATOR, MIA_DISABLED, nullptr},
    {2, IDM_RELOAD, MIS_TEXT, 0, "~Reload\tF5"},
    {2, IDM_FOLLOW, MIS_TEXT, 0, "Fo~llow"},
    EDIT_ITEMS(1),
    {1, IDM_SEARCHMENU, MIS_SUBMENU | MIS_TEXT, 0, "~Search"},
    {2, IDM_SEARCH, MIS_TEXT, 0, "~Search ..."},
    {2, IDM_NEXT, MIS_TEXT, MIA_DISABLED, "~Next\tF8"},
    {2, IDM_PREVHIT, MIS_TEXT, MIA_DISABLED, "~Previous\tShift+F8"},
    {2, IDM_MARKHITS, MIS_TEXT, MIA_CHECKED, "~Mark every hit"},
    OPTIONS_ITEMS(1),
    HELP_ITEMS(1),
};

// Uses the same command ids as the menu bar, so one handler serves both. The file info, search and
// hit commands sit directly at level 1, without their \t key hints. Reload, Follow and "~Mark
// every hit" are not in this menu.
const MENUTEMPLATEITEM kPopupMenu[] = {
    {1, IDM_FILE, MIS_SUBMENU | MIS_TEXT, 0, "~Open"},
    {2, IDM_OPEN, MIS_TEXT, 0, "~File ..."},
    {2, IDM_PICK, MIS_TEXT, MIA_DISABLED, "~Pick ..."},
    {2, IDM_PREVIOUS, MIS_TEXT, MIA_DISABLED, "Pre~vious"},
    {1, kSeparator, MIS_SEPARATOR, MIA_DISABLED, nullptr},
    {1, IDM_FILEINFO, MIS_TEXT, MIA_DISABLED, "File ~info ..."},
    {1, kSeparator, MIS_SEPARATOR, MIA_DISABLED, nullptr},
    {1, IDM_SEARCH, MIS_TEXT, 0, "~Search ..."},
    {1, IDM_NEXT, MIS_TEXT, MIA_DISABLED, "~Next"},
    {1, IDM_PREVHIT, MIS_TEXT, MIA_DISABLED, "~Previous"},
    {1, kSeparator, MIS_SEPARATOR, MIA_DISABLED, nullptr},
    EDIT_ITEMS(1),
    OPTIONS_ITEMS(1),
    HELP_ITEMS(1),
};

#undef OPTIONS_ITEMS
#undef HELP_ITEMS
#undef EDIT_ITEMS

// Each entry is flags, key and command. The AF_CHAR entries give lowercase letters together with
// AF_CONTROL. F8 and Shift+F8 differ only by AF_SHIFT, and IDM_COPY has two bindings.
const ACCEL kAccelTable[] = {
    {AF_VIRTUALKEY, VK_F3, IDM_EXIT},
    {AF_VIRTUALKEY, VK_F8, IDM_NEXT},
    {AF_VIRTUALKEY | AF_CONTROL, VK_PAGEUP, IDM_PREVIOUS},
    {AF_CHAR | AF_CONTROL, 'g', IDM_GOTO},
    {AF_VIRTUALKEY, VK_F5, IDM_RELOAD},
    {AF_CHAR | AF_CONTROL, 'c', IDM_COPY},
    {AF_VIRTUALKEY | AF_CONTROL, VK_INSERT, IDM_COPY},
    {AF_CHAR | AF_CONTROL, 'a', IDM_SELECTALL},
    {AF_VIRTUALKEY | AF_SHIFT, VK_F8, IDM_PREVHIT},
};

// Ids pair with the header's IDS_ constants. 16 to 21 have no named constants, and the header
// gives 20 and 21 to the file information. The printf conversions must match what callers pass:
// IDS_GOTOOFFSETPAST takes the same offset twice, as %llu and %llX. LoadStrings reads ids 1 to 7
// by counting up, so those ids must stay consecutive.
const STRINGTABLEENTRY kStrings[] = {
    {IDS_PRODUCTTITLE, "Tamrel 32-bit ZOR for PM"},
    {IDS_TITLEFORMAT, "VIDUD : %s"},
    {IDS_OPENDIALOGTITLE, "Open File"},
    {IDS_SEARCHRESULT, "Search Result"},
    {IDS_NOTFOUND, "Target not found!"},
    {IDS_PROFILEERROR, "Error writing profile data!"},
    {IDS_STANDARDINPUT, "(standard input)"},
    {IDS_RECORDDAMAGE, "A damaged record descriptor at byte 0x%llx: the records end there."},
    {IDS_TITLEFIXED, " (Fixed length %lu)"},
    {IDS_TITLEVARIABLE, " (Variable records)"},
    {IDS_TITLEUTF16, " (%s)"},
    {IDS_TITLEUTF16BOM, " (%s, byte-order mark)"},
    {16, "Warning!"},
    {17, "ERROR 0x%04x: Getting country information."},
    {18, "Using default values."},
    {19, "ERROR 0x%04x: Bad mark on Executable file."},
    {20, "Cannot access file for Application Type."},
    {21, "ERROR 0x%04x: DosQueryAppType."},
    {IDS_GOTOLINETITLE, "Go to Line"},
    {IDS_GOTOOFFSETTITLE, "Go to Offset"},
    {IDS_GOTOLINEPROMPT, "Line number:"},
    {IDS_GOTOOFFSETPROMPT, "Byte offset:"},
    {IDS_GOTOEMPTY, "Type a number."},
    {IDS_GOTONOTLINE, "A line number has decimal digits only."},
    {IDS_GOTONOTOFFSET, "An offset is decimal, or 0x and hex digits."},
    {IDS_GOTOLINEZERO, "Lines are counted from 1."},
    {IDS_GOTOLINEPAST, "Past the end: the file has %llu lines."},
    {IDS_GOTOOFFSETPAST, "Past the end: the last offset is %llu (0x%llX)."},
    {IDS_GOTOEMPTYFILE, "The file is empty."},
    {IDS_COPYTOOLARGE, "The selection is too large to copy: at most %u MiB of text can be copied at once."},
    {IDS_COPYTITLE, "Copy"},
    {IDS_FOLLOWTRUNCATED, "%s (read again: it was truncated)"},
    {IDS_FOLLOWREPLACED, "%s (read again: it was replaced)"},
};

// The icon's bytes, taken as they are from the included file. The table registers their size in
// bytes.
const unsigned char kIconPng[] = {
#include "icon_png.inc"
};

// Each entry is type, id, table and count. The count is an item count for the tables but a byte
// count for the icon. The menu bar, accelerators and icon share ID_RESOURCES, so the main frame
// can load all three under one id.
const RESOURCE kResources[] = {
    {RT_MENU, ID_RESOURCES, kMenuBar, static_cast<ULONG>(std::size(kMenuBar))},
    {RT_MENU, ID_POPUPMENU, kPopupMenu, static_cast<ULONG>(std::size(kPopupMenu))},
    {RT_ACCELTABLE, ID_RESOURCES, kAccelTable, static_cast<ULONG>(std::size(kAccelTable))},
    {RT_STRING, 1, kStrings, static_cast<ULONG>(std::size(kStrings))},
    {RT_POINTER, ID_RESOURCES, kIconPng, static_cast<ULONG>(sizeof kIconPng)},
};

}  // namespace

void RegisterResourceTables() {
  // The count comes from the array, so an entry added to kResources needs no other change here.
  WinRegisterResources(NULLHANDLE, kResources, static_cast<ULONG>(std::size(kResources)));
}

// Linear scan over 31 ids (8 ASCII, 21 EBCDIC, 2 UTF-16). For example, 850 returns TRUE and
// IDM_HEXMODE (9201) returns FALSE. A code page added to a menu but not to these lists is not
// taken as a code page.
BOOL IsCodePageCommand(USHORT id) {
  for (USHORT cp : kAsciiCodePages)
    if (cp == id) return TRUE;
  for (USHORT cp : kEbcdicCodePages)
    if (cp == id) return TRUE;
  for (USHORT cp : kUtf16CodePages)
    if (cp == id) return TRUE;
  return FALSE;
}

// Fails the build if an ASCII or EBCDIC code page exceeds IDM_CODEPAGE_LAST (8999). This keeps
// those ids clear of the command ids from 9000 up.
static_assert(std::ranges::all_of(kAsciiCodePages, [](USHORT cp) { return cp <= IDM_CODEPAGE_LAST; }) &&
              std::ranges::all_of(kEbcdicCodePages, [](USHORT cp) { return cp <= IDM_CODEPAGE_LAST; }));
