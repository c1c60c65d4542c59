// Follow, as `tail -f` does: the file shown is watched; what is added appears, and the view that
// stood at the end stays there; a file truncated or replaced (a log rotated) is read again, which
// the title says until the next file is shown.
#include <cstdio>

#include "document.h"
#include "resources/resources.h"
#include "search/search.h"
#include "shell/client.h"
#include "shell/viewer.h"

namespace {

void StopWatch(Viewer& viewer) {
  Following& following = viewer.following;
  if (following.watch != 0) WinStopFileWatch(following.watch);
  following.watch = 0;
  following.pending = 0;
}

BOOL AtEnd(const Viewer& viewer) {
  const Viewport& viewport = viewer.viewport;
  return viewport.topRow >= viewport.maxTopRow ? TRUE : FALSE;
}

void GoToEnd(HWND hwnd) {
  Viewer& viewer = *ViewerOf(hwnd);
  const RowNumber visible = static_cast<RowNumber>(VisibleRows(viewer));
  const RowNumber rows = viewer.extent.rowCount;
  viewer.viewport.topRow = rows > visible ? rows - visible : 0;
  SyncScrollBars(viewer);
  WinInvalidateRect(hwnd, nullptr, FALSE);
}

// Read again from the name; the title says why, once.
void ReadAgain(HWND hwnd, USHORT why) {
  Viewer& viewer = *ViewerOf(hwnd);
  const BOOL atEnd = AtEnd(viewer);
  ReloadFile(hwnd);
  if (!viewer.shown.loaded) return;
  viewer.following.toEnd = atEnd;
  viewer.following.endTop = viewer.viewport.topRow;
  WinStartTimer(viewer.windows.hab, hwnd, ID_LOADTIMER, STREAM_TIMER_MS);
  char format[128], title[CCHMAXPATH + 160], named[CCHMAXPATH + 128];
  LoadStringById(why, format, sizeof format);
  std::snprintf(named, sizeof named, format, viewer.shown.path);
  std::snprintf(title, sizeof title, titleFormat, named);
  WinSetWindowText(viewer.windows.frame ? viewer.windows.frame : WinQueryWindow(hwnd, QW_PARENT), title);
}

BOOL NameExists(const Viewer& viewer) {
  FILESTATUS3L status{};
  return DosQueryPathInfo(viewer.shown.path, FIL_STANDARDL, &status, sizeof status) == NO_ERROR ? TRUE : FALSE;
}

}  // namespace

void FollowCommand(HWND hwnd) {
  Viewer& viewer = *ViewerOf(hwnd);
  Following& following = viewer.following;
  following.on = following.on ? FALSE : TRUE;
  ArmFollow(hwnd);
}

void ArmFollow(HWND hwnd) {
  Viewer& viewer = *ViewerOf(hwnd);
  StopWatch(viewer);
  Following& following = viewer.following;
  following.toEnd = FALSE;
  if (!following.on || !viewer.shown.loaded || viewer.shown.path[0] == '\0') return;
  following.watch = WinStartFileWatch(hwnd, viewer.shown.path, UM_FILECHANGED);
}

void OnFileChanged(HWND hwnd, MPARAM mp1) {
  Viewer& viewer = *ViewerOf(hwnd);
  Following& following = viewer.following;
  if (!following.on || following.watch == 0) return;
  following.pending |= LONGFROMMP(mp1);
  // A burst of writes is taken in one look.
  if (!following.timerRunning) {
    WinStartTimer(viewer.windows.hab, hwnd, ID_FOLLOWTIMER, FOLLOW_DELAY_MS);
    following.timerRunning = TRUE;
  }
}

void OnFollowTimer(HWND hwnd) {
  Viewer& viewer = *ViewerOf(hwnd);
  Following& following = viewer.following;
  // A wait for the loader or a search uses the document as it is: look again after them.
  if (DocumentWaitRunning() || viewer.search.InProgress()) return;
  WinStopTimer(viewer.windows.hab, hwnd, ID_FOLLOWTIMER);
  following.timerRunning = FALSE;
  const ULONG kinds = following.pending;
  following.pending = 0;
  if (!following.on || !viewer.shown.loaded) return;
  if (kinds & FW_REPLACED) {
    // Rotated away and not made again yet: the old rows stay until a file of the name comes.
    if (NameExists(viewer)) ReadAgain(hwnd, IDS_FOLLOWREPLACED);
    return;
  }
  const BOOL atEnd = AtEnd(viewer);
  const APIRET rc = viewer.document.Extend(nullptr);
  if (rc == ERROR_FILE_TRUNCATED) {
    ReadAgain(hwnd, IDS_FOLLOWTRUNCATED);
    return;
  }
  if (rc != NO_ERROR) return;
  if (atEnd && !following.toEnd) {
    following.toEnd = TRUE;
    following.endTop = viewer.viewport.topRow;
  }
  // What was added is read by the loader; the load timer shows it as it comes, and soon.
  QueryViewExtent(*viewer.rows, viewer.extent);
  if (!viewer.extent.loadFinished) WinStartTimer(viewer.windows.hab, hwnd, ID_LOADTIMER, STREAM_TIMER_MS);
  FollowLoaded(hwnd);
}

void FollowLoaded(HWND hwnd) {
  Viewer& viewer = *ViewerOf(hwnd);
  Following& following = viewer.following;
  if (!following.on) return;
  // The last row may have grown, and new rows may be in view.
  WinInvalidateRect(hwnd, nullptr, FALSE);
  if (!viewer.extent.loadFinished || !following.toEnd) return;
  following.toEnd = FALSE;
  // Moved away meanwhile: the view stays where it was taken.
  if (viewer.viewport.topRow == following.endTop) GoToEnd(hwnd);
}
