// Input as messages: keys become WM_CHAR or, through the frame's accelerator table, WM_COMMAND;
// buttons and the wheel; scroll bars answer keys, clicks and drags with notifications and move
// only when told to.
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QWheelEvent>

#include "win_fixture.h"

using namespace wintest;

namespace {

// The id under which the accelerator table is registered and then named to WinCreateStdWindow, so
// both uses must agree.
constexpr USHORT kAccelTable = 51;
// Each entry maps a key to a command id. Only F3, Ctrl+PgUp and Ctrl+o become commands in the key
// test. Shift+F8 stays a WM_CHAR because its entry has no AF_SHIFT, and plain PgUp stays a WM_CHAR
// because its entry needs AF_CONTROL.
const ACCEL kAccels[] = {{AF_VIRTUALKEY, VK_F3, 9005},
                         {AF_VIRTUALKEY, VK_F8, 9102},
                         {AF_VIRTUALKEY | AF_CONTROL, VK_PAGEUP, 9003},
                         {AF_CHAR | AF_CONTROL, 'o', 9001}};
// The count of 4 must match the number of entries in kAccels.
const RESOURCE kResources[] = {{RT_ACCELTABLE, kAccelTable, kAccels, 4}};

// The client of a standard frame is a recording window, and the frame carries both scroll bars and
// the accelerator table. Each test therefore sees what the frame forwards to its client.
class InputTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    // The resources are registered before the frame is created, because FCF_ACCELTABLE has
    // WinCreateStdWindow load the table by kAccelTable.
    ASSERT_TRUE(WinRegisterResources(NULLHANDLE, kResources, 1));
    // The flags are kept in a variable because WinCreateStdWindow takes their address.
    ULONG flags = FCF_TITLEBAR | FCF_SIZEBORDER | FCF_VERTSCROLL | FCF_HORZSCROLL | FCF_ACCELTABLE;
    frame = WinCreateStdWindow(HWND_DESKTOP, 0, &flags, kRecordingClass, nullptr, 0, NULLHANDLE, kAccelTable, &client);
    ASSERT_NE(frame, NULLHANDLE);
    WinSetWindowPos(frame, HWND_TOP, 50, 50, 400, 300, SWP_MOVE | SWP_SIZE | SWP_SHOW);
    vert = WinWindowFromID(frame, FID_VERTSCROLL);
    horz = WinWindowFromID(frame, FID_HORZSCROLL);
    for (HWND bar : {vert, horz}) {
      // Both bars start at position 5 in the range 0..100. Every notification below carries this
      // 5, and the tests check that it is still 5 to show that the bar did not move.
      WinSendMsg(bar, SBM_SETSCROLLBAR, MPFROMSHORT(5), MPFROM2SHORT(0, 100));
      // Sets the thumb to 10 visible out of 110 in total.
      WinSendMsg(bar, SBM_SETTHUMBSIZE, MPFROM2SHORT(10, 110), MPVOID);
    }
    // Dispatches the creation, size and paint traffic of setup, then clears the log, so each test
    // starts with an empty log.
    Pump();
    Log().clear();
  }

  // The tests drive a window by sending Qt events straight to the widget behind its handle.
  QWidget* Widget(HWND h) { return WindowFromHandle(h)->widget; }
  // The static_cast is only used on the two scroll-bar handles.
  QScrollBar* Bar(HWND h) { return static_cast<QScrollBar*>(Widget(h)); }

  HWND frame = NULLHANDLE, client = NULLHANDLE, vert = NULLHANDLE, horz = NULLHANDLE;
};

// Builds a WM_CHAR mp1 from the key flags in the low word, a repeat count of 1 in bits 16..23 and
// the scan code in the top byte. For example, CharMp1(KC_VIRTUALKEY | KC_SCANCODE, 117) is those
// flags | 0x10000 | (117 << 24).
ULONG CharMp1(USHORT fs, UCHAR scan = 0) { return fs | (1u << 16) | (static_cast<ULONG>(scan) << 24); }
// The character goes in the low word and the virtual key in the high word, so a plain letter has
// vk 0 and a pure virtual key has char 0.
ULONG CharMp2(USHORT ch, USHORT vk) { return ch | (static_cast<ULONG>(vk) << 16); }
// Builds a WM_COMMAND mp2 for the given source, with FALSE in the high word.
ULONG Command(USHORT src) { return LONGFROMMP(MPFROM2SHORT(src, FALSE)); }

