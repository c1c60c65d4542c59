// Window services: the anchor block and the one message queue, window classes and windows as
// handles, the frame window with its menu bar and scroll bars, menus, scroll bars, timers, painting
// into a backing store, pointers, and the program's resources.
//
// Threads: everything here belongs to the main thread (the thread that called WinCreateMsgQueue),
// except WinPostMsg, which any thread may call. Calls from another thread fail (FALSE, 0, NULLHANDLE).
//
// Coordinates are pixels with the origin at the bottom left and y pointing up: desktop coordinates
// for windows whose parent is HWND_DESKTOP, otherwise relative to the parent's interior.
//
// Strings are UTF-8 bytes. A handle that is unknown or destroyed makes every call fail safely.
#pragma once

#include "pmbase.h"

using HACCEL = Handle<struct AcceleratorTableHandleKind>;
using HRGN = Handle<struct RegionHandleKind>;
using PCH = char*;

// ---------------------------------------------------------------------------------------------
// Predefined windows.

inline constexpr HWND HWND_DESKTOP{1};
inline constexpr HWND HWND_OBJECT{2};
inline constexpr HWND HWND_TOP{3};     // z-order: in front of the siblings
inline constexpr HWND HWND_BOTTOM{4};  // z-order: behind the siblings

// ---------------------------------------------------------------------------------------------
// Messages. Values below 0x0100 are general window messages, 0x0100 to 0x0FFF belong to control
// classes (buttons 0x0120..., list boxes 0x0160..., menus 0x0180..., scroll bars 0x01A0...,
// help 0x0220..., drag and drop 0x0320...), and WM_USER upwards to the program.

inline constexpr ULONG WM_NULL = 0x0000;
inline constexpr ULONG WM_CREATE = 0x0001;   // mp1 control data, mp2 CREATESTRUCT*; return TRUE to abort creation
inline constexpr ULONG WM_DESTROY = 0x0002;  // children get it before their parent goes
inline constexpr ULONG WM_ENABLE = 0x0004;   // mp1 TRUE when enabled
inline constexpr ULONG WM_SHOW = 0x0005;     // mp1 TRUE when shown
inline constexpr ULONG WM_MOVE = 0x0006;
inline constexpr ULONG WM_SIZE = 0x0007;  // mp1 old size (cx low, cy high), mp2 new size
inline constexpr ULONG WM_ADJUSTWINDOWPOS = 0x0008;
inline constexpr ULONG WM_SETWINDOWPARAMS = 0x000A;    // mp1 WNDPARAMS*; WinSetWindowText sends it
inline constexpr ULONG WM_QUERYWINDOWPARAMS = 0x000B;  // mp1 WNDPARAMS*; WinQueryWindowText sends it
inline constexpr ULONG WM_ACTIVATE = 0x000D;           // mp1 TRUE when activated
inline constexpr ULONG WM_SETFOCUS = 0x000F;           // mp1 the other window, mp2 TRUE when gaining focus
inline constexpr ULONG WM_COMMAND =
    0x0020;  // mp1 low word the command id; mp2 low word CMDSRC_*, high word TRUE from the pointer
inline constexpr ULONG WM_SYSCOMMAND = 0x0021;
inline constexpr ULONG WM_HELP = 0x0022;
inline constexpr ULONG WM_PAINT = 0x0023;
inline constexpr ULONG WM_TIMER = 0x0024;  // mp1 low word the timer id
inline constexpr ULONG WM_CLOSE = 0x0029;
inline constexpr ULONG WM_QUIT = 0x002A;
inline constexpr ULONG WM_CONTROL = 0x0030;  // mp1 control id low, notification code high; mp2 control data
inline constexpr ULONG WM_VSCROLL = 0x0031;  // mp1 scroll bar id; mp2 slider position low, SB_* high
inline constexpr ULONG WM_HSCROLL = 0x0032;
inline constexpr ULONG WM_INITMENU = 0x0033;  // mp1 menu id, mp2 menu window; sent to the owner before a menu opens
inline constexpr ULONG WM_MENUSELECT = 0x0034;
inline constexpr ULONG WM_MENUEND = 0x0035;  // mp1 menu id, mp2 menu window; sent to the owner when a menu closes
inline constexpr ULONG WM_INITDLG = 0x003B;
inline constexpr ULONG WM_SAVEAPPLICATION = 0x003E;
inline constexpr ULONG WM_MOUSEMOVE =
    0x0070;  // mouse messages: mp1 x low, y high (window coordinates); mp2 high word KC_* flags
inline constexpr ULONG WM_BUTTON1DOWN = 0x0071;
inline constexpr ULONG WM_BUTTON1UP = 0x0072;
inline constexpr ULONG WM_BUTTON1DBLCLK = 0x0073;
inline constexpr ULONG WM_BUTTON2DOWN = 0x0074;
inline constexpr ULONG WM_BUTTON2UP = 0x0075;
inline constexpr ULONG WM_BUTTON2DBLCLK = 0x0076;
inline constexpr ULONG WM_BUTTON3DOWN = 0x0077;
inline constexpr ULONG WM_BUTTON3UP = 0x0078;
inline constexpr ULONG WM_BUTTON3DBLCLK = 0x0079;
inline constexpr ULONG WM_CHAR = 0x007A;
inline constexpr ULONG WM_USER = 0x1000;

