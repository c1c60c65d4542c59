// Help in the viewer: the tables it registers, the Help menu's four requests, the keys-help answer,
// the two error boxes, the product information dialog, and the library it ships.
#include <functional>
#include <map>

#include "dialog_script.h"
#include "help/help.h"
#include "platform_testing.h"
#include "viewer_fixture.h"

namespace {

using Page = HelpView::Page;

// Runs `step` on the innermost modal window from inside its loop: armed before the action that
// starts the loop. The step records; the test checks after the loop has returned.
void AnswerNextModal(std::function<void(HWND)> step) { DialogScript::Expect({DialogStep(std::move(step))}); }

// Reads a window's text into a 512-byte buffer that is zeroed first, so a window that writes
// nothing gives an empty string; the size passed limits how much text is copied.
std::string Text(HWND hwnd) {
  char buffer[512] = {};
  WinQueryWindowText(hwnd, sizeof buffer, buffer);
  return buffer;
}

// The texts of a window's children, in z-order.
std::vector<std::string> ChildTexts(HWND hwnd) {
  std::vector<std::string> texts;
  // Walks the children from the topmost (QW_TOP) through QW_NEXT until NULLHANDLE, so the first
  // text is the topmost child's; a window with no children gives an empty vector.
  for (HWND c = WinQueryWindow(hwnd, QW_TOP); c != NULLHANDLE; c = WinQueryWindow(c, QW_NEXT)) texts.push_back(Text(c));
  return texts;
}

// A missing resource and a decode that yields no value both give an empty vector, so a test fails
// on sizes or counts instead of reading a null pointer.
std::vector<HelpTableEntry> Table() {
  const RESOURCE* r = WinQueryResource(NULLHANDLE, RT_HELPTABLE, ID_HELPTABLE);
  if (r == nullptr) return {};
  return HelpDecodeTable(static_cast<const USHORT*>(r->pData), r->cItems).value_or(std::vector<HelpTableEntry>{});
}

// An unregistered or undecodable subtable gives an empty map; an item listed twice keeps its last
// panel, because each assignment overwrites the one before.
std::map<USHORT, USHORT> SubTable(USHORT id) {
  std::map<USHORT, USHORT> items;
  const RESOURCE* r = WinQueryResource(NULLHANDLE, RT_HELPSUBTABLE, id);
  if (r == nullptr) return items;
  for (const HelpSubTableItem& it :
       HelpDecodeSubTable(static_cast<const USHORT*>(r->pData), r->cItems).value_or(std::vector<HelpSubTableItem>{}))
    items[it.idItem] = it.idPanel;
  return items;
}

class HelpViewerTest : public ViewerTest {
 protected:
  // The library path is set before StartViewer so the viewer starts with it; the assertion stops
  // every test here when no help instance was made.
  void SetUp() override {
    ViewerTest::SetUp();
    // As the entry point makes it, with the library the build puts beside the program.
    helpLibrary_ = VIDUD_HELP_LIBRARY;
    StartViewer();
    ASSERT_NE(viewer().windows.help, NULLHANDLE);
  }

