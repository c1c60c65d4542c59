// The window registry: handles to records, classes, creation and destruction.
#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <cstring>
#include <map>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "colors.h"
#include "drag.h"
#include "pmgpi.h"
#include "ps.h"
#include "window.h"
#include "window_queue.h"

namespace {

// Each class record is held by unique_ptr, so its address stays fixed while the map changes;
// windows keep a raw pointer to it in cls.
std::map<std::string, std::unique_ptr<WindowClass>> classes;
// Owns every window record, including the predefined ones once they have been asked for. It is
// only read or changed through code that checks QueueOnMainThread first.
std::unordered_map<HWND, std::unique_ptr<Window>> windows;

// WinPostMsg asks from any thread whether a handle is live; only this set is shared.
std::mutex liveMutex;
// Mirrors the keys of windows. SetLive keeps it in step on creation and destruction, so
// WindowIsLive can answer without touching windows.
std::unordered_set<HWND> live;

// Handles count up from a base above the predefined windows and are never reused in a run, so a
// stale handle can never reach a newer window.
constexpr ULONG kFirstHandle = 0x00010001;
// Each WindowCreate takes the current value and then advances it by one.
ULONG nextHandle = kFirstHandle;
// Set only by WindowSetMainFrame and cleared by WindowDestroy when that window goes.
// WindowMainFrame still checks for a live record before it returns it.
HWND mainFrame = NULLHANDLE;

// Every change to live takes liveMutex, because WindowIsLive reads the set from other threads.
void SetLive(HWND h, bool on) {
  PlatformLock lock(liveMutex);
  if (on)
    live.insert(h);
  else
    live.erase(h);
}

// The desktop and the object window are records like any other, made when first asked for.
Window* PredefinedWindow(HWND hwnd) {
  // The record has no class, so WindowCall reaches WinDefWindowProc through pfnwp. Its size is
  // that of the primary screen at the moment the record is made.
  auto w = std::make_unique<Window>();
  w->hwnd = hwnd;
  w->pfnwp = WinDefWindowProc;
  w->style = WS_VISIBLE;
  w->qtPlaced = true;
  const QRect screen = WindowDesktopRect();
  w->cx = screen.width();
  w->cy = screen.height();
  Window* raw = w.get();
  windows.emplace(hwnd, std::move(w));
  SetLive(hwnd, true);
  return raw;
}

// Builds the list in post-order: children, then owned top-level windows, then the window itself.
// For A with child B and owned dialog D the list is [B, D, A], so the root always comes last. The
// find makes a window reached twice appear only once.
void CollectForDestroy(HWND hwnd, std::vector<HWND>& out) {
  const Window* w = WindowFromHandle(hwnd);
  if (w == nullptr || std::find(out.begin(), out.end(), hwnd) != out.end()) return;
  for (HWND child : w->children) CollectForDestroy(child, out);
  // Top-level windows this one owns (its dialogs, its pop-up menus) would be left orphaned.
  if (const Window* desktop = WindowFromHandle(HWND_DESKTOP))
    for (HWND top : desktop->children)
      if (const Window* t = WindowFromHandle(top); t != nullptr && t->owner == hwnd) CollectForDestroy(top, out);
  out.push_back(hwnd);
}

// Collects the whole tree depth-first in the order of each children list, so a parent always comes
// before its descendants.
void AllFrom(const Window& w, std::vector<HWND>& out) {
  for (HWND child : w.children) {
    out.push_back(child);
    if (const Window* c = WindowFromHandle(child)) AllFrom(*c, out);
  }
}

}  // namespace

// Returns null on any thread but the queue's own and for a null handle. A lookup of the desktop or
// object window can insert a new record into windows.
Window* WindowFromHandle(HWND hwnd) {
  if (hwnd == NULLHANDLE || !QueueOnMainThread()) return nullptr;
  auto it = windows.find(hwnd);
  if (it != windows.end()) return it->second.get();
  if (hwnd == HWND_DESKTOP || hwnd == HWND_OBJECT) return PredefinedWindow(hwnd);
  return nullptr;
}