// WM_COMMAND sources (low word of mp2).
inline constexpr USHORT CMDSRC_OTHER = 0;
inline constexpr USHORT CMDSRC_PUSHBUTTON = 1;
inline constexpr USHORT CMDSRC_MENU = 2;
inline constexpr USHORT CMDSRC_ACCELERATOR = 3;

// ---------------------------------------------------------------------------------------------
// WM_CHAR.
//   mp1: bits 0-15 KC_* flags, bits 16-23 repeat count (1), bits 24-31 hardware scan code
//        (the low byte of the X11 key code; valid with KC_SCANCODE).
//   mp2: bits 0-15 the character (its Unicode code point when it lies below U+10000; valid with
//        KC_CHAR), bits 16-31 the virtual key (valid with KC_VIRTUALKEY).
// Key-ups arrive too, with KC_KEYUP. An auto-repeated key-down carries KC_PREVDOWN.

inline constexpr USHORT KC_NONE = 0x0000;
inline constexpr USHORT KC_CHAR = 0x0001;
inline constexpr USHORT KC_VIRTUALKEY = 0x0002;
inline constexpr USHORT KC_SCANCODE = 0x0004;
inline constexpr USHORT KC_SHIFT = 0x0008;
inline constexpr USHORT KC_CTRL = 0x0010;
inline constexpr USHORT KC_ALT = 0x0020;
inline constexpr USHORT KC_KEYUP = 0x0040;
inline constexpr USHORT KC_PREVDOWN = 0x0080;

inline constexpr USHORT VK_BUTTON1 = 0x01;
inline constexpr USHORT VK_BUTTON2 = 0x02;
inline constexpr USHORT VK_BUTTON3 = 0x03;
inline constexpr USHORT VK_BREAK = 0x04;
inline constexpr USHORT VK_BACKSPACE = 0x05;
inline constexpr USHORT VK_TAB = 0x06;
inline constexpr USHORT VK_BACKTAB = 0x07;
inline constexpr USHORT VK_NEWLINE = 0x08;  // the main Return key
inline constexpr USHORT VK_SHIFT = 0x09;
inline constexpr USHORT VK_CTRL = 0x0A;
inline constexpr USHORT VK_ALT = 0x0B;
inline constexpr USHORT VK_ALTGRAF = 0x0C;
inline constexpr USHORT VK_PAUSE = 0x0D;
inline constexpr USHORT VK_CAPSLOCK = 0x0E;
inline constexpr USHORT VK_ESC = 0x0F;
inline constexpr USHORT VK_SPACE = 0x10;
inline constexpr USHORT VK_PAGEUP = 0x11;
inline constexpr USHORT VK_PAGEDOWN = 0x12;
inline constexpr USHORT VK_END = 0x13;
inline constexpr USHORT VK_HOME = 0x14;
inline constexpr USHORT VK_LEFT = 0x15;
inline constexpr USHORT VK_UP = 0x16;
inline constexpr USHORT VK_RIGHT = 0x17;
inline constexpr USHORT VK_DOWN = 0x18;
inline constexpr USHORT VK_PRINTSCRN = 0x19;
inline constexpr USHORT VK_INSERT = 0x1A;
inline constexpr USHORT VK_DELETE = 0x1B;
inline constexpr USHORT VK_SCRLLOCK = 0x1C;
inline constexpr USHORT VK_NUMLOCK = 0x1D;
inline constexpr USHORT VK_ENTER = 0x1E;  // the keypad Enter key
inline constexpr USHORT VK_SYSRQ = 0x1F;
inline constexpr USHORT VK_F1 = 0x20;
inline constexpr USHORT VK_F2 = 0x21;
inline constexpr USHORT VK_F3 = 0x22;
inline constexpr USHORT VK_F4 = 0x23;
inline constexpr USHORT VK_F5 = 0x24;
inline constexpr USHORT VK_F6 = 0x25;
inline constexpr USHORT VK_F7 = 0x26;
inline constexpr USHORT VK_F8 = 0x27;
inline constexpr USHORT VK_F9 = 0x28;
inline constexpr USHORT VK_F10 = 0x29;
inline constexpr USHORT VK_F11 = 0x2A;
inline constexpr USHORT VK_F12 = 0x2B;

// ---------------------------------------------------------------------------------------------
// Window styles (high 16 bits common to all classes, low 16 bits the class's own) and class styles.

inline constexpr ULONG WS_VISIBLE = 0x80000000;
inline constexpr ULONG WS_DISABLED = 0x40000000;
inline constexpr ULONG WS_CLIPCHILDREN = 0x20000000;
inline constexpr ULONG WS_CLIPSIBLINGS = 0x10000000;
inline constexpr ULONG WS_PARENTCLIP = 0x08000000;
inline constexpr ULONG WS_SAVEBITS = 0x04000000;
inline constexpr ULONG WS_SYNCPAINT = 0x02000000;
inline constexpr ULONG WS_MINIMIZED = 0x01000000;
inline constexpr ULONG WS_MAXIMIZED = 0x00800000;
inline constexpr ULONG WS_GROUP = 0x00010000;
inline constexpr ULONG WS_TABSTOP = 0x00020000;

