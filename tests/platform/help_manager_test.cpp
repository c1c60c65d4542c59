// The help manager against a headless frame: creating the instance, the four requests and the
// help window's pages, F1 in the frame, in dialog controls and on menu items, Help buttons, the
// errors the application hears, links, Back and Forward.
#include "help_manager.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform.h"
#include "window.h"

namespace {

namespace fs = std::filesystem;
using Page = HelpView::Page;

// Resource ids: the valid help table, the damaged one, and the popup menu used in the F1 menu
// test.
constexpr USHORT kTable = 3;
constexpr USHORT kDamagedTable = 4;
constexpr ULONG kMenu = 40;

// Frame 1: subtable 1; dialog 50: subtable 50; dialog 60: a subtable that does not exist; dialog 70
// has no entry and is helped through its owner, the frame.
const USHORT kHelpTable[] = {1, 1, 0xFFFF, 100, 50, 50, 0xFFFF, 500, 60, 99, 0xFFFF, 600, 0};
// The second word, where 0xFFFF belongs, is 0x1234, so the table cannot be decoded and instance
// creation fails with HMERR_LOAD_HELPTABLE.
const USHORT kDamaged[] = {1, 1, 0x1234, 100, 0};
// Width 2. Item 10 maps to panel 110, and item 11 maps to panel 0, which makes F1 on that item
// fall back to the frame's extended help, panel 100. The final 0 ends the list.
const USHORT kFrameItems[] = {2, 10, 110, 11, 0, 0};
// Control 51 maps to panel 510. Item 1 maps to panel 1, which kLibrary lacks; the F1 test's
// OK-button case relies on this.
const USHORT kFiftyItems[] = {2, 51, 510, 1, 1, 0};

// Dialog 50. The entry field (51) is listed in subtable 50, and "Other" (52) is not. The Help
// button (53) has no WS_TABSTOP and has BS_NOPOINTERFOCUS, so clicking it leaves the focus on the
// entry field. The Help-button test depends on this.
const DLGTEMPLATEITEM kFifty[] = {
    {WC_FRAME, "Fifty", FS_DLGBORDER, FCF_TITLEBAR, 0, 0, 200, 80, 50, nullptr},
    {WC_ENTRYFIELD, "", ES_MARGIN | WS_TABSTOP | WS_VISIBLE, 0, 10, 60, 100, 8, 51, nullptr},
    {WC_BUTTON, "Other", BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0, 10, 30, 40, 14, 52, nullptr},
    {WC_BUTTON, "OK", BS_PUSHBUTTON | BS_DEFAULT | WS_TABSTOP | WS_VISIBLE, 0, 60, 5, 40, 14, DID_OK, nullptr},
    {WC_BUTTON, "Help", BS_PUSHBUTTON | BS_HELP | BS_NOPOINTERFOCUS | WS_VISIBLE, 0, 110, 5, 40, 14, 53, nullptr},
};
// Dialog 60. Its help-table entry names subtable 99, which is never registered.
const DLGTEMPLATEITEM kSixty[] = {
    {WC_FRAME, "Sixty", FS_DLGBORDER, FCF_TITLEBAR, 0, 0, 100, 40, 60, nullptr},
    {WC_BUTTON, "OK", BS_PUSHBUTTON | BS_DEFAULT | WS_TABSTOP | WS_VISIBLE, 0, 10, 5, 40, 14, DID_OK, nullptr},
};
// Dialog 70 has no help-table entry. Its owner is the client, so help is expected to fall back to
// the frame's extended panel 100.
const DLGTEMPLATEITEM kSeventy[] = {
    {WC_FRAME, "Seventy", FS_DLGBORDER, FCF_TITLEBAR, 0, 0, 100, 40, 70, nullptr},
    {WC_BUTTON, "OK", BS_PUSHBUTTON | BS_DEFAULT | WS_TABSTOP | WS_VISIBLE, 0, 10, 5, 40, 14, DID_OK, nullptr},
};
// Positions count the separator: Ten is at 0, the separator at 1, Eleven at 2 and Twelve at 3.
// Only Ten and Eleven appear in subtable 1.
const MENUTEMPLATEITEM kItems[] = {
    {1, 10, MIS_TEXT, 0, "Ten"},
    {1, 65535, MIS_SEPARATOR, MIA_DISABLED, nullptr},
    {1, 11, MIS_TEXT, 0, "Eleven"},
    {1, 12, MIS_TEXT, 0, "Twelve"},
};

// Panel 1 is absent, so the listed OK button fails. Panel 700 links to 110, which exists, and 999,
// which does not. "Zebra" is an index term only, so it must sort after every title.
constexpr char kLibrary[] = R"(VIDUD-HELP 1
.panel 100 Main
.index Zebra
The main window.
.panel 110 Item ten
.panel 500 Fifty
.panel 510 Entry
.panel 600 Sixty
.panel 700 Links
Go [[110|to ten]] or [[999|nowhere]].
)";

