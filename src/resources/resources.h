// The program's own resources: menus, accelerators, string table and icon, registered with the
// platform at start (each subsystem registers its dialog templates beside them); the strings loaded
// from them, and the small window helpers every dialog and command of the program shares.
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
inline constexpr USHORT IDM_PREVHIT = 9110;   // "~Previous", Shift+F8
inline constexpr USHORT IDM_MARKHITS = 9111;  // "~Mark every hit", checked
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

// The code pages of the code-page submenus, in menu order; each item's id is its number, and these
// are the only commands taken as code pages.
inline constexpr USHORT kAsciiCodePages[] = {1208, 437, 850, 860, 863, 865};
inline constexpr USHORT kEbcdicCodePages[] = {37, 273, 274, 277, 278, 280, 282, 284, 285, 297, 500};
// Code pages are numbered below the first command of the menus.
inline constexpr USHORT IDM_CODEPAGE_LAST = IDM_FILE - 1;
BOOL IsCodePageCommand(USHORT id);

// Registers the menus, accelerators, strings and icon with the platform; idempotent.
void RegisterResourceTables();

// The program's strings, loaded once by LoadStrings (again for a new main window).
extern const char* productTitle;
extern const char* titleFormat;
extern const char* openDialogTitle;
extern const char* searchResultCaption;
extern const char* notFoundText;
extern const char* profileErrorText;
extern const char* standardInputName;

void LoadStrings();
LONG LoadStringById(USHORT id, char* buffer, LONG maxLength);

// Centres a dialog over its owner (dialogs are created at the owner's lower-left corner).
void CenterDialog(HWND hwndDialog);
void ShowWaitPointer(BOOL wait);
// MM_SETITEMATTR with submenus included.
void SetMenuItemAttr(HWND hwndMenu, USHORT id, USHORT mask, USHORT value);
// Makes the submenu `submenuId` of `hwndMenu` a conditional cascade whose item runs `defaultId`.
void SetConditionalCascade(HWND hwndMenu, USHORT submenuId, USHORT defaultId);
