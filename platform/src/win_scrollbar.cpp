// Scroll bars: the state (position, range, thumb) is the window's; a QScrollBar only shows it.
// The user's clicks, drags, the wheel and keys only notify the owner, which moves the bar with
// SBM_SETPOS or SBM_SETSCROLLBAR when it has scrolled.
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTimer>
#include <algorithm>
#include <cstdlib>

#include "window.h"
#include "window_classes.h"
#include "window_queue.h"

namespace {

// pos always lies between first and last. visible and total only size the thumb.
struct ScrollExtra : WindowExtra {
  int pos = 0;
  int first = 0;
  int last = 0;
  int visible = 0;
  int total = 0;
};

// Returns null for windows of any other class, so the cast only ever applies to scroll bar
// records.
ScrollExtra* ExtraOf(HWND hwnd) {
  Window* w = WindowFromHandle(hwnd);
  if (w == nullptr || w->cls == nullptr || w->cls->name != WC_SCROLLBAR) return nullptr;
  return static_cast<ScrollExtra*>(w->extra.get());
}

bool IsVertical(HWND hwnd) { return (WinQueryWindowULong(hwnd, QWL_STYLE) & SBS_VERT) != 0; }

// Tells the owner what the user asked for; from the keyboard it is sent (the sender of WM_CHAR
// waits for the scroll), from the mouse posted like all input.
void Notify(HWND bar, USHORT cmd, int pos, bool send) {
  const HWND owner = WinQueryWindow(bar, QW_OWNER);
  if (owner == NULLHANDLE) return;
  const ULONG msg = IsVertical(bar) ? WM_VSCROLL : WM_HSCROLL;
  const MPARAM mp1 = MPFROMSHORT(WinQueryWindowUShort(bar, QWS_ID));
  const MPARAM mp2 = MPFROM2SHORT(static_cast<USHORT>(pos), cmd);
  if (send)
    WindowCall(owner, msg, mp1, mp2);
  else
    QueuePost(owner, msg, mp1, mp2);
}

// The QScrollBar's appearance from the state: its range, value and a page step that gives the
// thumb the share visible / total of the groove.
void Show(HWND hwnd) {
  const Window* w = WindowFromHandle(hwnd);
  const ScrollExtra* sx = ExtraOf(hwnd);
  auto* bar = w != nullptr ? static_cast<QScrollBar*>(w->widget.data()) : nullptr;
  if (sx == nullptr || bar == nullptr) return;
  // long long keeps range times visible from overflowing int.
  const long long range = sx->last - sx->first;
  int page = 1;
  // Qt gives the thumb page / (range + page) of the groove. With first 0, last 100, visible 20 and
  // total 100, page is 100 * 20 / 80 = 25, so the thumb takes 25 / 125, which is 20 percent. With
  // no thumb size set, page stays 1.
  if (sx->total > 0 && sx->visible > 0 && sx->visible < sx->total && range > 0)
    page = static_cast<int>(std::max<long long>(1, range * sx->visible / (sx->total - sx->visible)));
  else if (sx->total > 0 && sx->visible >= sx->total)
    page = static_cast<int>(std::max<long long>(1, range));
  // With signals blocked, setting the state here emits no valueChanged, so only user actions reach
  // Notify.
  const QSignalBlocker block(bar);
  bar->setRange(sx->first, sx->last);
  bar->setPageStep(page);
  bar->setSingleStep(1);
  bar->setValue(sx->pos);
}

class ScrollBarWidget : public QScrollBar {
 public:
  ScrollBarWidget(Qt::Orientation o, QWidget* host) : QScrollBar(o, host) {
    setFocusPolicy(Qt::NoFocus);
    setContextMenuPolicy(Qt::NoContextMenu);
    repeat_.setSingleShot(false);
    QObject::connect(&repeat_, &QTimer::timeout, [this] { Repeat(); });
  }

 protected:
  // The press is accepted so it goes no further. Arrows and page areas start a repeat, while the
  // thumb starts a drag that remembers where it was grabbed and the value at that moment.
  void mousePressEvent(QMouseEvent* e) override {
    e->accept();
    if (e->button() != Qt::LeftButton) return;
    const QStyle::SubControl sc = HitTest(e->position().toPoint());
    switch (sc) {
      case QStyle::SC_ScrollBarSubLine:
        StartRepeat(SB_LINEUP, sc);
        break;
      case QStyle::SC_ScrollBarAddLine:
        StartRepeat(SB_LINEDOWN, sc);
        break;
      case QStyle::SC_ScrollBarSubPage:
        StartRepeat(SB_PAGEUP, sc);
        break;
      case QStyle::SC_ScrollBarAddPage:
        StartRepeat(SB_PAGEDOWN, sc);
        break;
      case QStyle::SC_ScrollBarSlider: {
        const QRect slider = SubRect(QStyle::SC_ScrollBarSlider);
        dragging_ = true;
        dragOffset_ = Along(e->position().toPoint()) - Along(slider.topLeft());
        tracked_ = value();
        break;
      }
      default:
        break;
    }
  }

