// Waiting for the loader on the window's thread: a nested message loop, so that the window repaints,
// the load timer runs and a normal end still saves while the rows come in.
#include <functional>

#include "resources/resources.h"
#include "view/view.h"

namespace {

constexpr ULONG ID_WAITTIMER = 2;
// How often the loop looks at the document when no other message wakes it.
constexpr ULONG WAIT_TICK_MS = 20;

bool waiting = false;

}  // namespace

BOOL DocumentWaitRunning() { return waiting ? TRUE : FALSE; }

BOOL WaitForDocument(HWND hwnd, const std::function<bool()>& ready) {
  if (ready()) return TRUE;
  // Waits do not nest: input that could start another is dropped while one runs, and painting
  // meanwhile draws what is there without waiting.
  if (waiting) return TRUE;
  waiting = true;
  const HAB hab = WinQueryAnchorBlock(hwnd);
  ShowWaitPointer(TRUE);
  WinStartTimer(hab, hwnd, ID_WAITTIMER, WAIT_TICK_MS);
  BOOL running = TRUE;
  QMSG qmsg{};
  while (!ready()) {
    if (!WinGetMsg(hab, &qmsg, NULLHANDLE, 0, 0)) {
      // The program is ending (and has saved): the loops around this one must see the quit too.
      WinPostMsg(NULLHANDLE, WM_QUIT, qmsg.mp1, qmsg.mp2);
      running = FALSE;
      break;
    }
    WinDispatchMsg(hab, &qmsg);
  }
  WinStopTimer(hab, hwnd, ID_WAITTIMER);
  ShowWaitPointer(FALSE);
  waiting = false;
  if (running) WinPostMsg(hwnd, UM_WAITENDED, MPVOID, MPVOID);
  return running;
}
