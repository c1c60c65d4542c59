// A window of the test's own that runs steps inside whatever message loop is running (the main
// loop, a modal dialog's, a wait for the loader): posted, in the order posted, or after a delay on
// a timer, which lets a paint come first when nothing else is queued.
#pragma once

#include <platform.h>

#include <deque>
#include <functional>
#include <utility>

#include "platform_testing.h"

class Probe {
 public:
  static void Post(std::function<void()> step) {
    Instance().posted_.push_back(std::move(step));
    WinPostMsg(Instance().Window(), WM_USER, MPVOID, MPVOID);
  }
  static void After(ULONG ms, std::function<void()> step) {
    Instance().timed_ = std::move(step);
    WinStartTimer(hab, Instance().Window(), kTimer, ms);
  }

 private:
  static constexpr ULONG kTimer = 1;

  static Probe& Instance() {
    static Probe probe;
    return probe;
  }

  HWND Window() {
    if (!hwnd_) {
      WinRegisterClass(hab, "Test.Probe", Proc, 0, 0);
      hwnd_ = WinCreateWindow(HWND_OBJECT, "Test.Probe", "", 0, 0, 0, 0, 0, NULLHANDLE, HWND_TOP, 0, nullptr, nullptr);
    }
    return hwnd_;
  }

  static MRESULT Proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    Probe& p = Instance();
    std::function<void()> step;
    if (msg == WM_USER && !p.posted_.empty()) {
      step = std::move(p.posted_.front());
      p.posted_.pop_front();
    } else if (msg == WM_TIMER && SHORT1FROMMP(mp1) == kTimer) {
      WinStopTimer(hab, hwnd, kTimer);
      step = std::move(p.timed_);
    } else {
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
    if (step) step();
    return nullptr;
  }

  HWND hwnd_ = NULLHANDLE;
  std::deque<std::function<void()>> posted_;
  std::function<void()> timed_;
};