// Describes one Qt key event and the WM_CHAR or WM_COMMAND messages that should follow it. An
// empty expect means that neither message may arrive.
struct KeyCase {
  const char* name;
  QEvent::Type type;
  int key;
  Qt::KeyboardModifiers mods;
  const char* text;
  bool autoRepeat;
  std::vector<Expect> expect;
};

TEST_F(InputTest, KeysBecomeCharactersOrAcceleratorCommands) {
  // The cases run in order on one window. "repeat release" expects nothing at all. "F3 released"
  // is not matched by the table and arrives as a key-up WM_CHAR. Ctrl+P carries the control
  // character in its text, yet it arrives as 'p' with KC_CTRL.
  const KeyCase cases[] = {
      {"PgDn",
       QEvent::KeyPress,
       Qt::Key_PageDown,
       Qt::NoModifier,
       "",
       false,
       {{WM_CHAR, CharMp1(KC_VIRTUALKEY), CharMp2(0, VK_PAGEDOWN)}}},
      {"PgDn released",
       QEvent::KeyRelease,
       Qt::Key_PageDown,
       Qt::NoModifier,
       "",
       false,
       {{WM_CHAR, CharMp1(KC_VIRTUALKEY | KC_KEYUP), CharMp2(0, VK_PAGEDOWN)}}},
      {"Ctrl+Left",
       QEvent::KeyPress,
       Qt::Key_Left,
       Qt::ControlModifier,
       "",
       false,
       {{WM_CHAR, CharMp1(KC_VIRTUALKEY | KC_CTRL), CharMp2(0, VK_LEFT)}}},
      {"a", QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a", false, {{WM_CHAR, CharMp1(KC_CHAR), CharMp2('a', 0)}}},
      {"Return",
       QEvent::KeyPress,
       Qt::Key_Return,
       Qt::NoModifier,
       "\r",
       false,
       {{WM_CHAR, CharMp1(KC_CHAR | KC_VIRTUALKEY), CharMp2('\r', VK_NEWLINE)}}},
      {"Shift+Tab",
       QEvent::KeyPress,
       Qt::Key_Backtab,
       Qt::ShiftModifier,
       "",
       false,
       {{WM_CHAR, CharMp1(KC_VIRTUALKEY | KC_SHIFT), CharMp2(0, VK_BACKTAB)}}},
      {"Down held",
       QEvent::KeyPress,
       Qt::Key_Down,
       Qt::NoModifier,
       "",
       true,
       {{WM_CHAR, CharMp1(KC_VIRTUALKEY | KC_PREVDOWN), CharMp2(0, VK_DOWN)}}},
      {"repeat release", QEvent::KeyRelease, Qt::Key_Down, Qt::NoModifier, "", true, {}},
      {"F3",
       QEvent::KeyPress,
       Qt::Key_F3,
       Qt::NoModifier,
       "",
       false,
       {{WM_COMMAND, 9005u, Command(CMDSRC_ACCELERATOR)}}},
      {"F3 released",
       QEvent::KeyRelease,
       Qt::Key_F3,
       Qt::NoModifier,
       "",
       false,
       {{WM_CHAR, CharMp1(KC_VIRTUALKEY | KC_KEYUP), CharMp2(0, VK_F3)}}},
      {"Shift+F8",
       QEvent::KeyPress,
       Qt::Key_F8,
       Qt::ShiftModifier,
       "",
       false,
       {{WM_CHAR, CharMp1(KC_VIRTUALKEY | KC_SHIFT), CharMp2(0, VK_F8)}}},
      {"Ctrl+PgUp",
       QEvent::KeyPress,
       Qt::Key_PageUp,
       Qt::ControlModifier,
       "",
       false,
       {{WM_COMMAND, 9003u, Command(CMDSRC_ACCELERATOR)}}},
      {"PgUp",
       QEvent::KeyPress,
       Qt::Key_PageUp,
       Qt::NoModifier,
       "",
       false,
       {{WM_CHAR, CharMp1(KC_VIRTUALKEY), CharMp2(0, VK_PAGEUP)}}},
      {"Ctrl+O",
       QEvent::KeyPress,
       Qt::Key_O,
       Qt::ControlModifier,
       "\x0f",
       false,
       {{WM_COMMAND, 9001u, Command(CMDSRC_ACCELERATOR)}}},
      {"Ctrl+P",
       QEvent::KeyPress,
       Qt::Key_P,
       Qt::ControlModifier,
       "\x10",
       false,
       {{WM_CHAR, CharMp1(KC_CHAR | KC_CTRL), CharMp2('p', 0)}}},
  };
  // Each case clears the log first, so only its own messages are compared.
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    Log().clear();
    // The scan code is 0 in these cases, so none of the expected mp1 values carries KC_SCANCODE.
    QKeyEvent ev(c.type, c.key, c.mods, 0, 0, 0, QString::fromLatin1(c.text), c.autoRepeat);
    // sendEvent delivers at once. The resulting WM_CHAR or WM_COMMAND is queued, and Pump
    // dispatches it to the recording procedure.
    QApplication::sendEvent(Widget(client), &ev);
    Pump();
    ExpectSequence(c.expect, {WM_CHAR, WM_COMMAND});
  }
}

