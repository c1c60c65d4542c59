// The one adapter from Qt's input events to queued messages: keys become WM_CHAR (or WM_COMMAND
// through the frame's accelerator table), buttons WM_BUTTON*, the wheel line scrolling.
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <cstdlib>

#include "window.h"
#include "window_classes.h"
#include "window_queue.h"

namespace {

struct KeyMap {
  int qt;
  USHORT vk;
};

constexpr KeyMap kVirtualKeys[] = {
    {Qt::Key_Backspace, VK_BACKSPACE},
    {Qt::Key_Tab, VK_TAB},
    {Qt::Key_Backtab, VK_BACKTAB},
    {Qt::Key_Return, VK_NEWLINE},
    {Qt::Key_Enter, VK_ENTER},
    {Qt::Key_Shift, VK_SHIFT},
    {Qt::Key_Control, VK_CTRL},
    {Qt::Key_Alt, VK_ALT},
    {Qt::Key_AltGr, VK_ALTGRAF},
    {Qt::Key_Pause, VK_PAUSE},
    {Qt::Key_CapsLock, VK_CAPSLOCK},
    {Qt::Key_Escape, VK_ESC},
    {Qt::Key_Space, VK_SPACE},
    {Qt::Key_PageUp, VK_PAGEUP},
    {Qt::Key_PageDown, VK_PAGEDOWN},
    {Qt::Key_End, VK_END},
    {Qt::Key_Home, VK_HOME},
    {Qt::Key_Left, VK_LEFT},
    {Qt::Key_Up, VK_UP},
    {Qt::Key_Right, VK_RIGHT},
    {Qt::Key_Down, VK_DOWN},
    {Qt::Key_Print, VK_PRINTSCRN},
    {Qt::Key_Insert, VK_INSERT},
    {Qt::Key_Delete, VK_DELETE},
    {Qt::Key_ScrollLock, VK_SCRLLOCK},
    {Qt::Key_NumLock, VK_NUMLOCK},
    {Qt::Key_SysReq, VK_SYSRQ},
};

USHORT VirtualKey(int key) {
  if (key >= Qt::Key_F1 && key <= Qt::Key_F12) return static_cast<USHORT>(VK_F1 + (key - Qt::Key_F1));
  for (const KeyMap& k : kVirtualKeys)
    if (k.qt == key) return k.vk;
  return 0;
}

USHORT ModifierFlags(Qt::KeyboardModifiers m) {
  USHORT fs = 0;
  if (m & Qt::ShiftModifier) fs |= KC_SHIFT;
  if (m & Qt::ControlModifier) fs |= KC_CTRL;
  if (m & Qt::AltModifier) fs |= KC_ALT;
  return fs;
}

// The character of a key: what Qt typed, except that Ctrl turns letters into control codes in Qt
// and the program wants the letter itself; Delete is a virtual key only.
USHORT KeyCharacter(const QKeyEvent& e) {
  if ((e.modifiers() & Qt::ControlModifier) && e.key() >= Qt::Key_A && e.key() <= Qt::Key_Z) {
    const char base = (e.modifiers() & Qt::ShiftModifier) ? 'A' : 'a';
    return static_cast<USHORT>(base + (e.key() - Qt::Key_A));
  }
  const QString text = e.text();
  if (text.isEmpty()) return 0;
  const char32_t c = text.toUcs4().value(0);
  if (c == 0x7F || c > 0xFFFF) return 0;
  return static_cast<USHORT>(c);
}

HWND FrameOf(HWND hwnd) {
  for (const Window* w = WindowFromHandle(hwnd); w != nullptr; w = WindowFromHandle(w->parent))
    if (w->cls != nullptr && w->cls->name == WC_FRAME) return w->hwnd;
  return NULLHANDLE;
}

bool CommandDisabledInMenu(HWND frame, USHORT cmd) {
  const HWND menu = WinWindowFromID(frame, FID_MENU);
  return menu != NULLHANDLE && MenuItemDisabledNow(menu, cmd);
}

bool AcceleratorMatches(const ACCEL& a, USHORT fs, USHORT ch, USHORT vk, USHORT scan) {
  const USHORT want = a.fs & (AF_SHIFT | AF_CONTROL | AF_ALT);
  USHORT have = 0;
  if (fs & KC_SHIFT) have |= AF_SHIFT;
  if (fs & KC_CTRL) have |= AF_CONTROL;
  if (fs & KC_ALT) have |= AF_ALT;
  if (a.fs & AF_VIRTUALKEY) return vk != 0 && a.key == vk && want == have;
  if (a.fs & AF_SCANCODE) return scan != 0 && a.key == scan && want == have;
  if (a.fs & AF_CHAR) {
    // Shift makes the character; it only counts when the table asks for it.
    if ((a.fs & AF_SHIFT) == 0) have &= ~AF_SHIFT;
    const auto lower = [](USHORT c) { return (c >= 'A' && c <= 'Z') ? static_cast<USHORT>(c + 32) : c; };
    return ch != 0 && lower(a.key) == lower(ch) && want == have;
  }
  return false;
}

bool PostKey(Window& w, const QKeyEvent& e) {
  const bool up = e.type() == QEvent::KeyRelease;
  // X11 repeats a held key as release/press pairs; only the presses are reported, as repeats.
  if (up && e.isAutoRepeat()) return true;
  const USHORT vk = VirtualKey(e.key());
  const USHORT ch = KeyCharacter(e);
  const USHORT scan = static_cast<USHORT>(e.nativeScanCode() & 0xFF);
  USHORT fs = ModifierFlags(e.modifiers());
  if (vk != 0) fs |= KC_VIRTUALKEY;
  if (ch != 0) fs |= KC_CHAR;
  if (scan != 0) fs |= KC_SCANCODE;
  if (up) fs |= KC_KEYUP;
  if (!up && e.isAutoRepeat()) fs |= KC_PREVDOWN;

  if (!up) {
    const HWND frame = FrameOf(w.hwnd);
    if (const std::vector<ACCEL>* table = FrameAccelTable(frame))
      for (const ACCEL& a : *table)
        if (AcceleratorMatches(a, fs, ch, vk, scan)) {
          // The key stands for its menu item: while that is disabled, the key does nothing.
          if (CommandDisabledInMenu(frame, a.cmd)) return true;
          return QueuePost(frame, WM_COMMAND, MPFROMSHORT(a.cmd), MPFROM2SHORT(CMDSRC_ACCELERATOR, FALSE));
        }
    // F1 is the help key everywhere, unless the frame's own table claims it.
    if (vk == VK_F1 && (fs & (KC_SHIFT | KC_CTRL | KC_ALT)) == 0)
      return QueuePost(w.hwnd, WM_HELP, MPFROMSHORT(w.id), MPFROM2SHORT(CMDSRC_ACCELERATOR, FALSE));
  }
  const ULONG mp1 = static_cast<ULONG>(fs) | (1u << 16) | (static_cast<ULONG>(scan) << 24);
  return QueuePost(w.hwnd, WM_CHAR, MPFROMLONG(mp1), MPFROM2SHORT(ch, vk));
}

bool PostMouse(Window& w, const QMouseEvent& e) {
  const QPoint p = e.position().toPoint();
  const MPARAM mp1 = MPFROM2SHORT(static_cast<USHORT>(p.x()), static_cast<USHORT>(w.cy - 1 - p.y()));
  const MPARAM mp2 = MPFROM2SHORT(0, ModifierFlags(e.modifiers()));
  if (e.type() == QEvent::MouseMove) return QueuePost(w.hwnd, WM_MOUSEMOVE, mp1, mp2);
  int base;
  switch (e.button()) {
    case Qt::LeftButton:
      base = WM_BUTTON1DOWN;
      break;
    case Qt::RightButton:
      base = WM_BUTTON2DOWN;
      break;
    case Qt::MiddleButton:
      base = WM_BUTTON3DOWN;
      break;
    default:
      return false;
  }
  const int offset = e.type() == QEvent::MouseButtonPress ? 0 : e.type() == QEvent::MouseButtonRelease ? 1 : 2;
  return QueuePost(w.hwnd, static_cast<ULONG>(base + offset), mp1, mp2);
}

// Wheel deltas come in eighths of a degree, 120 to a notch; a notch is three lines, and the
// fine-grained deltas of touchpads add up until they make a line.
constexpr int kDeltaPerLine = 120 / 3;
int wheelRest[2] = {0, 0};

int TakeLines(int index, int delta) {
  if ((wheelRest[index] > 0 && delta < 0) || (wheelRest[index] < 0 && delta > 0)) wheelRest[index] = 0;
  wheelRest[index] += delta;
  const int lines = wheelRest[index] / kDeltaPerLine;
  wheelRest[index] -= lines * kDeltaPerLine;
  return lines;
}

bool PostWheel(Window& w, const QWheelEvent& e) {
  const QPoint delta = e.angleDelta();
  // Wheel away from the user (positive) scrolls up and left, that is negative lines.
  const int vertical = -TakeLines(0, delta.y());
  const int horizontal = -TakeLines(1, delta.x());
  const bool isScrollBar = w.cls != nullptr && w.cls->name == WC_SCROLLBAR;
  const HWND frame = w.parent;
  const auto post = [&](USHORT fid, ULONG msg, int lines) {
    if (lines == 0) return;
    HWND bar = isScrollBar ? w.hwnd : NULLHANDLE;
    if (bar == NULLHANDLE && WinQueryWindowUShort(w.hwnd, QWS_ID) == FID_CLIENT) bar = WinWindowFromID(frame, fid);
    if (isScrollBar && (msg == WM_VSCROLL) != ((w.style & SBS_VERT) != 0)) return;
    if (bar != NULLHANDLE) {
      ScrollBarPostLines(bar, lines);
      return;
    }
    const USHORT cmd = lines < 0 ? SB_LINEUP : SB_LINEDOWN;
    for (int i = 0; i < std::abs(lines); ++i) QueuePost(w.hwnd, msg, MPVOID, MPFROM2SHORT(0, cmd));
  };
  post(FID_VERTSCROLL, WM_VSCROLL, vertical);
  post(FID_HORZSCROLL, WM_HSCROLL, horizontal);
  return true;
}

}  // namespace

bool WindowPostInput(HWND hwnd, QEvent* event) {
  Window* w = WindowFromHandle(hwnd);
  if (w == nullptr || event == nullptr) return false;
  switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
      return PostKey(*w, *static_cast<QKeyEvent*>(event));
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
      return PostMouse(*w, *static_cast<QMouseEvent*>(event));
    case QEvent::Wheel:
      return PostWheel(*w, *static_cast<QWheelEvent*>(event));
    default:
      return false;
  }
}
