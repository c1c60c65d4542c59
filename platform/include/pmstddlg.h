// The standard dialogs: choosing a file to open (WinFileDlg) and choosing a font (WinFontDlg).
//
// Both are modal dialogs of the platform run like WinDlgBox: a nested message loop, the owner's
// frame disabled meanwhile. A hook procedure (pfnDlgProc) gets every message of the dialog first,
// WM_INITDLG included (mp2: the FILEDLG or FONTDLG), and passes what it does not handle on to
// WinDefFileDlgProc / WinDefFontDlgProc. The dialog's window id starts as usDlgId and can be changed
// by the hook with WinSetWindowUShort(hwnd, QWS_ID, id). The result is left in lReturn: DID_OK,
// DID_CANCEL, or 0 when the dialog could not be made.
//
// Both parameter blocks have the sizes the program's documents give (328 and 168 bytes), which are
// also their sizeof on this machine; cbSize must be at least that size.
#pragma once

#include "pmbase.h"
#include "pmdlg.h"
#include "pmwin.h"

// ---------------------------------------------------------------------------------------------
// File dialog.

inline constexpr ULONG FDS_CENTER = 0x00000001;  // centred over the owner (else at x, y)
inline constexpr ULONG FDS_HELPBUTTON = 0x00000008;
inline constexpr ULONG FDS_OPEN_DIALOG = 0x00000100;  // the only kind there is: choose an existing name

// Controls of the file dialog (window ids inside it).
inline constexpr USHORT DID_FILENAME_TXT = 257;
inline constexpr USHORT DID_FILENAME_ED = 258;  // the name: a full name, a pattern, or a directory
inline constexpr USHORT DID_DIRECTORY_TXT = 259;
inline constexpr USHORT DID_DIRECTORY_LB = 260;  // ".." and the subdirectories of the current directory
inline constexpr USHORT DID_FILES_TXT = 261;
inline constexpr USHORT DID_FILES_LB = 262;  // the files of the current directory that match the filter
inline constexpr USHORT DID_PATH_TXT = 263;  // the current directory and filter
inline constexpr USHORT DID_HELP_PB = 264;

struct FILEDLG {
  ULONG cbSize;
  ULONG fl;          // FDS_*
  ULONG ulUser;      // free for the program
  LONG lReturn;      // DID_OK, DID_CANCEL, or 0 when the dialog failed
  LONG lSRC;         // why it failed: 0, or FDS_ERR_*
  PCSZ pszTitle;     // nullptr: "Open"
  PCSZ pszOKButton;  // nullptr: "OK"
  PFNWP pfnDlgProc;  // the hook, or nullptr
  HMODULE hMod;
  USHORT usDlgId;  // the dialog's window id to start with
  SHORT x;         // where the dialog was last (bottom left, desktop); the start place without FDS_CENTER
  SHORT y;
  // In: where to start: a full name (that file preselected in its directory), a pattern with "*" or
  // "?" (the filter, in the pattern's directory), or a directory followed by "/*". A relative name
  // starts from the current directory. Out: the chosen full name, which may name a directory.
  CHAR szFullFile[CCHMAXPATH];
  BYTE abReserved[10];
};
static_assert(sizeof(FILEDLG) == 328);

inline constexpr LONG FDS_ERR_PARAMETER = 1;  // cbSize too small
inline constexpr LONG FDS_ERR_WINDOW = 2;     // the owner is no window or the dialog could not be made

// Returns the dialog's (then destroyed) window handle when it ran, NULLHANDLE when it could not.
HWND WinFileDlg(HWND hwndParent, HWND hwndOwner, FILEDLG* pfild);
MRESULT WinDefFileDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// ---------------------------------------------------------------------------------------------
// Font dialog: families (fixed-pitch ones marked), styles and sizes of the installed fonts, with a
// preview of pszPreview in clrFore on clrBack. OK and Apply leave the choice in fAttrs,
// fxPointSize, usWeight, usWidth, flType and pszFamilyname; Apply reaches the hook as WM_COMMAND
// DID_APPLY_BUTTON after the block holds the current choice. Reset returns to what the dialog
// started with.

