// The widget of a generic window: it shows the window's backing store and hands every input
// event to the input adapter. It never draws anything of its own.
#include <QApplication>
#include <QCloseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>

#include "window.h"
#include "window_classes.h"
#include "window_queue.h"

namespace {

class WindowWidget : public QWidget {
 public:
  WindowWidget(QWidget* host) : QWidget(host) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::StrongFocus);
    if (host == nullptr) setWindowFlag(Qt::Window);
  }

 protected:
  bool event(QEvent* e) override {
    switch (e->type()) {
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
        // Tab and Backtab included: Qt would otherwise use them to move its own focus.
        WindowPostInput(WindowFromWidget(this), e);
        return true;
      default:
        return QWidget::event(e);
    }
  }

  void paintEvent(QPaintEvent* e) override {
    QPainter painter(this);
    const Window* w = WindowFromHandle(WindowFromWidget(this));
    if (w == nullptr || w->backing.isNull()) {
      painter.fillRect(e->rect(), palette().color(QPalette::Base));
      return;
    }
    for (const QRect& r : e->region()) painter.drawImage(r.topLeft(), w->backing, r);
  }

  void resizeEvent(QResizeEvent* e) override {
    if (Window* w = WindowFromHandle(WindowFromWidget(this)); w != nullptr && !w->destroying) {
      WindowResized(*w, e->size().width(), e->size().height());
      if (Window* again = WindowFromHandle(WindowFromWidget(this)); again != nullptr && isWindow())
        TopLevelFitDecorations(*again);
    }
  }

  void moveEvent(QMoveEvent*) override {
    if (Window* w = WindowFromHandle(WindowFromWidget(this)); w != nullptr && !w->destroying) {
      if (isWindow()) TopLevelFitDecorations(*w);
      WindowMoved(*w);
    }
  }

  void showEvent(QShowEvent*) override {
    Window* w = WindowFromHandle(WindowFromWidget(this));
    if (w == nullptr) return;
    if (isWindow()) {
      TopLevelFitDecorations(*w);
    } else if (w->id == FID_CLIENT && window()->isActiveWindow() && window()->focusWidget() == nullptr && isEnabled()) {
      // The frame became active before its client could be seen (a window manager activating it,
      // or a place restored without one, while the client still made itself): the client takes
      // the keys now, or they would go nowhere until a click.
      setFocus(Qt::ActiveWindowFocusReason);
    }
  }

  void mousePressEvent(QMouseEvent* e) override { WindowPostInput(WindowFromWidget(this), e); }
  void mouseReleaseEvent(QMouseEvent* e) override { WindowPostInput(WindowFromWidget(this), e); }
  void mouseDoubleClickEvent(QMouseEvent* e) override { WindowPostInput(WindowFromWidget(this), e); }
  void mouseMoveEvent(QMouseEvent* e) override { WindowPostInput(WindowFromWidget(this), e); }
  void wheelEvent(QWheelEvent* e) override { WindowPostInput(WindowFromWidget(this), e); }

  void focusInEvent(QFocusEvent*) override {
    const HWND h = WindowFromWidget(this);
    if (h != NULLHANDLE) WindowCall(h, WM_SETFOCUS, MPVOID, MPFROMSHORT(TRUE));
  }
  void focusOutEvent(QFocusEvent*) override {
    const HWND h = WindowFromWidget(this);
    if (h != NULLHANDLE) WindowCall(h, WM_SETFOCUS, MPVOID, MPFROMSHORT(FALSE));
  }

  void closeEvent(QCloseEvent* e) override {
    // Closing is the program's decision: the window hears WM_CLOSE and answers as it likes.
    e->ignore();
    const HWND h = WindowFromWidget(this);
    if (h != NULLHANDLE) WinPostMsg(h, WM_CLOSE, MPVOID, MPVOID);
  }
};

}  // namespace

QWidget* WindowMakeGenericWidget(Window&, QWidget* host) { return new WindowWidget(host); }