inline constexpr ULONG CS_SIZEREDRAW = 0x00000004;    // size changes invalidate the whole window
inline constexpr ULONG CS_SYNCPAINT = 0x02000000;     // invalidation by the system (size, expose) paints at once
inline constexpr ULONG CS_CLIPCHILDREN = 0x20000000;  // painting does not cover child windows

// Class names of the platform's own window classes.
inline constexpr PCSZ WC_FRAME = "#1";
inline constexpr PCSZ WC_COMBOBOX = "#2";
inline constexpr PCSZ WC_BUTTON = "#3";
inline constexpr PCSZ WC_MENU = "#4";
inline constexpr PCSZ WC_STATIC = "#5";
inline constexpr PCSZ WC_ENTRYFIELD = "#6";
inline constexpr PCSZ WC_LISTBOX = "#7";
inline constexpr PCSZ WC_SCROLLBAR = "#8";
inline constexpr PCSZ WC_TITLEBAR = "#9";
inline constexpr PCSZ WC_MLE = "#10";

// ---------------------------------------------------------------------------------------------
// Frame windows.

// Frame creation flags. The viewer's main window uses 0x0000CCFF: title bar, system menu, menu,
// sizing border, minimize and maximize buttons, both scroll bars, shell position, task list, icon
// and accelerator table.
inline constexpr ULONG FCF_TITLEBAR = 0x00000001;
inline constexpr ULONG FCF_SYSMENU = 0x00000002;
inline constexpr ULONG FCF_MENU = 0x00000004;
inline constexpr ULONG FCF_SIZEBORDER = 0x00000008;
inline constexpr ULONG FCF_MINBUTTON = 0x00000010;
inline constexpr ULONG FCF_MAXBUTTON = 0x00000020;
inline constexpr ULONG FCF_MINMAX = FCF_MINBUTTON | FCF_MAXBUTTON;
inline constexpr ULONG FCF_VERTSCROLL = 0x00000040;
inline constexpr ULONG FCF_HORZSCROLL = 0x00000080;
inline constexpr ULONG FCF_DLGBORDER = 0x00000100;
inline constexpr ULONG FCF_BORDER = 0x00000200;
inline constexpr ULONG FCF_SHELLPOSITION = 0x00000400;
inline constexpr ULONG FCF_TASKLIST = 0x00000800;
inline constexpr ULONG FCF_NOBYTEALIGN = 0x00001000;
inline constexpr ULONG FCF_NOMOVEWITHOWNER = 0x00002000;
inline constexpr ULONG FCF_ICON = 0x00004000;
inline constexpr ULONG FCF_ACCELTABLE = 0x00008000;
inline constexpr ULONG FCF_STANDARD = 0x0000CCFF;

// Frame styles (QWL_STYLE of a frame, low word).
inline constexpr ULONG FS_ICON = 0x0001;
inline constexpr ULONG FS_ACCELTABLE = 0x0002;
inline constexpr ULONG FS_SHELLPOSITION = 0x0004;
inline constexpr ULONG FS_TASKLIST = 0x0008;
inline constexpr ULONG FS_NOBYTEALIGN = 0x0010;
inline constexpr ULONG FS_NOMOVEWITHOWNER = 0x0020;
inline constexpr ULONG FS_SYSMODAL = 0x0040;
inline constexpr ULONG FS_DLGBORDER = 0x0080;
inline constexpr ULONG FS_BORDER = 0x0100;
inline constexpr ULONG FS_SIZEBORDER = 0x0800;

// Ids of a frame's controls (WinWindowFromID on the frame).
inline constexpr USHORT FID_SYSMENU = 0x8002;
inline constexpr USHORT FID_TITLEBAR = 0x8003;
inline constexpr USHORT FID_MINMAX = 0x8004;
inline constexpr USHORT FID_MENU = 0x8005;
inline constexpr USHORT FID_VERTSCROLL = 0x8006;
inline constexpr USHORT FID_HORZSCROLL = 0x8007;
inline constexpr USHORT FID_CLIENT = 0x8008;

// Control data of WinCreateWindow(WC_FRAME): which frame controls to make and from which resources.
struct FRAMECDATA {
  USHORT cb;
  ULONG flCreateFlags;
  HMODULE hmodResources;
  USHORT idResources;
};

// Creation parameters, handed to WM_CREATE in mp2.
struct CREATESTRUCT {
  PVOID pPresParams;
  PVOID pCtlData;
  ULONG id;
  HWND hwndInsertBehind;
  HWND hwndOwner;
  LONG cy;
  LONG cx;
  LONG y;
  LONG x;
  ULONG flStyle;
  PCSZ pszText;
  PCSZ pszClass;
  HWND hwndParent;
};

