// The anchor block and the one message queue: posting from any thread, the loop that drives Qt's
// event processing, synthesized WM_PAINT, quitting with WM_SAVEAPPLICATION once, and signals.
#include <fcntl.h>
#include <unistd.h>

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QSessionManager>
#include <QSocketNotifier>
#include <QThread>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <thread>

#include "dlg_internal.h"
#include "window.h"
#include "window_classes.h"
#include "window_queue.h"

namespace {

thread_local int locksHeld = 0;

struct Queue {
  std::mutex mutex;
  std::deque<QMSG> messages;
  std::atomic<QAbstractEventDispatcher*> dispatcher{nullptr};
  std::thread::id owner;
  std::chrono::steady_clock::time_point start;
  bool saveSent = false;
  ULONG takenTime = 0;  // QMSG.time of the message last taken (main thread only)
};

// The queue lives as long as the process may post to it: other threads may still hold a pointer
// while the main thread tears down, so it is never freed, only emptied and marked closed.
Queue theQueue;
std::atomic<bool> queueOpen{false};

QApplication* ownApp = nullptr;
bool initialized = false;
constexpr HAB kHab{1};
constexpr HMQ kHmq{1};

// Signals become a byte on a pipe; the main thread reads it and posts WM_QUIT.
int signalPipe[2] = {-1, -1};
volatile std::sig_atomic_t signalPending = 0;
QSocketNotifier* signalNotifier = nullptr;
constexpr int kQuitSignals[] = {SIGTERM, SIGINT, SIGHUP};
struct sigaction previousActions[3];

void OnQuitSignal(int signo) {
  if (signalPending) {
    // The loop has not taken the first request yet: it may be stuck, so let the signal do what it
    // normally does rather than ignore the user a second time.
    ::signal(signo, SIG_DFL);
    ::raise(signo);
    return;
  }
  signalPending = 1;
  const int saved = errno;
  const char byte = static_cast<char>(signo);
  [[maybe_unused]] ssize_t n = ::write(signalPipe[1], &byte, 1);
  errno = saved;
}

void InstallSignals() {
  if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  signalNotifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read);
  QObject::connect(signalNotifier, &QSocketNotifier::activated, [] {
    char buf[16];
    while (::read(signalPipe[0], buf, sizeof buf) > 0) {
    }
    signalPending = 0;
    QueuePost(NULLHANDLE, WM_QUIT, MPVOID, MPVOID);
  });
  struct sigaction sa {};
  sa.sa_handler = OnQuitSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  for (int i = 0; i < 3; ++i) ::sigaction(kQuitSignals[i], &sa, &previousActions[i]);
}

void RemoveSignals() {
  if (signalPipe[0] < 0) return;
  for (int i = 0; i < 3; ++i) ::sigaction(kQuitSignals[i], &previousActions[i], nullptr);
  delete signalNotifier;
  signalNotifier = nullptr;
  ::close(signalPipe[0]);
  ::close(signalPipe[1]);
  signalPipe[0] = signalPipe[1] = -1;
  signalPending = 0;
}

// Qt's own quit requests (the session manager, QCoreApplication::quit) end our loop the same way.
class QuitWatcher : public QObject {
 public:
  bool eventFilter(QObject* obj, QEvent* ev) override {
    if (obj == qApp && ev->type() == QEvent::Quit) {
      QueuePost(NULLHANDLE, WM_QUIT, MPVOID, MPVOID);
      return true;
    }
    return false;
  }
};
QuitWatcher* quitWatcher = nullptr;

bool Matches(const QMSG& m, HWND hwndFilter, ULONG first, ULONG last) {
  if (hwndFilter != NULLHANDLE && m.hwnd != hwndFilter) return false;
  if (first == 0 && last == 0) return true;
  if (m.msg == WM_QUIT) return true;  // a filter never holds up the end of the application
  return first <= last ? (m.msg >= first && m.msg <= last) : (m.msg >= first || m.msg <= last);
}

bool TakeQueued(QMSG* out, HWND hwndFilter, ULONG first, ULONG last, bool remove) {
  PlatformLock lock(theQueue.mutex);
  for (auto it = theQueue.messages.begin(); it != theQueue.messages.end(); ++it) {
    if (!Matches(*it, hwndFilter, first, last)) continue;
    *out = *it;
    if (remove) {
      theQueue.takenTime = it->time;
      theQueue.messages.erase(it);
    }
    return true;
  }
  return false;
}

bool IsDescendantOrSelf(HWND hwnd, HWND ancestor) {
  for (const Window* w = WindowFromHandle(hwnd); w != nullptr; w = WindowFromHandle(w->parent))
    if (w->hwnd == ancestor) return true;
  return false;
}

// WM_PAINT for the first visible window with something invalid, parents before children.
bool TakePaint(QMSG* out, HWND hwndFilter, ULONG first, ULONG last) {
  QMSG m{};
  m.msg = WM_PAINT;
  for (HWND h : WindowAll()) {
    Window* w = WindowFromHandle(h);
    if (w == nullptr || w->invalid.isEmpty() || !WinIsWindowVisible(h)) continue;
    if (hwndFilter != NULLHANDLE && !IsDescendantOrSelf(h, hwndFilter)) continue;
    m.hwnd = h;
    if (!Matches(m, NULLHANDLE, first, last)) return false;
    m.time = QueueTime();
    *out = m;
    return true;
  }
  return false;
}

