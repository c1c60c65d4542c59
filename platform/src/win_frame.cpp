// The frame window: a top-level Qt window holding the menu bar, the client, the scroll bars and
// any other children; its placement in desktop coordinates with its restore rectangle; and
// WinCreateStdWindow.
#include <QCloseEvent>
#include <QEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLayout>
#include <QMenuBar>
#include <QPixmap>
#include <QWindowStateChangeEvent>
#include <optional>

#include "bytetext.h"
#include "window.h"
#include "window_classes.h"
#include "window_queue.h"

namespace {

// A rectangle in desktop coordinates (bottom-left origin), decorations included.
struct DesktopRect {
  LONG x = 0, y = 0, cx = 0, cy = 0;
};

struct FrameExtra : WindowExtra {
  ULONG flCreateFlags = 0;
  std::vector<ACCEL> accel;
  // The restore rectangle set through the window words; it becomes the normal geometry when the
  // frame is next minimized or maximized, or when it is restored.
  std::optional<DesktopRect> pendingRestore;
  USHORT xMinimize = 0, yMinimize = 0;
  QGridLayout* grid = nullptr;
  QWidget* content = nullptr;
};

FrameExtra* ExtraOf(const Window& w) {
  return (w.cls != nullptr && w.cls->name == WC_FRAME) ? static_cast<FrameExtra*>(w.extra.get()) : nullptr;
}

// Decorations around the widget's interior as the window system reports them (none before the
// window was first shown, and none without a window manager).
QMargins Decorations(const QWidget& widget) {
  const QRect f = widget.frameGeometry();
  const QRect g = widget.geometry();
  return QMargins(g.left() - f.left(), g.top() - f.top(), f.right() - g.right(), f.bottom() - g.bottom());
}

DesktopRect FromQtOuter(const QRect& outer) {
  const QRect screen = WindowDesktopRect();
  return DesktopRect{outer.left() - screen.left(), screen.top() + screen.height() - (outer.top() + outer.height()),
                     outer.width(), outer.height()};
}

QRect ToQtOuter(const DesktopRect& r) {
  const QRect screen = WindowDesktopRect();
  return QRect(screen.left() + r.x, screen.top() + screen.height() - (r.y + r.cy), r.cx, r.cy);
}

bool IsMinMax(const QWidget& widget) {
  return (widget.windowState() & (Qt::WindowMinimized | Qt::WindowMaximized)) != 0;
}

// A frame without a sizing border keeps the size the program gives it.
void SetInterior(Window& w, QSize inner) {
  const FrameExtra* fx = ExtraOf(w);
  if (fx != nullptr && w.widget->isWindow() && (fx->flCreateFlags & FCF_SIZEBORDER) == 0)
    w.widget->setFixedSize(inner);
  else
    w.widget->resize(inner);
}

// Places a top-level window's outer rectangle (decorations included) in its normal state.
void ApplyNormalGeometry(Window& w, const DesktopRect& r) {
  QWidget& widget = *w.widget;
  const QRect outer = ToQtOuter(r);
  const QMargins m = Decorations(widget);
  const QSize inner(std::max(1, outer.width() - m.left() - m.right()),
                    std::max(1, outer.height() - m.top() - m.bottom()));
  widget.move(outer.topLeft());
  SetInterior(w, inner);
  w.wantedOuter = m.isNull() ? outer : QRect();
  // A hidden window gets Qt's resize event only when shown; the record hears of the size now.
  if (!widget.isVisible()) WindowResized(w, inner.width(), inner.height());
}

DesktopRect RestoreRect(const Window& w) {
  if (const FrameExtra* fx = ExtraOf(w); fx != nullptr && fx->pendingRestore) return *fx->pendingRestore;
  const QWidget& widget = *w.widget;
  if (w.wantedOuter.isValid()) return FromQtOuter(w.wantedOuter);
  if (!IsMinMax(widget)) return FromQtOuter(widget.frameGeometry());
  return FromQtOuter(widget.normalGeometry().marginsAdded(Decorations(widget)));
}

void ApplyPendingRestore(Window& w) {
  FrameExtra* fx = ExtraOf(w);
  if (fx == nullptr || !fx->pendingRestore) return;
  const DesktopRect r = *fx->pendingRestore;
  fx->pendingRestore.reset();
  ApplyNormalGeometry(w, r);
}

class FrameContent : public QWidget {
 public:
  explicit FrameContent(QWidget* parent) : QWidget(parent) { setAutoFillBackground(true); }

