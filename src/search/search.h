// Searching the rows of a window: one `Search` holds the request and its result, what a pass looks
// for, the pass's thread, the hit count and the texts searched for; the three search dialogs and the
// window's search commands work on the one they are given. A hit is published to the view, which
// centres and lights it.
#pragma once

#include <platform.h>
#include <regexput.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "codepage/codepage.h"
#include "document.h"
#include "rowset.h"
#include "search/needle.h"
#include "view/view.h"

// Posted by the search thread to the progress dialog with its answer.
inline constexpr ULONG UM_SEARCHDONE = WM_USER + 1;

// Dialog templates and their items.
inline constexpr ULONG IDD_SEARCH = 5000;  // "Text Search"
inline constexpr USHORT IDC_SEARCHTEXT = 5001;
inline constexpr USHORT IDC_FROMTOP = 5002;
inline constexpr USHORT IDC_CASESENSITIVE = 5003;
inline constexpr USHORT IDC_USEREGEX = 5004;
inline constexpr USHORT IDC_FORWARD = 5005;
inline constexpr USHORT IDC_REVERSE = 5006;
inline constexpr USHORT IDC_MATCHBYTES = 5150;
inline constexpr USHORT IDC_WRAP = 5151;
inline constexpr USHORT IDC_HEXBYTES = 5152;
inline constexpr USHORT IDC_FOUNDNOTE = 5153;  // result dialog: wrapped
inline constexpr USHORT IDC_HITCOUNT = 5154;   // result dialog: hit k of n
inline constexpr ULONG IDD_SEARCHING = 5050;   // "Searching ..."
inline constexpr USHORT IDC_TARGET = 5051;
inline constexpr USHORT IDC_SEARCHPROGRESS = 5052;  // the row reached, and how far into the file
inline constexpr ULONG IDD_FOUND = 5060;            // "Search Result"
inline constexpr USHORT IDC_FOUNDROW = 5061;
inline constexpr USHORT IDC_FOUNDCOLUMN = 5062;
inline constexpr USHORT IDC_FOUNDCOLUMNLABEL = 5063;  // "Column:", or in hex mode the offset's

// The longest search text with its NUL.
inline constexpr ULONG SEARCH_TEXT_SIZE = 1024;
// Plain text is looked for in pieces of a line this long (each after the last one's final
// characters, so that a hit across two pieces is found): a line of any length is searched whole.
inline constexpr ULONG SEARCH_PIECE_LENGTH = 64 * 1024;
// Forward, plain text without line ends is looked for in blocks of whole lines this long at a time
// (a longer line by pieces, as above).
inline constexpr ULONG SEARCH_BLOCK_LENGTH = 1024 * 1024;
// A regular expression is tried on a whole line held in memory, up to this many bytes: a longer
// line is searched in its first REGEX_LINE_CAP bytes.
inline constexpr ULONG REGEX_LINE_CAP = 64 * 1024 * 1024;

// What to look for; one for the whole run, filled in by the search dialog and reused by find-next.
// Only the window's thread writes it, and never while a pass's thread runs.
struct SearchRequest {
  char searchText[SEARCH_TEXT_SIZE] = {};
  BOOL fromTop = FALSE;  // start at row 0; applies to one search only
  BOOL caseSensitive = FALSE;
  BOOL useRegex = FALSE;
  BOOL reverse = FALSE;  // towards lower row numbers
  BOOL wrap = FALSE;     // past the last row (the first, in reverse) go on at the other end
  // Off: the text is what is seen, turned into the bytes of the display code page, and its letters
  // fold as that code page's do. On: the typed bytes themselves, ASCII letters folding.
  BOOL matchBytes = FALSE;
  BOOL hexBytes = FALSE;           // in hex mode: the text is bytes in hex digits, looked for across rows
  Regex* compiledRegex = nullptr;  // owned by the Search; replaced only by the next compile
  ULONG compiledFor = 0;           // which rows it was compiled for (code page, hex, bytes)
  HWND searchDialog = NULLHANDLE;  // owner of the regular-expression error box
  // The view's when the dialog was opened.
  const CodePage* codePage = &CodePageOf(kUtf8CodePage);
};

