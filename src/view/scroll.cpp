// Scroll-bar notifications and the navigation keys of the view.
#include <algorithm>

#include "document.h"
#include "view/selection.h"
#include "view/view.h"

namespace {

// A scroll while the file loads works on the rows read so far.
void RefreshExtentWhileLoading(View& view) {
  // Once loading has finished, the extent is final and is not asked for again. Until then, each
  // scroll first takes in the rows read since the last one and resizes the bars to them.
  if (view.extent.loadFinished) return;
  QueryViewExtent(*view.rows, view.extent);
  SyncScrollBars(view);
}

// Trims `delta` so that position plus delta stays within 0..maximum: with position 30, maximum 100
// and delta -50, min gives -50 and max gives -30, which lands on 0.
LONG ClampDelta(LONG delta, LONG position, LONG maximum) {
  delta = std::min(delta, maximum - position);
  return std::max(delta, -position);
}

// `from` moved by `delta` (which may be negative), kept within 0..maximum.
RowNumber MovedRow(RowNumber from, long long delta, RowNumber maximum) {
  // The size of a backward move is compared with `from` before subtracting, so the unsigned row
  // never wraps: from 3 with delta -5 gives 0.
  if (delta < 0) return static_cast<RowNumber>(-delta) > from ? 0 : from - static_cast<RowNumber>(-delta);
  return std::min<RowNumber>(from + static_cast<std::uint64_t>(delta), maximum);
}

// A jump always returns to the first column and repaints the whole client, since little of the old
// picture stays.
void JumpTo(HWND hwnd, Viewport& viewport, RowNumber topRow) {
  viewport.topRow = topRow;
  viewport.leftOffset = 0;
  WinInvalidateRect(hwnd, nullptr, FALSE);
}

// End waits, with the wait pointer and messages flowing, until the whole file is loaded, then shows
// its last page.
void GoToEnd(HWND hwnd, View& view) {
  Extent& extent = view.extent;
  if (!extent.loadFinished) {
    const RowSet& rows = *view.rows;
    // The condition asks for the extent again on each check and counts as met only when the load
    // is done.
    const BOOL running = WaitForDocument(hwnd, [&rows, &extent] {
      QueryViewExtent(rows, extent);
      return extent.loadFinished != 0;
    });
    // A FALSE from the wait leaves the view where it was.
    if (!running) return;
    // The final row count changes maxTopRow, so the bars are reset before the jump.
    SyncScrollBars(view);
  }
  const RowNumber visible = static_cast<RowNumber>(VisibleRows(view));
  // With 1000 rows and 40 visible the top becomes 960. With 30 rows it becomes 0.
  JumpTo(hwnd, view.viewport, extent.rowCount > visible ? extent.rowCount - visible : 0);
}

}  // namespace

MRESULT OnVScroll(HWND hwnd, View& view, MPARAM mp2) {
  RefreshExtentWhileLoading(view);
  Viewport& viewport = view.viewport;
  const LONG visible = VisibleRows(view);
  // At least one row, so the page keys still move a client shorter than a line.
  const long long page = std::max<LONG>(visible, 1);
  // A place beyond the rows read so far (a file reopened where it was left) is no reason to go back.
  const RowNumber limit = std::max(viewport.maxTopRow, viewport.topRow);
  RowNumber target = viewport.topRow;
  switch (SHORT2FROMMP(mp2)) {
    case SB_LINEUP:
      target = MovedRow(target, -1, limit);
      break;
    case SB_LINEDOWN:
      target = MovedRow(target, 1, limit);
      break;
    case SB_PAGEUP:
      target = MovedRow(target, -page, limit);
      break;
    case SB_PAGEDOWN:
      target = MovedRow(target, page, limit);
      break;
    case SB_SLIDERTRACK:
      // The 16-bit thumb is mapped back through maxTopRow; for large documents it is scaled, so
      // one thumb step can be many rows.
      target = PositionFromScrollBar(SHORT1FROMMP(mp2), viewport.maxTopRow);
      break;
    default:
      break;
  }
  target = std::min(target, limit);
  if (target != viewport.topRow) {
    const RowNumber from = viewport.topRow;
    viewport.topRow = target;
    // What stays on screen moves; a jump further than the client is tall draws everything anew.
    const RowNumber distance = target > from ? target - from : from - target;
    // With 40 visible rows, a move of 40 scrolls the pixels and one of 41 repaints everything. A
    // negative visible count counts as 0.
    if (distance < static_cast<RowNumber>(std::max<LONG>(visible, 0)) + 1) {
      const LONG delta = target > from ? static_cast<LONG>(distance) : -static_cast<LONG>(distance);
      // PM's y axis points up, so moving to a later row shifts the contents up by that many lines.
      WinScrollWindow(hwnd, 0, delta * view.cell.lineHeight, nullptr, nullptr, NULLHANDLE, nullptr, SW_INVALIDATERGN);
    } else {
      WinInvalidateRect(hwnd, nullptr, FALSE);
    }
    WinSendMsg(view.bars.vertical, SBM_SETPOS, MPFROMSHORT(ScrollBarPosition(target, viewport.maxTopRow)), MPVOID);
    // Paints the strip just uncovered at once, so a dragged thumb shows each step.
    WinUpdateWindow(hwnd);
  }
  return 0;
}