// What the application window heard from the help manager.
std::vector<ULONG> errors;
// Counts HM_QUERY_KEYS_HELP queries, and keysPanel is the answer. These are globals because the
// window procedure is a plain function, and SetUp resets them. A keysPanel of 0 produces
// HMERR_NO_KEYS_HELP.
int keysQueries = 0;
USHORT keysPanel = 0;

// Window procedure of the application client. It records the error code from each HM_ERROR,
// answers a keys-help query with keysPanel, and hands everything else to the default procedure.
MRESULT ClientProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case HM_ERROR:
      errors.push_back(LONGFROMMP(mp1));
      return nullptr;
    case HM_QUERY_KEYS_HELP:
      ++keysQueries;
      return MRFROMSHORT(keysPanel);
    default:
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

// Each test gets a fresh frame, its client and a help instance bound to the frame. The anchor
// block, the registered resources and the library files are shared by the whole suite.
class HelpManagerTest : public ::testing::Test {
 protected:
  // Resources are registered under module NULLHANDLE. That lets PHELPTABLEFROMID ids, WinLoadDlg
  // and WinLoadMenu with NULLHANDLE find them. damaged.hlp opens a .pre block it never closes.
  static void SetUpTestSuite() {
    hab_ = WinInitialize(0);
    WinCreateMsgQueue(hab_, 0);
    WinRegisterClass(hab_, "HelpTest.Client", ClientProc, 0, 0);
    static const RESOURCE resources[] = {
        {RT_HELPTABLE, kTable, kHelpTable, static_cast<ULONG>(std::size(kHelpTable))},
        {RT_HELPTABLE, kDamagedTable, kDamaged, static_cast<ULONG>(std::size(kDamaged))},
        {RT_HELPSUBTABLE, 1, kFrameItems, static_cast<ULONG>(std::size(kFrameItems))},
        {RT_HELPSUBTABLE, 50, kFiftyItems, static_cast<ULONG>(std::size(kFiftyItems))},
        {RT_DIALOG, 50, kFifty, static_cast<ULONG>(std::size(kFifty))},
        {RT_DIALOG, 60, kSixty, static_cast<ULONG>(std::size(kSixty))},
        {RT_DIALOG, 70, kSeventy, static_cast<ULONG>(std::size(kSeventy))},
        {RT_MENU, kMenu, kItems, static_cast<ULONG>(std::size(kItems))},
    };
    WinRegisterResources(NULLHANDLE, resources, static_cast<ULONG>(std::size(resources)));
    dir_ = fs::temp_directory_path() / ("vidud-helpmgr-" + std::to_string(getpid()));
    fs::create_directories(dir_);
    std::ofstream(dir_ / "test.hlp") << kLibrary;
    std::ofstream(dir_ / "damaged.hlp") << "VIDUD-HELP 1\n.panel 1 A\n.pre\n";
    library_ = (dir_ / "test.hlp").string();
  }
  static void TearDownTestSuite() { fs::remove_all(dir_); }

