// The program's own resources: menus, accelerators, string table and icon, registered with the
// platform at start (each subsystem registers its dialog templates beside them); the strings loaded
// from them, and the small window helpers every dialog and command of the program shares.
#pragma once

#include <platform.h>

#include <functional>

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
inline constexpr USHORT IDM_RECORDS = 9215;  // the Records submenu of Options
inline constexpr USHORT IDM_RECORDS_LINEENDS = 9216;
inline constexpr USHORT IDM_RECORDS_FIXED = 9217;
inline constexpr USHORT IDM_RECORDS_VARIABLE = 9218;
inline constexpr USHORT IDM_HELPMENU = 9300;
inline constexpr USHORT IDM_HELPUSING = 30001;
inline constexpr USHORT IDM_HELPGENERAL = 30002;
inline constexpr USHORT IDM_HELPKEYS = 30003;
inline constexpr USHORT IDM_HELPINDEX = 30004;
// The Edit menu and the commands that move about in, reread and follow the file.
inline constexpr USHORT IDM_EDITMENU = 9400;
inline constexpr USHORT IDM_COPY = 9401;
inline constexpr USHORT IDM_SELECTALL = 9402;
inline constexpr USHORT IDM_GOTO = 9403;
inline constexpr USHORT IDM_RELOAD = 9404;
inline constexpr USHORT IDM_FOLLOW = 9405;
inline constexpr USHORT IDM_LINENUMBERS = 9210;

// String table ids.
inline constexpr ULONG IDS_PRODUCTTITLE = 1;
inline constexpr ULONG IDS_TITLEFORMAT = 2;
inline constexpr ULONG IDS_OPENDIALOGTITLE = 3;
inline constexpr ULONG IDS_SEARCHRESULT = 4;
inline constexpr ULONG IDS_NOTFOUND = 5;
inline constexpr ULONG IDS_PROFILEERROR = 6;
inline constexpr ULONG IDS_STANDARDINPUT = 7;   // what the title names when standard input is shown
inline constexpr ULONG IDS_RECORDDAMAGE = 60;   // a damaged record descriptor; its offset in hex
inline constexpr ULONG IDS_TITLEFIXED = 61;     // what the title adds for fixed records
inline constexpr ULONG IDS_TITLEVARIABLE = 62;  // and for variable records
inline constexpr ULONG IDS_TITLEUTF16 = 63;     // and for UTF-16 text, its byte order
inline constexpr ULONG IDS_TITLEUTF16BOM = 64;  // the same, found from a byte-order mark
// Go to, reload, copy and follow (20 and 21 belong to the file information).
inline constexpr USHORT IDS_GOTOLINETITLE = 22;
inline constexpr USHORT IDS_GOTOOFFSETTITLE = 23;
inline constexpr USHORT IDS_GOTOLINEPROMPT = 24;
inline constexpr USHORT IDS_GOTOOFFSETPROMPT = 25;
inline constexpr USHORT IDS_GOTOEMPTY = 26;
inline constexpr USHORT IDS_GOTONOTLINE = 27;
inline constexpr USHORT IDS_GOTONOTOFFSET = 28;
inline constexpr USHORT IDS_GOTOLINEZERO = 29;
inline constexpr USHORT IDS_GOTOLINEPAST = 30;    // %llu: the lines of the file
inline constexpr USHORT IDS_GOTOOFFSETPAST = 31;  // %llu, %llX: the last offset
inline constexpr USHORT IDS_GOTOEMPTYFILE = 32;
inline constexpr USHORT IDS_COPYTOOLARGE = 33;  // %u: the limit in MiB
inline constexpr USHORT IDS_COPYTITLE = 34;
inline constexpr USHORT IDS_FOLLOWTRUNCATED = 35;  // %s: the file's name
inline constexpr USHORT IDS_FOLLOWREPLACED = 36;

// The code pages of the code-page submenus, in menu order; each item's id is its number, and these
// are the only commands taken as code pages.
inline constexpr USHORT kAsciiCodePages[] = {1208, 437, 850, 860, 863, 865, 819, 1252};
inline constexpr USHORT kEbcdicCodePages[] = {37,   273,  274,  277,  278,  280,  282,  284,  285,  297, 500,
                                              1047, 1140, 1141, 1142, 1143, 1144, 1145, 1146, 1147, 1148};
// UTF-16 little-endian (1202) and big-endian (1200), in the ASCII submenu after UTF-8.
inline constexpr USHORT kUtf16CodePages[] = {1202, 1200};
inline constexpr USHORT CP_UTF16LE = 1202;
inline constexpr USHORT CP_UTF16BE = 1200;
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
extern const char* recordDamageFormat;
extern const char* titleFixedFormat;
extern const char* titleVariable;
extern const char* titleUtf16Format;
extern const char* titleUtf16BomFormat;

void LoadStrings();
LONG LoadStringById(USHORT id, char* buffer, LONG maxLength);

// Centres a dialog over its owner (dialogs are created at the owner's lower-left corner).
void CenterDialog(HWND hwndDialog);
// What a dialog works on, from its creation data (WM_INITDLG's mp2), kept in its window words:
// KeepDialogData at WM_INITDLG, DialogData<T> after.
inline void KeepDialogData(HWND hwndDialog, MPARAM mp2) { WinSetWindowPtr(hwndDialog, QWL_USER, PVOIDFROMMP(mp2)); }
template <typename T>
T& DialogData(HWND hwndDialog) {
  return *static_cast<T*>(WinQueryWindowPtr(hwndDialog, QWL_USER));
}
// The ending the dialogs that take a value share: OK (DID_OK) ends the dialog with TRUE once
// `accept` has taken the value, and leaves it open when `accept` refuses (having said why); Cancel
// and the close button end it with FALSE, nothing taken. Any other message or command goes to
// WinDefDlgProc.
MRESULT EndOnOkOrCancel(HWND hwndDialog, ULONG msg, MPARAM mp1, MPARAM mp2, const std::function<bool(HWND)>& accept);
// Keeps only the digits of a numeric field, whatever reached it, typed or pasted, with one beep for
// each change that had to be cut (putting the digits back changes the field again, but then there is
// nothing left to remove).
void KeepDigitsOnly(HWND hwndDialog, USHORT field);
void ShowWaitPointer(BOOL wait);
// MM_SETITEMATTR with submenus included.
void SetMenuItemAttr(HWND hwndMenu, USHORT id, USHORT mask, USHORT value);
// Makes the submenu `submenuId` of `hwndMenu` a conditional cascade whose item runs `defaultId`.
void SetConditionalCascade(HWND hwndMenu, USHORT submenuId, USHORT defaultId);