// WM_SETWINDOWPARAMS / WM_QUERYWINDOWPARAMS.
inline constexpr ULONG WPM_TEXT = 0x0001;
inline constexpr ULONG WPM_CCHTEXT = 0x0008;
struct WNDPARAMS {
  ULONG fsStatus;  // which fields are meant: WPM_TEXT, WPM_CCHTEXT
  ULONG cchText;   // set: the length of pszText; query: the buffer's size (WPM_TEXT) or the answer (WPM_CCHTEXT)
  PSZ pszText;
};

// ---------------------------------------------------------------------------------------------
// Window relations, words and positions.

inline constexpr LONG QW_NEXT = 0;
inline constexpr LONG QW_PREV = 1;
inline constexpr LONG QW_TOP = 2;
inline constexpr LONG QW_BOTTOM = 3;
inline constexpr LONG QW_OWNER = 4;
inline constexpr LONG QW_PARENT = 5;
inline constexpr LONG QW_FRAMEOWNER = 7;

// Window words. Indexes from 0 upwards address the class's window data (cbWindowData bytes of
// WinRegisterClass); the negative ones are the platform's words of every window.
inline constexpr LONG QWS_ID = -1;
inline constexpr LONG QWL_STYLE = -2;
inline constexpr LONG QWP_PFNWP = -3;
// The frame class's window data: a pointer of the application's own (a dialog keeps there what it
// works on, from its creation data), its restore rectangle (the normal geometry, also while the
// frame is minimized or maximized) and the position kept for the minimized frame, as 16-bit words.
inline constexpr LONG QWL_USER = 0;
inline constexpr LONG QWS_XRESTORE = 12;
inline constexpr LONG QWS_YRESTORE = 14;
inline constexpr LONG QWS_CXRESTORE = 16;
inline constexpr LONG QWS_CYRESTORE = 18;
inline constexpr LONG QWS_XMINIMIZE = 20;
inline constexpr LONG QWS_YMINIMIZE = 22;

// SWP flags: WinSetWindowPos's orders and, from WinQueryWindowPos, the state (SWP_SIZE | SWP_MOVE,
// plus SWP_MINIMIZE or SWP_MAXIMIZE for a frame in that state).
inline constexpr ULONG SWP_SIZE = 0x0001;
inline constexpr ULONG SWP_MOVE = 0x0002;
inline constexpr ULONG SWP_ZORDER = 0x0004;
inline constexpr ULONG SWP_SHOW = 0x0008;
inline constexpr ULONG SWP_HIDE = 0x0010;
inline constexpr ULONG SWP_NOREDRAW = 0x0020;
inline constexpr ULONG SWP_NOADJUST = 0x0040;
inline constexpr ULONG SWP_ACTIVATE = 0x0080;
inline constexpr ULONG SWP_DEACTIVATE = 0x0100;
inline constexpr ULONG SWP_MINIMIZE = 0x0400;
inline constexpr ULONG SWP_MAXIMIZE = 0x0800;
inline constexpr ULONG SWP_RESTORE = 0x1000;

// System values.
inline constexpr LONG SV_CXSCREEN = 20;
inline constexpr LONG SV_CYSCREEN = 21;
inline constexpr LONG SV_CXVSCROLL = 22;
inline constexpr LONG SV_CYHSCROLL = 23;
inline constexpr LONG SV_CYTITLEBAR = 30;
inline constexpr LONG SV_CYMENU = 32;
inline constexpr LONG SV_DBLCLKTIME = 38;  // ms within which a second click counts as a double click
inline constexpr LONG SV_CXDBLCLK = 34;
inline constexpr LONG SV_CXBORDER = 35;
inline constexpr LONG SV_CYBORDER = 36;

// ---------------------------------------------------------------------------------------------
// Scroll bars (class WC_SCROLLBAR, and a frame's FID_VERTSCROLL / FID_HORZSCROLL).
// The bar never moves by itself: clicks, page clicks, drags, keys and the mouse wheel only notify
// its owner with WM_VSCROLL / WM_HSCROLL, and only SBM_SETPOS / SBM_SETSCROLLBAR move it.

inline constexpr ULONG SBS_HORZ = 0x0000;
inline constexpr ULONG SBS_VERT = 0x0001;

inline constexpr ULONG SBM_SETSCROLLBAR = 0x01A0;  // mp1 position; mp2 first low, last high
inline constexpr ULONG SBM_SETPOS = 0x01A1;        // mp1 position
inline constexpr ULONG SBM_QUERYPOS = 0x01A2;      // returns the position
inline constexpr ULONG SBM_QUERYRANGE = 0x01A3;    // returns first low, last high
inline constexpr ULONG SBM_SETTHUMBSIZE = 0x01A6;  // mp1 visible low, total high

inline constexpr USHORT SB_LINEUP = 1;
inline constexpr USHORT SB_LINEDOWN = 2;
inline constexpr USHORT SB_PAGEUP = 3;
inline constexpr USHORT SB_PAGEDOWN = 4;
inline constexpr USHORT SB_SLIDERTRACK = 5;
inline constexpr USHORT SB_SLIDERPOSITION = 6;
inline constexpr USHORT SB_ENDSCROLL = 7;
inline constexpr USHORT SB_LINELEFT = 1;
inline constexpr USHORT SB_LINERIGHT = 2;
inline constexpr USHORT SB_PAGELEFT = 3;
inline constexpr USHORT SB_PAGERIGHT = 4;