// The last hit and the flags that steer the next search. foundRow and foundColumn are written by the
// pass's thread and read by the window only after that thread has been joined; the two flags cross
// threads while it runs and are therefore atomic.
struct SearchResult {
  RowNumber foundRow = 0;      // the document's row (the view shows it as its rows' RowOf)
  ByteOffset foundColumn = 0;  // offset in the row as fetched, tabs not expanded
  ByteOffset foundLength = 0;  // bytes of the hit
  ByteOffset foundByte = 0;    // a hex-bytes hit: the document offset of its first byte
  BOOL wrapped = FALSE;        // the hit lies beyond the file's end (start, in reverse) from where the pass began
  std::atomic<BOOL> searchCancelled{FALSE};
  std::atomic<BOOL> continueSearch{FALSE};  // start next to foundRow in the search direction
};

// One search pass: clears the shown hit, runs the progress dialog with its thread, and joins the
// thread before anything else happens. Cancelled also covers a pass that never ran (no dialog) or
// was abandoned (the application ending under it).
enum class PassOutcome { Hit, NotFound, Cancelled };

// "Hit k of n" for the hit just found: unknown when the rows are not counted for this needle.
enum class HitCountState { Unknown, Counting, Known };

// The texts searched for, most recent first: at most this many, kept in the user profile ("Searches").
inline constexpr size_t SEARCH_HISTORY_SIZE = 20;

// The search of one window over `rows` (the rows it shows), reading their document. Owned by the
// window's state beside the document and the rows, which outlive it. Everything but the passes' and
// the hit count's own threads runs on the window's thread.
class Search {
 public:
  explicit Search(const RowSet& rows);
  // Stops a pass's thread and the hit count, joining both, and frees the expressions.
  ~Search();
  Search(const Search&) = delete;
  Search& operator=(const Search&) = delete;

  const RowSet& Rows() const { return rows_; }
  const Document& Source() const { return rows_.Source(); }

  SearchRequest request;
  SearchResult result;
  // What the pass that runs (or ran last) looks for: made by PreparePass before the pass starts its
  // thread, read by that thread, by the hit count and by the marks of the hit shown.
  Needle needle;

  // Takes the row a search that is no continuation starts at (`topRow`, a row of Rows()), clears any
  // stop request, and makes what the pass looks for from the request for rows shown in `page`; run
  // before each pass starts its thread, which must not start after a problem other than BadRegex
  // (which finds nothing).
  NeedleProblem PreparePass(RowNumber topRow, const CodePage& page = CodePageOf(kUtf8CodePage));
  // The pass's thread: searches row after row, every byte of each, as the request says and posts
  // UM_SEARCHDONE to `hwndDialog` (mp1 1 and mp2 row low / column high, each clamped to 65,535, on a
  // hit; 0 when nothing is found); posts nothing once cancelled. The full row and column are in
  // `result`. Tests and benchmarks run it on their own thread.
  void SearchThread(HWND hwndDialog);
  // Runs SearchThread on a thread of its own for the progress dialog `hwndDialog`; without a thread
  // the dialog ends at once, as if cancelled.
  void StartThread(HWND hwndDialog);
  // Joins the pass's thread; TRUE when it answered. A thread that has not answered is stopped first.
  BOOL JoinThread();
  // The document row the pass that runs has reached (its start row until it has begun); written by
  // the pass's thread, read by the progress dialog's timer.
  RowNumber ReachedRow() const { return RowNumber{reachedRow_.load(std::memory_order_relaxed)}; }

  // Makes `needle` from the request for rows shown in `page` and, in hex mode, hex rows. Compiles
  // the request's expression again when it was compiled for other rows.
  NeedleProblem PrepareNeedle(const CodePage& page, BOOL hexMode);
  // The request's text compiled as CompileForCodePage does, with the compiler's complaints shown
  // over the search dialog.
  Regex* CompileRequest(const CodePage& page, BOOL hexMode, bool* unseen);

