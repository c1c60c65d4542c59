// Calls on a window: the default procedure, relations, text, visibility, enabling, focus,
// subclassing, window words, positions and the system values.
#include <QApplication>
#include <QMenuBar>
#include <QStyle>
#include <algorithm>
#include <cstring>

#include "bytetext.h"
#include "help_manager.h"
#include "pmgpi.h"
#include "window.h"
#include "window_classes.h"
#include "window_queue.h"

namespace {

// Set by WinSetFocus and cleared when focus goes to nothing or the desktop; WinQueryFocus falls
// back to it, checking that the handle is still live, so a destroyed window is never reported.
HWND lastFocus = NULLHANDLE;

// Windows that pass this test take their position and size from the TopLevel* functions, in
// desktop coordinates, instead of the record's x, y, cx, cy.
bool IsTopLevel(const Window& w) { return w.parent == HWND_DESKTOP && w.widget; }

// The window's origin in Qt's global coordinates.
QPoint GlobalOrigin(const Window& w) {
  // With no widget, the origin is the desktop's bottom-left in Qt terms: a desktop rect of
  // (0,0,1920,1080) gives (0,1080).
  if (w.hwnd == HWND_DESKTOP || !w.widget)
    return WindowDesktopRect().topLeft() + QPoint(0, WindowDesktopRect().height());
  // Point (0, cy) in the widget is its bottom-left corner, because the widget's y runs down while
  // the window's origin is at the bottom.
  return w.widget->mapToGlobal(QPoint(0, w.cy));
}

}  // namespace

// An unknown handle yields nullptr before any message is looked at.
MRESULT WinDefWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  Window* w = WindowFromHandle(hwnd);
  if (w == nullptr) return nullptr;
  switch (msg) {
    case WM_CLOSE:
      // The quit is posted with no window, so any window that leaves WM_CLOSE to this procedure
      // ends the message loop.
      QueuePost(NULLHANDLE, WM_QUIT, MPVOID, MPVOID);
      return nullptr;
    case WM_HELP:
      return HelpDefaultProcessing(hwnd, mp1, mp2);
    case WM_PAINT: {
      RECTL rcl;
      const HPS hps = WinBeginPaint(hwnd, NULLHANDLE, &rcl);
      WinFillRect(hps, &rcl, CLR_BACKGROUND);
      WinEndPaint(hps);
      return nullptr;
    }
    case WM_SETWINDOWPARAMS: {
      const auto* p = static_cast<const WNDPARAMS*>(PVOIDFROMMP(mp1));
      if (p == nullptr || (p->fsStatus & WPM_TEXT) == 0) return MRFROMLONG(FALSE);
      // With WPM_CCHTEXT the given count is trusted, so the text may hold NUL bytes; otherwise
      // strlen measures it, and a null pointer becomes empty text.
      const size_t n = (p->fsStatus & WPM_CCHTEXT) ? p->cchText : (p->pszText ? std::strlen(p->pszText) : 0);
      w->text.assign(p->pszText != nullptr ? p->pszText : "", p->pszText != nullptr ? n : 0);
      // Only a widget that is its own top-level window shows the text, as its title.
      if (w->widget && w->widget->isWindow()) w->widget->setWindowTitle(TitleFromBytes(w->text));
      return MRFROMLONG(TRUE);
    }
    case WM_QUERYWINDOWPARAMS: {
      auto* p = static_cast<WNDPARAMS*>(PVOIDFROMMP(mp1));
      if (p == nullptr) return MRFROMLONG(FALSE);
      if (p->fsStatus & WPM_TEXT) {
        // The buffer must hold at least the terminator. Example: text "Hello" with cchText 4
        // copies "Hel", puts the NUL at index 3 and reports 3.
        if (p->pszText == nullptr || p->cchText == 0) return MRFROMLONG(FALSE);
        const size_t n = std::min<size_t>(w->text.size(), p->cchText - 1);
        std::memcpy(p->pszText, w->text.data(), n);
        p->pszText[n] = '\0';
        p->cchText = static_cast<ULONG>(n);
      } else if (p->fsStatus & WPM_CCHTEXT) {
        p->cchText = static_cast<ULONG>(w->text.size());
      }
      return MRFROMLONG(TRUE);
    }
    case WM_CHAR:
      // An unhandled key goes up to the owner (a control's to its dialog).
      if (w->owner != NULLHANDLE && w->owner != HWND_DESKTOP) return WindowCall(w->owner, msg, mp1, mp2);
      return MRFROMLONG(FALSE);
    default:
      return nullptr;
  }
}