  // The value comes from the pointer minus the grab offset within the groove's free span. It is
  // posted only when it changes, and the bar itself is not moved.
  void mouseMoveEvent(QMouseEvent* e) override {
    e->accept();
    lastMouse_ = e->position().toPoint();
    if (!dragging_) return;
    const QRect groove = SubRect(QStyle::SC_ScrollBarGroove);
    const QRect slider = SubRect(QStyle::SC_ScrollBarSlider);
    const int span =
        orientation() == Qt::Vertical ? groove.height() - slider.height() : groove.width() - slider.width();
    const int pixel = Along(lastMouse_) - dragOffset_ - Along(groove.topLeft());
    // For example, range 0 to 100 with a span of 200 pixels and pixel 50 gives 25.
    const int v = QStyle::sliderValueFromPosition(minimum(), maximum(), pixel, std::max(0, span));
    if (v == tracked_) return;
    tracked_ = v;
    Notify(WindowFromWidget(this), SB_SLIDERTRACK, v, false);
  }

  // Ending a drag posts SB_SLIDERPOSITION and then SB_ENDSCROLL with the last tracked value;
  // ending a repeat stops the timer and posts SB_ENDSCROLL with the current pos.
  void mouseReleaseEvent(QMouseEvent* e) override {
    e->accept();
    if (e->button() != Qt::LeftButton) return;
    const HWND bar = WindowFromWidget(this);
    if (dragging_) {
      dragging_ = false;
      Notify(bar, SB_SLIDERPOSITION, tracked_, false);
      Notify(bar, SB_ENDSCROLL, tracked_, false);
    } else if (repeatCmd_ != 0) {
      repeat_.stop();
      repeatCmd_ = 0;
      const ScrollExtra* sx = ExtraOf(bar);
      Notify(bar, SB_ENDSCROLL, sx != nullptr ? sx->pos : 0, false);
    }
  }

  // A double click counts as one more press, so quick clicks keep scrolling.
  void mouseDoubleClickEvent(QMouseEvent* e) override { mousePressEvent(e); }
  void wheelEvent(QWheelEvent* e) override {
    e->accept();
    // The wheel goes to the bar's window as ordinary input.
    WindowPostInput(WindowFromWidget(this), e);
  }
  // Keys are ignored so that they propagate to the parent widget.
  void keyPressEvent(QKeyEvent* e) override { e->ignore(); }
  void resizeEvent(QResizeEvent* e) override {
    QScrollBar::resizeEvent(e);
    // Skipped while the record is being destroyed.
    if (Window* w = WindowFromHandle(WindowFromWidget(this)); w != nullptr && !w->destroying)
      WindowResized(*w, e->size().width(), e->size().height());
  }

 private:
  QStyle::SubControl HitTest(const QPoint& p) const {
    QStyleOptionSlider opt;
    initStyleOption(&opt);
    return style()->hitTestComplexControl(QStyle::CC_ScrollBar, &opt, p, this);
  }
  QRect SubRect(QStyle::SubControl sc) const {
    QStyleOptionSlider opt;
    initStyleOption(&opt);
    return style()->subControlRect(QStyle::CC_ScrollBar, &opt, sc, this);
  }
  int Along(const QPoint& p) const { return orientation() == Qt::Vertical ? p.y() : p.x(); }

  // The first notification goes out at once. The timer fires after 350 ms, and Repeat then
  // shortens it to 50 ms.
  void StartRepeat(USHORT cmd, QStyle::SubControl sc) {
    repeatCmd_ = cmd;
    repeatControl_ = sc;
    const ScrollExtra* sx = ExtraOf(WindowFromWidget(this));
    Notify(WindowFromWidget(this), cmd, sx != nullptr ? sx->pos : 0, false);
    repeat_.start(350);
  }

  void Repeat() {
    repeat_.setInterval(50);
    // A page click repeats only until the thumb has come under the pointer.
    if (HitTest(mapFromGlobal(QCursor::pos())) != repeatControl_) return;
    const ScrollExtra* sx = ExtraOf(WindowFromWidget(this));
    Notify(WindowFromWidget(this), repeatCmd_, sx != nullptr ? sx->pos : 0, false);
  }

