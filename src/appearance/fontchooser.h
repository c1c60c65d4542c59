// The view's font: the platform's font chooser with Apply, and the command that runs it.
#pragma once

#include <platform.h>

#include "view/view.h"

inline constexpr USHORT ID_FONTDIALOG = 1000;  // the chooser's window id while it is open
// Sent to the chooser's owner when Apply (or Cancel after Apply) changed the settings' font.
inline constexpr ULONG UM_FONTCHANGED = WM_USER + 12;

// The chooser's parameter block and what one opening needs to undo its Apply presses. One
// instance lives for the whole run and is never stored.
struct FontDialogState {
  FONTDLG block{};
  BOOL initialized = FALSE;  // set at the first OK; until then the block is set up at each opening
  BOOL applied = FALSE;      // Apply was pressed during the current opening
  char familyName[33] = {};
  ViewSettings* settings = nullptr;  // what the current opening edits
  FATTRS savedAttrs{};               // the settings' font when the chooser opened
  USHORT savedPointSize = 0;
};

extern FontDialogState fontDialogState;

// Tenths of a point for a chosen font: whole points × 10 for an outline font (the fraction is
// dropped), 0 for a bitmap font, which is drawn at its own size.
USHORT PointSizeForChoice(const FATTRS& attrs, FIXED pointSize);

// Runs the chooser over `hwnd`; the settings' font changes on OK and on Apply, and goes back to the
// font of the moment the chooser opened on Cancel after Apply. Non-zero after OK.
USHORT SelectFont(HWND hwnd, HPS hps, ViewSettings& settings);
MRESULT TmFontDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// The font command of the window `hwnd` showing with `settings`.
void ChooseViewFont(HWND hwnd, ViewSettings& settings);
