// The view's geometry: scroll bars from the document's extent, visible rows, centring a row.
#include <algorithm>

#include "document.h"
#include "view/view.h"

namespace {
// Scroll bars and the stored left offset carry 16-bit positions.
constexpr LONG kMaxScrollPosition = 65535;

USHORT Clamp16(LONG value) { return static_cast<USHORT>(std::clamp<LONG>(value, 0, kMaxScrollPosition)); }
}  // namespace

void SetScrollBar(HWND hwndScroll, ULONG total, LONG unit, LONG visible, LONG* position, LONG* maximum) {
  long long range = (static_cast<long long>(total) - visible) * unit;
  LONG max = static_cast<LONG>(std::clamp<long long>(range, 0, kMaxScrollPosition));
  if (*position > max) *position = max;
  if (*position < 0) *position = 0;
  WinSendMsg(hwndScroll, SBM_SETSCROLLBAR, MPFROMSHORT(static_cast<USHORT>(*position)),
             MPFROM2SHORT(0, static_cast<USHORT>(max)));
  WinSendMsg(hwndScroll, SBM_SETTHUMBSIZE,
             MPFROM2SHORT(Clamp16(visible), Clamp16(static_cast<LONG>(std::min<ULONG>(total, kMaxScrollPosition)))),
             MPVOID);
  WinEnableWindow(hwndScroll, max != 0);
  *maximum = max;
}

void SyncScrollBars(View& view) {
  Viewport& viewport = view.viewport;
  LONG top = viewport.topRow;
  SetScrollBar(view.bars.vertical, view.extent.rowCount, 1, VisibleRows(view), &top, &viewport.maxTopRow);
  viewport.topRow = static_cast<USHORT>(top);
  SetScrollBar(view.bars.horizontal, view.extent.longestLine, view.cell.cellWidth, VisibleColumns(view),
               &viewport.leftOffset, &viewport.maxLeftOffset);
}

void QueryViewExtent(Extent& extent) {
  RowNumber rows = 0;
  if (QueryExtent(&rows, &extent.longestLine, &extent.loadFinished) != DOCUMENT_OK) return;
  // The view's row numbers are 16-bit for now: it counts no row it could not reach.
  extent.rowCount = static_cast<ULONG>(std::min<RowNumber>(rows, 65536));
}

LONG VisibleRows(const View& view) {
  return view.cell.lineHeight > 0 ? view.viewport.clientHeight / view.cell.lineHeight : 0;
}

LONG VisibleColumns(const View& view) {
  return view.cell.cellWidth > 0 ? view.viewport.clientWidth / view.cell.cellWidth : 0;
}

void CentreOn(View& view, USHORT row, USHORT column) {
  Viewport& viewport = view.viewport;
  const LONG found = row;
  const LONG visible = VisibleRows(view);
  const LONG half = visible / 2;
  LONG top = half > found ? 0 : found - half;
  const LONG rows = static_cast<LONG>(view.extent.rowCount);
  const LONG maxTop = rows > visible ? rows - visible : 0;
  viewport.topRow = static_cast<USHORT>(top > maxTop ? maxTop : top);
  const LONG aveCharWidth = view.cell.aveCharWidth;
  const LONG columns = aveCharWidth > 0 ? viewport.clientWidth / aveCharWidth : 0;
  viewport.leftOffset = columns > column ? 0 : column * aveCharWidth - viewport.clientWidth / 2;
}
