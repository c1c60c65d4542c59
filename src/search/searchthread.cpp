// One search pass: the "Searching ..." dialog, the thread it starts, and the join that ends the pass.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "document.h"
#include "resources/resources.h"
#include "search/blocklines.h"
#include "search/needle.h"
#include "search/search.h"
#include "search/wholeline.h"

namespace {

constexpr ULONG kRowWaitStepMs = 50;
// The progress line is read from the pass a few times a second: often enough to see it move.
constexpr ULONG kProgressTimer = 1;
constexpr ULONG kProgressTickMs = 250;

USHORT Clamp16(std::uint64_t value) { return static_cast<USHORT>(std::min<std::uint64_t>(value, 0xFFFF)); }

// What a row looks like to a matcher, and where in it the hit is.
enum class RowOutcome { hit, none, gone };

// One pass, on the pass's thread: what it reads (the document, the request and the needle, which the
// window leaves alone while it runs), where it writes its hit, and the flags that cross threads.
class Pass {
 public:
  Pass(const Document& document, const SearchRequest& request, const Needle& needle, SearchResult& result,
       RowNumber startRow, const std::atomic<BOOL>& stopRequested, std::atomic<BOOL>& reported,
       std::atomic<std::uint64_t>& reached, HWND hwndDialog)
      : document_(document),
        request_(request),
        needle_(needle),
        result_(result),
        startRow_(startRow),
        stopRequested_(stopRequested),
        reported_(reported),
        reached_(reached),
        hwndDialog_(hwndDialog) {}

  void Run();

 private:
  bool Stopped() const { return result_.searchCancelled.load() || stopRequested_.load(); }
  std::function<bool()> StopCheck() const {
    return [this] { return Stopped(); };
  }

  void Report(BOOL found, RowNumber row, ByteOffset column) {
    reported_ = TRUE;
    WinPostMsg(hwndDialog_, UM_SEARCHDONE, MPFROMLONG(found), MPFROM2SHORT(Clamp16(row), Clamp16(column)));
  }

  void Found(RowNumber row, ByteOffset column, ByteOffset length, bool wrapped) {
    result_.foundRow = row;
    result_.foundColumn = column;
    result_.foundLength = length;
    result_.wrapped = wrapped ? TRUE : FALSE;
    Report(TRUE, row, column);
  }

  bool StartRow(RowNumber* row) const;
  bool LastRow(RowNumber* row) const;
  RowOutcome MatchHexRow(RowNumber row, ByteOffset* column);
  RowOutcome MatchTextPieces(RowNumber row, std::vector<char>& buffer, ByteOffset* column);
  const char* MatchRegexLines(char* bytes, size_t length, bool ebcdic, char** hitLine, RowNumber* before);
  RowOutcome MatchTextBlock(RowNumber row, bool ebcdic, std::vector<char>& block, RowNumber* rows, RowNumber* hitRow,
                            ByteOffset* column);
  RowOutcome MatchTextRegex(RowNumber row, LineBuffer& line, ByteOffset* column);
  RowOutcome MatchUtf16Row(RowNumber row, LineBuffer& line, std::string& text, ByteOffset* column);
  void SearchBytes(bool started, RowNumber row);