  // The frame's id is set to 1 to match the first help-table entry, so F1 and extended help in the
  // main window resolve through subtable 1. The final Pump delivers messages posted while the
  // window and instance were created.
  void SetUp() override {
    errors.clear();
    keysQueries = 0;
    keysPanel = 0;
    ULONG flags = FCF_TITLEBAR;
    frame_ = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, "HelpTest.Client", "Help test", 0, NULLHANDLE, 0,
                                &client_);
    ASSERT_NE(frame_, NULLHANDLE);
    WinSetWindowUShort(frame_, QWS_ID, 1);
    HELPINIT init = Init(library_.c_str());
    help_ = WinCreateHelpInstance(hab_, &init);
    ASSERT_NE(help_, NULLHANDLE) << std::hex << init.ulReturnCode;
    EXPECT_EQ(init.ulReturnCode, NO_ERROR);
    ASSERT_TRUE(WinAssociateHelpInstance(help_, frame_));
    Pump();
  }

  // The help instance is destroyed before its frame. The last test sets help_ to NULLHANDLE after
  // destroying it itself, so its instance is not destroyed twice here.
  void TearDown() override {
    WinDestroyHelpInstance(help_);
    WinDestroyWindow(frame_);
    Pump();
  }

  // Fills in a complete HELPINIT whose table is given by resource id rather than by pointer. A
  // test that needs a different block copies this one and changes a single field.
  static HELPINIT Init(PCSZ library, USHORT table = kTable) {
    HELPINIT init{};
    init.cb = sizeof init;
    init.phtHelpTable = PHELPTABLEFROMID(table);
    init.pszHelpWindowTitle = "Help for the test";
    init.pszHelpLibraryName = library;
    return init;
  }

  // Dispatches whatever is queued for every window, stopping after 1000 messages so a message that
  // keeps reposting itself cannot hang the test.
  static void Pump() {
    QMSG qmsg{};
    for (int i = 0; i < 1000 && WinPeekMsg(hab_, &qmsg, NULLHANDLE, 0, 0, PM_REMOVE); ++i) WinDispatchMsg(hab_, &qmsg);
  }

  // F1 as the user types it, on the window's own widget.
  static void PressF1(HWND hwnd) {
    // Sends the press and release to the window's widget synchronously, as a real key would
    // arrive. The Pump then delivers the help requests the key posted.
    const Window* w = WindowFromHandle(hwnd);
    ASSERT_TRUE(w != nullptr && w->widget);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_F1, Qt::NoModifier);
    QApplication::sendEvent(w->widget, &press);
    QApplication::sendEvent(w->widget, &release);
    Pump();
  }

  // The client owns the dialog, which gives dialog 70 an owner chain leading to the frame. Module
  // NULLHANDLE selects the registered templates.
  HWND ShowDialog(ULONG id) {
    const HWND dlg = WinLoadDlg(HWND_DESKTOP, client_, nullptr, NULLHANDLE, id, nullptr);
    WinShowWindow(dlg, TRUE);
    return dlg;
  }

  HelpView View() const { return HelpQueryView(help_); }

  template <typename T>
  T* Find(const char* name) {
    // Looks up a child of the help window by object name. It returns null when the instance has no
    // window.
    QWidget* w = HelpWindowWidget(help_);
    return w != nullptr ? w->findChild<T*>(QString::fromLatin1(name)) : nullptr;
  }

  static inline HAB hab_ = NULLHANDLE;
  static inline fs::path dir_;
  static inline std::string library_;
  HWND frame_ = NULLHANDLE, client_ = NULLHANDLE, help_ = NULLHANDLE;
};

// Each case expects no instance, with the reason in ulReturnCode. "table not in resource form"
// passes a real pointer to an int instead of a table. "not beside the program" uses a bare name,
// so the library search runs and finds nothing.
TEST_F(HelpManagerTest, InstanceIsNotMadeWithoutItsTableAndLibrary) {
  int notAResource = 0;
  const std::string damaged = (dir_ / "damaged.hlp").string();
  const struct {
    const char* what;
    HELPINIT init;
    ULONG rc;
  } cases[] = {
      {"block too short",
       [] {
         HELPINIT i = Init(library_.c_str());
         i.cb = 40;
         return i;
       }(),
       HMERR_INVALID_INIT},
      {"table not in resource form",
       [&] {
         HELPINIT i = Init(library_.c_str());
         i.phtHelpTable = reinterpret_cast<PHELPTABLE>(&notAResource);
         return i;
       }(),
       HMERR_LOAD_HELPTABLE},
      {"table not registered", Init(library_.c_str(), 99), HMERR_LOAD_HELPTABLE},
      {"table damaged", Init(library_.c_str(), kDamagedTable), HMERR_LOAD_HELPTABLE},
      {"no library name", Init(nullptr), HMERR_OPEN_LIB_FILE},
      {"library missing", Init("/nonexistent/test.hlp"), HMERR_OPEN_LIB_FILE},
      {"library not beside the program", Init("no-such-library-anywhere.hlp"), HMERR_OPEN_LIB_FILE},
      {"library damaged", Init(damaged.c_str()), HMERR_INVALID_LIB_FILE},
  };
  // Each case is copied because WinCreateHelpInstance writes ulReturnCode back into the block, and
  // the array is const.
  for (auto c : cases) {
    EXPECT_EQ(WinCreateHelpInstance(hab_, &c.init), NULLHANDLE) << c.what;
    EXPECT_EQ(c.init.ulReturnCode, c.rc) << c.what;
  }
  // A null block gives no instance, and there is no return code to check.
  EXPECT_EQ(WinCreateHelpInstance(hab_, nullptr), NULLHANDLE);
  // A block of 44 bytes, its size with 32-bit pointers, is enough.
  HELPINIT shortest = Init(library_.c_str());
  // 44 bytes is accepted while 40 was refused, so the size check sits between these two values.
  shortest.cb = 44;
  const HWND h = WinCreateHelpInstance(hab_, &shortest);
  EXPECT_NE(h, NULLHANDLE);
  WinDestroyHelpInstance(h);
}

