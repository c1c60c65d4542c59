// The file information dialog, opened with command 9004 on the headless main window, for files the
// tests make: what each field shows, the warnings it gives and that nothing in it can be changed.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <iterator>
#include <map>

#include "dialog_script.h"
#include "fileinfo/country.h"
#include "fileinfo/fileinfo.h"
#include "open/drop.h"
#include "platform_testing.h"
#include "viewer_fixture.h"

namespace {

// What the dialog showed and every warning given while it was made.
struct Seen {
  // Set only once the dialog step runs; it stays false when the command opens no file information
  // dialog.
  bool opened = false;
  // Keyed by control ID. The maps are filled only for the IDs Run reads, so indexing an ID it
  // never read inserts and yields an empty text or false.
  std::map<USHORT, std::string> text;
  std::map<USHORT, bool> checked;
  std::map<USHORT, bool> enabled;
  USHORT focusId = 0;
  // One entry per modal box answered before the dialog, in the order the boxes came; warningIds
  // holds the same boxes' window IDs at the same indexes.
  std::vector<std::pair<std::string, std::string>> warnings;  // title, text
  std::vector<USHORT> warningIds;
  std::vector<bool> checkedAfterClicks;
};

// The check boxes whose state Run records and the click test compares, position for position with
// the after vector.
constexpr USHORT kBoxes[] = {IDC_FI_READONLY,     IDC_FI_ARCHIVED, IDC_FI_HIDDEN, IDC_FI_SYSTEM, IDC_FI_PM,
                             IDC_FI_WINDOWCOMPAT, IDC_FI_DLL,      IDC_FI_DOS,    IDC_FI_BOUND};

// BM_QUERYCHECK answers zero for an unchecked box, so any non-null result counts as checked.
bool Checked(HWND dlg, USHORT id) { return WinSendDlgItemMsg(dlg, id, BM_QUERYCHECK, MPVOID, MPVOID) != nullptr; }

// The zeroed buffer keeps an empty string when the query fails; text longer than 199 bytes comes
// back cut.
std::string WindowText(HWND hwnd) {
  char buffer[200] = {};
  WinQueryWindowText(hwnd, sizeof buffer, buffer);
  return buffer;
}

// The texts of a box's controls other than its buttons.
std::string ChildTexts(HWND box) {
  std::string texts;
  // Walks the children from the top of their order through QW_NEXT until it gets a null handle,
  // joining the non-empty texts with "|".
  for (HWND child = WinQueryWindow(box, QW_TOP); child; child = WinQueryWindow(child, QW_NEXT)) {
    // The OK button is skipped by its ID, so the result holds the message and not the button
    // label.
    if (WinQueryWindowUShort(child, QWS_ID) == MBID_OK) continue;
    std::string text = WindowText(child);
    if (!text.empty()) texts += (texts.empty() ? "" : "|") + text;
  }
  return texts;
}

// Answers the modal windows that the command opens: records and closes each warning box, then
// records the dialog, runs the test's own action on it and ends it as `close` says.
class FileInfoScript {
 public:
  using Action = std::function<void(HWND)>;

  // Everything the lambdas record lands in the local `seen`, which they capture by reference. They
  // run while WinSendMsg is still inside the command, so `seen` is complete once Finish has been
  // checked.
  static Seen Run(HWND client, Action action, Action close) {
    Seen seen;
    // Takes the box's title and its child texts, then presses OK so that the command can go on to
    // the dialog.
    const auto warning = [&seen](HWND box) {
      seen.warnings.push_back({WindowText(box), ChildTexts(box)});
      seen.warningIds.push_back(WinQueryWindowUShort(box, QWS_ID));
      Press(box, MBID_OK);
    };
    const auto dialog = [&](HWND modal) {
      seen.opened = true;
      // These loops assume the IDs from IDC_FI_NAME to IDC_FI_EASIZE, and from IDC_FI_READONLY to
      // IDC_FI_EXEGROUP, are consecutive.
      for (USHORT id = IDC_FI_NAME; id <= IDC_FI_EASIZE; ++id) seen.text[id] = ItemText(modal, id);
      for (USHORT id : kBoxes) seen.checked[id] = Checked(modal, id);
      for (USHORT id = IDC_FI_READONLY; id <= IDC_FI_EXEGROUP; ++id)
        seen.enabled[id] = WinIsWindowEnabled(WinWindowFromID(modal, id));
      // Read before the test's action runs, so it records where the dialog put the focus when it
      // opened.
      seen.focusId = WinQueryWindowUShort(WinQueryFocus(HWND_DESKTOP), QWS_ID);
      if (action) action(modal);
      close(modal);
    };
    // The step that answers any modal box is listed first and marked Repeated, so any number of
    // warning boxes may come ahead of IDD_FILEINFO.
    DialogScript::Expect({{kAnyModal, warning, DialogStep::Times::Repeated}, {IDD_FILEINFO, dialog}});
    WinSendMsg(client, WM_COMMAND, MPFROMSHORT(IDM_FILEINFO), MPFROM2SHORT(CMDSRC_MENU, FALSE));
    EXPECT_TRUE(DialogScript::Finish()) << "the dialog did not come, or stayed open";
    return seen;
  }