 protected:
  void resizeEvent(QResizeEvent*) override {
    const Window* frame = WindowFromHandle(WindowFromWidget(this));
    if (frame == nullptr) return;
    for (HWND child : frame->children) {
      Window* c = WindowFromHandle(child);
      if (c == nullptr || !c->widget || c->widget->parentWidget() != this) continue;
      if (c->id == FID_CLIENT)
        c->widget->setGeometry(rect());
      else if (!c->qtPlaced)
        c->widget->move(c->x, height() - c->y - c->cy);  // children keep their bottom-left distance
    }
  }
};

class FrameWidget : public QWidget {
 public:
  explicit FrameWidget(QWidget* host) : QWidget(host) {
    if (host == nullptr) setWindowFlags(Qt::Window);
  }

 protected:
  void closeEvent(QCloseEvent* e) override {
    e->ignore();
    if (const HWND h = WindowFromWidget(this)) WinPostMsg(h, WM_CLOSE, MPVOID, MPVOID);
  }
  void resizeEvent(QResizeEvent* e) override {
    if (Window* w = WindowFromHandle(WindowFromWidget(this)); w != nullptr && !w->destroying) {
      WindowResized(*w, e->size().width(), e->size().height());
      if (Window* again = WindowFromHandle(WindowFromWidget(this))) TopLevelFitDecorations(*again);
    }
  }
  void moveEvent(QMoveEvent*) override {
    if (Window* w = WindowFromHandle(WindowFromWidget(this)); w != nullptr && !w->destroying) {
      TopLevelFitDecorations(*w);
      WindowMoved(*w);
    }
  }
  void showEvent(QShowEvent*) override {
    if (Window* w = WindowFromHandle(WindowFromWidget(this))) TopLevelFitDecorations(*w);
  }
  void changeEvent(QEvent* e) override {
    QWidget::changeEvent(e);
    if (e->type() != QEvent::WindowStateChange || IsMinMax(*this)) return;
    if (Window* w = WindowFromHandle(WindowFromWidget(this))) ApplyPendingRestore(*w);
  }
  void keyPressEvent(QKeyEvent* e) override { WindowPostInput(WindowFromWidget(this), e); }
  void keyReleaseEvent(QKeyEvent* e) override { WindowPostInput(WindowFromWidget(this), e); }

  bool event(QEvent* e) override {
    const bool done = QWidget::event(e);
    if (e->type() == QEvent::WindowActivate) FocusClientUnlessElsewhere();
    return done;
  }

