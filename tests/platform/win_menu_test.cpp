// Menus: templates become menu windows, attributes reach nested items when submenus are included,
// choices arrive as WM_COMMAND, WM_INITMENU comes before a menu opens, and pop-ups go away once
// dismissed; a conditional cascade runs its default item.
#include <QAction>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>

#include "win_fixture.h"

using namespace wintest;

namespace {

// kBar names both the bar's menu template and its accelerator table, because WinCreateStdWindow
// loads both by the one id.
constexpr USHORT kBar = 61, kPopup = 62;
// Each item gives its nesting level, id, style, attributes and text. The ASCII and EBCDIC submenus
// and the separator share the id 65535, so those submenus are reached through their parent, not by
// id from the bar.
const MENUTEMPLATEITEM kBarItems[] = {
    {1, 9000, MIS_SUBMENU | MIS_TEXT, 0, "~File"},    {2, 9001, MIS_TEXT, 0, "~Open ...\tCtrl+O"},
    {2, 9002, MIS_TEXT, MIA_DISABLED, "~Pick ..."},   {2, 65535, MIS_SEPARATOR, MIA_DISABLED, nullptr},
    {1, 9200, MIS_SUBMENU | MIS_TEXT, 0, "~Options"}, {2, 9205, MIS_SUBMENU | MIS_TEXT, 0, "Code~Page"},
    {3, 65535, MIS_SUBMENU | MIS_TEXT, 0, "~ASCII"},  {4, 437, MIS_TEXT, 0, "437: ~US"},
    {4, 850, MIS_TEXT, 0, "850: ~Multilingual"},      {3, 65535, MIS_SUBMENU | MIS_TEXT, 0, "~EBCDIC"},
    {4, 37, MIS_TEXT, 0, "037: ~US & Canada"},
};
// The pop-up has an Open submenu with two items and one plain item; its own ids repeat some of the
// bar's.
const MENUTEMPLATEITEM kPopupItems[] = {
    {1, 9000, MIS_SUBMENU | MIS_TEXT, 0, "~Open"},
    {2, 9001, MIS_TEXT, 0, "~File ..."},
    {2, 9002, MIS_TEXT, 0, "~Pick ..."},
    {1, 9101, MIS_TEXT, 0, "~Search ..."},
};
// Ctrl+o stands for Open, F8 for Pick, which the template disables, and F9 for item 437, which
// lies four levels down.
const ACCEL kAccels[] = {{AF_CHAR | AF_CONTROL, 'o', 9001}, {AF_VIRTUALKEY, VK_F8, 9002}, {AF_VIRTUALKEY, VK_F9, 437}};
const RESOURCE kResources[] = {{RT_MENU, kBar, kBarItems, std::size(kBarItems)},
                               {RT_MENU, kPopup, kPopupItems, std::size(kPopupItems)},
                               {RT_ACCELTABLE, kBar, kAccels, std::size(kAccels)}};

class MenuTest : public WindowTest {
 protected:
  // The fixture's frame has no FCF_ACCELTABLE, so keys here give no commands. The accelerator test
  // builds its own frame.
  void SetUp() override {
    WindowTest::SetUp();
    ASSERT_TRUE(WinRegisterResources(NULLHANDLE, kResources, std::size(kResources)));
    ULONG flags = FCF_TITLEBAR | FCF_MENU;
    frame = WinCreateStdWindow(HWND_DESKTOP, 0, &flags, kRecordingClass, nullptr, 0, NULLHANDLE, kBar, &client);
    ASSERT_NE(frame, NULLHANDLE);
    WinSetWindowPos(frame, HWND_TOP, 50, 50, 400, 300, SWP_MOVE | SWP_SIZE | SWP_SHOW);
    menu = WinWindowFromID(frame, FID_MENU);
    ASSERT_NE(menu, NULLHANDLE);
    Pump();
    Log().clear();
  }

  // The id goes in the low word and the search-submenus flag in the high word. If the item is not
  // found, the test fails and a zeroed MENUITEM is returned.
  static MENUITEM Query(HWND m, USHORT id, bool submenus) {
    MENUITEM mi{};
    EXPECT_TRUE(LONGFROMMR(WinSendMsg(m, MM_QUERYITEM, MPFROM2SHORT(id, submenus), &mi)));
    return mi;
  }
  // Always searches submenus and passes a mask with every bit set, so the result is all of the
  // item's attributes; the tests read 0 for an unknown id.
  static USHORT Attr(HWND m, USHORT id) {
    return SHORT1FROMMR(WinSendMsg(m, MM_QUERYITEMATTR, MPFROM2SHORT(id, TRUE), MPFROMSHORT(0xFFFF)));
  }
  // Finds a Qt action by its displayed text and returns nullptr when none matches. The callers
  // that dereference the result rely on the item existing.
  static QAction* ActionOf(HWND m, const QString& text) {
    for (QAction* a : WindowFromHandle(m)->widget->actions())
      if (a->text() == text) return a;
    return nullptr;
  }
  // The result is nullptr if the handle's widget is not a QMenu.
  static QMenu* MenuWidget(HWND m) { return dynamic_cast<QMenu*>(WindowFromHandle(m)->widget.data()); }