  // Sends the command as if chosen from the menu; the tests expect the client's reply to be null.
  MRESULT Command(USHORT id) {
    return WinSendMsg(viewer().windows.client, WM_COMMAND, MPFROMSHORT(id), MPFROM2SHORT(CMDSRC_MENU, FALSE));
  }
};

// The main window and the product information share the general help panel (30002) and the main
// window's subtable, which gives each command its panel; every other dialog has a panel and subtable
// of its own number.
TEST(HelpTables, GiveEachWindowAndCommandItsPanel) {
  // Without this, WinQueryResource finds no table, and Table and SubTable return empty.
  RegisterProgramResources();
  const std::vector<HelpTableEntry> table = Table();
  // Each row is {window id, subtable id, extended panel}, compared position by position, so the
  // table's order is checked as well as its contents.
  const std::vector<std::array<USHORT, 3>> expected = {
      {1, 1, 30002},      {4500, 1, 30002},   {7000, 7000, 7000}, {7100, 7100, 7100}, {5000, 5000, 5000},
      {3000, 3000, 3000}, {1000, 1000, 1000}, {2000, 2000, 2000}, {6000, 6000, 6000}, {5050, 5050, 5050},
      {5060, 5060, 5060}, {5200, 5200, 5200}, {5100, 5100, 5100}};
  ASSERT_EQ(table.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(table[i].idAppWindow, expected[i][0]) << i;
    EXPECT_EQ(table[i].idSubTable, expected[i][1]) << i;
    EXPECT_EQ(table[i].idExtPanel, expected[i][2]) << i;
  }
  // Most commands map to a panel of their own number; 9300 maps to the general help panel, and
  // 30001, 30003 and 30004 map to 0.
  const std::map<USHORT, USHORT> main = {
      {9000, 9000},   {9001, 9001}, {9002, 9002}, {9003, 9003}, {9004, 9004}, {9005, 9005},  {9006, 9006},
      {9100, 9100},   {9101, 9101}, {9102, 9102}, {9110, 9110}, {9111, 9111}, {9200, 9200},  {9201, 9201},
      {9202, 9202},   {9203, 9203}, {9204, 9204}, {9205, 9205}, {9206, 9206}, {9300, 30002}, {30001, 0},
      {30002, 30002}, {30003, 0},   {30004, 0},   {9215, 9215}, {9216, 9216}, {9217, 9217},  {9218, 9218},
      {9400, 9400},   {9401, 9401}, {9402, 9402}, {9403, 9403}, {9404, 9404}, {9210, 9210},  {9405, 9405}};
  EXPECT_EQ(SubTable(1), main);
  // Each of these nine dialogs has a two-item subtable, items 1 and 2 mapped to panels 1 and 2.
  for (USHORT id : {1000, 2000, 3000, 5000, 6000, 7000, 7100, 5200, 5100})
    EXPECT_EQ(SubTable(id), (std::map<USHORT, USHORT>{{1, 1}, {2, 2}})) << id;
  EXPECT_EQ(SubTable(5050), (std::map<USHORT, USHORT>{{5050, 5050}}));
  EXPECT_EQ(SubTable(5060), (std::map<USHORT, USHORT>{{5060, 5060}}));
}

TEST(HelpLibraryShipped, HasEveryPanelTheTablesName) {
  RegisterProgramResources();
  HelpLibrary library;
  ASSERT_EQ(HelpLoadLibraryFile(VIDUD_HELP_LIBRARY, &library), NO_ERROR);
  std::vector<USHORT> named;
  // Entry 4500 reuses subtable 1, so the main subtable's panels are collected twice and checked
  // twice.
  for (const HelpTableEntry& e : Table()) {
    named.push_back(e.idExtPanel);
    for (const auto& [item, panel] : SubTable(e.idSubTable)) named.push_back(panel);
  }
  // Guards against an empty table making the check below pass with nothing checked; the expected
  // tables give 13 extended panels plus 35 + 35 + 9 × 2 + 1 + 1 subtable panels, 103 in all.
  ASSERT_GT(named.size(), 20u);
  for (USHORT panel : named) {
    // Panel 0 is skipped: the main subtable maps several items to it.
    if (panel != 0) {
      EXPECT_NE(library.Find(panel), nullptr) << "panel " << panel << " is missing";
    }
  }
  EXPECT_TRUE(HelpDanglingLinks(library).empty());
}

TEST_F(HelpViewerTest, HelpMenuRequestsReachTheHelpWindow) {
  const struct {
    USHORT command;
    Page page;
    USHORT panel;
    const char* shows;  // a line of the page
  } cases[] = {
      {IDM_HELPINDEX, Page::Index, 0, "Regular expressions"},
      {IDM_HELPGENERAL, Page::Panel, 30002, "General help"},
      {IDM_HELPUSING, Page::UsingHelp, 0, "Using help"},
      {IDM_HELPKEYS, Page::Panel, PANEL_KEYSHELP, "Ctrl+PgUp"},
  };
  for (const auto& c : cases) {
    // The view is read straight after the synchronous send, so the help window must already show
    // the new page when Command returns.
    EXPECT_EQ(Command(c.command), nullptr) << c.command;
    const HelpView v = HelpQueryView(viewer().windows.help);
    EXPECT_TRUE(v.visible) << c.command;
    EXPECT_EQ(v.page, c.page) << c.command;
    EXPECT_EQ(v.panel, c.panel) << c.command;
    // The same title is expected for every page, so it belongs to the help instance, not to the
    // page.
    EXPECT_EQ(v.windowTitle, "Help for Tamrel ZOR for PM");
    EXPECT_NE(v.text.find(c.shows), std::string::npos) << c.command << "\n" << v.text;
  }
  // The low word of the reply is the panel; 30003 is also an item of the main subtable, which maps
  // it to 0.
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(viewer().windows.client, HM_QUERY_KEYS_HELP, MPVOID, MPVOID)), 30003);
}

