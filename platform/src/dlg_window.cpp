// Dialog windows: the class, making a dialog from its template, and the modal loop.
#include <QCloseEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QWindow>
#include <algorithm>

#include "dlg_internal.h"

namespace {

// The frame controls of the dialog being made, for its widget factory.
ULONG pendingCreateFlags = 0;

std::vector<HWND> modalStack;

class DialogWidget : public QWidget {
 public:
  explicit DialogWidget(ULONG fcf) : QWidget(nullptr, FlagsFor(fcf)), framed_((fcf & FCF_TITLEBAR) == 0) {
    setAutoFillBackground(true);
    setAttribute(Qt::WA_KeyCompression, false);
    setFocusPolicy(Qt::NoFocus);
  }

 private:
  static Qt::WindowFlags FlagsFor(ULONG fcf) {
    if ((fcf & FCF_TITLEBAR) == 0) return Qt::Dialog | Qt::FramelessWindowHint;
    Qt::WindowFlags f = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if ((fcf & FCF_SYSMENU) != 0) f |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    return f;
  }

  bool event(QEvent* e) override {
    if (e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease) {
      WindowPostInput(WindowFromWidget(this), e);
      return true;
    }
    return QWidget::event(e);
  }

  void paintEvent(QPaintEvent* e) override {
    QWidget::paintEvent(e);
    if (!framed_) return;
    // A dialog without a title bar still has its dialog border, drawn here since the window
    // manager draws none.
    QPainter p(this);
    QStyleOptionFrame opt;
    opt.initFrom(this);
    opt.lineWidth = 2;
    opt.midLineWidth = 0;
    opt.state |= QStyle::State_Raised;
    opt.frameShape = QFrame::WinPanel;
    style()->drawPrimitive(QStyle::PE_Frame, &opt, &p, this);
  }

  void resizeEvent(QResizeEvent*) override {
    if (Window* w = WindowFromHandle(WindowFromWidget(this)); w != nullptr && !w->destroying)
      WindowResized(*w, width(), height());
  }

  void moveEvent(QMoveEvent*) override {
    if (Window* w = WindowFromHandle(WindowFromWidget(this)); w != nullptr && !w->destroying) WindowMoved(*w);
  }

  void closeEvent(QCloseEvent* e) override {
    // The close button is the system menu's Close: the dialog's procedure decides.
    e->ignore();
    if (const HWND h = WindowFromWidget(this)) WinPostMsg(h, WM_CLOSE, MPVOID, MPVOID);
  }

  bool framed_;
};

QWidget* MakeDialogWidget(Window& w, QWidget*) {
  auto extra = std::make_unique<DialogExtra>();
  extra->flCreateFlags = pendingCreateFlags;
  w.extra = std::move(extra);
  w.qtPlaced = true;
  return new DialogWidget(pendingCreateFlags);
}

MRESULT DialogClassProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) { return WinDefDlgProc(hwnd, msg, mp1, mp2); }

// The window the owner belongs to on the desktop: its frame, or the owner itself.
HWND TopLevelOf(HWND hwnd) {
  for (const Window* w = WindowFromHandle(hwnd); w != nullptr; w = WindowFromHandle(w->parent))
    if (w->parent == HWND_DESKTOP) return w->hwnd;
  return NULLHANDLE;
}

QWidget* TopLevelWidgetOf(HWND hwnd) {
  const Window* w = WindowFromHandle(TopLevelOf(hwnd));
  return w != nullptr && w->widget ? w->widget->window() : nullptr;
}

// Places the dialog's widget at bottom-left desktop coordinates, its interior cx by cy.
void PlaceTopLevel(Window& w, LONG x, LONG y, LONG cx, LONG cy) {
  const QRect desk = WindowDesktopRect();
  w.x = x;
  w.y = y;
  w.cx = cx;
  w.cy = cy;
  if (!w.widget) return;
  // A dialog's size is its template's: the desktop offers no resizing or maximizing.
  w.widget->setFixedSize(cx, cy);
  w.widget->setGeometry(QRect(desk.left() + x, desk.top() + desk.height() - y - cy, cx, cy));
}

// Pixels of a control's rectangle; an entry field's margin lies outside the rectangle the
// template gives, around the text.
QRect ControlRect(const DLGTEMPLATEITEM& it) {
  LONG x = DlgToPixelsX(it.x), y = DlgToPixelsY(it.y);
  LONG cx = DlgToPixelsX(it.cx), cy = DlgToPixelsY(it.cy);
  if (it.pszClass != nullptr && std::string(it.pszClass) == WC_ENTRYFIELD && (it.flStyle & ES_MARGIN) != 0) {
    const LONG mx = DlgToPixelsX(2), my = DlgToPixelsY(2);
    x -= mx;
    y -= my;
    cx += 2 * mx;
    cy += 2 * my;
  }
  return QRect(x, y, cx, cy);
}

bool ControlShown(HWND hwnd) {
  const Window* w = WindowFromHandle(hwnd);
  return w != nullptr && w->widget && !w->widget->isHidden();
}

