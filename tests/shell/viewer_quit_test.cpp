// F3 ends the program the normal way: the client closes, the queue gets WM_QUIT, and the state is
// saved exactly once on the way out, however many quits follow. Its own executable: the platform
// saves once per queue, and the viewer's tests share one queue per process.
#include <vector>

#include "message_sequence.h"
#include "platform_testing.h"
#include "viewer_fixture.h"

namespace {

std::vector<msgseq::Logged> logged;
PFNWP clientProc = nullptr;

MRESULT RecordingClientProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  logged.push_back({hwnd, msg, LONGFROMMP(mp1), LONGFROMMP(mp2), WindowCallIsFromQueue()});
  return clientProc(hwnd, msg, mp1, mp2);
}

// The program's loop, which also notes a WM_QUIT that has reached the queue's head, before the
// queue takes it (and saves).
void RunMainLoop() {
  QMSG qmsg{};
  for (;;) {
    if (WinPeekMsg(hab, &qmsg, NULLHANDLE, 0, 0, PM_NOREMOVE) && qmsg.msg == WM_QUIT)
      logged.push_back({NULLHANDLE, WM_QUIT, LONGFROMMP(qmsg.mp1), LONGFROMMP(qmsg.mp2), true});
    if (!WinGetMsg(hab, &qmsg, NULLHANDLE, 0, 0)) break;
    WinDispatchMsg(hab, &qmsg);
  }
}

using ViewerQuit = ViewerTest;

TEST_F(ViewerQuit, F3ClosesQuitsAndSavesOnce) {
  StartViewer({MakeLines("a.txt", 5)});
  clientProc = WinSubclassWindow(viewer().windows.client, RecordingClientProc);
  logged.clear();
  PressFunctionKey(viewer().windows.client, VK_F3);
  RunMainLoop();
  // A second quit, as a signal arriving late would bring: no second save.
  WinPostMsg(NULLHANDLE, WM_QUIT, MPVOID, MPVOID);
  RunMainLoop();

  using namespace msgseq;
  std::vector<Logged> interesting;
  for (const Logged& l : logged)
    if (l.msg == WM_COMMAND || l.msg == WM_CLOSE || l.msg == WM_QUIT || l.msg == WM_SAVEAPPLICATION)
      interesting.push_back(l);
  // The accelerator's command reaches the frame through the queue; the frame passes it on.
  EXPECT_EQ(Mismatch({{WM_COMMAND, sent, IDM_EXIT, LONGFROMMP(MPFROM2SHORT(CMDSRC_ACCELERATOR, FALSE))},
                      {WM_CLOSE, sent},
                      {WM_QUIT, posted},
                      {WM_SAVEAPPLICATION, sent},
                      {WM_QUIT, posted}},
                     interesting),
            "");
}

}  // namespace
