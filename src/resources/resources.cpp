#include "resources/resources.h"

#include <algorithm>
#include <iterator>

namespace {

constexpr USHORT kSeparator = 65535;

// The Options submenu is the same in both menus; `base` is the level of its "~Options" item.
#define OPTIONS_ITEMS(base)                                                                                          \
  {base, IDM_OPTIONS, MIS_SUBMENU | MIS_TEXT, 0, "~Options"}, {base + 1, IDM_HEXMODE, MIS_TEXT, 0, "~Hex Mode"},     \
      {base + 1, IDM_FONT, MIS_TEXT, 0, "~Font ..."}, {base + 1, IDM_COLOR, MIS_TEXT, 0, "~Color ..."},              \
      {base + 1, IDM_TABS, MIS_TEXT, 0, "~Tabs ..."},                                                                \
      {base + 1, IDM_CODEPAGE, MIS_SUBMENU | MIS_TEXT, 0, "Code~Page"},                                              \
      {base + 2, kSeparator, MIS_SUBMENU | MIS_TEXT, 0, "~ASCII"}, {base + 3, 1208, MIS_TEXT, 0, "1208: UTF-~8"},    \
      {base + 3, 437, MIS_TEXT, 0, "437: ~US-English (original PC)"},                                                \
      {base + 3, 850, MIS_TEXT, 0, "850: ~Multilingual (PM standard)"},                                              \
      {base + 3, 860, MIS_TEXT, 0, "860: ~Portuguese"}, {base + 3, 863, MIS_TEXT, 0, "863: ~Canadian-French"},       \
      {base + 3, 865, MIS_TEXT, 0, "865: ~Norwegian"}, {base + 2, kSeparator, MIS_SUBMENU | MIS_TEXT, 0, "~EBCDIC"}, \
      {base + 3, 37, MIS_TEXT, 0, "037: ~US-English"}, {base + 3, 273, MIS_TEXT, 0, "273: ~Austrian-German"},        \
      {base + 3, 274, MIS_TEXT, 0, "274: ~Belgian"}, {base + 3, 277, MIS_TEXT, 0, "277: ~Danish-Norwegian"},         \
      {base + 3, 278, MIS_TEXT, 0, "278: ~Finnish-Swedish"}, {base + 3, 280, MIS_TEXT, 0, "280: ~Italian"},          \
      {base + 3, 282, MIS_TEXT, 0, "282: ~Portuguese"}, {base + 3, 284, MIS_TEXT, 0, "284: ~Spanish"},               \
      {base + 3, 285, MIS_TEXT, 0, "285: U~K-English"}, {base + 3, 297, MIS_TEXT, 0, "297: F~rench"}, {              \
    base + 3, 500, MIS_TEXT, 0, "500: I~nternational"                                                                \
  }

#define HELP_ITEMS(base)                                                                                           \
  {base, IDM_HELPMENU, MIS_SUBMENU | MIS_TEXT, 0, "~Help"}, {base + 1, IDM_HELPINDEX, MIS_TEXT, 0, "Help ~index"}, \
      {base + 1, IDM_HELPGENERAL, MIS_TEXT, 0, "~General help"},                                                   \
      {base + 1, IDM_HELPUSING, MIS_TEXT, 0, "~Using help"}, {base + 1, IDM_HELPKEYS, MIS_TEXT, 0, "~Keys help"},  \
      {base + 1, kSeparator, MIS_SEPARATOR, MIA_DISABLED, nullptr}, {                                              \
    base + 1, IDM_PRODUCTINFO, MIS_TEXT, 0, "~Product information"                                                 \
  }

const MENUTEMPLATEITEM kMenuBar[] = {
    {1, IDM_FILE, MIS_SUBMENU | MIS_TEXT, 0, "~File"},
    {2, IDM_OPEN, MIS_TEXT, 0, "~Open ..."},
    {2, IDM_PICK, MIS_TEXT, MIA_DISABLED, "~Pick ..."},
    {2, IDM_PREVIOUS, MIS_TEXT, MIA_DISABLED, "Pre~vious\t^PgUp"},
    {2, kSeparator, MIS_SEPARATOR, MIA_DISABLED, nullptr},
    {2, IDM_FILEINFO, MIS_TEXT, MIA_DISABLED, "File ~Info ..."},
    {1, IDM_SEARCHMENU, MIS_SUBMENU | MIS_TEXT, 0, "~Search"},
    {2, IDM_SEARCH, MIS_TEXT, 0, "~Search ..."},
    {2, IDM_NEXT, MIS_TEXT, MIA_DISABLED, "~Next\tF8"},
    {2, IDM_PREVHIT, MIS_TEXT, MIA_DISABLED, "~Previous\tShift+F8"},
    {2, IDM_MARKHITS, MIS_TEXT, MIA_CHECKED, "~Mark every hit"},
    OPTIONS_ITEMS(1),
    HELP_ITEMS(1),
};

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
    OPTIONS_ITEMS(1),
    HELP_ITEMS(1),
};

