// The frame's placement between runs, on a real (headless) frame window.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "profile_files.h"
#include "records.h"

namespace {

// The anchor block and queue are shared by the suite, made once before its first test and released
// after its last.
class PlacementTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    hab_ = WinInitialize(0);
    hmq_ = WinCreateMsgQueue(hab_, 0);
  }
  static void TearDownTestSuite() {
    WinDestroyMsgQueue(hmq_);
    WinTerminate(hab_);
  }

  void SetUp() override {
    // Each test gets its own temporary configuration home; it stops at once if that has no
    // directory.
    ASSERT_FALSE(config_.Dir().empty());
    screenWidth_ = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN);
    screenHeight_ = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
    // The tests place frames at 300 by 200, so the screen must be larger for those rectangles to
    // fit.
    ASSERT_GT(screenWidth_, 300);
    ASSERT_GT(screenHeight_, 200);
  }
  void TearDown() override {
    // Every frame made by NewFrame is destroyed here, even after a failed assertion.
    for (HWND frame : frames_) WinDestroyWindow(frame);
  }

  // A hidden frame placed by the shell, as the viewer creates its main window. It has been shown
  // once, so that the platform knows its decorations and the positions compared below are exact.
  HWND NewFrame() {
    ULONG flags = FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_MINMAX | FCF_SHELLPOSITION;
    HWND frame = WinCreateStdWindow(HWND_DESKTOP, 0, &flags, nullptr, "placement", 0, NULLHANDLE, 0, nullptr);
    EXPECT_NE(frame, NULLHANDLE);
    frames_.push_back(frame);
    // The shell's position is read before the show and hide and put back after them, so showing
    // cannot leave the frame moved.
    SWP shellPlaced = Position(frame);
    WinShowWindow(frame, TRUE);
    WinShowWindow(frame, FALSE);
    WinSetWindowPos(frame, HWND_TOP, shellPlaced.x, shellPlaced.y, shellPlaced.cx, shellPlaced.cy, SWP_SIZE | SWP_MOVE);
    return frame;
  }

  // Lets the platform apply what it handles through its queue, such as a frame's new state.
  static void Pump() {
    QMSG qmsg;
    while (WinPeekMsg(hab_, &qmsg, NULLHANDLE, 0, 0, PM_REMOVE)) WinDispatchMsg(hab_, &qmsg);
  }

  // A failed query is reported as a test failure and returns a zeroed SWP.
  static SWP Position(HWND frame) {
    SWP swp{};
    EXPECT_TRUE(WinQueryWindowPos(frame, &swp));
    return swp;
  }

  static HAB hab_;
  static HMQ hmq_;
  TemporaryConfigHome config_{"placement"};
  LONG screenWidth_ = 0, screenHeight_ = 0;
  std::vector<HWND> frames_;
};

HAB PlacementTest::hab_ = NULLHANDLE;
HMQ PlacementTest::hmq_ = NULLHANDLE;

}  // namespace

TEST_F(PlacementTest, NormalFrameComesBackWhereItWas) {
  HWND first = NewFrame();
  ASSERT_TRUE(WinSetWindowPos(first, HWND_TOP, 40, 50, 300, 200, SWP_SIZE | SWP_MOVE | SWP_SHOW));
  // The minimize position is saved and restored along with the rectangle.
  WinSetWindowUShort(first, QWS_XMINIMIZE, 7);
  WinSetWindowUShort(first, QWS_YMINIMIZE, 9);
  const SWP saved = Position(first);
  SaveWindowPlacement(first);
  auto record = ReadWindowRecord();
  ASSERT_TRUE(record.has_value());
  // fl 0 means neither minimized nor maximized.
  EXPECT_EQ(record->fl, 0u);
  EXPECT_EQ(record->x, saved.x);
  EXPECT_EQ(record->y, saved.y);
  EXPECT_EQ(record->cx, saved.cx);
  EXPECT_EQ(record->cy, saved.cy);
  EXPECT_EQ(record->xMinimize, 7u);
  EXPECT_EQ(record->yMinimize, 9u);

  HWND second = NewFrame();
  EXPECT_FALSE(WinIsWindowVisible(second));
  // Returns true when a record is read, even when its rectangle is not used, as a later test
  // shows.
  EXPECT_TRUE(RestoreWindowPlacement(second));
  Pump();
  EXPECT_TRUE(WinIsWindowVisible(second));
  const SWP restored = Position(second);
  EXPECT_EQ(restored.x, saved.x);
  EXPECT_EQ(restored.y, saved.y);
  EXPECT_EQ(restored.cx, saved.cx);
  EXPECT_EQ(restored.cy, saved.cy);
  EXPECT_EQ(WinQueryWindowUShort(second, QWS_XMINIMIZE), 7);
  EXPECT_EQ(WinQueryWindowUShort(second, QWS_YMINIMIZE), 9);
}