// May be called from any thread. The predefined handles count as live even before their records
// exist.
bool WindowIsLive(HWND hwnd) {
  if (hwnd == HWND_DESKTOP || hwnd == HWND_OBJECT) return true;
  PlatformLock lock(liveMutex);
  return live.count(hwnd) != 0;
}

// The nearest ancestor that carries the property decides the result. If that handle's record is
// gone, the result is NULLHANDLE rather than a match further up.
HWND WindowFromWidget(const QWidget* widget) {
  for (const QWidget* w = widget; w != nullptr; w = w->parentWidget()) {
    const QVariant v = w->property("vidudHwnd");
    if (v.isValid()) {
      const HWND h{v.toUInt()};
      return WindowFromHandle(h) != nullptr ? h : NULLHANDLE;
    }
  }
  return NULLHANDLE;
}

// A class needs a name and a procedure. Registering a name a second time move-assigns into the
// existing record, so windows already made see the new style and data size through cls. They keep
// the pfnwp they copied at creation.
bool WindowRegisterClass(WindowClass cls) {
  if (cls.name.empty() || cls.pfnwp == nullptr) return false;
  auto stored = std::make_unique<WindowClass>(std::move(cls));
  auto& slot = classes[stored->name];
  if (slot) {
    // Windows of the old class keep pointing at it; keep its record alive and reuse it in place.
    *slot = std::move(*stored);
  } else {
    slot = std::move(stored);
  }
  return true;
}

// Returns null for an unknown name.
const WindowClass* WindowFindClass(const std::string& name) {
  auto it = classes.find(name);
  return it != classes.end() ? it->second.get() : nullptr;
}

HWND WindowMainFrame() { return WindowFromHandle(mainFrame) != nullptr ? mainFrame : NULLHANDLE; }
void WindowSetMainFrame(HWND frame) { mainFrame = frame; }

// Falls back to 1024 by 768 when Qt has no primary screen.
QRect WindowDesktopRect() {
  if (const QScreen* s = QGuiApplication::primaryScreen()) return s->geometry();
  return QRect(0, 0, 1024, 768);
}

// Height of the area the window is placed in: the screen for top-level and object windows,
// otherwise the parent's child host or its cy. Returns 0 when the parent record is gone.
int WindowHostHeight(const Window& w) {
  if (w.parent == HWND_DESKTOP || w.parent == HWND_OBJECT) return WindowDesktopRect().height();
  const Window* p = WindowFromHandle(w.parent);
  if (p == nullptr) return 0;
  if (p->childHost) return p->childHost->height();
  return p->cy;
}

