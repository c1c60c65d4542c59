// The background loader: its speed and the first screen's budget, rows asked for while it reads,
// stopping it, files that change under it, its priority, a lock held too long, and readers racing
// with reopening.
#include <sys/resource.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <random>
#include <sstream>

#include "store_fixture.h"

namespace store_test {
namespace {

using LoaderTest = StoreTest;

// Lines "line 00000\n" ... : 11 bytes each, so line n starts at 11 n.
std::string NumberedLines(ULONG count) {
  std::string text;
  char line[32];  // room for any unsigned: an unoptimised build warns of a cut otherwise
  for (ULONG i = 0; i < count; ++i) {
    std::snprintf(line, sizeof line, "line %05u\n", static_cast<unsigned>(i));
    text += line;
  }
  return text;
}

// Waits until the loader has published `chunks` chunks.
bool WaitForChunks(const Document& document, ULONG chunks) {
  for (int i = 0; i < 60000; ++i) {
    if (QueryLoadState(document).bytesRead >= ByteOffset{chunks} * CHUNK_SIZE) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

TEST_F(LoaderTest, OpenReadsOnlyTheWantedLines) {
  store().HoldLoader(true);
  std::string text = NumberedLines(20000);  // 54 chunks, 372 lines to a chunk
  std::string path = dir.Write("f", text);
  struct Case {
    ULONG wanted;
    ULONG atLeast;
    ULONG atMost;
  };
  for (Case c : {Case{0, 1, 1}, Case{1, 1, 1}, Case{50, 50, 373}, Case{1000, 1000, 1118}}) {
    SCOPED_TRACE("wanted " + std::to_string(c.wanted));
    RowNumber available = 0;
    ASSERT_EQ(store().Open(path.c_str(), c.wanted, &available), NO_ERROR);
    EXPECT_GE(available, c.atLeast);
    EXPECT_LE(available, c.atMost);
    EXPECT_EQ(QueryExtentNow(store()).loaded, 0u) << "the loader reads the rest";
  }
  // An empty file has nothing left to read, whatever was wanted.
  RowNumber available = 0;
  ASSERT_EQ(store().Open(dir.Write("empty", "").c_str(), 0, &available), NO_ERROR);
  EXPECT_EQ(available, 1u);
  EXPECT_EQ(QueryExtentNow(store()).loaded, 1u);
}

TEST_F(LoaderTest, RowsAskedForWhileLoadingWaitForTheLoader) {
  std::string text = NumberedLines(20000);
  Split expected = SplitLines(text);
  std::string path = dir.Write("f", text);
  Remake({.loaderStepChunks = 1});
  // The loader is let go while a reader waits for a row it has not reached.
  auto releaseSoon = [this] {
    return std::thread([this] {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      store().HoldLoader(false);
    });
  };

  store().HoldLoader(true, 3);
  ASSERT_EQ(store().Open(path.c_str(), 1, nullptr), NO_ERROR);
  ASSERT_EQ(QueryExtentNow(store()).loaded, 0u);
  std::thread release = releaseSoon();
  Row row = FetchRow(store(), 11000, 2048);  // in chunk 29
  release.join();
  EXPECT_EQ(row.rc, DOCUMENT_OK);
  EXPECT_EQ(row.text, expected.lines[11000]);
  EXPECT_EQ(FetchRow(store(), 20000, 2048).rc, DOCUMENT_FAILED) << "loading ended without that row";
  EXPECT_EQ(QueryExtentNow(store()).loaded, 1u);
  EXPECT_EQ(QueryExtentNow(store()).rows, 20000u);

  store().SetHexMode(TRUE);
  store().HoldLoader(true, 3);
  ASSERT_EQ(store().Open(path.c_str(), 1, nullptr), NO_ERROR);
  ASSERT_EQ(QueryExtentNow(store()).loaded, 0u);
  EXPECT_EQ(QueryExtentNow(store()).rows, (text.size() + 15) / 16) << "hex rows count the whole file at once";
  ASSERT_TRUE(WaitForChunks(store(), 3));
  // A file's size is known at open, and a hex row needs no index: every row is there at once.
  EXPECT_EQ(store().QueryReadyRows(), (text.size() + 15) / 16) << "rows that can be read without waiting";
  row = FetchRow(store(), 10240, 79);  // the first row of chunk 40, not read by the loader yet
  EXPECT_EQ(row.rc, DOCUMENT_OK);
  EXPECT_EQ(row.text, HexRow(text, 10240));
  store().HoldLoader(false);
}

TEST_F(LoaderTest, EveryLineOfALargeFileIsIndexedAndReachable) {
  std::string text;
  for (ULONG i = 0; i < 70000; ++i) text += std::to_string(i) + (i % 2 ? "\n" : "\r\n");
  text += "tail";
  Split expected = SplitLines(text);
  ASSERT_EQ(expected.starts.size(), 70001u);

  RowNumber available = 0;
  ASSERT_EQ(store().Open(dir.Write("f", text).c_str(), 65535 + 50, &available), NO_ERROR);
  EXPECT_GE(available, 65535u + 50u);
  ASSERT_TRUE(WaitUntilLoaded(store()));
  LoadState doc = QueryLoadState(store());
  EXPECT_EQ(doc.bytesRead, text.size());
  EXPECT_EQ(RecordedStarts(store()), expected.starts);
  Extent e = QueryExtentNow(store());
  EXPECT_EQ(e.rows, 70001u);
  EXPECT_EQ(e.width, expected.widest);
  // Rows out of order, across checkpoints, and back: each as the plain splitter has it.
  for (RowNumber row : {70000u, 0u, 65535u, 65536u, 63u, 64u, 127u, 128u, 69999u, 1u, 65537u}) {
    EXPECT_EQ(FetchRow(store(), row).text, expected.lines[row]) << "row " << row;
  }
  EXPECT_EQ(FetchRow(store(), 70001).rc, DOCUMENT_FAILED);

  store().SetHexMode(TRUE);
  RowNumber lastRow = (text.size() - 1) / 16;
  EXPECT_EQ(FetchRow(store(), lastRow, 79).text, HexRow(text, lastRow));
}

TEST_F(LoaderTest, StoppedLoaderLeavesWhatWasRead) {
  std::string text = std::string(50 * CHUNK_SIZE, 'x') + "\nafter\n";
  Remake({.loaderStepChunks = 1});
  store().HoldLoader(true, 2);  // a held loader stops as readily as a running one
  ASSERT_EQ(store().Open(dir.Write("f", text).c_str(), 1, nullptr), NO_ERROR);
  ASSERT_TRUE(WaitForChunks(store(), 2));

  store().StopLoader();
  LoadState doc = QueryLoadState(store());
  EXPECT_FALSE(doc.loading);
  EXPECT_LT(doc.bytesRead, 50u * CHUNK_SIZE);
  EXPECT_EQ(QueryExtentNow(store()).loaded, 1u);
  // A line whose end was never read comes out as far as it was read.
  Row row = FetchRow(store(), 0, 0xFFFF);
  EXPECT_EQ(row.rc, DOCUMENT_OK);
  EXPECT_EQ(row.text.size(), doc.bytesRead);
  EXPECT_EQ(FetchRow(store(), 1).rc, DOCUMENT_FAILED);

  store().Close();
  EXPECT_EQ(QueryExtentNow(store()).rows, 0u);
  EXPECT_EQ(FetchRow(store(), 0).rc, DOCUMENT_FAILED);
}

TEST_F(LoaderTest, WithoutALoaderThreadTheRestIsReadAtOnce) {
  Remake({.failLoaderStart = true});
  std::string text = NumberedLines(5000);
  RowNumber available = 0;
  ASSERT_EQ(store().Open(dir.Write("f", text).c_str(), 1, &available), NO_ERROR);
  EXPECT_EQ(available, 5000u);
  EXPECT_FALSE(QueryLoadState(store()).loading);
  EXPECT_EQ(QueryExtentNow(store()).loaded, 1u);
  EXPECT_EQ(FetchRow(store(), 4999).text, "line 04999");
}

TEST_F(LoaderTest, FileChangingWhileLoadingIsReadToItsSizeAtOpen) {
  Remake({.loaderStepChunks = 1});
  std::string text;
  for (int i = 0; i < 20 * 256; ++i) text += "abcdefghijklmno\n";  // 20 chunks of 16-byte lines
  struct Case {
    const char* name;
    std::uintmax_t newSize;
  };
  for (Case c : {Case{"shrinks", CHUNK_SIZE + 100}, Case{"empties", 0}, Case{"grows", text.size() + 10000}}) {
    SCOPED_TRACE(c.name);
    store().SetHexMode(FALSE);
    std::string path = dir.Write("f", text);
    const ULONG readBefore = 5;
    store().HoldLoader(true, readBefore);
    ASSERT_EQ(store().Open(path.c_str(), 1, nullptr), NO_ERROR);
    ASSERT_TRUE(WaitForChunks(store(), readBefore));
    std::filesystem::resize_file(path, c.newSize);
    store().HoldLoader(false);
    ASSERT_TRUE(WaitUntilLoaded(store()));

    LoadState doc = QueryLoadState(store());
    EXPECT_EQ(doc.bytesRead, text.size());
    store().SetHexMode(TRUE);
    EXPECT_EQ(QueryExtentNow(store()).rows, text.size() / 16);
    // Rows show what the file holds when they are asked for: none of the bytes past its new end.
    std::string seen = text.substr(0, c.newSize);
    for (RowNumber hexRow : {0, 256, 262, 263, 512, 1279}) {
      EXPECT_EQ(FetchRow(store(), hexRow, 79).text, HexRow(seen, hexRow)) << "hex row " << hexRow;
    }
  }
}

// The nice value of every thread of this process, from /proc.
std::vector<int> ThreadNiceValues() {
  std::vector<int> values;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream in(entry.path() / "stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::size_t close = stat.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream fields(stat.substr(close + 2));
    std::string field;
    for (int i = 3; i <= 19 && fields >> field; ++i) {
      if (i == 19) values.push_back(std::stoi(field));
    }
  }
  return values;
}

TEST_F(LoaderTest, LoaderAloneRunsAtTheLowestPriority) {
  store().HoldLoader(true);  // alive, at its priority, until the test ends
  int mainNice = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
  ASSERT_EQ(store().Open(dir.Write("f", NumberedLines(20000)).c_str(), 1, nullptr), NO_ERROR);
  bool seen = false;
  for (int attempt = 0; attempt < 5000 && !seen; ++attempt) {
    for (int nice : ThreadNiceValues()) seen = seen || nice == 19;
    if (!seen) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_TRUE(seen) << "no thread at nice 19";
  EXPECT_EQ(getpriority(PRIO_PROCESS, static_cast<id_t>(gettid())), mainNice) << "the opener's priority changed";
}

TEST_F(LoaderTest, LockHeldTooLongFailsTheRowOperations) {
  Remake({.readerWaitLimit = std::chrono::milliseconds(50)});
  ASSERT_EQ(store().Open(dir.Write("f", "one\ntwo\n").c_str(), ALL_LINES, nullptr), NO_ERROR);

  std::mutex m;
  std::condition_variable cv;
  bool held = false;
  bool release = false;
  std::thread holder([&] {
    std::lock_guard locked(store().Core().mutex);
    std::unique_lock lock(m);
    held = true;
    cv.notify_all();
    cv.wait(lock, [&] { return release; });
  });
  {
    std::unique_lock lock(m);
    cv.wait(lock, [&] { return held; });
  }
  RowNumber rows = 7;
  ULONG width = 7, loaded = 7;
  EXPECT_EQ(store().QueryExtent(&rows, &width, &loaded), DOCUMENT_FAILED);
  EXPECT_EQ(rows + width + loaded, 21u) << "nothing is written";
  for (BOOL hex : {FALSE, TRUE}) {
    store().SetHexMode(hex);
    char buffer[80];
    ULONG length = 0xBEEF;
    EXPECT_EQ(store().GetDisplayLine(0, buffer, sizeof buffer, &length), DOCUMENT_FAILED);
    EXPECT_EQ(length, 0xBEEF);
  }
  {
    std::lock_guard lock(m);
    release = true;
  }
  cv.notify_all();
  holder.join();
  EXPECT_EQ(store().QueryExtent(&rows, &width, &loaded), DOCUMENT_OK);
}

TEST_F(LoaderTest, SparseFilesAroundFourGiBShowEveryHexRow) {
  constexpr ByteOffset kFourGiB = ByteOffset{1} << 32;
  const std::string head = "first line\nsecond line\n";
  const std::string near = "0123456789abcdefGHIJKLMNOPQRSTUV";  // written across 4 GiB where it fits
  struct Case {
    ByteOffset size;
    int groups;
    ULONG rowLength;
  } cases[] = {
      {kFourGiB - 1, 2, 79},
      {kFourGiB, 3, 84},
      {kFourGiB + 16, 3, 84},
      {6 * kFourGiB / 4, 3, 84},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("size " + std::to_string(c.size));
    const std::string path = dir.Path("sparse");
    const ByteOffset nearAt = std::min<ByteOffset>(kFourGiB - 16, c.size - near.size());
    ASSERT_TRUE(WriteSparse(path, c.size, nearAt, near));
    FILE* file = std::fopen(path.c_str(), "r+b");
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(std::fwrite(head.data(), 1, head.size(), file), head.size());
    std::fclose(file);
    store().HoldLoader(true, 1);  // holes prove nothing more; hex rows do not wait for the loader
    ASSERT_EQ(store().Open(path.c_str(), 0, nullptr), NO_ERROR);
    EXPECT_EQ(store().QuerySize(), c.size);
    store().SetHexMode(TRUE);
    EXPECT_EQ(store().QueryHexRowLength(), c.rowLength);
    Extent e = QueryExtentNow(store());
    EXPECT_EQ(e.rows, (c.size + 15) / 16);
    EXPECT_EQ(e.width, c.rowLength);
    const RowNumber nearRow = nearAt / 16;
    for (RowNumber row :
         {RowNumber{0}, nearRow, RowNumber{nearRow + 1}, RowNumber{nearRow + 2}, RowNumber{e.rows - 1}}) {
      if (row >= e.rows) continue;
      // The bytes of the row from the document: the head, the text near 4 GiB, or zero.
      std::string bytes(16, '\0');
      for (ByteOffset i = 0; i < 16; ++i) {
        const ByteOffset at = row * 16 + i;
        if (at < head.size()) bytes[i] = head[at];
        if (at >= nearAt && at - nearAt < near.size()) bytes[i] = near[at - nearAt];
      }
      const ByteOffset inRow = std::min<ByteOffset>(16, c.size - row * 16);
      Row got = FetchRow(store(), row, c.rowLength);
      ASSERT_EQ(got.rc, DOCUMENT_OK) << "row " << row;
      EXPECT_EQ(got.text, HexRow(bytes.substr(0, inRow), row, c.groups, row * 16)) << "row " << row;
    }
    EXPECT_EQ(FetchRow(store(), e.rows, c.rowLength).rc, DOCUMENT_FAILED);
    EXPECT_EQ(FetchRow(store(), 0, c.rowLength - 1).rc, DOCUMENT_FAILED) << "a buffer short of the wide row";
    store().SetHexMode(FALSE);
    EXPECT_EQ(FetchRow(store(), 1).text, "second line");
    store().HoldLoader(false);
    store().Close();
  }
}

TEST_F(LoaderTest, LinesPastFourGiBAreIndexedAndRead) {
  // Four GiB of holes make one line whose width no 32-bit count holds; the lines after it start past
  // 4 GiB. The holes are skipped rather than read.
  constexpr ByteOffset kFourGiB = ByteOffset{1} << 32;
  const std::string path = dir.Path("sparse");
  ASSERT_TRUE(WriteSparse(path, kFourGiB + 4096, kFourGiB + 100, "\nafter four\r\nlast"));
  ASSERT_EQ(store().Open(path.c_str(), 1, nullptr), NO_ERROR);
  ASSERT_TRUE(WaitUntilLoaded(store(), std::chrono::seconds(240)));
  Extent e = QueryExtentNow(store());
  EXPECT_EQ(e.rows, 3u);
  EXPECT_EQ(e.width, 0xFFFFFFFFu) << "the widest line, clamped";
  EXPECT_EQ(RecordedStarts(store()), (std::vector<ByteOffset>{0, kFourGiB + 101, kFourGiB + 113}));
  EXPECT_EQ(FetchRow(store(), 1).text, "after four");
  EXPECT_EQ(FetchRow(store(), 2, 8192).text, std::string("last") + std::string(4096 - 117, '\0'));
  ULONG length = 0;
  BOOL longer = FALSE;
  char buffer[16];
  ASSERT_EQ(store().GetDisplayLine(0, buffer, sizeof buffer, &length, &longer), DOCUMENT_OK);
  EXPECT_EQ(length, 16u);
  EXPECT_EQ(longer, TRUE);
  EXPECT_EQ(store().QueryLineLength(1), 10u);
}

TEST_F(LoaderTest, LargeFileLoadsWithoutPacing) {
  DosSetSleepScale(1);  // the platform's sleeps as long as they really are
  std::string text;
  text.reserve(64u << 20);
  for (ULONG i = 0; text.size() < (64u << 20); ++i)
    text += "row " + std::to_string(i) + std::string(i % 90, '.') + "\n";
  const std::string path = dir.Write("big", text);
  ASSERT_EQ(store().Open(path.c_str(), 50, nullptr), NO_ERROR);
  // Loaded at 8 KiB a second, as once paced, this would take more than two hours.
  ASSERT_TRUE(WaitUntilLoaded(store(), std::chrono::seconds(30)));
  EXPECT_EQ(QueryLoadState(store()).bytesRead, text.size());
  EXPECT_EQ(RecordedStarts(store()), SplitLines(text).starts);
  store().SetHexMode(TRUE);
  const RowNumber lastRow = (text.size() - 1) / 16;
  EXPECT_EQ(FetchRow(store(), lastRow, 79).text, HexRow(text, lastRow));
}

TEST_F(LoaderTest, OpenReadsAtMostTheFirstScreenBudget) {
  struct Case {
    const char* name;
    std::string text;
    RowNumber wanted;
    RowNumber linesAtLeast;
  };
  std::string shortLines;
  for (int i = 0; shortLines.size() < 3 * FIRST_SCREEN_BUDGET; ++i) shortLines += "line " + std::to_string(i) + "\n";
  const Case cases[] = {
      {"no line end", std::string(3 * FIRST_SCREEN_BUDGET + 5, 'x'), 50, 1},
      {"lines longer than the budget",
       std::string(FIRST_SCREEN_BUDGET + 7, 'y') + "\n" + std::string(FIRST_SCREEN_BUDGET, 'z') + "\n", 50, 1},
      {"short lines", shortLines, 50, 50},
      {"every line wanted", shortLines, ALL_LINES, 1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    store().HoldLoader(true);
    RowNumber available = 0;
    ASSERT_EQ(store().Open(dir.Write("f", c.text).c_str(), c.wanted, &available), NO_ERROR);
    const LoadState doc = QueryLoadState(store());
    EXPECT_LE(doc.bytesRead, FIRST_SCREEN_BUDGET);
    EXPECT_GE(available, c.linesAtLeast);
    EXPECT_EQ(QueryExtentNow(store()).loaded, 0u) << "the loader reads the rest";
    store().HoldLoader(false);
    ASSERT_TRUE(WaitUntilLoaded(store()));
    EXPECT_EQ(QueryLoadState(store()).bytesRead, c.text.size());
    EXPECT_EQ(FetchRow(store(), 0, 0xFFFF).text, SplitLines(c.text).lines[0].substr(0, 0xFFFF));
  }
}

// A reader thread fetching rows in a loop while this thread opens, reopens and closes files: every
// row it gets must be a row of one of the files, never torn, never read from freed memory.
class ReopenRaceTest : public StoreTest, public ::testing::WithParamInterface<BOOL> {};

TEST_P(ReopenRaceTest, ReaderSeesOnlyWholeRowsOfOneFile) {
  const bool hex = GetParam();
  std::string a;
  std::string b;
  for (int i = 0; a.size() < 30 * CHUNK_SIZE; ++i) a += "A" + std::to_string(i) + std::string(i % 40, 'a') + "\r\n";
  for (int i = 0; b.size() < 30 * CHUNK_SIZE; ++i) b += "B" + std::to_string(i) + std::string(i % 13, 'b') + "\n";
  const Split splitA = SplitLines(a);
  const Split splitB = SplitLines(b);
  const std::string pathA = dir.Write("a", a);
  const std::string pathB = dir.Write("b", b);
  const std::string missing = dir.Path("missing");
  store().SetHexMode(hex);

  std::atomic<bool> stop{false};
  std::atomic<int> good{0};
  std::string mismatch;
  std::thread reader([&] {
    std::mt19937 random(3);
    char buffer[512];
    while (!stop.load()) {
      RowNumber row = random() % 10000;
      ULONG length = 0;
      RowNumber rows = 0;
      ULONG width = 0, loaded = 0;
      if (store().QueryExtent(&rows, &width, &loaded) != DOCUMENT_OK) mismatch = "extent failed";
      if (store().GetDisplayLine(row, buffer, hex ? 80 : sizeof buffer, &length) != DOCUMENT_OK) continue;
      std::string got(buffer, length);
      bool ok;
      if (hex) {
        ok = (row * 16u < a.size() && got == HexRow(a, row)) || (row * 16u < b.size() && got == HexRow(b, row));
      } else {
        auto prefixOf = [&](const Split& s) { return row < s.lines.size() && s.lines[row].rfind(got, 0) == 0; };
        ok = prefixOf(splitA) || prefixOf(splitB);
      }
      if (!ok && mismatch.empty()) mismatch = "row " + std::to_string(row) + ": " + got;
      good.fetch_add(1);
    }
  });

  std::mt19937 random(11);
  for (int i = 0; i < 80; ++i) {
    const std::string& path = i % 5 == 4 ? missing : (i % 2 ? pathA : pathB);
    store().Open(path.c_str(), random() % 300, nullptr);
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 3000));
    if (i % 7 == 3) store().Close();
  }
  // Let the reader finish rows of a fully loaded file too.
  store().Open(pathA.c_str(), ALL_LINES, nullptr);
  while (good.load() < 200) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  stop.store(true);
  reader.join();
  EXPECT_EQ(mismatch, "");
}

INSTANTIATE_TEST_SUITE_P(TextAndHex, ReopenRaceTest, ::testing::Values(FALSE, TRUE),
                         [](const auto& info) { return info.param ? "Hex" : "Text"; });

}  // namespace
}  // namespace store_test
