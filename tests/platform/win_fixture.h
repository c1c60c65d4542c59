// Shared pieces of the window system's tests: the application set up once per process, a queue
// per test, and a recorder that logs the messages a window gets, to compare with a table.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "../support/message_sequence.h"
#include "platform.h"
#include "window.h"

namespace wintest {

using msgseq::Expect;
using msgseq::Logged;
using msgseq::optional;
using msgseq::posted;
using msgseq::sent;

inline std::vector<Logged>& Log() {
  static std::vector<Logged> log;
  return log;
}

// What a recording window does with a message after logging it; nullptr result means "not
// handled here", which passes it to WinDefWindowProc.
using Handler = std::function<std::optional<MRESULT>(HWND, ULONG, MPARAM, MPARAM)>;
inline Handler& CurrentHandler() {
  static Handler h;
  return h;
}

inline MRESULT RecordingProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  Log().push_back(Logged{hwnd, msg, LONGFROMMP(mp1), LONGFROMMP(mp2), WindowCallIsFromQueue()});
  if (CurrentHandler())
    if (std::optional<MRESULT> r = CurrentHandler()(hwnd, msg, mp1, mp2)) return *r;
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// Compares the logged messages whose numbers appear in `interesting` with the table, and reports
// expected against actual at the first difference.
inline void ExpectSequence(const std::vector<Expect>& expected, const std::vector<ULONG>& interesting) {
  std::vector<Logged> actual;
  for (const Logged& l : Log())
    if (std::find(interesting.begin(), interesting.end(), l.msg) != interesting.end()) actual.push_back(l);
  const std::string mismatch = msgseq::Mismatch(expected, actual);
  if (!mismatch.empty()) ADD_FAILURE() << mismatch;
}

inline size_t CountLogged(HWND hwnd, ULONG msg) {
  return static_cast<size_t>(
      std::count_if(Log().begin(), Log().end(), [&](const Logged& l) { return l.hwnd == hwnd && l.msg == msg; }));
}

// Dispatches everything that is queued now, paints included; never waits.
inline void Pump() {
  QMSG q;
  for (int guard = 0; guard < 10000 && WinPeekMsg(NULLHANDLE, &q, NULLHANDLE, 0, 0, PM_REMOVE); ++guard) {
    if (q.msg == WM_QUIT) break;
    WinDispatchMsg(NULLHANDLE, &q);
  }
}

constexpr PCSZ kRecordingClass = "WinTest.Recording";

// The application lives for the whole test program and ends after the last test, before static
// destruction could tear Qt down in the wrong order; each test gets a fresh queue.
class WindowEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { hab = WinInitialize(0); }
  void TearDown() override { WinTerminate(hab); }
  static inline HAB hab = NULLHANDLE;
};
inline ::testing::Environment* const windowEnvironment = ::testing::AddGlobalTestEnvironment(new WindowEnvironment);

class WindowTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { hab = WindowEnvironment::hab; }
  void SetUp() override {
    hmq = WinCreateMsgQueue(hab, 0);
    ASSERT_NE(hmq, NULLHANDLE);
    Log().clear();
    CurrentHandler() = nullptr;
    ASSERT_TRUE(WinRegisterClass(hab, kRecordingClass, RecordingProc, 0, 16));
  }
  void TearDown() override {
    CurrentHandler() = nullptr;
    WinDestroyMsgQueue(hmq);
  }

  // A visible top-level recording window of the given size (its interior, Qt coordinates).
  HWND MakeTopWindow(LONG cx, LONG cy, ULONG style = WS_VISIBLE) {
    return WinCreateWindow(HWND_DESKTOP, kRecordingClass, "test", style, 100, 100, cx, cy, NULLHANDLE, HWND_TOP, 1,
                           nullptr, nullptr);
  }

  static inline HAB hab = NULLHANDLE;
  HMQ hmq = NULLHANDLE;
};

}  // namespace wintest