TEST_F(HelpViewerTest, HelpErrorsAreToldInABox) {
  // Code 4107 gets a fixed sentence; any other code is written as 0x followed by eight lowercase
  // hex digits, so 0x2A shows as 0x0000002a.
  const struct {
    ULONG code;
    const char* text;
  } cases[] = {
      {4107, "Sorry, Help not yet available for this section of the program."},
      {0x2A, "Help Manager Error 0x0000002a, please inform Tamrel Software."},
      {0xDEADBEEF, "Help Manager Error 0xdeadbeef, please inform Tamrel Software."},
  };
  for (const auto& c : cases) {
    std::string caption;
    std::vector<std::string> texts;
    // Armed before the send, because HM_ERROR runs the box's modal loop inside WinSendMsg;
    // pressing OK ends that loop so the send can return.
    AnswerNextModal([&](HWND box) {
      caption = Text(box);
      texts = ChildTexts(box);
      WinSendMsg(box, WM_COMMAND, MPFROMSHORT(MBID_OK), MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE));
    });
    EXPECT_EQ(WinSendMsg(viewer().windows.client, HM_ERROR, MPFROMLONG(c.code), MPVOID), nullptr);
    // Finish is checked for the step having run; if no modal box came, it fails with this message.
    EXPECT_TRUE(DialogScript::Finish()) << "no box came";
    EXPECT_EQ(caption, "Help Manager");
    // The sentence may sit in any child of the box, so one matching child text is enough.
    EXPECT_NE(std::find(texts.begin(), texts.end(), c.text), texts.end()) << c.text;
  }

  // The whole way: a panel the library lacks, asked of the help instance.
  std::vector<std::string> texts;
  AnswerNextModal([&](HWND box) {
    texts = ChildTexts(box);
    WinSendMsg(box, WM_COMMAND, MPFROMSHORT(MBID_OK), MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE));
  });
  // Panel 4000 is asked for by resource id; the box that follows must carry the same sentence as
  // code 4107.
  WinSendMsg(viewer().windows.help, HM_DISPLAY_HELP, MPFROMSHORT(4000), MPFROMSHORT(HM_RESOURCEID));
  EXPECT_TRUE(DialogScript::Finish()) << "no box came";
  EXPECT_NE(std::find(texts.begin(), texts.end(), cases[0].text), texts.end());
}