  const Document& document_;
  const SearchRequest& request_;
  const Needle& needle_;
  SearchResult& result_;
  const RowNumber startRow_;  // the document row at the view's top when the pass began
  const std::atomic<BOOL>& stopRequested_;
  std::atomic<BOOL>& reported_;
  // The row reached, for the progress dialog's timer to read: one store a row (or block), never a
  // message, so a fast pass cannot flood the dialog's queue.
  std::atomic<std::uint64_t>& reached_;
  const HWND hwndDialog_;
  size_t lastHitLength_ = 0;  // the length of the hit the last matcher found
};

// The first row to examine; false when a continuation would start before the first row.
bool Pass::StartRow(RowNumber* row) const {
  if (request_.fromTop) {
    *row = 0;
  } else if (result_.continueSearch) {
    const RowNumber found = result_.foundRow;
    if (request_.reverse && found == 0) return false;
    *row = request_.reverse ? found - 1 : found + 1;
  } else {
    *row = startRow_;
  }
  return true;
}

// The last row, where a reverse pass goes on once it has passed the first; false when there is none.
bool Pass::LastRow(RowNumber* row) const {
  RowNumber rows = 0;
  if (document_.QueryExtent(&rows, nullptr, nullptr) != DOCUMENT_OK || rows == 0) return false;
  *row = rows - 1;
  return true;
}

// A hex row: its text as shown.
RowOutcome Pass::MatchHexRow(RowNumber row, ByteOffset* column) {
  char text[HEX_ROW_LENGTH_MAX + 1];
  ULONG length = 0;
  if (document_.GetDisplayLine(row, text, HEX_ROW_LENGTH_MAX, &length, nullptr) != DOCUMENT_OK) return RowOutcome::gone;
  length = std::min(length, HEX_ROW_LENGTH_MAX);
  text[length] = '\0';
  const char* at = nullptr;
  if (request_.useRegex) {
    Regex* regex = request_.compiledRegex;
    at = regex != nullptr && RegexExecute(regex, text, nullptr, nullptr) ? regex->matchStart : nullptr;
    if (at != nullptr) lastHitLength_ = static_cast<size_t>(regex->matchEnd - regex->matchStart);
  } else {
    at = FindNeedle(needle_, text, length, &lastHitLength_);
  }
  if (at == nullptr) return RowOutcome::none;
  *column = static_cast<ByteOffset>(at - text);
  return RowOutcome::hit;
}

// A text line, plain text: piece after piece, each starting with the last textLength - 1 bytes of
// the one before, so that a hit across two pieces is whole in the second.
RowOutcome Pass::MatchTextPieces(RowNumber row, std::vector<char>& buffer, ByteOffset* column) {
  const size_t overlap = needle_.longest > 0 ? needle_.longest - 1 : 0;
  buffer.resize(SEARCH_PIECE_LENGTH + overlap);
  size_t carried = 0;
  ByteOffset from = 0;  // the line's byte at buffer[carried]
  for (;;) {
    ULONG length = 0;
    BOOL ends = FALSE;
    if (document_.ReadLinePiece(row, from, buffer.data() + carried, SEARCH_PIECE_LENGTH, &length, &ends) !=
        DOCUMENT_OK) {
      return RowOutcome::gone;
    }
    const size_t total = carried + length;
    const char* at = FindNeedle(needle_, buffer.data(), total, &lastHitLength_);
    if (at != nullptr) {
      *column = from - carried + static_cast<ByteOffset>(at - buffer.data());
      return RowOutcome::hit;
    }
    if (ends || length == 0 || Stopped()) return RowOutcome::none;
    const size_t keep = std::min(overlap, total);
    std::memmove(buffer.data(), buffer.data() + total - keep, keep);
    carried = keep;
    from += length;
  }
}

// A regular expression on each line of a block, each mapped first where the code page asks for it
// (in place: the block is read anew for the next). A line holding NUL bytes is tried part by part
// between them, as a line read alone is.
const char* Pass::MatchRegexLines(char* bytes, size_t length, bool ebcdic, char** hitLine, RowNumber* before) {
  Regex* regex = request_.compiledRegex;
  if (regex == nullptr) return nullptr;
  const char* const end = bytes + length;
  const char* nul = static_cast<const char*>(std::memchr(bytes, '\0', length));
  BlockLines lines(bytes, bytes + length, ebcdic);
  char* line = nullptr;
  char* lineEnd = nullptr;
  for (RowNumber row = 0; lines.Next(&line, &lineEnd); ++row) {
    bool holdsNul = nul != nullptr && nul < lineEnd;
    if (needle_.mapRows) {
      for (char* c = line; c < lineEnd; ++c) *c = static_cast<char>(needle_.rowMap[static_cast<unsigned char>(*c)]);
      // A NUL of the mapped line, as the row read alone would be tried.
      holdsNul = std::memchr(line, '\0', static_cast<size_t>(lineEnd - line)) != nullptr;
    }
    for (const char* part = line;;) {
      const char* partEnd =
          holdsNul ? static_cast<const char*>(std::memchr(part, '\0', static_cast<size_t>(lineEnd - part))) : nullptr;
      if (RegexExecuteSpan(regex, part, static_cast<size_t>((partEnd != nullptr ? partEnd : lineEnd) - part))) {
        *hitLine = line;
        *before = row;
        lastHitLength_ = static_cast<size_t>(regex->matchEnd - regex->matchStart);
        return regex->matchStart;
      }
      if (partEnd == nullptr) break;
      part = partEnd + 1;
    }
    if (nul != nullptr && nul < lineEnd) {
      nul = lineEnd < end
                ? static_cast<const char*>(std::memchr(lineEnd + 1, '\0', static_cast<size_t>(end - lineEnd - 1)))
                : nullptr;
    }
  }
  return nullptr;
}

// Forward through text, many short lines at once: a block of whole lines is read and searched in
// one pass. Plain text is looked for in the whole block, and a hit is placed by counting the line
// ends before it (the text holds no line end, so no hit spans two lines); a regular expression is
// tried line by line within the block. `rows` is how many rows the block held (0 when the first
// line alone does not fit: it is searched on its own).
RowOutcome Pass::MatchTextBlock(RowNumber row, bool ebcdic, std::vector<char>& block, RowNumber* rows,
                                RowNumber* hitRow, ByteOffset* column) {
  block.resize(SEARCH_BLOCK_LENGTH);
  ULONG length = 0;
  if (document_.ReadLines(row, block.data(), SEARCH_BLOCK_LENGTH, &length, rows) != DOCUMENT_OK)
    return RowOutcome::gone;
  char* const bytes = block.data();
  char* line = bytes;
  RowNumber before = 0;
  const char* at = nullptr;
  if (request_.useRegex) {
    at = MatchRegexLines(bytes, length, ebcdic, &line, &before);
  } else {
    at = FindNeedle(needle_, bytes, length, &lastHitLength_);
    if (at != nullptr) {
      // The hit's line is the first that does not end before it (none: the hit starts a line).
      char* const hit = bytes + (at - bytes);
      BlockLines lines(bytes, hit, ebcdic);
      line = hit;
      char* lineEnd = nullptr;
      for (char* next = nullptr; lines.Next(&next, &lineEnd); ++before) {
        if (lineEnd == hit) {
          line = next;
          break;
        }
      }
    }
  }
  if (at == nullptr) return RowOutcome::none;
  *hitRow = row + before;
  *column = static_cast<ByteOffset>(at - line);
  return RowOutcome::hit;
}

// A text line, regular expression: the whole line (up to REGEX_LINE_CAP) in memory, tried part by
// part between NUL bytes.
RowOutcome Pass::MatchTextRegex(RowNumber row, LineBuffer& line, ByteOffset* column) {
  if (!ReadWholeLine(document_, row, line, StopCheck())) return RowOutcome::gone;
  Regex* regex = request_.compiledRegex;
  if (regex == nullptr || line.bytes == nullptr) return RowOutcome::none;
  char* const text = line.bytes.get();
  if (needle_.mapRows)
    for (size_t i = 0; i < line.size; ++i)
      text[i] = static_cast<char>(needle_.rowMap[static_cast<unsigned char>(text[i])]);
  size_t start = 0, end = 0;
  if (!FindFirstHit(needle_, regex, text, line.size, &start, &end)) return RowOutcome::none;
  *column = start;
  lastHitLength_ = end - start;
  return RowOutcome::hit;
}

// A UTF-16 line: the whole line (up to REGEX_LINE_CAP) turned into UTF-8 and matched as such, the
// hit placed back on the line's units.
RowOutcome Pass::MatchUtf16Row(RowNumber row, LineBuffer& line, std::string& text, ByteOffset* column) {
  if (!ReadWholeLine(document_, row, line, StopCheck())) return RowOutcome::gone;
  if (line.bytes == nullptr) return RowOutcome::none;
  const char* const bytes = line.bytes.get();
  const size_t length = Utf16ToUtf8(bytes, line.size, needle_.bigEndian, text);
  size_t start = 0, end = 0;
  if (!FindFirstHit(needle_, request_.compiledRegex, text.data(), length, &start, &end)) return RowOutcome::none;
  *column = Utf16Place(bytes, line.size, needle_.bigEndian, start);
  lastHitLength_ = Utf16Place(bytes, line.size, needle_.bigEndian, end) - static_cast<size_t>(*column);
  return RowOutcome::hit;
}

// "Hex bytes": the bytes looked for in the document itself from the start row's first byte (its
// last, in reverse), wrapping round once when asked to.
void Pass::SearchBytes(bool started, RowNumber row) {
  const bool reverse = request_.reverse;
  const ByteOffset size = document_.QuerySize();
  const ByteOffset from = started ? row * HEX_ROW_BYTES + (reverse ? HEX_ROW_BYTES - 1 : 0) : 0;
  const std::function<bool()> stopped = StopCheck();
  ByteOffset hit = 0;
  bool wrapped = !started;  // a reverse continuation from the first row starts at the end
  BytesOutcome outcome = BytesOutcome::none;
  if (started)
    outcome = FindBytes(document_, needle_.bytes, from, reverse ? ByteOffset{0} : size, reverse, stopped, &hit);
  if (outcome == BytesOutcome::none && request_.wrap && (reverse ? from + 1 < size : from > 0)) {
    wrapped = true;
    outcome = reverse ? FindBytes(document_, needle_.bytes, size - 1, started ? from + 1 : 0, true, stopped, &hit)
                      : FindBytes(document_, needle_.bytes, 0, from, false, stopped, &hit);
  }
  if (outcome == BytesOutcome::stopped || Stopped()) return;
  if (outcome == BytesOutcome::none) {
    Report(FALSE, 0, 0);
    return;
  }
  result_.foundByte = hit;
  Found(hit / HEX_ROW_BYTES, HexDumpColumn(document_) + 3 * (hit % HEX_ROW_BYTES), needle_.bytes.size(), wrapped);
}

void Pass::Run() {
  RowNumber row = 0;
  if (needle_.kind == NeedleKind::Bytes) {
    const bool started = StartRow(&row);
    if (!started && !request_.wrap) {
      Report(FALSE, 0, 0);
      return;
    }
    SearchBytes(started, row);
    return;
  }
  const bool reverse = request_.reverse;
  bool wrapped = false;
  // Rows before (after, in reverse) this one are searched once the pass has wrapped round.
  long long start = 0;
  if (StartRow(&row)) {
    start = static_cast<long long>(row);
  } else if (request_.wrap && LastRow(&row)) {
    wrapped = true;
    start = -1;  // a reverse continuation from the first row: every row is still to come
  } else {
    Report(FALSE, 0, 0);
    return;
  }
  auto beyondStart = [&](RowNumber r) {
    return wrapped && (reverse ? static_cast<long long>(r) <= start : static_cast<long long>(r) >= start);
  };
  std::vector<char> pieces;
  LineBuffer line;
  std::string utf8;
  RowNumber ready = 0;  // rows known to be readable without waiting; they stay so
  // Forward through text, many lines at a time: plain text when it holds no line end.
  const bool ebcdic = document_.QueryRowFormat().ends == LineEnds::ebcdic;
  const bool blocks =
      !reverse && !document_.QueryHexMode() && !needle_.utf16 &&
      (request_.useRegex ||
       (!needle_.bytes.empty() && needle_.bytes.find_first_of(ebcdic ? std::string_view("\r\x15\x25")
                                                                     : std::string_view("\r\n")) == std::string::npos));
  for (;;) {
    if (Stopped()) return;
    reached_.store(static_cast<std::uint64_t>(row), std::memory_order_relaxed);
    if (beyondStart(row)) {
      Report(FALSE, 0, 0);
      return;
    }
    if (row >= ready) {
      // A row still being read is waited for in short steps, so that a cancel is seen meanwhile.
      if (!document_.WaitForReadyRows(row + 1, kRowWaitStepMs)) continue;
      ready = document_.QueryReadyRows();
    }
    ByteOffset column = 0;
    if (blocks) {
      RowNumber rows = 0;
      RowNumber hitRow = row;
      const RowOutcome found = MatchTextBlock(row, ebcdic, pieces, &rows, &hitRow, &column);
      if (Stopped()) return;
      if (found == RowOutcome::hit && !beyondStart(hitRow)) {
        Found(hitRow, column, lastHitLength_, wrapped);
        return;
      }
      if (found != RowOutcome::gone && rows > 0) {
        row += rows;
        continue;
      }
      // The row is gone, or its line alone is longer than a block: row by row below.
    }
    const RowOutcome outcome = document_.QueryHexMode() ? MatchHexRow(row, &column)
                               : needle_.utf16          ? MatchUtf16Row(row, line, utf8, &column)
                               : request_.useRegex      ? MatchTextRegex(row, line, &column)
                                                        : MatchTextPieces(row, pieces, &column);
    if (Stopped()) return;
    if (outcome == RowOutcome::hit) {
      Found(row, column, lastHitLength_, wrapped);
      return;
    }
    // Forward, rows still being read are waited for: the pass ends after the file's last row (whose
    // successor is gone), where it wraps round to the top when asked to, once.
    if (outcome == RowOutcome::gone || (reverse && row == 0)) {
      if (request_.wrap && !wrapped && (reverse ? LastRow(&row) : start > 0)) {
        wrapped = true;
        if (!reverse) row = 0;
        continue;
      }
      Report(FALSE, 0, 0);
      return;
    }
    row = reverse ? row - 1 : row + 1;
  }
}

// The progress line: the row the pass has reached, as the view numbers it, and how far into the
// file that row starts.
void ShowProgress(HWND hwnd, const Search& search) {
  const Document& document = search.Source();
  const RowNumber row = search.ReachedRow();
  const ByteOffset size = document.QuerySize();
  // A row not indexed yet is where the pass waits for the loader: the bytes read so far say where that
  // is, and asking for the row's own offset would wait for the loader here too.
  const ByteOffset offset = document.QueryHexMode()           ? ByteOffset{row * HEX_ROW_BYTES}
                            : row < document.QueryReadyRows() ? document.QueryRowOffset(row)
                                                              : document.QueryBytesRead();
  char text[80];
  const unsigned long long shown = static_cast<unsigned long long>(search.Rows().RowOf(row)) + 1;
  if (size > 0 && offset <= size)
    std::snprintf(text, sizeof text, "Row %llu (%u %%)", shown, static_cast<unsigned>(offset * 100 / size));
  else
    std::snprintf(text, sizeof text, "Row %llu", shown);
  WinSetDlgItemText(hwnd, IDC_SEARCHPROGRESS, text);
}

void EndProgress(HWND hwnd, Search& search, ULONG result, BOOL cancelled) {
  WinStopTimer(WinQueryAnchorBlock(hwnd), hwnd, kProgressTimer);
  if (cancelled) search.result.searchCancelled = TRUE;
  search.result.continueSearch = FALSE;
  WinDismissDlg(hwnd, result);
}

}  // namespace