TEST_F(InputTest, TheScanCodeTravelsInTheTopByteOfMp1) {
  QKeyEvent ev(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier, 117, 0, 0, QString());
  QApplication::sendEvent(Widget(client), &ev);
  Pump();
  // The scan code 117 sets KC_SCANCODE and lands in the top byte. The message must arrive through
  // the queue, as the posted marker requires.
  ExpectSequence({{WM_CHAR, posted, CharMp1(KC_VIRTUALKEY | KC_SCANCODE, 117)}}, {WM_CHAR});
}

TEST_F(InputTest, ButtonsReportTheirPlaceFromTheBottomLeft) {
  QWidget* w = Widget(client);
  // The height is needed to turn Qt's top-down y into the bottom-up y that the messages report.
  const int cy = w->height();
  const QPointF at(5, 10);
  QMouseEvent down(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::RightButton, Qt::RightButton, Qt::NoModifier);
  QMouseEvent up(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), Qt::RightButton, Qt::NoButton, Qt::NoModifier);
  QMouseEvent left(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::ShiftModifier);
  for (QMouseEvent* e : {&down, &up, &left}) QApplication::sendEvent(w, e);
  Pump();
  // x stays 5 and y is flipped to cy - 1 - 10. For example, with a height of 250 the reported
  // point is (5, 239), packed as x in the low word and y in the high word.
  const ULONG place = LONGFROMMP(MPFROM2SHORT(5, static_cast<USHORT>(cy - 1 - 10)));
  // The press with Shift held also reports KC_SHIFT in the high word of mp2.
  ExpectSequence({{WM_BUTTON2DOWN, posted, place},
                  {WM_BUTTON2UP, posted, place},
                  {WM_BUTTON1DOWN, posted, place, LONGFROMMP(MPFROM2SHORT(0, KC_SHIFT))}},
                 {WM_BUTTON1DOWN, WM_BUTTON2DOWN, WM_BUTTON2UP});
}

TEST_F(InputTest, TheWheelScrollsThreeLinesANotchThroughTheScrollBars) {
  QWidget* w = Widget(client);
  // Sends one wheel event with the given angle at (10, 10) in the client, then dispatches what it
  // queued.
  const auto wheel = [&](QPoint angle) {
    QWheelEvent ev(QPointF(10, 10), w->mapToGlobal(QPointF(10, 10)), QPoint(), angle, Qt::NoButton, Qt::NoModifier,
                   Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &ev);
    Pump();
  };
  const ULONG vid = FID_VERTSCROLL, hid = FID_HORZSCROLL;
  // Each notification carries the bar's position 5 in the low word and the command in the high
  // word.
  const ULONG down = LONGFROMMP(MPFROM2SHORT(5, SB_LINEDOWN)), up = LONGFROMMP(MPFROM2SHORT(5, SB_LINEUP));
  // One notch downward (-120) gives three SB_LINEDOWN notifications to the vertical bar's owner.
  wheel(QPoint(0, -120));
  ExpectSequence({{WM_VSCROLL, vid, down}, {WM_VSCROLL, vid, down}, {WM_VSCROLL, vid, down}}, {WM_VSCROLL, WM_HSCROLL});
  // A touchpad's small steps add up to lines.
  Log().clear();
  // Three lines per 120 units is 40 units a line. The two steps of 30 add up to 60, which gives
  // one SB_LINEUP; a single step of 30 gave none.
  wheel(QPoint(0, 30));
  wheel(QPoint(0, 30));
  ExpectSequence({{WM_VSCROLL, vid, up}}, {WM_VSCROLL, WM_HSCROLL});
  Log().clear();
  // A horizontal step of -40 is exactly one line, so it gives one notification from the horizontal
  // bar.
  wheel(QPoint(-40, 0));
  ExpectSequence({{WM_HSCROLL, hid, down}}, {WM_VSCROLL, WM_HSCROLL});
  // The wheel only notifies the owner, so the vertical bar stays at 5.
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(vert, SBM_QUERYPOS, MPVOID, MPVOID)), 5) << "the bar itself did not move";
}

