// Searching in a headless main window: a clean request per test, and a script that answers the
// chain of modal dialogs a search command opens (search, progress, result, message boxes).
#pragma once

#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "dlg_internal.h"
#include "search/search.h"
#include "viewer_fixture.h"

namespace searchtest {

// A message box has the window id it was given, 0 for every box of the search.
constexpr USHORT kMessageBox = 0;

// One answer: waits until the innermost modal dialog has the id `dialog`, then acts on it. Actions
// post their button presses, so that a dialog they open runs its loop after the step has returned.
struct Step {
  USHORT dialog;
  std::function<void(HWND)> act;
};

class DialogScript {
 public:
  // Runs `command` (which opens the dialogs) while the steps answer them; returns whether every
  // step ran. A step never asserts: it records, and the test checks once the command has returned.
  static bool Run(std::vector<Step> steps, const std::function<void()>& command) {
    DialogScript& s = Instance();
    s.steps_ = std::move(steps);
    s.next_ = 0;
    s.timedOut_ = false;
    WinPostMsg(s.Window(), WM_USER, MPVOID, MPVOID);
    WinStartTimer(hab, s.Window(), kSafetyTimer, 30000);
    command();
    WinStopTimer(hab, s.Window(), kSafetyTimer);
    const bool complete = s.next_ == s.steps_.size() && !s.timedOut_;
    s.steps_.clear();
    return complete;
  }

 private:
  static constexpr ULONG kSafetyTimer = 91;

  static DialogScript& Instance() {
    static DialogScript script;
    return script;
  }

  HWND Window() {
    if (!hwnd_) {
      WinRegisterClass(hab, "SearchTest.Script", Proc, 0, 0);
      hwnd_ = WinCreateWindow(HWND_OBJECT, "SearchTest.Script", "", 0, 0, 0, 0, 0, NULLHANDLE, HWND_TOP, 0, nullptr,
                              nullptr);
    }
    return hwnd_;
  }

  static MRESULT Proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    DialogScript& s = Instance();
    if (msg == WM_TIMER) {
      // The script is stuck: end every modal loop, one after the other, so that the test reports
      // instead of hanging.
      if (!s.timedOut_) WinStartTimer(hab, hwnd, kSafetyTimer, 100);
      s.timedOut_ = true;
      s.next_ = s.steps_.size();
      if (const HWND d = DlgQueryModal()) WinPostMsg(d, WM_CLOSE, MPVOID, MPVOID);
      return nullptr;
    }
    if (msg != WM_USER || s.next_ >= s.steps_.size()) return WinDefWindowProc(hwnd, msg, mp1, mp2);
    const HWND dialog = DlgQueryModal();
    if (dialog != NULLHANDLE && WinQueryWindowUShort(dialog, QWS_ID) == s.steps_[s.next_].dialog) {
      const Step step = s.steps_[s.next_++];
      step.act(dialog);
    } else {
      usleep(500);  // the dialog is not up yet (a search thread is still at work)
    }
    if (s.next_ < s.steps_.size()) WinPostMsg(hwnd, WM_USER, MPVOID, MPVOID);
    return nullptr;
  }

  HWND hwnd_ = NULLHANDLE;
  std::vector<Step> steps_;
  size_t next_ = 0;
  bool timedOut_ = false;
};

inline void Press(HWND dialog, USHORT id) {
  WinPostMsg(dialog, WM_COMMAND, MPFROMSHORT(id), MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE));
}

inline std::string ItemText(HWND dialog, ULONG id) {
  char text[SEARCH_TEXT_SIZE] = {};
  WinQueryDlgItemText(dialog, id, sizeof text, text);
  return text;
}

inline bool IsChecked(HWND dialog, USHORT id) {
  return WinSendDlgItemMsg(dialog, id, BM_QUERYCHECK, MPVOID, MPVOID) != nullptr;
}

inline void SetCheck(HWND dialog, USHORT id, bool on) {
  WinSendDlgItemMsg(dialog, id, BM_SETCHECK, MPFROMSHORT(on ? 1 : 0), MPVOID);
}

// What a message box showed.
struct BoxSeen {
  std::string caption;
  std::string texts;  // its static texts joined by "|": the icon's name, then the message
  HWND owner = NULLHANDLE;
  USHORT ownerId = 0;  // read while the owner still exists
};

inline BoxSeen ReadBox(HWND box) {
  BoxSeen seen;
  char text[1024] = {};
  WinQueryWindowText(box, sizeof text, text);
  seen.caption = text;
  if (const DialogExtra* d = DialogFromHandle(box))
    for (HWND control : d->order)
      if (CtlKindOf(control) == CtlKind::Static) {
        WinQueryWindowText(control, sizeof text, text);
        seen.texts += (seen.texts.empty() ? "" : "|") + std::string(text);
      }
  seen.owner = WinQueryWindow(box, QW_OWNER);
  seen.ownerId = WinQueryWindowUShort(seen.owner, QWS_ID);
  return seen;
}

// Fills in the search dialog and starts the search.
struct Options {
  std::string text;
  bool fromTop = false;
  bool caseSensitive = false;
  bool regex = false;
  bool reverse = false;
};

inline Step StartSearch(Options o) {
  return {IDD_SEARCH, [o](HWND d) {
            WinSetDlgItemText(d, IDC_SEARCHTEXT, o.text.c_str());
            SetCheck(d, IDC_FROMTOP, o.fromTop);
            SetCheck(d, IDC_CASESENSITIVE, o.caseSensitive);
            SetCheck(d, IDC_USEREGEX, o.regex);
            SetCheck(d, o.reverse ? IDC_REVERSE : IDC_FORWARD, true);
            SetCheck(d, o.reverse ? IDC_FORWARD : IDC_REVERSE, false);
            Press(d, DID_OK);
          }};
}

// Answers the result dialog with Again or Stop, noting the row and column it showed ("row,column").
inline Step AnswerResult(std::vector<std::string>* shown, bool again) {
  return {IDD_FOUND, [shown, again](HWND d) {
            shown->push_back(ItemText(d, IDC_FOUNDROW) + "," + ItemText(d, IDC_FOUNDCOLUMN));
            Press(d, again ? DID_OK : DID_CANCEL);
          }};
}

inline Step AnswerBox(std::vector<BoxSeen>* boxes) {
  return {kMessageBox, [boxes](HWND box) {
            boxes->push_back(ReadBox(box));
            Press(box, MBID_OK);
          }};
}

}  // namespace searchtest

// A viewer whose search request and result start as in a new process.
class SearchTest : public ViewerTest {
 protected:
  void SetUp() override {
    ViewerTest::SetUp();
    ForgetSearch();
  }
  void TearDown() override {
    ViewerTest::TearDown();
    ForgetSearch();
  }

  static void ForgetSearch() {
    RegexFree(searchRequest.compiledRegex);
    searchRequest = SearchRequest{};
    searchResult.foundRow = 0;
    searchResult.foundColumn = 0;
    searchResult.searchCancelled = FALSE;
    searchResult.continueSearch = FALSE;
  }

  static void SendCommand(USHORT id) {
    WinSendMsg(viewer.windows.client, WM_COMMAND, MPFROMSHORT(id), MPFROM2SHORT(CMDSRC_MENU, FALSE));
  }

  // Runs a command with its dialogs answered by `steps`; fails the test when a step did not run.
  static void RunCommand(USHORT id, std::vector<searchtest::Step> steps) {
    EXPECT_TRUE(searchtest::DialogScript::Run(std::move(steps), [id] { SendCommand(id); }))
        << "a dialog the script expected did not come";
    Pump();
  }
};