NeedleProblem Search::PreparePass(RowNumber topRow, const CodePage& page) {
  startRow_ = rows_.DocumentRow(topRow);
  reachedRow_ = static_cast<std::uint64_t>(startRow_);
  stopRequested_ = FALSE;
  reported_ = FALSE;
  return PrepareNeedle(page, Source().QueryHexMode());
}

void Search::SearchThread(HWND hwndDialog) {
  Pass(Source(), request, needle, result, startRow_, stopRequested_, reported_, reachedRow_, hwndDialog).Run();
}

void Search::StartThread(HWND hwndDialog) {
  try {
    thread_ = std::thread([this, hwndDialog] { SearchThread(hwndDialog); });
  } catch (const std::system_error&) {
    // No thread, no answer: the pass ends as if cancelled, without a message.
    WinDismissDlg(hwndDialog, FALSE);
  }
}

// A thread that has not answered notices the stop before its next row, so the wait lasts as long as
// the row it is fetching takes: at once for a loaded row, and for a row still being read as soon as
// the loader's step reaches it.
BOOL Search::JoinThread() {
  if (!thread_.joinable()) return FALSE;
  stopRequested_ = TRUE;
  const BOOL answered = reported_;
  if (!answered) ShowWaitPointer(TRUE);
  thread_.join();
  if (!answered) ShowWaitPointer(FALSE);
  return reported_;
}

