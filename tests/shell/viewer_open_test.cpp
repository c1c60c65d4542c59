// Choosing the first file, the open sequence of each opener, the history they leave, and saving
// and restoring the state between runs.
#include <fcntl.h>
#include <sys/stat.h>

#include "box_reader.h"
#include "open/drop.h"
#include "records.h"
#include "viewer_fixture.h"

namespace {

using ViewerOpen = ViewerTest;

// Each case starts the viewer once with the given arguments and checks what follows: whether a
// file dialog came and how it was answered, any warning box, whether something loaded, the shown
// path, the title and whether File info is enabled. The working directory is switched to dir_
// first, so the relative names "a.txt" and "what?*.txt" resolve to the files made here.
TEST_F(ViewerOpen, FirstFileChoiceFromTheCommandLine) {
  std::string file = MakeLines("a.txt", 10);
  MakeLines("dir/inside.txt", 3);
  // A real file whose name holds the pattern characters; its case expects it to open at once, with
  // no dialog.
  const std::string odd = MakeLines("what?*.txt", 2);
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string dialogAnswer;  // empty: no dialog expected
    bool dialogCancels;
    bool loaded;
    std::string shown;  // filePath afterwards
    std::string box;    // the message box's text, when one is expected
  } cases[] = {
      {"a file", {file}, "", false, true, file, ""},
      {"a relative name, made absolute", {"a.txt"}, "", false, true, file, ""},
      {"a missing file",
       {Path("missing.txt")},
       "",
       false,
       false,
       Path("missing.txt"),
       "Cannot open '" + Path("missing.txt") + "': No such file or directory"},
      {"a directory, then a file", {Path("dir")}, Path("dir/inside.txt"), false, true, Path("dir/inside.txt"), ""},
      {"a pattern, then a file", {Path("a*.txt")}, file, false, true, file, ""},
      {"an existing name holding * and ?", {"what?*.txt"}, "", false, true, odd, ""},
      {"a directory, cancelled, empty history", {Path("dir")}, "", true, false, "", ""},
  };
  // Kept so the process's working directory can be put back after the loop, since later tests rely
  // on it.
  std::filesystem::path cwd = std::filesystem::current_path();
  std::filesystem::current_path(dir_);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A dialog is expected when the case has a name to answer with or when it cancels; an empty
    // answer with dialogCancels false means no dialog should come.
    bool dialog = !c.dialogAnswer.empty() || c.dialogCancels;
    // Where no dialog is expected, one that comes anyway is cancelled rather than left waiting.
    FileDialogAnswer::Post(c.dialogAnswer);
    // Forget drops the text a previous case left, so Seen compares only this start's box; the
    // reader is armed only when a box is expected.
    BoxReader::Forget();
    if (!c.box.empty()) BoxReader::Arm();
    StartViewer(c.args);
    EXPECT_EQ(FileDialogAnswer::Seen(), dialog);
    // The reader records a box as "#warning|" followed by its text, and as an empty string when no
    // box came.
    EXPECT_EQ(BoxReader::Seen(), c.box.empty() ? "" : "#warning|" + c.box);
    EXPECT_EQ(viewer().shown.loaded, c.loaded ? TRUE : FALSE);
    EXPECT_EQ(std::string(viewer().shown.path), c.shown);
    // A loaded file puts its path after the "VIDUD : " prefix in the title; otherwise the bare
    // program title shows.
    EXPECT_EQ(Title(), c.loaded ? "VIDUD : " + c.shown : std::string("Tamrel 32-bit ZOR for PM"));
    // File info is enabled exactly when something is loaded, including after the dialog picked a
    // file.
    EXPECT_EQ(MenuAttr(viewer().windows.menu, IDM_FILEINFO, MIA_DISABLED), c.loaded ? 0 : MIA_DISABLED);
    // The frame is visible even when nothing opened, as in the cancelled case.
    EXPECT_TRUE(WinIsWindowVisible(viewer().windows.frame));
    CloseViewer();
  }
  std::filesystem::current_path(cwd);
}

// The dialog is cancelled by the empty answer; only how it was started is checked: "*" as its
// starting text and the directory somewhere in its path.
TEST_F(ViewerOpen, DirectoryStartsTheDialogOnItsPattern) {
  MakeLines("dir/inside.txt", 3);
  FileDialogAnswer::Post("");
  StartViewer({Path("dir")});
  EXPECT_EQ(FileDialogAnswer::StartText(), "*");
  EXPECT_NE(FileDialogAnswer::PathText().find(Path("dir")), std::string::npos) << FileDialogAnswer::PathText();
}