  QTimer repeat_;
  USHORT repeatCmd_ = 0;
  QStyle::SubControl repeatControl_ = QStyle::SC_None;
  bool dragging_ = false;
  int dragOffset_ = 0;
  int tracked_ = 0;
  QPoint lastMouse_;
};

// The extra is made before the widget, so ExtraOf can find it from the first message on.
QWidget* MakeScrollBarWidget(Window& w, QWidget* host) {
  w.extra = std::make_unique<ScrollExtra>();
  return new ScrollBarWidget((w.style & SBS_VERT) ? Qt::Vertical : Qt::Horizontal, host);
}

// Returns 0 for any other key, and WM_CHAR then falls back to WinDefWindowProc.
USHORT CommandForKey(USHORT vk, bool vertical) {
  if (vertical) {
    switch (vk) {
      case VK_UP:
        return SB_LINEUP;
      case VK_DOWN:
        return SB_LINEDOWN;
      case VK_PAGEUP:
        return SB_PAGEUP;
      case VK_PAGEDOWN:
        return SB_PAGEDOWN;
      default:
        return 0;
    }
  }
  switch (vk) {
    case VK_LEFT:
      return SB_LINELEFT;
    case VK_RIGHT:
      return SB_LINERIGHT;
    case VK_PAGEUP:
      return SB_PAGELEFT;
    case VK_PAGEDOWN:
      return SB_PAGERIGHT;
    default:
      return 0;
  }
}

MRESULT ScrollBarProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  ScrollExtra* sx = ExtraOf(hwnd);
  if (sx == nullptr) return WinDefWindowProc(hwnd, msg, mp1, mp2);
  switch (msg) {
    case SBM_SETSCROLLBAR:
      // mp1 holds the position, mp2 holds first and last. A last below first is raised to first,
      // so first 10 and last 5 give a range of 10 to 10.
      sx->first = SHORT1FROMMP(mp2);
      sx->last = std::max<int>(sx->first, SHORT2FROMMP(mp2));
      // Clamped into the range: pos 50 with a range of 0 to 20 becomes 20.
      sx->pos = std::clamp<int>(SHORT1FROMMP(mp1), sx->first, sx->last);
      Show(hwnd);
      return MRFROMLONG(TRUE);
    case SBM_SETPOS:
      sx->pos = std::clamp<int>(SHORT1FROMMP(mp1), sx->first, sx->last);
      Show(hwnd);
      return MRFROMLONG(TRUE);
    case SBM_QUERYPOS:
      return MRFROMSHORT(static_cast<USHORT>(sx->pos));
    case SBM_QUERYRANGE:
      return MRFROM2SHORT(static_cast<USHORT>(sx->first), static_cast<USHORT>(sx->last));
    case SBM_SETTHUMBSIZE:
      sx->visible = SHORT1FROMMP(mp1);
      sx->total = SHORT2FROMMP(mp1);
      Show(hwnd);
      return MRFROMLONG(TRUE);
    case WM_CHAR: {
      const USHORT fs = SHORT1FROMMP(mp1);
      const USHORT cmd = (fs & KC_VIRTUALKEY) ? CommandForKey(SHORT2FROMMP(mp2), IsVertical(hwnd)) : 0;
      if (cmd == 0) return WinDefWindowProc(hwnd, msg, mp1, mp2);
      // Releasing the key ends the scroll, as releasing the mouse button does.
      Notify(hwnd, (fs & KC_KEYUP) ? SB_ENDSCROLL : cmd, sx->pos, true);
      return MRFROMLONG(TRUE);
    }
    default:
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

}  // namespace

void ScrollBarRegisterClass() {
  WindowClass cls;
  cls.name = WC_SCROLLBAR;
  cls.pfnwp = ScrollBarProc;
  cls.createWidget = MakeScrollBarWidget;
  WindowRegisterClass(std::move(cls));
}

// Posts one line notification per line, each carrying the pos at the time of the call. Negative
// counts scroll up, and zero posts nothing.
void ScrollBarPostLines(HWND scrollBar, int lines) {
  const ScrollExtra* sx = ExtraOf(scrollBar);
  if (sx == nullptr) return;
  const USHORT cmd = lines < 0 ? SB_LINEUP : SB_LINEDOWN;
  for (int i = 0; i < std::abs(lines); ++i) Notify(scrollBar, cmd, sx->pos, false);
}
