#include "appearance/fontchooser.h"

#include <algorithm>
#include <cstring>

FontDialogState fontDialogState;

namespace {

// The block as the chooser first sees it: the restored face preselected by name, or the system's
// general font at 10 points when no font was ever chosen.
void SetUpBlock(FontDialogState& state, const FATTRS& current) {
  FONTDLG& block = state.block;
  block = FONTDLG{};
  block.cbSize = sizeof(FONTDLG);
  block.pszTitle = "Select Font";
  block.pszPreview = "AaBbCc 1234";
  block.pfnDlgProc = TmFontDlgProc;
  block.pszFamilyname = state.familyName;
  block.usFamilyBufLen = sizeof state.familyName;
  const ULONG flags = FNTS_CENTER | FNTS_HELPBUTTON | FNTS_APPLYBUTTON | FNTS_RESETBUTTON;
  if (current.usRecordLength != 0) {
    // The face name may lack its terminator in a record written elsewhere; never read past it.
    const size_t length = strnlen(current.szFacename, sizeof current.szFacename);
    std::memset(state.familyName, 0, sizeof state.familyName);
    std::memcpy(state.familyName, current.szFacename, std::min(length, sizeof state.familyName - 1));
    block.fl = flags | FNTS_INITFROMFATTRS;
  } else {
    std::strcpy(state.familyName, "System Proportional");
    block.fl = flags;
    block.usWeight = FWEIGHT_NORMAL;
    block.usWidth = FWIDTH_NORMAL;
    block.fxPointSize = MAKEFIXED(10, 0);
    block.fAttrs.usCodePage = 437;
  }
}

}  // namespace

USHORT PointSizeForChoice(const FATTRS& attrs, FIXED pointSize) {
  if ((attrs.fsFontUse & FATTR_FONTUSE_OUTLINE) == 0) return 0;
  // Painting passes the size on as a signed 16-bit value; a size that cannot be carried there, or
  // a negative one, would turn into a wrong character box, so it is held at the ends of the range.
  const LONG tenths = static_cast<LONG>(FIXEDINT(pointSize)) * 10;
  return static_cast<USHORT>(std::clamp<LONG>(tenths, 0, 32767 / 10 * 10));
}

USHORT SelectFont(HWND hwnd, HPS hps, ViewSettings& settings) {
  FontDialogState& state = fontDialogState;
  if (!state.initialized) SetUpBlock(state, settings.fontAttrs);
  state.settings = &settings;
  state.savedAttrs = settings.fontAttrs;
  state.savedPointSize = settings.pointSize;
  state.applied = FALSE;
  state.block.hpsScreen = hps;
  state.block.clrFore = settings.foreColor;
  state.block.clrBack = settings.backColor;

  WinFontDlg(HWND_DESKTOP, hwnd, &state.block);
  state.settings = nullptr;

  if (state.block.lReturn == DID_OK) {
    state.initialized = TRUE;
    settings.fontAttrs = state.block.fAttrs;
    settings.pointSize = PointSizeForChoice(state.block.fAttrs, state.block.fxPointSize);
    return 1;
  }
  if (state.applied) {
    settings.fontAttrs = state.savedAttrs;
    settings.pointSize = state.savedPointSize;
    WinSendMsg(hwnd, UM_FONTCHANGED, MPVOID, MPVOID);
  }
  return 0;
}

MRESULT TmFontDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_INITDLG) {
    WinSetWindowUShort(hwnd, QWS_ID, ID_FONTDIALOG);  // the help tables find the chooser under it
  } else if (msg == WM_COMMAND && SHORT1FROMMP(mp1) == DID_APPLY_BUTTON && fontDialogState.settings != nullptr) {
    FontDialogState& state = fontDialogState;
    state.settings->fontAttrs = state.block.fAttrs;
    state.settings->pointSize = PointSizeForChoice(state.block.fAttrs, state.block.fxPointSize);
    state.applied = TRUE;
    WinSendMsg(WinQueryWindow(hwnd, QW_OWNER), UM_FONTCHANGED, MPVOID, MPVOID);
  }
  return WinDefFontDlgProc(hwnd, msg, mp1, mp2);
}

void ChooseViewFont(HWND hwnd, ViewSettings& settings) {
  HPS hps = WinGetPS(hwnd);
  USHORT chosen = SelectFont(hwnd, hps, settings);
  WinReleasePS(hps);
  if (chosen == 0) return;
  settings.fontInUse = TRUE;
  WinInvalidateRect(hwnd, nullptr, FALSE);
}