TEST_F(InputTest, ScrollBarsAnswerKeysWithNotificationsAndStayPut) {
  struct Case {
    HWND* bar;
    USHORT vk;
    bool up;
    ULONG msg;
    USHORT cmd;
  };
  // A key going down gives the matching line or page command, and the key's release gives
  // SB_ENDSCROLL.
  const Case cases[] = {
      {&vert, VK_UP, false, WM_VSCROLL, SB_LINEUP},         {&vert, VK_DOWN, false, WM_VSCROLL, SB_LINEDOWN},
      {&vert, VK_PAGEUP, false, WM_VSCROLL, SB_PAGEUP},     {&vert, VK_PAGEDOWN, false, WM_VSCROLL, SB_PAGEDOWN},
      {&vert, VK_PAGEDOWN, true, WM_VSCROLL, SB_ENDSCROLL}, {&horz, VK_LEFT, false, WM_HSCROLL, SB_LINELEFT},
      {&horz, VK_RIGHT, false, WM_HSCROLL, SB_LINERIGHT},   {&horz, VK_RIGHT, true, WM_HSCROLL, SB_ENDSCROLL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.vk);
    Log().clear();
    const USHORT fs = KC_VIRTUALKEY | (c.up ? KC_KEYUP : 0);
    // Sent, not posted: the notification has arrived when the send returns.
    EXPECT_TRUE(LONGFROMMR(WinSendMsg(*c.bar, WM_CHAR, MPFROMSHORT(fs), MPFROM2SHORT(0, c.vk))));
    // The notification names the bar by its own window id, read from QWS_ID, in the message's
    // first parameter.
    ExpectSequence({{c.msg, WinQueryWindowUShort(*c.bar, QWS_ID), LONGFROMMP(MPFROM2SHORT(5, c.cmd))}},
                   {WM_VSCROLL, WM_HSCROLL});
    // Both the platform position and the Qt value must still be 5.
    EXPECT_EQ(SHORT1FROMMR(WinSendMsg(*c.bar, SBM_QUERYPOS, MPVOID, MPVOID)), 5);
    EXPECT_EQ(Bar(*c.bar)->value(), 5);
  }
  Log().clear();
  // A horizontal key on the vertical bar is not handled: the send returns false and no
  // notification is logged.
  EXPECT_FALSE(LONGFROMMR(WinSendMsg(vert, WM_CHAR, MPFROMSHORT(KC_VIRTUALKEY), MPFROM2SHORT(0, VK_LEFT))));
  ExpectSequence({}, {WM_VSCROLL, WM_HSCROLL});
}

// The scroll bar's own layout, to find its arrows, page areas and thumb.
QRect Part(QScrollBar* bar, QStyle::SubControl sc) {
  // Deriving from QScrollBar only to re-declare initStyleOption lets a pointer to that protected
  // member be called on an ordinary QScrollBar.
  struct Access : QScrollBar {
    using QScrollBar::initStyleOption;
  };
  // The option is filled from the bar's current state, so the rectangles the style returns match
  // what the bar shows.
  QStyleOptionSlider opt;
  (bar->*&Access::initStyleOption)(&opt);
  return bar->style()->subControlRect(QStyle::CC_ScrollBar, &opt, sc, bar);
}

// The button causing the event is always the left one. held gives the buttons still down, so a
// release passes Qt::NoButton.
void Mouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButtons held) {
  QMouseEvent e(type, QPointF(at), w->mapToGlobal(QPointF(at)), Qt::LeftButton, held, Qt::NoModifier);
  QApplication::sendEvent(w, &e);
}

