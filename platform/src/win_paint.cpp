// Painting through backing stores: invalid regions, paints, presentation spaces on the backing
// store, and scrolling its pixels.
#include <cstring>
#include <unordered_map>

#include "ps.h"
#include "window.h"
#include "window_queue.h"

namespace {

// Records one open presentation space. CloseSpace only closes it when the caller's fromBeginPaint
// matches, so WinEndPaint cannot close a space from WinGetPS, and the reverse.
struct OpenPs {
  HWND hwnd;
  QRegion region;  // what reaches the screen when the presentation space is given back
  bool fromBeginPaint;
};

// Keyed by the presentation-space handle. An entry lives from OpenSpace until CloseSpace succeeds.
std::unordered_map<HPS, OpenPs> openSpaces;
// Created at 1×1 on first use and shared by every desktop and object-window space.
QImage desktopScratch;

// Qt coordinates, with the origin at the top left and y running down.
QRect Whole(const Window& w) { return QRect(0, 0, w.cx, w.cy); }

// The areas of visible child windows, in the window's own Qt coordinates.
QRegion ChildrenArea(const Window& w) {
  QRegion area;
  // Children are only excluded when their widgets sit directly in this window's widget; otherwise
  // nothing is clipped out.
  if (w.childHost != w.widget) return area;
  for (HWND child : w.children) {
    const Window* c = WindowFromHandle(child);
    if (c != nullptr && c->widget && c->widget->parentWidget() == w.widget && !c->widget->isHidden())
      area += c->widget->geometry();
  }
  return area;
}

bool ClipsChildren(const Window& w) {
  return (w.style & WS_CLIPCHILDREN) != 0 || (w.cls != nullptr && (w.cls->flStyle & CS_CLIPCHILDREN) != 0);
}

// Recurses into children, moving the region into each child's coordinates. For example, a child at
// Qt (10,20) of size 30×30 and a region of (0,0,50,50) give the child (0,0,30,30).
void Invalidate(Window& w, const QRegion& region, bool includeChildren) {
  const QRegion r = region & Whole(w);
  if (r.isEmpty()) return;
  w.invalid += r;
  // Controls that Qt draws itself have nothing in a backing store to repaint.
  if (w.cls != nullptr && w.cls->createWidget && w.widget) w.widget->update(r);
  if (!includeChildren || w.childHost != w.widget) return;
  for (HWND child : w.children) {
    Window* c = WindowFromHandle(child);
    if (c == nullptr || !c->widget || c->widget->parentWidget() != w.widget) continue;
    const QRect g = c->widget->geometry();
    Invalidate(*c, (r & g).translated(-g.topLeft()), true);
  }
}

// The clip given here is also the region flushed to the screen when the space is closed.
HPS OpenSpace(Window& w, const QRegion& clip, bool fromBeginPaint) {
  QImage* target;
  if (w.hwnd == HWND_DESKTOP || w.hwnd == HWND_OBJECT) {
    // Nothing is drawn on the desktop; its presentation space still measures fonts.
    if (desktopScratch.isNull()) desktopScratch = QImage(1, 1, QImage::Format_RGB32);
    target = &desktopScratch;
  } else {
    target = &WindowEnsureBacking(w);
  }
  const HPS hps = PsCreateForImage(target, clip, w.hwnd);
  if (hps != NULLHANDLE) openSpaces[hps] = OpenPs{w.hwnd, clip, fromBeginPaint};
  return hps;
}

BOOL CloseSpace(HPS hps, bool fromBeginPaint) {
  auto it = openSpaces.find(hps);
  if (it == openSpaces.end() || it->second.fromBeginPaint != fromBeginPaint) return FALSE;
  // The entry is copied before erase, because erasing invalidates the iterator. If the window is
  // gone by now, the space is only destroyed.
  const OpenPs open = it->second;
  openSpaces.erase(it);
  PsDestroy(hps);
  if (Window* w = WindowFromHandle(open.hwnd)) WindowFlush(*w, open.region);
  return TRUE;
}

// Moves the pixels of src by (dx, dy) within the image; src and its destination lie inside it.
void MovePixels(QImage& image, const QRect& dest, int dx, int dy) {
  if (dest.isEmpty()) return;
  const size_t bytes = static_cast<size_t>(dest.width()) * 4;
  const auto copyRow = [&](int y) {
    std::memmove(image.scanLine(y) + dest.left() * 4, image.constScanLine(y - dy) + (dest.left() - dx) * 4, bytes);
  };
  // Rows are copied in the order that never reads a row already overwritten.
  if (dy > 0)
    for (int y = dest.bottom(); y >= dest.top(); --y) copyRow(y);
  else
    for (int y = dest.top(); y <= dest.bottom(); ++y) copyRow(y);
}

}  // namespace

