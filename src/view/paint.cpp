#include "view/paint.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "codepage/codepage.h"
#include "document.h"
#include "resources/resources.h"
#include "view/fontrealize.h"
#include "view/selection.h"

namespace {

char rowBuffer[ROW_BUFFER_SIZE];
char rawRow[ROW_BUFFER_SIZE];  // the row as fetched, while its marks are drawn

// Before a paint, while the file loads: waits, messages flowing, until the rows down to the bottom
// of the window can be read, or loading has ended. FALSE when the program is ending meanwhile.
BOOL WaitForVisibleRows(HWND hwnd, View& view) {
  Extent& extent = view.extent;
  const RowSet& rows = *view.rows;
  QueryViewExtent(rows, extent);
  // A stream's rows may never come: its paints draw what has arrived, and the load timer paints
  // again as more arrives.
  if (extent.loadFinished || extent.stream || DocumentWaitRunning()) return TRUE;
  const RowNumber need = view.viewport.topRow + static_cast<RowNumber>(VisibleRows(view));
  if (rows.QueryReadyRows() > need) return TRUE;
  const BOOL running = WaitForDocument(hwnd, [&rows, &extent, need] {
    QueryViewExtent(rows, extent);
    return extent.loadFinished || rows.QueryReadyRows() > need;
  });
  // Paints during the wait drew only what was there: draw it all again.
  WinInvalidateRect(hwnd, nullptr, FALSE);
  return running;
}

// Long rows go to the graphics in pieces, each continuing where the last one ended.
void DrawRow(HPS hps, LONG x, LONG y, const char* row, LONG length) {
  POINTL at{x, y};
  LONG piece = std::min(length, DRAW_PIECE);
  if (GpiCharStringAt(hps, &at, piece, row) == GPI_ERROR) return;
  for (LONG done = piece; done < length; done += piece) {
    piece = std::min(length - done, DRAW_PIECE);
    if (GpiCharString(hps, piece, row + done) == GPI_ERROR) return;
  }
}

// The code page of the viewer's own text (the process's): a hex row's offset, digits and separators
// are drawn in it, whatever code page the file's bytes are shown in.
constexpr USHORT OWN_TEXT_CODE_PAGE = 1208;
constexpr USHORT LATIN1_CODE_PAGE = 819;

// A hex row's file text: the character column between its two "*", as [from, to) of the row; the
// rest of the row is the viewer's own text.
struct HexColumn {
  LONG from, to;
};
HexColumn HexColumnOf(const char* row, LONG length) {
  const char* open = static_cast<const char*>(std::memchr(row, '*', static_cast<size_t>(length)));
  const LONG from = open != nullptr ? static_cast<LONG>(open - row) + 1 : length;
  return {from, from + std::max<LONG>(length - from - 1, 0)};
}

// The code page of a hex row's character column. Sixteen bytes are no whole number of UTF-16
// characters: their column shows them as Latin-1.
USHORT FileTextCodePage(const CodePage& page) { return page.IsUtf16() ? LATIN1_CODE_PAGE : page.Number(); }

// A hex row: only the character column between its two "*" is the file's text, drawn through the
// view's code page; the rest is the viewer's own and stays readable in an EBCDIC page too.
void DrawHexRow(HPS hps, LONG x, LONG y, const char* row, LONG length, const CodePage& page) {
  const USHORT codePage = page.Number();
  const HexColumn column = HexColumnOf(row, length);
  GpiSetCp(hps, OWN_TEXT_CODE_PAGE);
  POINTL at{x, y};
  if (GpiCharStringAt(hps, &at, column.from, row) == GPI_ERROR || column.to == column.from) {
    GpiSetCp(hps, codePage);
    return;
  }
  GpiSetCp(hps, FileTextCodePage(page));
  if (GpiCharString(hps, column.to - column.from, row + column.from) == GPI_ERROR) {
    GpiSetCp(hps, codePage);
    return;
  }
  GpiSetCp(hps, OWN_TEXT_CODE_PAGE);
  GpiCharString(hps, length - column.to, row + column.to);
  GpiSetCp(hps, codePage);
}

// A line longer than a row shows is cut where the row ends: a bar in the text's colour after its
// last character says so, and the horizontal range ends there.
void MarkCut(HPS hps, LONG y, LONG rowHeight) {
  POINTL end{};
  if (!GpiQueryCurrentPosition(hps, &end)) return;
  const RECTL bar{end.x + 1, y, end.x + 3, y + rowHeight};
  WinFillRect(hps, &bar, GpiQueryColor(hps));
}

// The margin covers what the rows drew under it (a row scrolled sideways) and holds each row's
// number, counted from 1 and set right, in the view's colours. Digits are drawn in UTF-8, which
// every code page of the view would not show as digits.
void PaintLineNumbers(HPS hps, const RowSet& rows, const ViewSettings& settings, const Viewport& viewport,
                      const RECTL& update, long long first, long long last, LONG margin, LONG cellWidth,
                      LONG rowHeight) {
  const RECTL cover{0, update.yBottom, margin, update.yTop};
  WinFillRect(hps, &cover, settings.backColor);
  const USHORT rowsCp = GpiQueryCp(hps);
  GpiSetCp(hps, 1208);
  LONG y = viewport.clientHeight - static_cast<LONG>(first - static_cast<long long>(viewport.topRow)) * rowHeight;
  for (long long row = first; row < last; ++row) {
    y -= rowHeight;
    char number[24];
    const int length =
        std::snprintf(number, sizeof number, "%llu",
                      static_cast<unsigned long long>(rows.DocumentRow(static_cast<RowNumber>(row)) + 1));
    const POINTL at{margin - (length + 1) * cellWidth, y};
    GpiCharStringAt(hps, &at, length, number);
  }
  GpiSetCp(hps, rowsCp);
}

// Bytes of a row, tabs expanded as the row's are, handed on from the current position.
void DrawRun(HPS hps, const char* bytes, size_t length, USHORT tabWidth) {
  char run[ROW_BUFFER_SIZE];
  USHORT n = static_cast<USHORT>(std::min<size_t>(length, ROW_BUFFER_SIZE));
  std::memcpy(run, bytes, n);
  ExpandTabs(run, &n, tabWidth);
  for (LONG done = 0; done < n; done += DRAW_PIECE)
    if (GpiCharString(hps, std::min<LONG>(n - done, DRAW_PIECE), run + done) == GPI_ERROR) return;
}

// Bytes [from, to) of a row, from the current position. A hex row's stretches are drawn each in the
// code page DrawHexRow gives it, so that a marked digit is the same digit.
void DrawSpan(HPS hps, const char* raw, size_t length, size_t from, size_t to, USHORT tabWidth, const CodePage& page,
              bool hex) {
  if (!hex) {
    DrawRun(hps, raw + from, to - from, tabWidth);
    return;
  }
  const HexColumn column = HexColumnOf(raw, static_cast<LONG>(length));
  const size_t bounds[] = {0, static_cast<size_t>(column.from), static_cast<size_t>(column.to), length};
  for (int stretch = 0; stretch < 3; ++stretch) {
    const size_t start = std::max(from, bounds[stretch]), end = std::min(to, bounds[stretch + 1]);
    if (start >= end) continue;
    GpiSetCp(hps, stretch == 1 ? FileTextCodePage(page) : OWN_TEXT_CODE_PAGE);
    DrawRun(hps, raw + start, end - start, tabWidth);
  }
  GpiSetCp(hps, page.Number());
}

// The marks of one row drawn over it: the text before each mark only moves the position on (so the
// mark lands where its characters are, whatever their widths), the mark is drawn on its colour.
// `cut`: the row shows only the start of a longer line.
void DrawMarks(HPS hps, const ViewSettings& settings, const Hit& hit, RowNumber row, LONG x, LONG y, const char* raw,
               size_t length, BOOL cut) {
  static std::vector<HitMark> marks;
  marks.clear();
  hit.marker(row, raw, length, cut, settings.markHits, marks);
  if (marks.empty()) return;
  const CodePage& page = CodePageOf(settings.codePage);
  const bool hex = settings.hexMode != 0;
  // UTF-16 rows are drawn with their tabs as they are (see PaintRows).
  const USHORT tabWidth = page.IsUtf16() ? 0 : settings.tabWidth;
  const LONG color = GpiQueryColor(hps), back = GpiQueryBackColor(hps);
  const LONG mix = GpiQueryMix(hps), backMix = GpiQueryBackMix(hps);
  for (const HitMark& mark : marks) {
    const size_t start = std::min(mark.start, length), end = std::min(mark.end, length);
    if (start >= end) continue;
    POINTL at{x, y};
    GpiMove(hps, &at);
    GpiSetMix(hps, FM_LEAVEALONE);
    GpiSetBackMix(hps, BM_LEAVEALONE);
    DrawSpan(hps, raw, length, 0, start, tabWidth, page, hex);
    GpiSetMix(hps, FM_OVERPAINT);
    GpiSetBackMix(hps, BM_OVERPAINT);
    GpiSetColor(hps, mark.lit ? settings.backColor : HIT_MARK_TEXT);
    GpiSetBackColor(hps, mark.lit ? settings.foreColor : HIT_MARK_BACK);
    DrawSpan(hps, raw, length, start, end, tabWidth, page, hex);
  }
  GpiSetColor(hps, color);
  GpiSetBackColor(hps, back);
  GpiSetMix(hps, mix);
  GpiSetBackMix(hps, backMix);
}

}  // namespace

