// The message queue: send and post order, paints only when idle, timers, posting from another
// thread, quitting with WM_SAVEAPPLICATION once, and handles that no longer exist.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <csignal>
#include <thread>

#include "win_fixture.h"
#include "window_queue.h"

using namespace wintest;

namespace {

// Three private messages from the WM_USER range, so the log shows which one came by which path and
// in what order.
constexpr ULONG UM_A = WM_USER + 1;
constexpr ULONG UM_B = WM_USER + 2;
constexpr ULONG UM_C = WM_USER + 3;

// Lets Qt run (timers tick) without taking anything from our queue.
void RunQtFor(int ms) {
  // Each round of processEvents is capped at 5 ms, so the elapsed time is checked often; the loop
  // ends at the first check past ms and may overrun it by one round.
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

using QueueTest = WindowTest;

TEST_F(QueueTest, SendRunsAtOncePostsRunInOrderPaintComesLast) {
  const HWND w = MakeTopWindow(50, 40);
  Pump();  // the first paint of the new window
  Log().clear();
  // The invalidation falls between two posts, yet WM_PAINT is taken only after both of them: a
  // paint is made only once no posted message is left.
  WinPostMsg(w, UM_A, MPFROMLONG(1), MPVOID);
  WinInvalidateRect(w, nullptr, FALSE);
  WinPostMsg(w, UM_B, MPFROMLONG(2), MPVOID);
  WinSendMsg(w, UM_C, MPFROMLONG(3), MPVOID);
  // The send has run already; nothing posted has.
  ExpectSequence({{UM_C, sent, 3u}}, {UM_A, UM_B, UM_C, WM_PAINT});

  QMSG q;
  // Exactly three gets: UM_A, UM_B, then the paint; UM_C was sent, so it never entered the queue.
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(WinGetMsg(hab, &q, NULLHANDLE, 0, 0));
    WinDispatchMsg(hab, &q);
  }
  ExpectSequence({{UM_C, sent, 3u}, {UM_A, posted, 1u}, {UM_B, posted, 2u}, {WM_PAINT, posted}},
                 {UM_A, UM_B, UM_C, WM_PAINT});
  RECTL r;
  EXPECT_FALSE(WinQueryUpdateRect(w, &r)) << "the default paint validates";
}

TEST_F(QueueTest, HiddenWindowsAndFiltersGetNoPaint) {
  // Style 0 leaves out WS_VISIBLE, so the window is created hidden.
  const HWND hidden = MakeTopWindow(30, 30, 0);
  WinInvalidateRect(hidden, nullptr, FALSE);
  Pump();
  EXPECT_EQ(CountLogged(hidden, WM_PAINT), 0u);
  RECTL r;
  // The region is kept through the pump rather than dropped, so showing the window leads to
  // exactly one paint on the next pump.
  EXPECT_TRUE(WinQueryUpdateRect(hidden, &r)) << "the region waits until the window is shown";
  WinShowWindow(hidden, TRUE);
  Pump();
  EXPECT_EQ(CountLogged(hidden, WM_PAINT), 1u);
}

TEST_F(QueueTest, UpdateWindowPaintsBeforeItReturns) {
  const HWND w = MakeTopWindow(40, 40);
  Pump();
  Log().clear();
  const LONG width = WindowFromHandle(w)->cx;  // the interior, inside any decorations
  // RECTL runs xLeft, yBottom, xRight, yTop, so this is a strip 10 units high along the bottom of
  // the whole interior width.
  const RECTL strip{0, 0, width, 10};
  WinInvalidateRect(w, &strip, FALSE);
  RECTL seen{};
  // The handler replaces the default paint: WinBeginPaint fills seen with the update rectangle,
  // which must equal the strip, and WinEndPaint validates it, so the second WinUpdateWindow finds
  // nothing to paint.
  CurrentHandler() = [&](HWND h, ULONG msg, MPARAM, MPARAM) -> std::optional<MRESULT> {
    if (msg != WM_PAINT) return std::nullopt;
    const HPS hps = WinBeginPaint(h, NULLHANDLE, &seen);
    WinEndPaint(hps);
    return MRESULT(nullptr);
  };
  // No Pump runs before the count, so the paint must have been dispatched inside this call.
  WinUpdateWindow(w);
  EXPECT_EQ(CountLogged(w, WM_PAINT), 1u);
  EXPECT_EQ(seen.xLeft, 0);
  EXPECT_EQ(seen.yBottom, 0);
  EXPECT_EQ(seen.xRight, width);
  EXPECT_EQ(seen.yTop, 10);
  WinUpdateWindow(w);
  EXPECT_EQ(CountLogged(w, WM_PAINT), 1u) << "nothing invalid, nothing painted";
}

TEST_F(QueueTest, TimerTicksCoalesceIntoOnePendingMessage) {
  const HWND w = MakeTopWindow(20, 20);
  Pump();
  Log().clear();
  // The period is long beside a pump, so that a loaded machine cannot slip a second tick in while
  // the test takes the first.
  ASSERT_EQ(WinStartTimer(hab, w, 7, 200), 7u);
  RunQtFor(1100);  // several ticks, none taken
  Pump();
  // 1100 ms at a 200 ms period is about five ticks, yet only one WM_TIMER is counted.
  EXPECT_EQ(CountLogged(w, WM_TIMER), 1u);
  ExpectSequence({{WM_TIMER, 7u}}, {WM_TIMER});

  // Once taken, the next tick queues again.
  RunQtFor(300);
  Pump();
  EXPECT_EQ(CountLogged(w, WM_TIMER), 2u);

  // Stopping takes back a tick already queued.
  RunQtFor(300);
  // The 300 ms wait has let a tick queue; stopping must remove it, so the count stays at 2 after
  // the pump.
  ASSERT_TRUE(WinStopTimer(hab, w, 7));
  Pump();
  EXPECT_EQ(CountLogged(w, WM_TIMER), 2u);
  // The timer is gone, so a second stop on id 7 fails.
  EXPECT_FALSE(WinStopTimer(hab, w, 7));
}

TEST_F(QueueTest, PostFromAnotherThreadWakesAWaitingLoop) {
  const HWND w = MakeTopWindow(20, 20);
  Pump();
  std::thread poster([w] {
    // The sleep gives the main thread time to block in WinGetMsg first, so the post has to wake a
    // waiting loop rather than be found already queued.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(WinPostMsg(w, UM_A, MPFROMLONG(42), MPVOID));
    EXPECT_EQ(WinSendMsg(w, UM_B, MPVOID, MPVOID), nullptr) << "sending is for the main thread only";
  });
  QMSG q;
  // The first message taken is the post; the poster's send, refused off the main thread, never
  // reaches the queue.
  ASSERT_TRUE(WinGetMsg(hab, &q, NULLHANDLE, 0, 0));
  // Joined before q is checked, so the poster's own expectations have run.
  poster.join();
  EXPECT_EQ(q.hwnd, w);
  EXPECT_EQ(q.msg, UM_A);
  EXPECT_EQ(LONGFROMMP(q.mp1), 42u);
}

TEST_F(QueueTest, QuitSavesTheMainWindowOnce) {
  ULONG flags = FCF_TITLEBAR;
  HWND client = NULLHANDLE;
  const HWND frame = WinCreateStdWindow(HWND_DESKTOP, 0, &flags, kRecordingClass, nullptr, 0, NULLHANDLE, 0, &client);
  ASSERT_NE(frame, NULLHANDLE);
  // A second frame is not the main window and hears nothing.
  HWND other = NULLHANDLE;
  WinCreateStdWindow(HWND_DESKTOP, 0, &flags, kRecordingClass, nullptr, 0, NULLHANDLE, 0, &other);

  // The default answer to WM_CLOSE is a quit; a nested loop passes it on with a second one.
  WinSendMsg(client, WM_CLOSE, MPVOID, MPVOID);
  QMSG q;
  // WinGetMsg returns FALSE on taking WM_QUIT, but still fills q with it.
  EXPECT_FALSE(WinGetMsg(hab, &q, NULLHANDLE, 0, 0));
  EXPECT_EQ(q.msg, WM_QUIT);
  // This second quit stands for the one a nested loop passes on; taking it must not send
  // WM_SAVEAPPLICATION again, hence the count of 1.
  WinPostMsg(NULLHANDLE, WM_QUIT, MPVOID, MPVOID);
  EXPECT_FALSE(WinGetMsg(hab, &q, NULLHANDLE, 0, 0));
  EXPECT_EQ(CountLogged(client, WM_SAVEAPPLICATION), 1u);
  // Only the frame made first is the main window; the second frame's client gets no save.
  EXPECT_EQ(CountLogged(other, WM_SAVEAPPLICATION), 0u);
}

TEST_F(QueueTest, QuitSignalsBecomeQuitWithOneSave) {
  for (int signo : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(signo);
    // Each signal is tried on a queue of its own, as a fresh run would see it.
    WinDestroyMsgQueue(hmq);
    // Log is cleared after the new queue is made, so the count below covers only this signal's
    // window.
    hmq = WinCreateMsgQueue(hab, 0);
    Log().clear();
    ULONG flags = 0;
    HWND client = NULLHANDLE;
    ASSERT_NE(WinCreateStdWindow(HWND_DESKTOP, 0, &flags, kRecordingClass, nullptr, 0, NULLHANDLE, 0, &client),
              NULLHANDLE);
    // kill raises the signal in this very process; it must become a queued quit instead of ending
    // the run, so WinGetMsg returns FALSE.
    ASSERT_EQ(::kill(::getpid(), signo), 0);
    QMSG q;
    EXPECT_FALSE(WinGetMsg(hab, &q, NULLHANDLE, 0, 0));
    EXPECT_EQ(CountLogged(client, WM_SAVEAPPLICATION), 1u);
  }
}

TEST_F(QueueTest, SessionEndSavesAtOnceAndQuitDoesNotSaveAgain) {
  ULONG flags = 0;
  HWND client = NULLHANDLE;
  WinCreateStdWindow(HWND_DESKTOP, 0, &flags, kRecordingClass, nullptr, 0, NULLHANDLE, 0, &client);
  // The save is counted before any WinGetMsg, so it is sent inside this call; the FALSE from
  // WinGetMsg below shows that a quit is also left queued.
  QueueSessionEnding();
  EXPECT_EQ(CountLogged(client, WM_SAVEAPPLICATION), 1u) << "the session may not wait for the queue";
  QMSG q;
  EXPECT_FALSE(WinGetMsg(hab, &q, NULLHANDLE, 0, 0));
  // The quit taken afterwards finds the save already done and does not repeat it.
  EXPECT_EQ(CountLogged(client, WM_SAVEAPPLICATION), 1u);
}

TEST_F(QueueTest, DestroyTellsChildrenFirstAndTheHandleThenFailsEverywhere) {
  const HWND parent = MakeTopWindow(100, 100);
  const HWND child =
      WinCreateWindow(parent, kRecordingClass, "c", WS_VISIBLE, 0, 0, 10, 10, parent, HWND_TOP, 5, nullptr, nullptr);
  // A running timer and a posted message give the destruction queued work to discard.
  WinStartTimer(hab, parent, 1, 10);
  WinPostMsg(parent, UM_A, MPVOID, MPVOID);
  Log().clear();
  ASSERT_TRUE(WinDestroyWindow(parent));
  // The child is told of its destruction before its parent.
  ExpectSequence({{WM_DESTROY, std::nullopt, std::nullopt, child}, {WM_DESTROY, std::nullopt, std::nullopt, parent}},
                 {WM_DESTROY});
  Pump();
  EXPECT_EQ(CountLogged(parent, UM_A), 0u) << "what was queued for it is gone";

  // Each call below must fail the same way for the destroyed parent, for the child destroyed with
  // it, and for an arbitrary handle value.
  for (HWND h : {parent, child, HWND(0xDEAD)}) {
    SCOPED_TRACE(h);
    // text starts as "x", so the STREQ check shows WinQueryWindowText empties the buffer even when
    // it fails.
    char text[8] = "x";
    SWP swp;
    RECTL r;
    EXPECT_FALSE(WinIsWindow(hab, h));
    EXPECT_FALSE(WinPostMsg(h, UM_A, MPVOID, MPVOID));
    EXPECT_EQ(WinSendMsg(h, UM_A, MPVOID, MPVOID), nullptr);
    EXPECT_FALSE(WinDestroyWindow(h));
    EXPECT_FALSE(WinSetWindowText(h, "t"));
    EXPECT_EQ(WinQueryWindowText(h, sizeof text, text), 0);
    EXPECT_STREQ(text, "");
    EXPECT_FALSE(WinShowWindow(h, TRUE));
    EXPECT_FALSE(WinIsWindowVisible(h));
    EXPECT_FALSE(WinEnableWindow(h, TRUE));
    EXPECT_FALSE(WinSetFocus(HWND_DESKTOP, h));
    EXPECT_EQ(WinSubclassWindow(h, RecordingProc), nullptr);
    EXPECT_EQ(WinQueryWindow(h, QW_PARENT), NULLHANDLE);
    EXPECT_EQ(WinWindowFromID(h, FID_CLIENT), NULLHANDLE);
    EXPECT_EQ(WinQueryWindowUShort(h, QWS_ID), 0);
    EXPECT_FALSE(WinSetWindowULong(h, QWL_STYLE, 0));
    EXPECT_FALSE(WinQueryWindowPos(h, &swp));
    EXPECT_FALSE(WinSetWindowPos(h, HWND_TOP, 0, 0, 1, 1, SWP_SIZE | SWP_SHOW));
    EXPECT_FALSE(WinInvalidateRect(h, nullptr, TRUE));
    EXPECT_FALSE(WinUpdateWindow(h));
    EXPECT_EQ(WinBeginPaint(h, NULLHANDLE, &r), NULLHANDLE);
    EXPECT_EQ(WinGetPS(h), NULLHANDLE);
    // WinScrollWindow reports failure as RGN_ERROR instead of a BOOL.
    EXPECT_EQ(WinScrollWindow(h, 0, 1, nullptr, nullptr, NULLHANDLE, nullptr, SW_INVALIDATERGN), RGN_ERROR);
    EXPECT_EQ(WinStartTimer(hab, h, 1, 10), 0u);
    EXPECT_EQ(WinLoadMenu(h, NULLHANDLE, 1), NULLHANDLE);
  }
}

// EXPECT_DEATH runs the block in a child process: a send while a PlatformLock is held must abort,
// with output that matches "platform lock".
TEST_F(QueueTest, CallingAProcedureUnderAPlatformLockAborts) {
  const HWND w = MakeTopWindow(10, 10);
  EXPECT_DEATH(
      {
        std::mutex m;
        PlatformLock held(m);
        WinSendMsg(w, UM_A, MPVOID, MPVOID);
      },
      "platform lock");
}

}  // namespace