HWND FirstTabStop(HWND hwndDlg) {
  const DialogExtra* d = DialogFromHandle(hwndDlg);
  if (d == nullptr) return NULLHANDLE;
  HWND fallback = NULLHANDLE;
  for (HWND h : d->order) {
    const Window* c = WindowFromHandle(h);
    if (c == nullptr || !ControlShown(h) || !c->widget->isEnabledTo(c->widget->window())) continue;
    const CtlKind k = CtlKindOf(h);
    if (k == CtlKind::Static || k == CtlKind::GroupBox) continue;
    if ((c->style & WS_TABSTOP) != 0) return h;
    if (fallback == NULLHANDLE) fallback = h;
  }
  return fallback;
}

}  // namespace

void DialogRegisterClass() {
  WindowClass cls;
  cls.name = kDialogClass;
  cls.pfnwp = DialogClassProc;
  cls.cbWindowData = sizeof(PVOID);  // QWL_USER, as a frame has it
  cls.createWidget = MakeDialogWidget;
  WindowRegisterClass(std::move(cls));
}

DialogExtra* DialogFromHandle(HWND hwnd) {
  Window* w = WindowFromHandle(hwnd);
  return w != nullptr ? dynamic_cast<DialogExtra*>(w->extra.get()) : nullptr;
}

void DlgSetFocus(HWND hwndDlg, HWND hwndControl) {
  if (DialogExtra* d = DialogFromHandle(hwndDlg)) d->lastFocus = hwndControl;
  WinSetFocus(HWND_DESKTOP, hwndControl);
  if (CtlKindOf(hwndControl) == CtlKind::EntryField)
    WinSendMsg(hwndControl, EM_SETSEL, MPFROM2SHORT(0, 0xFFFF), MPVOID);
}

HWND DlgCreate(HWND hwndOwner, PFNWP pfnDlgProc, const DLGTEMPLATEITEM* items, ULONG count, PVOID pCreateParams) {
  if (items == nullptr || count == 0) return NULLHANDLE;
  ControlsRegisterClasses();
  const DLGTEMPLATEITEM& top = items[0];
  POINTL origin{DlgToPixelsX(top.x), DlgToPixelsY(top.y)};
  if (hwndOwner != NULLHANDLE && hwndOwner != HWND_DESKTOP && WindowFromHandle(hwndOwner) != nullptr)
    WinMapWindowPoints(hwndOwner, HWND_DESKTOP, &origin, 1);
  const LONG cx = DlgToPixelsX(top.cx), cy = DlgToPixelsY(top.cy);

  pendingCreateFlags = top.flCreateFlags;
  const HWND hwnd = WindowCreate(HWND_DESKTOP, kDialogClass, top.pszText, top.flStyle & ~WS_VISIBLE, origin.x, origin.y,
                                 cx, cy, hwndOwner, HWND_TOP, top.id, nullptr, nullptr);
  pendingCreateFlags = 0;
  Window* w = WindowFromHandle(hwnd);
  if (w == nullptr) return NULLHANDLE;
  if (w->widget) w->widget->setWindowTitle(DlgPlainText(w->text));
  PlaceTopLevel(*w, origin.x, origin.y, cx, cy);
  if (QWidget* ownerTop = TopLevelWidgetOf(hwndOwner); ownerTop != nullptr && w->widget) {
    // The owner's window stays behind its dialog, without being the dialog's Qt parent, which
    // would disable the dialog together with its owner.
    w->widget->winId();
    if (QWindow* handle = w->widget->windowHandle(); handle != nullptr && ownerTop->windowHandle() != nullptr)
      handle->setTransientParent(ownerTop->windowHandle());
  }

  for (ULONG i = 1; i < count; ++i) {
    const DLGTEMPLATEITEM& it = items[i];
    const QRect r = ControlRect(it);
    const HWND ctl = WindowCreate(hwnd, it.pszClass, it.pszText, it.flStyle, r.x(), r.y(), r.width(), r.height(), hwnd,
                                  HWND_BOTTOM, it.id, const_cast<void*>(it.pCtlData), nullptr);
    DialogExtra* d = DialogFromHandle(hwnd);
    if (ctl == NULLHANDLE || d == nullptr) {
      WinDestroyWindow(hwnd);
      return NULLHANDLE;
    }
    d->order.push_back(ctl);
    if (CtlKindOf(ctl) == CtlKind::ListBox) ListBoxFitWholeRows(ctl);
  }

  if (pfnDlgProc != nullptr) WindowFromHandle(hwnd)->pfnwp = pfnDlgProc;
  const HWND first = FirstTabStop(hwnd);
  const MRESULT focusSet = WinSendMsg(hwnd, WM_INITDLG, MPFROMHWND(first), pCreateParams);
  if (WindowFromHandle(hwnd) == nullptr) return NULLHANDLE;
  if (focusSet == nullptr && first != NULLHANDLE) DlgSetFocus(hwnd, first);
  if ((top.flStyle & WS_VISIBLE) != 0) WinShowWindow(hwnd, TRUE);
  return hwnd;
}

