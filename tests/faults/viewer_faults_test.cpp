// Faults a running viewer meets: the file shown changes under the background loader (deleted, cut
// short, emptied), and the help library is damaged. The viewer must neither crash nor hang; rows show
// what the file holds, loading ends, and without a usable help library it runs without help.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "help/help.h"
#include "viewer_fixture.h"

namespace {

constexpr char kHelpLibraryMagicText[] = "VIDUD-HELP 1";

class LoadFaults : public ViewerTest {
 protected:
  // 40,000 lines "line N": the first rows are read at open, and the loader is held until the test
  // has changed the file.
  std::string StartOnBigFile() {
    std::string path = MakeLines("big.txt", 40000);
    HoldFirstLoader();
    StartViewer({path});
    SizeClient(400, 200);
    RowNumber rows = 0;
    ULONG loaded = 1;
    viewer().document.QueryExtent(&rows, nullptr, &loaded);
    EXPECT_EQ(loaded, 0u) << "the file was read whole at open; the fault would come too late";
    EXPECT_GT(rows, 0u);
    return path;
  }

  std::string Row(RowNumber row) {
    char text[256];
    ULONG length = 0;
    if (viewer().document.GetDisplayLine(row, text, sizeof text, &length) != DOCUMENT_OK) return "<failed>";
    return std::string(text, length);
  }

  // Waits for the end of loading while the window keeps handling its timer and paint messages.
  void PumpUntilLoaded() {
    ReleaseLoader();
    ULONG loaded = 0;
    for (int i = 0; i < 3000 && !loaded; ++i) {
      Pump();
      viewer().document.QueryExtent(nullptr, nullptr, &loaded);
      if (!loaded) DosSleep(100);
    }
    ASSERT_EQ(loaded, 1u) << "loading never ended";
  }
};

// What happens to the file, and how many of its bytes are left for the loader.
struct Change {
  const char* name;
  bool remove;
  off_t keep;  // bytes left by truncation; negative for none
};

TEST_F(LoadFaults, FileChangedWhileLoadingKeepsTheRowsRead) {
  for (const Change& change : {Change{"deleted", true, -1}, Change{"cut to 10,000 bytes", false, 10000},
                               Change{"emptied", false, 0}, Change{"cut inside a line", false, 20003}}) {
    SCOPED_TRACE(change.name);
    const std::string path = StartOnBigFile();
    RowNumber rowsBefore = 0;
    viewer().document.QueryExtent(&rowsBefore, nullptr, nullptr);
    if (change.remove) {
      ASSERT_EQ(unlink(path.c_str()), 0);
    }
    if (change.keep >= 0) {
      ASSERT_EQ(truncate(path.c_str(), change.keep), 0);
    }

    PumpUntilLoaded();
    RowNumber rows = 0;
    viewer().document.QueryExtent(&rows, nullptr, nullptr);
    EXPECT_GE(rows, rowsBefore) << "rows already counted were lost";
    // Rows show what the file holds now: the lines it kept whole, and nothing past its new end.
    const off_t kept = change.keep < 0 ? off_t{1} << 40 : change.keep;
    off_t start = 0;
    for (USHORT row = 0; row < rowsBefore - 1; ++row) {
      const std::string line = "line " + std::to_string(row);
      if (start + static_cast<off_t>(line.size()) < kept) {
        EXPECT_EQ(Row(row), line) << "row " << row;
      } else if (start >= kept) {
        EXPECT_EQ(Row(row), "") << "row " << row;
      }
      start += static_cast<off_t>(line.size()) + 1;
    }
    if (change.remove) {
      // An unlinked file stays readable through the descriptor: all of it loads.
      EXPECT_EQ(rows, 40000u);
      EXPECT_EQ(Row(39999), "line 39999");
    }
    // Every row answers at once now, including the last, and a row past the end fails.
    EXPECT_NE(Row(static_cast<USHORT>(rows - 1)), "<failed>");
    EXPECT_EQ(Row(static_cast<USHORT>(rows)), "<failed>");
    // The window keeps working: the last page paints, and the title still names the file.
    WinSendMsg(viewer().windows.client, WM_CHAR, MPFROMSHORT(KC_VIRTUALKEY), MPFROM2SHORT(0, VK_END));
    Pump();
    EXPECT_EQ(std::string(viewer().shown.path), path);
    EXPECT_TRUE(viewer().shown.loaded);
    CloseViewer();
    unlink(path.c_str());
  }
}

class HelpLibraryFaults : public ViewerTest {
 protected:
  // Makes the help instance as the entry point does, finding the library through XDG_DATA_DIRS.
  HWND CreateHelp(ULONG* returnCode) {
    setenv("XDG_DATA_DIRS", (dir_ / "share").c_str(), 1);
    HELPINIT init{};
    init.cb = sizeof init;
    init.phtHelpTable = PHELPTABLEFROMID(ID_HELPTABLE);
    init.pszHelpWindowTitle = "Help";
    init.fShowPanelId = CMIC_HIDE_PANEL_ID;
    init.pszHelpLibraryName = "vidud.hlp";
    HWND help = WinCreateHelpInstance(hab, &init);
    unsetenv("XDG_DATA_DIRS");
    *returnCode = init.ulReturnCode;
    return help;
  }
};

TEST_F(HelpLibraryFaults, DamagedLibraryLeavesTheViewerWithoutHelp) {
  const std::string good = std::string(kHelpLibraryMagicText) + "\n.panel 1 Contents\nText with a [[1|link]].\n";
  struct Damage {
    const char* name;
    std::string bytes;
  };
  const std::string binary("\x00\xff\xfe\x01\x80", 5);
  for (const Damage& damage :
       {Damage{"empty", ""}, Damage{"binary", binary}, Damage{"cut off at the start", good.substr(0, 5)},
        Damage{"cut off inside a block", good + ".pre\nliteral"},
        Damage{"bad markup", good + "A [[link without its end.\n"}, Damage{"not UTF-8", good + "\xc3\x28\n"},
        Damage{"a panel twice", good + ".panel 1 Again\n"}}) {
    SCOPED_TRACE(damage.name);
    MakeFile("share/vidud/vidud.hlp", damage.bytes);
    ULONG code = 0;
    const HWND help = CreateHelp(&code);
    EXPECT_EQ(help, NULLHANDLE);
    EXPECT_NE(code, 0u);

    // The viewer runs without help: the help commands and F1 go nowhere, and the file still shows.
    const std::string file = MakeLines("a.txt", 5);
    StartViewer({file});
    WinAssociateHelpInstance(help, viewer().windows.frame);
    for (USHORT command : {IDM_HELPINDEX, IDM_HELPGENERAL, IDM_HELPUSING, IDM_HELPKEYS}) {
      WinSendMsg(viewer().windows.client, WM_COMMAND, MPFROMSHORT(command), MPFROM2SHORT(CMDSRC_MENU, FALSE));
    }
    WinSendMsg(viewer().windows.client, WM_CHAR, MPFROMSHORT(KC_VIRTUALKEY), MPFROM2SHORT(0, VK_F1));
    Pump();
    EXPECT_TRUE(viewer().shown.loaded);
    EXPECT_EQ(std::string(viewer().shown.path), file);
    CloseViewer();
  }

  // The same place with a sound library gives help: the faults above were the library's.
  MakeFile("share/vidud/vidud.hlp", good);
  ULONG code = 0;
  const HWND help = CreateHelp(&code);
  EXPECT_NE(help, NULLHANDLE) << std::hex << code;
  WinDestroyHelpInstance(help);
}

}  // namespace