 private:
  // An active frame gives the keyboard to the window inside it that had it last, or else to its
  // client. Qt decides the focus on activation by itself, and without a window manager it may
  // decide on no window of ours (as after the frame was placed and activated before it was mapped):
  // then keys reach nothing a person can see.
  void FocusClientUnlessElsewhere() {
    if (!isWindow() || !isActiveWindow()) return;
    QWidget* focus = focusWidget();
    if (focus != nullptr && focus != this && focus->isVisible() && WindowFromWidget(focus) != NULLHANDLE) return;
    const HWND client = WinWindowFromID(WindowFromWidget(this), FID_CLIENT);
    // The client may still be hidden while the frame is being placed; Qt gives it the keys once shown.
    if (const Window* c = WindowFromHandle(client); c != nullptr && c->widget)
      c->widget->setFocus(Qt::ActiveWindowFocusReason);
  }
};

QWidget* MakeFrameWidget(Window& w, QWidget* host) {
  auto* frame = new FrameWidget(host);
  auto* grid = new QGridLayout(frame);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setSpacing(0);
  auto* content = new FrameContent(frame);
  grid->addWidget(content, 0, 0);
  auto extra = std::make_unique<FrameExtra>();
  extra->grid = grid;
  extra->content = content;
  w.extra = std::move(extra);
  w.childHost = content;
  w.qtPlaced = host == nullptr;
  return frame;
}

Qt::WindowFlags FlagsFor(ULONG fcf) {
  Qt::WindowFlags f = Qt::Window | Qt::CustomizeWindowHint;
  if (fcf & (FCF_TITLEBAR | FCF_SYSMENU | FCF_MINBUTTON | FCF_MAXBUTTON)) f |= Qt::WindowTitleHint;
  if (fcf & FCF_SYSMENU) f |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
  if (fcf & FCF_MINBUTTON) f |= Qt::WindowMinimizeButtonHint;
  if (fcf & FCF_MAXBUTTON) f |= Qt::WindowMaximizeButtonHint;
  return f;
}

// A scroll bar of the frame, laid out by the frame's grid.
void AddScrollBar(HWND frame, FrameExtra& fx, USHORT id, ULONG style, int row, int column) {
  const HWND bar =
      WindowCreate(frame, WC_SCROLLBAR, "", style | WS_VISIBLE, 0, 0, 0, 0, frame, HWND_TOP, id, nullptr, nullptr);
  Window* w = WindowFromHandle(bar);
  if (w == nullptr || !w->widget) return;
  w->qtPlaced = true;
  fx.grid->addWidget(w->widget, row, column);
}

// Where the shell puts a new main window: two thirds of the screen, each new one a little further
// down and right.
void PlaceByShell(Window& w) {
  static int cascade = 0;
  const QRect screen = WindowDesktopRect();
  const int cx = screen.width() * 2 / 3;
  const int cy = screen.height() * 2 / 3;
  const int step = 32 * (cascade++ % 8);
  const DesktopRect r{screen.width() / 8 + step, screen.height() - screen.height() / 8 - cy - step, cx, cy};
  ApplyNormalGeometry(w, r);
}

MRESULT FrameCreate(HWND hwnd, const FRAMECDATA* data, const CREATESTRUCT* cs) {
  Window* w = WindowFromHandle(hwnd);
  FrameExtra* fx = w != nullptr ? ExtraOf(*w) : nullptr;
  if (fx == nullptr) return MRFROMLONG(TRUE);
  const ULONG fcf = data != nullptr ? data->flCreateFlags : 0;
  const HMODULE hmod = data != nullptr ? data->hmodResources : NULLHANDLE;
  const USHORT idRes = data != nullptr ? data->idResources : 0;
  fx->flCreateFlags = fcf;
  QWidget* widget = w->widget;
  if (widget->isWindow()) widget->setWindowFlags(FlagsFor(fcf));
  if (cs != nullptr && cs->pszText != nullptr) {
    w->text = cs->pszText;
    widget->setWindowTitle(TitleFromBytes(w->text));
  }
  if (fcf & FCF_MENU) {
    const HWND menu = MenuCreateFromResource(hwnd, hwnd, hmod, idRes, MS_ACTIONBAR, FID_MENU);
    if (Window* m = WindowFromHandle(menu); m != nullptr && m->widget) {
      m->qtPlaced = true;
      fx->grid->setMenuBar(m->widget);
      WinShowWindow(menu, TRUE);
    }
  }
  if (fcf & FCF_VERTSCROLL) AddScrollBar(hwnd, *fx, FID_VERTSCROLL, SBS_VERT, 0, 1);
  if (fcf & FCF_HORZSCROLL) AddScrollBar(hwnd, *fx, FID_HORZSCROLL, SBS_HORZ, 1, 0);
  if ((fcf & FCF_VERTSCROLL) && (fcf & FCF_HORZSCROLL)) {
    auto* corner = new QWidget(widget);
    corner->setAutoFillBackground(true);
    fx->grid->addWidget(corner, 1, 1);
  }
  if (fcf & FCF_ACCELTABLE)
    if (const RESOURCE* r = WinQueryResource(hmod, RT_ACCELTABLE, idRes); r != nullptr && r->pData != nullptr) {
      const auto* table = static_cast<const ACCEL*>(r->pData);
      fx->accel.assign(table, table + r->cItems);
    }
  if (fcf & FCF_ICON)
    if (const RESOURCE* r = WinQueryResource(hmod, RT_POINTER, idRes); r != nullptr && r->pData != nullptr) {
      QPixmap icon;
      if (icon.loadFromData(static_cast<const uchar*>(r->pData), r->cItems)) widget->setWindowIcon(icon);
    }
  if ((fcf & FCF_SHELLPOSITION) && widget->isWindow()) PlaceByShell(*w);
  return MRFROMLONG(FALSE);
}

MRESULT FrameProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_CREATE:
      return FrameCreate(hwnd, static_cast<const FRAMECDATA*>(PVOIDFROMMP(mp1)),
                         static_cast<const CREATESTRUCT*>(PVOIDFROMMP(mp2)));
    // What the frame's controls and its accelerators report is the client's business.
    case WM_COMMAND:
    case WM_VSCROLL:
    case WM_HSCROLL:
    case WM_INITMENU:
    case WM_MENUSELECT:
    case WM_MENUEND:
    case WM_CLOSE:
      if (const HWND client = WinWindowFromID(hwnd, FID_CLIENT)) return WindowCall(client, msg, mp1, mp2);
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
    default:
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

}  // namespace