HWND WinQueryWindow(HWND hwnd, LONG cmd) {
  const Window* w = WindowFromHandle(hwnd);
  if (w == nullptr) return NULLHANDLE;
  const Window* p = WindowFromHandle(w->parent);
  switch (cmd) {
    case QW_PARENT:
      return w->parent;
    case QW_OWNER:
    case QW_FRAMEOWNER:
      // An owner that is no longer live is reported as NULLHANDLE rather than as a stale handle.
      return WindowFromHandle(w->owner) != nullptr ? w->owner : NULLHANDLE;
    case QW_TOP:
      // Children are kept front to back, so the topmost is the first entry and the bottommost the
      // last.
      return w->children.empty() ? NULLHANDLE : w->children.front();
    case QW_BOTTOM:
      return w->children.empty() ? NULLHANDLE : w->children.back();
    case QW_NEXT:
    case QW_PREV: {
      if (p == nullptr) return NULLHANDLE;
      auto it = std::find(p->children.begin(), p->children.end(), hwnd);
      if (it == p->children.end()) return NULLHANDLE;
      // QW_NEXT moves one step toward the back, QW_PREV one toward the front; either end yields
      // NULLHANDLE.
      if (cmd == QW_NEXT) return (it + 1) != p->children.end() ? *(it + 1) : NULLHANDLE;
      return it != p->children.begin() ? *(it - 1) : NULLHANDLE;
    }
    default:
      return NULLHANDLE;
  }
}

HWND WinWindowFromID(HWND hwndParent, ULONG id) {
  const Window* p = WindowFromHandle(hwndParent);
  if (p == nullptr) return NULLHANDLE;
  // Only direct children are searched, front to back; with duplicate ids the frontmost wins.
  for (HWND child : p->children)
    if (const Window* c = WindowFromHandle(child); c != nullptr && c->id == id) return child;
  return NULLHANDLE;
}

BOOL WinSetWindowText(HWND hwnd, PCSZ pszText) {
  if (WindowFromHandle(hwnd) == nullptr) return FALSE;
  // The length is passed explicitly and a null text becomes empty; the result is the procedure's
  // own answer, so a subclass handling WM_SETWINDOWPARAMS can refuse the change.
  WNDPARAMS p{WPM_TEXT | WPM_CCHTEXT, static_cast<ULONG>(pszText ? std::strlen(pszText) : 0),
              const_cast<PSZ>(pszText ? pszText : "")};
  return LONGFROMMR(WindowCall(hwnd, WM_SETWINDOWPARAMS, &p, MPVOID)) != 0 ? TRUE : FALSE;
}

LONG WinQueryWindowText(HWND hwnd, LONG cchBufferMax, PCH pchBuffer) {
  if (pchBuffer == nullptr || cchBufferMax <= 0) return 0;
  // Terminated first, so every failure after this point still leaves an empty string.
  pchBuffer[0] = '\0';
  if (WindowFromHandle(hwnd) == nullptr) return 0;
  WNDPARAMS p{WPM_TEXT, static_cast<ULONG>(cchBufferMax), pchBuffer};
  if (LONGFROMMR(WindowCall(hwnd, WM_QUERYWINDOWPARAMS, &p, MPVOID)) == 0) return 0;
  // The length is measured from the buffer, not from the cchText the procedure wrote back.
  return static_cast<LONG>(std::strlen(pchBuffer));
}

