#include "appearance_fixture.h"

#include "dlg_internal.h"
#include "window.h"

extern "C" BOOL __real__Z8WinAlarm6HandleI16WindowHandleKindEj(HWND hwndDesktop, ULONG rgfType);
extern "C" BOOL __wrap__Z8WinAlarm6HandleI16WindowHandleKindEj(HWND hwndDesktop, ULONG rgfType) {
  if (rgfType == WA_WARNING) ++BeepCount();
  return __real__Z8WinAlarm6HandleI16WindowHandleKindEj(hwndDesktop, rgfType);
}

int& BeepCount() {
  static int beeps = 0;
  return beeps;
}

namespace {

constexpr ULONG kStepTimer = 1;
constexpr ULONG kSafetyTimer = 2;
constexpr ULONG kStepPauseMs = 10;
constexpr ULONG kSafetyMs = 10000;

struct ScriptState {
  std::vector<DialogScript::Step> steps;
  size_t next = 0;
  bool timedOut = false;
  HWND window = NULLHANDLE;
};
ScriptState script;

MRESULT ScriptProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg != WM_TIMER) return WinDefWindowProc(hwnd, msg, mp1, mp2);
  if (SHORT1FROMMP(mp1) == kSafetyTimer) {
    // The timer repeats, so nested loops end one after the other.
    script.timedOut = true;
    script.next = script.steps.size();
    if (HWND dialog = DlgQueryModal()) WinSendMsg(dialog, WM_COMMAND, MPFROMSHORT(DID_CANCEL), MPVOID);
    return 0;
  }
  // A step waits while the client still has something to paint, so that every paint the last
  // step caused is seen before the next one, however long the dialog's own painting took.
  if (hwndClient && WinQueryUpdateRect(hwndClient, nullptr)) return 0;
  WinStopTimer(hab, hwnd, kStepTimer);
  if (script.next < script.steps.size()) {
    DialogScript::Step step = script.steps[script.next++];
    step(DlgQueryModal());
  }
  if (script.next < script.steps.size()) WinStartTimer(hab, hwnd, kStepTimer, kStepPauseMs);
  return 0;
}

std::vector<std::string> logEntries;
std::vector<SHORT> lineHeights;
PFNWP clientProc = nullptr;

std::string FontInUse() {
  if (!viewState.fontInUse) return "default";
  std::string face(viewState.fontAttrs.szFacename, strnlen(viewState.fontAttrs.szFacename, FACESIZE));
  return (face.empty() ? "(no face)" : face) + " " + std::to_string(viewState.pointSize);
}

MRESULT LoggingClientProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == UM_FONTCHANGED) logEntries.push_back("font changed");
  MRESULT result = clientProc(hwnd, msg, mp1, mp2);
  if (msg == WM_PAINT) {
    logEntries.push_back("paint " + FontInUse());
    lineHeights.push_back(viewState.lineHeight);
  }
  return result;
}

}  // namespace

void DialogScript::Run(std::vector<Step> steps, const std::function<void()>& action) {
  static const bool registered = WinRegisterClass(hab, "AppearanceScript", ScriptProc, 0, 0);
  (void)registered;
  script = ScriptState{std::move(steps)};
  script.window =
      WinCreateWindow(HWND_OBJECT, "AppearanceScript", "", 0, 0, 0, 0, 0, NULLHANDLE, HWND_TOP, 0, nullptr, nullptr);
  WinStartTimer(hab, script.window, kStepTimer, kStepPauseMs);
  WinStartTimer(hab, script.window, kSafetyTimer, kSafetyMs);
  action();
  WinStopTimer(hab, script.window, kStepTimer);
  WinStopTimer(hab, script.window, kSafetyTimer);
  WinDestroyWindow(script.window);
  EXPECT_FALSE(script.timedOut) << "the script left the dialog open";
  EXPECT_EQ(script.next, script.steps.size()) << "the dialog ended before the script did";
}

bool DialogScript::TimedOut() { return script.timedOut; }

void ClientLog::Start() {
  PFNWP previous = WinSubclassWindow(hwndClient, LoggingClientProc);
  if (previous != LoggingClientProc) clientProc = previous;
  Clear();
}

void ClientLog::Clear() {
  logEntries.clear();
  lineHeights.clear();
}

const std::vector<std::string>& ClientLog::Entries() { return logEntries; }
std::vector<SHORT>& ClientLog::LineHeights() { return lineHeights; }

std::string AppearanceTest::ItemText(HWND dialog, USHORT id) {
  char text[256] = {};
  WinQueryDlgItemText(dialog, id, sizeof text, text);
  return text;
}

std::vector<std::string> AppearanceTest::ListItems(HWND dialog, USHORT id) {
  std::vector<std::string> items;
  const SHORT count =
      static_cast<SHORT>(SHORT1FROMMR(WinSendDlgItemMsg(dialog, id, LM_QUERYITEMCOUNT, MPVOID, MPVOID)));
  for (SHORT i = 0; i < count; ++i) {
    char text[256] = {};
    WinSendDlgItemMsg(dialog, id, LM_QUERYITEMTEXT, MPFROM2SHORT(static_cast<USHORT>(i), sizeof text), MPFROMP(text));
    items.push_back(text);
  }
  return items;
}

std::string AppearanceTest::SelectedItem(HWND dialog, USHORT id) {
  const SHORT selected = static_cast<SHORT>(SHORT1FROMMR(
      WinSendDlgItemMsg(dialog, id, LM_QUERYSELECTION, MPFROMSHORT(static_cast<USHORT>(LIT_FIRST)), MPVOID)));
  if (selected < 0) return "";
  return ListItems(dialog, id).at(static_cast<size_t>(selected));
}

void AppearanceTest::SelectItem(HWND dialog, USHORT id, const char* prefix) {
  const MRESULT at =
      WinSendDlgItemMsg(dialog, id, LM_SEARCHSTRING,
                        MPFROM2SHORT(LSS_PREFIX | LSS_CASESENSITIVE, static_cast<USHORT>(LIT_FIRST)), MPFROMP(prefix));
  WinSendDlgItemMsg(dialog, id, LM_SELECTITEM, MPFROMSHORT(SHORT1FROMMR(at)), MPFROMLONG(TRUE));
}

QImage AppearanceTest::ClientPixels() { return WindowBackingStore(hwndClient); }