// Works in a fixed order: check, make the record and mark it live, link it to the parent, make a
// hidden widget, send WM_CREATE, then place and show it. The procedure can run, and destroy the
// window, at any of the later steps.
HWND WindowCreate(HWND parent, const char* className, const char* text, ULONG style, LONG x, LONG y, LONG cx, LONG cy,
                  HWND owner, HWND insertBehind, ULONG id, PVOID ctlData, PVOID presParams) {
  if (!QueueOnMainThread() || className == nullptr) return NULLHANDLE;
  const WindowClass* cls = WindowFindClass(className);
  Window* p = WindowFromHandle(parent);
  // A parent that is being destroyed takes no new children.
  if (cls == nullptr || p == nullptr || p->destroying) return NULLHANDLE;
  // An owner with no record is dropped rather than failing the creation.
  if (owner != NULLHANDLE && WindowFromHandle(owner) == nullptr) owner = NULLHANDLE;

  auto rec = std::make_unique<Window>();
  Window& w = *rec;
  const HWND hwnd{nextHandle++};
  w.hwnd = hwnd;
  w.cls = cls;
  w.pfnwp = cls->pfnwp;
  w.parent = parent;
  w.owner = owner;
  w.id = static_cast<USHORT>(id);
  // WS_VISIBLE is held back here and applied by WinShowWindow at the end, once WM_CREATE has run.
  w.style = style & ~WS_VISIBLE;
  w.text = text != nullptr ? text : "";
  // The class's cbWindowData bytes start as zero.
  w.words.assign(cls->cbWindowData, 0);
  windows.emplace(hwnd, std::move(rec));
  SetLive(hwnd, true);
  // HWND_BOTTOM appends. Every other insertBehind value, including a sibling handle, puts the
  // window at the front.
  if (insertBehind == HWND_BOTTOM)
    p->children.push_back(hwnd);
  else
    p->children.insert(p->children.begin(), hwnd);

  // Object windows get no widget at all.
  if (parent != HWND_OBJECT) {
    // Top-level windows get no Qt parent. Children go into the parent's childHost, which can
    // differ from its widget.
    QWidget* host = parent == HWND_DESKTOP ? nullptr : p->childHost.data();
    QWidget* widget = cls->createWidget ? cls->createWidget(w, host) : WindowMakeGenericWidget(w, host);
    w.widget = widget;
    // createWidget may already have set childHost; otherwise children are hosted by the widget
    // itself.
    if (!w.childHost) w.childHost = widget;
    if (widget != nullptr) {
      // The tag that WindowFromWidget looks for.
      widget->setProperty("vidudHwnd", static_cast<uint>(hwnd.number()));
      DragAcceptDrops(widget);
      // Nothing is shown before WM_CREATE has run and the window has its place.
      widget->setVisible(false);
      if ((style & WS_DISABLED) != 0) widget->setEnabled(false);
    }
  }

  CREATESTRUCT cs{presParams, ctlData, id, insertBehind, owner, cy, cx, y, x, style, text, className, parent};
  // A non-null result from WM_CREATE means the procedure refused the window.
  const MRESULT refused = WindowCall(hwnd, WM_CREATE, ctlData, &cs);
  // The procedure may have destroyed the window during WM_CREATE, which also ends the creation.
  if (WindowFromHandle(hwnd) == nullptr) return NULLHANDLE;
  if (refused != nullptr) {
    WindowDestroy(hwnd);
    return NULLHANDLE;
  }
  // Placed from the arguments only when the widget was not placed by Qt and at least one
  // coordinate is nonzero; all zeros leave it where it is.
  if (!WindowFromHandle(hwnd)->qtPlaced && (cx != 0 || cy != 0 || x != 0 || y != 0))
    WinSetWindowPos(hwnd, NULLHANDLE, x, y, cx, cy, SWP_MOVE | SWP_SIZE);
  if ((style & WS_VISIBLE) != 0) WinShowWindow(hwnd, TRUE);
  // Showing runs the procedure again, which may destroy the window.
  return WindowFromHandle(hwnd) != nullptr ? hwnd : NULLHANDLE;
}

bool WindowDestroy(HWND hwnd) {
  Window* root = WindowFromHandle(hwnd);
  // A call made for a window whose destruction is under way, for example from its own WM_DESTROY,
  // returns false.
  if (root == nullptr || root->destroying || hwnd == HWND_DESKTOP || hwnd == HWND_OBJECT) return false;
  std::vector<HWND> doomed;
  CollectForDestroy(hwnd, doomed);
  // Every record is marked before any WM_DESTROY goes out, so handlers cannot create children
  // under the tree or start a second destruction.
  for (HWND h : doomed) WindowFromHandle(h)->destroying = true;
  // Children hear it first, while every record of the tree still answers.
  for (HWND h : doomed)
    if (WindowFromHandle(h) != nullptr) WindowCall(h, WM_DESTROY, MPVOID, MPVOID);

  for (HWND h : doomed) {
    auto it = windows.find(h);
    if (it == windows.end()) continue;
    // The record is moved out first, so w stays usable for this iteration while lookups of h
    // already return null.
    std::unique_ptr<Window> w = std::move(it->second);
    windows.erase(it);
    SetLive(h, false);
    // Drops this window's posted messages and its timers.
    QueueForgetWindow(h);
    if (mainFrame == h) mainFrame = NULLHANDLE;
    // Children come before their parents in doomed, so the parent's record is still there to
    // unlink from.
    if (Window* p = WindowFromHandle(w->parent)) std::erase(p->children, h);
    PsDetachImage(&w->backing);
    // The widget may be inside one of its own event handlers right now, so it goes later; widgets
    // of child windows go with their parent's widget.
    if (w->widget) {
      // A child's widget is deleted along with its doomed parent's widget, unless the child's
      // widget is a window of its own.
      const bool insideDoomedParent =
          w->parent != HWND_DESKTOP && std::find(doomed.begin(), doomed.end(), w->parent) != doomed.end();
      // Clearing the tag makes WindowFromWidget stop mapping the widget to the freed handle.
      w->widget->setProperty("vidudHwnd", QVariant());
      if (!insideDoomedParent || w->widget->isWindow()) {
        w->widget->hide();
        w->widget->deleteLater();
      }
    }
  }
  return true;
}

