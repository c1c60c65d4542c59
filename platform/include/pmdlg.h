// Dialogs, controls and message boxes.
//
// A dialog is a top-level window made from a template (RT_DIALOG resource): its frame, size and
// controls in dialog units. Its procedure is the program's dialog procedure, which passes what it
// does not handle to WinDefDlgProc. WinDlgBox runs a dialog modally: its own WinGetMsg /
// WinDispatchMsg loop runs until WinDismissDlg, the owner's frame is disabled meanwhile, and every
// other window (timers, posted messages, painting) keeps being served by that loop.
//
// Controls are window classes like any other (WC_STATIC, WC_BUTTON, WC_ENTRYFIELD, WC_LISTBOX of
// pmwin.h): they are driven by the messages below, they tell their owner what happened with
// WM_CONTROL (mp1: id low word, notification code high word; mp2: the control's window) and push
// buttons send WM_COMMAND (mp1: id; mp2: CMDSRC_PUSHBUTTON low word, TRUE high word when the pointer
// pressed it). Any control can be subclassed with WinSubclassWindow.
//
// Dialog units follow the dialog font, the system's general font: one horizontal unit is a quarter
// of its average character width, one vertical unit an eighth of its height. Positions are from the
// bottom left, like every position of the platform.
//
// Everything here belongs to the main thread. Strings are UTF-8.
#pragma once

#include "pmbase.h"
#include "pmwin.h"

// ---------------------------------------------------------------------------------------------
// Standard dialog ids and results.

inline constexpr USHORT DID_OK = 1;
inline constexpr USHORT DID_CANCEL = 2;
inline constexpr USHORT DID_ERROR = 0xFFFF;  // WinDlgBox when the dialog could not be made

// ---------------------------------------------------------------------------------------------
// Static controls (WC_STATIC). The low byte of the style is the kind; DT_* flags place text.

inline constexpr ULONG SS_TEXT = 0x0001;
inline constexpr ULONG SS_GROUPBOX = 0x0002;
inline constexpr ULONG SS_ICON = 0x0003;  // the program's icon (RT_POINTER 1)

inline constexpr ULONG DT_LEFT = 0x0000;
inline constexpr ULONG DT_TOP = 0x0000;
inline constexpr ULONG DT_CENTER = 0x0100;
inline constexpr ULONG DT_RIGHT = 0x0200;
inline constexpr ULONG DT_VCENTER = 0x0400;
inline constexpr ULONG DT_BOTTOM = 0x0800;
inline constexpr ULONG DT_MNEMONIC = 0x2000;  // "~" marks the mnemonic (always so in dialogs)
inline constexpr ULONG DT_WORDBREAK = 0x4000;

// ---------------------------------------------------------------------------------------------
// Buttons (WC_BUTTON). The low byte of the style is the kind.

inline constexpr ULONG BS_PUSHBUTTON = 0x0000;
inline constexpr ULONG BS_CHECKBOX = 0x0001;  // a box that only the program ticks (BM_SETCHECK)
inline constexpr ULONG BS_AUTOCHECKBOX = 0x0002;
inline constexpr ULONG BS_RADIOBUTTON = 0x0003;
inline constexpr ULONG BS_AUTORADIOBUTTON = 0x0004;  // ticks itself and clears the others of its group
inline constexpr ULONG BS_HELP = 0x0100;             // a push button that sends WM_HELP instead of WM_COMMAND
inline constexpr ULONG BS_DEFAULT = 0x0400;          // the push button that Enter presses
inline constexpr ULONG BS_NOPOINTERFOCUS = 0x0800;   // a click does not move the focus to it

inline constexpr ULONG BM_CLICK = 0x0120;  // presses the button as a click would
inline constexpr ULONG BM_QUERYCHECKINDEX =
    0x0123;  // radio buttons: the checked button's place in the group, from 1; 0 for none
inline constexpr ULONG BM_QUERYCHECK = 0x0124;  // returns 1 when ticked, 0 when not
inline constexpr ULONG BM_SETCHECK = 0x0125;    // mp1 1 tick, 0 clear; returns the previous state
inline constexpr ULONG BM_SETDEFAULT = 0x0126;  // mp1 TRUE to make a push button the default one

inline constexpr USHORT BN_CLICKED = 1;  // check boxes and radio buttons, in WM_CONTROL
inline constexpr USHORT BN_DBLCLICKED = 2;

// ---------------------------------------------------------------------------------------------
// Entry fields (WC_ENTRYFIELD): one line of text, at most the text limit (32 characters unless the
// template's ENTRYFDATA or EM_SETTEXTLIMIT gives another). EN_CHANGE is sent after every change,
// whoever made it, the program's own WinSetWindowText / WinSetDlgItemText included.

