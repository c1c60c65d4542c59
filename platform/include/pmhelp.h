// The help manager: a help instance that shows the panels of a help library in a help window of
// its own, finds the panel for F1 and for a dialog's Help button through the program's help
// tables, and answers the four standard requests of a Help menu.
//
// A help instance is a window: requests are messages sent to the handle WinCreateHelpInstance
// returns. It is associated with the program's main frame; from then on F1 (WM_HELP) in that frame,
// in a window it owns or in a dialog whose owner belongs to it finds its panel this way:
//   1. the window the request comes from is looked up in the help table by its window id, then
//      its owner's window, and so on, until one has an entry;
//   2. when that entry is the window's own, the focused control's id (or that of a window around
//      it, up to the dialog or frame) is looked up in the entry's subtable; an item whose panel is
//      0 counts as not listed;
//   3. otherwise, or when the item is not listed, the entry's extended-help panel is shown.
// A panel the library lacks reaches the application window (the associated frame's client) as
// HM_ERROR with HMERR_HELPITEM_NOT_FOUND; other failures arrive with the other HMERR_* codes.
//
// The help library is a text file in the help manager's panel format (help/README.md). A bare
// library name is looked for beside the executable, then in ../share/NAME/ next to the
// executable's directory and in each $XDG_DATA_DIRS/NAME/ (default /usr/local/share:/usr/share),
// NAME being the library name without its extension; a name with a "/" is used as it is.
//
// Everything here belongs to the main thread.
#pragma once

#include <cstdint>

#include "pmbase.h"
#include "pmdos.h"
#include "pmwin.h"

// ---------------------------------------------------------------------------------------------
// Help tables, as RT_HELPTABLE and RT_HELPSUBTABLE resources of the program (pmwin.h). The data
// is an array of 16-bit words and cItems counts the words.
//
// RT_HELPTABLE: per entry the window id, the subtable reference as two words (low word first: the
// subtable's resource id, then 0xFFFF) and the extended-help panel id; a window id 0 ends it.
//   {1, 1, 0xFFFF, 30002,  7000, 7000, 0xFFFF, 7000,  0}
// RT_HELPSUBTABLE: first the number of words per entry (at least 2), then per entry the item id
// and the panel id (further words of an entry are skipped); an item id 0 ends it.
//   {2,  1, 1,  2, 2,  0}

struct HELPTABLE;  // only ever given in resource form
using PHELPTABLE = const HELPTABLE*;

// The resource form of a help table reference: the table's resource id in the low word, 0xFFFF in
// the high word.
inline PHELPTABLE PHELPTABLEFROMID(USHORT id) {
  return reinterpret_cast<PHELPTABLE>(static_cast<std::uintptr_t>(0xFFFF0000u | id));
}

// ---------------------------------------------------------------------------------------------
// Creating the instance.

inline constexpr ULONG CMIC_HIDE_PANEL_ID = 0;
inline constexpr ULONG CMIC_SHOW_PANEL_ID = 1;  // the help window shows each panel's number

// The documented block is 44 bytes with 32-bit pointers; on this machine it is sizeof(HELPINIT).
// cb must be at least 44. Only the fields marked are read; the others must be 0.
struct HELPINIT {
  ULONG cb;
  ULONG ulReturnCode;           // out: NO_ERROR, or why the instance could not be made (HMERR_*)
  PCSZ pszTutorialName;         // unused
  PHELPTABLE phtHelpTable;      // read: the help table in resource form
  HMODULE hmodHelpTableModule;  // read: the module of the tables' resources (NULLHANDLE: the program)
  HMODULE hmodAccelActionBarModule;
  ULONG idAccelTable;
  ULONG idActionBar;
  PCSZ pszHelpWindowTitle;  // read: the help window's title
  ULONG fShowPanelId;       // read: CMIC_*
  PCSZ pszHelpLibraryName;  // read: the library
};

// Reads the help table and the library. NULLHANDLE, with the reason in ulReturnCode, when either
// cannot be had; the program then runs without help.
HWND WinCreateHelpInstance(HAB hab, HELPINIT* phinitHMInitStructure);
// Closes the help window and frees the instance.
BOOL WinDestroyHelpInstance(HWND hwndHelpInstance);
// Ties the instance to a frame (hwndApp NULLHANDLE unties it). FALSE for a handle that is not a
// help instance or a window.
BOOL WinAssociateHelpInstance(HWND hwndHelpInstance, HWND hwndApp);
// The instance associated with the window, its frame or the window its owner chain leads to.
HWND WinQueryHelpInstance(HWND hwndApp);

// ---------------------------------------------------------------------------------------------
// Requests: sent to the help instance. Each answers 0, or an HMERR_* code when it failed (the
// failure also reaches the application window as HM_ERROR).

inline constexpr ULONG HM_DISPLAY_HELP = 0x0222;    // mp1 low word: a panel id (0: "Using help"); mp2 HM_RESOURCEID
inline constexpr ULONG HM_EXT_HELP = 0x0223;        // the active window's extended-help panel
inline constexpr ULONG HM_HELP_CONTENTS = 0x0228;   // the library's contents
inline constexpr ULONG HM_HELP_INDEX = 0x022A;      // the library's index
inline constexpr ULONG HM_KEYS_HELP = 0x022C;       // asks the application window HM_QUERY_KEYS_HELP, shows that panel
inline constexpr ULONG HM_DISMISS_WINDOW = 0x0224;  // hides the help window

inline constexpr USHORT HM_RESOURCEID = 0;

// Sent by the help manager to the application window.
inline constexpr ULONG HM_ERROR = 0x022E;            // mp1 the HMERR_* code; answer 0
inline constexpr ULONG HM_QUERY_KEYS_HELP = 0x0230;  // answer the keys-help panel id (0: none)

// ---------------------------------------------------------------------------------------------
// Errors.

inline constexpr ULONG HMERR_NO_FRAME_WND_IN_CHAIN = 0x00001001;  // no window on the way has a help table entry
inline constexpr ULONG HMERR_INVALID_ASSOC_APP_WND = 0x00001002;  // association with something that is not a window
inline constexpr ULONG HMERR_INVALID_HELP_INSTANCE_HDL = 0x00001003;
inline constexpr ULONG HMERR_NO_KEYS_HELP = 0x00001004;        // HM_QUERY_KEYS_HELP answered 0
inline constexpr ULONG HMERR_INVALID_QUERY = 0x00001005;       // a request with parameters it does not take
inline constexpr ULONG HMERR_HELPITEM_NOT_FOUND = 0x0000100B;  // the panel is not in the library (4107)
inline constexpr ULONG HMERR_HELPSUBITEM_NOT_FOUND =
    0x0000100C;                                            // a subtable the help table names is missing or damaged
inline constexpr ULONG HMERR_INVALID_INIT = 0x00002001;    // HELPINIT missing or too short
inline constexpr ULONG HMERR_LOAD_HELPTABLE = 0x00002002;  // the help table is missing, damaged or not in resource form
inline constexpr ULONG HMERR_OPEN_LIB_FILE = 0x00002003;   // the library cannot be found or read
inline constexpr ULONG HMERR_INVALID_LIB_FILE = 0x00002004;  // the library is damaged
