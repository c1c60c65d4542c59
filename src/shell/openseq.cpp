// The open sequence that every way of opening a file runs.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "document.h"
#include "history.h"
#include "open/choosefile.h"
#include "resources/resources.h"
#include "search/search.h"
#include "shell/client.h"
#include "shell/rowformat.h"
#include "shell/viewer.h"
#include "view/selection.h"

namespace {

// Before the document is replaced: the rows are cut as the settings say, and the hit counter, which
// reads the document, has stopped.
void PrepareOpen(Viewer& viewer) {
  viewer.document.SetNextRowFormat(RowFormatOf(viewer.settings));
  viewer.search.StopHitCount();
}

BOOL ResetViewAfterOpen(Viewer& viewer, APIRET rc, RowNumber lines, APIRET* error) {
  if (error != nullptr) *error = rc;
  if (rc != NO_ERROR) return FALSE;
  viewer.extent.rowCount = lines;
  viewer.extent.loadFinished = 0;
  viewer.viewport.leftOffset = 0;
  viewer.viewport.topRow = 0;
  viewer.hit.shown = 0;
  ClearSelection(viewer);
  viewer.shown.streamBytesSeen = 0;
  viewer.shown.streamRowsSeen = lines;
  viewer.shown.damageReported = FALSE;
  FollowByteOrderMark(viewer);
  return TRUE;
}

}  // namespace

void TakeHistoryHeadRecords(Viewer& viewer) {
  ULONG records = 0;
  ULONG fixedLength = 0;
  if (!QueryHistoryHeadRecords(&records, &fixedLength)) return;
  viewer.settings.records = static_cast<USHORT>(std::min<ULONG>(records, RECORDS_VARIABLE));
  viewer.settings.fixedLength = std::clamp(fixedLength, FIXED_LENGTH_MIN, FIXED_LENGTH_MAX);
}

BOOL OpenFileAndResetView(Viewer& viewer, const char* fileName, RowNumber requestedTop, APIRET* error) {
  // The store reads this much before the open returns; beyond it the loader follows.
  const RowNumber wanted = requestedTop + LINES_BEYOND_TOP;
  RowNumber lines = 0;
  PrepareOpen(viewer);
  const APIRET rc = viewer.document.Open(fileName, wanted, &lines);
  viewer.extent.stream = FALSE;  // whatever the outcome, a stream shown before is gone
  return ResetViewAfterOpen(viewer, rc, lines, error);
}

BOOL OpenStreamAndResetView(Viewer& viewer, int fd, APIRET* error) {
  RowNumber lines = 0;
  PrepareOpen(viewer);
  const APIRET rc = viewer.document.OpenStream(fd, LINES_BEYOND_TOP, &lines);
  viewer.extent.stream = rc == NO_ERROR ? TRUE : FALSE;
  viewer.shown.path[0] = '\0';
  return ResetViewAfterOpen(viewer, rc, lines, error);
}

namespace {

// Where a history entry's file was left.
struct HistoryPlace {
  std::uint64_t topRow;
  ULONG leftOffset;
  ULONG hexMode;
};

struct OpenerTraits {
  BOOL enablesPickAndPrevious;
  BOOL takesEntry;  // position, left offset and mode come from a history entry
  BOOL enablesFileInfo;
};

OpenerTraits TraitsOf(Opener opener) {
  switch (opener) {
    case Opener::Pick:
    case Opener::Previous:
      return {FALSE, TRUE, FALSE};
    case Opener::Open:
    case Opener::File:
    case Opener::Directory:
      break;
  }
  return {TRUE, FALSE, TRUE};
}

// The file dialog of command Open: a chosen directory brings the dialog back on that directory.
BOOL ChooseForOpen(HWND hwnd) {
  Viewer& viewer = *ViewerOf(hwnd);
  for (;;) {
    if (!ChooseFile(hwnd, openDialogTitle, "*", viewer.shown.path)) return FALSE;
    if (!IsDirectory(viewer.shown.path)) return TRUE;
    if (!AppendDirectoryPattern(viewer.shown.path)) {
      ShowNameTooLong(hwnd, viewer.shown.path);
      return FALSE;
    }
  }
}

// Fills filePath with the opener's name; FALSE when the opener was cancelled.
BOOL ObtainName(HWND hwnd, Opener opener, const char* name, HistoryPlace* entry) {
  Viewer& viewer = *ViewerOf(hwnd);
  switch (opener) {
    case Opener::Open:
      return ChooseForOpen(hwnd);
    case Opener::Pick:
    case Opener::Previous:
      TakeHistoryHeadRecords(viewer);
      PopHistory(viewer.shown.path, &entry->topRow, &entry->leftOffset, &entry->hexMode);
      return viewer.shown.path[0] != '\0';
    case Opener::File:
      if (std::strlen(name) >= CCHMAXPATH) {
        ShowNameTooLong(hwnd, name);
        return FALSE;
      }
      std::memcpy(viewer.shown.path, name, std::strlen(name) + 1);
      return TRUE;
    case Opener::Directory: {
      // With room for the pattern, so that a name too long for it is told as such.
      char pattern[2 * CCHMAXPATH];
      std::snprintf(pattern, sizeof pattern, "%s", name);
      if (std::strlen(name) >= CCHMAXPATH || !AppendDirectoryPattern(pattern)) {
        ShowNameTooLong(hwnd, name);
        return FALSE;
      }
      std::memcpy(viewer.shown.path, pattern, std::strlen(pattern) + 1);
      return ChooseFile(hwnd, openDialogTitle, "*", viewer.shown.path);
    }
  }
  return FALSE;
}

}  // namespace