  // "Hit k of n": the rows with a hit counted in the background (plain text in text lines, hex
  // bytes). StartHitCount begins a count for the hit in document row `foundRow` (stopping one that
  // runs); StopHitCount stops and joins it, and runs before every pass and whenever the document may
  // change.
  void StartHitCount(RowNumber foundRow);
  void StopHitCount();
  HitCountState QueryHitCount(RowNumber* k, RowNumber* n) const;

  // The texts searched for, most recent first, loaded from the profile at first use; LoadHistory
  // reads the profile again (as a new run does). RememberText puts a text at the front (once), drops
  // the oldest past the limit, and writes the profile.
  void LoadHistory();
  const std::vector<std::string>& History();
  void RememberText(const char* text);

  // TRUE while one of the search commands runs its dialogs. A command queued before their first
  // dialog opened is still dispatched by their modal loops; one that would open or release the
  // document meanwhile should wait for this to turn FALSE.
  BOOL InProgress() const { return inProgress_ ? TRUE : FALSE; }

 private:
  // Only the commands say that one runs.
  friend void SearchCommand(HWND hwnd, View& view, Search& search);
  friend void FindNextCommand(HWND hwnd, View& view, Search& search);
  friend void FindPreviousCommand(HWND hwnd, View& view, Search& search);

  const RowSet& rows_;

  // The pass's thread, the document row it starts at when it is no continuation (taken before the
  // thread starts), and the flags that cross to it: the window no longer waits for an answer; the
  // thread has posted one.
  std::thread thread_;
  RowNumber startRow_ = 0;
  std::atomic<BOOL> stopRequested_{FALSE};
  std::atomic<BOOL> reported_{FALSE};
  std::atomic<std::uint64_t> reachedRow_{0};

  // The hit count's thread, and what it counts with and into. hitRows_ and rowsBefore_ are written by
  // that thread and read once `counted_` says it is done; countRegex_ is compiled and freed on the
  // window's thread and run by the counter, since the window marks hits with the request's meanwhile.
  std::thread counter_;
  std::atomic<bool> stopCounting_{false};
  std::atomic<bool> counted_{false};
  std::atomic<bool> countable_{false};
  RowNumber hitRows_ = 0;
  RowNumber rowsBefore_ = 0;
  Regex* countRegex_ = nullptr;

  std::vector<std::string> history_;
  bool historyLoaded_ = false;

  bool inProgress_ = false;
};

// Dialog procedures of dialogs 5000, 5050 and 5060. Each is made with its Search as creation data
// (the result dialog with a FoundDialogData), and keeps the Search in its window words
// (DialogData<Search>).
MRESULT SrchDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT SrchingDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT FoundDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
// What the result dialog is made with: the search, and the view's row height, by which it is placed
// clear of the hit.
struct FoundDialogData {
  Search* search = nullptr;
  SHORT rowHeight = 0;
  const ViewSettings* settings = nullptr;  // how the rows are shown, by which the column is told
};

// Plain matchers on the `length` bytes of a row (any bytes, NUL included): the first occurrence of
// the `textLength` bytes of `text`, or nullptr. The exact one finds an empty text at the row's
// start; the other compares ASCII letters without regard to case, leaves every other byte as it is,
// and finds an empty text nowhere.
const char* FindTextExact(const char* line, size_t length, const char* text, size_t textLength);
const char* FindTextNoCase(const char* line, size_t length, const char* text, size_t textLength);

// One pass of `search` from the view `view` of window `hwnd`.
PassOutcome RunSearchPass(HWND hwnd, View& view, Search& search);

// Publishes the search's found row to the view: centred in the client and shown lit, with every other
// hit of the needle marked while it is painted (the marks read `search`, which outlives the hit).
void ShowHit(HWND hwnd, View& view, const Search& search);

// Commands 9101 ("~Search ...") and 9102 ("~Next", F8) of the window `hwnd` showing `view`, with its
// search. Command 9110 ("~Previous", Shift+F8): find-next in the other direction.
void SearchCommand(HWND hwnd, View& view, Search& search);
void FindNextCommand(HWND hwnd, View& view, Search& search);
void FindPreviousCommand(HWND hwnd, View& view, Search& search);
// Registers the templates of the three dialogs.
void RegisterSearchDialogs();