void ExpandTabs(char* row, USHORT* length, USHORT width) {
  if (*length == 0 || width == 0) return;
  if (width == 1) {
    std::replace(row, row + *length, '\t', ' ');
    return;
  }
  char expanded[ROW_BUFFER_SIZE];
  LONG in = 0, out = 0, grown = *length;
  for (; in < *length; ++in) {
    if (row[in] != '\t') {
      expanded[out++] = row[in];
      continue;
    }
    // A TAB that would make the row reach 2,048 characters stays, and so do all after it.
    if (grown + width >= ROW_BUFFER_SIZE) break;
    std::memset(expanded + out, ' ', width);
    out += width;
    grown += width - 1;
  }
  std::memcpy(expanded + out, row + in, *length - in);
  out += *length - in;
  std::memcpy(row, expanded, out);
  *length = static_cast<USHORT>(out);
}

USHORT ExpandedPlace(const char* row, USHORT length, USHORT place, USHORT width) {
  if (width == 0) return place;
  // As ExpandTabs: a TAB is widened while the row stays below 2,048 characters, and once one is
  // not, none after it is.
  LONG grown = length, out = 0;
  for (USHORT in = 0; in < place && in < length; ++in) {
    if (row[in] == '\t' && (width == 1 || grown + width < ROW_BUFFER_SIZE)) {
      out += width;
      grown += width - 1;
    } else {
      out += 1;
    }
  }
  return static_cast<USHORT>(out);
}

