#include "shell/client.h"

#include "document.h"
#include "help/help.h"
#include "history.h"
#include "open/drop.h"
#include "records.h"
#include "shell/globals.h"
#include "shell/viewstate.h"

namespace {

void OnSize(MPARAM mp2) {
  viewState.clientWidth = SHORT1FROMMP(mp2);
  viewState.clientHeight = SHORT2FROMMP(mp2);
  viewState.visibleRows = static_cast<USHORT>(VisibleRows());
  if (!viewState.loadFinished) QueryViewExtent();
  SyncScrollBars();
}

// A stream's paints draw what has arrived and never wait for more, so the timer paints again when
// bytes came since its last look and the rows they reach (the last row seen, which may have grown,
// and any after it) can be on screen.
void ShowArrivedData(HWND hwnd) {
  const ULONG bytes = QueryBytesRead();
  if (bytes == viewState.streamBytesSeen) return;
  const ULONG lastSeen = viewState.streamRowsSeen == 0 ? 0 : viewState.streamRowsSeen - 1;
  viewState.streamBytesSeen = bytes;
  viewState.streamRowsSeen = viewState.rowCount;
  if (lastSeen <= static_cast<ULONG>(viewState.topRow) + static_cast<ULONG>(VisibleRows()))
    WinInvalidateRect(hwnd, nullptr, FALSE);
}

void OnTimer(HWND hwnd, MPARAM mp1) {
  if (SHORT1FROMMP(mp1) != ID_LOADTIMER) return;
  if (viewState.loadFinished) {
    WinStopTimer(hab, hwnd, ID_LOADTIMER);
    return;
  }
  QueryViewExtent();
  SyncScrollBars();
  if (viewState.streamShown) ShowArrivedData(hwnd);
}

void OnSaveApplication(HWND hwnd) {
  if (viewState.filePath[0] != '\0')
    PushHistory(viewState.filePath, viewState.topRow, static_cast<USHORT>(viewState.leftOffset), viewState.hexMode);
  SettingsRecord record;
  record.fontAttrs = viewState.fontAttrs;
  record.pointSize = viewState.pointSize;
  record.foreColor = viewState.foreColor;
  record.backColor = viewState.backColor;
  record.codePage = viewState.codePage;
  record.tabWidth = viewState.tabWidth;
  record.hexMode = viewState.hexMode;
  // One replacement of the profile holds every record, so that no moment of the save leaves a
  // profile with part of it.
  if (!SaveSettingsAndFilelist(record, ProcessHistory(), QueryWindowPlacement(WinQueryWindow(hwnd, QW_PARENT))))
    WinMessageBox(HWND_DESKTOP, hwnd, profileErrorText, productTitle, 0, MB_OK | MB_WARNING);
}

}  // namespace

MRESULT ClientWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (IgnoredWhileWaiting(msg, mp1)) return 0;
  switch (msg) {
    case WM_CREATE:
      return OnCreate(hwnd);
    case WM_DESTROY:
      CloseDocument();
      return 0;
    case WM_SIZE:
      OnSize(mp2);
      return 0;
    case WM_COMMAND:
      return OnCommand(hwnd, mp1, mp2);
    case WM_PAINT:
      OnPaint(hwnd);
      return 0;
    case WM_TIMER:
      OnTimer(hwnd, mp1);
      return 0;
    case WM_VSCROLL:
      return OnVScroll(hwnd, mp2);
    case WM_HSCROLL:
      return OnHScroll(hwnd, mp2);
    case WM_INITMENU:
      OnInitMenu();
      return 0;
    case WM_SAVEAPPLICATION:
      OnSaveApplication(hwnd);
      return 0;
    case WM_BUTTON2DOWN:
      OnButton2Down(hwnd, mp1);
      return 0;
    case WM_CHAR:
      return OnChar(hwnd, msg, mp1, mp2);
    case UM_OPENFILE:
      OpenAndShowFile(hwnd, Opener::File, static_cast<const char*>(PVOIDFROMMP(mp1)));
      return 0;
    case UM_OPENDIR:
      OpenAndShowFile(hwnd, Opener::Directory, static_cast<const char*>(PVOIDFROMMP(mp1)));
      return 0;
    case DM_DRAGLEAVE:
      return 0;
    case DM_DRAGOVER:
      return DragOverFiles(static_cast<PDRAGINFO>(PVOIDFROMMP(mp1)), FALSE);
    case DM_DROP:
      return DropFiles(hwnd, static_cast<PDRAGINFO>(PVOIDFROMMP(mp1)));
    case HM_QUERY_KEYS_HELP:
      return MRFROMSHORT(PANEL_KEYSHELP);
    case HM_ERROR:
      return OnHelpError(hwnd, LONGFROMMP(mp1));
    case UM_FONTCHANGED:
      viewState.fontInUse = TRUE;
      WinInvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    default:
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}