#undef OPTIONS_ITEMS
#undef HELP_ITEMS

const ACCEL kAccelTable[] = {
    {AF_VIRTUALKEY, VK_F3, IDM_EXIT},
    {AF_VIRTUALKEY, VK_F8, IDM_NEXT},
    {AF_VIRTUALKEY | AF_CONTROL, VK_PAGEUP, IDM_PREVIOUS},
    {AF_VIRTUALKEY | AF_SHIFT, VK_F8, IDM_PREVHIT},
};

const STRINGTABLEENTRY kStrings[] = {
    {IDS_PRODUCTTITLE, "Tamrel 32-bit ZOR for PM"},
    {IDS_TITLEFORMAT, "VIDUD : %s"},
    {IDS_OPENDIALOGTITLE, "Open File"},
    {IDS_SEARCHRESULT, "Search Result"},
    {IDS_NOTFOUND, "Target not found!"},
    {IDS_PROFILEERROR, "Error writing profile data!"},
    {IDS_STANDARDINPUT, "(standard input)"},
    {16, "Warning!"},
    {17, "ERROR 0x%04x: Getting country information."},
    {18, "Using default values."},
    {19, "ERROR 0x%04x: Bad mark on Executable file."},
    {20, "Cannot access file for Application Type."},
    {21, "ERROR 0x%04x: DosQueryAppType."},
};

const unsigned char kIconPng[] = {
#include "icon_png.inc"
};

const RESOURCE kResources[] = {
    {RT_MENU, ID_RESOURCES, kMenuBar, static_cast<ULONG>(std::size(kMenuBar))},
    {RT_MENU, ID_POPUPMENU, kPopupMenu, static_cast<ULONG>(std::size(kPopupMenu))},
    {RT_ACCELTABLE, ID_RESOURCES, kAccelTable, static_cast<ULONG>(std::size(kAccelTable))},
    {RT_STRING, 1, kStrings, static_cast<ULONG>(std::size(kStrings))},
    {RT_POINTER, ID_RESOURCES, kIconPng, static_cast<ULONG>(sizeof kIconPng)},
};

}  // namespace

void RegisterResourceTables() {
  WinRegisterResources(NULLHANDLE, kResources, static_cast<ULONG>(std::size(kResources)));
}

BOOL IsCodePageCommand(USHORT id) {
  for (USHORT cp : kAsciiCodePages)
    if (cp == id) return TRUE;
  for (USHORT cp : kEbcdicCodePages)
    if (cp == id) return TRUE;
  return FALSE;
}

static_assert(std::ranges::all_of(kAsciiCodePages, [](USHORT cp) { return cp <= IDM_CODEPAGE_LAST; }) &&
              std::ranges::all_of(kEbcdicCodePages, [](USHORT cp) { return cp <= IDM_CODEPAGE_LAST; }));
