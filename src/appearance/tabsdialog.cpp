#include "appearance/tabsdialog.h"

#include "resources/resources.h"

namespace {

// The width the open dialog edits (it is modal: one at a time), from its creation data.
USHORT* edited = nullptr;

// An empty field or a number beyond 16 bits cannot be converted; the width then stays as it was
// rather than becoming whatever a failed conversion leaves behind.
void TakeTabWidth(HWND hwnd) {
  USHORT width = 0;
  if (WinQueryDlgItemShort(hwnd, IDC_TABWIDTH, &width, FALSE)) *edited = width;
}

}  // namespace

MRESULT TabsDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_INITDLG:
      edited = static_cast<USHORT*>(PVOIDFROMMP(mp2));
      WinSetDlgItemShort(hwnd, IDC_TABWIDTH, *edited, FALSE);
      CenterDialog(hwnd);
      return 0;
    case WM_CONTROL:
      if (SHORT1FROMMP(mp1) != IDC_TABWIDTH || SHORT2FROMMP(mp1) != EN_CHANGE)
        return WinDefDlgProc(hwnd, msg, mp1, mp2);
      KeepDigitsOnly(hwnd, IDC_TABWIDTH);
      return 0;
    case WM_COMMAND:
      switch (SHORT1FROMMP(mp1)) {
        case DID_OK:
          TakeTabWidth(hwnd);
          WinDismissDlg(hwnd, TRUE);
          return 0;
        case DID_CANCEL:
          WinDismissDlg(hwnd, FALSE);
          return 0;
        default:
          return WinDefDlgProc(hwnd, msg, mp1, mp2);
      }
    case WM_CLOSE:
      WinDismissDlg(hwnd, FALSE);
      return 0;
    default:
      return WinDefDlgProc(hwnd, msg, mp1, mp2);
  }
}

void ChooseTabWidth(HWND hwnd, ViewSettings& settings) {
  USHORT edited = settings.tabWidth;
  // A dialog that could not be made answers DID_ERROR, which must not count as Set.
  if (WinDlgBox(HWND_DESKTOP, hwnd, TabsDlgProc, NULLHANDLE, IDD_TABS, &edited) != TRUE) return;
  settings.tabWidth = edited;
  WinInvalidateRect(hwnd, nullptr, FALSE);
}
