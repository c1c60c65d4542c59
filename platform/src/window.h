// The window registry: every window's record behind its handle, and the window classes. Control
// classes (scroll bar, menu, frame here; buttons, entry fields, list boxes in the dialog code) are
// added through WindowRegisterClass with a widget factory of their own.
//
// Main thread only, except WindowIsLive, which any thread may ask (WinPostMsg does).
#pragma once

#include <QImage>
#include <QPointer>
#include <QRect>
#include <QRegion>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "pmwin.h"

struct Window;

// Per-class state that a control keeps beside the generic record (scroll bar range, menu items).
struct WindowExtra {
  virtual ~WindowExtra() = default;
};

// Makes the Qt widget that shows a window of the class, as a child of `host` (nullptr for a
// top-level window). The widget must not delete itself; the registry deletes it with the window.
using WidgetFactory = std::function<QWidget*(Window& window, QWidget* host)>;

struct WindowClass {
  std::string name;
  PFNWP pfnwp = nullptr;
  ULONG flStyle = 0;       // CS_*
  ULONG cbWindowData = 0;  // bytes of window words
  // nullptr: the generic window widget, which shows the backing store and turns input into messages.
  WidgetFactory createWidget;
};

struct Window {
  HWND hwnd = NULLHANDLE;
  const WindowClass* cls = nullptr;
  PFNWP pfnwp = nullptr;  // the procedure in use (subclassing replaces it)
  HWND parent = NULLHANDLE;
  HWND owner = NULLHANDLE;
  USHORT id = 0;
  ULONG style = 0;  // WS_* | class styles; WS_VISIBLE and WS_DISABLED follow the widget
  std::string text;
  std::vector<BYTE> words;  // cbWindowData bytes

  // Position relative to the parent's interior, bottom-left origin. For a top-level window the
  // values are desktop coordinates.
  LONG x = 0, y = 0, cx = 0, cy = 0;

  std::vector<HWND> children;  // front to back
  // Qt places the widget (top-level windows, a frame's own controls and client); otherwise the
  // record's x, y, cx, cy are the truth and the widget follows them.
  bool qtPlaced = false;
  // A top-level window's outer rectangle (decorations included, Qt's global coordinates) asked
  // for before the desktop told its decorations; the interior is fitted once they are known.
  QRect wantedOuter;

  QPointer<QWidget> widget;  // shows the window; nullptr for the desktop
  // Where the widgets of child windows go (a frame's interior); defaults to `widget`.
  QPointer<QWidget> childHost;

  QImage backing;   // the backing store, the window's size (Qt coordinates, top-left origin)
  QRegion invalid;  // Qt coordinates

  bool destroying = false;
  unsigned long paints = 0;  // WinBeginPaint calls so far

  std::unique_ptr<WindowExtra> extra;
};

// Returns the record of a live window, nullptr for an unknown or destroyed handle (or on another thread).
Window* WindowFromHandle(HWND hwnd);
// Any thread: whether the handle names a window that exists.
bool WindowIsLive(HWND hwnd);
// The window shown by a widget (or by one of its ancestors), NULLHANDLE when none.
HWND WindowFromWidget(const QWidget* widget);

// Adds a class; a class of the same name is replaced. FALSE without a name or procedure.
bool WindowRegisterClass(WindowClass cls);
const WindowClass* WindowFindClass(const std::string& name);

// Creates a window of a registered class: makes the record, the widget (the class's factory, or
// the generic one), and sends WM_CREATE with a CREATESTRUCT. NULLHANDLE when the class is unknown,
// the parent is not a window, or WM_CREATE answered TRUE.
HWND WindowCreate(HWND parent, const char* className, const char* text, ULONG style, LONG x, LONG y, LONG cx, LONG cy,
                  HWND owner, HWND insertBehind, ULONG id, PVOID ctlData, PVOID presParams);

// WM_DESTROY to the descendants first and then to the window (top-level windows it owns go too),
// then the records and widgets go.
bool WindowDestroy(HWND hwnd);

// Calls the window's procedure. Asserts that no lock of the platform is held by this thread.
MRESULT WindowCall(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
// WinDispatchMsg marks the call it is about to make as one for a queued message; every other call
// is a send. Tests' message tables ask which of the two the running window procedure got.
void WindowCallFromQueue();
bool WindowCallIsFromQueue();

// Every live window, parents before their children (the order in which WM_PAINT is offered).
std::vector<HWND> WindowAll();

// The application's main window: the first frame made by WinCreateStdWindow.
HWND WindowMainFrame();
void WindowSetMainFrame(HWND frame);

// The widget of the generic window class: shows the backing store, turns input into messages.
// A control class may use it for controls that paint themselves through WM_PAINT.
QWidget* WindowMakeGenericWidget(Window& w, QWidget* host);

// The backing store, made (or re-made at the window's size) when needed; at least 1 x 1 pixels.
QImage& WindowEnsureBacking(Window& w);

// The desktop in Qt's coordinates (the primary screen).
QRect WindowDesktopRect();

// The height of the area the window's position is measured in (the parent's interior, or the
// screen for top-level windows), for turning bottom-left positions into Qt's top-left ones.
int WindowHostHeight(const Window& w);

// Conversions between a window's bottom-left coordinates and its widget's top-left ones.
QRect WindowRectToQt(const Window& w, const RECTL& r);
RECTL WindowRectFromQt(const Window& w, const QRect& r);

// Called by widgets when Qt has given them a new size: records it, re-creates the backing store,
// invalidates (all of it with CS_SIZEREDRAW, the new parts otherwise) and sends WM_SIZE.
void WindowResized(Window& w, int width, int height);
// Called by widgets when Qt has moved them.
void WindowMoved(Window& w);

// Marks what Qt needs to show again after the backing store changed (Qt coordinates).
void WindowFlush(Window& w, const QRegion& region);

class QEvent;
// The one adapter from Qt input to messages: turns a key, mouse or wheel event that reached the
// widget of `hwnd` into queued messages (WM_CHAR, or WM_COMMAND through the frame's accelerator
// table; WM_BUTTON*; WM_VSCROLL/WM_HSCROLL for the wheel). Control widgets may call it from their
// event handlers. Returns true when the event was consumed.
bool WindowPostInput(HWND hwnd, QEvent* event);

// Sends WM_PAINT to the window now; when its procedure never began a paint, what was invalid is
// taken as painted, so a window that ignores WM_PAINT is not offered the same paint forever.
MRESULT WindowSendPaint(HWND hwnd);

// A copy of the window's backing store (Qt coordinates), for tests; a null image for a bad handle.
QImage WindowBackingStore(HWND hwnd);
