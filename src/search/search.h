// Searching the document: the request and its result, the three search dialogs, the search thread
// with its matchers and the window's two search commands. A hit is published to the view, which
// centres and lights it.
#pragma once

#include <platform.h>
#include <regexput.h>

#include <atomic>
#include <cstddef>
#include <string>
#include <vector>

#include "document.h"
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
inline constexpr ULONG IDD_FOUND = 5060;  // "Search Result"
inline constexpr USHORT IDC_FOUNDROW = 5061;
inline constexpr USHORT IDC_FOUNDCOLUMN = 5062;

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
// Only the main thread writes it, and never while a search thread runs.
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
  Regex* compiledRegex = nullptr;  // owned; replaced only by the next compile
  ULONG compiledFor = 0;           // which rows it was compiled for (code page, hex, bytes)
  USHORT codePage = 0;             // the view's when the dialog was opened
  HWND searchDialog = NULLHANDLE;  // owner of the regular-expression error box
};

// The last hit and the flags that steer the next search. foundRow and foundColumn are written by the
// search thread and read by the window only after that thread has been joined; the two flags cross
// threads while it runs and are therefore atomic.
struct SearchResult {
  RowNumber foundRow = 0;
  ByteOffset foundColumn = 0;  // offset in the row as fetched, tabs not expanded
  ByteOffset foundLength = 0;  // bytes of the hit
  ByteOffset foundByte = 0;    // a hex-bytes hit: the document offset of its first byte
  BOOL wrapped = FALSE;        // the hit lies beyond the file's end (start, in reverse) from where the pass began
  std::atomic<BOOL> searchCancelled{FALSE};
  std::atomic<BOOL> continueSearch{FALSE};  // start next to foundRow in the search direction
};

extern SearchRequest searchRequest;
extern SearchResult searchResult;

// Dialog procedures of dialogs 5000, 5050 and 5060 (the last takes a pointer to the 16-bit row
// height as creation data).
MRESULT SrchDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT SrchingDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT FoundDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// The texts searched for, most recent first: at most SEARCH_HISTORY_SIZE, kept in the user profile
// ("Searches"). Loaded at first use; LoadSearchHistory reads the profile again (as a new run does).
inline constexpr size_t SEARCH_HISTORY_SIZE = 20;
void LoadSearchHistory();
const std::vector<std::string>& SearchHistory();
// Puts a text at the front (once), drops the oldest past the limit, and writes the profile.
void RememberSearchText(const char* text);

// Makes RegexCompile's complaints about an expression appear over the search dialog; idempotent.
void InstallRegexErrorReport();

// Plain matchers on the `length` bytes of a row (any bytes, NUL included): the first occurrence of
// the `textLength` bytes of `text`, or nullptr. The exact one finds an empty text at the row's
// start; the other compares ASCII letters without regard to case, leaves every other byte as it is,
// and finds an empty text nowhere.
const char* FindTextExact(const char* line, size_t length, const char* text, size_t textLength);
const char* FindTextNoCase(const char* line, size_t length, const char* text, size_t textLength);

// Why what a pass looks for could not be made from the request: a character the code page lacks,
// an expression that does not compile, hex bytes that are no pairs of digits.
enum class NeedleProblem { None, Unseen, BadRegex, BadHex };

// Takes the row a search that is no continuation starts at, clears any stop request, and makes what
// the pass looks for from the request for rows shown in `codePage` (0: UTF-8); run before each pass
// starts its thread, which must not start after a problem other than BadRegex (which finds nothing).
NeedleProblem PublishSearchView(RowNumber topRow, USHORT codePage = 0);
// Searches row after row, every byte of each, as the request says and posts UM_SEARCHDONE to
// `hwndDialog` (mp1 1 and mp2 row low / column high, each clamped to 65,535, on a hit; 0 when
// nothing is found); posts nothing once cancelled. The full row and column are in searchResult.
void SearchThread(HWND hwndDialog);

// One search pass: clears the shown hit, runs the progress dialog with its thread, and joins the
// thread before anything else happens. Cancelled also covers a pass that never ran (no dialog) or
// was abandoned (the application ending under it).
enum class PassOutcome { Hit, NotFound, Cancelled };
PassOutcome RunSearchPass(HWND hwnd, View& view);

// "Hit k of n" for the hit just found: the rows with a hit counted in the background (plain text in
// text lines, hex bytes). StartHitCount begins a count (stopping one that runs); StopHitCount stops
// and joins it, and runs before every pass and whenever the document may change.
enum class HitCountState { Unknown, Counting, Known };
void StartHitCount(RowNumber foundRow);
void StopHitCount();
HitCountState QueryHitCount(RowNumber* k, RowNumber* n);

// Publishes the found row to the view: centred in the client and shown lit.
void ShowHit(HWND hwnd, View& view);

// Commands 9101 ("~Search ...") and 9102 ("~Next", F8) of the window `hwnd` showing `view`.
void SearchCommand(HWND hwnd, View& view);
void FindNextCommand(HWND hwnd, View& view);
// Command 9110 ("~Previous", Shift+F8): find-next in the other direction.
void FindPreviousCommand(HWND hwnd, View& view);
// Registers the templates of the three dialogs.
void RegisterSearchDialogs();
// TRUE while one of those commands runs its dialogs. A command queued before their first dialog
// opened is still dispatched by their modal loops; one that would open or release the document
// meanwhile should wait for this to turn FALSE.
BOOL SearchInProgress();