// The client of the main window hears that the application ends, once per run.
void SaveApplicationOnce() {
  if (theQueue.saveSent) return;
  const HWND frame = WindowMainFrame();
  const HWND client = frame != NULLHANDLE ? WinWindowFromID(frame, FID_CLIENT) : NULLHANDLE;
  if (client == NULLHANDLE) return;
  theQueue.saveSent = true;
  WindowCall(client, WM_SAVEAPPLICATION, MPVOID, MPVOID);
}

// Qt ends the program with exit() when its connection to the display breaks, as it does when the X
// server goes at logout, so the loop never sees WM_QUIT. Its warning just before is the only sign:
// the client gets its WM_SAVEAPPLICATION then, with nothing shown any more, and the program ends at
// once. Going on into exit() would take down objects that are still in use. The state is saved, so
// for the user this is a normal end (logout), and the status says so.
std::atomic<bool> displayGone{false};
QtMessageHandler previousMessageHandler = nullptr;

void WatchForLostDisplay(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (previousMessageHandler != nullptr)
    previousMessageHandler(type, context, message);
  else
    std::fprintf(stderr, "%s\n", qPrintable(message));
  if (type != QtWarningMsg || !message.startsWith(QLatin1String("The X11 connection broke")) || !QueueOnMainThread())
    return;
  displayGone.store(true);
  SaveApplicationOnce();
  std::fflush(nullptr);
  _exit(EXIT_SUCCESS);
}

// Qt aborts (a core dump, status 134) when no window system can be reached at start. Nothing has
// been shown or written yet, so the program says why in one line and ends with status 1 instead.
void RefuseStartWithoutDisplay(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type != QtFatalMsg) {
    std::fprintf(stderr, "%s\n", qPrintable(message));
    return;
  }
  const char* display = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  std::fprintf(stderr, "%s: cannot open the display (DISPLAY=%s, WAYLAND_DISPLAY=%s)\n", program_invocation_short_name,
               display != nullptr ? display : "", wayland != nullptr ? wayland : "");
  std::fflush(nullptr);
  _exit(EXIT_FAILURE);
}

void FlushDeferredDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

}  // namespace

PlatformLock::PlatformLock(std::mutex& m) : m_(m) {
  m_.lock();
  ++locksHeld;
}

PlatformLock::~PlatformLock() {
  --locksHeld;
  m_.unlock();
}

void AssertNoPlatformLock() {
  if (locksHeld != 0) {
    std::fputs("vidud platform: a window procedure was called while a platform lock was held\n", stderr);
    std::abort();
  }
}

bool QueueOnMainThread() { return queueOpen.load() && std::this_thread::get_id() == theQueue.owner; }

bool QueuePost(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  QMSG m{};
  m.hwnd = hwnd;
  m.msg = msg;
  m.mp1 = mp1;
  m.mp2 = mp2;
  m.time = QueueTime();
  PlatformLock lock(theQueue.mutex);
  if (!queueOpen.load()) return false;
  theQueue.messages.push_back(m);
  // wakeUp is the one dispatcher call that is safe from any thread; it is made under the lock so
  // that the queue's end cannot free the dispatcher in between.
  if (QAbstractEventDispatcher* d = theQueue.dispatcher.load()) d->wakeUp();
  return true;
}

void TimerForgetWindow(HWND hwnd);

void QueueForgetWindow(HWND hwnd) {
  TimerForgetWindow(hwnd);
  PlatformLock lock(theQueue.mutex);
  std::erase_if(theQueue.messages, [hwnd](const QMSG& m) { return m.hwnd == hwnd; });
}

void QueueDropTimer(HWND hwnd, ULONG idTimer) {
  PlatformLock lock(theQueue.mutex);
  std::erase_if(theQueue.messages,
                [&](const QMSG& m) { return m.hwnd == hwnd && m.msg == WM_TIMER && SHORT1FROMMP(m.mp1) == idTimer; });
}

void QueueSessionEnding() {
  if (!QueueOnMainThread()) return;
  SaveApplicationOnce();
  QueuePost(NULLHANDLE, WM_QUIT, MPVOID, MPVOID);
}

bool QueueDisplayGone() { return displayGone.load(); }

ULONG QueueTime() {
  return static_cast<ULONG>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - theQueue.start).count());
}

// Timers live in win_timer.cpp; these are its hooks into the queue.
void TimerTaken(const QMSG& m);
void TimerStopAll();

HAB WinQueryAnchorBlock(HWND hwnd) { return initialized && WindowFromHandle(hwnd) != nullptr ? kHab : NULLHANDLE; }

