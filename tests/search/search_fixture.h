// Searching in a headless main window: a script that answers the chain of modal dialogs a search
// command opens (search, progress, result, message boxes).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "dialog_script.h"
#include "platform_testing.h"
#include "search/search.h"
#include "viewer_fixture.h"

namespace searchtest {

// One answer: waits until the innermost modal window has the step's id, then acts on it. Actions
// post their button presses, so that a dialog they open runs its loop after the step has returned.
using Step = DialogStep;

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
  for (const std::string& line : StaticTexts(box)) seen.texts += (seen.texts.empty() ? "" : "|") + line;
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
  bool matchBytes = false;
};

inline Step StartSearch(Options o) {
  return {IDD_SEARCH, [o](HWND d) {
            WinSetDlgItemText(d, IDC_SEARCHTEXT, o.text.c_str());
            SetCheck(d, IDC_FROMTOP, o.fromTop);
            SetCheck(d, IDC_CASESENSITIVE, o.caseSensitive);
            SetCheck(d, IDC_USEREGEX, o.regex);
            SetCheck(d, IDC_MATCHBYTES, o.matchBytes);
            SetCheck(d, o.reverse ? IDC_REVERSE : IDC_FORWARD, true);
            SetCheck(d, o.reverse ? IDC_FORWARD : IDC_REVERSE, false);
            PostPress(d, DID_OK);
          }};
}

// Answers the result dialog with Again or Stop, noting the row and column it showed ("row,column").
inline Step AnswerResult(std::vector<std::string>* shown, bool again) {
  return {IDD_FOUND, [shown, again](HWND d) {
            shown->push_back(ItemText(d, IDC_FOUNDROW) + "," + ItemText(d, IDC_FOUNDCOLUMN));
            PostPress(d, again ? DID_OK : DID_CANCEL);
          }};
}

inline Step AnswerBox(std::vector<BoxSeen>* boxes) {
  return {kMessageBox, [boxes](HWND box) {
            boxes->push_back(ReadBox(box));
            PostPress(box, MBID_OK);
          }};
}

}  // namespace searchtest

// A viewer driven through its search commands; each window starts with a search of its own.
class SearchTest : public ViewerTest {
 protected:
  void SendCommand(USHORT id) {
    WinSendMsg(viewer().windows.client, WM_COMMAND, MPFROMSHORT(id), MPFROM2SHORT(CMDSRC_MENU, FALSE));
  }

  // Runs a command with its dialogs answered by `steps`; fails the test when a step did not run.
  void RunCommand(USHORT id, std::vector<searchtest::Step> steps) {
    EXPECT_TRUE(DialogScript::Run(std::move(steps), [this, id] { SendCommand(id); }))
        << "a dialog the script expected did not come";
    Pump();
  }
};
