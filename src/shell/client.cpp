#include "shell/client.h"

#include <utility>
#include <vector>

#include "appearance/fontchooser.h"
#include "document.h"
#include "help/help.h"
#include "history.h"
#include "open/drop.h"
#include "records.h"
#include "resources/resources.h"
#include "search/search.h"
#include "shell/mainwindow.h"
#include "shell/recordsdialog.h"
#include "shell/rowformat.h"
#include "shell/viewer.h"
#include "view/selection.h"

namespace {

// Input that the client drops while a wait for the document runs: scrolling, keys, opens; any of
// them would move or replace what is awaited.
BOOL IgnoredWhileWaiting(ULONG msg) {
  if (!DocumentWaitRunning()) return FALSE;
  switch (msg) {
    case WM_CHAR:
    case WM_VSCROLL:
    case WM_HSCROLL:
    case WM_BUTTON2DOWN:
    case WM_BUTTON1DOWN:
    case WM_BUTTON1DBLCLK:
    case WM_MOUSEMOVE:
    case UM_OPENFILE:
    case UM_OPENDIR:
    case DM_DROP:
      return TRUE;
    default:
      return FALSE;
  }
}

void OnSize(Viewer& viewer, MPARAM mp2) {
  viewer.viewport.clientWidth = SHORT1FROMMP(mp2);
  viewer.viewport.clientHeight = SHORT2FROMMP(mp2);
  if (!viewer.extent.loadFinished) QueryViewExtent(*viewer.rows, viewer.extent);
  SyncScrollBars(viewer);
}

// A stream's paints draw what has arrived and never wait for more, so the timer paints again when
// bytes came since its last look and the rows they reach (the last row seen, which may have grown,
// and any after it) can be on screen.
void ShowArrivedData(HWND hwnd) {
  Viewer& viewer = *ViewerOf(hwnd);
  ShownFile& shown = viewer.shown;
  const ByteOffset bytes = viewer.document.QueryBytesRead();
  if (bytes == shown.streamBytesSeen) return;
  const ULONG lastSeen = shown.streamRowsSeen == 0 ? 0 : shown.streamRowsSeen - 1;
  shown.streamBytesSeen = bytes;
  shown.streamRowsSeen = viewer.extent.rowCount;
  if (lastSeen <= viewer.viewport.topRow + static_cast<RowNumber>(VisibleRows(viewer)))
    WinInvalidateRect(hwnd, nullptr, FALSE);
}

void OnTimer(HWND hwnd, MPARAM mp1) {
  Viewer& viewer = *ViewerOf(hwnd);
  if (SHORT1FROMMP(mp1) == ID_FOLLOWTIMER) {
    OnFollowTimer(hwnd);
    return;
  }
  if (SHORT1FROMMP(mp1) != ID_LOADTIMER) return;
  ReportRecordDamage(hwnd);
  // A paint may have seen the end of loading first.
  if (viewer.extent.loadFinished) {
    WinStopTimer(viewer.windows.hab, hwnd, ID_LOADTIMER);
    FollowLoaded(hwnd);
    return;
  }
  QueryViewExtent(*viewer.rows, viewer.extent);
  SyncScrollBars(viewer);
  if (viewer.extent.loadFinished) FollowLoaded(hwnd);
  if (viewer.extent.stream) ShowArrivedData(hwnd);
}

void OnSaveApplication(HWND hwnd) {
  Viewer& viewer = *ViewerOf(hwnd);
  const ViewSettings& settings = viewer.settings;
  if (viewer.shown.path[0] != '\0' && PushHistory(viewer.shown.path, viewer.viewport.topRow,
                                                  static_cast<ULONG>(viewer.viewport.leftOffset), settings.hexMode))
    SetHistoryHeadRecords(settings.records, settings.fixedLength);
  SettingsRecord record;
  record.fontAttrs = settings.fontAttrs;
  record.pointSize = settings.pointSize;
  record.foreColor = settings.foreColor;
  record.backColor = settings.backColor;
  // A page a byte-order mark chose is the marked file's, not a choice for every file of the next run.
  record.codePage = ChosenCodePage(viewer);
  record.tabWidth = settings.tabWidth;
  record.hexMode = settings.hexMode;
  record.records = settings.records;
  record.fixedLength = settings.fixedLength;
  // One replacement of the profile holds every record, so that no moment of the save leaves a
  // profile with part of it.
  const ULONG options = settings.lineNumbers ? VIEWOPTION_LINENUMBERS : 0;
  if (!SaveSettingsAndFilelist(record, ProcessHistory(), QueryWindowPlacement(WinQueryWindow(hwnd, QW_PARENT)),
                               options))
    WinMessageBox(HWND_DESKTOP, hwnd, profileErrorText, productTitle, 0, MB_OK | MB_WARNING);
}

// Commands chosen while a wait runs (other than Exit, which ends it) run once the wait has ended,
// in order, so that a choice made under the clock pointer is neither lost nor in the wait's way.
std::vector<std::pair<MPARAM, MPARAM>> heldCommands;

bool HeldWhileWaiting(ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg != WM_COMMAND || SHORT1FROMMP(mp1) == IDM_EXIT || !DocumentWaitRunning()) return false;
  heldCommands.emplace_back(mp1, mp2);
  return true;
}