namespace {
// One-shot flag that WindowCallFromQueue sets just before a WindowCall; the next WindowCall
// consumes it.
thread_local bool nextCallFromQueue = false;
// True while a procedure runs for a message that WinDispatchMsg handed on.
thread_local bool callFromQueue = false;
}  // namespace

void WindowCallFromQueue() { nextCallFromQueue = true; }
bool WindowCallIsFromQueue() { return callFromQueue; }

MRESULT WindowCall(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  AssertNoPlatformLock();
  // The flag is consumed even when the window is gone, so it cannot carry over to an unrelated
  // later call.
  const bool fromQueue = std::exchange(nextCallFromQueue, false);
  const Window* w = WindowFromHandle(hwnd);
  if (w == nullptr || w->pfnwp == nullptr) return nullptr;
  const PFNWP proc = w->pfnwp;
  // Saved and restored around the procedure: when a dispatched WM_CHAR sends WM_VSCROLL, the inner
  // call sees false, and the outer one sees true again afterwards.
  const bool outer = std::exchange(callFromQueue, fromQueue);
  const MRESULT result = proc(hwnd, msg, mp1, mp2);
  callFromQueue = outer;
  return result;
}

// Returns the desktop tree, then the object tree. The lookups create the predefined records if
// they do not exist yet.
std::vector<HWND> WindowAll() {
  std::vector<HWND> out;
  if (const Window* desktop = WindowFromHandle(HWND_DESKTOP)) AllFrom(*desktop, out);
  if (const Window* object = WindowFromHandle(HWND_OBJECT)) AllFrom(*object, out);
  return out;
}

// RECTL runs bottom-up. With cy 100, {10, 20, 50, 60} becomes QRect(10, 40, 40, 40).
QRect WindowRectToQt(const Window& w, const RECTL& r) {
  return QRect(r.xLeft, w.cy - r.yTop, r.xRight - r.xLeft, r.yTop - r.yBottom);
}

// The inverse of WindowRectToQt: QRect(10, 40, 40, 40) with cy 100 gives back {10, 20, 50, 60}.
RECTL WindowRectFromQt(const Window& w, const QRect& r) {
  return RECTL{r.left(), w.cy - (r.top() + r.height()), r.left() + r.width(), w.cy - r.top()};
}

// The backing is at least 1 by 1. It is only rebuilt when its size differs from cx by cy, and new
// areas start in the background colour.
QImage& WindowEnsureBacking(Window& w) {
  const int width = std::max<LONG>(1, w.cx);
  const int height = std::max<LONG>(1, w.cy);
  if (w.backing.width() != width || w.backing.height() != height) {
    QImage fresh(width, height, QImage::Format_RGB32);
    fresh.fill(PsBackColorFromIndex(CLR_BACKGROUND));
    if (!w.backing.isNull()) {
      // The old pixels keep their place relative to the bottom-left corner.
      const int shift = height - w.backing.height();
      for (int row = 0; row < w.backing.height(); ++row) {
        const int to = row + shift;
        if (to < 0 || to >= height) continue;
        // Four bytes per RGB32 pixel. Only the narrower of the two widths is copied, so a narrower
        // image is cut on the right and a wider one keeps background there.
        const int bytes = std::min(w.backing.width(), width) * 4;
        std::memcpy(fresh.scanLine(to), w.backing.constScanLine(row), static_cast<size_t>(bytes));
      }
    }
    // The old image goes through PsDetachImage before it is replaced, as WindowDestroy does before
    // a record goes.
    PsDetachImage(&w.backing);
    w.backing = std::move(fresh);
  }
  return w.backing;
}