// ---------------------------------------------------------------------------------------------
// Menus (class WC_MENU: a frame's FID_MENU, a submenu, a pop-up menu from WinLoadMenu).
// Choices reach the menu's owner as WM_COMMAND (mp1 low word the item id, mp2 CMDSRC_MENU); the
// owner gets WM_INITMENU before a menu or submenu opens, so attributes it sets then show.

inline constexpr ULONG MS_ACTIONBAR = 0x0001;
inline constexpr ULONG MS_TITLEBUTTON = 0x0002;
inline constexpr ULONG MS_VERTICALFLIP = 0x0004;
inline constexpr ULONG MS_CONDITIONALCASCADE = 0x0040;  // style of a submenu: the item itself runs the default item

inline constexpr USHORT MIS_TEXT = 0x0001;
inline constexpr USHORT MIS_BITMAP = 0x0002;
inline constexpr USHORT MIS_SEPARATOR = 0x0004;
inline constexpr USHORT MIS_SUBMENU = 0x0010;
inline constexpr USHORT MIS_BREAK = 0x0400;

inline constexpr USHORT MIA_NODISMISS = 0x0020;
inline constexpr USHORT MIA_FRAMED = 0x1000;
inline constexpr USHORT MIA_CHECKED = 0x2000;
inline constexpr USHORT MIA_DISABLED = 0x4000;
inline constexpr USHORT MIA_HILITED = 0x8000;

inline constexpr SHORT MIT_END = -1;
inline constexpr SHORT MIT_NONE = -1;
inline constexpr SHORT MIT_ERROR = -1;

inline constexpr ULONG MM_QUERYITEM =
    0x0182;  // mp1 id low, TRUE high to search submenus; mp2 MENUITEM*; TRUE when found
inline constexpr ULONG MM_QUERYITEMCOUNT = 0x0184;  // returns the number of items
inline constexpr ULONG MM_SETITEMTEXT = 0x0186;     // mp1 id (submenus searched); mp2 the text
inline constexpr ULONG MM_QUERYITEMTEXT = 0x0187;   // mp1 id low, buffer size high; mp2 buffer; returns the length
inline constexpr ULONG MM_SETITEMATTR = 0x0192;    // mp1 id low, TRUE high to search submenus; mp2 mask low, value high
inline constexpr ULONG MM_QUERYITEMATTR = 0x0193;  // mp1 as MM_SETITEMATTR; mp2 mask; returns attributes & mask
inline constexpr ULONG MM_ITEMIDFROMPOSITION = 0x0195;  // mp1 position; returns the id or MIT_ERROR
inline constexpr ULONG MM_SETDEFAULTITEMID = 0x0198;    // mp1 the default item of a conditional cascade
inline constexpr ULONG MM_QUERYDEFAULTITEMID = 0x0199;

struct MENUITEM {
  SHORT iPosition;
  USHORT afStyle;
  USHORT afAttribute;
  USHORT id;
  HWND hwndSubMenu;
  ULONG hItem;
};

// WinPopupMenu flags. The viewer passes 0x02C6.
inline constexpr ULONG PU_POSITIONONITEM = 0x0001;  // the item idItem lies under the pointer
inline constexpr ULONG PU_HCONSTRAIN = 0x0002;
inline constexpr ULONG PU_VCONSTRAIN = 0x0004;
inline constexpr ULONG PU_NONE = 0x0000;
inline constexpr ULONG PU_SELECTITEM = 0x0010;
inline constexpr ULONG PU_MOUSEBUTTON1 = 0x0040;
inline constexpr ULONG PU_MOUSEBUTTON2 = 0x0080;
inline constexpr ULONG PU_MOUSEBUTTON3 = 0x0100;
inline constexpr ULONG PU_KEYBOARD = 0x0200;

// ---------------------------------------------------------------------------------------------
// Accelerators: a table attached to a frame turns matching key-downs into WM_COMMAND
// (CMDSRC_ACCELERATOR) for the frame's client before any window sees the key.

inline constexpr USHORT AF_CHAR = 0x0001;        // key is a character (matched without regard to case)
inline constexpr USHORT AF_VIRTUALKEY = 0x0002;  // key is a VK_* code
inline constexpr USHORT AF_SCANCODE = 0x0004;
inline constexpr USHORT AF_SHIFT = 0x0008;
inline constexpr USHORT AF_CONTROL = 0x0010;
inline constexpr USHORT AF_ALT = 0x0020;

struct ACCEL {
  USHORT fs;
  USHORT key;
  USHORT cmd;
};

// ---------------------------------------------------------------------------------------------
// The program's resources: C++ data registered with the platform before windows are made.
//
//   static const MENUTEMPLATEITEM mainMenu[] = {
//     {1, 9000, MIS_SUBMENU | MIS_TEXT, 0, "~File"},
//     {2, 9001, MIS_TEXT, 0, "~Open ..."},
//     {2, 65535, MIS_SEPARATOR, MIA_DISABLED, nullptr},
//     ...};
//   static const RESOURCE resources[] = {
//     {RT_MENU, 1, mainMenu, std::size(mainMenu)},
//     {RT_ACCELTABLE, 1, accelTable, std::size(accelTable)},
//     {RT_STRING, 1, strings, std::size(strings)},
//     {RT_POINTER, 1, iconPng, sizeof iconPng}};
//   WinRegisterResources(NULLHANDLE, resources, std::size(resources));
//
// The platform keeps pointers to the data, which must therefore live for the whole run.

