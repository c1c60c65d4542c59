// A headless main window of the viewer, made as the program makes it, with files of the test's own.
#pragma once

#include <gtest/gtest.h>
#include <platform.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "document_internal.h"
#include "history.h"
#include "open/choosefile.h"
#include "resources/resources.h"
#include "shell/client.h"
#include "shell/mainwindow.h"
#include "shell/viewer.h"

// The tests' anchor block: the window system is set up once for the process.
inline HAB hab = NULLHANDLE;

class ViewerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    RegisterProgramResources();
    DosSetSleepScale(100);  // the tests' own polls (WaitForLoad) step in milliseconds
    if (!hab) {
      hab = WinInitialize(0);
      WinCreateMsgQueue(hab, 0);
    }
  }

  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("vidud-viewer-" + std::to_string(getpid()) + "-" +
                                                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    ForgetProfile();
  }

  void TearDown() override {
    CloseViewer();
    std::filesystem::remove_all(dir_);
  }

  static void ForgetProfile() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    ASSERT_NE(config, nullptr);
    std::filesystem::remove(std::filesystem::path(config) / "vidud" / "profile");
  }

  // Makes the main frame as the entry point does (without a help instance), with `args` as the
  // command line after the name (its first is the operand) and firstStream_ as standard input.
  void StartViewer(std::vector<std::string> args = {}) {
    operand_ = args.empty() ? std::string() : args.front();
    FirstDocument first;
    first.operand = args.empty() ? nullptr : operand_.c_str();
    first.stream = std::exchange(firstStream_, -1);
    ASSERT_NE(CreateMainWindow(hab, first, nullptr), NULLHANDLE);
    Pump();
  }

  // Destroys the frame and forgets everything the run kept in memory, as a new process would.
  void CloseViewer() {
    HoldLoader(false);
    SetLoaderStepChunks(LOADER_STEP_CHUNKS);
    DestroyMainWindow();
    Pump();
    viewer = Viewer{};
    ProcessHistory().Clear();
  }

  static void Pump() {
    QMSG qmsg{};
    for (int i = 0; i < 10000 && WinPeekMsg(hab, &qmsg, NULLHANDLE, 0, 0, PM_REMOVE); ++i) WinDispatchMsg(hab, &qmsg);
  }

  // Waits until the background loader has read the whole file.
  static void WaitForLoad() {
    ULONG loaded = 0;
    for (int i = 0; i < 2000 && !loaded; ++i) {
      QueryExtent(nullptr, nullptr, &loaded);
      if (!loaded) DosSleep(100);
    }
    ASSERT_EQ(loaded, 1u);
  }

  // Gives the client exactly `cx` × `cy` pixels.
  void SizeClient(LONG cx, LONG cy) {
    for (int i = 0; i < 3; ++i) {
      SWP frame{}, client{};
      WinQueryWindowPos(viewer.windows.frame, &frame);
      WinQueryWindowPos(viewer.windows.client, &client);
      if (client.cx == cx && client.cy == cy) break;
      WinSetWindowPos(viewer.windows.frame, HWND_TOP, frame.x, frame.y, frame.cx + cx - client.cx,
                      frame.cy + cy - client.cy, SWP_SIZE | SWP_MOVE);
      Pump();
    }
    Pump();
    ASSERT_EQ(viewer.viewport.clientWidth, cx);
    ASSERT_EQ(viewer.viewport.clientHeight, cy);
  }

  std::string MakeFile(const std::string& name, const std::string& content) {
    std::filesystem::path path = dir_ / name;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
    return path.string();
  }

  // A file of `count` lines "line 0" to "line count-1", each ended by LF.
  std::string MakeLines(const std::string& name, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += "line " + std::to_string(i) + "\n";
    return MakeFile(name, text);
  }

  std::string Path(const std::string& name) const { return (dir_ / name).string(); }

  static USHORT MenuAttr(HWND menu, USHORT id, USHORT mask) {
    return SHORT1FROMMR(WinSendMsg(menu, MM_QUERYITEMATTR, MPFROM2SHORT(id, TRUE), MPFROMSHORT(mask)));
  }

  static std::string Title() {
    char title[600] = {};
    WinQueryWindowText(viewer.windows.frame, sizeof title, title);
    return title;
  }

  // The history from first to last entry, as paths.
  static std::vector<std::string> HistoryPaths() {
    std::vector<std::string> paths;
    for (const HistoryEntry& entry : ProcessHistory()) paths.push_back(entry.path);
    return paths;
  }

  std::filesystem::path dir_;
  std::string operand_;
  int firstStream_ = -1;  // standard input for the next StartViewer, which takes it over
};

// Answers the next file dialog: posts to a helper window, whose procedure runs inside the dialog's
// modal loop, finds the dialog through the focus and enters `name` (or cancels for an empty name).
// Records what the dialog started with: the name field and the directory line.
class FileDialogAnswer {
 public:
  static void Post(const std::string& name) {
    Instance().name_ = name;
    Instance().startText_.clear();
    Instance().seen_ = false;
    WinPostMsg(Instance().Window(), WM_USER, MPVOID, MPVOID);
  }
  static bool Seen() { return Instance().seen_; }
  static const std::string& StartText() { return Instance().startText_; }
  static const std::string& PathText() { return Instance().pathText_; }

 private:
  static FileDialogAnswer& Instance() {
    static FileDialogAnswer answer;
    return answer;
  }

  HWND Window() {
    if (!hwnd_) {
      WinRegisterClass(hab, "FileDialogAnswer", Proc, 0, 0);
      hwnd_ = WinCreateWindow(HWND_OBJECT, "FileDialogAnswer", "", 0, 0, 0, 0, 0, NULLHANDLE, HWND_TOP, 0, nullptr,
                              nullptr);
    }
    return hwnd_;
  }

  static MRESULT Proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg != WM_USER) return WinDefWindowProc(hwnd, msg, mp1, mp2);
    HWND dialog = WinQueryFocus(HWND_DESKTOP);
    while (dialog && WinQueryWindowUShort(dialog, QWS_ID) != ID_OPENDIALOG) dialog = WinQueryWindow(dialog, QW_PARENT);
    if (!dialog) return 0;
    FileDialogAnswer& self = Instance();
    self.seen_ = true;
    char text[CCHMAXPATH] = {};
    WinQueryDlgItemText(dialog, DID_FILENAME_ED, sizeof text, text);
    self.startText_ = text;
    WinQueryDlgItemText(dialog, DID_PATH_TXT, sizeof text, text);
    self.pathText_ = text;
    if (self.name_.empty()) {
      WinSendMsg(dialog, WM_COMMAND, MPFROMSHORT(DID_CANCEL), MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE));
    } else {
      WinSetDlgItemText(dialog, DID_FILENAME_ED, self.name_.c_str());
      WinSendMsg(dialog, WM_COMMAND, MPFROMSHORT(DID_OK), MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE));
    }
    return 0;
  }

  HWND hwnd_ = NULLHANDLE;
  std::string name_;
  std::string startText_;
  std::string pathText_;
  bool seen_ = false;
};