inline constexpr ULONG FNTS_CENTER = 0x00000001;
inline constexpr ULONG FNTS_HELPBUTTON = 0x00000008;
inline constexpr ULONG FNTS_APPLYBUTTON = 0x00000010;
inline constexpr ULONG FNTS_RESETBUTTON = 0x00000020;
inline constexpr ULONG FNTS_INITFROMFATTRS =
    0x00000080;  // start from fAttrs (and fxPointSize), else from the family name
inline constexpr ULONG FNTS_FIXEDWIDTHONLY = 0x00000400;
inline constexpr ULONG FNTS_PROPORTIONALONLY = 0x00000800;

// flType: the chosen style.
inline constexpr ULONG FTYPE_ITALIC = 0x0001;
inline constexpr ULONG FTYPE_BOLD = 0x0008;

inline constexpr USHORT FWEIGHT_LIGHT = 3;
inline constexpr USHORT FWEIGHT_NORMAL = 5;
inline constexpr USHORT FWEIGHT_BOLD = 7;
inline constexpr USHORT FWIDTH_NORMAL = 5;

// Controls of the font dialog.
inline constexpr USHORT DID_NAME = 300;     // list of families
inline constexpr USHORT DID_STYLE = 301;    // list of styles of the family
inline constexpr USHORT DID_SIZE = 302;     // entry field: the size in points
inline constexpr USHORT DID_SIZE_LB = 303;  // list of sizes
inline constexpr USHORT DID_SAMPLE = 304;   // the preview
inline constexpr USHORT DID_NAME_TXT = 305;
inline constexpr USHORT DID_STYLE_TXT = 306;
inline constexpr USHORT DID_SIZE_TXT = 307;
inline constexpr USHORT DID_SAMPLE_GB = 308;
inline constexpr USHORT DID_RESET_BUTTON = 310;
inline constexpr USHORT DID_APPLY_BUTTON = 311;
inline constexpr USHORT DID_HELP_BUTTON = 312;

struct FONTDLG {
  ULONG cbSize;
  HPS hpsScreen;    // the presentation space the font is for (may be NULLHANDLE)
  PCSZ pszTitle;    // nullptr: "Font"
  PCSZ pszPreview;  // nullptr: "abcdABCD"
  PFNWP pfnDlgProc;
  PSZ pszFamilyname;  // in: the family to preselect; out: the chosen family (usFamilyBufLen bytes)
  FIXED fxPointSize;  // in (with FNTS_INITFROMFATTRS or when not 0) and out: the size in points
  ULONG fl;           // FNTS_*
  ULONG flFlags;      // reserved, 0
  ULONG flType;       // out: FTYPE_*
  ULONG flStyle;      // reserved, 0
  COLOR clrFore;      // colour index of the preview's text
  COLOR clrBack;      // colour index of the preview's background
  ULONG ulUser;
  LONG lReturn;   // DID_OK, DID_CANCEL, or 0 when the dialog failed
  LONG lSRC;      // why it failed: 0, or FNTS_ERR_*
  FATTRS fAttrs;  // in with FNTS_INITFROMFATTRS, out: the chosen font (FATTR_FONTUSE_OUTLINE for scalable ones)
  SHORT sNominalPointSize;  // out: the size in tenths of a point
  USHORT usWeight;          // in and out: FWEIGHT_*
  USHORT usWidth;           // in and out: FWIDTH_*
  SHORT x;
  SHORT y;
  USHORT usDlgId;
  USHORT usFamilyBufLen;
  BYTE abReserved[18];
};
static_assert(sizeof(FONTDLG) == 168);

inline constexpr LONG FNTS_ERR_PARAMETER = 1;
inline constexpr LONG FNTS_ERR_WINDOW = 2;

HWND WinFontDlg(HWND hwndParent, HWND hwndOwner, FONTDLG* pfntd);
MRESULT WinDefFontDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