MRESULT SrchingDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_INITDLG: {
      Search& search = *static_cast<Search*>(PVOIDFROMMP(mp2));
      WinSetWindowPtr(hwnd, QWL_USER, &search);
      WinSetDlgItemText(hwnd, IDC_TARGET, search.request.searchText);
      search.result.searchCancelled = FALSE;
      ShowProgress(hwnd, search);
      WinStartTimer(WinQueryAnchorBlock(hwnd), hwnd, kProgressTimer, kProgressTickMs);
      search.StartThread(hwnd);
      CenterDialog(hwnd);
      return MRFROMLONG(FALSE);
    }
    case WM_TIMER:
      if (SHORT1FROMMP(mp1) != kProgressTimer) return WinDefDlgProc(hwnd, msg, mp1, mp2);
      ShowProgress(hwnd, DialogData<Search>(hwnd));
      return 0;
    case UM_SEARCHDONE:
      EndProgress(hwnd, DialogData<Search>(hwnd), SHORT1FROMMP(mp1), FALSE);
      return 0;
    case WM_COMMAND:
      // Only Cancel ends this dialog: any other command would end it with a result that looks like a hit.
      if (SHORT1FROMMP(mp1) == DID_CANCEL) EndProgress(hwnd, DialogData<Search>(hwnd), FALSE, TRUE);
      return 0;
    case WM_CLOSE:
      EndProgress(hwnd, DialogData<Search>(hwnd), FALSE, TRUE);
      return 0;
    default:
      return WinDefDlgProc(hwnd, msg, mp1, mp2);
  }
}

PassOutcome RunSearchPass(HWND hwnd, View& view, Search& search) {
  view.hit.shown = FALSE;
  search.StopHitCount();  // it reads the needle this pass replaces
  const CodePage& page = CodePageOf(view.settings.codePage);
  switch (search.PreparePass(view.viewport.topRow, page)) {
    case NeedleProblem::Unseen:
      ReportUnseen(hwnd, page);
      return PassOutcome::Cancelled;
    case NeedleProblem::BadHex:
      ReportBadHex(hwnd);
      return PassOutcome::Cancelled;
    default:
      break;
  }
  const ULONG result = WinDlgBox(HWND_DESKTOP, hwnd, SrchingDlgProc, NULLHANDLE, IDD_SEARCHING, &search);
  const BOOL answered = search.JoinThread();
  search.result.continueSearch = FALSE;
  if (result == TRUE) return PassOutcome::Hit;
  return answered && !search.result.searchCancelled ? PassOutcome::NotFound : PassOutcome::Cancelled;
}