inline constexpr ULONG RT_POINTER = 1;     // the icon: image file bytes (PNG, XPM, BMP...); cItems = byte count
inline constexpr ULONG RT_MENU = 4;        // MENUTEMPLATEITEM[cItems]
inline constexpr ULONG RT_DIALOG = 5;      // dialog templates: the dialogs' own format
inline constexpr ULONG RT_STRING = 6;      // STRINGTABLEENTRY[cItems]; every string table of a module is searched
inline constexpr ULONG RT_ACCELTABLE = 8;  // ACCEL[cItems]
inline constexpr ULONG RT_HELPTABLE = 18;  // help tables: the help manager's own format
inline constexpr ULONG RT_HELPSUBTABLE = 19;
inline constexpr ULONG RT_USER = 256;  // types from here on are free for the program

struct RESOURCE {
  ULONG idType;
  ULONG idName;
  const void* pData;
  ULONG cItems;  // items of the type's table, or bytes for RT_POINTER
};

// One menu item. A menu template is a flat list in display order; usLevel 1 is the menu itself,
// and the items of a MIS_SUBMENU item follow it at the next level. "~" marks the mnemonic, a tab
// separates the key hint.
struct MENUTEMPLATEITEM {
  USHORT usLevel;
  USHORT id;
  USHORT afStyle;
  USHORT afAttribute;
  PCSZ pszText;
};

struct STRINGTABLEENTRY {
  USHORT id;
  PCSZ pszText;
};

// Adds resources to a module (NULLHANDLE: the program's own). A later entry with the same type
// and id replaces an earlier one. Any thread, before or after WinInitialize.
BOOL WinRegisterResources(HMODULE hmod, const RESOURCE* paResources, ULONG cResources);
// The registered entry of that type and id, or nullptr.
const RESOURCE* WinQueryResource(HMODULE hmod, ULONG idType, ULONG idName);

// ---------------------------------------------------------------------------------------------
// Painting.

inline constexpr ULONG SW_SCROLLCHILDREN = 0x0001;
inline constexpr ULONG SW_INVALIDATERGN = 0x0002;

inline constexpr LONG RGN_ERROR = 0;
inline constexpr LONG RGN_NULL = 1;
inline constexpr LONG RGN_RECT = 2;
inline constexpr LONG RGN_COMPLEX = 3;

// ---------------------------------------------------------------------------------------------
// Pointers, alarms, message retrieval options.

inline constexpr LONG SPTR_ARROW = 1;
inline constexpr LONG SPTR_TEXT = 2;
inline constexpr LONG SPTR_WAIT = 3;
inline constexpr LONG SPTR_SIZE = 4;
inline constexpr LONG SPTR_MOVE = 5;
inline constexpr LONG SPTR_ILLEGAL = 18;

inline constexpr ULONG WA_WARNING = 0;
inline constexpr ULONG WA_NOTE = 1;
inline constexpr ULONG WA_ERROR = 2;

inline constexpr ULONG PM_REMOVE = 0x0001;
inline constexpr ULONG PM_NOREMOVE = 0x0000;

// ---------------------------------------------------------------------------------------------
// Anchor block and message queue.

HAB WinInitialize(ULONG flOptions);
BOOL WinTerminate(HAB hab);
// The anchor block of the thread that owns `hwnd`; NULLHANDLE for a handle that is no window.
HAB WinQueryAnchorBlock(HWND hwnd);
// Makes the one queue of the process on the calling thread, which becomes the main thread. It
// also turns SIGTERM, SIGINT and SIGHUP into a posted WM_QUIT (a second such signal before the
// first is handled ends the process as the signal would).
HMQ WinCreateMsgQueue(HAB hab, LONG cmsg);
BOOL WinDestroyMsgQueue(HMQ hmq);

// Waits for the next message: posted messages and input in order; WM_TIMER (at most one pending
// per timer); WM_PAINT for a visible invalid window only when nothing else is queued. Returns FALSE
// for WM_QUIT; before that, the first time only, the client of the application's main window (the
// first frame made by WinCreateStdWindow) is sent WM_SAVEAPPLICATION. A nested loop (a modal
// dialog) that gets FALSE ends and posts WM_QUIT again, so that the loops around it end too.
BOOL WinGetMsg(HAB hab, QMSG* pqmsg, HWND hwndFilter, ULONG msgFilterFirst, ULONG msgFilterLast);
// Like WinGetMsg without waiting; TRUE when a message was there.
BOOL WinPeekMsg(HAB hab, QMSG* pqmsg, HWND hwndFilter, ULONG msgFilterFirst, ULONG msgFilterLast, ULONG fl);
MRESULT WinDispatchMsg(HAB hab, const QMSG* pqmsg);
// The time (as QMSG.time, in milliseconds) of the message last taken from the queue: for input,
// when it arrived, however long the program then took to come to it.
ULONG WinQueryMsgTime(HAB hab);
// Any thread. The message is queued for the window's procedure; the parameters are copied as they
// are, so they must not point at the posting thread's stack. hwnd NULLHANDLE queues a message for
// the loop itself (WM_QUIT).
BOOL WinPostMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
// Main thread: calls the window's procedure at once and returns its result.
MRESULT WinSendMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// ---------------------------------------------------------------------------------------------
// Windows.