TEST_F(HelpViewerTest, ProductInformationClosesWithOk) {
  // A known client size gives the centring checks below fixed numbers.
  SizeClient(800, 600);
  std::string name;
  std::vector<std::string> texts;
  // Starts with bits set, so if the step never runs, the frame-flag check fails instead of passing
  // on zero.
  ULONG frameControls = 0xFFFF;
  SWP dialog{}, client{};
  HelpView helpInside;
  AnswerNextModal([&](HWND dlg) {
    name = Text(WinWindowFromID(dlg, IDT_PRODUCTNAME));
    texts = ChildTexts(dlg);
    frameControls = DialogFrameFlags(dlg);
    WinQueryWindowPos(dlg, &dialog);
    WinQueryWindowPos(viewer().windows.client, &client);
    // F1 in the dialog: OK has the focus, which its subtable does not list.
    WinPostMsg(WinWindowFromID(dlg, DID_OK), WM_HELP, MPVOID, MPVOID);
    AnswerNextModal([&](HWND d) {
      helpInside = HelpQueryView(viewer().windows.help);
      WinSendMsg(d, WM_COMMAND, MPFROMSHORT(DID_OK), MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE));
    });
  });
  EXPECT_EQ(Command(IDM_PRODUCTINFO), nullptr);
  EXPECT_TRUE(DialogScript::Finish()) << "a step did not run";
  EXPECT_EQ(name, "Tamrel 32-bit ZOR for PM");
  // Only these two flags are masked, so other frame controls may be present.
  EXPECT_EQ(frameControls & (FCF_TITLEBAR | FCF_SYSMENU), 0u) << "no title bar, no system menu";
  const bool creditsPcre2 = std::any_of(texts.begin(), texts.end(),
                                        [](const std::string& t) { return t.find("PCRE2") != std::string::npos; });
  EXPECT_TRUE(creditsPcre2);
  // Centred over the client, which starts at the frame's lower left.
  SWP clientOnDesktop = client;
  POINTL origin{0, 0};
  WinMapWindowPoints(viewer().windows.client, HWND_DESKTOP, &origin, 1);
  clientOnDesktop.x = origin.x;
  clientOnDesktop.y = origin.y;
  // With an 800-wide client at desktop x and a 300-wide dialog, the dialog must sit at x + 250;
  // integer division drops the half pixel when the difference is odd.
  EXPECT_EQ(dialog.x, clientOnDesktop.x + (client.cx - dialog.cx) / 2);
  EXPECT_EQ(dialog.y, clientOnDesktop.y + (client.cy - dialog.cy) / 2);
  EXPECT_TRUE(helpInside.visible);
  // The focused OK button is not in subtable 1, so the panel shown is 30002, the extended panel of
  // table entry 4500.
  EXPECT_EQ(helpInside.panel, 30002);
  EXPECT_EQ(DlgQueryModal(), NULLHANDLE) << "OK closed it";
}

TEST_F(HelpViewerTest, WithoutALibraryThereIsNoHelpAndNoHarm) {
  // The fixture's instance is destroyed first; the failed creation below then leaves the viewer's
  // help handle at NULLHANDLE.
  WinDestroyHelpInstance(viewer().windows.help);
  // Only the help table, title, flag and library name are filled; the library name points at a
  // file that does not exist.
  HELPINIT init{sizeof(HELPINIT),
                0,
                nullptr,
                PHELPTABLEFROMID(ID_HELPTABLE),
                NULLHANDLE,
                NULLHANDLE,
                0,
                0,
                "Help for Tamrel ZOR for PM",
                CMIC_HIDE_PANEL_ID,
                "/nonexistent/vidud.hlp"};
  viewer().windows.help = WinCreateHelpInstance(hab, &init);
  EXPECT_EQ(viewer().windows.help, NULLHANDLE);
  // Creation fails with a null handle, and the reason comes back through ulReturnCode.
  EXPECT_EQ(init.ulReturnCode, HMERR_OPEN_LIB_FILE);
  // Every Help command must still return null with no help instance, and the client window must
  // still exist afterwards.
  for (USHORT command : {IDM_HELPINDEX, IDM_HELPGENERAL, IDM_HELPUSING, IDM_HELPKEYS})
    EXPECT_EQ(Command(command), nullptr);
  EXPECT_TRUE(WinIsWindow(hab, viewer().windows.client));
}

}  // namespace
