#include "appearance/tabsdialog.h"

#include "resources/resources.h"

namespace {

// An empty field or a number beyond 16 bits cannot be converted; the width then stays as it was
// rather than becoming whatever a failed conversion leaves behind.
bool TakeTabWidth(HWND hwnd) {
  USHORT width = 0;
  if (WinQueryDlgItemShort(hwnd, IDC_TABWIDTH, &width, FALSE)) DialogData<USHORT>(hwnd) = width;
  return true;
}

}  // namespace

MRESULT TabsDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_INITDLG:
      KeepDialogData(hwnd, mp2);
      WinSetDlgItemShort(hwnd, IDC_TABWIDTH, DialogData<USHORT>(hwnd), FALSE);
      CenterDialog(hwnd);
      return 0;
    case WM_CONTROL:
      if (SHORT1FROMMP(mp1) != IDC_TABWIDTH || SHORT2FROMMP(mp1) != EN_CHANGE)
        return WinDefDlgProc(hwnd, msg, mp1, mp2);
      KeepDigitsOnly(hwnd, IDC_TABWIDTH);
      return 0;
    default:
      return EndOnOkOrCancel(hwnd, msg, mp1, mp2, TakeTabWidth);
  }
}

void ChooseTabWidth(HWND hwnd, ViewSettings& settings) {
  USHORT edited = settings.tabWidth;
  // A dialog that could not be made answers DID_ERROR, which must not count as Set.
  if (WinDlgBox(HWND_DESKTOP, hwnd, TabsDlgProc, NULLHANDLE, IDD_TABS, &edited) != TRUE) return;
  settings.tabWidth = edited;
  WinInvalidateRect(hwnd, nullptr, FALSE);
}