MRESULT WindowSendPaint(HWND hwnd) {
  Window* w = WindowFromHandle(hwnd);
  if (w == nullptr) return nullptr;
  // If the handler never called WinBeginPaint, paints stays unchanged. The region that was invalid
  // before the call is then dropped anyway, so the same paint is not sent again and again. Areas
  // invalidated during the call are kept.
  const unsigned long before = w->paints;
  const QRegion invalidBefore = w->invalid;
  const MRESULT r = WindowCall(hwnd, WM_PAINT, MPVOID, MPVOID);
  if (Window* after = WindowFromHandle(hwnd); after != nullptr && after->paints == before)
    after->invalid -= invalidBefore;
  return r;
}

QImage WindowBackingStore(HWND hwnd) {
  const Window* w = WindowFromHandle(hwnd);
  return w != nullptr ? w->backing.copy() : QImage();
}

BOOL WinInvalidateRect(HWND hwnd, const RECTL* prcl, BOOL fIncludeChildren) {
  Window* w = WindowFromHandle(hwnd);
  if (w == nullptr) return FALSE;
  // For the desktop, the rectangle is ignored and every top-level window is invalidated whole,
  // with its children.
  if (hwnd == HWND_DESKTOP) {
    for (HWND top : w->children) WinInvalidateRect(top, nullptr, TRUE);
    return TRUE;
  }
  Invalidate(*w, prcl != nullptr ? QRegion(WindowRectToQt(*w, *prcl)) : QRegion(Whole(*w)), fIncludeChildren != FALSE);
  return TRUE;
}

BOOL WinValidateRect(HWND hwnd, const RECTL* prcl, BOOL fIncludeChildren) {
  Window* w = WindowFromHandle(hwnd);
  if (w == nullptr) return FALSE;
  const QRegion r = prcl != nullptr ? QRegion(WindowRectToQt(*w, *prcl)) : QRegion(Whole(*w));
  w->invalid -= r;
  // Unlike Invalidate, this reaches only direct children, one level down.
  if (fIncludeChildren && w->childHost == w->widget)
    for (HWND child : w->children)
      if (Window* c = WindowFromHandle(child); c != nullptr && c->widget) {
        const QRect g = c->widget->geometry();
        c->invalid -= (r & g).translated(-g.topLeft());
      }
  return TRUE;
}

BOOL WinUpdateWindow(HWND hwnd) {
  const Window* w = WindowFromHandle(hwnd);
  if (w == nullptr) return FALSE;
  // A hidden window keeps its invalid region until it is shown.
  if (!WinIsWindowVisible(hwnd)) return TRUE;
  if (!w->invalid.isEmpty()) WindowSendPaint(hwnd);
  // Children are painted too, after their parent, as WM_PAINT would have reached them.
  if (const Window* again = WindowFromHandle(hwnd)) {
    // The list is copied because painting may create or destroy windows and so change children.
    const std::vector<HWND> children = again->children;
    for (HWND child : children) WinUpdateWindow(child);
  }
  return TRUE;
}

BOOL WinQueryUpdateRect(HWND hwnd, RECTL* prcl) {
  const Window* w = WindowFromHandle(hwnd);
  if (w == nullptr) return FALSE;
  const QRect r = w->invalid.boundingRect();
  // Only the bounding rectangle is reported, so a region made of two separate parts comes back as
  // the box around both.
  if (prcl != nullptr) *prcl = r.isEmpty() ? RECTL{0, 0, 0, 0} : WindowRectFromQt(*w, r);
  return r.isEmpty() ? FALSE : TRUE;
}

