// Scroll-bar set-up from the document's extent, and small helpers for menus and the pointer.
#include <algorithm>

#include "document.h"
#include "shell/client.h"
#include "shell/viewstate.h"

namespace {
// Scroll bars and the stored left offset carry 16-bit positions.
constexpr LONG kMaxScrollPosition = 65535;

// Out-of-range values are pinned to the nearest end, so 70,000 becomes 65,535 and -5 becomes 0.
USHORT Clamp16(LONG value) { return static_cast<USHORT>(std::clamp<LONG>(value, 0, kMaxScrollPosition)); }
}  // namespace

void SetScrollBar(HWND hwndScroll, ULONG total, LONG unit, LONG visible, LONG* position, LONG* maximum) {
  // Computed in 64 bits so the product cannot overflow and a negative difference survives. For
  // example, 100 rows with 30 visible and unit 1 gives 70; content that fits gives 0 or less.
  long long range = (static_cast<long long>(total) - visible) * unit;
  LONG max = static_cast<LONG>(std::clamp<long long>(range, 0, kMaxScrollPosition));
  // The position is pulled into 0..max and written back, so the caller's stored value matches the
  // bar.
  if (*position > max) *position = max;
  if (*position < 0) *position = 0;
  WinSendMsg(hwndScroll, SBM_SETSCROLLBAR, MPFROMSHORT(static_cast<USHORT>(*position)),
             MPFROM2SHORT(0, static_cast<USHORT>(max)));
  WinSendMsg(hwndScroll, SBM_SETTHUMBSIZE,
             MPFROM2SHORT(Clamp16(visible), Clamp16(static_cast<LONG>(std::min<ULONG>(total, kMaxScrollPosition)))),
             MPVOID);
  // A zero range, meaning everything fits, leaves the bar disabled.
  WinEnableWindow(hwndScroll, max != 0);
  *maximum = max;
}

void SyncScrollBars() {
  // Goes through a LONG copy because topRow is a USHORT; max never exceeds 65,535, so the value
  // written back fits.
  LONG top = viewState.topRow;
  SetScrollBar(viewState.hwndVertScroll, viewState.rowCount, 1, VisibleRows(), &top, &viewState.maxTopRow);
  viewState.topRow = static_cast<USHORT>(top);
  // The horizontal bar works in pixels: the longest line in cells times the cell width.
  SetScrollBar(viewState.hwndHorzScroll, viewState.longestLine, viewState.cellWidth, VisibleColumns(),
               &viewState.leftOffset, &viewState.maxLeftOffset);
}

void QueryViewExtent() { QueryExtent(&viewState.rowCount, &viewState.longestLine, &viewState.loadFinished); }

void SetMenuItemAttr(HWND hwndMenu, USHORT id, USHORT mask, USHORT value) {
  WinSendMsg(hwndMenu, MM_SETITEMATTR, MPFROM2SHORT(id, TRUE), MPFROM2SHORT(mask, value));
}

void SetConditionalCascade(HWND hwndMenu, USHORT submenuId, USHORT defaultId) {
  MENUITEM item{};
  // Returns without changes when the submenu item cannot be queried.
  if (!WinSendMsg(hwndMenu, MM_QUERYITEM, MPFROM2SHORT(submenuId, FALSE), MPFROMP(&item))) return;
  ULONG style = WinQueryWindowULong(item.hwndSubMenu, QWL_STYLE);
  // Keeps the submenu's existing style bits and adds conditional cascade.
  WinSetWindowULong(item.hwndSubMenu, QWL_STYLE, style | MS_CONDITIONALCASCADE);
  WinSendMsg(item.hwndSubMenu, MM_SETDEFAULTITEMID, MPFROMSHORT(defaultId), MPVOID);
}

void ShowWaitPointer(BOOL wait) {
  WinSetPointer(HWND_DESKTOP, WinQuerySysPointer(HWND_DESKTOP, wait ? SPTR_WAIT : SPTR_ARROW, FALSE));
}
