// The main window with the appearance dialogs answered by scripts, the paints of the client
// recorded, and the warning beeps counted.
#pragma once

#include <QImage>
#include <functional>
#include <string>
#include <vector>

#include "appearance/fontchooser.h"
#include "viewer_fixture.h"

// Warning beeps since the last reset (every WinAlarm call reaches the counter first).
int& BeepCount();

// Runs an action that opens a modal dialog while a script answers it: each step runs from a timer
// inside the dialog's modal loop, against the innermost modal dialog, once the loop has painted
// the client. A step never asserts (the dialog would stay open): it records,
// and the test checks after the loop has returned. A dialog the script leaves open is cancelled.
class DialogScript {
 public:
  using Step = std::function<void(HWND dialog)>;
  static void Run(std::vector<Step> steps, const std::function<void()>& action);
  static bool TimedOut();
};

// What the client was asked to do, in order: "font changed" for UM_FONTCHANGED, and for each
// WM_PAINT "paint" with the font it drew in ("paint DejaVu Serif 200", or "paint default").
class ClientLog {
 public:
  static void Start();  // subclasses the client; the log starts empty
  static void Clear();
  static const std::vector<std::string>& Entries();
  static std::vector<SHORT>& LineHeights();  // the view's row height after each paint
};

class AppearanceTest : public ViewerTest {
 protected:
  void SetUp() override {
    ViewerTest::SetUp();
    fontDialogState = FontDialogState{};
    BeepCount() = 0;
  }
  void TearDown() override {
    ViewerTest::TearDown();
    fontDialogState = FontDialogState{};
  }

  // A viewer on a small file, with a client of 400 × 200 pixels, painted and recorded.
  void StartOnFile(const std::string& content = "AaBbCc 1234\nsecond row\n") {
    StartViewer({MakeFile("view.txt", content)});
    WaitForLoad();
    SizeClient(400, 200);
    WinInvalidateRect(viewer.windows.client, nullptr, FALSE);
    Pump();
    ClientLog::Start();
  }

  static void Command(USHORT id) {
    WinSendMsg(viewer.windows.client, WM_COMMAND, MPFROMSHORT(id), MPFROM2SHORT(CMDSRC_MENU, FALSE));
  }

  // The text of a dialog's item, and the selected item's text of a list box ("" for none).
  static std::string ItemText(HWND dialog, USHORT id);
  static std::string SelectedItem(HWND dialog, USHORT id);
  static std::vector<std::string> ListItems(HWND dialog, USHORT id);
  // Selects the first item of a list box whose text starts with `prefix`.
  static void SelectItem(HWND dialog, USHORT id, const char* prefix);
  static void Press(HWND dialog, USHORT id) {
    WinSendMsg(dialog, WM_COMMAND, MPFROMSHORT(id), MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE));
  }

  static QImage ClientPixels();
};
