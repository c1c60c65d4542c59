// A headless main window of the viewer, made as the program makes it, with files of the test's own.
#pragma once

#include <gtest/gtest.h>
#include <platform.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "dialog_script.h"
#include "document_internal.h"
#include "history.h"
#include "open/choosefile.h"
#include "platform_testing.h"
#include "profile_files.h"
#include "resources/resources.h"
#include "shell/client.h"
#include "shell/mainwindow.h"
#include "shell/viewer.h"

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
    ASSERT_NE(std::getenv("XDG_CONFIG_HOME"), nullptr);
    std::filesystem::remove(ProfilePath());
  }

  // Makes the main frame as the entry point does (with help only from helpLibrary_), with `args` as the
  // command line after the name (its first is the operand) and firstStream_ as standard input.
  void StartViewer(std::vector<std::string> args = {}) {
    operand_ = args.empty() ? std::string() : args.front();
    FirstDocument first;
    first.operand = args.empty() ? nullptr : operand_.c_str();
    first.stream = std::exchange(firstStream_, -1);
    frame_ = CreateMainWindow(hab, first, helpLibrary_, nullptr, documentOptions_);
    ASSERT_NE(frame_, NULLHANDLE);
    Pump();
  }

  // Destroys the frame, and its state with it, and forgets everything the run kept in memory, as a
  // new process would.
  void CloseViewer() {
    DialogScript::Reset();
    if (frame_ != NULLHANDLE) {
      if (Viewer* state = ViewerOf(WinWindowFromID(frame_, FID_CLIENT))) state->document.HoldLoader(false);
      DestroyMainWindow(std::exchange(frame_, NULLHANDLE));
    }
    Pump();
    documentOptions_ = DocumentOptions{};
    ProcessHistory().Clear();
  }

  bool ViewerShown() const { return frame_ != NULLHANDLE; }

  // The state of the main window the test started, or of the one being made while it is created
  // (a probe run by a wait in its creation).
  Viewer& viewer() const {
    Viewer* state = ViewerOf(WinWindowFromID(frame_, FID_CLIENT));
    for (HWND w = WinQueryWindow(HWND_DESKTOP, QW_TOP); state == nullptr && w != NULLHANDLE;
         w = WinQueryWindow(w, QW_NEXT)) {
      const HWND client = WinWindowFromID(w, FID_CLIENT);
      if (WinQueryWindowPtr(client, QWP_PFNWP) == reinterpret_cast<PVOID>(ClientWndProc)) state = ViewerOf(client);
    }
    if (state == nullptr) {
      ADD_FAILURE() << "no main window";
      std::abort();
    }
    return *state;
  }

  // The main window's document starts with its loader held until the test releases it.
  void HoldFirstLoader() { documentOptions_.loaderHeld = true; }
  void ReleaseLoader() { viewer().document.HoldLoader(false); }

  static void Pump() {
    QMSG qmsg{};
    for (int i = 0; i < 10000 && WinPeekMsg(hab, &qmsg, NULLHANDLE, 0, 0, PM_REMOVE); ++i) WinDispatchMsg(hab, &qmsg);
  }

  // Waits until the background loader has read the whole file. The deadline only keeps a loader
  // that never ends from hanging the test: a loaded machine, or a sanitizer build, reads a big file
  // in many seconds.
  void WaitForLoad() {
    ULONG loaded = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    while (!loaded && std::chrono::steady_clock::now() < deadline) {
      viewer().document.QueryExtent(nullptr, nullptr, &loaded);
      if (!loaded) DosSleep(100);
    }
    ASSERT_EQ(loaded, 1u);
  }

  // Gives the client exactly `cx` × `cy` pixels.
  void SizeClient(LONG cx, LONG cy) {
    for (int i = 0; i < 3; ++i) {
      SWP frame{}, client{};
      WinQueryWindowPos(viewer().windows.frame, &frame);
      WinQueryWindowPos(viewer().windows.client, &client);
      if (client.cx == cx && client.cy == cy) break;
      WinSetWindowPos(viewer().windows.frame, HWND_TOP, frame.x, frame.y, frame.cx + cx - client.cx,
                      frame.cy + cy - client.cy, SWP_SIZE | SWP_MOVE);
      Pump();
    }
    Pump();
    ASSERT_EQ(viewer().viewport.clientWidth, cx);
    ASSERT_EQ(viewer().viewport.clientHeight, cy);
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

  std::string Title() const {
    char title[600] = {};
    WinQueryWindowText(viewer().windows.frame, sizeof title, title);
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
  int firstStream_ = -1;               // standard input for the next StartViewer, which takes it over
  const char* helpLibrary_ = nullptr;  // no help instance unless a test names a library
  DocumentOptions documentOptions_;    // for the next StartViewer's document
  HWND frame_ = NULLHANDLE;
};

// Answers the next file dialog from inside its modal loop: enters `name` (or cancels for an empty
// name), and records what the dialog started with: the name field and the directory line.
class FileDialogAnswer {
 public:
  static void Post(const std::string& name) {
    seen_ = false;
    startText_.clear();
    DialogScript::Expect({{ID_OPENDIALOG, [name](HWND dialog) { Answer(dialog, name); }, DialogStep::Times::Optional}});
  }
  static bool Seen() { return seen_; }
  static const std::string& StartText() { return startText_; }
  static const std::string& PathText() { return pathText_; }

 private:
  static void Answer(HWND dialog, const std::string& name) {
    seen_ = true;
    startText_ = ItemText(dialog, DID_FILENAME_ED);
    pathText_ = ItemText(dialog, DID_PATH_TXT);
    if (name.empty()) {
      Press(dialog, DID_CANCEL);
    } else {
      WinSetDlgItemText(dialog, DID_FILENAME_ED, name.c_str());
      Press(dialog, DID_OK);
    }
  }

  static inline std::string startText_;
  static inline std::string pathText_;
  static inline bool seen_ = false;
};