TEST_F(PlacementTest, MaximizedFrameKeepsItsRestoreRectangle) {
  HWND first = NewFrame();
  ASSERT_TRUE(WinSetWindowPos(first, HWND_TOP, 40, 50, 300, 200, SWP_SIZE | SWP_MOVE | SWP_SHOW));
  const SWP normal = Position(first);
  ASSERT_TRUE(WinSetWindowPos(first, HWND_TOP, 0, 0, 0, 0, SWP_MAXIMIZE));
  // The pump lets the maximize take effect before the position is read.
  Pump();
  const SWP maximized = Position(first);
  ASSERT_TRUE(maximized.fl & SWP_MAXIMIZE);
  // The sizes must differ, or the record's width could not show which rectangle was saved.
  ASSERT_NE(maximized.cx, normal.cx);
  SaveWindowPlacement(first);
  auto record = ReadWindowRecord();
  ASSERT_TRUE(record.has_value());
  EXPECT_EQ(record->fl, SWP_MAXIMIZE);
  EXPECT_EQ(record->x, normal.x);  // the restore rectangle, not the maximized one
  EXPECT_EQ(record->y, normal.y);
  EXPECT_EQ(record->cx, normal.cx);
  EXPECT_EQ(record->cy, normal.cy);

  HWND second = NewFrame();
  EXPECT_TRUE(RestoreWindowPlacement(second));
  Pump();
  EXPECT_TRUE(WinIsWindowVisible(second));
  EXPECT_TRUE(Position(second).fl & SWP_MAXIMIZE);
  // The second frame maximizes to the same width as the first, while its restore words hold the
  // saved normal rectangle.
  EXPECT_EQ(Position(second).cx, maximized.cx);
  EXPECT_EQ(WinQueryWindowUShort(second, QWS_XRESTORE), record->x);
  EXPECT_EQ(WinQueryWindowUShort(second, QWS_YRESTORE), record->y);
  EXPECT_EQ(WinQueryWindowUShort(second, QWS_CXRESTORE), record->cx);
  EXPECT_EQ(WinQueryWindowUShort(second, QWS_CYRESTORE), record->cy);
}

// Records that do not fit the screen: the frame is still shown (maximized when so stored) but the
// stored rectangle is not used.
TEST_F(PlacementTest, RectanglesThatDoNotFitAreIgnored) {
  struct Case {
    const char* what;
    WindowRecord record;
  };
  // The out-of-range records are built from this screen's size.
  const LONG W = screenWidth_, H = screenHeight_;
  // 65536 - 10 = 65526 is -10 read as a signed 16-bit value; W + 1 starts past the right edge; y =
  // H puts the bottom at the screen's top, so the top lies 200 above it; cx 0 leaves no width.
  const Case cases[] = {
      {"maximized, restore x negative", {.fl = SWP_MAXIMIZE, .cy = 200, .cx = 300, .y = 50, .x = 65536 - 10}},
      {"normal, beyond the right edge", {.fl = 0, .cy = 200, .cx = 300, .y = 50, .x = W + 1}},
      {"normal, top far above the screen", {.fl = 0, .cy = 200, .cx = 300, .y = H, .x = 10}},
      {"normal, no width", {.fl = 0, .cy = 200, .cx = 0, .y = 50, .x = 10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(WriteWindowRecord(c.record));
    HWND frame = NewFrame();
    const SWP before = Position(frame);
    // The restore words before the call, which an ignored record must leave unchanged.
    const USHORT restoreX = WinQueryWindowUShort(frame, QWS_XRESTORE);
    const USHORT restoreCx = WinQueryWindowUShort(frame, QWS_CXRESTORE);
    EXPECT_TRUE(RestoreWindowPlacement(frame));
    Pump();
    EXPECT_TRUE(WinIsWindowVisible(frame));
    EXPECT_EQ(WinQueryWindowUShort(frame, QWS_XRESTORE), restoreX);
    EXPECT_EQ(WinQueryWindowUShort(frame, QWS_CXRESTORE), restoreCx);
    const SWP after = Position(frame);
    // A stored maximized state is still applied; a normal record leaves the shell's position as it
    // was.
    if (c.record.fl & SWP_MAXIMIZE) {
      EXPECT_TRUE(after.fl & SWP_MAXIMIZE);
    } else {
      EXPECT_EQ(after.x, before.x);
      EXPECT_EQ(after.y, before.y);
      EXPECT_EQ(after.cx, before.cx);
      EXPECT_EQ(after.cy, before.cy);
    }
  }
}

TEST_F(PlacementTest, WithoutARecordTheFrameIsJustShown) {
  HWND frame = NewFrame();
  const SWP before = Position(frame);
  // Without a record the call returns false but still shows the frame, keeping its width.
  EXPECT_FALSE(RestoreWindowPlacement(frame));
  EXPECT_TRUE(WinIsWindowVisible(frame));
  EXPECT_EQ(Position(frame).cx, before.cx);
}
