// The store's and the search's figures on large files, each beside the limit it is held to: the
// peak memory of a 1 GiB file of 15 million lines, plain and regular-expression search and indexing
// beside the plain passes they are measured against, and the first screen of a 10 GiB file beside
// that of a 1 KiB one. Figures only: a missed limit shows in the counters, nothing fails.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "document.h"
#include "rowset.h"
#include "search/needle.h"
#include "search/search.h"

namespace {

// No window hears the search's answers: its posts to an unknown handle fail, as they may.
constexpr HWND kNoWindow{0x7FFFFFF0};
constexpr char kNeedle[] = "request 99999 failed";
constexpr char kExpression[] = "request [0-9]+ failed";
constexpr std::size_t kBlockSize = 16 << 20;
constexpr int kBlocks = 64;  // 1 GiB
constexpr off_t kHugeSize = 10LL << 30;
constexpr RowNumber kScreenRows = 60;
// Every pair is measured this many times and the fastest of each side is kept, so that a neighbour's
// build on the shared machine costs neither side more than the other.
constexpr int kRounds = 3;

std::string TempPath(const char* name) {
  const char* dir = std::getenv("TMPDIR");
  return std::string(dir != nullptr && *dir != '\0' ? dir : "/tmp") + "/vidud-limits-" + std::to_string(getpid()) +
         "-" + name;
}

std::vector<std::string> madeFiles;

void RemoveFiles() {
  for (const std::string& path : madeFiles) unlink(path.c_str());
  madeFiles.clear();
}

void WriteAll(int fd, const char* bytes, std::size_t length, const std::string& path) {
  while (length > 0) {
    const ssize_t n = write(fd, bytes, length);
    if (n <= 0) {
      std::perror(path.c_str());
      std::exit(1);
    }
    bytes += n;
    length -= static_cast<std::size_t>(n);
  }
}

// 1 GiB of lines of 20 to 121 random letters (71.5 bytes a line with its LF: about 15 million
// lines), written a 16 MiB block at a time. Only the file's last line, which has no line end, holds
// the needle, so every search walks the whole file to its hit.
struct LargeFile {
  std::string path;
  RowNumber lines = 0;
};

// Where the last line of each block starts.
std::size_t& LastLineStart() {
  static std::size_t start = 0;
  return start;
}

const LargeFile& Large() {
  static const LargeFile file = [] {
    LargeFile made{TempPath("1GiB"), 0};
    std::string block;
    block.reserve(kBlockSize);
    std::mt19937 random(42);
    std::uniform_int_distribution<int> lineLength(20, 121);
    std::uniform_int_distribution<int> letter('a', 'z');
    while (block.size() + 200 < kBlockSize) {
      for (int i = lineLength(random); i > 0; --i) block += static_cast<char>(letter(random));
      block += '\n';
    }
    // The block's last line fills it, long enough to take the needle's line in the last block.
    const std::size_t lastLine = block.size();
    LastLineStart() = lastLine;
    block.resize(kBlockSize - 1, 'x');
    block += '\n';
    const RowNumber blockLines = static_cast<RowNumber>(std::count(block.begin(), block.end(), '\n'));
    const int fd = open(made.path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
      std::perror(made.path.c_str());
      std::exit(1);
    }
    madeFiles.push_back(made.path);
    for (int i = 0; i + 1 < kBlocks; ++i) WriteAll(fd, block.data(), block.size(), made.path);
    const std::string last = "worker-0 ERROR " + std::string(kNeedle) + " after 30000 ms";
    block.replace(lastLine, last.size(), last);
    block.back() = 'x';
    WriteAll(fd, block.data(), block.size(), made.path);
    close(fd);
    made.lines = blockLines * kBlocks;
    return made;
  }();
  return file;
}

// The first screen's files: 64 lines of 16 bytes, alone (1 KiB) and at the start of a sparse
// 10 GiB file.
std::string ScreenFile(const char* name, off_t size) {
  std::string text;
  char line[32];
  for (int i = 0; i < 64; ++i) {
    std::snprintf(line, sizeof line, "screen line %03d\n", i);
    text += line;
  }
  const std::string path = TempPath(name);
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) {
    std::perror(path.c_str());
    std::exit(1);
  }
  madeFiles.push_back(path);
  WriteAll(fd, text.data(), text.size(), path);
  if (ftruncate(fd, size) != 0) std::perror(path.c_str());
  close(fd);
  return path;
}

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// The document measured, every row of it, and the search over them, for the whole run.
struct Engine {
  Document document;
  AllRows rows{document};
  Search search{rows};
};