// The requests run in sequence without being dismissed, and each one replaces the page.
// HM_DISPLAY_HELP with 0 shows Using Help. HM_EXT_HELP shows the frame's extended panel 100.
// HM_KEYS_HELP asks the client, which answers 600.
TEST_F(HelpManagerTest, RequestsShowTheirPages) {
  keysPanel = 600;
  const struct {
    ULONG msg;
    USHORT mp1;
    Page page;
    USHORT panel;
  } cases[] = {
      {HM_DISPLAY_HELP, 510, Page::Panel, 510}, {HM_DISPLAY_HELP, 0, Page::UsingHelp, 0},
      {HM_EXT_HELP, 0, Page::Panel, 100},       {HM_HELP_INDEX, 0, Page::Index, 0},
      {HM_HELP_CONTENTS, 0, Page::Contents, 0}, {HM_KEYS_HELP, 0, Page::Panel, 600},
  };
  for (const auto& c : cases) {
    // A handled request returns 0.
    EXPECT_EQ(WinSendMsg(help_, c.msg, MPFROMSHORT(c.mp1), MPFROMSHORT(HM_RESOURCEID)), nullptr);
    const HelpView v = View();
    EXPECT_TRUE(v.visible) << std::hex << c.msg;
    EXPECT_EQ(v.page, c.page) << std::hex << c.msg;
    EXPECT_EQ(v.panel, c.panel) << std::hex << c.msg;
    EXPECT_EQ(v.windowTitle, "Help for the test");
  }
  EXPECT_EQ(keysQueries, 1) << "keys help asks the application window once";
  EXPECT_TRUE(errors.empty());

  WinSendMsg(help_, HM_DISMISS_WINDOW, MPVOID, MPVOID);
  EXPECT_FALSE(View().visible);
}

TEST_F(HelpManagerTest, PagesShowTheLibrary) {
  WinSendMsg(help_, HM_HELP_INDEX, MPVOID, MPVOID);
  // The index lists titles and index terms together. Each term's position must rise in
  // alphabetical order, so "Zebra", an index term only, comes after "Sixty".
  const std::string index = View().text;
  // Titles and index terms, in alphabetical order.
  std::vector<size_t> at;
  for (const char* term : {"Entry", "Fifty", "Item ten", "Links", "Main", "Sixty", "Zebra"}) {
    at.push_back(index.find(term));
    EXPECT_NE(at.back(), std::string::npos) << term;
  }
  EXPECT_TRUE(std::is_sorted(at.begin(), at.end())) << index;

  WinSendMsg(help_, HM_HELP_CONTENTS, MPVOID, MPVOID);
  const std::string contents = View().text;
  EXPECT_LT(contents.find("Main"), contents.find("Entry")) << "the contents keep the library's order";

  // Link text appears without brackets or targets. A link to a missing panel still shows its text.
  WinSendMsg(help_, HM_DISPLAY_HELP, MPFROMSHORT(700), MPVOID);
  EXPECT_NE(View().text.find("Go to ten or nowhere."), std::string::npos) << View().text;
  WinSendMsg(help_, HM_DISPLAY_HELP, MPVOID, MPVOID);
  EXPECT_NE(View().text.find("Using help"), std::string::npos);
}

