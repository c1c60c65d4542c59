// The standard file and font dialogs, answered by messages: choosing a file, a directory,
// cancelling; a font with OK, Apply, Reset and Cancel.
#include <QFontInfo>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>

#include "dlg_fixture.h"

using namespace wintest;
using namespace dlgtest;
namespace fs = std::filesystem;

namespace {

std::vector<std::string> ListItems(HWND dialog, ULONG id) {
  std::vector<std::string> out;
  const HWND list = WinWindowFromID(dialog, id);
  const SHORT n = ShortResult(WinSendMsg(list, LM_QUERYITEMCOUNT, MPVOID, MPVOID));
  for (SHORT i = 0; i < n; ++i) {
    char buf[300];
    WinSendMsg(list, LM_QUERYITEMTEXT, MPFROM2SHORT(static_cast<USHORT>(i), sizeof buf), buf);
    out.push_back(buf);
  }
  return out;
}

// Returns "(none)" when LM_QUERYSELECTION, searching from LIT_FIRST, gives a negative index, i.e.
// nothing is selected. Otherwise it re-reads the whole list and picks the item at that index.
std::string Selected(HWND dialog, ULONG id) {
  const SHORT sel = ShortResult(
      WinSendDlgItemMsg(dialog, id, LM_QUERYSELECTION, MPFROMSHORT(static_cast<USHORT>(LIT_FIRST)), MPVOID));
  if (sel < 0) return "(none)";
  return ListItems(dialog, id)[static_cast<size_t>(sel)];
}

// Selects the first item whose text begins with `text`, matched case-sensitively, because of
// LSS_PREFIX. "sub" would also match a "subdir" listed before it. LM_SELECTITEM with TRUE selects
// the item, and the dialog's LN_SELECT handling follows from that.
void SelectItem(HWND dialog, ULONG id, const char* text) {
  const SHORT at = ShortResult(
      WinSendDlgItemMsg(dialog, id, LM_SEARCHSTRING,
                        MPFROM2SHORT(LSS_PREFIX | LSS_CASESENSITIVE, static_cast<USHORT>(LIT_FIRST)), MPFROMP(text)));
  WinSendDlgItemMsg(dialog, id, LM_SELECTITEM, MPFROMSHORT(static_cast<USHORT>(at)), MPFROMLONG(TRUE));
}

// Posted rather than sent. The step therefore finishes before the command is handled, and the
// command is queued ahead of the UM_STEP that ScriptProc posts after the step. The next step thus
// sees the command's effect: the dialog ended, a message box opened, or a new directory.
void Command(HWND dialog, USHORT id) {
  WinPostMsg(dialog, WM_COMMAND, MPFROMSHORT(id), MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE));
}

// The hook records every message and gives the dialog the window id the viewer gives it.
USHORT hookId = 0;
// Logs each message with whether it arrived through the queue, before anything else can answer it.
// After the log, a handler installed with CurrentHandler may take the message, and anything left
// goes to WinDefFileDlgProc.
MRESULT Hook(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  Log().push_back(Logged{hwnd, msg, LONGFROMMP(mp1), LONGFROMMP(mp2), WindowCallIsFromQueue()});
  // The id is set while WM_INITDLG is handled. The tests later read 7000 back from QWS_ID to tell
  // the file dialog apart from a message box opened over it.
  if (msg == WM_INITDLG) WinSetWindowUShort(hwnd, QWS_ID, hookId);
  if (CurrentHandler())
    if (std::optional<MRESULT> r = CurrentHandler()(hwnd, msg, mp1, mp2)) return *r;
  return WinDefFileDlgProc(hwnd, msg, mp1, mp2);
}