inline constexpr ULONG ES_LEFT = 0x0000;
inline constexpr ULONG ES_CENTER = 0x0001;
inline constexpr ULONG ES_RIGHT = 0x0002;
inline constexpr ULONG ES_AUTOSCROLL = 0x0004;
inline constexpr ULONG ES_MARGIN = 0x0008;
inline constexpr ULONG ES_READONLY = 0x0020;
inline constexpr ULONG ES_UNREADABLE = 0x0080;  // a password field

inline constexpr ULONG EM_QUERYCHANGED = 0x0140;  // TRUE when the text changed since the last query
inline constexpr ULONG EM_QUERYSEL = 0x0141;      // returns first low, past-the-end high (characters)
inline constexpr ULONG EM_SETSEL = 0x0142;        // mp1 first low, past-the-end high
inline constexpr ULONG EM_SETTEXTLIMIT = 0x0143;  // mp1 the limit in characters; a longer text is cut
inline constexpr ULONG EM_QUERYTEXTLIMIT = 0x0144;
inline constexpr ULONG EM_SETREADONLY = 0x0145;  // mp1 TRUE read-only
inline constexpr ULONG EM_QUERYREADONLY = 0x0146;

inline constexpr USHORT EN_SETFOCUS = 0x0001;
inline constexpr USHORT EN_KILLFOCUS = 0x0002;
inline constexpr USHORT EN_CHANGE = 0x0004;

inline constexpr USHORT ENTRYFIELD_DEFAULT_LIMIT = 32;

// Control data of an entry field (DLGTEMPLATEITEM::pCtlData, or WinCreateWindow's pCtlData).
struct ENTRYFDATA {
  USHORT cb;            // sizeof(ENTRYFDATA)
  USHORT cchEditLimit;  // text limit in characters; 0 keeps the default
  USHORT ichMinSel;
  USHORT ichMaxSel;
};

// ---------------------------------------------------------------------------------------------
// Combination boxes (WC_COMBOBOX, drop-down): an entry field (its messages, notifications and
// ENTRYFDATA) with a list of texts below it to choose from; the list answers LM_INSERTITEM,
// LM_DELETEALL, LM_QUERYITEMCOUNT and LM_QUERYITEMTEXT. Choosing an item puts its text into the
// field. The list opens with its arrow or F4; Up and Down step through it in the field.
inline constexpr ULONG CBS_DROPDOWN = 0x0002;

// List boxes (WC_LISTBOX): single selection, items with a text and a handle each.

inline constexpr ULONG LS_HORZSCROLL = 0x0008;
// Without it, a list box in a dialog is made as tall as the whole rows that fit, keeping its top edge.
inline constexpr ULONG LS_NOADJUSTPOS = 0x0004;

inline constexpr ULONG LM_QUERYITEMCOUNT = 0x0160;
inline constexpr ULONG LM_INSERTITEM =
    0x0161;  // mp1 position or LIT_END / LIT_SORTASCENDING, mp2 text; returns the index or LIT_ERROR
inline constexpr ULONG LM_SETTOPINDEX = 0x0162;     // mp1 the index to show first
inline constexpr ULONG LM_DELETEITEM = 0x0163;      // mp1 index; returns the items left
inline constexpr ULONG LM_SELECTITEM = 0x0164;      // mp1 index (LIT_NONE: clear), mp2 TRUE select / FALSE deselect
inline constexpr ULONG LM_QUERYSELECTION = 0x0165;  // mp1 LIT_FIRST; returns the selected index or LIT_NONE
inline constexpr ULONG LM_SETITEMTEXT = 0x0166;     // mp1 index, mp2 text
inline constexpr ULONG LM_QUERYITEMTEXTLENGTH = 0x0167;  // mp1 index; returns bytes without the NUL, LIT_ERROR
inline constexpr ULONG LM_QUERYITEMTEXT = 0x0168;  // mp1 index low, buffer size high; mp2 buffer; returns bytes copied
inline constexpr ULONG LM_SETITEMHANDLE = 0x0169;  // mp1 index, mp2 the handle
inline constexpr ULONG LM_QUERYITEMHANDLE = 0x016A;  // mp1 index
inline constexpr ULONG LM_SEARCHSTRING =
    0x016B;  // mp1 LSS_* low, start index high (LIT_FIRST: from the top); mp2 text; returns the index or LIT_NONE
inline constexpr ULONG LM_QUERYTOPINDEX = 0x016D;
inline constexpr ULONG LM_DELETEALL = 0x016E;

