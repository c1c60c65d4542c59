// Painting through the window system, as the viewer does it: a client of 200 columns by 60 rows
// in the system's fixed font. A full repaint (invalidate everything, paint now) and a one-line
// scroll (move the pixels, paint the uncovered row now). Run headless: QT_QPA_PLATFORM defaults to
// offscreen here.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform.h"
#include "window.h"

namespace {

constexpr int kColumns = 200;
constexpr int kRows = 60;
LONG lineHeight = 0;
LONG cellWidth = 0;
LONG topRow = 0;
std::vector<std::string> rows;

// Draws the rows that meet the paint rectangle, as the viewer's paint does.
MRESULT ClientProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg != WM_PAINT) return WinDefWindowProc(hwnd, msg, mp1, mp2);
  RECTL r;
  const HPS hps = WinBeginPaint(hwnd, NULLHANDLE, &r);
  WinFillRect(hps, &r, CLR_BACKGROUND);
  GpiSetCp(hps, 437);
  RECTL all;
  WinQueryWindowRect(hwnd, &all);
  const LONG first = (all.yTop - r.yTop) / lineHeight;
  const LONG last = (all.yTop - r.yBottom + lineHeight - 1) / lineHeight;
  for (LONG i = first; i < last && i < kRows; ++i) {
    const std::string& row = rows[static_cast<size_t>((topRow + i) % kRows)];
    const POINTL at{0, all.yTop - (i + 1) * lineHeight + lineHeight / 4};
    GpiCharStringAt(hps, &at, static_cast<LONG>(row.size()), row.data());
  }
  WinEndPaint(hps);
  return nullptr;
}

struct Setup {
  HAB hab;
  HMQ hmq;
  HWND client;
};

Setup& Client() {
  static Setup s = [] {
    Setup st{};
    st.hab = WinInitialize(0);
    st.hmq = WinCreateMsgQueue(st.hab, 0);
    WinRegisterClass(st.hab, "Bench.Client", ClientProc, CS_SIZEREDRAW, 0);
    for (int r = 0; r < kRows; ++r) {
      std::string row;
      while (static_cast<int>(row.size()) < kColumns) row += "\xBA\xC4\xC4 Line of text \xB3 0123456789 ";
      row.resize(kColumns);
      rows.push_back(row);
    }
    const HPS hps = WinGetPS(HWND_DESKTOP);
    FONTMETRICS fm{};
    GpiQueryFontMetrics(hps, sizeof fm, &fm);
    WinReleasePS(hps);
    lineHeight = fm.lMaxBaselineExt + fm.lExternalLeading;
    cellWidth = fm.lMaxCharInc;
    const LONG cx = kColumns * cellWidth, cy = kRows * lineHeight;
    const HWND top = WinCreateWindow(HWND_DESKTOP, "Bench.Client", "", WS_VISIBLE, 0, 0, cx + 20, cy + 20, NULLHANDLE,
                                     HWND_TOP, 1, nullptr, nullptr);
    st.client = WinCreateWindow(top, "Bench.Client", "", WS_VISIBLE, 0, 0, cx, cy, top, HWND_TOP, 2, nullptr, nullptr);
    WinUpdateWindow(top);
    return st;
  }();
  return s;
}

void FullRepaint(benchmark::State& state) {
  const HWND client = Client().client;
  for (auto _ : state) {
    WinInvalidateRect(client, nullptr, FALSE);
    WinUpdateWindow(client);
  }
  state.counters["rows"] = kRows;
}
BENCHMARK(FullRepaint)->Unit(benchmark::kMicrosecond);

void ScrollOneLine(benchmark::State& state) {
  const HWND client = Client().client;
  for (auto _ : state) {
    ++topRow;
    WinScrollWindow(client, 0, lineHeight, nullptr, nullptr, NULLHANDLE, nullptr, SW_INVALIDATERGN);
    WinUpdateWindow(client);
  }
}
BENCHMARK(ScrollOneLine)->Unit(benchmark::kMicrosecond);

// The pixel move alone, without the strip's text.
void ScrollPixelsOnly(benchmark::State& state) {
  const HWND client = Client().client;
  for (auto _ : state) {
    WinScrollWindow(client, 0, lineHeight, nullptr, nullptr, NULLHANDLE, nullptr, SW_INVALIDATERGN);
    WinValidateRect(client, nullptr, FALSE);
  }
}
BENCHMARK(ScrollPixelsOnly)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  benchmark::Initialize(&argc, argv);
  Client();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  WinDestroyMsgQueue(Client().hmq);
  WinTerminate(Client().hab);
  return 0;
}
