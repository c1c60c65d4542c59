// Scroll-bar notifications and the navigation keys of the view.
#include <algorithm>

#include "document.h"
#include "shell/client.h"
#include "shell/viewstate.h"

namespace {

// A scroll while the file loads works on the rows read so far.
void RefreshExtentWhileLoading() {
  if (viewState.loadFinished) return;
  QueryViewExtent();
  SyncScrollBars();
}

LONG ClampDelta(LONG delta, LONG position, LONG maximum) {
  delta = std::min(delta, maximum - position);
  return std::max(delta, -position);
}

void JumpTo(HWND hwnd, LONG topRow) {
  viewState.topRow = static_cast<USHORT>(topRow);
  viewState.leftOffset = 0;
  WinInvalidateRect(hwnd, nullptr, FALSE);
}

// End waits, with the wait pointer and messages flowing, until the whole file is loaded, then shows
// its last page.
void GoToEnd(HWND hwnd) {
  if (!viewState.loadFinished) {
    const BOOL running = WaitForDocument(hwnd, [] {
      QueryViewExtent();
      return viewState.loadFinished != 0;
    });
    if (!running) return;
    SyncScrollBars();
  }
  LONG top = static_cast<LONG>(viewState.rowCount) - VisibleRows();
  JumpTo(hwnd, std::clamp<LONG>(top, 0, 65535));
}

}  // namespace

MRESULT OnVScroll(HWND hwnd, MPARAM mp2) {
  RefreshExtentWhileLoading();
  LONG page = std::max<LONG>(VisibleRows(), 1);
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
      delta = static_cast<LONG>(SHORT1FROMMP(mp2)) - viewState.topRow;
      break;
    default:
      break;
  }
  delta = ClampDelta(delta, viewState.topRow, viewState.maxTopRow);
  if (delta != 0) {
    viewState.topRow = static_cast<USHORT>(viewState.topRow + delta);
    WinScrollWindow(hwnd, 0, delta * viewState.lineHeight, nullptr, nullptr, NULLHANDLE, nullptr, SW_INVALIDATERGN);
    WinSendMsg(viewState.hwndVertScroll, SBM_SETPOS, MPFROMSHORT(viewState.topRow), MPVOID);
    WinUpdateWindow(hwnd);
  }
  return 0;
}

MRESULT OnHScroll(HWND hwnd, MPARAM mp2) {
  RefreshExtentWhileLoading();
  LONG delta = 0;
  switch (SHORT2FROMMP(mp2)) {
    case SB_LINELEFT:
      delta = -viewState.emIncrement;
      break;
    case SB_LINERIGHT:
      delta = viewState.emIncrement;
      break;
    case SB_PAGELEFT:
      delta = -8 * viewState.cellWidth;
      break;
    case SB_PAGERIGHT:
      delta = 8 * viewState.cellWidth;
      break;
    case SB_SLIDERTRACK:
      delta = static_cast<LONG>(SHORT1FROMMP(mp2)) - viewState.leftOffset;
      break;
    default:
      break;
  }
  delta = ClampDelta(delta, viewState.leftOffset, viewState.maxLeftOffset);
  if (delta != 0) {
    viewState.leftOffset += delta;
    WinScrollWindow(hwnd, -delta, 0, nullptr, nullptr, NULLHANDLE, nullptr, SW_INVALIDATERGN);
    WinSendMsg(viewState.hwndHorzScroll, SBM_SETPOS, MPFROMSHORT(static_cast<USHORT>(viewState.leftOffset)), MPVOID);
  }
  return 0;
}

MRESULT OnChar(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  USHORT flags = SHORT1FROMMP(mp1);
  USHORT key = SHORT2FROMMP(mp2);
  if (!(flags & KC_VIRTUALKEY) || key < VK_PAGEUP || key > VK_DOWN) return WinDefWindowProc(hwnd, msg, mp1, mp2);
  const bool keyUp = flags & KC_KEYUP;
  switch (key) {
    case VK_UP:
    case VK_DOWN:
    case VK_PAGEUP:
    case VK_PAGEDOWN:
      return WinSendMsg(viewState.hwndVertScroll, msg, mp1, mp2);
    case VK_RIGHT:
      return WinSendMsg(viewState.hwndHorzScroll, msg, mp1, mp2);
    case VK_LEFT:
      if (!(flags & KC_CTRL)) return WinSendMsg(viewState.hwndHorzScroll, msg, mp1, mp2);
      if (keyUp) return 0;
      if (viewState.leftOffset != 0) {
        viewState.leftOffset = 0;
        WinInvalidateRect(hwnd, nullptr, FALSE);
      } else {
        WinAlarm(HWND_DESKTOP, WA_NOTE);
      }
      return 0;
    case VK_HOME:
      if (!keyUp) JumpTo(hwnd, 0);
      return 0;
    case VK_END:
      if (!keyUp) GoToEnd(hwnd);
      return 0;
  }
  return 0;
}
