// The document store's figures: indexing throughput against a plain memchr scan, the cost of a
// display row, the time to open a file, which must not grow with the file, loading a warm 1 GiB
// file beside a plain read + memchr pass over it, how long readers wait for the lock meanwhile, and
// the memory a file of three million lines costs.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "document_internal.h"

namespace {

// One document for the whole run, as the program has one per window.
Document& Store() {
  static Document document;
  return document;
}

// Lines of random letters with lengths in [shortest, longest], each ended by LF, `size` bytes in all.
std::string MakeText(std::size_t size, std::size_t shortest, std::size_t longest) {
  std::mt19937 random(42);
  std::uniform_int_distribution<std::size_t> lineLength(shortest, longest);
  std::uniform_int_distribution<int> letter('a', 'z');
  std::string text;
  text.reserve(size);
  while (text.size() < size) {
    std::size_t n = lineLength(random);
    for (std::size_t i = 0; i < n && text.size() < size; ++i) text += static_cast<char>(letter(random));
    if (text.size() < size) text += '\n';
  }
  return text;
}

constexpr std::size_t INDEX_BYTES = 1 << 20;

const std::string& TextFor(int longLines) {
  static const std::string shortText = MakeText(INDEX_BYTES, 20, 60);
  static const std::string longText = MakeText(INDEX_BYTES, 1000, 3000);
  return longLines ? longText : shortText;
}

void BM_IndexChunk(benchmark::State& state) {
  const std::string& text = TextFor(static_cast<int>(state.range(0)));
  LoadState doc;
  doc.data = AllocateDocumentData(nullptr);
  const BYTE* bytes = reinterpret_cast<const BYTE*>(text.data());
  for (auto _ : state) {
    doc.lineCount = 1;
    doc.lastLineStart = 0;
    doc.lastCheckpoint = {0, 0};
    doc.newCheckpoints.clear();
    doc.widestLine = 0;
    doc.pendingBreak = PendingBreak::none;
    // As the loader does it: one 4,096-byte chunk at a time.
    for (std::size_t at = 0; at < text.size(); at += CHUNK_SIZE) {
      ULONG length = static_cast<ULONG>(std::min<std::size_t>(CHUNK_SIZE, text.size() - at));
      IndexChunk(doc, bytes + at, length, at);
    }
    benchmark::DoNotOptimize(doc.lineCount);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
  state.counters["lines"] = static_cast<double>(doc.lineCount);
}
BENCHMARK(BM_IndexChunk)->ArgName("longLines")->Arg(0)->Arg(1);

// The floor to compare with: finding every LF of the same buffer with memchr.
void BM_MemchrScan(benchmark::State& state) {
  const std::string& text = TextFor(static_cast<int>(state.range(0)));
  ULONG lines = 0;
  for (auto _ : state) {
    lines = 1;
    const char* p = text.data();
    const char* end = p + text.size();
    while ((p = static_cast<const char*>(std::memchr(p, '\n', end - p))) != nullptr) {
      ++lines;
      ++p;
    }
    benchmark::DoNotOptimize(lines);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
  state.counters["lines"] = lines;
}
BENCHMARK(BM_MemchrScan)->ArgName("longLines")->Arg(0)->Arg(1);

std::string WriteTempFile(const char* name, const std::string& bytes, off_t size) {
  std::string path = std::string("/tmp/vidud-bench-") + std::to_string(getpid()) + "-" + name;
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0 || write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) ||
      ftruncate(fd, size) != 0) {
    std::perror(path.c_str());
  }
  if (fd >= 0) close(fd);
  return path;
}

// Painting asks for rows with a 2,048-character buffer.
void BM_GetDisplayLine(benchmark::State& state) {
  const BOOL hex = static_cast<BOOL>(state.range(0));
  std::string text = MakeText(60000 * 41, 20, 60);  // about 60,000 lines, all read at open
  std::string path = WriteTempFile("rows", text, static_cast<off_t>(text.size()));
  Store().Open(path.c_str(), 65536, nullptr);
  unlink(path.c_str());
  Store().SetHexMode(hex);
  RowNumber rows = 0;
  Store().QueryExtent(&rows, nullptr, nullptr);
  char buffer[2048];
  ULONG length = 0;
  RowNumber row = 0;
  for (auto _ : state) {
    Store().GetDisplayLine(row, buffer, sizeof buffer, &length);
    benchmark::DoNotOptimize(buffer);
    if (++row >= rows) row = 0;
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
  Store().SetHexMode(FALSE);
  Store().Close();
}
BENCHMARK(BM_GetDisplayLine)->ArgName("hex")->Arg(0)->Arg(1);

// Opens `path` as the window does, once an iteration, and removes it at the end.
void TimeOpens(benchmark::State& state, const std::string& path) {
  for (auto _ : state) {
    APIRET rc = Store().Open(path.c_str(), 50, nullptr);
    benchmark::DoNotOptimize(rc);
    state.PauseTiming();
    Store().Close();
    state.ResumeTiming();
  }
  unlink(path.c_str());
}

// Opening a 1 KiB file and a sparse 1 GiB file whose first 100 lines are real text: the open reads
// the chunks for 50 lines and starts the loader, whatever the size.
void BM_OpenDocument(benchmark::State& state) {
  const off_t size = static_cast<off_t>(state.range(0));
  TimeOpens(state, WriteTempFile("open", MakeText(std::min<off_t>(size, 100 * 41), 20, 60), size));
}
BENCHMARK(BM_OpenDocument)->ArgName("bytes")->Arg(1 << 10)->Arg(1 << 26)->Arg(1 << 30)->Unit(benchmark::kMicrosecond);

// A file without a line end: the open stops at its budget, so a sparse file of almost 4 GiB shows
// its first screen about as soon as 1 KiB does (and so would a larger one).
void BM_OpenWithoutLineEnds(benchmark::State& state) {
  const off_t size = static_cast<off_t>(state.range(0));
  TimeOpens(state, WriteTempFile("nolineends", std::string(std::min<off_t>(size, 1024), 'x'), size));
}
BENCHMARK(BM_OpenWithoutLineEnds)->ArgName("bytes")->Arg(1 << 10)->Arg(4000000000LL)->Unit(benchmark::kMicrosecond);

// A temporary file of `block` written `times` times, a block at a time so that making it costs the
// process no memory beyond the block; removed at exit.
std::string RepeatedTextFile(const char* name, const std::string& block, int times) {
  std::string file = WriteTempFile(name, block, static_cast<off_t>(block.size()));
  int fd = open(file.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  for (int i = 1; i < times && fd >= 0; ++i) {
    if (write(fd, block.data(), block.size()) != static_cast<ssize_t>(block.size())) std::perror(file.c_str());
  }
  if (fd >= 0) close(fd);
  static std::vector<std::string> removeAtExit;
  if (removeAtExit.empty())
    std::atexit([] {
      for (const std::string& path : removeAtExit) unlink(path.c_str());
    });
  removeAtExit.push_back(file);
  return file;
}

// A 1 GiB text file, written once; the page cache keeps it warm. Its lines are 10 to 26 KiB long.
const std::string& LargeFile() {
  static const std::string path = RepeatedTextFile("large", MakeText(16 << 20, 10 << 10, 26 << 10), 64);
  return path;
}

// Looks every half millisecond, as a window's timer would, rather than waking at every step of the
// loader.
void WaitUntilLoaded() {
  ULONG loaded = 0;
  while (Store().QueryExtent(nullptr, nullptr, &loaded) == DOCUMENT_OK && !loaded) {
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
}

// The floor the loader is held to: one plain pass of read and memchr over the same warm file.
void BM_ReadAndMemchrLargeFile(benchmark::State& state) {
  const std::string& path = LargeFile();
  std::vector<char> buffer(1 << 20);
  std::size_t lines = 0;
  for (auto _ : state) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    lines = 0;
    ssize_t n;
    while ((n = read(fd, buffer.data(), buffer.size())) > 0) {
      const char* p = buffer.data();
      const char* end = p + n;
      while ((p = static_cast<const char*>(std::memchr(p, '\n', end - p))) != nullptr) {
        ++lines;
        ++p;
      }
    }
    close(fd);
    benchmark::DoNotOptimize(lines);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * (64LL << 24));
  state.counters["lines"] = static_cast<double>(lines);
}
BENCHMARK(BM_ReadAndMemchrLargeFile)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// Open to fully loaded, as the window opens a file: the first screen, then the background loader.
void BM_LoadLargeFile(benchmark::State& state) {
  const std::string& path = LargeFile();
  for (auto _ : state) {
    Store().Open(path.c_str(), 50, nullptr);
    WaitUntilLoaded();
    state.PauseTiming();
    Store().Close();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * (64LL << 24));
}
BENCHMARK(BM_LoadLargeFile)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// How long a reader (painting, the search) waits for the store's lock while the loader reads the
// large file: the longest and the mean wait of QueryExtent calls made every 50 microseconds.
void BM_ReaderWaitWhileLoading(benchmark::State& state) {
  const std::string& path = LargeFile();
  double longest = 0;
  double total = 0;
  long calls = 0;
  for (auto _ : state) {
    Store().Open(path.c_str(), 50, nullptr);
    ULONG loaded = 0;
    while (!loaded) {
      const auto start = std::chrono::steady_clock::now();
      Store().QueryExtent(nullptr, nullptr, &loaded);
      const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
      longest = std::max(longest, us);
      total += us;
      ++calls;
      std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    state.PauseTiming();
    Store().Close();
    state.ResumeTiming();
  }
  state.counters["longest_wait_us"] = longest;
  state.counters["mean_wait_us"] = calls ? total / static_cast<double>(calls) : 0;
}
BENCHMARK(BM_ReaderWaitWhileLoading)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The resident memory of the process now and at its peak, in bytes, from /proc.
std::pair<double, double> ResidentBytes() {
  std::FILE* status = std::fopen("/proc/self/status", "r");
  double now = 0;
  double peak = 0;
  char line[256];
  while (status != nullptr && std::fgets(line, sizeof line, status) != nullptr) {
    unsigned long kib = 0;
    if (std::sscanf(line, "VmRSS: %lu kB", &kib) == 1) now = kib * 1024.0;
    if (std::sscanf(line, "VmHWM: %lu kB", &kib) == 1) peak = kib * 1024.0;
  }
  if (status != nullptr) std::fclose(status);
  return {now, peak};
}

// A 200 MB file of about three million lines (20 to 120 letters).
const std::string& ManyLinesFile() {
  static const std::string path = RepeatedTextFile("manylines", MakeText(8 << 20, 20, 120), 25);
  return path;
}

// The memory the store takes for a file of many lines: the index's bytes a line, and how far the
// process's peak resident memory grows from before the open to the end of loading (the file's
// bytes are read, not kept); then how long the last row and a random row take to read.
void BM_IndexManyLines(benchmark::State& state) {
  const std::string& path = ManyLinesFile();
  double indexBytesPerLine = 0;
  double peakGrowth = 0;
  double lastRowUs = 0;
  double randomRowUs = 0;
  RowNumber rows = 0;
  for (auto _ : state) {
    // Resets the peak to the present, where the kernel allows it.
    if (std::FILE* reset = std::fopen("/proc/self/clear_refs", "w")) {
      std::fputs("5", reset);
      std::fclose(reset);
    }
    const double before = ResidentBytes().first;
    Store().Open(path.c_str(), 50, nullptr);
    WaitUntilLoaded();
    state.PauseTiming();
    peakGrowth = ResidentBytes().second - before;
    const LoadState doc = QueryLoadState(Store());
    rows = doc.lineCount;
    indexBytesPerLine =
        static_cast<double>(doc.data->checkpoints.size() * sizeof(Checkpoint)) / static_cast<double>(rows);
    char buffer[2048];
    ULONG length = 0;
    auto start = std::chrono::steady_clock::now();
    Store().GetDisplayLine(rows - 1, buffer, sizeof buffer, &length);
    lastRowUs = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    const RowNumber randomRow = std::mt19937_64(5)() % rows;
    start = std::chrono::steady_clock::now();
    Store().GetDisplayLine(randomRow, buffer, sizeof buffer, &length);
    randomRowUs = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    Store().Close();
    state.ResumeTiming();
  }
  state.counters["lines"] = static_cast<double>(rows);
  state.counters["index_bytes_per_line"] = indexBytesPerLine;
  state.counters["peak_rss_growth_MB"] = peakGrowth / 1e6;
  state.counters["last_row_us"] = lastRowUs;
  state.counters["random_row_us"] = randomRowUs;
}
BENCHMARK(BM_IndexManyLines)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