// Does nothing when the size is unchanged. Otherwise it updates the record, backing, invalid
// region and child positions before WM_SIZE goes out.
void WindowResized(Window& w, int width, int height) {
  if (w.cx == width && w.cy == height) return;
  // The handle is kept because WM_SIZE may destroy the record; w is not used after that call.
  const HWND hwnd = w.hwnd;
  const LONG oldCx = w.cx, oldCy = w.cy;
  const QRegion oldInvalid = w.invalid;
  w.cx = width;
  w.cy = height;
  // Classes without createWidget get the generic widget and keep a backing image even before it
  // exists.
  const bool painted = w.cls != nullptr && !w.cls->createWidget;
  if (painted || !w.backing.isNull()) WindowEnsureBacking(w);
  const QRect all(0, 0, width, height);
  if (w.cls != nullptr && (w.cls->flStyle & CS_SIZEREDRAW) != 0) {
    w.invalid = QRegion(all);
  } else {
    // Qt's y runs from the top, so bottom-anchored content and its invalid parts shift by the
    // change in height; what was not there before is invalid now.
    const int shift = height - oldCy;
    // For example, going from 100 by 80 to 100 by 100 gives shift 20: the old invalid parts move
    // down 20, and the new strip from y 0 to 20 becomes invalid.
    const QRect kept(0, shift, oldCx, oldCy);
    w.invalid = (oldInvalid.translated(0, shift) + (QRegion(all) - QRegion(kept))) & QRegion(all);
  }
  // Children placed by their records keep their bottom-left distance.
  if (w.childHost == w.widget)
    for (HWND child : w.children)
      if (Window* c = WindowFromHandle(child); c != nullptr && !c->qtPlaced && c->widget)
        c->widget->move(c->x, height - c->y - c->cy);
  if (w.widget) w.widget->update();
  // Both the old and the new sizes are cut to 16 bits each.
  WindowCall(hwnd, WM_SIZE, MPFROM2SHORT(static_cast<USHORT>(oldCx), static_cast<USHORT>(oldCy)),
             MPFROM2SHORT(static_cast<USHORT>(width), static_cast<USHORT>(height)));
  const Window* after = WindowFromHandle(hwnd);
  // Looked up again because the WM_SIZE handler may have destroyed the window.
  if (after != nullptr && after->cls != nullptr && (after->cls->flStyle & CS_SYNCPAINT) != 0) WinUpdateWindow(hwnd);
}

void WindowMoved(Window& w) { WindowCall(w.hwnd, WM_MOVE, MPVOID, MPVOID); }

// Only schedules a Qt repaint of the region.
void WindowFlush(Window& w, const QRegion& region) {
  if (w.widget) w.widget->update(region);
}

BOOL WinRegisterClass(HAB, PCSZ pszClassName, PFNWP pfnWndProc, ULONG flStyle, ULONG cbWindowData) {
  // Names starting with '#' are refused here; such classes can only come through
  // WindowRegisterClass.
  if (pszClassName == nullptr || pfnWndProc == nullptr || pszClassName[0] == '#') return FALSE;
  WindowClass cls;
  cls.name = pszClassName;
  cls.pfnwp = pfnWndProc;
  cls.flStyle = flStyle;
  cls.cbWindowData = cbWindowData;
  return WindowRegisterClass(std::move(cls)) ? TRUE : FALSE;
}

HWND WinCreateWindow(HWND hwndParent, PCSZ pszClass, PCSZ pszName, ULONG flStyle, LONG x, LONG y, LONG cx, LONG cy,
                     HWND hwndOwner, HWND hwndInsertBehind, ULONG id, PVOID pCtlData, PVOID pPresParams) {
  return WindowCreate(hwndParent, pszClass, pszName, flStyle, x, y, cx, cy, hwndOwner, hwndInsertBehind, id, pCtlData,
                      pPresParams);
}

BOOL WinDestroyWindow(HWND hwnd) { return WindowDestroy(hwnd) ? TRUE : FALSE; }

BOOL WinIsWindow(HAB, HWND hwnd) { return WindowFromHandle(hwnd) != nullptr ? TRUE : FALSE; }