class FileDialogTest : public WindowTest {
 protected:
  // The directory name carries the process id. remove_all runs before create_directories so that
  // leftovers from an earlier run with the same id cannot change the listings.
  void SetUp() override {
    WindowTest::SetUp();
    owner = MakeTopWindow(500, 400);
    dir = fs::temp_directory_path() / ("dlgtest-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "sub");
    // Written out of order on purpose. The expected list a.txt, b.txt, C.log shows the dialog
    // sorts without regard to case, and that .hidden is never listed.
    for (const char* name : {"b.txt", "a.txt", "C.log", ".hidden"}) std::ofstream(dir / name) << "x";
    hookId = 7000;
  }
  void TearDown() override {
    fs::remove_all(dir);
    WindowTest::TearDown();
  }

  FILEDLG Block(const std::string& start) {
    // Zero-initialised, so the strncpy below, which copies at most sizeof - 1 bytes, always leaves
    // a terminating zero at the end of szFullFile.
    FILEDLG fd{};
    fd.cbSize = sizeof fd;
    fd.fl = FDS_CENTER | FDS_HELPBUTTON | FDS_OPEN_DIALOG;
    fd.pszTitle = "Open File";
    fd.pfnDlgProc = Hook;
    std::strncpy(fd.szFullFile, start.c_str(), sizeof fd.szFullFile - 1);
    return fd;
  }

  HWND Run(FILEDLG& fd, std::vector<Step> steps) {
    return RunModal(std::move(steps), [&] { return WinFileDlg(HWND_DESKTOP, owner, &fd); });
  }

  HWND owner = NULLHANDLE;
  fs::path dir;
};

TEST_F(FileDialogTest, StartsFromANameAPatternOrADirectory) {
  const std::string d = dir.string();
  struct Case {
    std::string start;
    std::string entry, path, selected;
    std::vector<std::string> files;
  };
  const Case cases[] = {
      {d + "/a.txt", "a.txt", d + "/*", "a.txt", {"a.txt", "b.txt", "C.log"}},
      {d + "/*.txt", "*.txt", d + "/*.txt", "(none)", {"a.txt", "b.txt"}},
      {d + "/*", "*", d + "/*", "(none)", {"a.txt", "b.txt", "C.log"}},
      {d + "/sub/../*.?og", "*.?og", d + "/*.?og", "(none)", {"C.log"}},
      {d, "*", d + "/*", "(none)", {"a.txt", "b.txt", "C.log"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    FILEDLG fd = Block(c.start);
    std::string entry, path, selected;
    std::vector<std::string> files, dirs;
    // A single step reads every control, then cancels. The values are checked only after the modal
    // loop has returned.
    Run(fd, {[&](HWND dlg) {
          entry = ItemText(dlg, DID_FILENAME_ED);
          path = ItemText(dlg, DID_PATH_TXT);
          selected = Selected(dlg, DID_FILES_LB);
          files = ListItems(dlg, DID_FILES_LB);
          dirs = ListItems(dlg, DID_DIRECTORY_LB);
          Command(dlg, DID_CANCEL);
        }});
    EXPECT_EQ(entry, c.entry);
    EXPECT_EQ(path, c.path);
    EXPECT_EQ(selected, c.selected);
    EXPECT_EQ(files, c.files);
    // The directory list is the same for every case: ".." and the one subdirectory. The hidden
    // file is a file, so it never shows up here.
    EXPECT_EQ(dirs, (std::vector<std::string>{"..", "sub"}));
    EXPECT_EQ(fd.lReturn, DID_CANCEL);
    // Cancelling must leave szFullFile exactly as the caller passed it, even when the dialog
    // showed a normalised path.
    EXPECT_EQ(std::string(fd.szFullFile), c.start);
  }
}

TEST_F(FileDialogTest, ChoosingAFileGivesItsFullNameAndTheHookHearsEverythingFirst) {
  FILEDLG fd = Block(dir.string() + "/*");
  USHORT idMeanwhile = 0;
  // Only the low 32 bits of the block's address are kept, because the log stores mp2 through
  // LONGFROMMP. The WM_INITDLG entry can then be compared with this value.
  const ULONG fdLow = static_cast<ULONG>(reinterpret_cast<std::uintptr_t>(&fd));
  Log().clear();
  EXPECT_NE(Run(fd, {[&](HWND dlg) {
                  idMeanwhile = WinQueryWindowUShort(dlg, QWS_ID);
                  SelectItem(dlg, DID_FILES_LB, "b.txt");
                  Command(dlg, DID_OK);
                }}),
            NULLHANDLE);
  EXPECT_EQ(fd.lReturn, DID_OK);
  EXPECT_EQ(std::string(fd.szFullFile), (dir / "b.txt").string());
  // The id the hook set at WM_INITDLG must still be in place while the dialog runs.
  EXPECT_EQ(idMeanwhile, 7000);
  ASSERT_FALSE(Log().empty());
  EXPECT_EQ(Log().front().msg, WM_INITDLG);
  // The hook must hear WM_INITDLG, carrying the block's address in mp2, before the WM_COMMAND for
  // DID_OK.
  ExpectSequence({{WM_INITDLG, std::nullopt, fdLow}, {WM_COMMAND, DID_OK}}, {WM_INITDLG, WM_COMMAND});
  // Selecting b.txt once must produce exactly one LN_SELECT from the files list. A count of zero
  // or two means notifications are lost or doubled.
  EXPECT_EQ(std::count_if(Log().begin(), Log().end(),
                          [](const Logged& l) {
                            return l.msg == WM_CONTROL && l.mp1 == LONGFROMMP(MPFROM2SHORT(DID_FILES_LB, LN_SELECT));
                          }),
            1);
}

// With a directory selected and no file, OK gives the directory's full name, with no pattern
// appended.
TEST_F(FileDialogTest, ADirectoryCanBeChosenOrEntered) {
  FILEDLG chosen = Block(dir.string() + "/*");
  Run(chosen, {[&](HWND dlg) {
        SelectItem(dlg, DID_DIRECTORY_LB, "sub");
        Command(dlg, DID_OK);
      }});
  EXPECT_EQ(chosen.lReturn, DID_OK);
  EXPECT_EQ(std::string(chosen.szFullFile), (dir / "sub").string());

  // A double click (or Enter) goes into the directory; "..", typed, comes back out.
  FILEDLG entered = Block(dir.string() + "/*.txt");
  std::string pathInside, pathBack;
  std::vector<std::string> dirsInside;
  Run(entered, {[&](HWND dlg) {
                  SelectItem(dlg, DID_DIRECTORY_LB, "sub");
                  WinSetFocus(HWND_DESKTOP, WinWindowFromID(dlg, DID_DIRECTORY_LB));
                  Key(WinWindowFromID(dlg, DID_DIRECTORY_LB), VK_NEWLINE);
                  pathInside = ItemText(dlg, DID_PATH_TXT);
                  dirsInside = ListItems(dlg, DID_DIRECTORY_LB);
                  WinSetDlgItemText(dlg, DID_FILENAME_ED, "../*.log");
                  Command(dlg, DID_OK);
                },
                [&](HWND dlg) {
                  pathBack = ItemText(dlg, DID_PATH_TXT);
                  Command(dlg, DID_CANCEL);
                }});
  EXPECT_EQ(pathInside, (dir / "sub").string() + "/*.txt");
  // Inside "sub" there are no subdirectories, so only ".." remains.
  EXPECT_EQ(dirsInside, (std::vector<std::string>{".."}));
  EXPECT_EQ(pathBack, dir.string() + "/*.log");
  EXPECT_EQ(entered.lReturn, DID_CANCEL);
}

// OK with a 250-character name that cannot fit in szFullFile opens a message box. The second step
// then runs in the box's own modal loop, where the innermost modal window is the box, with id 0.
// The third step is back in the file dialog, recognised by id 7000. The block stays untouched.
TEST_F(FileDialogTest, ANameTooLongForTheBufferIsRefusedNotCut) {
  FILEDLG fd = Block(dir.string() + "/*");
  USHORT boxId = 0xFFFF;
  bool dialogStayed = false;
  Run(fd, {[&](HWND dlg) {
             WinSetDlgItemText(dlg, DID_FILENAME_ED, std::string(250, 'x').c_str());
             Command(dlg, DID_OK);
           },
           [&](HWND box) {
             boxId = WinQueryWindowUShort(box, QWS_ID);
             Command(box, MBID_OK);
           },
           [&](HWND dlg) {
             dialogStayed = WinQueryWindowUShort(dlg, QWS_ID) == 7000;
             Command(dlg, DID_CANCEL);
           }});
  EXPECT_EQ(boxId, 0);
  EXPECT_TRUE(dialogStayed);
  EXPECT_EQ(fd.lReturn, DID_CANCEL);
  EXPECT_EQ(std::string(fd.szFullFile), dir.string() + "/*");
}

// Names are bytes, and "*" or "?" in the name of an existing file make no pattern of it.
TEST_F(FileDialogTest, AnyExistingNameIsChosenAsItIs) {
  // Non-ASCII bytes and the wildcard characters '?' and '*' all appear in names of real files
  // here.
  const std::string names[] = {"caf\xE9.txt", "what?.txt", "st*r.txt"};
  for (const std::string& n : names) std::ofstream(dir / n) << "x";
  for (const std::string& n : names) {
    SCOPED_TRACE(n);
    // Chosen from the list with OK.
    FILEDLG fd = Block(dir.string() + "/*");
    std::string entry;
    Run(fd, {[&](HWND dlg) {
          // Without LSS_PREFIX the search matches the item's text as a whole, so a name cannot be
          // found through a longer one that starts with it.
          const SHORT at = ShortResult(
              WinSendDlgItemMsg(dlg, DID_FILES_LB, LM_SEARCHSTRING,
                                MPFROM2SHORT(LSS_CASESENSITIVE, static_cast<USHORT>(LIT_FIRST)), MPFROMP(n.c_str())));
          WinSendDlgItemMsg(dlg, DID_FILES_LB, LM_SELECTITEM, MPFROMSHORT(static_cast<USHORT>(at)), MPFROMLONG(TRUE));
          // The entry field is read right after LM_SELECTITEM, so the selection must already have
          // copied the name into it.
          entry = ItemText(dlg, DID_FILENAME_ED);
          Command(dlg, DID_OK);
        }});
    EXPECT_EQ(entry, n);
    EXPECT_EQ(fd.lReturn, DID_OK);
    EXPECT_EQ(std::string(fd.szFullFile), (dir / n).string());

    // Started from the name itself: it is preselected, and OK gives it back.
    FILEDLG again = Block((dir / n).string());
    std::string selected;
    Run(again, {[&](HWND dlg) {
          entry = ItemText(dlg, DID_FILENAME_ED);
          selected = Selected(dlg, DID_FILES_LB);
          Command(dlg, DID_OK);
        }});
    EXPECT_EQ(entry, n);
    EXPECT_EQ(selected, n);
    EXPECT_EQ(again.lReturn, DID_OK);
    EXPECT_EQ(std::string(again.szFullFile), (dir / n).string());
  }
  // A pattern that names no file still filters.
  FILEDLG pattern = Block(dir.string() + "/*");
  std::vector<std::string> files;
  Run(pattern, {[&](HWND dlg) {
                  WinSetDlgItemText(dlg, DID_FILENAME_ED, "what?.*");
                  Command(dlg, DID_OK);
                },
                [&](HWND dlg) {
                  files = ListItems(dlg, DID_FILES_LB);
                  Command(dlg, DID_CANCEL);
                }});
  EXPECT_EQ(files, (std::vector<std::string>{"what?.txt"}));
  EXPECT_EQ(pattern.lReturn, DID_CANCEL);
}

// One byte short of the full size, the block is refused outright. No dialog opens, so no script is
// needed, and the reason appears in lSRC.
TEST_F(FileDialogTest, ABlockTooSmallIsRefused) {
  FILEDLG fd = Block("*");
  fd.cbSize = sizeof fd - 1;
  EXPECT_EQ(WinFileDlg(HWND_DESKTOP, owner, &fd), NULLHANDLE);
  EXPECT_EQ(fd.lReturn, 0);
  EXPECT_EQ(fd.lSRC, FDS_ERR_PARAMETER);
}

// ---------------------------------------------------------------------------------------------

class FontDialogTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    owner = MakeTopWindow(500, 400);
  }

  // The family is copied into the fixture's own buffer. pszFamilyname therefore points at storage
  // that outlives this function and can be checked after the dialog has written to it.
  FONTDLG Block(ULONG fl, const char* family) {
    FONTDLG fd{};
    fd.cbSize = sizeof fd;
    fd.pszTitle = "Select Font";
    fd.pszPreview = "AaBbCc 1234";
    std::strncpy(familyName, family, sizeof familyName - 1);
    fd.pszFamilyname = familyName;
    fd.usFamilyBufLen = sizeof familyName;
    fd.fl = fl;
    fd.clrFore = CLR_PALEGRAY;
    fd.clrBack = CLR_BLACK;
    // The caller's code page is set here so the test can check that the dialog keeps it.
    fd.fAttrs.usCodePage = 437;
    return fd;
  }

  HWND Run(FONTDLG& fd, std::vector<Step> steps) {
    return RunModal(std::move(steps), [&] { return WinFontDlg(HWND_DESKTOP, owner, &fd); });
  }

  HWND owner = NULLHANDLE;
  char familyName[33] = {};
};

constexpr ULONG kViewerFlags = FNTS_CENTER | FNTS_HELPBUTTON | FNTS_APPLYBUTTON | FNTS_RESETBUTTON;

// szFacename may fill all FACESIZE bytes with no terminator, so the length is bounded with
// strnlen.
std::string Face(const FATTRS& a) { return std::string(a.szFacename, strnlen(a.szFacename, FACESIZE)); }

TEST_F(FontDialogTest, ApplyLeavesTheChoiceInTheBlockBeforeTheHookHearsOfIt) {
  FONTDLG fd = Block(kViewerFlags, "DejaVu Sans Mono");
  fd.fxPointSize = MAKEFIXED(12, 0);
  // The hook of this test reads the block itself, as the viewer's does.
  static FONTDLG* block = nullptr;
  block = &fd;
  CurrentHandler() = nullptr;
  struct Seen {
    std::string face;
    USHORT fontUse = 0;
    FIXED size = 0;
    USHORT id = 0;
  } atApply;
  static Seen* seen = nullptr;
  seen = &atApply;
  fd.pfnDlgProc = [](HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) -> MRESULT {
    if (msg == WM_INITDLG) WinSetWindowUShort(hwnd, QWS_ID, 1000);
    // The block is read on Apply, before the message is passed to WinDefFontDlgProc. The expected
    // values show that the dialog has already written the current choice into the block by the
    // time the hook receives the command.
    if (msg == WM_COMMAND && SHORT1FROMMP(mp1) == DID_APPLY_BUTTON) {
      seen->face = Face(block->fAttrs);
      seen->fontUse = block->fAttrs.fsFontUse;
      seen->size = block->fxPointSize;
      seen->id = WinQueryWindowUShort(hwnd, QWS_ID);
    }
    return WinDefFontDlgProc(hwnd, msg, mp1, mp2);
  };
  std::string familyItem;
  Run(fd, {[&](HWND dlg) {
             familyItem = Selected(dlg, DID_NAME);
             // BM_CLICK, sent directly, raises the Apply command while this step is running.
             WinSendDlgItemMsg(dlg, DID_APPLY_BUTTON, BM_CLICK, MPVOID, MPVOID);
           },
           [&](HWND dlg) {
             SelectItem(dlg, DID_NAME, "DejaVu Serif");
             SelectItem(dlg, DID_STYLE, "Bold");
             WinSetDlgItemText(dlg, DID_SIZE, "10.5");
             WinSendDlgItemMsg(dlg, DID_OK, BM_CLICK, MPVOID, MPVOID);
           }});
  // Fixed-pitch families are listed with a "  (fixed pitch)" suffix, while the face written to the
  // block carries none.
  EXPECT_EQ(familyItem, "DejaVu Sans Mono  (fixed pitch)");
  EXPECT_EQ(atApply.face, "DejaVu Sans Mono");
  EXPECT_EQ(atApply.fontUse & FATTR_FONTUSE_OUTLINE, FATTR_FONTUSE_OUTLINE);
  EXPECT_EQ(atApply.size, MAKEFIXED(12, 0));
  EXPECT_EQ(atApply.id, 1000);

  EXPECT_EQ(fd.lReturn, DID_OK);
  // The face name joins family and style, but only the family goes back into familyName.
  EXPECT_EQ(Face(fd.fAttrs), "DejaVu Serif Bold");
  EXPECT_EQ(fd.fAttrs.usRecordLength, sizeof(FATTRS));
  EXPECT_EQ(fd.fAttrs.fsSelection & FATTR_SEL_BOLD, FATTR_SEL_BOLD);
  EXPECT_EQ(fd.fAttrs.usCodePage, 437);  // the caller's code page stays
  // "10.5" becomes integer part 10 and fraction 0x8000, because half of the 16-bit fraction range
  // is 0x8000.
  EXPECT_EQ(fd.fxPointSize, MAKEFIXED(10, 0x8000));
  EXPECT_EQ(fd.usWeight, FWEIGHT_BOLD);
  EXPECT_STREQ(familyName, "DejaVu Serif");
}

// Only real families, each once, and styles plain first, then by weight and slant, with the
// narrow or wide cuts after the normal ones.
TEST_F(FontDialogTest, ListsEachRealFamilyOnceWithItsStylesInOrder) {
  // The script ends with WM_CLOSE rather than a button, which cancels the dialog.
  FONTDLG fd = Block(kViewerFlags, "DejaVu Sans Mono");
  std::vector<std::string> families, monoStyles, serifStyles;
  Run(fd, {[&](HWND dlg) {
        families = ListItems(dlg, DID_NAME);
        SelectItem(dlg, DID_NAME, "DejaVu Sans Mono");
        monoStyles = ListItems(dlg, DID_STYLE);
        SelectItem(dlg, DID_NAME, "DejaVu Serif");
        serifStyles = ListItems(dlg, DID_STYLE);
        WinPostMsg(dlg, WM_CLOSE, MPVOID, MPVOID);
      }});
  std::set<std::string> seen;
  for (std::string f : families) {
    SCOPED_TRACE(f);
    // The fixed-pitch suffix is cut off so that each family is compared by its bare name.
    if (const size_t mark = f.find("  (fixed pitch)"); mark != std::string::npos) f.erase(mark);
    EXPECT_TRUE(seen.insert(f).second) << "listed twice";
    EXPECT_EQ(f.find(" ["), std::string::npos) << "a foundry in the name";
    // An alias of the font configuration resolves to another family.
    EXPECT_EQ(QFontInfo(QFont(QString::fromStdString(f))).family().toStdString(), f);
  }
  EXPECT_TRUE(seen.count("DejaVu Sans Mono"));
  EXPECT_EQ(monoStyles, (std::vector<std::string>{"Book", "Oblique", "Bold", "Bold Oblique"}));
  ASSERT_GE(serifStyles.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(serifStyles.begin(), serifStyles.begin() + 4),
            (std::vector<std::string>{"Book", "Italic", "Bold", "Bold Italic"}));
}

// With FNTS_INITFROMFATTRS and a face set, family and style come from the face. An empty face
// falls back to the family name. Without the flag, the face is ignored. Reset must return to the
// starting family after a different one has been chosen.
TEST_F(FontDialogTest, StartsFromTheAttributesOrTheFamilyNameAndResetReturnsThere) {
  struct Case {
    const char* name;
    ULONG fl;
    const char* face;  // in fAttrs
    const char* family;
    std::string wantFamily, wantStyle;
  };
  const Case cases[] = {
      {"attributes", kViewerFlags | FNTS_INITFROMFATTRS, "DejaVu Serif Bold", "DejaVu Sans", "DejaVu Serif", "Bold"},
      {"empty attributes: the family name", kViewerFlags | FNTS_INITFROMFATTRS, "", "DejaVu Sans Mono",
       "DejaVu Sans Mono  (fixed pitch)", "Book"},
      {"the family name alone", kViewerFlags, "DejaVu Serif", "DejaVu Sans", "DejaVu Sans", "Book"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FONTDLG fd = Block(c.fl, c.family);
    // The zeroed last byte of szFacename stays in place, because at most FACESIZE - 1 bytes are
    // copied.
    std::strncpy(fd.fAttrs.szFacename, c.face, FACESIZE - 1);
    const FATTRS before = fd.fAttrs;
    std::string family, style, familyAfterReset;
    Run(fd, {[&](HWND dlg) {
               family = Selected(dlg, DID_NAME);
               style = Selected(dlg, DID_STYLE);
               SelectItem(dlg, DID_NAME, "DejaVu Sans Mono");
               WinSendDlgItemMsg(dlg, DID_RESET_BUTTON, BM_CLICK, MPVOID, MPVOID);
             },
             [&](HWND dlg) {
               familyAfterReset = Selected(dlg, DID_NAME);
               WinPostMsg(dlg, WM_CLOSE, MPVOID, MPVOID);
             }});
    EXPECT_EQ(family, c.wantFamily);
    EXPECT_EQ(style, c.wantStyle);
    EXPECT_EQ(familyAfterReset, c.wantFamily);
    EXPECT_EQ(fd.lReturn, DID_CANCEL);
    // The block is compared byte for byte: after Reset and a close, not even padding or unused
    // fields may change.
    EXPECT_EQ(std::memcmp(&before, &fd.fAttrs, sizeof before), 0) << "a cancelled dialog leaves the block alone";
  }
}

}  // namespace
