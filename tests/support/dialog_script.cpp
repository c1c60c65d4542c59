#include "dialog_script.h"

#include <deque>

#include "platform_testing.h"

namespace {

constexpr ULONG kTickTimer = 1;
constexpr ULONG kStuckTimer = 2;
constexpr ULONG kTickMs = 5;
// A modal window left unanswered this long, with no step run meanwhile, is taken as stuck.
constexpr ULONG kStuckMs = 15000;
constexpr ULONG kCloseAgainMs = 100;

struct Script {
  std::deque<DialogStep> steps;
  HWND paintsFirst = NULLHANDLE;
  HWND nextPaintsFirst = NULLHANDLE;
  bool timedOut = false;
  bool missed = false;  // a step that had to come was dropped
  HWND window = NULLHANDLE;
};

Script& TheScript() {
  static Script script;
  return script;
}

bool Matches(const DialogStep& step, HWND modal) {
  return step.id == kAnyModal || WinQueryWindowUShort(modal, QWS_ID) == step.id;
}

// The step to run for `modal`, taken off the queue (or left at its head when it repeats); steps
// passed over on the way are dropped. Only steps up to the first that must come are candidates;
// among them one that names the window's id wins over one that takes any window. False when no
// pending step answers this window.
bool TakeStep(HWND modal, DialogStep* out) {
  std::deque<DialogStep>& steps = TheScript().steps;
  size_t chosen = steps.size();
  for (size_t i = 0; i < steps.size(); ++i) {
    if (Matches(steps[i], modal)) {
      if (steps[i].id != kAnyModal) {
        chosen = i;
        break;
      }
      if (chosen == steps.size()) chosen = i;
    }
    if (steps[i].times == DialogStep::Times::Once) break;
  }
  if (chosen == steps.size()) return false;
  steps.erase(steps.begin(), steps.begin() + static_cast<std::ptrdiff_t>(chosen));
  *out = steps.front();
  if (steps.front().times != DialogStep::Times::Repeated) steps.pop_front();
  return true;
}

void Tick(HWND hwnd) {
  Script& s = TheScript();
  if (s.steps.empty()) return;
  if (s.paintsFirst != NULLHANDLE && WinQueryUpdateRect(s.paintsFirst, nullptr)) return;
  const HWND modal = DlgQueryModal();
  if (modal == NULLHANDLE) return;
  DialogStep step{[](HWND) {}};
  if (!TakeStep(modal, &step)) return;
  WinStartTimer(hab, hwnd, kStuckTimer, kStuckMs);
  // The step may run a modal loop of its own, in which the ticks go on with the next step.
  step.act(modal);
}

void Stuck(HWND hwnd) {
  Script& s = TheScript();
  const HWND modal = DlgQueryModal();
  if (modal == NULLHANDLE && !s.timedOut) return;  // no loop is waiting for an answer
  // End every modal loop, one after the other, so that the test reports instead of hanging.
  if (!s.timedOut) {
    s.timedOut = true;
    for (const DialogStep& step : s.steps) s.missed = s.missed || step.times == DialogStep::Times::Once;
    s.steps.clear();
    WinStartTimer(hab, hwnd, kStuckTimer, kCloseAgainMs);
  }
  if (modal != NULLHANDLE) WinPostMsg(modal, WM_CLOSE, MPVOID, MPVOID);
}

MRESULT ScriptProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg != WM_TIMER) return WinDefWindowProc(hwnd, msg, mp1, mp2);
  if (SHORT1FROMMP(mp1) == kTickTimer) Tick(hwnd);
  if (SHORT1FROMMP(mp1) == kStuckTimer) Stuck(hwnd);
  return nullptr;
}

HWND ScriptWindow() {
  Script& s = TheScript();
  if (s.window == NULLHANDLE || !WinIsWindow(hab, s.window)) {
    WinRegisterClass(hab, "Test.DialogScript", ScriptProc, 0, 0);
    s.window =
        WinCreateWindow(HWND_OBJECT, "Test.DialogScript", "", 0, 0, 0, 0, 0, NULLHANDLE, HWND_TOP, 0, nullptr, nullptr);
  }
  return s.window;
}

}  // namespace