  HWND frame = NULLHANDLE, client = NULLHANDLE, menu = NULLHANDLE;
};

TEST_F(MenuTest, TemplatesBecomeMenuWindowsWithQtTexts) {
  EXPECT_NE(dynamic_cast<QMenuBar*>(WindowFromHandle(menu)->widget.data()), nullptr);
  const MENUITEM file = Query(menu, 9000, false);
  EXPECT_EQ(file.iPosition, 0);
  EXPECT_EQ(file.afStyle, MIS_SUBMENU | MIS_TEXT);
  ASSERT_NE(file.hwndSubMenu, NULLHANDLE);
  // Pick is found only because submenus are searched, and its position counts within File.
  const MENUITEM pick = Query(menu, 9002, true);
  EXPECT_EQ(pick.iPosition, 1);
  EXPECT_EQ(pick.afAttribute, MIA_DISABLED);
  // File holds three items, the separator included.
  EXPECT_EQ(LONGFROMMR(WinSendMsg(file.hwndSubMenu, MM_QUERYITEMCOUNT, MPVOID, MPVOID)), 3u);

  // "~" marks the mnemonic, "&" stays an ampersand, the tab keeps the key hint.
  EXPECT_NE(ActionOf(file.hwndSubMenu, "&Open ...\tCtrl+O"), nullptr);
  const HWND ebcdic = Query(menu, 37, true).hwndSubMenu;
  // 37 is a leaf item, so it has no submenu handle.
  EXPECT_EQ(ebcdic, NULLHANDLE);
  MENUITEM cp{};
  WinSendMsg(menu, MM_QUERYITEM, MPFROM2SHORT(9205, TRUE), &cp);
  // Inside Code Page, the first item with id 65535 is the ASCII submenu.
  const HWND ascii = Query(cp.hwndSubMenu, 65535, false).hwndSubMenu;
  EXPECT_NE(ActionOf(ascii, "850: &Multilingual"), nullptr);
  char text[32];
  // The returned length is that of the template text, which keeps its tilde: 17 characters, unlike
  // the Qt text with "&".
  EXPECT_EQ(LONGFROMMR(WinSendMsg(menu, MM_QUERYITEMTEXT, MPFROM2SHORT(37, sizeof text), text)), 17u);
  EXPECT_STREQ(text, "037: ~US & Canada");
}

TEST_F(MenuTest, AttributesWithSubmenusIncludedReachNestedItems) {
  struct Case {
    USHORT id;
    bool submenus;
    USHORT mask, value;
    bool found;
    USHORT after;
  };
  // The cases run in order and their effects add up: 850 is checked and then unchecked, and Pick
  // is enabled and then disabled with its check cleared. Searching only the bar does not find 437,
  // and an unknown id finds nothing.
  const Case cases[] = {
      {850, true, MIA_CHECKED, MIA_CHECKED, true, MIA_CHECKED},  // four levels down
      {37, true, MIA_CHECKED, MIA_CHECKED, true, MIA_CHECKED},
      {850, true, MIA_CHECKED, 0, true, 0},
      {9002, true, MIA_DISABLED, 0, true, 0},
      {9002, true, MIA_DISABLED | MIA_CHECKED, MIA_DISABLED, true, MIA_DISABLED},
      {437, false, MIA_CHECKED, MIA_CHECKED, false, 0},  // not on the bar itself
      {4242, true, MIA_CHECKED, MIA_CHECKED, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(
        LONGFROMMR(WinSendMsg(menu, MM_SETITEMATTR, MPFROM2SHORT(c.id, c.submenus), MPFROM2SHORT(c.mask, c.value))),
        c.found ? 1u : 0u);
    // Attr searches submenus in every case, so 437 reads back 0 after the failed set.
    EXPECT_EQ(Attr(menu, c.id), c.after);
  }
  // What the menus show follows the attributes.
  MENUITEM cp{};
  WinSendMsg(menu, MM_QUERYITEM, MPFROM2SHORT(9205, TRUE), &cp);
  const HWND ascii = Query(cp.hwndSubMenu, 65535, false).hwndSubMenu;
  // Only 437 is checked here; 850 shows unchecked because of the earlier case that cleared it.
  WinSendMsg(menu, MM_SETITEMATTR, MPFROM2SHORT(437, TRUE), MPFROM2SHORT(MIA_CHECKED, MIA_CHECKED));
  EXPECT_TRUE(ActionOf(ascii, "437: &US")->isChecked());
  EXPECT_FALSE(ActionOf(ascii, "850: &Multilingual")->isChecked());
  const HWND file = Query(menu, 9000, false).hwndSubMenu;
  // Pick is disabled because the last case that touched it set MIA_DISABLED.
  EXPECT_FALSE(ActionOf(file, "&Pick ...")->isEnabled());
}

TEST_F(MenuTest, ChoicesArriveAsCommandsAndTheMenuKeepsItsOwnState) {
  const HWND file = Query(menu, 9000, false).hwndSubMenu;
  QAction* open = ActionOf(file, "&Open ...\tCtrl+O");
  // Triggering the action sends WM_COMMAND to the client with CMDSRC_MENU and TRUE in the high
  // word.
  open->trigger();
  Pump();
  ExpectSequence({{WM_COMMAND, 9001u, LONGFROMMP(MPFROM2SHORT(CMDSRC_MENU, TRUE)), client}}, {WM_COMMAND});
  // Qt would toggle a checkable action by itself; the attribute decides.
  WinSendMsg(menu, MM_SETITEMATTR, MPFROM2SHORT(9001, TRUE), MPFROM2SHORT(MIA_CHECKED, MIA_CHECKED));
  // With MIA_CHECKED set, triggering again leaves the action checked, so Qt's own toggle does not
  // win.
  open->trigger();
  EXPECT_TRUE(open->isChecked());
  EXPECT_EQ(Attr(menu, 9001), MIA_CHECKED);
}

// An accelerator stands for its menu item: while the item is disabled the key does nothing at all.
TEST_F(MenuTest, AnAcceleratorOfADisabledItemDoesNothing) {
  // A second frame, this time with FCF_ACCELTABLE, is built so its keys go through the table
  // registered under kBar.
  ULONG flags = FCF_TITLEBAR | FCF_MENU | FCF_ACCELTABLE;
  HWND accelClient = NULLHANDLE;
  const HWND accelFrame =
      WinCreateStdWindow(HWND_DESKTOP, 0, &flags, kRecordingClass, nullptr, 0, NULLHANDLE, kBar, &accelClient);
  ASSERT_NE(accelFrame, NULLHANDLE);
  WinSetWindowPos(accelFrame, HWND_TOP, 60, 60, 400, 300, SWP_MOVE | SWP_SIZE | SWP_SHOW);
  const HWND bar = WinWindowFromID(accelFrame, FID_MENU);
  auto press = [&](int key, Qt::KeyboardModifiers mods, const char* text) {
    Log().clear();
    QKeyEvent ev(QEvent::KeyPress, key, mods, QString::fromLatin1(text));
    QApplication::sendEvent(WindowFromHandle(accelClient)->widget, &ev);
    Pump();
  };
  const ULONG fromAccel = LONGFROMMP(MPFROM2SHORT(CMDSRC_ACCELERATOR, FALSE));
  struct Case {
    const char* name;
    USHORT disable;  // the item disabled before the key, 0 for none
    int key;
    Qt::KeyboardModifiers mods;
    const char* text;
    std::vector<Expect> expect;
  };
  // The disables add up over the loop on the same frame: Open stays disabled after its case, and
  // F9 meets 437 disabled.
  const Case cases[] = {
      {"F8 on the disabled Pick", 0, Qt::Key_F8, Qt::NoModifier, "", {}},
      {"Ctrl+O on the enabled Open", 0, Qt::Key_O, Qt::ControlModifier, "\x0f", {{WM_COMMAND, 9001u, fromAccel}}},
      {"Ctrl+O, Open disabled", 9001, Qt::Key_O, Qt::ControlModifier, "\x0f", {}},
      {"F9, a nested item disabled", 437, Qt::Key_F9, Qt::NoModifier, "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.disable != 0)
      WinSendMsg(bar, MM_SETITEMATTR, MPFROM2SHORT(c.disable, TRUE), MPFROM2SHORT(MIA_DISABLED, MIA_DISABLED));
    press(c.key, c.mods, c.text);
    ExpectSequence(c.expect, {WM_COMMAND, WM_CHAR});
  }
  // The owner sets an item's state as its menu would open, and the key follows that state.
  CurrentHandler() = [&](HWND, ULONG msg, MPARAM mp1, MPARAM) -> std::optional<MRESULT> {
    // The handler enables Pick when WM_INITMENU for File arrives. F8 then gives WM_INITMENU first
    // and the command after, so the key follows the state the owner set.
    if (msg == WM_INITMENU && SHORT1FROMMP(mp1) == 9000)
      WinSendMsg(bar, MM_SETITEMATTR, MPFROM2SHORT(9002, TRUE), MPFROM2SHORT(MIA_DISABLED, 0));
    return std::nullopt;
  };
  press(Qt::Key_F8, Qt::NoModifier, "");
  ExpectSequence({{WM_INITMENU, 9000u}, {WM_COMMAND, 9002u, fromAccel}}, {WM_INITMENU, WM_COMMAND, WM_CHAR});
  // The handler is reset and the extra frame destroyed here, since the fixture only clears the
  // handler and does not know this frame.
  CurrentHandler() = nullptr;
  WinDestroyWindow(accelFrame);
}

TEST_F(MenuTest, TheOwnerSetsItemsUpBeforeAMenuOpens) {
  const HWND file = Query(menu, 9000, false).hwndSubMenu;
  // Disables Open on any WM_INITMENU, before the menu shows its items.
  CurrentHandler() = [&](HWND, ULONG msg, MPARAM, MPARAM) -> std::optional<MRESULT> {
    if (msg == WM_INITMENU)
      WinSendMsg(menu, MM_SETITEMATTR, MPFROM2SHORT(9001, TRUE), MPFROM2SHORT(MIA_DISABLED, MIA_DISABLED));
    return std::nullopt;
  };
  QMenu* m = MenuWidget(file);
  m->popup(QPoint(100, 100));
  // No Pump comes before this check, so WM_INITMENU arrived while popup ran, naming File's id and
  // its handle.
  ExpectSequence({{WM_INITMENU, 9000u, file.number(), client}}, {WM_INITMENU});
  EXPECT_FALSE(ActionOf(file, "&Open ...\tCtrl+O")->isEnabled());
  m->hide();
}

TEST_F(MenuTest, APopupMenuIsDestroyedOnceDismissed) {
  // A loaded pop-up starts hidden.
  const HWND popup = WinLoadMenu(client, NULLHANDLE, kPopup);
  ASSERT_NE(popup, NULLHANDLE);
  EXPECT_FALSE(MenuWidget(popup)->isVisible());
  const HWND sub = Query(popup, 9000, false).hwndSubMenu;
  ASSERT_TRUE(WinPopupMenu(client, client, popup, 10, 20, 0, 0x02C6));
  EXPECT_TRUE(MenuWidget(popup)->isVisible());
  // The pop-up's WM_INITMENU names the resource id kPopup.
  ExpectSequence({{WM_INITMENU, kPopup, popup.number(), client}}, {WM_INITMENU});
  MenuWidget(popup)->hide();
  Pump();
  // Hiding and dispatching destroys the pop-up along with its submenu.
  EXPECT_FALSE(WinIsWindow(hab, popup));
  EXPECT_FALSE(WinIsWindow(hab, sub));
}

TEST_F(MenuTest, AConditionalCascadeRunsItsDefaultItem) {
  const HWND popup = WinLoadMenu(client, NULLHANDLE, kPopup);
  const HWND sub = Query(popup, 9000, false).hwndSubMenu;
  // Adds MS_CONDITIONALCASCADE to the submenu's existing style bits.
  WinSetWindowULong(sub, QWL_STYLE, WinQueryWindowULong(sub, QWL_STYLE) | MS_CONDITIONALCASCADE);
  WinSendMsg(sub, MM_SETDEFAULTITEMID, MPFROMSHORT(9002), MPVOID);
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(sub, MM_QUERYDEFAULTITEMID, MPVOID, MPVOID)), 9002);
  ASSERT_TRUE(WinPopupMenu(client, client, popup, 10, 20, 0, 0x02C6));
  QMenu* m = MenuWidget(popup);
  // A click on the item itself, away from its arrow.
  const QRect item = m->actionGeometry(MenuWidget(sub)->menuAction());
  // The point lies 5 pixels inside the item's left edge, and only a release is sent.
  const QPointF at(item.left() + 5, item.center().y());
  QMouseEvent release(QEvent::MouseButtonRelease, at, m->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(m, &release);
  Pump();
  // The click runs the default item 9002 as a menu command to the client.
  ExpectSequence({{WM_COMMAND, 9002u, LONGFROMMP(MPFROM2SHORT(CMDSRC_MENU, TRUE)), client}}, {WM_COMMAND});
  EXPECT_FALSE(WinIsWindow(hab, popup)) << "the pop-up closed and went away";
}

}  // namespace
