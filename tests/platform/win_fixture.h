// Shared pieces of the window system's tests: the application set up once per process, a queue
// per test, and a recorder that logs the messages a window gets, to compare with a table.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <cstdio>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform.h"
#include "window.h"

namespace wintest {

struct Logged {
  HWND hwnd;
  ULONG msg;
  ULONG mp1;
  ULONG mp2;
};

// One row of an expected sequence; parameters left empty match anything.
struct Expect {
  ULONG msg;
  std::optional<ULONG> mp1 = std::nullopt;
  std::optional<ULONG> mp2 = std::nullopt;
  HWND hwnd = NULLHANDLE;  // NULLHANDLE: any window
};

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
  Log().push_back(Logged{hwnd, msg, LONGFROMMP(mp1), LONGFROMMP(mp2)});
  if (CurrentHandler())
    if (std::optional<MRESULT> r = CurrentHandler()(hwnd, msg, mp1, mp2)) return *r;
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

inline std::string Describe(ULONG msg, std::optional<ULONG> mp1, std::optional<ULONG> mp2) {
  std::ostringstream s;
  s << "msg 0x" << std::hex << msg;
  s << " mp1 " << (mp1 ? "0x" + (std::ostringstream() << std::hex << *mp1).str() : std::string("*"));
  s << " mp2 " << (mp2 ? "0x" + (std::ostringstream() << std::hex << *mp2).str() : std::string("*"));
  return s.str();
}

// Compares the logged messages whose numbers appear in `interesting` with the table, and reports
// expected against actual at the first difference.
inline void ExpectSequence(const std::vector<Expect>& expected, const std::vector<ULONG>& interesting) {
  std::vector<Logged> actual;
  for (const Logged& l : Log())
    if (std::find(interesting.begin(), interesting.end(), l.msg) != interesting.end()) actual.push_back(l);
  const size_t n = std::max(expected.size(), actual.size());
  for (size_t i = 0; i < n; ++i) {
    const std::string want =
        i < expected.size() ? Describe(expected[i].msg, expected[i].mp1, expected[i].mp2) : "(end)";
    const std::string got = i < actual.size() ? Describe(actual[i].msg, actual[i].mp1, actual[i].mp2) : "(end)";
    bool same = i < expected.size() && i < actual.size() && expected[i].msg == actual[i].msg &&
                (!expected[i].mp1 || *expected[i].mp1 == actual[i].mp1) &&
                (!expected[i].mp2 || *expected[i].mp2 == actual[i].mp2) &&
                (expected[i].hwnd == NULLHANDLE || expected[i].hwnd == actual[i].hwnd);
    if (!same) {
      ADD_FAILURE() << "message " << i << ": expected " << want << ", got " << got;
      return;
    }
  }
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
