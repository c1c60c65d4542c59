// A full repaint of the main window and a one-line scroll (pixels moved, one strip painted), on a
// loaded 65,536-line file, headless.
#include <benchmark/benchmark.h>

#include "document.h"
#include "resources/resources.h"
#include "shell/client.h"
#include "shell/globals.h"
#include "shell/viewstate.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace {

struct Viewer {
  Viewer() {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    path = "/tmp/vidud-bench-view-" + std::to_string(getpid()) + ".txt";
    {
      std::ofstream out(path);
      for (int i = 0; i < 65536; ++i)
        out << "row " << i << "\tof the benchmark file, long enough to fill a good part of a wide window\n";
    }
    static char name[] = "vidud";
    static char* argv[] = {name, nullptr, nullptr};
    argv[1] = path.data();
    programArgc = 2;
    programArgv = argv;
    RegisterProgramResources();
    hab = WinInitialize(0);
    WinCreateMsgQueue(hab, 0);
    WinRegisterClass(hab, "vidUD", ClientWndProc, CS_SIZEREDRAW | CS_SYNCPAINT | CS_CLIPCHILDREN, 0);
    ULONG flags = 0x0000CCFF;
    hwndFrame = WinCreateStdWindow(HWND_DESKTOP, 0, &flags, "vidUD", nullptr, 0, NULLHANDLE, ID_RESOURCES, &hwndClient);
    DosSetSleepScale(1000);
    ULONG loaded = 0;
    while (!loaded) {
      QueryExtent(nullptr, nullptr, &loaded);
      DosSleep(100);
    }
    // About 200 columns and 60 rows of the default font.
    SWP frame{}, client{};
    WinQueryWindowPos(hwndFrame, &frame);
    WinQueryWindowPos(hwndClient, &client);
    WinSetWindowPos(hwndFrame, HWND_TOP, 0, 0, frame.cx - client.cx + 200 * viewState.cellWidth,
                    frame.cy - client.cy + 60 * viewState.lineHeight, SWP_SIZE | SWP_MOVE);
    Pump();
  }
  ~Viewer() { unlink(path.c_str()); }
  static void Pump() {
    QMSG qmsg{};
    while (WinPeekMsg(hab, &qmsg, NULLHANDLE, 0, 0, PM_REMOVE)) WinDispatchMsg(hab, &qmsg);
  }
  std::string path;
};

Viewer& TheViewer() {
  static Viewer viewer;
  return viewer;
}

void FullRepaint(benchmark::State& state) {
  TheViewer();
  for (auto _ : state) {
    WinInvalidateRect(hwndClient, nullptr, FALSE);
    WinUpdateWindow(hwndClient);
  }
  state.counters["rows"] = VisibleRows();
  state.counters["columns"] = VisibleColumns();
}
BENCHMARK(FullRepaint)->Unit(benchmark::kMicrosecond);

void LineScroll(benchmark::State& state) {
  TheViewer();
  bool down = true;
  for (auto _ : state) {
    if (viewState.topRow >= 60000) down = false;
    if (viewState.topRow == 0) down = true;
    WinSendMsg(hwndClient, WM_VSCROLL, MPVOID, MPFROM2SHORT(0, down ? SB_LINEDOWN : SB_LINEUP));
  }
}
BENCHMARK(LineScroll)->Unit(benchmark::kMicrosecond);

void PageScroll(benchmark::State& state) {
  TheViewer();
  for (auto _ : state) {
    if (viewState.topRow >= 60000) WinSendMsg(hwndClient, WM_CHAR, MPFROMSHORT(KC_VIRTUALKEY), MPFROM2SHORT(0, VK_HOME));
    WinSendMsg(hwndClient, WM_VSCROLL, MPVOID, MPFROM2SHORT(0, SB_PAGEDOWN));
  }
}
BENCHMARK(PageScroll)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
