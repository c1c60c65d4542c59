// A full repaint of the main window (also with a search's hits lit and marked) and a one-line scroll (pixels moved, one
// strip painted), on a loaded 65,536-line file, headless; and End on a warm 1 GiB file just opened.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "document.h"
#include "open/drop.h"
#include "resources/resources.h"
#include "search/search.h"
#include "shell/mainwindow.h"
#include "view/selection.h"

namespace {

HWND benchFrame = NULLHANDLE;

// The state of the benchmarks' main window.
Viewer& viewer() { return *ViewerOf(WinWindowFromID(benchFrame, FID_CLIENT)); }

struct BenchViewer {
  HAB hab = NULLHANDLE;
  BenchViewer() {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    path = "/tmp/vidud-bench-view-" + std::to_string(getpid()) + ".txt";
    {
      std::ofstream out(path);
      for (int i = 0; i < 65536; ++i)
        out << "row " << i << "\tof the benchmark file, long enough to fill a good part of a wide window\n";
    }
    hab = WinInitialize(0);
    WinCreateMsgQueue(hab, 0);
    FirstDocument first;
    first.operand = path.c_str();
    benchFrame = CreateMainWindow(hab, first, nullptr);
    DosSetSleepScale(1000);
    ULONG loaded = 0;
    while (!loaded) {
      viewer().document.QueryExtent(nullptr, nullptr, &loaded);
      DosSleep(100);
    }
    // About 200 columns and 60 rows of the default font.
    SWP frame{}, client{};
    WinQueryWindowPos(viewer().windows.frame, &frame);
    WinQueryWindowPos(viewer().windows.client, &client);
    WinSetWindowPos(viewer().windows.frame, HWND_TOP, 0, 0, frame.cx - client.cx + 200 * viewer().cell.cellWidth,
                    frame.cy - client.cy + 60 * viewer().cell.lineHeight, SWP_SIZE | SWP_MOVE);
    Pump();
  }
  ~BenchViewer() { unlink(path.c_str()); }
  void Pump() {
    QMSG qmsg{};
    while (WinPeekMsg(hab, &qmsg, NULLHANDLE, 0, 0, PM_REMOVE)) WinDispatchMsg(hab, &qmsg);
  }
  std::string path;
};

BenchViewer& TheViewer() {
  static BenchViewer bench;
  return bench;
}

void FullRepaint(benchmark::State& state) {
  TheViewer();
  for (auto _ : state) {
    WinInvalidateRect(viewer().windows.client, nullptr, FALSE);
    WinUpdateWindow(viewer().windows.client);
  }
  state.counters["rows"] = VisibleRows(viewer());
  state.counters["columns"] = VisibleColumns(viewer());
}
BENCHMARK(FullRepaint)->Unit(benchmark::kMicrosecond);

// The full repaint while a hit is shown: the matched text lit and, with the argument 1, every other
// hit marked; "benchmark" stands in every row, the worst case of one mark a row.
void FullRepaintWithHits(benchmark::State& state) {
  TheViewer();
  Search& search = viewer().search;
  std::snprintf(search.request.searchText, sizeof search.request.searchText, "benchmark");
  search.request.caseSensitive = FALSE;
  search.request.useRegex = FALSE;
  search.PreparePass(0, CodePageOf(viewer().settings.codePage));
  viewer().viewport.topRow = 0;
  search.result.foundRow = 10;
  search.result.foundColumn = 28;
  search.result.foundLength = 9;
  ShowHit(viewer().windows.client, viewer(), search);
  viewer().settings.markHits = state.range(0) != 0 ? TRUE : FALSE;
  for (auto _ : state) {
    WinInvalidateRect(viewer().windows.client, nullptr, FALSE);
    WinUpdateWindow(viewer().windows.client);
  }
  viewer().hit.shown = FALSE;
  viewer().settings.markHits = TRUE;
  viewer().viewport.topRow = 0;
}
BENCHMARK(FullRepaintWithHits)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void LineScroll(benchmark::State& state) {
  TheViewer();
  bool down = true;
  for (auto _ : state) {
    if (viewer().viewport.topRow >= 60000) down = false;
    if (viewer().viewport.topRow == 0) down = true;
    WinSendMsg(viewer().windows.client, WM_VSCROLL, MPVOID, MPFROM2SHORT(0, down ? SB_LINEDOWN : SB_LINEUP));
  }
}
BENCHMARK(LineScroll)->Unit(benchmark::kMicrosecond);

void PageScroll(benchmark::State& state) {
  TheViewer();
  for (auto _ : state) {
    if (viewer().viewport.topRow >= 60000)
      WinSendMsg(viewer().windows.client, WM_CHAR, MPFROMSHORT(KC_VIRTUALKEY), MPFROM2SHORT(0, VK_HOME));
    WinSendMsg(viewer().windows.client, WM_VSCROLL, MPVOID, MPFROM2SHORT(0, SB_PAGEDOWN));
  }
}
BENCHMARK(PageScroll)->Unit(benchmark::kMicrosecond);

// Select All and the text a copy takes of the whole 65,536-line file (tabs expanded, code page to
// UTF-8), beside the copy limit: the bytes per second say how long the largest copy allowed holds the
// window.
void CopyWholeFile(benchmark::State& state) {
  TheViewer();
  WinSendMsg(viewer().windows.client, WM_COMMAND, MPFROMSHORT(IDM_SELECTALL), MPFROM2SHORT(CMDSRC_MENU, FALSE));
  std::string text;
  for (auto _ : state) {
    SelectedText(viewer(), &text);
    benchmark::DoNotOptimize(text.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
  state.counters["copied_bytes"] = static_cast<double>(text.size());
  state.counters["limit_bytes"] = COPY_LIMIT;
}
BENCHMARK(CopyWholeFile)->Unit(benchmark::kMillisecond);

// A warm 1 GiB file of about 60,000 lines of 10 to 26 KiB, so that the last line is the file's.
std::string LargeFile() {
  static const std::string path = [] {
    std::string file = "/tmp/vidud-bench-view-large-" + std::to_string(getpid()) + ".txt";
    std::string block;
    unsigned seed = 7;
    while (block.size() < (16u << 20)) {
      seed = seed * 1103515245u + 12345u;
      block.append(10240 + seed % 16384, static_cast<char>('a' + seed % 26));
      block += '\n';
    }
    std::ofstream out(file, std::ios::binary);
    for (int i = 0; i < 64; ++i) out.write(block.data(), static_cast<std::streamsize>(block.size()));
    static char removeAtExit[256];
    std::snprintf(removeAtExit, sizeof removeAtExit, "%s", file.c_str());
    std::atexit([] { unlink(removeAtExit); });
    return file;
  }();
  return path;
}

// End on the 1 GiB file just opened, from the key to the last page painted: the wait for the rest of
// the file to load, then the paint.
void EndOnLargeFile(benchmark::State& state) {
  TheViewer();
  const std::string path = LargeFile();
  ULONG loadedAtKey = 0;
  for (auto _ : state) {
    state.PauseTiming();
    WinSendMsg(viewer().windows.client, UM_OPENFILE, MPFROMP(path.c_str()), MPVOID);
    TheViewer().Pump();
    viewer().document.QueryExtent(nullptr, nullptr, &loadedAtKey);
    state.ResumeTiming();
    WinSendMsg(viewer().windows.client, WM_CHAR, MPFROMSHORT(KC_VIRTUALKEY), MPFROM2SHORT(0, VK_END));
    WinUpdateWindow(viewer().windows.client);
  }
  state.counters["rows"] = static_cast<double>(viewer().extent.rowCount);
  state.counters["topRow"] = static_cast<double>(viewer().viewport.topRow);
  state.counters["loaded_at_key"] = loadedAtKey;
}
BENCHMARK(EndOnLargeFile)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