void FrameRegisterClass() {
  WindowClass cls;
  cls.name = WC_FRAME;
  cls.pfnwp = FrameProc;
  cls.cbWindowData = 24;  // room for the restore and minimize words at 12 to 23
  cls.createWidget = MakeFrameWidget;
  WindowRegisterClass(std::move(cls));
}

const std::vector<ACCEL>* FrameAccelTable(HWND frame) {
  const Window* w = WindowFromHandle(frame);
  const FrameExtra* fx = w != nullptr ? ExtraOf(*w) : nullptr;
  return fx != nullptr && !fx->accel.empty() ? &fx->accel : nullptr;
}

bool FrameQueryWord(const Window& w, LONG index, USHORT* value) {
  const FrameExtra* fx = ExtraOf(w);
  if (fx == nullptr || !w.widget) return false;
  const DesktopRect r = (index >= QWS_XRESTORE && index <= QWS_CYRESTORE) ? RestoreRect(w) : DesktopRect{};
  switch (index) {
    case QWS_XRESTORE:
      *value = static_cast<USHORT>(r.x);
      return true;
    case QWS_YRESTORE:
      *value = static_cast<USHORT>(r.y);
      return true;
    case QWS_CXRESTORE:
      *value = static_cast<USHORT>(r.cx);
      return true;
    case QWS_CYRESTORE:
      *value = static_cast<USHORT>(r.cy);
      return true;
    case QWS_XMINIMIZE:
      *value = fx->xMinimize;
      return true;
    case QWS_YMINIMIZE:
      *value = fx->yMinimize;
      return true;
    default:
      return false;
  }
}

bool FrameSetWord(Window& w, LONG index, USHORT value) {
  FrameExtra* fx = ExtraOf(w);
  if (fx == nullptr || !w.widget) return false;
  if (index == QWS_XMINIMIZE || index == QWS_YMINIMIZE) {
    // Desktops here keep minimized windows in their task bars; the position is kept, not used.
    (index == QWS_XMINIMIZE ? fx->xMinimize : fx->yMinimize) = value;
    return true;
  }
  if (index < QWS_XRESTORE || index > QWS_CYRESTORE) return false;
  DesktopRect r = RestoreRect(w);
  switch (index) {
    case QWS_XRESTORE:
      r.x = static_cast<SHORT>(value);
      break;
    case QWS_YRESTORE:
      r.y = static_cast<SHORT>(value);
      break;
    case QWS_CXRESTORE:
      r.cx = value;
      break;
    case QWS_CYRESTORE:
      r.cy = value;
      break;
  }
  fx->pendingRestore = r;
  return true;
}

void TopLevelFitDecorations(Window& w) {
  if (!w.wantedOuter.isValid() || !w.widget || !w.widget->isWindow() || IsMinMax(*w.widget)) return;
  const QMargins m = Decorations(*w.widget);
  if (m.isNull()) return;
  const QRect outer = w.wantedOuter;
  w.wantedOuter = QRect();
  QRect inner = outer.marginsRemoved(m);
  inner.setSize(inner.size().expandedTo(QSize(1, 1)));
  w.widget->move(outer.topLeft());
  SetInterior(w, inner.size());
}

BOOL TopLevelQueryPos(const Window& w, SWP* pswp) {
  const QWidget& widget = *w.widget;
  const bool pending = w.wantedOuter.isValid() && !IsMinMax(widget);
  const DesktopRect r = FromQtOuter(pending ? w.wantedOuter : widget.frameGeometry());
  pswp->x = r.x;
  pswp->y = r.y;
  pswp->cx = r.cx;
  pswp->cy = r.cy;
  if (widget.windowState() & Qt::WindowMinimized)
    pswp->fl |= SWP_MINIMIZE;
  else if (widget.windowState() & Qt::WindowMaximized)
    pswp->fl |= SWP_MAXIMIZE;
  return TRUE;
}

