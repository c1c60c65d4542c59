#include "view/paint.h"

#include <algorithm>
#include <cstring>

#include "appearance/fontrealize.h"
#include "document.h"
#include "search/search.h"
#include "shell/client.h"
#include "shell/viewstate.h"

namespace {

char rowBuffer[ROW_BUFFER_SIZE];

// Before a paint, while the file loads: waits, messages flowing, until the rows down to the bottom
// of the window can be read, or loading has ended. FALSE when the program is ending meanwhile.
BOOL WaitForVisibleRows(HWND hwnd) {
  QueryViewExtent();
  // A stream's rows may never come: its paints draw what has arrived, and the load timer paints
  // again as more arrives.
  if (viewState.loadFinished || viewState.streamShown || DocumentWaitRunning()) return TRUE;
  const ULONG need = static_cast<ULONG>(viewState.topRow) + static_cast<ULONG>(VisibleRows());
  if (QueryReadyRows() > need) return TRUE;
  const BOOL running = WaitForDocument(hwnd, [need] {
    QueryViewExtent();
    return viewState.loadFinished || QueryReadyRows() > need;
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

}  // namespace

void ExpandTabs(char* row, USHORT* length) {
  const USHORT width = viewState.tabWidth;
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

BOOL PaintRows(HPS hps, LONG clientHeight, const RECTL* update, const FATTRS* font, USHORT pointSize, USHORT codePage,
               FontCell* cell, BOOL exactRange) {
  BOOL clockShown = FALSE;
  if (font) {
    RealizeFont(hps, font);
    if (pointSize != 0) {
      ShowWaitPointer(TRUE);
      clockShown = TRUE;
      SetCharBoxForPointSize(hps, pointSize, pointSize);
    }
  }
  USHORT savedCp = GpiQueryCp(hps);
  GpiSetCp(hps, codePage);
  FONTMETRICS metrics{};
  GpiQueryFontMetrics(hps, sizeof metrics, &metrics);
  LONG rowHeight = std::max<LONG>(metrics.lMaxBaselineExt, 1);

  // Rows the loader has not reached stay blank: painting never waits (OnPaint waits beforehand).
  const ULONG ready = viewState.loadFinished ? ULONG(65536) : QueryReadyRows();

  LONG first = viewState.topRow + (clientHeight - update->yTop) / rowHeight;
  if (first < 0) first = 0;
  LONG last = viewState.topRow + (clientHeight - update->yBottom) / rowHeight + 1;
  last = std::min<LONG>(last, static_cast<LONG>(std::min<ULONG>(viewState.rowCount, 65536)));
  LONG y = clientHeight - (first - viewState.topRow) * rowHeight;
  const LONG x = -viewState.leftOffset;
  if (first != 0 && !exactRange) {
    first -= 1;
    y += rowHeight;
  }
  for (LONG row = first; row < last; ++row) {
    y -= rowHeight;
    USHORT length = 0;
    if (static_cast<ULONG>(row) >= ready ||
        GetDisplayLine(static_cast<USHORT>(row), rowBuffer, ROW_BUFFER_SIZE, &length) != DOCUMENT_OK)
      length = 0;
    ExpandTabs(rowBuffer, &length);
    viewState.longestLine = std::max<ULONG>(viewState.longestLine, length);
    DrawRow(hps, x, y, rowBuffer, length);
  }

  GpiSetCp(hps, savedCp);
  if (font) {
    ReleaseFont(hps);
    if (clockShown) ShowWaitPointer(FALSE);
  }
  cell->aveCharWidth = static_cast<SHORT>(metrics.lAveCharWidth);
  cell->rowHeight = static_cast<SHORT>(rowHeight);
  cell->emIncrement = static_cast<SHORT>(metrics.lEmInc);
  cell->maxCharInc = static_cast<SHORT>(metrics.lMaxCharInc);
  return TRUE;
}

void OnPaint(HWND hwnd) {
  if (!viewState.loadFinished && !WaitForVisibleRows(hwnd)) return;
  RECTL update{};
  HPS hps = WinBeginPaint(hwnd, NULLHANDLE, &update);
  GpiSetColor(hps, viewState.foreColor);
  GpiSetMix(hps, FM_OVERPAINT);
  GpiSetBackColor(hps, viewState.backColor);
  GpiSetBackMix(hps, BM_LEAVEALONE);
  WinFillRect(hps, &update, viewState.backColor);
  FontCell cell{};
  PaintRows(hps, viewState.clientHeight, &update, viewState.fontInUse ? &viewState.fontAttrs : nullptr,
            viewState.pointSize, viewState.codePage, &cell, FALSE);
  viewState.aveCharWidth = cell.aveCharWidth;
  viewState.lineHeight = cell.rowHeight;
  viewState.emIncrement = cell.emIncrement;
  viewState.cellWidth = cell.maxCharInc;
  viewState.visibleRows = static_cast<USHORT>(VisibleRows());
  PaintSearchHighlight(hps);
  WinEndPaint(hps);
  SyncScrollBars();
}