LONG WinQueryWindowTextLength(HWND hwnd) {
  if (WindowFromHandle(hwnd) == nullptr) return 0;
  // Only WPM_CCHTEXT is set, so the procedure reports the length without copying any text.
  WNDPARAMS p{WPM_CCHTEXT, 0, nullptr};
  if (LONGFROMMR(WindowCall(hwnd, WM_QUERYWINDOWPARAMS, &p, MPVOID)) == 0) return 0;
  return static_cast<LONG>(p.cchText);
}

BOOL WinShowWindow(HWND hwnd, BOOL fShow) {
  Window* w = WindowFromHandle(hwnd);
  if (w == nullptr || hwnd == HWND_DESKTOP || hwnd == HWND_OBJECT) return FALSE;
  // WM_SHOW is sent only when the flag really flips; hiding a hidden window sends nothing and
  // still returns TRUE.
  const bool was = (w->style & WS_VISIBLE) != 0;
  if (fShow)
    w->style |= WS_VISIBLE;
  else
    w->style &= ~WS_VISIBLE;
  if (w->widget) w->widget->setVisible(fShow != FALSE);
  if (was != (fShow != FALSE)) WindowCall(hwnd, WM_SHOW, MPFROMSHORT(fShow ? TRUE : FALSE), MPVOID);
  return TRUE;
}

BOOL WinIsWindowVisible(HWND hwnd) {
  // Visible only if every window up to the desktop has WS_VISIBLE; an object-window ancestor, or a
  // chain broken by an unknown parent, gives FALSE.
  for (const Window* w = WindowFromHandle(hwnd); w != nullptr; w = WindowFromHandle(w->parent)) {
    if (w->hwnd == HWND_DESKTOP) return TRUE;
    if (w->hwnd == HWND_OBJECT || (w->style & WS_VISIBLE) == 0) return FALSE;
  }
  return FALSE;
}

BOOL WinEnableWindow(HWND hwnd, BOOL fEnable) {
  Window* w = WindowFromHandle(hwnd);
  if (w == nullptr || hwnd == HWND_DESKTOP || hwnd == HWND_OBJECT) return FALSE;
  const bool was = (w->style & WS_DISABLED) == 0;
  if (fEnable)
    w->style &= ~WS_DISABLED;
  else
    w->style |= WS_DISABLED;
  if (w->widget) w->widget->setEnabled(fEnable != FALSE);
  // As with showing, WM_ENABLE goes out only on a real change. WinIsWindowEnabled reads just this
  // window's flag, not its ancestors'.
  if (was != (fEnable != FALSE)) WindowCall(hwnd, WM_ENABLE, MPFROMSHORT(fEnable ? TRUE : FALSE), MPVOID);
  return TRUE;
}

BOOL WinIsWindowEnabled(HWND hwnd) {
  const Window* w = WindowFromHandle(hwnd);
  return w != nullptr && (w->style & WS_DISABLED) == 0 ? TRUE : FALSE;
}

BOOL WinSetFocus(HWND, HWND hwndSetFocus) {
  if (!QueueOnMainThread()) return FALSE;
  if (hwndSetFocus == NULLHANDLE || hwndSetFocus == HWND_DESKTOP) {
    if (QWidget* f = QApplication::focusWidget()) f->clearFocus();
    lastFocus = NULLHANDLE;
    return TRUE;
  }
  Window* w = WindowFromHandle(hwndSetFocus);
  if (w == nullptr || !w->widget) return FALSE;
  // Recorded before Qt is asked, so WinQueryFocus reports this window even when Qt does not grant
  // the focus.
  lastFocus = hwndSetFocus;
  // Activation is asked for only when the top-level widget is visible; the focus request is made
  // either way.
  if (QWidget* top = w->widget->window(); top->isVisible()) top->activateWindow();
  w->widget->setFocus(Qt::OtherFocusReason);
  return TRUE;
}