// For each failure, the code is both the result of WinSendMsg and the single HM_ERROR the client
// receives. An mp2 of 1 is refused as an invalid query. Keys help fails because SetUp leaves
// keysPanel at 0.
TEST_F(HelpManagerTest, FailuresReachTheApplicationWindow) {
  const struct {
    ULONG msg;
    USHORT mp1;
    USHORT mp2;
    ULONG code;
  } cases[] = {
      {HM_DISPLAY_HELP, 999, HM_RESOURCEID, HMERR_HELPITEM_NOT_FOUND},
      {HM_DISPLAY_HELP, 100, 1, HMERR_INVALID_QUERY},
      {HM_KEYS_HELP, 0, 0, HMERR_NO_KEYS_HELP},  // the application has no keys-help panel
  };
  for (const auto& c : cases) {
    errors.clear();
    EXPECT_EQ(LONGFROMMR(WinSendMsg(help_, c.msg, MPFROMSHORT(c.mp1), MPFROMSHORT(c.mp2))), c.code);
    EXPECT_EQ(errors, std::vector<ULONG>{c.code});
    EXPECT_FALSE(View().visible) << "nothing is shown for a failed request";
  }
}

TEST_F(HelpManagerTest, F1FindsThePanelOfTheFocusedControl) {
  const struct {
    ULONG dialog;  // 0: the main window
    USHORT focus;  // control of the dialog
    USHORT panel;  // 0: an error
    ULONG error;
  } cases[] = {
      {0, 0, 100, 0},                                // the client is not listed: the frame's extended help
      {50, 51, 510, 0},                              // a listed control
      {50, 52, 500, 0},                              // an unlisted one: the dialog's extended help
      {50, DID_OK, 0, HMERR_HELPITEM_NOT_FOUND},     // listed, but the library lacks panel 1
      {60, DID_OK, 0, HMERR_HELPSUBITEM_NOT_FOUND},  // the dialog's subtable is missing
      {70, DID_OK, 100, 0},                          // no entry: helped through its owner
  };
  // Each case dismisses the window first, so a page left visible by the previous case cannot
  // satisfy the visibility check. A failure must show nothing and report exactly one error.
  for (const auto& c : cases) {
    errors.clear();
    WinSendMsg(help_, HM_DISMISS_WINDOW, MPVOID, MPVOID);
    const HWND dlg = c.dialog != 0 ? ShowDialog(c.dialog) : NULLHANDLE;
    const HWND focus = dlg != NULLHANDLE ? WinWindowFromID(dlg, c.focus) : client_;
    WinSetFocus(HWND_DESKTOP, focus);
    PressF1(focus);
    const HelpView v = View();
    if (c.panel != 0) {
      EXPECT_TRUE(v.visible) << c.dialog << "/" << c.focus;
      EXPECT_EQ(v.panel, c.panel) << c.dialog << "/" << c.focus;
      EXPECT_TRUE(errors.empty()) << c.dialog << "/" << c.focus;
    } else {
      EXPECT_FALSE(v.visible) << c.dialog << "/" << c.focus;
      EXPECT_EQ(errors, std::vector<ULONG>{c.error}) << c.dialog << "/" << c.focus;
    }
    // The dialog is destroyed and its messages drained before the next case creates another.
    if (dlg != NULLHANDLE) WinDestroyWindow(dlg);
    Pump();
  }
}

// Clicking the Help button does not move the focus away from entry 51. The help shown is therefore
// for the entry, panel 510, not the dialog's extended panel 500.
TEST_F(HelpManagerTest, HelpButtonHelpsWithTheControlThatKeepsTheFocus) {
  const HWND dlg = ShowDialog(50);
  const HWND entry = WinWindowFromID(dlg, 51);
  WinSetFocus(HWND_DESKTOP, entry);
  WinSendDlgItemMsg(dlg, 53, BM_CLICK, MPVOID, MPVOID);
  Pump();
  EXPECT_EQ(View().panel, 510);
  EXPECT_TRUE(View().visible);
  WinDestroyWindow(dlg);
}