HPS WinBeginPaint(HWND hwnd, HPS, RECTL* prclPaint) {
  Window* w = WindowFromHandle(hwnd);
  if (w == nullptr) return NULLHANDLE;
  // The clip is taken before the invalid region is cleared. The whole region is cleared, including
  // the parts under children that were cut out of the clip.
  QRegion clip = w->invalid & Whole(*w);
  if (ClipsChildren(*w)) clip -= ChildrenArea(*w);
  const HPS hps = OpenSpace(*w, clip, true);
  if (hps == NULLHANDLE) return NULLHANDLE;
  // Counted so that WindowSendPaint can tell whether the handler painted.
  ++w->paints;
  w->invalid = QRegion();
  if (prclPaint != nullptr) {
    const QRect r = clip.boundingRect();
    *prclPaint = r.isEmpty() ? RECTL{0, 0, 0, 0} : WindowRectFromQt(*w, r);
  }
  return hps;
}

BOOL WinEndPaint(HPS hps) { return CloseSpace(hps, true); }

// Covers the whole window, not just its invalid part, and validates nothing.
HPS WinGetPS(HWND hwnd) {
  Window* w = WindowFromHandle(hwnd);
  if (w == nullptr) return NULLHANDLE;
  QRegion clip(Whole(*w));
  if (ClipsChildren(*w)) clip -= ChildrenArea(*w);
  return OpenSpace(*w, clip, false);
}

BOOL WinReleasePS(HPS hps) { return CloseSpace(hps, false); }

LONG WinScrollWindow(HWND hwnd, LONG dx, LONG dy, const RECTL* prclScroll, const RECTL* prclClip, HRGN,
                     RECTL* prclUpdate, ULONG rgfsw) {
  Window* w = WindowFromHandle(hwnd);
  if (w == nullptr || hwnd == HWND_DESKTOP || hwnd == HWND_OBJECT) return RGN_ERROR;
  QImage& image = WindowEnsureBacking(*w);
  const QRect whole = Whole(*w) & image.rect();
  const QRect scroll = (prclScroll != nullptr ? WindowRectToQt(*w, *prclScroll) : whole) & whole;
  const QRect clip = (prclClip != nullptr ? WindowRectToQt(*w, *prclClip) : whole) & whole;
  const QRect area = scroll & clip;
  // Qt's y runs down: contents moving up (dy > 0) move to smaller Qt y.
  const int qdx = dx, qdy = -dy;
  // Example: scrolling (0,0,100,100) with dy=10 gives qdy=-10, so dest holds rows 0–89 and rows
  // 90–99 are left uncovered.
  const QRect dest = scroll.translated(qdx, qdy) & area;
  MovePixels(image, dest, qdx, qdy);

  const QRegion uncovered = QRegion(area) - dest;
  // What was waiting to be painted moves with the pixels it belongs to.
  const QRegion movedInvalid = (w->invalid & scroll).translated(qdx, qdy) & area;
  // Invalid parts outside the scrolled area are kept; inside it, only the moved invalid parts
  // remain.
  w->invalid = (w->invalid - area) + movedInvalid;
  if (rgfsw & SW_INVALIDATERGN) w->invalid += uncovered;

  // Only children that Qt does not place are moved, by the same dx and dy in this system's
  // coordinates.
  if (rgfsw & SW_SCROLLCHILDREN)
    for (HWND child : w->children)
      if (Window* c = WindowFromHandle(child);
          c != nullptr && !c->qtPlaced && c->widget && scroll.intersects(c->widget->geometry()))
        WinSetWindowPos(child, NULLHANDLE, c->x + dx, c->y + dy, 0, 0, SWP_MOVE);

  if (prclUpdate != nullptr) {
    const QRect r = uncovered.boundingRect();
    *prclUpdate = r.isEmpty() ? RECTL{0, 0, 0, 0} : WindowRectFromQt(*w, r);
  }
  WindowFlush(*w, area);
  if (uncovered.isEmpty()) return RGN_NULL;
  // Tells the caller the shape of what was left uncovered: nothing, one rectangle, or several.
  return uncovered.rectCount() == 1 ? RGN_RECT : RGN_COMPLEX;
}