inline constexpr SHORT LIT_CURSOR = -4;
inline constexpr SHORT LIT_ERROR = -3;
inline constexpr SHORT LIT_MEMERROR = -2;
inline constexpr SHORT LIT_NONE = -1;
inline constexpr SHORT LIT_FIRST = -1;
inline constexpr SHORT LIT_END = -1;
inline constexpr SHORT LIT_SORTASCENDING = -2;
inline constexpr SHORT LIT_SORTDESCENDING = -3;

// LM_SEARCHSTRING: without LSS_SUBSTRING or LSS_PREFIX the whole text must match. The search starts
// after the start index and wraps round to it.
inline constexpr USHORT LSS_SUBSTRING = 0x0001;
inline constexpr USHORT LSS_PREFIX = 0x0002;
inline constexpr USHORT LSS_CASESENSITIVE = 0x0004;

inline constexpr USHORT LN_SELECT = 1;  // the selection changed
inline constexpr USHORT LN_SETFOCUS = 2;
inline constexpr USHORT LN_KILLFOCUS = 3;
inline constexpr USHORT LN_SCROLL = 4;
inline constexpr USHORT LN_ENTER = 5;  // a double click on an item, or Enter in the list

// ---------------------------------------------------------------------------------------------
// Dialog templates: C++ tables registered as RT_DIALOG resources.
//
//   static const DLGTEMPLATEITEM tabsDialog[] = {
//     {WC_FRAME, "Set Tabs", FS_DLGBORDER, FCF_TITLEBAR | FCF_SYSMENU, 0, 0, 183, 49, 6000},
//     {WC_STATIC, "Tab Width:", SS_TEXT | DT_LEFT | WS_VISIBLE, 0, 8, 32, 53, 8, 0xFFFF},
//     {WC_ENTRYFIELD, "", ES_MARGIN | WS_TABSTOP | WS_VISIBLE, 0, 65, 32, 103, 8, 6001},
//     {WC_BUTTON, "Set", BS_PUSHBUTTON | BS_DEFAULT | WS_GROUP | WS_TABSTOP | WS_VISIBLE, 0, 28, 8, 38, 13, DID_OK},
//     ...};
//   {RT_DIALOG, 6000, tabsDialog, std::size(tabsDialog)}
//
// The first item is the dialog: class WC_FRAME, its title, its frame style (FS_DLGBORDER, and WS_*
// except WS_VISIBLE, which the modal loop sets), its frame controls (FCF_TITLEBAR, FCF_SYSMENU; none
// for a window without a title bar), its position relative to its owner and its interior size, and
// its window id. The controls follow in tab order, with their class, text ("~" before the mnemonic
// letter), style, position from the dialog's bottom left, size, id and control data. The platform
// keeps pointers to the tables, which must live for the whole run.
struct DLGTEMPLATEITEM {
  PCSZ pszClass;
  PCSZ pszText;
  ULONG flStyle;
  ULONG flCreateFlags;  // the dialog item only: FCF_*
  SHORT x;
  SHORT y;
  SHORT cx;
  SHORT cy;
  USHORT id;
  const void* pCtlData;  // e.g. ENTRYFDATA for an entry field; nullptr for none
};

// ---------------------------------------------------------------------------------------------
// Dialogs.

// Runs dialog idDlg of module hmod modally and returns what WinDismissDlg gave, DID_ERROR when
// the template or the dialog could not be made, or FALSE when the application quit meanwhile (the
// quit is posted again for the loops around). The dialog is made at its template position
// relative to the owner's origin (hwndParent is the desktop for every dialog of the program). It
// gets WM_INITDLG with mp1 the first tab-stop control and mp2 pCreateParams; a FALSE answer puts the
// focus on the first tab-stop control, TRUE means the procedure has set the focus itself.
ULONG WinDlgBox(HWND hwndParent, HWND hwndOwner, PFNWP pfnDlgProc, HMODULE hmod, ULONG idDlg, PVOID pCreateParams);
// Makes the dialog (WM_INITDLG included) without running it; it shows only with WS_VISIBLE in its
// template or WinShowWindow. NULLHANDLE on failure.
HWND WinLoadDlg(HWND hwndParent, HWND hwndOwner, PFNWP pfnDlgProc, HMODULE hmod, ULONG idDlg, PVOID pCreateParams);
// Shows a loaded dialog and runs its modal loop; returns the result. The dialog is not destroyed.
ULONG WinProcessDlg(HWND hwndDlg);
// Ends the dialog's modal loop with `result` and hides the dialog.
BOOL WinDismissDlg(HWND hwndDlg, ULONG result);
// The default dialog behaviour: WM_INITDLG answers FALSE; WM_CLOSE posts WM_COMMAND DID_CANCEL;
// WM_COMMAND DID_CANCEL (and DID_OK) end the dialog with that id; keys that the controls leave
// reach it as WM_CHAR: Enter presses the default push button (or the focused one), Esc posts
// DID_CANCEL, Tab and Shift+Tab move between tab stops, arrows move within a group, Alt+letter (or
// the letter alone from a button) presses or focuses the control with that mnemonic.
MRESULT WinDefDlgProc(HWND hwndDlg, ULONG msg, MPARAM mp1, MPARAM mp2);