BOOL TopLevelSetPos(Window& w, HWND hwndInsertBehind, LONG x, LONG y, LONG cx, LONG cy, ULONG fl) {
  const HWND hwnd = w.hwnd;
  QWidget* widget = w.widget;
  const bool minMax = IsMinMax(*widget);
  if (fl & (SWP_MOVE | SWP_SIZE)) {
    DesktopRect r = minMax ? RestoreRect(w) : FromQtOuter(widget->frameGeometry());
    if (fl & SWP_MOVE) {
      r.x = x;
      r.y = y;
    }
    if (fl & SWP_SIZE) {
      r.cx = cx;
      r.cy = cy;
    }
    // Moving a minimized or maximized window moves where it will be restored to.
    if (minMax && (fl & SWP_RESTORE) == 0) {
      if (FrameExtra* fx = ExtraOf(w)) fx->pendingRestore = r;
    } else {
      if (FrameExtra* fx = ExtraOf(w)) fx->pendingRestore.reset();
      ApplyNormalGeometry(w, r);
    }
  }
  const Qt::WindowStates normal = widget->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized);
  if (fl & (SWP_MINIMIZE | SWP_MAXIMIZE)) {
    // The restore rectangle must be the normal geometry before the window leaves it.
    if (!minMax) ApplyPendingRestore(w);
    widget->setWindowState(normal | ((fl & SWP_MINIMIZE) ? Qt::WindowMinimized : Qt::WindowMaximized));
  } else if (fl & SWP_RESTORE) {
    widget->setWindowState(normal);
    ApplyPendingRestore(w);
  }
  if (fl & SWP_SHOW) WinShowWindow(hwnd, TRUE);
  if (fl & SWP_HIDE) WinShowWindow(hwnd, FALSE);
  if (Window* again = WindowFromHandle(hwnd); again != nullptr && again->widget) {
    Window* desktop = WindowFromHandle(HWND_DESKTOP);
    if ((fl & SWP_ZORDER) && hwndInsertBehind == HWND_BOTTOM) {
      again->widget->lower();
      std::erase(desktop->children, hwnd);
      desktop->children.push_back(hwnd);
    } else if ((fl & SWP_ZORDER) || (fl & SWP_ACTIVATE)) {
      again->widget->raise();
      std::erase(desktop->children, hwnd);
      desktop->children.insert(desktop->children.begin(), hwnd);
    }
    if (fl & SWP_ACTIVATE) again->widget->activateWindow();
  }
  return TRUE;
}

HWND WinCreateStdWindow(HWND hwndParent, ULONG flStyle, ULONG* pflCreateFlags, PCSZ pszClientClass, PCSZ pszTitle,
                        ULONG flClientStyle, HMODULE hmod, ULONG idResources, HWND* phwndClient) {
  if (phwndClient != nullptr) *phwndClient = NULLHANDLE;
  const FRAMECDATA fcd{sizeof(FRAMECDATA), pflCreateFlags != nullptr ? *pflCreateFlags : 0, hmod,
                       static_cast<USHORT>(idResources)};
  const HWND frame = WindowCreate(hwndParent, WC_FRAME, pszTitle, flStyle & ~WS_VISIBLE, 0, 0, 0, 0, NULLHANDLE,
                                  HWND_TOP, 0, const_cast<FRAMECDATA*>(&fcd), nullptr);
  if (frame == NULLHANDLE) return NULLHANDLE;
  if (WindowMainFrame() == NULLHANDLE && hwndParent == HWND_DESKTOP) WindowSetMainFrame(frame);

  if (pszClientClass != nullptr && pszClientClass[0] != '\0') {
    if (Window* f = WindowFromHandle(frame)) f->widget->layout()->activate();
    // The client's WM_CREATE runs in here; it finds the frame as its parent.
    const HWND client = WindowCreate(frame, pszClientClass, nullptr, flClientStyle & ~WS_VISIBLE, 0, 0, 0, 0, frame,
                                     HWND_BOTTOM, FID_CLIENT, nullptr, nullptr);
    Window* c = WindowFromHandle(client);
    Window* f = WindowFromHandle(frame);
    if (c == nullptr || f == nullptr) {
      WinDestroyWindow(frame);
      return NULLHANDLE;
    }
    c->qtPlaced = true;
    const FrameExtra* fx = ExtraOf(*f);
    if (c->widget && fx != nullptr) {
      c->widget->setGeometry(fx->content->rect());
      WinShowWindow(client, TRUE);
      if (Window* again = WindowFromHandle(client)) WindowResized(*again, fx->content->width(), fx->content->height());
    }
    if (phwndClient != nullptr) *phwndClient = WindowFromHandle(client) != nullptr ? client : NULLHANDLE;
  }
  if ((flStyle & WS_VISIBLE) != 0) WinShowWindow(frame, TRUE);
  return WindowFromHandle(frame) != nullptr ? frame : NULLHANDLE;
}
