// Driving modal dialogs in tests: a script of steps, each run from its own posted message inside
// the modal loop, against the innermost modal dialog. A step never asserts (a failure there would
// leave the dialog open); it records, and the test checks after the loop has returned.
#pragma once

#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "dlg_internal.h"
#include "pmdlg.h"
#include "pmstddlg.h"
#include "win_fixture.h"

namespace dlgtest {

using Step = std::function<void(HWND dialog)>;

constexpr ULONG UM_STEP = WM_USER + 1;
constexpr ULONG kSafetyTimer = 77;
constexpr USHORT kTimedOut = 0x0BAD;

struct ScriptState {
  std::vector<Step> steps;
  size_t next = 0;
  bool timedOut = false;
};

inline ScriptState*& Current() {
  static ScriptState* s = nullptr;
  return s;
}

inline MRESULT ScriptProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  ScriptState* s = Current();
  if (msg == UM_STEP && s != nullptr && s->next < s->steps.size()) {
    const Step step = s->steps[s->next++];
    step(DlgQueryModal());
    if (s->next < s->steps.size()) WinPostMsg(hwnd, UM_STEP, MPVOID, MPVOID);
    return nullptr;
  }
  if (msg == WM_TIMER && s != nullptr) {
    // The script did not end the dialog: end the modal loops so that the test reports instead
    // of hanging. The timer repeats, so nested loops end one after the other.
    s->timedOut = true;
    s->steps.resize(s->next);
    if (const HWND d = DlgQueryModal()) WinDismissDlg(d, kTimedOut);
    return nullptr;
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// Runs the steps while `modal` (which starts a modal loop) runs; returns what `modal` returns.
// Steps still queued when the loop ends are dropped with the script's window.
template <typename F>
auto RunModal(std::vector<Step> steps, F modal) {
  static bool registered = WinRegisterClass(WinInitialize(0), "DlgTest.Script", ScriptProc, 0, 0);
  (void)registered;
  ScriptState state{std::move(steps)};
  Current() = &state;
  const HWND script =
      WinCreateWindow(HWND_OBJECT, "DlgTest.Script", "", 0, 0, 0, 0, 0, NULLHANDLE, HWND_TOP, 0, nullptr, nullptr);
  WinPostMsg(script, UM_STEP, MPVOID, MPVOID);
  WinStartTimer(WinInitialize(0), script, kSafetyTimer, 10000);
  auto result = modal();
  WinStopTimer(WinInitialize(0), script, kSafetyTimer);
  WinDestroyWindow(script);
  Current() = nullptr;
  EXPECT_FALSE(state.timedOut) << "the script left the dialog open";
  return result;
}

inline std::string ItemText(HWND dialog, ULONG id) {
  char buf[1024];
  WinQueryDlgItemText(dialog, id, sizeof buf, buf);
  return buf;
}

// WM_CHAR as the input adapter makes it for a key-down.
inline void Key(HWND target, USHORT vk, USHORT fs = 0, USHORT ch = 0) {
  fs |= vk != 0 ? KC_VIRTUALKEY : 0;
  fs |= ch != 0 ? KC_CHAR : 0;
  WinSendMsg(target, WM_CHAR, MPFROMLONG(fs | (1u << 16)), MPFROM2SHORT(ch, vk));
}

inline QWidget* WidgetOf(HWND hwnd) {
  const Window* w = WindowFromHandle(hwnd);
  return w != nullptr ? w->widget.data() : nullptr;
}

inline SHORT ShortResult(MRESULT r) { return static_cast<SHORT>(SHORT1FROMMR(r)); }

}  // namespace dlgtest