void ShowDocument(HWND hwnd, HWND frame) {
  Viewer& viewer = *ViewerOf(hwnd);
  char title[CCHMAXPATH + 64];
  if (viewer.shown.loaded) {
    std::snprintf(title, sizeof title, titleFormat, viewer.shown.path);
    WinStartTimer(viewer.windows.hab, hwnd, ID_LOADTIMER, LOAD_TIMER_MS);
  } else if (viewer.extent.stream) {
    std::snprintf(title, sizeof title, titleFormat, standardInputName);
    WinStartTimer(viewer.windows.hab, hwnd, ID_LOADTIMER, STREAM_TIMER_MS);
  } else {
    std::snprintf(title, sizeof title, "%s", productTitle);
  }
  if (viewer.shown.loaded || viewer.extent.stream) AppendRowFormatToTitle(viewer, title, sizeof title);
  WinSetWindowText(frame, title);
  ArmFollow(hwnd);
}

void OpenAndShowFile(HWND hwnd, Opener opener, const char* name) {
  Viewer& viewer = *ViewerOf(hwnd);
  // A command queued before a search began is dispatched by the search's modal loops; the document
  // must not change under the search thread.
  if (viewer.search.InProgress()) return;
  OpenerTraits traits = TraitsOf(opener);
  HistoryPlace entry{0, 0, viewer.settings.hexMode};
  char previousPath[CCHMAXPATH];
  std::memcpy(previousPath, viewer.shown.path, sizeof previousPath);
  // The file shown so far keeps its own record setting in the history, whatever the next one takes.
  const ViewSettings shownRecords = viewer.settings;
  if (!ObtainName(hwnd, opener, name, &entry)) {
    std::memcpy(viewer.shown.path, previousPath, sizeof viewer.shown.path);
    return;
  }
  if (previousPath[0] != '\0') {
    if (PushHistory(previousPath, viewer.viewport.topRow, static_cast<ULONG>(viewer.viewport.leftOffset),
                    viewer.settings.hexMode))
      SetHistoryHeadRecords(shownRecords.records, shownRecords.fixedLength);
    if (traits.enablesPickAndPrevious) {
      SetMenuItemAttr(viewer.windows.menu, IDM_PICK, MIA_DISABLED, 0);
      SetMenuItemAttr(viewer.windows.menu, IDM_PREVIOUS, MIA_DISABLED, 0);
    }
  }
  ShowWaitPointer(TRUE);
  APIRET openError = NO_ERROR;
  viewer.shown.loaded =
      OpenFileAndResetView(viewer, viewer.shown.path, traits.takesEntry ? entry.topRow : 0, &openError);
  ShowWaitPointer(FALSE);
  if (traits.takesEntry) {
    viewer.viewport.topRow = entry.topRow;
    viewer.viewport.leftOffset = entry.leftOffset;
    viewer.settings.hexMode = entry.hexMode;
    viewer.document.SetHexMode(viewer.settings.hexMode);
  }
  if (viewer.shown.loaded && traits.enablesFileInfo)
    SetMenuItemAttr(viewer.windows.menu, IDM_FILEINFO, MIA_DISABLED, 0);
  ShowDocument(hwnd, viewer.windows.frame ? viewer.windows.frame : WinQueryWindow(hwnd, QW_PARENT));
  WinInvalidateRect(hwnd, nullptr, FALSE);
  // Said after the window shows that nothing is open, so the box stands over an empty view.
  if (!viewer.shown.loaded) ReportOpenFailure(hwnd, viewer.shown.path, openError, FALSE);
}

void ReloadFile(HWND hwnd) {
  Viewer& viewer = *ViewerOf(hwnd);
  if (viewer.search.InProgress()) return;
  // A stream cannot be read again, and with nothing shown there is nothing to read.
  if (viewer.shown.path[0] == '\0') {
    WinAlarm(HWND_DESKTOP, WA_WARNING);
    return;
  }
  const Viewport place = viewer.viewport;
  ShowWaitPointer(TRUE);
  APIRET openError = NO_ERROR;
  viewer.shown.loaded = OpenFileAndResetView(viewer, viewer.shown.path, place.topRow, &openError);
  ShowWaitPointer(FALSE);
  if (viewer.shown.loaded) {
    // As a file reopened from the history: the rows beyond what the open read are waited for, and a
    // file now shorter than the place shows its last page once the loader has counted it.
    viewer.viewport.topRow = place.topRow;
    viewer.viewport.leftOffset = place.leftOffset;
  }
  ShowDocument(hwnd, viewer.windows.frame ? viewer.windows.frame : WinQueryWindow(hwnd, QW_PARENT));
  WinInvalidateRect(hwnd, nullptr, FALSE);
  if (!viewer.shown.loaded) ReportOpenFailure(hwnd, viewer.shown.path, openError, FALSE);
}