Engine& Bench() {
  static Engine engine;
  return engine;
}

double PeakResidentBytes() {
  std::FILE* status = std::fopen("/proc/self/status", "r");
  double peak = 0;
  char line[256];
  while (status != nullptr && std::fgets(line, sizeof line, status) != nullptr) {
    unsigned long kib = 0;
    if (std::sscanf(line, "VmHWM: %lu kB", &kib) == 1) peak = kib * 1024.0;
  }
  if (status != nullptr) std::fclose(status);
  return peak;
}

// Looks every half millisecond, as a window's timer would.
void WaitUntilLoaded() {
  ULONG loaded = 0;
  while (Bench().document.QueryExtent(nullptr, nullptr, &loaded) == DOCUMENT_OK && !loaded) {
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
}

void Request(const char* text, BOOL regex) {
  Search& search = Bench().search;
  std::strcpy(search.request.searchText, text);
  search.request.caseSensitive = TRUE;
  search.request.useRegex = regex;
  search.request.reverse = FALSE;
  RegexFree(search.request.compiledRegex);
  search.request.compiledRegex = regex ? RegexCompile(text) : nullptr;
}

// One search from the top of the open document; TRUE when it stopped at the needle's line.
bool SearchFromTop(const char* text, BOOL regex, RowNumber expectedRow) {
  Request(text, regex);
  Search& search = Bench().search;
  search.result.continueSearch = FALSE;
  search.result.foundRow = 0;
  search.PreparePass(0);
  search.SearchThread(kNoWindow);
  return search.result.foundRow == expectedRow;
}

// Reads `path` with read() in 1 MiB blocks, handing each block's bytes to `scan`, which returns
// how many bytes at the end to keep in front of the next block (a line or a needle cut in two), or
// SIZE_MAX to stop. What is kept at the end of the file is handed over once more with `atEnd` set.
template <typename Scan>
void ReadThrough(const std::string& path, Scan scan) {
  std::vector<char> buffer(2 << 20);
  const std::size_t step = 1 << 20;
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  std::size_t kept = 0;
  for (;;) {
    const ssize_t n = read(fd, buffer.data() + kept, step);
    if (n <= 0) {
      if (kept > 0) scan(buffer.data(), kept, true);
      break;
    }
    const std::size_t total = kept + static_cast<std::size_t>(n);
    const std::size_t keep = scan(buffer.data(), total, false);
    if (keep == SIZE_MAX) break;
    std::memmove(buffer.data(), buffer.data() + total - keep, keep);
    kept = keep;
  }
  close(fd);
}

// The same lines in code page 037: every byte the character of the ASCII file's byte, LF 0x25.
const LargeFile& LargeEbcdic() {
  static const LargeFile file = [] {
    const LargeFile& ascii = Large();
    LargeFile made{TempPath("1GiB-037"), ascii.lines};
    CPCHARINFO info[256];
    if (!WinQueryCpChars(NULLHANDLE, 37, info)) {
      std::fprintf(stderr, "no table of code page 037\n");
      std::exit(1);
    }
    char inPage[256] = {};
    for (int b = 255; b >= 0; --b)
      if (info[b].ulChar < 0x80) inPage[info[b].ulChar] = static_cast<char>(b);
    const int out = open(made.path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (out < 0) {
      std::perror(made.path.c_str());
      std::exit(1);
    }
    madeFiles.push_back(made.path);
    ReadThrough(ascii.path, [&](const char* bytes, std::size_t length, bool atEnd) -> std::size_t {
      if (atEnd) return 0;  // handed over whole already
      std::string block(bytes, length);
      for (char& c : block) c = inPage[static_cast<unsigned char>(c) & 0x7F];
      WriteAll(out, block.data(), block.size(), made.path);
      return 0;
    });
    close(out);
    return made;
  }();
  return file;
}

// Peak resident memory grown from before the open to after the file was loaded, its last row read
// and a plain search run through it to the needle in its last line.
void BM_PeakMemory(benchmark::State& state) {
  const LargeFile& file = Large();
  double growth = 0;
  bool found = false;
  for (auto _ : state) {
    // Resets the peak to the present, where the kernel allows it.
    if (std::FILE* reset = std::fopen("/proc/self/clear_refs", "w")) {
      std::fputs("5", reset);
      std::fclose(reset);
    }
    const double before = PeakResidentBytes();
    Bench().document.Open(file.path.c_str(), kScreenRows, nullptr);
    WaitUntilLoaded();
    RowNumber rows = 0;
    Bench().document.QueryExtent(&rows, nullptr, nullptr);
    char buffer[2048];
    ULONG length = 0;
    Bench().document.GetDisplayLine(rows - 1, buffer, sizeof buffer, &length);
    found = SearchFromTop(kNeedle, FALSE, file.lines - 1) && rows == file.lines;
    growth = PeakResidentBytes() - before;
    Bench().document.Close();
  }
  if (!found) state.SkipWithError("the rows or the hit in the last line are not as written");
  state.counters["lines"] = static_cast<double>(file.lines);
  state.counters["peak_MB"] = growth / 1e6;
  state.counters["limit_MB"] = 60;
}
BENCHMARK(BM_PeakMemory)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// Sets the counters of a speed beside its reference: both in MB/s, their ratio and its limit.
void SetSpeeds(benchmark::State& state, const char* ours, double oursSeconds, const char* reference,
               double referenceSeconds, double limit) {
  const double bytes = static_cast<double>(kBlockSize) * kBlocks;
  state.counters[ours] = bytes / oursSeconds / 1e6;
  state.counters[reference] = bytes / referenceSeconds / 1e6;
  state.counters["ratio"] = referenceSeconds / oursSeconds;
  state.counters["limit_ratio"] = limit;
}

// The plain search through the whole file beside memmem over the same bytes read with read().
void BM_PlainSearchSpeed(benchmark::State& state) {
  const LargeFile& file = Large();
  Bench().document.Open(file.path.c_str(), kScreenRows, nullptr);
  WaitUntilLoaded();
  double search = 1e30;
  double reference = 1e30;
  bool found = true;
  bool referenceFound = true;
  for (auto _ : state) {
    for (int round = 0; round < kRounds; ++round) {
      auto start = std::chrono::steady_clock::now();
      found = SearchFromTop(kNeedle, FALSE, file.lines - 1) && found;
      search = std::min(search, Seconds(start));

      start = std::chrono::steady_clock::now();
      bool hit = false;
      ReadThrough(file.path, [&](const char* bytes, std::size_t length, bool atEnd) -> std::size_t {
        if (memmem(bytes, length, kNeedle, sizeof kNeedle - 1) != nullptr) {
          hit = true;
          return SIZE_MAX;
        }
        return atEnd ? 0 : std::min(length, sizeof kNeedle - 2);
      });
      reference = std::min(reference, Seconds(start));
      referenceFound = hit && referenceFound;
    }
    state.SetIterationTime(search);
  }
  Bench().document.Close();
  if (!found || !referenceFound) state.SkipWithError("a search missed the hit in the last line");
  SetSpeeds(state, "search_MBps", search, "memmem_MBps", reference, 0.5);
}
BENCHMARK(BM_PlainSearchSpeed)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

// The regular-expression search beside PCRE2's JIT matching the same expression on every line of
// the same bytes read with read().
void BM_RegexSearchSpeed(benchmark::State& state) {
  const LargeFile& file = Large();
  Bench().document.Open(file.path.c_str(), kScreenRows, nullptr);
  WaitUntilLoaded();
  int error = 0;
  PCRE2_SIZE errorOffset = 0;
  pcre2_compile_context* context = pcre2_compile_context_create(nullptr);
  pcre2_set_newline(context, PCRE2_NEWLINE_LF);
  pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(kExpression), PCRE2_ZERO_TERMINATED,
                                   PCRE2_NEVER_UTF | PCRE2_NEVER_UCP, &error, &errorOffset, context);
  pcre2_compile_context_free(context);
  if (code == nullptr || pcre2_jit_compile(code, PCRE2_JIT_COMPLETE) != 0) {
    state.SkipWithError("PCRE2 cannot compile the expression with its JIT");
    return;
  }
  pcre2_match_data* match = pcre2_match_data_create(1, nullptr);
  double search = 1e30;
  double reference = 1e30;
  bool found = true;
  RowNumber referenceRow = 0;
  for (auto _ : state) {
    for (int round = 0; round < kRounds; ++round) {
      auto start = std::chrono::steady_clock::now();
      found = SearchFromTop(kExpression, TRUE, file.lines - 1) && found;
      search = std::min(search, Seconds(start));

      start = std::chrono::steady_clock::now();
      RowNumber row = 0;
      bool hit = false;
      ReadThrough(file.path, [&](const char* bytes, std::size_t length, bool atEnd) -> std::size_t {
        const char* at = bytes;
        const char* end = bytes + length;
        const char* lineEnd;
        while ((lineEnd = static_cast<const char*>(std::memchr(at, '\n', static_cast<std::size_t>(end - at)))) !=
               nullptr) {
          if (pcre2_jit_match(code, reinterpret_cast<PCRE2_SPTR>(at), static_cast<PCRE2_SIZE>(lineEnd - at), 0, 0,
                              match, nullptr) > 0) {
            hit = true;
            return SIZE_MAX;
          }
          ++row;
          at = lineEnd + 1;
        }
        if (atEnd && pcre2_jit_match(code, reinterpret_cast<PCRE2_SPTR>(at), static_cast<PCRE2_SIZE>(end - at), 0, 0,
                                     match, nullptr) > 0) {
          hit = true;
        }
        return static_cast<std::size_t>(end - at);
      });
      reference = std::min(reference, Seconds(start));
      referenceRow = hit ? row : RowNumber{0};
    }
    state.SetIterationTime(search);
  }
  pcre2_match_data_free(match);
  pcre2_code_free(code);
  Bench().document.Close();
  if (!found || referenceRow != file.lines - 1) state.SkipWithError("a search missed the hit in the last line");
  SetSpeeds(state, "search_MBps", search, "pcre2_jit_MBps", reference, 0.8);
}
BENCHMARK(BM_RegexSearchSpeed)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

// One way of searching: what the user typed, in which code page, with which options.
struct SearchWay {
  const char* text;
  USHORT codePage;
  BOOL caseSensitive, regex, matchBytes, hexBytes;
};

// One pass from the top through the whole file the way given; its time. *asExpected stays true while
// each pass ends where it must: at `expectedRow`, or without a hit (row 0 untouched) when that is 0.
// `mappedRows`: an expression is compiled for mapped rows even where it could run over the page's
// own bytes.
double TimedSearch(const SearchWay& way, RowNumber expectedRow, bool* asExpected, bool mappedRows = false) {
  Search& search = Bench().search;
  std::strcpy(search.request.searchText, way.text);
  search.request.caseSensitive = way.caseSensitive;
  search.request.useRegex = way.regex;
  search.request.matchBytes = way.matchBytes;
  search.request.hexBytes = way.hexBytes;
  search.request.reverse = FALSE;
  search.request.wrap = FALSE;
  Bench().document.SetHexMode(way.hexBytes);
  RegexFree(search.request.compiledRegex);
  const CodePage& page = CodePageOf(way.codePage);
  bool unseen = false;
  search.request.compiledRegex = !way.regex ? nullptr
                                 : mappedRows
                                     ? CompileForMappedRows(way.text, page, &unseen)
                                     : CompileForCodePage(way.text, page, way.hexBytes, way.matchBytes, &unseen);
  search.request.compiledFor = RegexFlavour(page, way.hexBytes, way.matchBytes);
  search.result.continueSearch = FALSE;
  search.result.foundRow = 0;
  const auto start = std::chrono::steady_clock::now();
  search.PreparePass(0, page);
  search.SearchThread(kNoWindow);
  const double seconds = Seconds(start);
  Bench().document.SetHexMode(FALSE);
  *asExpected = *asExpected && !unseen && search.result.foundRow == expectedRow;
  return seconds;
}

// Searching for what is seen beside the byte search it grew from, through the same 1 GiB, each the
// fastest of a few interleaved rounds: a text turned into code page 037's bytes (not in the file, so
// both walk all of it), letters folded as code page 850 has them, UTF-8 letters beyond ASCII folded,
// an expression for 037 over the same lines written in 037 (its needle line too, so that the
// library's scan for a first byte is not flattered by a file without those bytes; beside it, as
// mapped_MBps, the same expression compiled for mapped rows), one for UTF-8 (characters), hex bytes
// over the file's bytes. The limit is the ratio the search is held to.
void BM_SeenSearchSpeed(benchmark::State& state) {
  struct Pair {
    const char* name;
    SearchWay seen, bytes;
    bool seenHits;
    bool seenInEbcdic;  // the seen side searches the 037 copy of the file
  };
  static const Pair pairs[] = {
      {"cp037_exact",
       {kNeedle, 37, TRUE, FALSE, FALSE, FALSE},
       {kNeedle, 1208, TRUE, FALSE, TRUE, FALSE},
       false,
       false},
      {"cp850_nocase",
       {"REQUEST 99999 FAILED", 850, FALSE, FALSE, FALSE, FALSE},
       {"REQUEST 99999 FAILED", 850, FALSE, FALSE, TRUE, FALSE},
       true,
       false},
      {"utf8_nocase_accented",
       {"R\xC3\xA9QUEST 99999 FAILED", 1208, FALSE, FALSE, FALSE, FALSE},
       {"REQUEST 99999 FAILED", 1208, FALSE, FALSE, TRUE, FALSE},
       false,
       false},
      {"cp037_regex",
       {kExpression, 37, TRUE, TRUE, FALSE, FALSE},
       {kExpression, 1208, TRUE, TRUE, TRUE, FALSE},
       true,
       true},
      {"utf8_regex",
       {kExpression, 1208, TRUE, TRUE, FALSE, FALSE},
       {kExpression, 1208, TRUE, TRUE, TRUE, FALSE},
       true,
       false},
      {"hex_bytes",
       {"72 65 71 75 65 73 74 20 39 39 39 39 39", 1208, TRUE, FALSE, FALSE, TRUE},
       {kNeedle, 1208, TRUE, FALSE, TRUE, FALSE},
       true,
       false},
  };
  const Pair& pair = pairs[state.range(0)];
  state.SetLabel(pair.name);
  const LargeFile& file = Large();
  // The needle's line is the file's last; in hex rows, the row of its first byte ("worker-0 ERROR "
  // stands before it at the start of the last block's last line).
  const RowNumber line = file.lines - 1;
  const RowNumber hexRow = (static_cast<RowNumber>(kBlockSize) * kBlocks - kBlockSize + LastLineStart() + 15) / 16;
  const auto open = [](const LargeFile& opened, bool ebcdic) {
    Bench().document.SetNextRowFormat({RecordFormat::lineEnds, ebcdic ? LineEnds::ebcdic : LineEnds::pc, 80});
    Bench().document.Open(opened.path.c_str(), kScreenRows, nullptr);
    WaitUntilLoaded();
  };
  if (pair.seenInEbcdic) LargeEbcdic();  // written before the first round is timed
  double seen = 1e30, bytes = 1e30, mapped = 1e30;
  bool asExpected = true;
  for (auto _ : state) {
    for (int round = 0; round < kRounds; ++round) {
      if (pair.seenInEbcdic) open(LargeEbcdic(), true);
      if (round == 0 && !pair.seenInEbcdic) open(file, false);
      const RowNumber seenRow = !pair.seenHits ? RowNumber{0} : pair.seen.hexBytes ? hexRow : line;
      seen = std::min(seen, TimedSearch(pair.seen, seenRow, &asExpected));
      if (pair.seenInEbcdic) {
        mapped = std::min(mapped, TimedSearch(pair.seen, seenRow, &asExpected, true));
        Bench().document.Close();
        open(file, false);
      }
      bytes = std::min(bytes, TimedSearch(pair.bytes, line, &asExpected));
      if (pair.seenInEbcdic) Bench().document.Close();
    }
    state.SetIterationTime(seen);
  }
  if (!pair.seenInEbcdic) Bench().document.Close();
  Bench().document.SetNextRowFormat({});
  if (!asExpected) state.SkipWithError("a search did not end as the file says it must");
  SetSpeeds(state, "seen_MBps", seen, "bytes_MBps", bytes, 0.8);
  if (pair.seenInEbcdic) state.counters["mapped_MBps"] = static_cast<double>(kBlockSize) * kBlocks / mapped / 1e6;
}
BENCHMARK(BM_SeenSearchSpeed)->DenseRange(0, 5)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

// Indexing, from the open to the loader's end, beside one read() and memchr pass over the file.
void BM_IndexingSpeed(benchmark::State& state) {
  const LargeFile& file = Large();
  double index = 1e30;
  double reference = 1e30;
  RowNumber rows = 0;
  RowNumber referenceLines = 0;
  for (auto _ : state) {
    for (int round = 0; round < kRounds; ++round) {
      auto start = std::chrono::steady_clock::now();
      Bench().document.Open(file.path.c_str(), kScreenRows, nullptr);
      WaitUntilLoaded();
      index = std::min(index, Seconds(start));
      Bench().document.QueryExtent(&rows, nullptr, nullptr);
      Bench().document.Close();

      start = std::chrono::steady_clock::now();
      RowNumber lines = 1;  // the last line has no line end
      ReadThrough(file.path, [&](const char* bytes, std::size_t length, bool) -> std::size_t {
        const char* at = bytes;
        const char* end = bytes + length;
        while ((at = static_cast<const char*>(std::memchr(at, '\n', static_cast<std::size_t>(end - at)))) != nullptr) {
          ++lines;
          ++at;
        }
        return 0;
      });
      reference = std::min(reference, Seconds(start));
      referenceLines = lines;
    }
    state.SetIterationTime(index);
  }
  if (rows != file.lines || referenceLines != file.lines) state.SkipWithError("a line count is not as written");
  SetSpeeds(state, "index_MBps", index, "memchr_MBps", reference, 0.8);
}
BENCHMARK(BM_IndexingSpeed)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

// The first screen: OpenDocument returning and the first 60 rows read. Timed many times, the two
// files taking turns, and the median of each kept.
void BM_FirstScreen(benchmark::State& state) {
  const std::string small = ScreenFile("1KiB", 1 << 10);
  const std::string huge = ScreenFile("10GiB", kHugeSize);
  constexpr int kTimes = 301;
  std::vector<double> smallTimes;
  std::vector<double> hugeTimes;
  bool complete = true;
  const auto firstScreen = [&](const std::string& path) {
    const auto start = std::chrono::steady_clock::now();
    RowNumber known = 0;
    const APIRET rc = Bench().document.Open(path.c_str(), kScreenRows, &known);
    char buffer[2048];
    ULONG length = 0;
    for (RowNumber row = 0; row < kScreenRows; ++row) {
      complete = Bench().document.GetDisplayLine(row, buffer, sizeof buffer, &length) == DOCUMENT_OK && complete;
    }
    const double seconds = Seconds(start);
    complete = rc == NO_ERROR && known >= kScreenRows && complete;
    Bench().document.Close();
    return seconds;
  };
  for (auto _ : state) {
    for (int i = 0; i < kTimes; ++i) {
      smallTimes.push_back(firstScreen(small));
      hugeTimes.push_back(firstScreen(huge));
    }
    state.SetIterationTime(1e-6);
  }
  std::nth_element(smallTimes.begin(), smallTimes.begin() + kTimes / 2, smallTimes.end());
  std::nth_element(hugeTimes.begin(), hugeTimes.begin() + kTimes / 2, hugeTimes.end());
  const double smallMedian = smallTimes[kTimes / 2];
  const double hugeMedian = hugeTimes[kTimes / 2];
  if (!complete) state.SkipWithError("a first screen was not read whole");
  state.counters["small_1KiB_us"] = smallMedian * 1e6;
  state.counters["large_10GiB_us"] = hugeMedian * 1e6;
  state.counters["ratio"] = hugeMedian / smallMedian;
  state.counters["limit_ratio"] = 1.1;
}
BENCHMARK(BM_FirstScreen)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  std::atexit(RemoveFiles);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
