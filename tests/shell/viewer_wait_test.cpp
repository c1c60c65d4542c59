// Waiting for the loader on the window's thread: End and paints of rows not read yet keep the
// window's messages flowing, drop input that would move the view, and end once the rows are there.
#include "probe.h"
#include "viewer_fixture.h"

namespace {

PFNWP clientProc = nullptr;
int paintsSeen = 0;

MRESULT CountingProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_PAINT) ++paintsSeen;
  return clientProc(hwnd, msg, mp1, mp2);
}

class WaitTest : public ViewerTest {
 protected:
  // A file much longer than the first screen, of which only the first screen is read until the
  // test lets the loader go.
  void StartHeld(int lines) {
    HoldFirstLoader();
    StartViewer({MakeLines("long.txt", lines)});
    SizeClient(400, 200);
    ASSERT_EQ(viewer().extent.loadFinished, 0u);
    clientProc = WinSubclassWindow(viewer().windows.client, CountingProc);
    paintsSeen = 0;
  }

  void SendCommand(USHORT id) {
    WinSendMsg(viewer().windows.client, WM_COMMAND, MPFROMSHORT(id), MPFROM2SHORT(CMDSRC_MENU, FALSE));
    Pump();
  }

  void Key(USHORT vk) { WinSendMsg(viewer().windows.client, WM_CHAR, MPFROMSHORT(KC_VIRTUALKEY), MPFROM2SHORT(0, vk)); }
};

TEST_F(WaitTest, EndWhileLoadingKeepsPaintingAndDropsScrolling) {
  StartHeld(30000);
  bool waitRunning = false;
  int paintsDuringWait = 0;
  USHORT topDuringWait = 0xFFFF;
  Probe::Post([&] {
    waitRunning = DocumentWaitRunning();
    WinInvalidateRect(viewer().windows.client, nullptr, FALSE);
    // Scrolling while End waits would be undone by End: it is dropped.
    WinPostMsg(viewer().windows.client, WM_CHAR, MPFROMSHORT(KC_VIRTUALKEY), MPFROM2SHORT(0, VK_DOWN));
    Probe::After(50, [&] {
      paintsDuringWait = paintsSeen;
      topDuringWait = viewer().viewport.topRow;
      ReleaseLoader();
    });
  });
  Key(VK_END);

  EXPECT_TRUE(waitRunning) << "End did not wait in a message loop";
  EXPECT_GE(paintsDuringWait, 1) << "the window did not repaint while End waited";
  EXPECT_EQ(topDuringWait, 0u) << "a key moved the view while End waited";
  EXPECT_FALSE(DocumentWaitRunning());
  EXPECT_EQ(viewer().extent.loadFinished, 1u);
  EXPECT_EQ(viewer().extent.rowCount, 30000u);
  EXPECT_EQ(viewer().viewport.topRow, 30000 - VisibleRows(viewer()));
  // Input flows again once the wait is over.
  Key(VK_UP);
  EXPECT_EQ(viewer().viewport.topRow, 30000 - VisibleRows(viewer()) - 1);
}

TEST_F(WaitTest, CommandsChosenWhileWaitingRunOnceTheWaitHasEnded) {
  StartHeld(30000);
  BOOL hexDuringWait = TRUE;
  Probe::Post([&] {
    // Hex mode chosen three times while End waits: none runs during the wait, all three after it.
    WinPostMsg(viewer().windows.client, WM_COMMAND, MPFROMSHORT(IDM_HEXMODE), MPFROM2SHORT(CMDSRC_MENU, FALSE));
    WinPostMsg(viewer().windows.client, WM_COMMAND, MPFROMSHORT(IDM_HEXMODE), MPFROM2SHORT(CMDSRC_MENU, FALSE));
    WinPostMsg(viewer().windows.client, WM_COMMAND, MPFROMSHORT(IDM_HEXMODE), MPFROM2SHORT(CMDSRC_MENU, FALSE));
    Probe::After(50, [&] {
      hexDuringWait = viewer().settings.hexMode;
      ReleaseLoader();
    });
  });
  Key(VK_END);
  EXPECT_FALSE(hexDuringWait) << "a command ran inside the wait";
  Pump();
  EXPECT_EQ(viewer().extent.loadFinished, 1u);
  EXPECT_TRUE(viewer().settings.hexMode) << "the three toggles did not all run after the wait";
}

TEST_F(WaitTest, PaintOfRowsNotReadYetWaitsWithMessagesFlowing) {
  StartHeld(30000);
  // Text rows are counted as the loader finds them: the bottom row at the end of the range is the
  // last one found, and a paint there waits for the row after it.
  const RowNumber known = viewer().document.QueryReadyRows();
  ASSERT_LT(known, 1000u);
  ASSERT_EQ(viewer().extent.rowCount, known);
  bool waitRunning = false;
  RowNumber readyWhenReleased = 0;
  Probe::Post([&] {
    waitRunning = DocumentWaitRunning();
    readyWhenReleased = viewer().document.QueryReadyRows();
    ReleaseLoader();
  });
  // The thumb dragged to the end: the rows to paint there have not been read.
  const LONG lastTop = viewer().viewport.maxTopRow;
  WinSendMsg(viewer().windows.client, WM_VSCROLL, MPVOID, MPFROM2SHORT(static_cast<USHORT>(lastTop), SB_SLIDERTRACK));
  Pump();

  EXPECT_TRUE(waitRunning) << "the paint did not wait in a message loop";
  EXPECT_EQ(readyWhenReleased, known);
  EXPECT_EQ(viewer().viewport.topRow, lastTop) << "the view stays where the thumb put it";
  EXPECT_GE(viewer().document.QueryReadyRows(), static_cast<ULONG>(viewer().viewport.topRow + VisibleRows(viewer())))
      << "the rows shown can be read";
  EXPECT_FALSE(DocumentWaitRunning());
}

// A file reopened where it was left, far beyond the rows the open reads at once: the view stays at
// that place while the loader reaches it (the paint waits), rather than at the end of what was read.
TEST_F(WaitTest, AFileReopensAtItsPlaceBeyondTheRowsReadAtOnce) {
  const std::string file = MakeLines("long.txt", 300000);
  PushHistory(file.c_str(), 250000, 0, 0);
  HoldFirstLoader();
  Probe::Post([this] { ReleaseLoader(); });
  StartViewer();
  Pump();
  ASSERT_EQ(viewer().shown.path, file);
  EXPECT_EQ(viewer().viewport.topRow, 250000u);
  EXPECT_GE(viewer().document.QueryReadyRows(),
            viewer().viewport.topRow + static_cast<RowNumber>(VisibleRows(viewer())))
      << "the rows shown can be read";
}

}  // namespace