// Two entries are pushed, older first, so recent is the head of the history; the 1 passed for
// recent comes back as hexMode. The file list is written and its length stored in the record, then
// the in-process history is cleared, so the start can only learn these from the stored profile.
TEST_F(ViewerOpen, NoArgumentReopensTheMostRecentFileWhereItWasLeft) {
  std::string older = MakeLines("older.txt", 300);
  std::string recent = MakeLines("recent.txt", 300);
  PushHistory(older.c_str(), 7, 0, 0);
  PushHistory(recent.c_str(), 120, 16, 1);
  SettingsRecord record;
  record.codePage = 850;
  record.tabWidth = 4;
  record.foreColor = 15;
  record.backColor = -1;
  record.filelistLength = WriteFilelist(ProcessHistory());
  ASSERT_TRUE(WriteSettings(record));
  // Without this the start could find the entries still in memory rather than read them from the
  // profile.
  ProcessHistory().Clear();

  StartViewer();
  EXPECT_TRUE(viewer().shown.loaded);
  EXPECT_EQ(std::string(viewer().shown.path), recent);
  EXPECT_EQ(viewer().settings.hexMode, 1u);
  EXPECT_EQ(viewer().settings.codePage, 850);
  EXPECT_EQ(viewer().settings.tabWidth, 4);
  // The entry that was reopened is taken out of the history, leaving older alone.
  EXPECT_EQ(HistoryPaths(), std::vector<std::string>{older}) << "the shown file leaves the history";
  EXPECT_EQ(MenuAttr(viewer().windows.menu, 850, MIA_CHECKED), MIA_CHECKED);
  EXPECT_EQ(MenuAttr(viewer().windows.menu, IDM_PICK, MIA_DISABLED), 0);
  EXPECT_EQ(MenuAttr(viewer().windows.menu, IDM_PREVIOUS, MIA_DISABLED), 0);
}

// A stored code page of zero is read as 1208, and the 1208 menu item is checked to match.
TEST_F(ViewerOpen, StoredCodePageZeroIsReadAsUtf8) {
  SettingsRecord record;
  record.codePage = 0;
  ASSERT_TRUE(WriteSettings(record));
  StartViewer();
  EXPECT_EQ(viewer().settings.codePage, 1208);
  EXPECT_EQ(MenuAttr(viewer().windows.menu, 1208, MIA_CHECKED), MIA_CHECKED);
}

// No argument and nothing stored: nothing loads, the code page is 1208, and Pick, Previous, File
// info and Next are all disabled.
TEST_F(ViewerOpen, EmptyHistoryWithoutArgumentShowsNothing) {
  StartViewer();
  EXPECT_FALSE(viewer().shown.loaded);
  EXPECT_EQ(Title(), "Tamrel 32-bit ZOR for PM");
  EXPECT_EQ(viewer().settings.codePage, 1208) << "a new user starts in the presentation space's code page";
  EXPECT_EQ(MenuAttr(viewer().windows.menu, 1208, MIA_CHECKED), MIA_CHECKED);
  for (USHORT id : {IDM_PICK, IDM_PREVIOUS, IDM_FILEINFO, IDM_NEXT})
    EXPECT_EQ(MenuAttr(viewer().windows.menu, id, MIA_DISABLED), MIA_DISABLED) << id;
}

// Each UM_OPENFILE puts the file shown before at the head of the history, so after a, b and c it
// reads b, a, shown. Previous swaps the shown file with the head: b shows and c goes to the head;
// a second Previous swaps them back.
TEST_F(ViewerOpen, ThreeDropsAndPreviousTwice) {
  std::string shown = MakeLines("shown.txt", 5);
  std::string a = MakeLines("a.txt", 5), b = MakeLines("b.txt", 5), c = MakeLines("c.txt", 5);
  StartViewer({shown});
  for (const std::string& name : {a, b, c})
    WinSendMsg(viewer().windows.client, UM_OPENFILE, MPFROMP(name.c_str()), MPVOID);
  EXPECT_EQ(std::string(viewer().shown.path), c);
  EXPECT_EQ(HistoryPaths(), (std::vector<std::string>{b, a, shown}));
  EXPECT_EQ(MenuAttr(viewer().windows.menu, IDM_PREVIOUS, MIA_DISABLED), 0);

  WinSendMsg(viewer().windows.client, WM_COMMAND, MPFROMSHORT(IDM_PREVIOUS), MPFROM2SHORT(CMDSRC_ACCELERATOR, FALSE));
  EXPECT_EQ(std::string(viewer().shown.path), b);
  EXPECT_EQ(HistoryPaths(), (std::vector<std::string>{c, a, shown}));
  WinSendMsg(viewer().windows.client, WM_COMMAND, MPFROMSHORT(IDM_PREVIOUS), MPFROM2SHORT(CMDSRC_ACCELERATOR, FALSE));
  EXPECT_EQ(std::string(viewer().shown.path), c);
  EXPECT_EQ(HistoryPaths(), (std::vector<std::string>{b, a, shown})) << "Previous twice restores the history";
}

