// What a search costs per row over a fully loaded document of 65,536 lines: the search thread's walk
// with each matcher, beside a memmem scan of the same bytes (the most a row-by-row search could hope
// for); and how long one row takes when a runaway expression meets it.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "document.h"
#include "resources/resources.h"
#include "rowset.h"
#include "search/needle.h"
#include "search/search.h"

namespace {

// No window hears the answers: the thread's posts to an unknown handle fail, as they may.
constexpr HWND kNoWindow{0x7FFFFFF0};
constexpr ULONG kRows = 65536;

// Log-like rows of about 80 bytes; only the last one holds "request 99999 failed", so every search
// below walks the whole document before its hit.
std::string LogText() {
  std::string text;
  char row[128];
  for (ULONG i = 0; i + 1 < kRows; ++i) {
    std::snprintf(row, sizeof row,
                  "2024-03-17 12:%02u:%02u.%03u worker-%u INFO  request %05u served in %u ms (cache hit)\n",
                  i / 60 % 60, i % 60, i % 1000, i % 8, i % 100000, i % 97);
    text += row;
  }
  text += "2024-03-17 23:59:59.999 worker-0 ERROR request 99999 failed after 30000 ms (timeout)\n";
  return text;
}

// The document searched, every row of it, and the search over them, for the whole run.
struct Engine {
  Document document;
  AllRows rows{document};
  Search search{rows};
};

Engine& Bench() {
  static Engine engine;
  return engine;
}

// Opens `text` as the document (once per distinct text).
void OpenText(const std::string& text) {
  static std::string current;
  if (text == current) return;
  char path[] = "/tmp/bench_search_XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) std::abort();
  close(fd);
  std::ofstream(path, std::ios::binary) << text;
  Document& document = Bench().document;
  if (document.Open(path, 65536, nullptr) != NO_ERROR) std::abort();
  ULONG loaded = 0;
  while (document.QueryExtent(nullptr, nullptr, &loaded) == DOCUMENT_OK && !loaded) DosSleep(10);
  std::remove(path);
  current = text;
}

const std::string& Log() {
  static const std::string text = LogText();
  return text;
}

void Request(const char* text, BOOL caseSensitive, BOOL regex) {
  SearchRequest& request = Bench().search.request;
  std::strcpy(request.searchText, text);
  request.caseSensitive = caseSensitive;
  request.useRegex = regex;
  RegexFree(request.compiledRegex);
  request.compiledRegex = regex ? RegexCompile(text) : nullptr;
}

// Rows and bytes a second, once the passes ended at the hit in the last row.
void Report(benchmark::State& state, size_t bytes) {
  if (Bench().search.result.foundRow != kRows - 1) state.SkipWithError("the hit in the last row was not found");
  state.counters["rows/s"] =
      benchmark::Counter(static_cast<double>(kRows), benchmark::Counter::kIsIterationInvariantRate);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
}

void BM_SearchWholeDocument(benchmark::State& state, const char* text, BOOL caseSensitive, BOOL regex) {
  OpenText(Log());
  Request(text, caseSensitive, regex);
  Search& search = Bench().search;
  for (auto _ : state) {
    search.result.foundRow = 0;
    search.PreparePass(0);
    search.SearchThread(kNoWindow);
  }
  Report(state, Log().size());
}
BENCHMARK_CAPTURE(BM_SearchWholeDocument, case_sensitive, "request 99999 failed", TRUE, FALSE)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SearchWholeDocument, case_insensitive, "REQUEST 99999 FAILED", FALSE, FALSE)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SearchWholeDocument, regular_expression, "request [0-9]+ failed", FALSE, TRUE)
    ->Unit(benchmark::kMillisecond);

// The same rows in UTF-16LE, shown in code page 1202: each row is turned into UTF-8 and searched as
// such, row by row.
void BM_SearchUtf16Document(benchmark::State& state, const char* text, BOOL caseSensitive, BOOL regex) {
  static const std::string utf16 = [] {
    std::string bytes;
    for (const char c : Log()) {
      bytes += c;
      bytes += '\0';
    }
    return bytes;
  }();
  Search& search = Bench().search;
  Bench().document.SetNextRowFormat({RecordFormat::lineEnds, LineEnds::utf16le, 80});
  OpenText(utf16);
  Bench().document.SetNextRowFormat({});
  Request(text, caseSensitive, FALSE);
  search.request.useRegex = regex;
  search.request.compiledRegex = regex ? RegexCompileUtf8(text) : nullptr;
  search.request.compiledFor = RegexFlavour(CodePageOf(CP_UTF16LE), FALSE, FALSE);
  for (auto _ : state) {
    search.result.foundRow = 0;
    search.PreparePass(0, CodePageOf(CP_UTF16LE));
    search.SearchThread(kNoWindow);
  }
  Report(state, utf16.size());
}
BENCHMARK_CAPTURE(BM_SearchUtf16Document, case_sensitive, "request 99999 failed", TRUE, FALSE)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SearchUtf16Document, case_insensitive, "REQUEST 99999 FAILED", FALSE, FALSE)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SearchUtf16Document, regular_expression, "request [0-9]+ failed", FALSE, TRUE)
    ->Unit(benchmark::kMillisecond);

// The limit: one memmem over the same bytes, without rows.
void BM_MemmemWholeDocument(benchmark::State& state) {
  const std::string& text = Log();
  const char needle[] = "request 99999 failed";
  const void* hit = nullptr;
  for (auto _ : state) {
    hit = memmem(text.data(), text.size(), needle, sizeof needle - 1);
    benchmark::DoNotOptimize(hit);
  }
  if (hit == nullptr) state.SkipWithError("no hit");
  state.counters["rows/s"] =
      benchmark::Counter(static_cast<double>(kRows), benchmark::Counter::kIsIterationInvariantRate);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_MemmemWholeDocument)->Unit(benchmark::kMillisecond);

// A document of one row of the longest length searched, built to make the expression backtrack
// without end: one iteration is the time that row costs the search before it counts as no match.
void BM_PathologicalRow(benchmark::State& state, const char* expression, const std::string& row) {
  OpenText(row);
  Request(expression, FALSE, TRUE);
  Search& search = Bench().search;
  for (auto _ : state) {
    search.result.foundRow = 1;
    search.PreparePass(0);
    search.SearchThread(kNoWindow);
  }
  if (search.result.foundRow != 1) state.SkipWithError("the row matched");
}
BENCHMARK_CAPTURE(BM_PathologicalRow, nested_plus, "(a+)+$", std::string(1023, 'a') + "b")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PathologicalRow, repeated_dotstar, "(.*a){12}$", std::string(1023, 'a') + "b")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PathologicalRow, cubic, "a*a*a*[^a]", std::string(616, 'a'))->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
