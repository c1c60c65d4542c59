/*
 * Handles the Help menu and the help manager's errors for the main window. SendHelpRequest turns
 * each of the four Help commands into one help-manager message and ignores any other command.
 * OnHelpError puts FormatHelpError's text in a warning box. AboutDlgProc runs the product
 * information dialog that ShowProductInformation opens modally.
 */
#include "help/help.h"

#include <cstdio>

#include "resources/resources.h"

void SendHelpRequest(HWND helpInstance, USHORT command) {
  ULONG request = 0;
  switch (command) {
    case IDM_HELPINDEX:
      request = HM_HELP_INDEX;
      break;
    case IDM_HELPGENERAL:
      request = HM_EXT_HELP;
      break;
    case IDM_HELPUSING:
      request = HM_DISPLAY_HELP;
      break;
    case IDM_HELPKEYS:
      request = HM_KEYS_HELP;
      break;
    default:
      return;
  }
  // Without a help instance the handle is null and the request goes nowhere.
  WinSendMsg(helpInstance, request, MPVOID, MPVOID);
}

void ShowProductInformation(HWND hwnd) {
  WinDlgBox(HWND_DESKTOP, hwnd, AboutDlgProc, NULLHANDLE, IDD_PRODUCTINFO, nullptr);
}

void FormatHelpError(ULONG code, char* buffer, std::size_t size) {
  // Only the missing-item code gets the fixed sentence. Every other code is printed in hex padded
  // to eight digits, e.g. 0x1001 shows as 0x00001001.
  if (code == HMERR_HELPITEM_NOT_FOUND)
    std::snprintf(buffer, size, "%s", kHelpNotAvailableText);
  else
    std::snprintf(buffer, size, kHelpErrorFormat, static_cast<unsigned>(code));
}

MRESULT OnHelpError(HWND hwnd, ULONG code) {
  // 128 bytes hold either text whole; snprintf cuts anything longer and still ends it with a NUL.
  char text[128];
  FormatHelpError(code, text, sizeof text);
  WinMessageBox(HWND_DESKTOP, hwnd, text, kHelpBoxTitle, 0, MB_OK | MB_WARNING);
  return 0;
}

MRESULT AboutDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_INITDLG:
      CenterDialog(hwnd);
      // Returns 0 because this procedure does not move the focus itself.
      return 0;
    case WM_COMMAND:
      if (SHORT1FROMMP(mp1) == DID_OK) {
        WinDismissDlg(hwnd, TRUE);
        return 0;
      }
      break;
    default:
      break;
  }
  return WinDefDlgProc(hwnd, msg, mp1, mp2);
}