PaintedRows PaintRows(HPS hps, const RowSet& rows, const ViewSettings& settings, const Viewport& viewport,
                      const Extent& extent, const RECTL& update, BOOL exactRange, const Hit* hit) {
  const bool marking = hit != nullptr && hit->shown && hit->marker;
  BOOL clockShown = FALSE;
  if (settings.fontInUse) {
    RealizeFont(hps, &settings.fontAttrs);
    if (settings.pointSize != 0) {
      ShowWaitPointer(TRUE);
      clockShown = TRUE;
      SetCharBoxForPointSize(hps, settings.pointSize, settings.pointSize);
    }
  }
  USHORT savedCp = GpiQueryCp(hps);
  const CodePage& page = CodePageOf(settings.codePage);
  GpiSetCp(hps, page.Number());
  FONTMETRICS metrics{};
  GpiQueryFontMetrics(hps, sizeof metrics, &metrics);
  LONG rowHeight = std::max<LONG>(metrics.lMaxBaselineExt, 1);

  const RowNumber ready = extent.loadFinished ? extent.rowCount : rows.QueryReadyRows();

  PaintedRows painted;
  // Signed, so that an update band above the client's top works out as rows above the top row.
  const long long top = static_cast<long long>(viewport.topRow);
  long long first = top + (viewport.clientHeight - update.yTop) / rowHeight;
  if (first < 0) first = 0;
  long long last = top + (viewport.clientHeight - update.yBottom) / rowHeight + 1;
  last = std::min(last, static_cast<long long>(extent.rowCount));
  LONG y = viewport.clientHeight - static_cast<LONG>(first - top) * rowHeight;
  const LONG margin = static_cast<LONG>(MarginColumns(settings, extent)) * metrics.lMaxCharInc;
  const LONG x = margin - viewport.leftOffset;
  if (first != 0 && !exactRange) {
    first -= 1;
    y += rowHeight;
  }
  for (long long row = first; row < last; ++row) {
    y -= rowHeight;
    ULONG fetched = 0;
    BOOL longer = FALSE;
    if (static_cast<RowNumber>(row) >= ready ||
        rows.GetDisplayLine(static_cast<RowNumber>(row), rowBuffer, ROW_BUFFER_SIZE, &fetched, &longer) != DOCUMENT_OK)
      fetched = 0;
    USHORT length = static_cast<USHORT>(std::min<ULONG>(fetched, ROW_BUFFER_SIZE));
    const USHORT rawLength = length;
    if (marking) std::memcpy(rawRow, rowBuffer, rawLength);
    // A UTF-16 tab is two bytes: widening its one byte would cut the units apart.
    if (!page.IsUtf16()) ExpandTabs(rowBuffer, &length, settings.tabWidth);
    painted.widestRow = std::max<ULONG>(painted.widestRow, length);
    if (settings.hexMode)
      DrawHexRow(hps, x, y, rowBuffer, length, page);
    else
      DrawRow(hps, x, y, rowBuffer, length);
    if (longer && length > 0) MarkCut(hps, y, rowHeight);
    if (marking && rawLength > 0)
      DrawMarks(hps, settings, *hit, static_cast<RowNumber>(row), x, y, rawRow, rawLength, longer);
  }

  if (margin > 0)
    PaintLineNumbers(hps, rows, settings, viewport, update, first, last, margin, metrics.lMaxCharInc, rowHeight);

  GpiSetCp(hps, savedCp);
  if (settings.fontInUse) {
    ReleaseFont(hps);
    if (clockShown) ShowWaitPointer(FALSE);
  }
  painted.cell.lineHeight = static_cast<SHORT>(rowHeight);
  painted.cell.cellWidth = static_cast<SHORT>(metrics.lMaxCharInc);
  painted.cell.aveCharWidth = static_cast<SHORT>(metrics.lAveCharWidth);
  painted.cell.emIncrement = static_cast<SHORT>(metrics.lEmInc);
  return painted;
}