MRESULT WinSendDlgItemMsg(HWND hwndDlg, ULONG idItem, ULONG msg, MPARAM mp1, MPARAM mp2);
// Copies at most cchBufferMax - 1 bytes and a NUL; returns the bytes copied (0 for an unknown item).
ULONG WinQueryDlgItemText(HWND hwndDlg, ULONG idItem, LONG cchBufferMax, PSZ pchBuffer);
BOOL WinSetDlgItemText(HWND hwndDlg, ULONG idItem, PCSZ pszText);
// Sets the item's text to the decimal value (signed or unsigned 16 bits).
BOOL WinSetDlgItemShort(HWND hwndDlg, ULONG idItem, USHORT usValue, BOOL fSigned);
// Reads the item's text as a decimal number into *pResult (a SHORT when fSigned, else a USHORT).
// FALSE, with *pResult left as it was, when the text is empty, not a number or out of range.
BOOL WinQueryDlgItemShort(HWND hwndDlg, ULONG idItem, PVOID pResult, BOOL fSigned);
// Converts dialog units of the dialog's font to pixels (fCalcWindowCoords TRUE) or back.
BOOL WinMapDlgPoints(HWND hwndDlg, POINTL* prgwptl, ULONG cwpt, BOOL fCalcWindowCoords);

// ---------------------------------------------------------------------------------------------
// Message boxes: a modal dialog with a text, an icon and buttons, run like WinDlgBox. Its buttons
// carry the MBID_* values as ids, so WM_COMMAND MBID_OK (etc.) sent to the box answers it.

inline constexpr ULONG MB_OK = 0x0000;
inline constexpr ULONG MB_OKCANCEL = 0x0001;
inline constexpr ULONG MB_RETRYCANCEL = 0x0002;
inline constexpr ULONG MB_ABORTRETRYIGNORE = 0x0003;
inline constexpr ULONG MB_YESNO = 0x0004;
inline constexpr ULONG MB_YESNOCANCEL = 0x0005;
inline constexpr ULONG MB_CANCEL = 0x0006;
inline constexpr ULONG MB_ENTER = 0x0007;

inline constexpr ULONG MB_NOICON = 0x0000;
inline constexpr ULONG MB_QUERY = 0x0010;
inline constexpr ULONG MB_WARNING = 0x0020;
inline constexpr ULONG MB_INFORMATION = 0x0030;
inline constexpr ULONG MB_ERROR = 0x0040;

inline constexpr ULONG MB_DEFBUTTON1 = 0x0000;
inline constexpr ULONG MB_DEFBUTTON2 = 0x0100;
inline constexpr ULONG MB_DEFBUTTON3 = 0x0200;
inline constexpr ULONG MB_HELP = 0x2000;  // adds a Help button that sends WM_HELP to the owner

inline constexpr USHORT MBID_OK = 1;
inline constexpr USHORT MBID_CANCEL = 2;
inline constexpr USHORT MBID_ABORT = 3;
inline constexpr USHORT MBID_RETRY = 4;
inline constexpr USHORT MBID_IGNORE = 5;
inline constexpr USHORT MBID_YES = 6;
inline constexpr USHORT MBID_NO = 7;
inline constexpr USHORT MBID_HELP = 8;
inline constexpr USHORT MBID_ENTER = 9;
inline constexpr USHORT MBID_ERROR = 0xFFFF;

// Shows the box modally, centred over the owner (or the screen), and returns the MBID_* of the
// button pressed; closing the box answers the Cancel-type button (MBID_CANCEL, or MBID_OK / MBID_NO
// / MBID_ENTER for boxes without one). MBID_ERROR when the box could not be made. idWindow becomes
// the box's window id.
ULONG WinMessageBox(HWND hwndParent, HWND hwndOwner, PCSZ pszText, PCSZ pszCaption, ULONG idWindow, ULONG flStyle);