// Page down, then two hex toggles that leave the view back at the top, then page and line down
// leave topRow above 1. Opening second starts at row 0, and Previous brings first back at the row
// it was left on.
TEST_F(ViewerOpen, PreviousRestoresPlaceAndMode) {
  std::string first = MakeLines("first.txt", 400), second = MakeLines("second.txt", 10);
  StartViewer({first});
  SizeClient(400, 200);
  WaitForLoad();
  WinSendMsg(viewer().windows.client, WM_VSCROLL, MPVOID, MPFROM2SHORT(0, SB_PAGEDOWN));
  WinSendMsg(viewer().windows.client, WM_COMMAND, MPFROMSHORT(IDM_HEXMODE), MPVOID);
  WinSendMsg(viewer().windows.client, WM_COMMAND, MPFROMSHORT(IDM_HEXMODE), MPVOID);  // back to text, at the top
  WinSendMsg(viewer().windows.client, WM_VSCROLL, MPVOID, MPFROM2SHORT(0, SB_PAGEDOWN));
  WinSendMsg(viewer().windows.client, WM_VSCROLL, MPVOID, MPFROM2SHORT(0, SB_LINEDOWN));
  USHORT leftAt = viewer().viewport.topRow;
  ASSERT_GT(leftAt, 1);
  WinSendMsg(viewer().windows.client, UM_OPENFILE, MPFROMP(second.c_str()), MPVOID);
  EXPECT_EQ(viewer().viewport.topRow, 0);
  WinSendMsg(viewer().windows.client, WM_COMMAND, MPFROMSHORT(IDM_PREVIOUS), MPVOID);
  EXPECT_EQ(std::string(viewer().shown.path), first);
  EXPECT_EQ(viewer().viewport.topRow, leftAt);
  EXPECT_EQ(MenuAttr(viewer().windows.menu, IDM_FILEINFO, MIA_DISABLED), 0);
}

// The first dialog is cancelled, so a stays shown and the history stays empty; the second answers
// b, and a moves into the history.
TEST_F(ViewerOpen, OpenCommandUsesTheDialogAndKeepsTheNameOnCancel) {
  std::string a = MakeLines("a.txt", 5), b = MakeLines("b.txt", 5);
  StartViewer({a});
  FileDialogAnswer::Post("");
  WinSendMsg(viewer().windows.client, WM_COMMAND, MPFROMSHORT(IDM_OPEN), MPVOID);
  EXPECT_TRUE(FileDialogAnswer::Seen());
  EXPECT_EQ(FileDialogAnswer::StartText(), "a.txt") << "the dialog starts on the file shown";
  EXPECT_NE(FileDialogAnswer::PathText().find(dir_.string()), std::string::npos) << FileDialogAnswer::PathText();
  EXPECT_EQ(std::string(viewer().shown.path), a);
  EXPECT_TRUE(HistoryPaths().empty());

  FileDialogAnswer::Post(b);
  WinSendMsg(viewer().windows.client, WM_COMMAND, MPFROMSHORT(IDM_OPEN), MPVOID);
  EXPECT_EQ(std::string(viewer().shown.path), b);
  EXPECT_EQ(HistoryPaths(), std::vector<std::string>{a});
}

