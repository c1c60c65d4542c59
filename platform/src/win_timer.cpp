// Timers: each is a Qt timer on the main thread whose ticks queue WM_TIMER, at most one pending
// per timer, so a window that is slow to answer gets one message, not a backlog.
#include <QTimer>
#include <algorithm>
#include <map>
#include <memory>
#include <utility>

#include "window.h"
#include "window_queue.h"

namespace {

struct Timer {
  std::unique_ptr<QTimer> qt;
  bool pending = false;
};

std::map<std::pair<HWND, ULONG>, Timer> timers;

}  // namespace

// The queue hands every message it takes to this hook, so the timer may queue again.
void TimerTaken(const QMSG& m) {
  if (m.msg != WM_TIMER) return;
  auto it = timers.find({m.hwnd, SHORT1FROMMP(m.mp1)});
  if (it != timers.end()) it->second.pending = false;
}

void TimerStopAll() { timers.clear(); }

void TimerForgetWindow(HWND hwnd) {
  std::erase_if(timers, [hwnd](const auto& entry) { return entry.first.first == hwnd; });
}

ULONG WinStartTimer(HAB, HWND hwnd, ULONG idTimer, ULONG dtTimeout) {
  if (!QueueOnMainThread() || (hwnd != NULLHANDLE && WindowFromHandle(hwnd) == nullptr) || idTimer == 0 ||
      idTimer > 0xFFFF)
    return 0;
  Timer& t = timers[{hwnd, idTimer}];
  if (!t.qt) {
    t.qt = std::make_unique<QTimer>();
    t.qt->setTimerType(Qt::CoarseTimer);
    const std::pair<HWND, ULONG> key{hwnd, idTimer};
    QObject::connect(t.qt.get(), &QTimer::timeout, [key] {
      auto it = timers.find(key);
      if (it == timers.end() || it->second.pending) return;
      it->second.pending = true;
      QueuePost(key.first, WM_TIMER, MPFROMSHORT(static_cast<USHORT>(key.second)), MPVOID);
    });
  }
  t.qt->start(static_cast<int>(std::min<ULONG>(dtTimeout, 0x7FFFFFFF)));
  return idTimer;
}

BOOL WinStopTimer(HAB, HWND hwnd, ULONG idTimer) {
  if (!QueueOnMainThread()) return FALSE;
  auto it = timers.find({hwnd, idTimer});
  if (it == timers.end()) return FALSE;
  timers.erase(it);
  // A tick already queued for a stopped timer must not arrive after WinStopTimer returned.
  QueueDropTimer(hwnd, idTimer);
  return TRUE;
}