void RunHeldCommands(HWND hwnd) {
  for (const auto& [mp1, mp2] : std::exchange(heldCommands, {})) WinPostMsg(hwnd, WM_COMMAND, mp1, mp2);
}

}  // namespace

MRESULT ClientWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_CREATE) {
    // The window takes over the state made for it; it goes with the window.
    WinSetWindowPtr(hwnd, 0, TakeViewerBeingMade());
    if (ViewerOf(hwnd) == nullptr) return MRFROMSHORT(TRUE);
    return OnCreate(hwnd);
  }
  Viewer* state = ViewerOf(hwnd);
  if (state == nullptr) return WinDefWindowProc(hwnd, msg, mp1, mp2);
  Viewer& viewer = *state;
  if (HeldWhileWaiting(msg, mp1, mp2) || IgnoredWhileWaiting(msg)) return 0;
  switch (msg) {
    case WM_DESTROY:
      heldCommands.clear();
      if (viewer.following.watch != 0) WinStopFileWatch(viewer.following.watch);
      viewer.following = Following{};
      viewer.search.StopHitCount();
      viewer.document.Close();
      // The state goes with its window.
      WinSetWindowPtr(hwnd, 0, nullptr);
      delete &viewer;
      return 0;
    case WM_SIZE:
      OnSize(viewer, mp2);
      return 0;
    case WM_COMMAND:
      return OnCommand(hwnd, mp1, mp2);
    case WM_PAINT:
      OnPaint(hwnd, viewer);
      return 0;
    case WM_TIMER:
      OnTimer(hwnd, mp1);
      return 0;
    case WM_VSCROLL:
      return OnVScroll(hwnd, viewer, mp2);
    case WM_HSCROLL:
      return OnHScroll(hwnd, viewer, mp2);
    case WM_INITMENU:
      OnInitMenu(hwnd);
      return 0;
    case WM_SAVEAPPLICATION:
      OnSaveApplication(hwnd);
      return 0;
    case WM_BUTTON2DOWN:
      OnButton2Down(hwnd, mp1);
      return 0;
    case WM_CHAR:
      return OnChar(hwnd, viewer, msg, mp1, mp2);
    case WM_BUTTON1DOWN:
    case WM_BUTTON1UP:
    case WM_BUTTON1DBLCLK:
    case WM_MOUSEMOVE:
      return OnButton1(hwnd, viewer, msg, mp1, mp2);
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
    case UM_FILECHANGED:
      OnFileChanged(hwnd, mp1);
      return 0;
    case UM_WAITENDED:
      RunHeldCommands(hwnd);
      return 0;
    case UM_FONTCHANGED:
      viewer.settings.fontInUse = TRUE;
      WinInvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    default:
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}