void PaintHit(HPS hps, const View& view) {
  const Viewport& viewport = view.viewport;
  if (!view.hit.shown || view.hit.marker) return;
  if (view.hit.row < viewport.topRow || view.hit.row - viewport.topRow >= static_cast<RowNumber>(VisibleRows(view)))
    return;
  const LONG offset = static_cast<LONG>(view.hit.row - viewport.topRow);
  GpiSetColor(hps, view.settings.backColor);
  GpiSetBackColor(hps, view.settings.foreColor);
  GpiSetBackMix(hps, BM_OVERPAINT);
  // A band one pixel high along the top edge of the hit's band selects that row alone. It is
  // measured from the client's top, where the rows start: measured from the last whole row's bottom
  // instead, a client that leaves lineHeight - 1 pixels below that row would select the next row too.
  const LONG yTop = viewport.clientHeight - offset * view.cell.lineHeight;
  const RECTL band{0, yTop - 1, viewport.clientWidth, yTop};
  PaintRows(hps, *view.rows, view.settings, viewport, view.extent, band, TRUE);
}

void OnPaint(HWND hwnd, View& view) {
  if (!view.extent.loadFinished && !WaitForVisibleRows(hwnd, view)) return;
  const ViewSettings& settings = view.settings;
  RECTL update{};
  HPS hps = WinBeginPaint(hwnd, NULLHANDLE, &update);
  GpiSetColor(hps, settings.foreColor);
  GpiSetMix(hps, FM_OVERPAINT);
  GpiSetBackColor(hps, settings.backColor);
  GpiSetBackMix(hps, BM_LEAVEALONE);
  WinFillRect(hps, &update, settings.backColor);
  const PaintedRows painted =
      PaintRows(hps, *view.rows, settings, view.viewport, view.extent, update, FALSE, &view.hit);
  view.cell = painted.cell;
  view.extent.longestLine = std::max(view.extent.longestLine, painted.widestRow);
  PaintSelection(hps, view);
  PaintHit(hps, view);
  WinEndPaint(hps);
  SyncScrollBars(view);
}
