#include "appearance/tabsdialog.h"

#include "resources/resources.h"

namespace {

constexpr LONG FILTER_BUFFER_SIZE = 128;

// The width the open dialog edits (it is modal: one at a time), from its creation data.
USHORT* edited = nullptr;

bool IsDecimalDigit(char c) { return c >= '0' && c <= '9'; }

// Whatever reaches the field, typed or pasted, keeps only its digits; the user hears one beep for
// each change that had to be cut. Putting the digits back changes the field again, but then there
// is nothing left to remove.
void KeepDigitsOnly(HWND hwnd) {
  char text[FILTER_BUFFER_SIZE];
  const ULONG length = WinQueryDlgItemText(hwnd, IDC_TABWIDTH, FILTER_BUFFER_SIZE, text);
  ULONG write = 0;
  while (write < length && IsDecimalDigit(text[write])) ++write;
  if (write == length) return;
  for (ULONG read = write; read < length; ++read)
    if (IsDecimalDigit(text[read])) text[write++] = text[read];
  text[write] = '\0';
  WinAlarm(HWND_DESKTOP, WA_WARNING);
  WinSetDlgItemText(hwnd, IDC_TABWIDTH, text);
}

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
      KeepDigitsOnly(hwnd);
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