void DlgCenterOverOwner(HWND hwndDlg) {
  Window* w = WindowFromHandle(hwndDlg);
  if (w == nullptr || !w->widget) return;
  const QRect desk = WindowDesktopRect();
  QRect area = desk;
  if (QWidget* ownerTop = TopLevelWidgetOf(w->owner); ownerTop != nullptr && ownerTop->isVisible())
    area = ownerTop->frameGeometry();
  QRect r = w->widget->geometry();
  r.moveCenter(area.center());
  // Never off the screen, where no one could reach it.
  r.moveLeft(std::clamp(r.left(), desk.left(), std::max(desk.left(), desk.right() - r.width())));
  r.moveTop(std::clamp(r.top(), desk.top(), std::max(desk.top(), desk.bottom() - r.height())));
  PlaceTopLevel(*w, r.left() - desk.left(), desk.height() - (r.top() - desk.top()) - r.height(), r.width(), r.height());
}

HWND DlgQueryModal() {
  while (!modalStack.empty() && WindowFromHandle(modalStack.back()) == nullptr) modalStack.pop_back();
  return modalStack.empty() ? NULLHANDLE : modalStack.back();
}

HWND WinLoadDlg(HWND, HWND hwndOwner, PFNWP pfnDlgProc, HMODULE hmod, ULONG idDlg, PVOID pCreateParams) {
  const RESOURCE* r = WinQueryResource(hmod, RT_DIALOG, idDlg);
  if (r == nullptr) return NULLHANDLE;
  return DlgCreate(hwndOwner, pfnDlgProc, static_cast<const DLGTEMPLATEITEM*>(r->pData), r->cItems, pCreateParams);
}

ULONG WinProcessDlg(HWND hwndDlg) {
  DialogExtra* d = DialogFromHandle(hwndDlg);
  if (d == nullptr || d->running) return DID_ERROR;
  if (d->dismissed) {
    // Dismissed while it was being set up: it ends without being shown.
    d->dismissed = false;
    return d->result;
  }
  const HWND ownerTop = TopLevelOf(WindowFromHandle(hwndDlg)->owner);
  const bool disableOwner = ownerTop != NULLHANDLE && WinIsWindowEnabled(ownerTop);
  if (disableOwner) WinEnableWindow(ownerTop, FALSE);

  d->running = true;
  modalStack.push_back(hwndDlg);
  WinShowWindow(hwndDlg, TRUE);
  if (Window* w = WindowFromHandle(hwndDlg); w != nullptr && w->widget) {
    // The headless platform of the tests knows no stacking and says so on every raise.
    if (QGuiApplication::platformName() != QLatin1String("offscreen")) w->widget->raise();
    w->widget->activateWindow();
    // Focus given while the dialog was hidden does not always reach Qt; give it again.
    if (const Window* f = WindowFromHandle(d->lastFocus); f != nullptr && f->widget) f->widget->setFocus();
  }

  const HAB hab = WinInitialize(0);
  bool quit = false;
  QMSG qmsg{};
  while ((d = DialogFromHandle(hwndDlg)) != nullptr && !d->dismissed) {
    if (!WinGetMsg(hab, &qmsg, NULLHANDLE, 0, 0)) {
      // The application is ending: the loops around this one must see the quit too.
      if (qmsg.msg == WM_QUIT) WinPostMsg(NULLHANDLE, WM_QUIT, qmsg.mp1, qmsg.mp2);
      quit = true;
      break;
    }
    WinDispatchMsg(hab, &qmsg);
  }

  std::erase(modalStack, hwndDlg);
  if (disableOwner && WindowFromHandle(ownerTop) != nullptr) WinEnableWindow(ownerTop, TRUE);
  ULONG result = DID_ERROR;
  if ((d = DialogFromHandle(hwndDlg)) != nullptr) {
    d->running = false;
    result = quit ? FALSE : d->result;
    d->dismissed = false;
    WinShowWindow(hwndDlg, FALSE);
  }
  if (QWidget* top = TopLevelWidgetOf(ownerTop); top != nullptr && top->isVisible()) top->activateWindow();
  return result;
}

ULONG WinDlgBox(HWND hwndParent, HWND hwndOwner, PFNWP pfnDlgProc, HMODULE hmod, ULONG idDlg, PVOID pCreateParams) {
  const HWND hwnd = WinLoadDlg(hwndParent, hwndOwner, pfnDlgProc, hmod, idDlg, pCreateParams);
  if (hwnd == NULLHANDLE) return DID_ERROR;
  const ULONG result = WinProcessDlg(hwnd);
  WinDestroyWindow(hwnd);
  return result;
}

BOOL WinDismissDlg(HWND hwndDlg, ULONG result) {
  DialogExtra* d = DialogFromHandle(hwndDlg);
  if (d == nullptr) return FALSE;
  d->dismissed = true;
  d->result = result;
  WinShowWindow(hwndDlg, FALSE);
  // Wakes the modal loop should this come from outside a message it dispatched.
  WinPostMsg(hwndDlg, WM_NULL, MPVOID, MPVOID);
  return TRUE;
}
