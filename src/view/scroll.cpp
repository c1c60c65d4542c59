// Scroll-bar notifications and the navigation keys of the view.
#include <algorithm>

#include "document.h"
#include "view/view.h"

namespace {

// A scroll while the file loads works on the rows read so far.
void RefreshExtentWhileLoading(View& view) {
  if (view.extent.loadFinished) return;
  QueryViewExtent(view.extent);
  SyncScrollBars(view);
}

LONG ClampDelta(LONG delta, LONG position, LONG maximum) {
  delta = std::min(delta, maximum - position);
  return std::max(delta, -position);
}

void JumpTo(HWND hwnd, Viewport& viewport, LONG topRow) {
  viewport.topRow = static_cast<USHORT>(topRow);
  viewport.leftOffset = 0;
  WinInvalidateRect(hwnd, nullptr, FALSE);
}

// End waits, with the wait pointer and messages flowing, until the whole file is loaded, then shows
// its last page.
void GoToEnd(HWND hwnd, View& view) {
  Extent& extent = view.extent;
  if (!extent.loadFinished) {
    const BOOL running = WaitForDocument(hwnd, [&extent] {
      QueryViewExtent(extent);
      return extent.loadFinished != 0;
    });
    if (!running) return;
    SyncScrollBars(view);
  }
  LONG top = static_cast<LONG>(extent.rowCount) - VisibleRows(view);
  JumpTo(hwnd, view.viewport, std::clamp<LONG>(top, 0, 65535));
}

}  // namespace

MRESULT OnVScroll(HWND hwnd, View& view, MPARAM mp2) {
  RefreshExtentWhileLoading(view);
  Viewport& viewport = view.viewport;
  LONG page = std::max<LONG>(VisibleRows(view), 1);
  LONG delta = 0;
  switch (SHORT2FROMMP(mp2)) {
    case SB_LINEUP:
      delta = -1;
      break;
    case SB_LINEDOWN:
      delta = 1;
      break;
    case SB_PAGEUP:
      delta = -page;
      break;
    case SB_PAGEDOWN:
      delta = page;
      break;
    case SB_SLIDERTRACK:
      delta = static_cast<LONG>(SHORT1FROMMP(mp2)) - viewport.topRow;
      break;
    default:
      break;
  }
  delta = ClampDelta(delta, viewport.topRow, viewport.maxTopRow);
  if (delta != 0) {
    viewport.topRow = static_cast<USHORT>(viewport.topRow + delta);
    WinScrollWindow(hwnd, 0, delta * view.cell.lineHeight, nullptr, nullptr, NULLHANDLE, nullptr, SW_INVALIDATERGN);
    WinSendMsg(view.bars.vertical, SBM_SETPOS, MPFROMSHORT(viewport.topRow), MPVOID);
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
      delta = -8 * view.cell.cellWidth;
      break;
    case SB_PAGERIGHT:
      delta = 8 * view.cell.cellWidth;
      break;
    case SB_SLIDERTRACK:
      delta = static_cast<LONG>(SHORT1FROMMP(mp2)) - viewport.leftOffset;
      break;
    default:
      break;
  }
  delta = ClampDelta(delta, viewport.leftOffset, viewport.maxLeftOffset);
  if (delta != 0) {
    viewport.leftOffset += delta;
    WinScrollWindow(hwnd, -delta, 0, nullptr, nullptr, NULLHANDLE, nullptr, SW_INVALIDATERGN);
    WinSendMsg(view.bars.horizontal, SBM_SETPOS, MPFROMSHORT(static_cast<USHORT>(viewport.leftOffset)), MPVOID);
  }
  return 0;
}

MRESULT OnChar(HWND hwnd, View& view, ULONG msg, MPARAM mp1, MPARAM mp2) {
  Viewport& viewport = view.viewport;
  USHORT flags = SHORT1FROMMP(mp1);
  USHORT key = SHORT2FROMMP(mp2);
  if (!(flags & KC_VIRTUALKEY) || key < VK_PAGEUP || key > VK_DOWN) return WinDefWindowProc(hwnd, msg, mp1, mp2);
  const bool keyUp = flags & KC_KEYUP;
  switch (key) {
    case VK_UP:
    case VK_DOWN:
    case VK_PAGEUP:
    case VK_PAGEDOWN:
      return WinSendMsg(view.bars.vertical, msg, mp1, mp2);
    case VK_RIGHT:
      return WinSendMsg(view.bars.horizontal, msg, mp1, mp2);
    case VK_LEFT:
      if (!(flags & KC_CTRL)) return WinSendMsg(view.bars.horizontal, msg, mp1, mp2);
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
