// What the main window shows and how, in parts that each have one writer: the user's settings
// (start-up, the Options commands and dialogs), the font cell and the extent (the view itself, from
// painting and from the document), the viewport (scrolling, opening, the search's hit) and the hit
// (published by the search, drawn by the view).
#pragma once

#include <platform.h>

#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "codepage/codepage.h"
#include "rowset.h"

// The choices kept in the profile.
struct ViewSettings {
  ULONG hexMode = 0;
  USHORT tabWidth = 8;
  // The number the profile keeps and the menus check; CodePageOf tells the rest.
  USHORT codePage = kUtf8CodePage;
  LONG foreColor = 15;  // CLR_PALEGRAY
  LONG backColor = -1;  // CLR_BLACK
  FATTRS fontAttrs = {};
  BOOL fontInUse = FALSE;
  USHORT pointSize = 10;
  // Options > Records: rows cut by line ends (RECORDS_LINE_ENDS), in fixed records of fixedLength
  // bytes, or in variable records with descriptors; the last choice, and each file's in the history.
  USHORT records = 0;
  ULONG fixedLength = 80;
  BOOL lineNumbers = FALSE;  // text rows numbered in a margin on the left
  BOOL markHits = TRUE;      // every hit on screen marked, beside the one found
};
inline constexpr USHORT RECORDS_LINE_ENDS = 0;
inline constexpr USHORT RECORDS_FIXED = 1;
inline constexpr USHORT RECORDS_VARIABLE = 2;

// The character cell of the view's font, measured at start and by every paint.
struct FontCell {
  SHORT lineHeight = 0;
  SHORT cellWidth = 0;  // the widest character's advance
  SHORT aveCharWidth = 0;
  SHORT emIncrement = 0;
};

// The document's extent as the window last asked for it. A stream's rows may never come, so the
// view never waits for them.
struct Extent {
  RowNumber rowCount = 0;
  ULONG longestLine = 0;  // characters, tabs expanded as far as painting has seen
  ULONG loadFinished = 0;
  BOOL stream = FALSE;
};

// Where the view stands and how much the client shows.
struct Viewport {
  RowNumber topRow = 0;
  LONG leftOffset = 0;  // pixels
  RowNumber maxTopRow = 0;
  LONG maxLeftOffset = 0;
  LONG clientWidth = 0;
  LONG clientHeight = 0;
};

// A stretch of a row to mark while a hit is shown: bytes [start, end) of the row as fetched (tabs
// not expanded); lit is the hit found, the others are the further hits on screen.
struct HitMark {
  size_t start = 0;
  size_t end = 0;
  BOOL lit = FALSE;
};
// Appends, in order and apart, the marks of one row: the lit hit when it lies in that row and, with
// `every`, the row's other hits. `cut`: the row shows only the start of a longer line.
using HitMarker = std::function<void(RowNumber row, const char* text, size_t length, BOOL cut, BOOL every,
                                     std::vector<HitMark>& marks)>;

// The search's hit, lit while shown.
struct Hit {
  BOOL shown = FALSE;
  RowNumber row = 0;
  HitMarker marker;  // none: the hit's whole row is lit
};

// A place between two characters of a row as shown (tabs expanded): before `column`.
struct TextPoint {
  RowNumber row = 0;
  ULONG column = 0;
  auto operator<=>(const TextPoint&) const = default;
};

// The text selected with the mouse or the keys: from the anchor, where it began, to the caret,
// which moves; empty while they meet. A caret at the start of a later row takes the line end.
struct Selection {
  BOOL shown = FALSE;
  TextPoint anchor;
  TextPoint caret;
  BOOL dragging = FALSE;  // the first button is down in the client
};

struct ScrollBars {
  HWND vertical = NULLHANDLE;
  HWND horizontal = NULLHANDLE;
};

struct View {
  // The rows shown, over the document; owned by the window's state, which outlives the view's use.
  const RowSet* rows = nullptr;
  ViewSettings settings;
  FontCell cell;
  Extent extent;
  Viewport viewport;
  Hit hit;
  ScrollBars bars;
  Selection selection;
};

// The columns of the line-number margin: the digits of the last row counted so far (at least four)
// and a blank; 0 when the numbers are off or in hex mode, whose rows begin with their offset.
ULONG MarginColumns(const ViewSettings& settings, const Extent& extent);

// Visible rows and columns, computed afresh from the client size and the character cell (signed,
// truncated; 0 while the cell is unknown).
LONG VisibleRows(const View& view);
LONG VisibleColumns(const View& view);

// Asks the rows shown for their extent; keeps the old values when it cannot.
void QueryViewExtent(const RowSet& rows, Extent& extent);
// A scroll bar carries 16-bit positions: a range of positions 0..maximum beyond them maps onto it in
// proportion, the thumb's ends standing for the first and the last position.
USHORT ScrollBarPosition(std::uint64_t position, std::uint64_t maximum);
std::uint64_t PositionFromScrollBar(USHORT thumb, std::uint64_t maximum);
// Sets a scroll bar up for `total` units of `unit` pixels or rows of which `visible` are shown,
// clamps *position into the range and returns the range's upper end in *maximum.
void SetScrollBar(HWND hwndScroll, std::uint64_t total, LONG unit, LONG visible, std::uint64_t* position,
                  std::uint64_t* maximum);
// Both scroll bars from the extent and the viewport; clamps the viewport into the new ranges.
void SyncScrollBars(View& view);
// The viewport after a jump to `row`, `column` (characters): the row in the middle of the client,
// the column in view.
void CentreOn(View& view, RowNumber row, std::uint64_t column);

// Runs the window's messages with the wait pointer until `ready` holds: the window repaints, the
// load timer runs, F3 and a close still end the program. FALSE when the program is ending (the quit
// is posted again for the loops around). A wait asked for while one runs returns at once.
// Once a wait has ended (and the program goes on), `hwnd` is posted UM_WAITENDED.
BOOL WaitForDocument(HWND hwnd, const std::function<bool()>& ready);
BOOL DocumentWaitRunning();
inline constexpr ULONG UM_WAITENDED = WM_USER + 41;

// The client's scrolling: scroll-bar notifications and the navigation keys.
MRESULT OnVScroll(HWND hwnd, View& view, MPARAM mp2);
MRESULT OnHScroll(HWND hwnd, View& view, MPARAM mp2);
MRESULT OnChar(HWND hwnd, View& view, ULONG msg, MPARAM mp1, MPARAM mp2);
// WM_PAINT: waits for the visible rows while loading, draws them and the hit, measures the cell.
void OnPaint(HWND hwnd, View& view);
