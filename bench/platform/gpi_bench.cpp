// A full repaint of a 200-column, 60-row text view, drawn the way the viewer paints: clear the
// update rectangle, realise the font with its character box, one GpiCharStringAt per row.
// Run headless: QT_QPA_PLATFORM defaults to offscreen here.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <cstring>
#include <string>
#include <vector>

#include "pmgpi.h"
#include "ps.h"

namespace {

constexpr int kColumns = 200;
constexpr int kRows = 60;

// Row contents typical for each code page: box drawing and text in 437, EBCDIC letters, UTF-8 with
// some accented letters.
std::vector<std::string> Rows(USHORT cp) {
  std::vector<std::string> rows;
  for (int r = 0; r < kRows; ++r) {
    std::string row;
    while (static_cast<int>(row.size()) < kColumns) {
      if (cp == 437)
        row += "\xBA\xC4\xC4 Line of text \xB3 0123456789 ";
      else if (cp == 37)
        row += "\xC8\x85\x93\x93\x96\x40\xE6\x96\x99\x93\x84\x40";
      else
        row += "Grüße, café ";
    }
    row.resize(kColumns);
    if (cp == 1208) {
      // Do not leave a cut sequence at the end: it would only add replacement characters.
      while (!row.empty() && (static_cast<unsigned char>(row.back()) & 0xC0) == 0x80) row.pop_back();
      if (!row.empty() && static_cast<unsigned char>(row.back()) >= 0xC0) row.pop_back();
    }
    rows.push_back(row);
  }
  return rows;
}

void FullRepaint(benchmark::State& state) {
  const auto cp = static_cast<USHORT>(state.range(0));
  const std::vector<std::string> rows = Rows(cp);
  QImage backing(1600, 1000, QImage::Format_RGB32);
  FATTRS fa{};
  fa.usRecordLength = sizeof fa;
  std::strcpy(fa.szFacename, "DejaVu Sans Mono");
  fa.fsFontUse = FATTR_FONTUSE_OUTLINE;
  const SIZEF box{MAKEFIXED(13, 0), MAKEFIXED(13, 0)};
  for (auto _ : state) {
    const HPS hps = PsCreateForImage(&backing, QRegion(backing.rect()), HWND{1});
    GpiSetColor(hps, CLR_PALEGRAY);
    GpiSetMix(hps, FM_OVERPAINT);
    GpiSetBackColor(hps, CLR_BLACK);
    GpiSetBackMix(hps, BM_LEAVEALONE);
    const RECTL all{0, 0, backing.width(), backing.height()};
    WinFillRect(hps, &all, CLR_BLACK);
    GpiCreateLogFont(hps, nullptr, 1, &fa);
    GpiSetCharSet(hps, 1);
    GpiSetCharBox(hps, &box);
    GpiSetCp(hps, cp);
    FONTMETRICS fm{};
    GpiQueryFontMetrics(hps, sizeof fm, &fm);
    LONG y = backing.height();
    for (const std::string& row : rows) {
      y -= fm.lMaxBaselineExt;
      const POINTL at{0, y};
      GpiCharStringAt(hps, &at, static_cast<LONG>(row.size()), row.data());
    }
    GpiSetCharSet(hps, LCID_DEFAULT);
    GpiDeleteSetId(hps, 1);
    PsDestroy(hps);
    benchmark::DoNotOptimize(backing.constBits());
  }
  state.counters["rows/s"] = benchmark::Counter(double(kRows), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(FullRepaint)->Arg(437)->Arg(37)->Arg(1208)->Unit(benchmark::kMicrosecond);

// One 200-column row, as drawn into the strip that a one-line scroll uncovers.
void OneRow(benchmark::State& state) {
  const std::vector<std::string> rows = Rows(437);
  QImage backing(1600, 40, QImage::Format_RGB32);
  const HPS hps = PsCreateForImage(&backing, QRegion(backing.rect()), HWND{1});
  GpiSetCp(hps, 437);
  const POINTL at{0, 20};
  for (auto _ : state) GpiCharStringAt(hps, &at, kColumns, rows[0].data());
  PsDestroy(hps);
}
BENCHMARK(OneRow)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  int qtArgc = 1;
  char* qtArgv[] = {argv[0], nullptr};
  QGuiApplication app(qtArgc, qtArgv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
