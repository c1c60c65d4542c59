// The main window with the appearance dialogs answered by scripts, the paints of the client
// recorded, and the warning beeps counted.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "appearance/fontchooser.h"
#include "dialog_script.h"
#include "platform_testing.h"
#include "viewer_fixture.h"

// Warning beeps since the last reset (every WinAlarm call reaches the counter first).
int& BeepCount();

// What the client was asked to do, in order: "font changed" for UM_FONTCHANGED, and for each
// WM_PAINT "paint" with the font it drew in ("paint DejaVu Serif 200", or "paint default").
class ClientLog {
 public:
  static void Start(HWND client);  // subclasses the client; the log starts empty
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
    WinInvalidateRect(viewer().windows.client, nullptr, FALSE);
    Pump();
    ClientLog::Start(viewer().windows.client);
  }

  void Command(USHORT id) {
    WinSendMsg(viewer().windows.client, WM_COMMAND, MPFROMSHORT(id), MPFROM2SHORT(CMDSRC_MENU, FALSE));
  }

  // Runs an action that opens a modal dialog while `steps` answer it, each once the client has
  // painted what the last one caused. A dialog the script leaves open is closed, and fails the test.
  void RunDialog(std::vector<DialogStep> steps, const std::function<void()>& action) {
    DialogScript::PaintsFirst(viewer().windows.client);
    EXPECT_TRUE(DialogScript::Run(std::move(steps), action)) << "the dialog ended before the script, or stayed open";
  }

  QImage ClientPixels() const;
};