HAB WinInitialize(ULONG) {
  if (initialized) return kHab;
  if (qApp == nullptr) {
    // Qt gets an argv of its own, so the program's arguments reach the program untouched.
    static int argc = 1;
    static char name[] = "vidud";
    static char* argv[] = {name, nullptr};
    const QtMessageHandler before = qInstallMessageHandler(RefuseStartWithoutDisplay);
    ownApp = new QApplication(argc, argv);
    qInstallMessageHandler(before);
  }
  QGuiApplication::setQuitOnLastWindowClosed(false);
  FrameRegisterClass();
  MenuRegisterClass();
  ScrollBarRegisterClass();
  // Controls are there from the start, so a program may make them before its first dialog.
  ControlsRegisterClasses();
  initialized = true;
  return kHab;
}

BOOL WinTerminate(HAB hab) {
  if (hab != kHab || !initialized || queueOpen.load()) return FALSE;
  initialized = false;
  FlushDeferredDeletes();
  delete ownApp;
  ownApp = nullptr;
  return TRUE;
}

HMQ WinCreateMsgQueue(HAB hab, LONG) {
  if (hab != kHab || !initialized || queueOpen.load() || QThread::currentThread() != qApp->thread()) return NULLHANDLE;
  {
    PlatformLock lock(theQueue.mutex);
    theQueue.messages.clear();
    theQueue.owner = std::this_thread::get_id();
    theQueue.start = std::chrono::steady_clock::now();
    theQueue.saveSent = false;
  }
  theQueue.dispatcher.store(QAbstractEventDispatcher::instance(qApp->thread()));
  queueOpen.store(true);
  InstallSignals();
  previousMessageHandler = qInstallMessageHandler(WatchForLostDisplay);
  quitWatcher = new QuitWatcher;
  qApp->installEventFilter(quitWatcher);
  QObject::connect(qApp, &QGuiApplication::commitDataRequest, quitWatcher,
                   [](QSessionManager&) { QueueSessionEnding(); });
  QObject::connect(qApp, &QCoreApplication::aboutToQuit, quitWatcher, [] { QueueSessionEnding(); });
  return kHmq;
}

BOOL WinDestroyMsgQueue(HMQ hmq) {
  if (hmq != kHmq || !QueueOnMainThread()) return FALSE;
  // Windows belong to the queue: whatever the program left standing goes with it.
  for (HWND h : WindowAll()) {
    const Window* w = WindowFromHandle(h);
    if (w != nullptr && w->parent == HWND_DESKTOP) WinDestroyWindow(h);
  }
  TimerStopAll();
  delete quitWatcher;
  quitWatcher = nullptr;
  qInstallMessageHandler(previousMessageHandler);
  previousMessageHandler = nullptr;
  RemoveSignals();
  PlatformLock lock(theQueue.mutex);
  queueOpen.store(false);
  theQueue.dispatcher.store(nullptr);
  theQueue.messages.clear();
  return TRUE;
}

BOOL WinPeekMsg(HAB, QMSG* pqmsg, HWND hwndFilter, ULONG first, ULONG last, ULONG fl) {
  if (pqmsg == nullptr || !QueueOnMainThread()) return FALSE;
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  const bool remove = (fl & PM_REMOVE) != 0;
  if (TakeQueued(pqmsg, hwndFilter, first, last, remove)) {
    if (remove) TimerTaken(*pqmsg);
    return TRUE;
  }
  return TakePaint(pqmsg, hwndFilter, first, last) ? TRUE : FALSE;
}

BOOL WinGetMsg(HAB, QMSG* pqmsg, HWND hwndFilter, ULONG first, ULONG last) {
  if (pqmsg == nullptr || !QueueOnMainThread()) return FALSE;
  FlushDeferredDeletes();
  for (;;) {
    // Qt's events are looked at on every call, so input and timers keep flowing even while
    // posted messages keep the queue busy.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    if (TakeQueued(pqmsg, hwndFilter, first, last, true)) {
      TimerTaken(*pqmsg);
      if (pqmsg->msg == WM_QUIT) {
        SaveApplicationOnce();
        return FALSE;
      }
      return TRUE;
    }
    if (TakePaint(pqmsg, hwndFilter, first, last)) return TRUE;
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    if (!queueOpen.load()) return FALSE;
  }
}

ULONG WinQueryMsgTime(HAB) { return theQueue.takenTime; }

MRESULT WinDispatchMsg(HAB, const QMSG* pqmsg) {
  if (pqmsg == nullptr || !QueueOnMainThread() || pqmsg->hwnd == NULLHANDLE) return nullptr;
  Window* w = WindowFromHandle(pqmsg->hwnd);
  if (w == nullptr) return nullptr;
  WindowCallFromQueue();
  if (pqmsg->msg == WM_PAINT) return WindowSendPaint(pqmsg->hwnd);
  return WindowCall(pqmsg->hwnd, pqmsg->msg, pqmsg->mp1, pqmsg->mp2);
}

BOOL WinPostMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (hwnd != NULLHANDLE && !WindowIsLive(hwnd)) return FALSE;
  return QueuePost(hwnd, msg, mp1, mp2) ? TRUE : FALSE;
}

MRESULT WinSendMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (!QueueOnMainThread()) return nullptr;
  return WindowCall(hwnd, msg, mp1, mp2);
}
