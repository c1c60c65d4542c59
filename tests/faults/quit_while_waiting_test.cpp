// A signal that ends the program while End waits for the loader: the nested wait sees the quit, the
// state is saved once, and the program ends through its main loop.
#include <signal.h>

#include "probe.h"
#include "process_fixture.h"

namespace {

TEST_F(ProcessFaults, SignalDuringEndSavesThePlaceAndEnds) {
  const std::string big = MakeLines("big.txt", 30000);
  HandOverToNobody();
  std::string first = RunViewerChild([&](std::string& report) {
    HoldFirstLoader();  // End waits until the test is over
    StartViewer({big});
    WinSendMsg(viewer().windows.client, WM_VSCROLL, MPVOID, MPFROM2SHORT(7, SB_SLIDERTRACK));
    // SIGTERM from inside the loop that End runs while it waits.
    Probe::Post([] { kill(getpid(), SIGTERM); });
    WinSendMsg(viewer().windows.client, WM_CHAR, MPFROMSHORT(KC_VIRTUALKEY), MPFROM2SHORT(0, VK_END));
    report = "End returned at " + std::to_string(viewer().viewport.topRow);
    // The main loop must see the quit too.
    QMSG qmsg{};
    int dispatched = 0;
    while (WinGetMsg(hab, &qmsg, NULLHANDLE, 0, 0) && dispatched < 100000) {
      WinDispatchMsg(hab, &qmsg);
      ++dispatched;
    }
    report += qmsg.msg == WM_QUIT ? ", quit" : ", no quit";
  });
  if (first == "skip") GTEST_SKIP() << "cannot give up root here";
  EXPECT_EQ(first, "End returned at 7, quit");

  std::string second = RunViewerChild([&](std::string& report) {
    StartViewer();
    report = std::string(viewer().shown.path) + "@" + std::to_string(viewer().viewport.topRow);
    CloseViewer();
  });
  EXPECT_EQ(second, big + "@7") << "the place was not saved";
}

}  // namespace