TEST_F(InputTest, ScrollBarClicksAndDragsOnlyNotify) {
  QScrollBar* bar = Bar(vert);
  const ULONG id = FID_VERTSCROLL;
  // Presses and releases at the centre of one part of the bar, then dispatches the queued
  // notifications.
  const auto click = [&](QStyle::SubControl sc) {
    Log().clear();
    const QPoint at = Part(bar, sc).center();
    Mouse(bar, QEvent::MouseButtonPress, at, Qt::LeftButton);
    Mouse(bar, QEvent::MouseButtonRelease, at, Qt::NoButton);
    Pump();
  };
  const auto note = [](USHORT pos, USHORT cmd) { return LONGFROMMP(MPFROM2SHORT(pos, cmd)); };

  // Each click on an arrow or page area gives its command on press and SB_ENDSCROLL on release,
  // all reporting position 5.
  click(QStyle::SC_ScrollBarAddLine);
  ExpectSequence({{WM_VSCROLL, id, note(5, SB_LINEDOWN)}, {WM_VSCROLL, id, note(5, SB_ENDSCROLL)}}, {WM_VSCROLL});
  click(QStyle::SC_ScrollBarSubLine);
  ExpectSequence({{WM_VSCROLL, id, note(5, SB_LINEUP)}, {WM_VSCROLL, id, note(5, SB_ENDSCROLL)}}, {WM_VSCROLL});
  click(QStyle::SC_ScrollBarAddPage);
  ExpectSequence({{WM_VSCROLL, id, note(5, SB_PAGEDOWN)}, {WM_VSCROLL, id, note(5, SB_ENDSCROLL)}}, {WM_VSCROLL});

  // Drag the thumb half-way down: the owner hears the tracked position, the thumb stays.
  Log().clear();
  const QRect slider = Part(bar, QStyle::SC_ScrollBarSlider);
  const QRect groove = Part(bar, QStyle::SC_ScrollBarGroove);
  const QPoint start = slider.center();
  // Moves by half of the thumb's free travel, the groove length less the thumb length. From
  // position 5 in 0..100 this lands near the middle, hence the bounds of 40 and 60 below.
  const QPoint end = start + QPoint(0, (groove.height() - slider.height()) / 2);
  Mouse(bar, QEvent::MouseButtonPress, start, Qt::LeftButton);
  Mouse(bar, QEvent::MouseMove, end, Qt::LeftButton);
  Mouse(bar, QEvent::MouseButtonRelease, end, Qt::NoButton);
  Pump();
  std::vector<ULONG> positions;
  for (const Logged& l : Log())
    if (l.msg == WM_VSCROLL) positions.push_back(l.mp2);
  // The drag logs exactly three WM_VSCROLL messages: tracking during the move, then
  // SB_SLIDERPOSITION and SB_ENDSCROLL on release.
  ASSERT_EQ(positions.size(), 3u);
  EXPECT_EQ(SHORT2FROMMP(MPFROMLONG(positions[0])), SB_SLIDERTRACK);
  const USHORT tracked = SHORT1FROMMP(MPFROMLONG(positions[0]));
  EXPECT_GT(tracked, 40);
  EXPECT_LT(tracked, 60);
  EXPECT_EQ(positions[1], note(tracked, SB_SLIDERPOSITION));
  EXPECT_EQ(positions[2], note(tracked, SB_ENDSCROLL));
  // The drag only reported positions; neither the Qt value nor the platform position changed.
  EXPECT_EQ(bar->value(), 5);
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(vert, SBM_QUERYPOS, MPVOID, MPVOID)), 5);

  // Only the owner's answer moves it.
  WinSendMsg(vert, SBM_SETPOS, MPFROMSHORT(tracked), MPVOID);
  // SBM_SETPOS is what moves the Qt value to the tracked position.
  EXPECT_EQ(bar->value(), tracked);
}

TEST_F(InputTest, ScrollBarRangesReachSixtyFiveThousand) {
  // A range up to 65535 must survive as unsigned. The Qt maximum and the queried range both keep
  // 65535.
  WinSendMsg(vert, SBM_SETSCROLLBAR, MPFROMSHORT(65000), MPFROM2SHORT(0, 65535));
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(vert, SBM_QUERYPOS, MPVOID, MPVOID)), 65000);
  EXPECT_EQ(LONGFROMMR(WinSendMsg(vert, SBM_QUERYRANGE, MPVOID, MPVOID)), LONGFROMMP(MPFROM2SHORT(0, 65535)));
  EXPECT_EQ(Bar(vert)->maximum(), 65535);
  EXPECT_EQ(Bar(vert)->value(), 65000);
  WinSendMsg(vert, SBM_SETPOS, MPFROMSHORT(65535), MPVOID);
  EXPECT_EQ(Bar(vert)->value(), 65535);
  // Positions outside the range are held at its ends.
  WinSendMsg(vert, SBM_SETSCROLLBAR, MPFROMSHORT(500), MPFROM2SHORT(10, 100));
  // The position 500 is beyond the new range 10..100, so it is held at 100.
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(vert, SBM_QUERYPOS, MPVOID, MPVOID)), 100);
  // The thumb shows visible out of total: 10 of 100 rows over a range of 90.
  WinSendMsg(vert, SBM_SETSCROLLBAR, MPFROMSHORT(0), MPFROM2SHORT(0, 90));
  WinSendMsg(vert, SBM_SETTHUMBSIZE, MPFROM2SHORT(10, 100), MPVOID);
  // The visible count of 10 from SBM_SETTHUMBSIZE becomes the Qt page step.
  EXPECT_EQ(Bar(vert)->pageStep(), 10);
}

}  // namespace
