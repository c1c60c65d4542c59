// The open sequence that every way of opening a file runs.
#include <cstdio>
#include <cstring>

#include "document.h"
#include "history.h"
#include "open/choosefile.h"
#include "resources/resources.h"
#include "search/search.h"
#include "shell/client.h"
#include "shell/globals.h"
#include "shell/viewstate.h"

namespace {

BOOL ResetViewAfterOpen(APIRET rc, ULONG lines, APIRET* error) {
  if (error != nullptr) *error = rc;
  if (rc != NO_ERROR) return FALSE;
  viewState.rowCount = lines;
  viewState.loadFinished = 0;
  viewState.leftOffset = 0;
  viewState.topRow = 0;
  viewState.hitShown = 0;
  viewState.streamBytesSeen = 0;
  viewState.streamRowsSeen = lines;
  return TRUE;
}

}  // namespace

BOOL OpenFileAndResetView(const char* fileName, LONG requestedTop, APIRET* error) {
  ULONG wanted = requestedTop < 0 ? LINES_BEYOND_TOP : static_cast<ULONG>(requestedTop) + LINES_BEYOND_TOP;
  ULONG lines = 0;
  const APIRET rc = OpenDocument(fileName, wanted, &lines);
  viewState.streamShown = FALSE;  // whatever the outcome, a stream shown before is gone
  return ResetViewAfterOpen(rc, lines, error);
}

BOOL OpenStreamAndResetView(int fd, APIRET* error) {
  ULONG lines = 0;
  const APIRET rc = OpenDocumentStream(fd, LINES_BEYOND_TOP, &lines);
  viewState.streamShown = rc == NO_ERROR ? TRUE : FALSE;
  viewState.filePath[0] = '\0';
  return ResetViewAfterOpen(rc, lines, error);
}

namespace {

// Where a history entry's file was left.
struct HistoryPlace {
  USHORT topRow;
  USHORT leftOffset;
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
  for (;;) {
    if (!ChooseFile(hwnd, openDialogTitle, "*", viewState.filePath)) return FALSE;
    if (!IsDirectory(viewState.filePath)) return TRUE;
    if (!AppendDirectoryPattern(viewState.filePath)) {
      ShowNameTooLong(hwnd, viewState.filePath);
      return FALSE;
    }
  }
}

// Fills filePath with the opener's name; FALSE when the opener was cancelled.
BOOL ObtainName(HWND hwnd, Opener opener, const char* name, HistoryPlace* entry) {
  switch (opener) {
    case Opener::Open:
      return ChooseForOpen(hwnd);
    case Opener::Pick:
    case Opener::Previous:
      PopHistory(viewState.filePath, &entry->topRow, &entry->leftOffset, &entry->hexMode);
      return viewState.filePath[0] != '\0';
    case Opener::File:
      if (std::strlen(name) >= CCHMAXPATH) {
        ShowNameTooLong(hwnd, name);
        return FALSE;
      }
      std::memcpy(viewState.filePath, name, std::strlen(name) + 1);
      return TRUE;
    case Opener::Directory: {
      std::snprintf(viewState.titleText, sizeof viewState.titleText, "%s", name);
      if (std::strlen(name) >= CCHMAXPATH || !AppendDirectoryPattern(viewState.titleText)) {
        ShowNameTooLong(hwnd, name);
        return FALSE;
      }
      std::memcpy(viewState.filePath, viewState.titleText, std::strlen(viewState.titleText) + 1);
      return ChooseFile(hwnd, openDialogTitle, "*", viewState.filePath);
    }
  }
  return FALSE;
}

}  // namespace

void OpenAndShowFile(HWND hwnd, Opener opener, const char* name) {
  // A command queued before a search began is dispatched by the search's modal loops; the document
  // must not change under the search thread.
  if (SearchInProgress()) return;
  OpenerTraits traits = TraitsOf(opener);
  HistoryPlace entry{0, 0, viewState.hexMode};
  std::memcpy(viewState.previousPath, viewState.filePath, sizeof viewState.previousPath);
  if (!ObtainName(hwnd, opener, name, &entry)) {
    std::memcpy(viewState.filePath, viewState.previousPath, sizeof viewState.filePath);
    return;
  }
  if (viewState.previousPath[0] != '\0') {
    PushHistory(viewState.previousPath, viewState.topRow, static_cast<USHORT>(viewState.leftOffset), viewState.hexMode);
    if (traits.enablesPickAndPrevious) {
      SetMenuItemAttr(viewState.hwndMenu, IDM_PICK, MIA_DISABLED, 0);
      SetMenuItemAttr(viewState.hwndMenu, IDM_PREVIOUS, MIA_DISABLED, 0);
    }
  }
  ShowWaitPointer(TRUE);
  APIRET openError = NO_ERROR;
  viewState.fileLoaded = OpenFileAndResetView(viewState.filePath, traits.takesEntry ? entry.topRow : -1, &openError);
  ShowWaitPointer(FALSE);
  if (traits.takesEntry) {
    viewState.topRow = entry.topRow;
    viewState.leftOffset = entry.leftOffset;
    viewState.hexMode = entry.hexMode;
    SetHexMode(viewState.hexMode);
  }
  if (viewState.fileLoaded) {
    std::snprintf(viewState.titleText, sizeof viewState.titleText, titleFormat, viewState.filePath);
    WinStartTimer(hab, hwnd, ID_LOADTIMER, LOAD_TIMER_MS);
    if (traits.enablesFileInfo) SetMenuItemAttr(viewState.hwndMenu, IDM_FILEINFO, MIA_DISABLED, 0);
  } else {
    std::snprintf(viewState.titleText, sizeof viewState.titleText, "%s", productTitle);
  }
  WinSetWindowText(hwndFrame ? hwndFrame : WinQueryWindow(hwnd, QW_PARENT), viewState.titleText);
  WinInvalidateRect(hwnd, nullptr, FALSE);
  // Said after the window shows that nothing is open, so the box stands over an empty view.
  if (!viewState.fileLoaded) ReportOpenFailure(hwnd, viewState.filePath, openError, FALSE);
}