// A failed open keeps the missing name as the shown path, shows the bare title and releases the
// earlier document. rows starts at 99 so the check fails if QueryExtent leaves it untouched.
TEST_F(ViewerOpen, FailedOpenSaysWhyAndIsRemembered) {
  std::string a = MakeLines("a.txt", 5);
  StartViewer({a});
  std::string missing = Path("gone.txt");
  BoxReader::Forget();
  BoxReader::Arm();
  WinSendMsg(viewer().windows.client, UM_OPENFILE, MPFROMP(missing.c_str()), MPVOID);
  EXPECT_EQ(BoxReader::Seen(), "#warning|Cannot open '" + missing + "': No such file or directory");
  EXPECT_FALSE(viewer().shown.loaded);
  EXPECT_EQ(Title(), "Tamrel 32-bit ZOR for PM");
  EXPECT_EQ(std::string(viewer().shown.path), missing);
  RowNumber rows = 99;
  ULONG loaded = 0;
  viewer().document.QueryExtent(&rows, nullptr, &loaded);
  EXPECT_EQ(rows, 0u) << "the file shown before is released";
}

// A 300-character name is refused with a box answered by OK; the file shown before stays loaded
// and nothing else is opened.
TEST_F(ViewerOpen, TooLongNamesAreRefusedNotCut) {
  std::string a = MakeLines("a.txt", 5);
  StartViewer({a});
  std::string longName = "/" + std::string(300, 'x');
  // The refusal is a message box, answered with OK.
  DialogScript::Expect({{kMessageBox, [](HWND box) { Press(box, MBID_OK); }}});
  WinSendMsg(viewer().windows.client, UM_OPENFILE, MPFROMP(longName.c_str()), MPVOID);
  EXPECT_TRUE(DialogScript::Finish()) << "no box came";
  EXPECT_EQ(std::string(viewer().shown.path), a) << "nothing else was opened";
  EXPECT_TRUE(viewer().shown.loaded);
}

// After WM_SAVEAPPLICATION and a close, a start with no argument reopens b at the same top row,
// with a left in the history.
TEST_F(ViewerOpen, SavedStateComesBackAtTheNextStart) {
  std::string a = MakeLines("a.txt", 500), b = MakeLines("b.txt", 500);
  StartViewer({a});
  SizeClient(400, 160);
  WaitForLoad();
  WinSendMsg(viewer().windows.client, UM_OPENFILE, MPFROMP(b.c_str()), MPVOID);
  WaitForLoad();
  WinSendMsg(viewer().windows.client, WM_VSCROLL, MPVOID, MPFROM2SHORT(0, SB_PAGEDOWN));
  WinSendMsg(viewer().windows.client, WM_VSCROLL, MPVOID, MPFROM2SHORT(0, SB_PAGEDOWN));
  USHORT top = viewer().viewport.topRow;
  ASSERT_GT(top, 0);
  WinSendMsg(viewer().windows.client, WM_SAVEAPPLICATION, MPVOID, MPVOID);
  CloseViewer();

  StartViewer();
  EXPECT_EQ(std::string(viewer().shown.path), b);
  EXPECT_EQ(viewer().viewport.topRow, top);
  EXPECT_EQ(HistoryPaths(), std::vector<std::string>{a});
}

// The stored top row, 400, lies past the 100-line file; the paint forced here clamps it to the
// last full page. With 12 visible rows, for example, topRow becomes 88, which is also maxTopRow.
TEST_F(ViewerOpen, StoredTopRowBeyondAShrunkFileIsClampedByTheFirstPaint) {
  std::string file = MakeLines("shrinks.txt", 100);
  PushHistory(file.c_str(), 400, 0, 0);
  SettingsRecord record;
  record.codePage = 437;
  record.tabWidth = 8;
  record.foreColor = 15;
  record.backColor = -1;
  record.filelistLength = WriteFilelist(ProcessHistory());
  ASSERT_TRUE(WriteSettings(record));
  ProcessHistory().Clear();

  StartViewer();
  WaitForLoad();
  WinInvalidateRect(viewer().windows.client, nullptr, FALSE);
  WinUpdateWindow(viewer().windows.client);
  ASSERT_LT(VisibleRows(viewer()), 100);
  EXPECT_EQ(viewer().viewport.topRow, 100 - VisibleRows(viewer())) << "the last full page";
  EXPECT_EQ(viewer().viewport.topRow, viewer().viewport.maxTopRow);
}

}  // namespace

