// The program's own resources: menus, accelerators, string table and icon, registered with the
// platform at start. Dialog templates and help tables register themselves beside them.
#pragma once

#include <platform.h>

inline constexpr ULONG ID_RESOURCES = 1;  // menu bar, accelerator table and icon of the main frame
inline constexpr ULONG ID_POPUPMENU = 2;

// Command ids (WM_COMMAND) and the submenus that carry ids of their own.
inline constexpr USHORT IDM_FILE = 9000;
inline constexpr USHORT IDM_OPEN = 9001;
inline constexpr USHORT IDM_PICK = 9002;
inline constexpr USHORT IDM_PREVIOUS = 9003;
inline constexpr USHORT IDM_FILEINFO = 9004;
inline constexpr USHORT IDM_EXIT = 9005;
inline constexpr USHORT IDM_PRODUCTINFO = 9006;
inline constexpr USHORT IDM_SEARCHMENU = 9100;
inline constexpr USHORT IDM_SEARCH = 9101;
inline constexpr USHORT IDM_NEXT = 9102;
inline constexpr USHORT IDM_OPTIONS = 9200;
inline constexpr USHORT IDM_HEXMODE = 9201;
inline constexpr USHORT IDM_FONT = 9202;
inline constexpr USHORT IDM_COLOR = 9203;
inline constexpr USHORT IDM_TABS = 9204;
inline constexpr USHORT IDM_CODEPAGE = 9205;
inline constexpr USHORT IDM_SAVESTATE = 9206;
inline constexpr USHORT IDM_HELPMENU = 9300;
inline constexpr USHORT IDM_HELPUSING = 30001;
inline constexpr USHORT IDM_HELPGENERAL = 30002;
inline constexpr USHORT IDM_HELPKEYS = 30003;
inline constexpr USHORT IDM_HELPINDEX = 30004;

// String table ids.
inline constexpr ULONG IDS_PRODUCTTITLE = 1;
inline constexpr ULONG IDS_TITLEFORMAT = 2;
inline constexpr ULONG IDS_OPENDIALOGTITLE = 3;
inline constexpr ULONG IDS_SEARCHRESULT = 4;
inline constexpr ULONG IDS_NOTFOUND = 5;
inline constexpr ULONG IDS_PROFILEERROR = 6;
inline constexpr ULONG IDS_STANDARDINPUT = 7;  // what the title names when standard input is shown

// The code pages of the code-page submenus, in menu order; each item's id is its number.
inline constexpr USHORT kAsciiCodePages[] = {1208, 437, 850, 860, 863, 865};
inline constexpr USHORT kEbcdicCodePages[] = {37, 273, 274, 277, 278, 280, 282, 284, 285, 297, 500};

// Registers every resource of the program with the platform; idempotent.
void RegisterProgramResources();
void RegisterHelpDialogs();
void RegisterPickDialogs();
void RegisterAppearanceDialogs();
void RegisterSearchDialogs();
void RegisterFileInfoDialogs();
