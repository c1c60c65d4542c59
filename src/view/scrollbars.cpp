// The view's geometry: scroll bars from the document's extent, visible rows, centring a row.
#include <algorithm>

#include "document.h"
#include "view/paint.h"
#include "view/view.h"

namespace {
// The positions a scroll bar carries.
constexpr std::uint64_t kMaxScrollPosition = 65535;

// `value` of `whole` as a part of `scale`, rounded; whole > 0.
std::uint64_t Scaled(std::uint64_t value, std::uint64_t scale, std::uint64_t whole) {
  return static_cast<std::uint64_t>((static_cast<unsigned __int128>(value) * scale + whole / 2) / whole);
}
}  // namespace

USHORT ScrollBarPosition(std::uint64_t position, std::uint64_t maximum) {
  position = std::min(position, maximum);
  if (maximum <= kMaxScrollPosition) return static_cast<USHORT>(position);
  return static_cast<USHORT>(Scaled(position, kMaxScrollPosition, maximum));
}

std::uint64_t PositionFromScrollBar(USHORT thumb, std::uint64_t maximum) {
  if (maximum <= kMaxScrollPosition) return std::min<std::uint64_t>(thumb, maximum);
  return Scaled(thumb, maximum, kMaxScrollPosition);
}

void SetScrollBar(HWND hwndScroll, std::uint64_t total, LONG unit, LONG visible, std::uint64_t* position,
                  std::uint64_t* maximum) {
  const std::uint64_t shown = visible > 0 ? static_cast<std::uint64_t>(visible) : 0;
  const std::uint64_t max = total > shown && unit > 0 ? (total - shown) * static_cast<std::uint64_t>(unit) : 0;
  *position = std::min(*position, max);
  WinSendMsg(hwndScroll, SBM_SETSCROLLBAR, MPFROMSHORT(ScrollBarPosition(*position, max)),
             MPFROM2SHORT(0, ScrollBarPosition(max, max)));
  // The thumb shows the visible part of the whole, both scaled alike into 16 bits.
  const std::uint64_t whole = std::max<std::uint64_t>(total, 1);
  const std::uint64_t thumbTotal = std::min(whole, kMaxScrollPosition);
  const std::uint64_t thumbShown = whole <= kMaxScrollPosition
                                       ? std::min(shown, thumbTotal)
                                       : std::max<std::uint64_t>(Scaled(shown, thumbTotal, whole), 1);
  WinSendMsg(hwndScroll, SBM_SETTHUMBSIZE,
             MPFROM2SHORT(static_cast<USHORT>(std::min(thumbShown, thumbTotal)), static_cast<USHORT>(thumbTotal)),
             MPVOID);
  WinEnableWindow(hwndScroll, max != 0);
  *maximum = max;
}

void SyncScrollBars(View& view) {
  Viewport& viewport = view.viewport;
  std::uint64_t top = viewport.topRow;
  std::uint64_t maxTop = 0;
  SetScrollBar(view.bars.vertical, view.extent.rowCount, 1, VisibleRows(view), &top, &maxTop);
  viewport.maxTopRow = maxTop;
  // While a file loads, a place beyond the rows read so far (a file reopened where it was left)
  // stays: its paint waits for the rows. A stream's rows may never come, so it keeps no such place.
  if (view.extent.loadFinished || view.extent.stream || top >= viewport.topRow) viewport.topRow = top;
  std::uint64_t left = viewport.leftOffset > 0 ? static_cast<std::uint64_t>(viewport.leftOffset) : 0;
  std::uint64_t maxLeft = 0;
  SetScrollBar(view.bars.horizontal, std::uint64_t{view.extent.longestLine} + MarginColumns(view.settings, view.extent),
               view.cell.cellWidth, VisibleColumns(view), &left, &maxLeft);
  viewport.leftOffset = static_cast<LONG>(left);
  viewport.maxLeftOffset = static_cast<LONG>(std::min<std::uint64_t>(maxLeft, 0x7FFFFFFF));
}

void QueryViewExtent(const RowSet& rows, Extent& extent) {
  if (rows.QueryExtent(&extent.rowCount, &extent.longestLine, &extent.loadFinished) != DOCUMENT_OK) return;
  // A row shows at most a row buffer of its line (the cut is marked), and the range ends there.
  extent.longestLine = std::min<ULONG>(extent.longestLine, ROW_BUFFER_SIZE);
}

ULONG MarginColumns(const ViewSettings& settings, const Extent& extent) {
  if (!settings.lineNumbers || settings.hexMode) return 0;
  ULONG digits = 1;
  for (std::uint64_t n = extent.rowCount; n >= 10; n /= 10) ++digits;
  return std::max<ULONG>(digits, 4) + 1;
}

LONG VisibleRows(const View& view) {
  return view.cell.lineHeight > 0 ? view.viewport.clientHeight / view.cell.lineHeight : 0;
}

LONG VisibleColumns(const View& view) {
  return view.cell.cellWidth > 0 ? view.viewport.clientWidth / view.cell.cellWidth : 0;
}

void CentreOn(View& view, RowNumber row, std::uint64_t column) {
  Viewport& viewport = view.viewport;
  const RowNumber visible = static_cast<RowNumber>(VisibleRows(view));
  const RowNumber half = visible / 2;
  const RowNumber top = half > row ? 0 : row - half;
  const RowNumber rows = view.extent.rowCount;
  const RowNumber maxTop = rows > visible ? rows - visible : 0;
  viewport.topRow = std::min(top, maxTop);
  // A column beyond the client's width comes to its middle.
  const std::uint64_t aveCharWidth = view.cell.aveCharWidth > 0 ? view.cell.aveCharWidth : 0;
  const std::uint64_t width = viewport.clientWidth > 0 ? static_cast<std::uint64_t>(viewport.clientWidth) : 0;
  const std::uint64_t columns = aveCharWidth > 0 ? width / aveCharWidth : 0;
  const std::uint64_t at = column * aveCharWidth;
  const std::uint64_t left = columns > column || at < width / 2 ? 0 : at - width / 2;
  viewport.leftOffset = static_cast<LONG>(std::min<std::uint64_t>(left, 0x7FFFFFFF));
}