namespace {

// Standard error of this process, caught in a file while `action` runs.
template <typename Action>
std::string CaptureStderr(const std::filesystem::path& file, Action action) {
  // Flushing first keeps output buffered before the redirect out of the file; the second flush
  // sends the action's own output there before fd 2 is put back.
  std::fflush(stderr);
  // A duplicate of the real standard error, used to restore it afterwards.
  const int saved = dup(2);
  // O_TRUNC empties the file, so each capture holds only its own action's output.
  const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  // Once fd 2 refers to the file, the separate descriptor is no longer needed and is closed.
  dup2(fd, 2);
  close(fd);
  action();
  std::fflush(stderr);
  dup2(saved, 2);
  close(saved);
  // The whole file is read back as one string, empty when nothing was written.
  std::ifstream in(file);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

// Every name that cannot be opened is reported with its reason in a box; standard error hears of it
// only when the name came from the command line.
TEST_F(ViewerOpen, OpenFailuresNameTheReason) {
  // Each case is opened twice: from a running viewer, where only a box should appear and standard
  // error stays silent, then, when onCommandLine is set, as the start argument, where the box
  // comes with a "vidud: " line on standard error.
  const std::string a = MakeLines("a.txt", 5);
  MakeLines("dir/inside.txt", 1);
  ASSERT_EQ(mkfifo(Path("fifo").c_str(), 0600), 0);
  struct Case {
    const char* what;
    std::string name;
    bool onCommandLine;  // a directory named there opens the file dialog instead
    const char* reason;
  } cases[] = {
      {"missing", Path("missing.txt"), true, "No such file or directory"},
      {"a FIFO", Path("fifo"), true, "Not a regular file (a FIFO)"},
      {"a character device", "/dev/null", true, "Not a regular file (a character device)"},
      {"below a file", a + "/x", true, "Not a directory"},
      {"a directory", Path("dir"), false, "Is a directory"},
  };
  // One capture file is reused for every case; each capture truncates it.
  const std::filesystem::path err = dir_ / "stderr";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The standard-error line begins lower-case; the box text is the same line with a capital C,
    // so "cannot open 'x': reason" becomes "#warning|Cannot open 'x': reason".
    const std::string line = "cannot open '" + c.name + "': " + c.reason;
    const std::string box = "#warning|C" + line.substr(1);
    // Opened from a running viewer: the box alone.
    StartViewer({a});
    BoxReader::Forget();
    BoxReader::Arm();
    std::string said =
        CaptureStderr(err, [&] { WinSendMsg(viewer().windows.client, UM_OPENFILE, MPFROMP(c.name.c_str()), MPVOID); });
    EXPECT_EQ(BoxReader::Seen(), box);
    EXPECT_EQ(said, "");
    EXPECT_FALSE(viewer().shown.loaded);
    CloseViewer();
    // A directory on the command line opens the file dialog instead of failing, so that case stops
    // here.
    if (!c.onCommandLine) continue;
    // Named on the command line: the box, and the same line on standard error.
    BoxReader::Forget();
    BoxReader::Arm();
    // The whole start runs inside the capture, so what it writes while opening the argument lands
    // in the file.
    said = CaptureStderr(err, [&] { StartViewer({c.name}); });
    EXPECT_EQ(BoxReader::Seen(), box);
    EXPECT_EQ(said, "vidud: " + line + "\n");
    EXPECT_EQ(Title(), "Tamrel 32-bit ZOR for PM");
    EXPECT_TRUE(WinIsWindowVisible(viewer().windows.frame)) << "the viewer goes on without a file";
    CloseViewer();
  }
}

// The most recent file of the history has become a FIFO: the start says so, in the box only.
TEST_F(ViewerOpen, HistoryEntryThatCannotBeOpenedIsReportedAtStart) {
  // The FIFO is pushed last, making it the head of the history. The start reports it in a box
  // only, with nothing on standard error; the FIFO stays the shown path and leaves the history, so
  // only older remains.
  const std::string older = MakeLines("older.txt", 3);
  const std::string fifo = Path("fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  PushHistory(older.c_str(), 0, 0, 0);
  PushHistory(fifo.c_str(), 0, 0, 0);
  SettingsRecord record;
  record.filelistLength = WriteFilelist(ProcessHistory());
  ASSERT_TRUE(WriteSettings(record));
  ProcessHistory().Clear();

  BoxReader::Forget();
  BoxReader::Arm();
  const std::string said = CaptureStderr(dir_ / "stderr", [&] { StartViewer(); });
  EXPECT_EQ(BoxReader::Seen(), "#warning|Cannot open '" + fifo + "': Not a regular file (a FIFO)");
  EXPECT_EQ(said, "");
  EXPECT_FALSE(viewer().shown.loaded);
  EXPECT_EQ(std::string(viewer().shown.path), fifo);
  EXPECT_EQ(HistoryPaths(), std::vector<std::string>{older});
}