void DialogScript::Expect(std::vector<DialogStep> steps) {
  Script& s = TheScript();
  if (s.steps.empty()) s.timedOut = false;
  for (DialogStep& step : steps) s.steps.push_back(std::move(step));
  s.paintsFirst = s.nextPaintsFirst;
  const HWND window = ScriptWindow();
  WinStartTimer(hab, window, kTickTimer, kTickMs);
  WinStartTimer(hab, window, kStuckTimer, kStuckMs);
}

bool DialogScript::Run(std::vector<DialogStep> steps, const std::function<void()>& action) {
  Expect(std::move(steps));
  action();
  return Finish();
}

bool DialogScript::Finish() {
  Script& s = TheScript();
  bool complete = !s.timedOut && !s.missed;
  for (const DialogStep& step : s.steps) complete = complete && step.times != DialogStep::Times::Once;
  const bool timedOut = s.timedOut;
  Reset();
  s.timedOut = timedOut;
  return complete;
}

void DialogScript::Reset() {
  Script& s = TheScript();
  s.steps.clear();
  s.paintsFirst = s.nextPaintsFirst = NULLHANDLE;
  s.timedOut = s.missed = false;
  if (s.window != NULLHANDLE && WinIsWindow(hab, s.window)) {
    WinStopTimer(hab, s.window, kTickTimer);
    WinStopTimer(hab, s.window, kStuckTimer);
  }
}

bool DialogScript::TimedOut() { return TheScript().timedOut; }

void DialogScript::PaintsFirst(HWND hwnd) { TheScript().nextPaintsFirst = hwnd; }

std::string ItemText(HWND dialog, ULONG id) {
  char text[4096] = {};
  WinQueryDlgItemText(dialog, id, sizeof text, text);
  return text;
}

bool IsChecked(HWND dialog, USHORT id) {
  return WinSendDlgItemMsg(dialog, id, BM_QUERYCHECK, MPVOID, MPVOID) != nullptr;
}

void SetCheck(HWND dialog, USHORT id, bool on) {
  WinSendDlgItemMsg(dialog, id, BM_SETCHECK, MPFROMSHORT(on ? 1 : 0), MPVOID);
}

std::vector<std::string> ListItems(HWND dialog, USHORT id) {
  std::vector<std::string> items;
  const SHORT count =
      static_cast<SHORT>(SHORT1FROMMR(WinSendDlgItemMsg(dialog, id, LM_QUERYITEMCOUNT, MPVOID, MPVOID)));
  for (SHORT i = 0; i < count; ++i) {
    char text[CCHMAXPATH] = {};
    WinSendDlgItemMsg(dialog, id, LM_QUERYITEMTEXT, MPFROM2SHORT(static_cast<USHORT>(i), sizeof text), MPFROMP(text));
    items.push_back(text);
  }
  return items;
}

std::string SelectedItem(HWND dialog, USHORT id) {
  const SHORT selected = static_cast<SHORT>(SHORT1FROMMR(
      WinSendDlgItemMsg(dialog, id, LM_QUERYSELECTION, MPFROMSHORT(static_cast<USHORT>(LIT_FIRST)), MPVOID)));
  if (selected < 0) return "";
  return ListItems(dialog, id).at(static_cast<size_t>(selected));
}

void SelectItem(HWND dialog, USHORT id, const char* prefix) {
  const MRESULT at =
      WinSendDlgItemMsg(dialog, id, LM_SEARCHSTRING,
                        MPFROM2SHORT(LSS_PREFIX | LSS_CASESENSITIVE, static_cast<USHORT>(LIT_FIRST)), MPFROMP(prefix));
  WinSendDlgItemMsg(dialog, id, LM_SELECTITEM, MPFROMSHORT(SHORT1FROMMR(at)), MPFROMLONG(TRUE));
}

void Press(HWND dialog, USHORT id) {
  WinSendMsg(dialog, WM_COMMAND, MPFROMSHORT(id), MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE));
}

void PostPress(HWND dialog, USHORT id) {
  WinPostMsg(dialog, WM_COMMAND, MPFROMSHORT(id), MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE));
}