BOOL WinRegisterClass(HAB hab, PCSZ pszClassName, PFNWP pfnWndProc, ULONG flStyle, ULONG cbWindowData);
// Makes a window of any registered class (the program's or the platform's). WM_CREATE runs inside
// the call; a TRUE answer to it destroys the window again and the call returns NULLHANDLE.
HWND WinCreateWindow(HWND hwndParent, PCSZ pszClass, PCSZ pszName, ULONG flStyle, LONG x, LONG y, LONG cx, LONG cy,
                     HWND hwndOwner, HWND hwndInsertBehind, ULONG id, PVOID pCtlData, PVOID pPresParams);
// Makes a frame with the controls of *pflCreateFlags and, when pszClientClass is given, its client
// (id FID_CLIENT, parent and owner the frame), whose WM_CREATE runs before the call returns. The
// frame stays hidden unless flStyle has WS_VISIBLE.
HWND WinCreateStdWindow(HWND hwndParent, ULONG flStyle, ULONG* pflCreateFlags, PCSZ pszClientClass, PCSZ pszTitle,
                        ULONG flClientStyle, HMODULE hmod, ULONG idResources, HWND* phwndClient);
// Sends WM_DESTROY to the window's children (and the top-level windows it owns), then to the
// window, then frees them all.
BOOL WinDestroyWindow(HWND hwnd);
// The default answers: WM_CLOSE posts WM_QUIT, WM_PAINT fills what is invalid with the window
// background, window parameters are the window's text, an unhandled WM_CHAR goes to the owner,
// everything else 0.
MRESULT WinDefWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
BOOL WinIsWindow(HAB hab, HWND hwnd);
HWND WinQueryWindow(HWND hwnd, LONG cmd);
HWND WinWindowFromID(HWND hwndParent, ULONG id);
BOOL WinSetWindowText(HWND hwnd, PCSZ pszText);
// Copies at most cchBufferMax - 1 bytes and a NUL; returns the bytes copied.
LONG WinQueryWindowText(HWND hwnd, LONG cchBufferMax, PCH pchBuffer);
LONG WinQueryWindowTextLength(HWND hwnd);
BOOL WinShowWindow(HWND hwnd, BOOL fShow);
// TRUE when the window and all its parents are shown.
BOOL WinIsWindowVisible(HWND hwnd);
BOOL WinEnableWindow(HWND hwnd, BOOL fEnable);
BOOL WinIsWindowEnabled(HWND hwnd);
BOOL WinSetFocus(HWND hwndDesktop, HWND hwndSetFocus);
HWND WinQueryFocus(HWND hwndDesktop);
HWND WinQueryActiveWindow(HWND hwndDesktop);
// Replaces the window's procedure; returns the one before, which the new one calls for what it
// does not handle.
PFNWP WinSubclassWindow(HWND hwnd, PFNWP pfnwp);
USHORT WinQueryWindowUShort(HWND hwnd, LONG index);
BOOL WinSetWindowUShort(HWND hwnd, LONG index, USHORT us);
ULONG WinQueryWindowULong(HWND hwnd, LONG index);
BOOL WinSetWindowULong(HWND hwnd, LONG index, ULONG ul);
// A pointer in the class's window data (sizeof(PVOID) bytes at index).
PVOID WinQueryWindowPtr(HWND hwnd, LONG index);
BOOL WinSetWindowPtr(HWND hwnd, LONG index, PVOID p);
// Positions include a frame's decorations as far as the desktop tells them.
BOOL WinQueryWindowPos(HWND hwnd, SWP* pswp);
BOOL WinSetWindowPos(HWND hwnd, HWND hwndInsertBehind, LONG x, LONG y, LONG cx, LONG cy, ULONG fl);
// The window's own rectangle: 0, 0, its width, its height.
BOOL WinQueryWindowRect(HWND hwnd, RECTL* prcl);
BOOL WinMapWindowPoints(HWND hwndFrom, HWND hwndTo, POINTL* pptl, LONG cwpt);
LONG WinQuerySysValue(HWND hwndDesktop, LONG iSysValue);

// ---------------------------------------------------------------------------------------------
// Timers: WM_TIMER is queued every dtTimeout ms, with at most one pending per timer. Starting a
// running timer again restarts it with the new period. Returns the timer id, 0 on failure.
ULONG WinStartTimer(HAB hab, HWND hwnd, ULONG idTimer, ULONG dtTimeout);
BOOL WinStopTimer(HAB hab, HWND hwnd, ULONG idTimer);

// ---------------------------------------------------------------------------------------------
// Resources in use.

