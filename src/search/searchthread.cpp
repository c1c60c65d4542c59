// One search pass: the "Searching ..." dialog, the thread it starts, and the join that ends the pass.
#include <algorithm>
#include <system_error>
#include <thread>

#include "document.h"
#include "resources/resources.h"
#include "search/search.h"

namespace {

// The store numbers rows in 16 bits: nothing past this row can be asked for.
constexpr ULONG kLastRow = 65535;
constexpr ULONG kRowWaitStepMs = 50;

// The top row when the pass began, as the thread may see it while the window scrolls.
std::atomic<RowNumber> startTopRow{0};
// Set when the window no longer waits for an answer (the pass ended without one, e.g. at quit).
std::atomic<BOOL> stopRequested{FALSE};
std::atomic<BOOL> reported{FALSE};

std::thread searchThread;

bool Stopped() { return searchResult.searchCancelled.load() || stopRequested.load(); }

void Report(HWND hwndDialog, BOOL found, ULONG row, USHORT column) {
  reported = TRUE;
  WinPostMsg(hwndDialog, UM_SEARCHDONE, MPFROMLONG(found), MPFROM2SHORT(static_cast<USHORT>(row), column));
}

// The first row to examine; false when a continuation would start past either end.
bool StartRow(ULONG* row) {
  if (searchRequest.fromTop) {
    *row = 0;
  } else if (searchResult.continueSearch) {
    const ULONG found = searchResult.foundRow;
    if (searchRequest.reverse ? found == 0 : found >= kLastRow) return false;
    *row = searchRequest.reverse ? found - 1 : found + 1;
  } else {
    *row = static_cast<ULONG>(std::min<RowNumber>(startTopRow, kLastRow));
  }
  return true;
}

// The match start in `line`, or nullptr. A regular-expression search whose expression failed to
// compile finds nothing.
const char* Match(const char* line) {
  if (searchRequest.useRegex) {
    Regex* regex = searchRequest.compiledRegex;
    return regex != nullptr && RegexExecute(regex, line, nullptr, nullptr) ? regex->matchStart : nullptr;
  }
  return searchRequest.caseSensitive ? FindTextExact(line, searchRequest.searchText)
                                     : FindTextNoCase(line, searchRequest.searchText);
}

void StartSearchThread(HWND hwndDialog) {
  try {
    searchThread = std::thread(SearchThread, hwndDialog);
  } catch (const std::system_error&) {
    // No thread, no answer: the pass ends as if cancelled, without a message.
    WinDismissDlg(hwndDialog, FALSE);
  }
}

// Joins the pass's thread; TRUE when it answered. A thread that has not answered is stopped first;
// it notices before its next row, so the wait lasts as long as the row it is fetching takes: at
// once for a loaded row, and for a row still being read as soon as the loader's step reaches it.
BOOL JoinSearchThread() {
  if (!searchThread.joinable()) return FALSE;
  stopRequested = TRUE;
  const BOOL answered = reported;
  if (!answered) ShowWaitPointer(TRUE);
  searchThread.join();
  if (!answered) ShowWaitPointer(FALSE);
  return reported;
}

void EndProgress(HWND hwnd, ULONG result, BOOL cancelled) {
  if (cancelled) searchResult.searchCancelled = TRUE;
  searchResult.continueSearch = FALSE;
  WinDismissDlg(hwnd, result);
}

}  // namespace

void PublishSearchView(RowNumber topRow) {
  startTopRow = topRow;
  stopRequested = FALSE;
  reported = FALSE;
}

void SearchThread(HWND hwndDialog) {
  ULONG row = 0;
  if (!StartRow(&row)) {
    Report(hwndDialog, FALSE, 0, 0);
    return;
  }
  const bool reverse = searchRequest.reverse;
  char line[SEARCH_LINE_LENGTH + 1];
  for (;;) {
    if (Stopped()) return;
    // A row still being read is waited for in short steps, so that a cancel is seen meanwhile.
    if (!WaitForReadyRows(row + 1, kRowWaitStepMs)) continue;
    USHORT length = 0;
    if (GetDisplayLine(static_cast<USHORT>(row), line, SEARCH_LINE_LENGTH, &length) != DOCUMENT_OK) {
      Report(hwndDialog, FALSE, 0, 0);
      return;
    }
    line[std::min(length, SEARCH_LINE_LENGTH)] = '\0';
    if (const char* at = Match(line)) {
      searchResult.foundRow = static_cast<USHORT>(row);
      searchResult.foundColumn = static_cast<USHORT>(at - line);
      Report(hwndDialog, TRUE, row, searchResult.foundColumn);
      return;
    }
    // Forward, rows still being read are waited for: the pass ends at the file's last row (whose
    // successor fails above) or the last row that can be numbered; it never wraps round to the top.
    if (reverse ? row == 0 : row >= kLastRow) {
      Report(hwndDialog, FALSE, 0, 0);
      return;
    }
    row = reverse ? row - 1 : row + 1;
  }
}

MRESULT SrchingDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_INITDLG:
      WinSetDlgItemText(hwnd, IDC_TARGET, searchRequest.searchText);
      searchResult.searchCancelled = FALSE;
      StartSearchThread(hwnd);
      CenterDialog(hwnd);
      return MRFROMLONG(FALSE);
    case UM_SEARCHDONE:
      EndProgress(hwnd, SHORT1FROMMP(mp1), FALSE);
      return 0;
    case WM_COMMAND:
      // Only Cancel ends this dialog: any other command would end it with a result that looks like a hit.
      if (SHORT1FROMMP(mp1) == DID_CANCEL) EndProgress(hwnd, FALSE, TRUE);
      return 0;
    case WM_CLOSE:
      EndProgress(hwnd, FALSE, TRUE);
      return 0;
    default:
      return WinDefDlgProc(hwnd, msg, mp1, mp2);
  }
}

PassOutcome RunSearchPass(HWND hwnd, View& view) {
  view.hit.shown = FALSE;
  PublishSearchView(view.viewport.topRow);
  const ULONG result = WinDlgBox(HWND_DESKTOP, hwnd, SrchingDlgProc, NULLHANDLE, IDD_SEARCHING, nullptr);
  const BOOL answered = JoinSearchThread();
  searchResult.continueSearch = FALSE;
  if (result == TRUE) return PassOutcome::Hit;
  return answered && !searchResult.searchCancelled ? PassOutcome::NotFound : PassOutcome::Cancelled;
}