MRESULT OnHScroll(HWND hwnd, View& view, MPARAM mp2) {
  RefreshExtentWhileLoading(view);
  Viewport& viewport = view.viewport;
  LONG delta = 0;
  switch (SHORT2FROMMP(mp2)) {
    case SB_LINELEFT:
      delta = -view.cell.emIncrement;
      break;
    case SB_LINERIGHT:
      delta = view.cell.emIncrement;
      break;
    case SB_PAGELEFT:
      // A page sideways is eight character cells.
      delta = -8 * view.cell.cellWidth;
      break;
    case SB_PAGERIGHT:
      delta = 8 * view.cell.cellWidth;
      break;
    case SB_SLIDERTRACK:
      // The thumb gives an absolute offset; it becomes a delta so that it is clamped and scrolled
      // like the other cases.
      delta = static_cast<LONG>(PositionFromScrollBar(SHORT1FROMMP(mp2), viewport.maxLeftOffset)) - viewport.leftOffset;
      break;
    default:
      break;
  }
  delta = ClampDelta(delta, viewport.leftOffset, viewport.maxLeftOffset);
  if (delta != 0) {
    viewport.leftOffset += delta;
    // A larger offset moves the text left, hence the negated delta.
    WinScrollWindow(hwnd, -delta, 0, nullptr, nullptr, NULLHANDLE, nullptr, SW_INVALIDATERGN);
    WinSendMsg(view.bars.horizontal, SBM_SETPOS,
               MPFROMSHORT(ScrollBarPosition(viewport.leftOffset, viewport.maxLeftOffset)), MPVOID);
  }
  return 0;
}

MRESULT OnChar(HWND hwnd, View& view, ULONG msg, MPARAM mp1, MPARAM mp2) {
  Viewport& viewport = view.viewport;
  USHORT flags = SHORT1FROMMP(mp1);
  USHORT key = SHORT2FROMMP(mp2);
  // Shift with a navigation key extends the selection instead of scrolling.
  if (OnSelectionKey(hwnd, view, flags, key)) return 0;
  if (!(flags & KC_VIRTUALKEY) || key < VK_PAGEUP || key > VK_DOWN) return WinDefWindowProc(hwnd, msg, mp1, mp2);
  const bool keyUp = flags & KC_KEYUP;
  switch (key) {
    case VK_UP:
    case VK_DOWN:
    case VK_PAGEUP:
    case VK_PAGEDOWN:
      // The key goes on to the scroll bar, which handles it as a scroll of the view.
      return WinSendMsg(view.bars.vertical, msg, mp1, mp2);
    case VK_RIGHT:
      return WinSendMsg(view.bars.horizontal, msg, mp1, mp2);
    case VK_LEFT:
      if (!(flags & KC_CTRL)) return WinSendMsg(view.bars.horizontal, msg, mp1, mp2);
      // Acts on the key press only, so one press returns to the first column once.
      if (keyUp) return 0;
      if (viewport.leftOffset != 0) {
        viewport.leftOffset = 0;
        WinInvalidateRect(hwnd, nullptr, FALSE);
      } else {
        WinAlarm(HWND_DESKTOP, WA_NOTE);
      }
      return 0;
    case VK_HOME:
      if (!keyUp) JumpTo(hwnd, viewport, 0);
      return 0;
    case VK_END:
      if (!keyUp) GoToEnd(hwnd, view);
      return 0;
  }
  return 0;
}
