// Windows and frames: creation order and visibility, frame controls, positions in bottom-left
// desktop coordinates, the restore rectangle, window words, texts, subclassing and strings.
#include <QApplication>
#include <QWidget>

#include "win_fixture.h"

using namespace wintest;

namespace {

using WindowCallTest = WindowTest;

// What the client sees of its frame while WM_CREATE runs inside WinCreateStdWindow.
struct CreateView {
  // parentVisible starts TRUE, so a handler that never ran cannot pass the check that the frame
  // was hidden; ran is checked as well.
  bool ran = false;
  HWND parent = NULLHANDLE;
  BOOL parentVisible = TRUE;
  // Frame controls looked up by id from inside the client's WM_CREATE; non-null handles mean they
  // exist before the client's creation finishes.
  HWND menu = NULLHANDLE, vert = NULLHANDLE, horz = NULLHANDLE;
};

TEST_F(WindowCallTest, StdWindowRunsClientCreateInsideAndStaysHidden) {
  // One menu item registered as menu 41 of the null module; FCF_MENU with id 41 in
  // WinCreateStdWindow loads it, so FID_MENU is a real window.
  static const MENUTEMPLATEITEM menu[] = {{1, 10, MIS_TEXT, 0, "~Go"}};
  static const RESOURCE res[] = {{RT_MENU, 41, menu, 1}};
  ASSERT_TRUE(WinRegisterResources(NULLHANDLE, res, 1));
  // The flag combination is checked against the literal given below, so the call can pass flags as
  // that number.
  EXPECT_EQ(FCF_TITLEBAR | FCF_SYSMENU | FCF_MENU | FCF_SIZEBORDER | FCF_MINBUTTON | FCF_MAXBUTTON | FCF_VERTSCROLL |
                FCF_HORZSCROLL | FCF_SHELLPOSITION | FCF_TASKLIST | FCF_ICON | FCF_ACCELTABLE,
            0x0000CCFFu);

  CreateView view;
  // Only WM_CREATE is answered here; other messages return nullopt and go their usual way.
  CurrentHandler() = [&](HWND h, ULONG msg, MPARAM, MPARAM) -> std::optional<MRESULT> {
    if (msg != WM_CREATE) return std::nullopt;
    view.ran = true;
    view.parent = WinQueryWindow(h, QW_PARENT);
    view.parentVisible = WinIsWindowVisible(view.parent);
    view.menu = WinWindowFromID(view.parent, FID_MENU);
    view.vert = WinWindowFromID(view.parent, FID_VERTSCROLL);
    view.horz = WinWindowFromID(view.parent, FID_HORZSCROLL);
    return MRESULT(nullptr);
  };
  ULONG flags = 0x0000CCFF;
  HWND client = NULLHANDLE;
  const HWND frame = WinCreateStdWindow(HWND_DESKTOP, 0, &flags, kRecordingClass, "Title", 0, NULLHANDLE, 41, &client);
  ASSERT_NE(frame, NULLHANDLE);
  EXPECT_TRUE(view.ran);
  EXPECT_EQ(view.parent, frame);
  // The frame is still hidden while its client is being created.
  EXPECT_FALSE(view.parentVisible);
  EXPECT_NE(view.menu, NULLHANDLE);
  EXPECT_NE(view.vert, NULLHANDLE);
  EXPECT_NE(view.horz, NULLHANDLE);
  EXPECT_EQ(WinWindowFromID(frame, FID_CLIENT), client);
  EXPECT_EQ(WinQueryWindow(client, QW_OWNER), frame);
  EXPECT_EQ(WinQueryWindowUShort(client, QWS_ID), FID_CLIENT);
  EXPECT_FALSE(WinIsWindowVisible(frame));
  // The platform's visibility and the Qt widget's must agree that the frame is hidden.
  EXPECT_FALSE(WindowFromHandle(frame)->widget->isVisible());

  // The client learns its size after its creation, before anything is shown.
  ExpectSequence({{WM_CREATE, sent}, {WM_SIZE, sent}}, {WM_CREATE, WM_SIZE});
  SWP swp;
  WinQueryWindowPos(client, &swp);
  EXPECT_GT(swp.cx, 0);
  EXPECT_GT(swp.cy, 0);

  char title[16];
  // The return counts the bytes copied without the terminator: 5 for "Title".
  EXPECT_EQ(WinQueryWindowText(frame, sizeof title, title), 5);
  EXPECT_STREQ(title, "Title");
  EXPECT_EQ(WindowFromHandle(frame)->widget->windowTitle(), QString("Title"));

  // Showing the frame shows its client with it.
  WinShowWindow(frame, TRUE);
  EXPECT_TRUE(WinIsWindowVisible(client));
}

// A window manager activates a frame as soon as it is mapped. The viewer shows its frame inside the
// client's WM_CREATE, and a big file's first paint waits in a nested message loop, so the
// activation can come while the client is still hidden: Qt then finds nothing to focus, and keys
// went nowhere until a click.
TEST_F(WindowCallTest, ClientShownAfterItsFrameWasActivatedGetsTheKeyboard) {
  CurrentHandler() = [&](HWND h, ULONG msg, MPARAM, MPARAM) -> std::optional<MRESULT> {
    if (msg != WM_CREATE) return std::nullopt;
    const HWND frame = WinQueryWindow(h, QW_PARENT);
    WinShowWindow(frame, TRUE);
    QWidget* top = WindowFromHandle(frame)->widget;
    top->activateWindow();
    // Activation arrives asynchronously, so events are processed for up to 50 rounds until the
    // frame is the active window.
    for (int i = 0; i < 50 && QApplication::activeWindow() != top; ++i) QApplication::processEvents();
    EXPECT_EQ(QApplication::activeWindow(), top);
    // The frame is active while its client is still hidden, the case under test.
    EXPECT_FALSE(WindowFromHandle(h)->widget->isVisible());
    return MRESULT(nullptr);
  };
  ULONG flags = FCF_TITLEBAR | FCF_SIZEBORDER | FCF_VERTSCROLL | FCF_HORZSCROLL;
  HWND client = NULLHANDLE;
  const HWND frame = WinCreateStdWindow(HWND_DESKTOP, 0, &flags, kRecordingClass, "Title", 0, NULLHANDLE, 0, &client);
  ASSERT_NE(frame, NULLHANDLE);
  // The pump finishes creation; the client must then be visible, hold Qt's focus, and have had
  // exactly one WM_SETFOCUS.
  Pump();
  EXPECT_TRUE(WindowFromHandle(client)->widget->isVisible());
  EXPECT_EQ(QApplication::focusWidget(), WindowFromHandle(client)->widget);
  EXPECT_EQ(CountLogged(client, WM_SETFOCUS), 1u);
  WinDestroyWindow(frame);
}

TEST_F(WindowCallTest, PositionsRoundTripInBottomLeftCoordinates) {
  const QRect screen = WindowDesktopRect();
  const HWND top = MakeTopWindow(200, 100);
  // x = 30 and y = 40 are measured from the bottom-left corner of the desktop.
  ASSERT_TRUE(WinSetWindowPos(top, HWND_TOP, 30, 40, 300, 200, SWP_MOVE | SWP_SIZE));
  SWP swp;
  ASSERT_TRUE(WinQueryWindowPos(top, &swp));
  EXPECT_EQ(swp.x, 30);
  EXPECT_EQ(swp.y, 40);
  EXPECT_EQ(swp.cx, 300);
  EXPECT_EQ(swp.cy, 200);
  // y counts up from the bottom of the screen to the bottom edge of the window.
  EXPECT_EQ(WindowFromHandle(top)->widget->frameGeometry().top(), screen.height() - 40 - 200);

  // Children are placed in the window's interior, inside its decorations.
  const int interior = WindowFromHandle(top)->widget->height();
  // The frame's outer height is the 200 that was set, decorations included, while interior is the
  // widget's own height inside them.
  EXPECT_EQ(WindowFromHandle(top)->widget->frameGeometry().height(), 200);
  struct Case {
    LONG x, y, cx, cy;
  };
  // Each case is checked in both systems; for {10, 20, 30, 40} the Qt top is interior - 20 - 40.
  for (const Case c : {Case{0, 0, 10, 10}, Case{10, 20, 30, 40}, Case{150, 90, 50, 10}}) {
    SCOPED_TRACE(c.y);
    const HWND child =
        WinCreateWindow(top, kRecordingClass, "", WS_VISIBLE, c.x, c.y, c.cx, c.cy, top, HWND_TOP, 2, nullptr, nullptr);
    ASSERT_TRUE(WinQueryWindowPos(child, &swp));
    EXPECT_EQ(swp.x, c.x);
    EXPECT_EQ(swp.y, c.y);
    EXPECT_EQ(swp.cx, c.cx);
    EXPECT_EQ(swp.cy, c.cy);
    EXPECT_EQ(WindowFromHandle(child)->widget->geometry(), QRect(c.x, interior - c.y - c.cy, c.cx, c.cy));
    // The parent grows: children keep their distance from its bottom edge.
    WinSetWindowPos(top, HWND_TOP, 0, 0, 300, 260, SWP_SIZE);
    // Growing from 200 to 260 adds 60 to the interior, so the Qt top moves down by 60 while the
    // bottom-based y stays c.y.
    EXPECT_EQ(WindowFromHandle(child)->widget->geometry().top(), interior + 60 - c.y - c.cy);
    WinQueryWindowPos(child, &swp);
    EXPECT_EQ(swp.y, c.y);
    // Set back to 200, so the next case starts from the same interior.
    WinSetWindowPos(top, HWND_TOP, 0, 0, 300, 200, SWP_SIZE);
    WinDestroyWindow(child);
  }
}

TEST_F(WindowCallTest, RestoreRectangleIsTheNormalGeometryWhileMaximized) {
  ULONG flags = FCF_TITLEBAR | FCF_SIZEBORDER | FCF_MAXBUTTON;
  HWND client = NULLHANDLE;
  const HWND frame = WinCreateStdWindow(HWND_DESKTOP, 0, &flags, kRecordingClass, nullptr, 0, NULLHANDLE, 0, &client);
  // Set while hidden, then maximized and shown: what a stored placement does at start.
  WinSetWindowUShort(frame, QWS_XRESTORE, 60);
  WinSetWindowUShort(frame, QWS_YRESTORE, 70);
  WinSetWindowUShort(frame, QWS_CXRESTORE, 320);
  WinSetWindowUShort(frame, QWS_CYRESTORE, 240);
  // The minimize position sits beside the restore words and must come through the maximize
  // untouched.
  WinSetWindowUShort(frame, QWS_XMINIMIZE, 5);
  // One call maximizes, shows and activates the frame.
  ASSERT_TRUE(WinSetWindowPos(frame, HWND_TOP, 0, 0, 0, 0, SWP_MAXIMIZE | SWP_SHOW | SWP_ACTIVATE));

  SWP swp;
  WinQueryWindowPos(frame, &swp);
  // Of the two state bits, only SWP_MAXIMIZE is set.
  EXPECT_EQ(swp.fl & (SWP_MINIMIZE | SWP_MAXIMIZE), SWP_MAXIMIZE);
  EXPECT_EQ(WinQueryWindowUShort(frame, QWS_XRESTORE), 60);
  EXPECT_EQ(WinQueryWindowUShort(frame, QWS_YRESTORE), 70);
  EXPECT_EQ(WinQueryWindowUShort(frame, QWS_CXRESTORE), 320);
  EXPECT_EQ(WinQueryWindowUShort(frame, QWS_CYRESTORE), 240);
  EXPECT_EQ(WinQueryWindowUShort(frame, QWS_XMINIMIZE), 5);
  const QRect screen = WindowDesktopRect();
  // normalGeometry is top-left based: bottom 70 and height 240 put its top at screen.height() -
  // 310.
  EXPECT_EQ(WindowFromHandle(frame)->widget->normalGeometry(), QRect(60, screen.height() - 70 - 240, 320, 240));

  // Restoring brings the window back to exactly that rectangle.
  WinSetWindowPos(frame, HWND_TOP, 0, 0, 0, 0, SWP_RESTORE);
  WinQueryWindowPos(frame, &swp);
  // After SWP_RESTORE neither state bit is set and the position equals the stored restore words.
  EXPECT_EQ(swp.fl & (SWP_MINIMIZE | SWP_MAXIMIZE), 0u);
  EXPECT_EQ(swp.x, 60);
  EXPECT_EQ(swp.y, 70);
  EXPECT_EQ(swp.cx, 320);
  EXPECT_EQ(swp.cy, 240);
}

TEST_F(WindowCallTest, WordsTextAndStyleKeepWhatWasSet) {
  const HWND w = MakeTopWindow(40, 30);
  EXPECT_TRUE(WinSetWindowUShort(w, QWS_ID, 77));
  EXPECT_EQ(WinQueryWindowUShort(w, QWS_ID), 77);
  // A top-level window is found from HWND_DESKTOP by the id set in its QWS_ID word.
  EXPECT_EQ(WinWindowFromID(HWND_DESKTOP, 77), w);
  // 4 and 8 are byte offsets into the class's window words.
  EXPECT_TRUE(WinSetWindowULong(w, 4, 0xCAFEF00D));
  EXPECT_EQ(WinQueryWindowULong(w, 4), 0xCAFEF00Du);
  int target = 0;
  EXPECT_TRUE(WinSetWindowPtr(w, 8, &target));
  EXPECT_EQ(WinQueryWindowPtr(w, 8), &target);
  // A ULONG at 14 spans bytes 14 to 17, past the 16 the class holds, so it is refused; a negative
  // offset reads as 0.
  EXPECT_FALSE(WinSetWindowULong(w, 14, 1)) << "past the class's 16 bytes";
  EXPECT_EQ(WinQueryWindowULong(w, -100), 0u);

  EXPECT_NE(WinQueryWindowULong(w, QWL_STYLE) & WS_VISIBLE, 0u);
  // Disabling shows both as WS_DISABLED in the style and as a disabled Qt widget.
  WinEnableWindow(w, FALSE);
  EXPECT_NE(WinQueryWindowULong(w, QWL_STYLE) & WS_DISABLED, 0u);
  EXPECT_FALSE(WindowFromHandle(w)->widget->isEnabled());
  // Writing the style directly clears both bits, and the window follows: it is enabled again and
  // the widget is hidden.
  WinSetWindowULong(w, QWL_STYLE, WinQueryWindowULong(w, QWL_STYLE) & ~(WS_DISABLED | WS_VISIBLE));
  EXPECT_TRUE(WinIsWindowEnabled(w));
  EXPECT_FALSE(WindowFromHandle(w)->widget->isVisible());

  EXPECT_TRUE(WinSetWindowText(w, "h\xC3\xA9llo"));  // UTF-8 bytes in, the same bytes out
  // A 4-byte buffer takes 3 bytes and the terminator; here the cut falls after the two-byte UTF-8
  // sequence, not inside it.
  char buf[4];
  EXPECT_EQ(WinQueryWindowText(w, sizeof buf, buf), 3);
  EXPECT_STREQ(buf, "h\xC3\xA9");
  // The length is in bytes, 1 + 2 + 3 = 6, not in characters.
  EXPECT_EQ(WinQueryWindowTextLength(w), 6);
  EXPECT_EQ(WindowFromHandle(w)->widget->windowTitle(), QString::fromUtf8("h\xC3\xA9llo"));

  // A title shows control characters as escapes and a byte that is not UTF-8 as U+FFFD; the window
  // keeps the bytes it was given.
  const std::string odd =
      "a\nb\tc\x1B"
      "d\xE9";
  EXPECT_TRUE(WinSetWindowText(w, odd.c_str()));
  char whole[32];
  WinQueryWindowText(w, sizeof whole, whole);
  // The window returns the bytes unchanged; only the Qt title is rewritten, with \n, \t and the
  // escape byte as text escapes and the lone \xE9 as U+FFFD (EF BF BD in UTF-8).
  EXPECT_EQ(std::string(whole), odd);
  EXPECT_EQ(WindowFromHandle(w)->widget->windowTitle(), QString::fromUtf8("a\\nb\\tc\\x1Bd\xEF\xBF\xBD"));
}

// The subclass answers WM_USER + 9 itself with 99 and hands every other message to the procedure
// it replaced.
MRESULT FirstSubclass(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
// Holds what WinSubclassWindow returned; it must be set before any message reaches FirstSubclass,
// which calls it without a check.
PFNWP previousProc = nullptr;
MRESULT FirstSubclass(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_USER + 9) return MRFROMLONG(99);
  return previousProc(hwnd, msg, mp1, mp2);
}

// The tables' matcher: a message that came by another path than its entry states, or an entry
// missing or extra, shows; an optional entry may be absent.
TEST(MessageTables, PathsAndOptionalEntriesDecideAMatch) {
  // The last field marks the path, as the cases show: false is sent (close), true is posted
  // (quit).
  const Logged close{NULLHANDLE, WM_CLOSE, 0, 0, false};
  const Logged quit{NULLHANDLE, WM_QUIT, 0, 0, true};
  const struct {
    const char* what;
    std::vector<Expect> table;
    std::vector<Logged> log;
    bool agree;
  } cases[] = {
      {"either path", {{WM_CLOSE}, {WM_QUIT}}, {close, quit}, true},
      {"the stated paths", {{WM_CLOSE, sent}, {WM_QUIT, posted}}, {close, quit}, true},
      {"sent expected, posted came", {{WM_CLOSE}, {WM_QUIT, sent}}, {close, quit}, false},
      {"posted expected, sent came", {{WM_CLOSE, posted}, {WM_QUIT}}, {close, quit}, false},
      {"an optional entry absent", {{WM_CLOSE}, {WM_PAINT, optional}, {WM_QUIT}}, {close, quit}, true},
      {"an optional entry present", {{WM_CLOSE}, {WM_QUIT, posted | optional}}, {close, quit}, true},
      {"an optional entry on the wrong path", {{WM_CLOSE}, {WM_QUIT, sent | optional}}, {close, quit}, false},
      {"a message missing", {{WM_CLOSE}, {WM_QUIT}}, {close}, false},
      {"a message extra", {{WM_CLOSE}}, {close, quit}, false},
  };
  // Mismatch gives an empty result exactly when table and log agree.
  for (const auto& c : cases) EXPECT_EQ(msgseq::Mismatch(c.table, c.log).empty(), c.agree) << c.what;
}

TEST_F(WindowCallTest, SubclassSeesMessagesFirstAndPassesTheRestOn) {
  const HWND w = MakeTopWindow(10, 10);
  previousProc = WinSubclassWindow(w, FirstSubclass);
  // WinSubclassWindow returns the procedure it replaces, here the recording one.
  EXPECT_EQ(previousProc, &RecordingProc);
  Log().clear();
  EXPECT_EQ(LONGFROMMR(WinSendMsg(w, WM_USER + 9, MPVOID, MPVOID)), 99u);
  WinSendMsg(w, WM_USER + 10, MPVOID, MPVOID);
  // Only WM_USER + 10 is logged: WM_USER + 9 was answered by the subclass and never reached
  // RecordingProc.
  ExpectSequence({{WM_USER + 10}}, {WM_USER + 9, WM_USER + 10});
}

TEST_F(WindowCallTest, StringsComeFromTheStringTables) {
  static const STRINGTABLEENTRY first[] = {{1, "Tamrel"}, {2, "VIDUD : %s"}};
  static const STRINGTABLEENTRY second[] = {{16, "second table"}};
  // Two string tables in the null module; WinLoadString finds a string by its id alone, in
  // whichever table holds it.
  static const RESOURCE res[] = {{RT_STRING, 1, first, 2}, {RT_STRING, 2, second, 1}};
  ASSERT_TRUE(WinRegisterResources(NULLHANDLE, res, 2));
  struct Case {
    ULONG id;
    LONG cch;
    const char* text;
  };
  // cch 6 leaves room for 5 bytes and the terminator, so the id-2 string is cut to its first five
  // bytes; id 3 is in no table and yields an empty string and 0.
  for (const Case c : {Case{1, 100, "Tamrel"}, Case{2, 6, "VIDUD"}, Case{16, 100, "second table"}, Case{3, 100, ""}}) {
    SCOPED_TRACE(c.id);
    char buf[100] = "junk";
    // The return counts the bytes copied, without the terminator; buf starts as "junk" so the
    // empty case shows it was overwritten.
    EXPECT_EQ(WinLoadString(hab, NULLHANDLE, c.id, c.cch, buf), static_cast<LONG>(std::strlen(c.text)));
    EXPECT_STREQ(buf, c.text);
  }
  // Without a buffer nothing can be copied, and the call returns 0.
  EXPECT_EQ(WinLoadString(hab, HMODULE{5}, 1, 100, nullptr), 0) << "no buffer";
}

TEST_F(WindowCallTest, SystemValuesAndPointers) {
  const QRect screen = WindowDesktopRect();
  EXPECT_EQ(WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN), screen.width());
  EXPECT_EQ(WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN), screen.height());
  EXPECT_GT(WinQuerySysValue(HWND_DESKTOP, SV_CYTITLEBAR), 0);

  // SPTR_WAIT becomes Qt's wait cursor as the application's override cursor; setting the arrow
  // afterwards removes the override.
  const HPOINTER wait = WinQuerySysPointer(HWND_DESKTOP, SPTR_WAIT, FALSE);
  ASSERT_NE(wait, NULLHANDLE);
  EXPECT_TRUE(WinSetPointer(HWND_DESKTOP, wait));
  ASSERT_NE(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
  EXPECT_TRUE(WinSetPointer(HWND_DESKTOP, WinQuerySysPointer(HWND_DESKTOP, SPTR_ARROW, FALSE)));
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  // A pointer handle not taken from WinQuerySysPointer is refused.
  EXPECT_FALSE(WinSetPointer(HWND_DESKTOP, HPOINTER{12345}));
}

}  // namespace