HWND WinQueryFocus(HWND) {
  if (!QueueOnMainThread()) return NULLHANDLE;
  // WindowFromWidget also accepts a control's inner widget, by way of its ancestors.
  if (const HWND h = WindowFromWidget(QApplication::focusWidget()); h != NULLHANDLE) return h;
  // Qt only reports focus inside the active window; without one the last window given the focus has it.
  return WindowFromHandle(lastFocus) != nullptr ? lastFocus : NULLHANDLE;
}

HWND WinQueryActiveWindow(HWND) {
  if (!QueueOnMainThread()) return NULLHANDLE;
  return WindowFromWidget(QApplication::activeWindow());
}

PFNWP WinSubclassWindow(HWND hwnd, PFNWP pfnwp) {
  Window* w = WindowFromHandle(hwnd);
  // A nullptr result means failure, which WinSetWindowPtr relies on for QWP_PFNWP.
  if (w == nullptr || pfnwp == nullptr || hwnd == HWND_DESKTOP || hwnd == HWND_OBJECT) return nullptr;
  const PFNWP old = w->pfnwp;
  w->pfnwp = pfnwp;
  return old;
}

USHORT WinQueryWindowUShort(HWND hwnd, LONG index) {
  const Window* w = WindowFromHandle(hwnd);
  if (w == nullptr) return 0;
  // QWS_ID is answered first, then the frame's own indexes, then raw bytes. Example: with 8 bytes
  // of words, index 6 reads bytes 6–7, while index 7 fails the bound check and returns 0.
  if (index == QWS_ID) return w->id;
  if (USHORT v; FrameQueryWord(*w, index, &v)) return v;
  if (index < 0 || static_cast<size_t>(index) + sizeof(USHORT) > w->words.size()) return 0;
  USHORT v;
  // memcpy lets the offset be any byte, aligned or not.
  std::memcpy(&v, w->words.data() + index, sizeof v);
  return v;
}

BOOL WinSetWindowUShort(HWND hwnd, LONG index, USHORT us) {
  Window* w = WindowFromHandle(hwnd);
  if (w == nullptr) return FALSE;
  if (index == QWS_ID) {
    w->id = us;
    return TRUE;
  }
  // The frame's indexes take precedence over the raw words.
  if (FrameSetWord(*w, index, us)) return TRUE;
  if (index < 0 || static_cast<size_t>(index) + sizeof(USHORT) > w->words.size()) return FALSE;
  std::memcpy(w->words.data() + index, &us, sizeof us);
  return TRUE;
}

ULONG WinQueryWindowULong(HWND hwnd, LONG index) {
  const Window* w = WindowFromHandle(hwnd);
  if (w == nullptr) return 0;
  if (index == QWL_STYLE) return w->style;
  // The id is also readable here, widened to 32 bits.
  if (index == QWS_ID) return w->id;
  if (index < 0 || static_cast<size_t>(index) + sizeof(ULONG) > w->words.size()) return 0;
  ULONG v;
  std::memcpy(&v, w->words.data() + index, sizeof v);
  return v;
}

BOOL WinSetWindowULong(HWND hwnd, LONG index, ULONG ul) {
  Window* w = WindowFromHandle(hwnd);
  if (w == nullptr) return FALSE;
  if (index == QWL_STYLE) {
    // Visibility and enabling stay in step with the widget.
    const ULONG changed = w->style ^ ul;
    w->style = ul;
    if ((changed & WS_VISIBLE) && w->widget) w->widget->setVisible((ul & WS_VISIBLE) != 0);
    if ((changed & WS_DISABLED) && w->widget) w->widget->setEnabled((ul & WS_DISABLED) == 0);
    return TRUE;
  }
  if (index < 0 || static_cast<size_t>(index) + sizeof(ULONG) > w->words.size()) return FALSE;
  std::memcpy(w->words.data() + index, &ul, sizeof ul);
  return TRUE;
}

PVOID WinQueryWindowPtr(HWND hwnd, LONG index) {
  const Window* w = WindowFromHandle(hwnd);
  if (w == nullptr) return nullptr;
  if (index == QWP_PFNWP) return reinterpret_cast<PVOID>(w->pfnwp);
  if (index < 0 || static_cast<size_t>(index) + sizeof(PVOID) > w->words.size()) return nullptr;
  PVOID p;
  std::memcpy(&p, w->words.data() + index, sizeof p);
  return p;
}