// Copies string id of the module's string tables (cchMax - 1 bytes at most, and a NUL); returns the
// length copied, 0 when there is no such string.
LONG WinLoadString(HAB hab, HMODULE hmod, ULONG id, LONG cchMax, PSZ pchBuffer);
// A pop-up menu window (class WC_MENU, hidden) from menu template idMenu, owned by hwndOwner.
HWND WinLoadMenu(HWND hwndOwner, HMODULE hmod, ULONG idMenu);
// Shows a menu window as a pop-up at x, y of hwndParent. Returns at once; the choice arrives at
// the menu's owner as WM_COMMAND, and the menu window is destroyed once the menu is dismissed.
BOOL WinPopupMenu(HWND hwndParent, HWND hwndOwner, HWND hwndMenu, LONG x, LONG y, LONG idItem, ULONG fs);

// ---------------------------------------------------------------------------------------------
// Painting. Every window paints into a backing store of its own size; the screen shows copies of it.

BOOL WinInvalidateRect(HWND hwnd, const RECTL* prcl, BOOL fIncludeChildren);  // prcl nullptr: the whole window
BOOL WinValidateRect(HWND hwnd, const RECTL* prcl, BOOL fIncludeChildren);
// Sends WM_PAINT now when the window is visible and invalid.
BOOL WinUpdateWindow(HWND hwnd);
// The bounding rectangle of the invalid region; FALSE when nothing is invalid.
BOOL WinQueryUpdateRect(HWND hwnd, RECTL* prcl);
// A presentation space on the backing store clipped to the invalid region, which becomes valid;
// *prclPaint gets the region's bounding rectangle. hps must be NULLHANDLE.
HPS WinBeginPaint(HWND hwnd, HPS hps, RECTL* prclPaint);
BOOL WinEndPaint(HPS hps);
// A presentation space on the whole backing store; what is drawn reaches the screen at release.
HPS WinGetPS(HWND hwnd);
BOOL WinReleasePS(HPS hps);
// Moves the pixels of prclScroll (nullptr: the whole window) by dx, dy, clipped to prclClip, and,
// with SW_INVALIDATERGN, invalidates only what was uncovered; the invalid region moves with the
// pixels. *prclUpdate gets the uncovered area's bounding rectangle. hrgnUpdate is not supported
// and must be NULLHANDLE. Returns RGN_NULL, RGN_RECT or RGN_COMPLEX for the uncovered area,
// RGN_ERROR on failure.
LONG WinScrollWindow(HWND hwnd, LONG dx, LONG dy, const RECTL* prclScroll, const RECTL* prclClip, HRGN hrgnUpdate,
                     RECTL* prclUpdate, ULONG rgfsw);

// ---------------------------------------------------------------------------------------------
// Pointers and alarms.

HPOINTER WinQuerySysPointer(HWND hwndDesktop, LONG iptr, BOOL fCopy);
// Shows the pointer at once, also when the main thread blocks right after the call.
BOOL WinSetPointer(HWND hwndDesktop, HPOINTER hptr);
BOOL WinAlarm(HWND hwndDesktop, ULONG rgfType);

// ---------------------------------------------------------------------------------------------
// The clipboard: text in the process code page (UTF-8), given to the desktop's clipboard, or to its
// selection (the text a middle click pastes, where the desktop has one).
inline constexpr ULONG CLIPBRD_CLIPBOARD = 0;
inline constexpr ULONG CLIPBRD_SELECTION = 1;
// FALSE when the desktop has no such place (CLIPBRD_SELECTION on most but X11).
BOOL WinSetClipbrdText(HAB hab, ULONG place, const char* text, ULONG length);
// The text the place holds, whoever put it there: copies at most cbMax bytes and returns its whole
// length (0 for none).
ULONG WinQueryClipbrdText(HAB hab, ULONG place, char* buffer, ULONG cbMax);

// ---------------------------------------------------------------------------------------------
// Watching a file. Changes of the file named (written to, truncated) and of the name (the file
// replaced, renamed away or removed, and a file of that name made again) post `msg` to `hwnd`, mp1
// holding the FW_* kinds seen since the last post and mp2 the watch id. The system tells of the
// changes as they happen: nothing is polled.
inline constexpr ULONG FW_CHANGED = 0x0001;   // the file's bytes or size
inline constexpr ULONG FW_REPLACED = 0x0002;  // the name names another file now, or none
// The watch's id, 0 when the file cannot be watched.
ULONG WinStartFileWatch(HWND hwnd, PCSZ fileName, ULONG msg);
BOOL WinStopFileWatch(ULONG idWatch);

// ---------------------------------------------------------------------------------------------
// Code pages. Translates `length` bytes of code page cpSource into cpTarget (only 1208, UTF-8, as a
// target), as a presentation space shows them: the glyphs of the code page's control positions
// included, invalid UTF-8 as U+FFFD. Returns the bytes written, or -1 when a code page is not
// supported or the target does not hold the result (a single-byte code page needs at most three
// bytes per byte).
LONG WinCpTranslateBytes(HAB hab, ULONG cpSource, const char* source, LONG length, ULONG cpTarget, char* target,
                         LONG targetMax);