  // Ends the dialog as a press of its OK button would.
  static Action Ok() {
    return [](HWND d) { WinSendMsg(d, WM_COMMAND, MPFROMSHORT(DID_OK), MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE)); };
  }
};

// Both stamps are whole seconds with nanoseconds at zero. Flag 0 follows a symbolic link, and a
// failing ASSERT here leaves only this helper.
void SetTimes(const std::string& path, time_t access, time_t write) {
  timespec times[2] = {{access, 0}, {write, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// Little-endian bytes at any offset of a growing buffer, for program headers.
void Put(std::string& data, size_t at, std::uint64_t value, size_t width) {
  // Grows the buffer with zero bytes, so fields may be written in any order. For example,
  // Put(data, 0x3C, 0x80, 4) on "MZ" pads the buffer to 0x40 bytes and writes 80 00 00 00.
  if (data.size() < at + width) data.resize(at + width, '\0');
  for (size_t i = 0; i < width; ++i) data[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

std::string Mz(const std::string& newHeader) {
  std::string data = "MZ";
  // The field at 0x3C holds 0x80, the offset at which the new header is appended below. With no
  // new header it holds 0, and the file is just the 0x80-byte block that starts with "MZ".
  Put(data, 0x3C, newHeader.empty() ? 0 : 0x80, 4);
  data.resize(0x80, '\0');
  return data + newHeader;
}

std::string PeGui() {
  std::string pe("PE\0\0", 4);
  // The 240 written at offset 20 matches the 240 bytes reserved after the first 24 by the resize
  // below.
  Put(pe, 20, 240, 2);
  Put(pe, 24 + 68, 2, 2);  // the graphical subsystem
  pe.resize(24 + 240, '\0');
  return pe;
}

// A 0x40-byte "NE" header holding the word at 0x0C; the program test expects this file to be
// refused with a bad-mark warning.
std::string NeMarkedInvalid() {
  std::string ne = "NE";
  Put(ne, 0x0C, 0x2300, 2);
  ne.resize(0x40, '\0');
  return ne;
}

class FileInfoTest : public ViewerTest {
 protected:
  void SetUp() override {
    ViewerTest::SetUp();
    // Stamps are then written in UTC, so the expected texts do not depend on the machine's zone.
    setenv("TZ", "UTC0", 1);
    tzset();
    // The default style: month-day-year with "-" and a 12-hour clock with ":", as in " 4:05 am
    // 02-03-2001".
    UseCountry("-", ":", 0, 0);
  }
  void TearDown() override {
    // One test sets LC_ALL; it is removed here so that the next test starts without it.
    unsetenv("LC_ALL");
    ViewerTest::TearDown();
  }

  // Only the first character of each separator is copied. Setting loaded appears to stand for an
  // answer already taken, since the locale test clears the settings to make the dialog query
  // again.
  static void UseCountry(const char* dateSeparator, const char* timeSeparator, USHORT dateFormat, USHORT timeFormat) {
    countrySettings = CountrySettings{};
    countrySettings.dateSeparator[0] = dateSeparator[0];
    countrySettings.timeSeparator[0] = timeSeparator[0];
    countrySettings.dateFormat = dateFormat;
    countrySettings.timeFormat = timeFormat;
    countrySettings.loaded = true;
  }

  // Views `path` (named exactly: a "*" in it is no pattern here) and opens its file information.
  Seen Show(const std::string& path, FileInfoScript::Action action = nullptr,
            FileInfoScript::Action close = FileInfoScript::Ok()) {
    // The viewer is started once, on a file of its own, so the first Show still goes through the
    // open path below.
    if (!ViewerShown()) StartViewer({MakeFile("start.txt", "start\n")});
    // Opening is skipped when the path is already shown, which lets a test keep a stale shown.path
    // in place.
    if (path != viewer().shown.path) WinSendMsg(viewer().windows.client, UM_OPENFILE, MPFROMP(path.c_str()), MPVOID);
    EXPECT_EQ(std::string(viewer().shown.path), path);
    Seen seen = FileInfoScript::Run(viewer().windows.client, std::move(action), std::move(close));
    EXPECT_TRUE(seen.opened);
    return seen;
  }
};

}  // namespace

// 5000 bytes, with access in 2030 and last write in 2001, checks each dialog field against a known
// stamp and size.
TEST_F(FileInfoTest, ATextFileShowsWhereItLivesItsDatesAndSizesAndIsNoProgram) {
  std::string path = MakeFile("notes.txt", std::string(5000, 'x'));
  SetTimes(path, 1924991998 /* 2030-12-31 23:59:58 */, 981173107 /* 2001-02-03 04:05:07 */);
  Seen seen = Show(path);

  EXPECT_EQ(seen.text[IDC_FI_NAME], "notes.txt");
  // The file lies directly in dir_, so the path field shows dir_ itself.
  EXPECT_EQ(seen.text[IDC_FI_PATH], dir_.string());
  EXPECT_EQ(seen.text[IDC_FI_LASTWRITE], " 4:05 am  02-03-2001");
  EXPECT_EQ(seen.text[IDC_FI_LASTACCESS], "11:59 pm  12-31-2030");
  // The birth time is now where the file system keeps one, and empty where it keeps none.
  const std::string created = seen.text[IDC_FI_CREATION];
  time_t now = time(nullptr);
  tm today{};
  gmtime_r(&now, &today);
  // The file was made during this test, so only the current year is looked for, and nothing when
  // the field is empty.
  if (!created.empty()) {
    EXPECT_NE(created.find(std::to_string(today.tm_year + 1900)), std::string::npos) << created;
  }
  EXPECT_EQ(seen.text[IDC_FI_SIZE], "5000 bytes");
  // Only a lower bound is checked, because the allocation depends on the file system's block size.
  EXPECT_GE(std::stoul(seen.text[IDC_FI_ALLOCATED]), 4096u) << seen.text[IDC_FI_ALLOCATED];
  EXPECT_EQ(seen.text[IDC_FI_EASIZE], "0 bytes");
  for (USHORT id : kBoxes) EXPECT_FALSE(seen.checked[id]) << id;
  // Not a program: the group and its boxes are disabled, silently.
  for (USHORT id : {IDC_FI_EXEGROUP, IDC_FI_PM, IDC_FI_WINDOWCOMPAT, IDC_FI_DLL, IDC_FI_DOS, IDC_FI_BOUND})
    EXPECT_FALSE(seen.enabled[id]) << id;
  for (USHORT id : {IDC_FI_READONLY, IDC_FI_ARCHIVED, IDC_FI_HIDDEN, IDC_FI_SYSTEM})
    EXPECT_TRUE(seen.enabled[id]) << id;
  EXPECT_TRUE(seen.warnings.empty());
  EXPECT_EQ(seen.focusId, DID_OK);
}

// A path too long for its field shows its start and its end with an ellipsis between; the whole
// path is there to select and copy once the field has the focus.
TEST_F(FileInfoTest, ALongPathIsElidedInTheMiddleAndSelectableWhole) {
  std::string sub;
  // Five segments of about 30 characters each make the directory far wider than the field.
  for (int i = 0; i < 5; ++i) sub += "/a-rather-long-directory-name-" + std::to_string(i);
  // sub starts with "/", which is dropped so that MakeFile gets a path relative to the test
  // directory.
  const std::string path = MakeFile(sub.substr(1) + "/end.txt", "x");
  const std::string directory = path.substr(0, path.rfind('/'));
  std::string unfocused, focused, selected;
  int width = 0, textWidth = 0;
  Show(path, [&](HWND d) {
    const HWND field = WinWindowFromID(d, IDC_FI_PATH);
    // Measured before the focus moves, because the focused field shows the whole path instead.
    unfocused = ShownText(field);
    width = ContentsWidth(field);
    textWidth = ShownTextWidth(field);
    WinSetFocus(HWND_DESKTOP, field);
    focused = ShownText(field);
    selected = SelectAllText(field);
    // Returns the focus to OK, so the field is left unfocused.
    WinSetFocus(HWND_DESKTOP, WinWindowFromID(d, DID_OK));
  });
  const std::string ellipsis = "\xE2\x80\xA6";
  // The shown text is split at the ellipsis: what comes before must begin the directory and what
  // comes after must end it.
  const size_t cut = unfocused.find(ellipsis);
  EXPECT_LE(textWidth, width) << unfocused;
  ASSERT_NE(cut, std::string::npos) << unfocused;
  EXPECT_TRUE(directory.starts_with(unfocused.substr(0, cut))) << unfocused;
  EXPECT_TRUE(directory.ends_with(unfocused.substr(cut + ellipsis.size()))) << unfocused;
  EXPECT_EQ(focused, directory);
  EXPECT_EQ(selected, directory);
}

TEST_F(FileInfoTest, StampsTheDateFieldCannotHoldAreLeftEmpty) {
  std::string path = MakeFile("old.txt", "x");
  // 2200 lies past 2107, the last year the date field holds.
  SetTimes(path, 7258118400 /* 2200-01-01 */, 328665600 /* 1980-06-01 */);
  // The day-month-year style with "." and a 24-hour clock, so a stamp that is written reads like
  // "00:00  31.12.2107".
  UseCountry(".", ":", 1, 1);
  Seen seen = Show(path);
  EXPECT_EQ(seen.text[IDC_FI_LASTWRITE], "");
  EXPECT_EQ(seen.text[IDC_FI_LASTACCESS], "");
  SetTimes(path, 4354732800 /* 2107-12-31 */, 315705600 /* 1980-01-03 */);
  seen = Show(path);
  EXPECT_EQ(seen.text[IDC_FI_LASTACCESS], "00:00  31.12.2107");
  EXPECT_EQ(seen.text[IDC_FI_LASTWRITE], "");
}

TEST_F(FileInfoTest, AttributesFollowTheFileAndItsName) {
  struct Case {
    std::string path;
    mode_t mode;
    std::vector<USHORT> ticked;
  };
  // A name starting with "." is expected to tick Hidden even with mode 0644.
  std::string hidden = MakeFile(".hidden", "x");
  std::string readOnly = MakeFile("fixed.txt", "x");
  const Case cases[] = {
      {hidden, 0644, {IDC_FI_HIDDEN}},
      {readOnly, 0444, {IDC_FI_READONLY}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // The mode is set before Show, so the dialog reads it fresh.
    ASSERT_EQ(chmod(c.path.c_str(), c.mode), 0);
    Seen seen = Show(c.path);
    for (USHORT id : {IDC_FI_READONLY, IDC_FI_ARCHIVED, IDC_FI_HIDDEN, IDC_FI_SYSTEM}) {
      bool expected = std::find(c.ticked.begin(), c.ticked.end(), id) != c.ticked.end();
      EXPECT_EQ(seen.checked[id], expected) << id;
    }
  }
}

TEST_F(FileInfoTest, ProgramsTickTheirKind) {
  struct Case {
    const char* name;
    std::string path;
    std::vector<USHORT> ticked;
  };
  // The test itself links Qt's widgets: it makes windows of its own.
  std::filesystem::copy_file("/proc/self/exe", dir_ / "windowed");
  std::filesystem::copy_file("/bin/true", dir_ / "console");
  const Case cases[] = {
      {"windowed program", (dir_ / "windowed").string(), {IDC_FI_PM}},
      {"console program", (dir_ / "console").string(), {IDC_FI_WINDOWCOMPAT}},
      {"script", MakeFile("run.sh", "#!/bin/sh\nexit 0\n"), {IDC_FI_WINDOWCOMPAT}},
      {"DOS program", MakeFile("old.exe", Mz("")), {IDC_FI_DOS}},
      {"graphical PE", MakeFile("app.exe", Mz(PeGui())), {IDC_FI_PM, IDC_FI_BOUND}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Seen seen = Show(c.path);
    // Each box of the program group is checked as enabled for every kind, ticked or not.
    for (USHORT id : {IDC_FI_PM, IDC_FI_WINDOWCOMPAT, IDC_FI_DLL, IDC_FI_DOS, IDC_FI_BOUND}) {
      bool expected = std::find(c.ticked.begin(), c.ticked.end(), id) != c.ticked.end();
      EXPECT_EQ(seen.checked[id], expected) << id;
      EXPECT_TRUE(seen.enabled[id]) << id;
    }
    EXPECT_TRUE(seen.enabled[IDC_FI_EXEGROUP]);
    EXPECT_TRUE(seen.warnings.empty());
  }
}

TEST_F(FileInfoTest, AProgramThatCannotBeQueriedIsReportedAndItsGroupDisabled) {
  Seen seen = Show(MakeFile("broken.exe", Mz(NeMarkedInvalid())));
  ASSERT_EQ(seen.warnings.size(), 1u);
  EXPECT_EQ(seen.warnings[0].first, "Warning!");
  EXPECT_NE(seen.warnings[0].second.find("ERROR 0x00c0: Bad mark on Executable file."), std::string::npos)
      << seen.warnings[0].second;
  // The warning box of the invalid-header case has window ID 0.
  EXPECT_EQ(seen.warningIds[0], 0);
  for (USHORT id : {IDC_FI_EXEGROUP, IDC_FI_PM, IDC_FI_WINDOWCOMPAT, IDC_FI_DLL, IDC_FI_DOS, IDC_FI_BOUND})
    EXPECT_FALSE(seen.enabled[id]) << id;

  // The first half, the invalid header, runs for root too; only the unreadable file needs an
  // ordinary user.
  if (geteuid() == 0) GTEST_SKIP() << "root reads every file: no unreadable one to show";
  std::string locked = MakeFile("locked.txt", "secret");
  ASSERT_EQ(chmod(locked.c_str(), 0), 0);
  // Since shown.path now equals `locked`, Show skips reopening it, and the dialog meets a file the
  // viewer holds but can no longer read.
  std::strcpy(viewer().shown.path, locked.c_str());  // it was readable when it was opened
  seen = Show(locked);
  ASSERT_EQ(seen.warnings.size(), 1u);
  EXPECT_EQ(seen.warnings[0].first, "Warning!");
  EXPECT_NE(seen.warnings[0].second.find("Cannot access file for Application Type."), std::string::npos);
  EXPECT_FALSE(seen.enabled[IDC_FI_EXEGROUP]);
}

TEST_F(FileInfoTest, ExtendedAttributesAreShownWithTheirSize) {
  std::string tagged = MakeFile("tagged.txt", "x");
  // Without user attributes there is nothing to measure, so the test is skipped rather than
  // failed.
  if (setxattr(tagged.c_str(), "user.comment", "twelve bytes", 12, 0) != 0)
    GTEST_SKIP() << "this file system keeps no user extended attributes: " << std::strerror(errno);
  // A name holding a wild card must not be taken for the files it would match.
  std::string starred = MakeFile("tag*.txt", "x");
  // 4 bytes of list length, then 8 of entry header, "user.comment" with its NUL (13) and 12 bytes
  // of value: 33, rounded up to 36.
  EXPECT_EQ(Show(tagged).text[IDC_FI_EASIZE], "40 bytes");
  // The name with "*" shows 0 bytes, so it is taken as one file and not matched against
  // tagged.txt.
  EXPECT_EQ(Show(starred).text[IDC_FI_EASIZE], "0 bytes");
}

TEST_F(FileInfoTest, NothingInTheDialogChangesAndItEndsLikeOk) {
  // The leading "." makes Hidden ticked, so the clicks below meet a box that is set as well as
  // ones that are clear.
  std::string path = MakeFile(".profile", "x");
  Seen seen;
  std::vector<bool> after;
  USHORT focusAfter = 0;
  seen = Show(
      path,
      [&](HWND d) {
        for (USHORT id : kBoxes) {
          // Each box gets both a mouse click and BM_CLICK; neither may change its state or take
          // the focus.
          ClickControl(WinWindowFromID(d, id), 4);
          WinSendDlgItemMsg(d, id, BM_CLICK, MPVOID, MPVOID);
        }
        for (USHORT id : kBoxes) after.push_back(Checked(d, id));
        focusAfter = WinQueryWindowUShort(WinQueryFocus(HWND_DESKTOP), QWS_ID);
      },
      [](HWND d) { WinSendMsg(d, WM_CLOSE, MPVOID, MPVOID); });
  ASSERT_EQ(after.size(), std::size(kBoxes));
  for (size_t i = 0; i < after.size(); ++i) EXPECT_EQ(after[i], seen.checked[kBoxes[i]]) << kBoxes[i];
  EXPECT_TRUE(seen.checked[IDC_FI_HIDDEN]);
  EXPECT_EQ(focusAfter, DID_OK) << "a click takes no focus";
  // Closing the dialog ended its modal loop (Show returned), and the main window works on.
  EXPECT_TRUE(WinIsWindowEnabled(viewer().windows.frame));
}

TEST_F(FileInfoTest, TheDialogEndsWithTrueByOkOrByClosing) {
  std::string path = MakeFile("a.txt", "x");
  StartViewer({path});
  // Once for the OK command and once for WM_CLOSE; `close` is also streamed into the failure
  // message.
  for (ULONG close : {ULONG{WM_COMMAND}, ULONG{WM_CLOSE}}) {
    ULONG result = 0;
    HWND dialog = NULLHANDLE;
    auto closer = [&](HWND d) {
      dialog = d;
      if (close == WM_COMMAND) {
        WinSendMsg(d, WM_COMMAND, MPFROMSHORT(DID_OK), MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE));
      } else {
        WinSendMsg(d, WM_CLOSE, MPVOID, MPVOID);
      }
    };
    // Run directly, to see the result the command itself does not use.
    DialogScript::Expect({{IDD_FILEINFO, closer}});
    // shown.path is passed as the dialog's creation parameter, the way the dialog gets the file it
    // describes.
    result = WinDlgBox(HWND_DESKTOP, viewer().windows.client, FileInfoDlgProc, NULLHANDLE, IDD_FILEINFO,
                       viewer().shown.path);
    EXPECT_TRUE(DialogScript::Finish());
    EXPECT_NE(dialog, NULLHANDLE);
    EXPECT_EQ(result, TRUE) << close;
  }
}

TEST_F(FileInfoTest, CountryConventionsComeFromTheLocaleOnceAndAFailureIsToldOnce) {
  std::string path = MakeFile("a.txt", "x");
  SetTimes(path, 981173107, 981173107);  // 2001-02-03 04:05:07

  // Cleared settings make the dialog query the locale, and the "C" locale gives a 24-hour clock
  // with "/" and a month-day-year order.
  countrySettings = CountrySettings{};
  setenv("LC_ALL", "C", 1);
  Seen seen = Show(path);
  EXPECT_TRUE(seen.warnings.empty());
  EXPECT_EQ(seen.text[IDC_FI_LASTWRITE], "04:05  02/03/2001");

  countrySettings = CountrySettings{};  // as at the start of a new run
  // A locale name that cannot be loaded makes the query fail; the dialog warns once and falls back
  // to the default style that SetUp also uses.
  setenv("LC_ALL", "zz_ZZ.UTF-8", 1);
  seen = Show(path);
  ASSERT_EQ(seen.warnings.size(), 1u);
  EXPECT_EQ(seen.warnings[0].first, "ERROR 0x0025: Getting country information.");
  EXPECT_NE(seen.warnings[0].second.find("Using default values."), std::string::npos);
  EXPECT_EQ(seen.text[IDC_FI_LASTWRITE], " 4:05 am  02-03-2001");
  // The settings are fixed for the run: neither the query nor its warning comes again.
  setenv("LC_ALL", "C", 1);
  seen = Show(path);
  EXPECT_TRUE(seen.warnings.empty());
  EXPECT_EQ(seen.text[IDC_FI_LASTWRITE], " 4:05 am  02-03-2001");
}

TEST(FileInfoNames, SplitAtTheLastSlashWithTheRootShownAsSlash) {
  struct Case {
    const char* full;
    const char* name;
    const char* directory;
  };
  const Case cases[] = {
      {"/home/user/notes.txt", "notes.txt", "/home/user"},
      {"/vmlinuz", "vmlinuz", "/"},
      {"/a b/c.d.e", "c.d.e", "/a b"},
      {"/dir/", "", "/dir"},
  };
  // The name is what follows the last "/", so "/dir/" gives an empty name; a directory that would
  // be empty is shown as "/".
  for (const Case& c : cases) {
    std::string name, directory;
    SplitFullName(c.full, name, directory);
    EXPECT_EQ(name, c.name) << c.full;
    EXPECT_EQ(directory, c.directory) << c.full;
  }
}