BOOL WinSetWindowPtr(HWND hwnd, LONG index, PVOID p) {
  Window* w = WindowFromHandle(hwnd);
  if (w == nullptr) return FALSE;
  // A null pointer fails here, because WinSubclassWindow refuses a null procedure.
  if (index == QWP_PFNWP) return WinSubclassWindow(hwnd, reinterpret_cast<PFNWP>(p)) != nullptr ? TRUE : FALSE;
  if (index < 0 || static_cast<size_t>(index) + sizeof(PVOID) > w->words.size()) return FALSE;
  std::memcpy(w->words.data() + index, &p, sizeof p);
  return TRUE;
}

BOOL WinQueryWindowPos(HWND hwnd, SWP* pswp) {
  const Window* w = WindowFromHandle(hwnd);
  if (w == nullptr || pswp == nullptr) return FALSE;
  *pswp = SWP{};
  pswp->hwnd = hwnd;
  pswp->fl = SWP_SIZE | SWP_MOVE;
  if (const Window* p = WindowFromHandle(w->parent)) {
    auto it = std::find(p->children.begin(), p->children.end(), hwnd);
    // The sibling just in front of this one is the window it sits behind; the frontmost child, or
    // one missing from its parent's list, reports HWND_TOP.
    pswp->hwndInsertBehind = (it == p->children.begin() || it == p->children.end()) ? HWND_TOP : *(it - 1);
  }
  if (IsTopLevel(*w)) return TopLevelQueryPos(*w, pswp);
  pswp->cx = w->cx;
  pswp->cy = w->cy;
  if (w->qtPlaced && w->widget && w->widget->parentWidget()) {
    // Laid out by Qt: measured against the parent's interior, wherever the widget sits.
    const Window* p = WindowFromHandle(w->parent);
    const QWidget* host = p != nullptr && p->childHost ? p->childHost.data() : w->widget->parentWidget();
    const QPoint topLeft = host->mapFromGlobal(w->widget->mapToGlobal(QPoint(0, 0)));
    pswp->x = topLeft.x();
    // Converted to the bottom-left origin: a host 300 high with the widget's top at 50 and cy 100
    // gives y = 150.
    pswp->y = host->height() - (topLeft.y() + w->cy);
  } else {
    pswp->x = w->x;
    pswp->y = w->y;
  }
  return TRUE;
}

BOOL WinSetWindowPos(HWND hwnd, HWND hwndInsertBehind, LONG x, LONG y, LONG cx, LONG cy, ULONG fl) {
  Window* w = WindowFromHandle(hwnd);
  if (w == nullptr || hwnd == HWND_DESKTOP || hwnd == HWND_OBJECT) return FALSE;
  if (IsTopLevel(*w)) return TopLevelSetPos(*w, hwndInsertBehind, x, y, cx, cy, fl);

  // The handle is removed and re-inserted. Example: children [A,B,C] with C placed behind A become
  // [A,C,B], and the widget is stacked under A's.
  if ((fl & SWP_ZORDER) != 0) {
    if (Window* p = WindowFromHandle(w->parent)) {
      std::erase(p->children, hwnd);
      if (hwndInsertBehind == HWND_BOTTOM) {
        p->children.push_back(hwnd);
        if (w->widget) w->widget->lower();
      } else {
        auto it = std::find(p->children.begin(), p->children.end(), hwndInsertBehind);
        if (hwndInsertBehind == HWND_TOP || it == p->children.end()) {
          p->children.insert(p->children.begin(), hwnd);
          if (w->widget) w->widget->raise();
        } else {
          p->children.insert(it + 1, hwnd);
          const Window* above = WindowFromHandle(hwndInsertBehind);
          if (w->widget && above != nullptr && above->widget) w->widget->stackUnder(above->widget);
        }
      }
    }
  }
  // Qt-placed windows ignore moves and sizes, since Qt owns their geometry; a negative size is
  // clamped to 0.
  if ((fl & (SWP_MOVE | SWP_SIZE)) != 0 && !w->qtPlaced) {
    if (fl & SWP_MOVE) {
      w->x = x;
      w->y = y;
    }
    const LONG newCx = (fl & SWP_SIZE) ? std::max<LONG>(0, cx) : w->cx;
    const LONG newCy = (fl & SWP_SIZE) ? std::max<LONG>(0, cy) : w->cy;
    // The widget's top is the host height minus y minus the height: host 300, y 20, cy 100 gives
    // top 180.
    if (w->widget) w->widget->setGeometry(w->x, WindowHostHeight(*w) - w->y - newCy, newCx, newCy);
    // Looked up again because window procedures reached while the widget was resized may have
    // destroyed the window.
    if (Window* again = WindowFromHandle(hwnd)) WindowResized(*again, newCx, newCy);
  }
  if (fl & SWP_SHOW) WinShowWindow(hwnd, TRUE);
  // Hide is applied after show, so a call with both flags leaves the window hidden.
  if (fl & SWP_HIDE) WinShowWindow(hwnd, FALSE);
  if (fl & SWP_ACTIVATE) {
    if (Window* again = WindowFromHandle(hwnd); again != nullptr && again->widget) {
      again->widget->window()->raise();
      again->widget->window()->activateWindow();
    }
  }
  return TRUE;
}