TEST_F(HelpManagerTest, F1OnAMenuItemShowsThatItemsPanel) {
  const struct {
    int position;  // of the highlighted item, the separator counted
    USHORT panel;
  } cases[] = {{0, 110}, {2, 100}, {3, 100}};  // Ten is listed; Eleven's panel is 0; Twelve is not listed
  // A fresh popup is loaded for every case. The item is made active by its position among the
  // menu's actions, and F1 goes to the menu widget itself.
  for (const auto& c : cases) {
    WinSendMsg(help_, HM_DISMISS_WINDOW, MPVOID, MPVOID);
    const HWND menu = WinLoadMenu(client_, NULLHANDLE, kMenu);
    ASSERT_NE(menu, NULLHANDLE);
    ASSERT_TRUE(WinPopupMenu(client_, client_, menu, 10, 10, 0, PU_KEYBOARD));
    auto* qmenu = dynamic_cast<QMenu*>(WindowFromHandle(menu)->widget.data());
    ASSERT_NE(qmenu, nullptr);
    qmenu->setActiveAction(qmenu->actions().at(c.position));
    QKeyEvent press(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
    QApplication::sendEvent(qmenu, &press);
    Pump();
    EXPECT_FALSE(qmenu->isVisible()) << "the menu closes for the help";
    EXPECT_TRUE(View().visible) << c.position;
    EXPECT_EQ(View().panel, c.panel) << c.position;
    Pump();
  }
  EXPECT_TRUE(errors.empty());
}

// Anchors are emitted as help:<panel> URLs. The first page has nothing to go back to. After 700 to
// 110, back and forward, the final back returns to 700 and leaves forward available.
TEST_F(HelpManagerTest, LinksBackAndForward) {
  WinSendMsg(help_, HM_DISPLAY_HELP, MPFROMSHORT(700), MPVOID);
  auto* page = Find<QTextBrowser>("page");
  auto* back = Find<QPushButton>("back");
  auto* forward = Find<QPushButton>("forward");
  ASSERT_TRUE(page && back && forward);
  EXPECT_FALSE(back->isEnabled());

  emit page->anchorClicked(QUrl(QStringLiteral("help:110")));
  Pump();
  EXPECT_EQ(View().panel, 110);
  EXPECT_TRUE(back->isEnabled());
  back->click();
  EXPECT_EQ(View().panel, 700);
  EXPECT_TRUE(forward->isEnabled());
  forward->click();
  EXPECT_EQ(View().panel, 110);
  back->click();

  // A link to a panel the library lacks is reported like any missing panel; the page stays.
  emit page->anchorClicked(QUrl(QStringLiteral("help:999")));
  Pump();
  EXPECT_EQ(errors, std::vector<ULONG>{HMERR_HELPITEM_NOT_FOUND});
  EXPECT_EQ(View().panel, 700);
  EXPECT_TRUE(forward->isEnabled()) << "a failed link does not cut the way forward";

  // The Index and Using Help pages enter the history as panels do, so Back from Using Help returns
  // to the Index.
  Find<QPushButton>("index")->click();
  EXPECT_EQ(View().page, Page::Index);
  Find<QPushButton>("usingHelp")->click();
  EXPECT_EQ(View().page, Page::UsingHelp);
  back->click();
  EXPECT_EQ(View().page, Page::Index);
}

// 0x7FFF0000 is not a live window, and client_ is not a help instance, so both associations fail.
// Associating NULLHANDLE unbinds the frame: afterwards F1 shows nothing and raises no error.
TEST_F(HelpManagerTest, NoHelpWithoutAnInstance) {
  EXPECT_EQ(WinQueryHelpInstance(client_), help_);
  EXPECT_FALSE(WinAssociateHelpInstance(help_, HWND{0x7FFF0000}));
  EXPECT_FALSE(WinAssociateHelpInstance(client_, frame_)) << "a window that is no help instance";

  ASSERT_TRUE(WinAssociateHelpInstance(help_, NULLHANDLE));
  EXPECT_EQ(WinQueryHelpInstance(client_), NULLHANDLE);
  PressF1(client_);
  EXPECT_FALSE(View().visible);
  EXPECT_TRUE(errors.empty());

  // A second destroy fails. Messages to the dead handle or to NULLHANDLE return 0, and the
  // instance no longer has a widget. help_ is cleared so TearDown does not destroy it again.
  ASSERT_TRUE(WinDestroyHelpInstance(help_));
  EXPECT_FALSE(WinDestroyHelpInstance(help_));
  EXPECT_EQ(WinSendMsg(help_, HM_EXT_HELP, MPVOID, MPVOID), nullptr);
  EXPECT_EQ(WinSendMsg(NULLHANDLE, HM_EXT_HELP, MPVOID, MPVOID), nullptr);
  EXPECT_EQ(HelpWindowWidget(help_), nullptr);
  help_ = NULLHANDLE;
}

}  // namespace