BOOL WinQueryWindowRect(HWND hwnd, RECTL* prcl) {
  const Window* w = WindowFromHandle(hwnd);
  if (w == nullptr || prcl == nullptr) return FALSE;
  if (IsTopLevel(*w)) {
    SWP swp;
    // For top-level windows the size comes from the top-level query; the rectangle always starts
    // at 0,0.
    TopLevelQueryPos(*w, &swp);
    *prcl = RECTL{0, 0, swp.cx, swp.cy};
    return TRUE;
  }
  *prcl = RECTL{0, 0, w->cx, w->cy};
  return TRUE;
}

BOOL WinMapWindowPoints(HWND hwndFrom, HWND hwndTo, POINTL* pptl, LONG cwpt) {
  const Window* from = WindowFromHandle(hwndFrom);
  const Window* to = WindowFromHandle(hwndTo);
  // A count of zero succeeds and changes nothing.
  if (from == nullptr || to == nullptr || pptl == nullptr || cwpt < 0) return FALSE;
  // Both origins in Qt's global coordinates, where y runs down.
  const QPoint a = GlobalOrigin(*from);
  const QPoint b = GlobalOrigin(*to);
  for (LONG i = 0; i < cwpt; ++i) {
    pptl[i].x += a.x() - b.x();
    // The y offset is reversed because window y runs up. Example: from-origin (100,500), to-origin
    // (40,600): point (10,10) becomes (70,110).
    pptl[i].y += b.y() - a.y();
  }
  return TRUE;
}

LONG WinQuerySysValue(HWND, LONG iSysValue) {
  if (!QueueOnMainThread()) return 0;
  const QStyle* style = QApplication::style();
  switch (iSysValue) {
    case SV_CXSCREEN:
      return WindowDesktopRect().width();
    case SV_CYSCREEN:
      return WindowDesktopRect().height();
    case SV_CXVSCROLL:
    case SV_CYHSCROLL:
      return style->pixelMetric(QStyle::PM_ScrollBarExtent);
    case SV_CYTITLEBAR:
      return style->pixelMetric(QStyle::PM_TitleBarHeight);
    case SV_CYMENU:
      // A temporary menu bar is built just to read its preferred height.
      return QMenuBar().sizeHint().height();
    case SV_CXDBLCLK:
      return QApplication::startDragDistance();
    case SV_DBLCLKTIME:
      return QApplication::doubleClickInterval();
    case SV_CXBORDER:
    case SV_CYBORDER:
      // Borders are a fixed one pixel; any index not listed returns 0.
      return 1;
    default:
      return 0;
  }
}
