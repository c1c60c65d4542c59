// Documents are objects: several open at once in one process, each with its own loader, read while
// all of them load; row sets map their rows to the document's and back; the index keeps its promise
// of how far a reader scans from a checkpoint.
#include <random>
#include <thread>
#include <type_traits>

#include "rowset.h"
#include "store_fixture.h"

namespace store_test {
namespace {

using DocumentsTest = StoreTest;

// Lines "line 000000" to "line NNNNNN", twelve bytes each with the LF: as fixed records of twelve
// bytes, each line is a record with its LF.
std::string FixedWidthLines(int count) {
  std::string text;
  char line[32];  // room for any int, so the format is never cut
  for (int i = 0; i < count; ++i) {
    std::snprintf(line, sizeof line, "line %06d\n", i);
    text += line;
  }
  return text;
}

// Reads every row of `document` from the last to the first while it loads (each row waited for),
// and compares it with `expected(row)`; the mismatches.
template <typename Expected>
int CountMismatches(const Document& document, RowNumber rows, Expected expected) {
  int mismatches = 0;
  for (RowNumber row = rows; row-- > 0;) {
    if (FetchRow(document, row).text != expected(row)) ++mismatches;
  }
  return mismatches;
}

TEST_F(DocumentsTest, AFileUnderTwoRowFormatsAndAStreamLoadAndReadAtOnce) {
  constexpr int kLines = 200000;  // 2.4 MB: far more than an open reads
  const std::string text = FixedWidthLines(kLines);
  const std::string path = dir.Write("lines.txt", text);
  const Split split = SplitLines(text);
  // Small steps, each loader held after two of them: all three are still loading when read.
  const DocumentOptions slow{.loaderStepChunks = 1};
  Document byLines(slow);
  Document byRecords(slow);
  Document stream(slow);
  byRecords.SetNextRowFormat({.records = RecordFormat::fixed, .fixedLength = 12});
  for (Document* document : {&byLines, &byRecords, &stream}) document->HoldLoader(true, 2);
  ASSERT_EQ(byLines.Open(path.c_str(), 50, nullptr), NO_ERROR);
  ASSERT_EQ(byRecords.Open(path.c_str(), 50, nullptr), NO_ERROR);
  Pipe pipe;
  ASSERT_TRUE(pipe.Write(text.substr(0, 1000)));
  ASSERT_EQ(stream.OpenStream(pipe.TakeReader(), 50, nullptr), NO_ERROR);
  for (Document* document : {&byLines, &byRecords, &stream}) EXPECT_EQ(QueryExtentNow(*document).loaded, 0u);

  // The last rows are asked for first: each reader waits on its own document's loader.
  int linesWrong = -1;
  int recordsWrong = -1;
  int streamWrong = -1;
  std::thread lines(
      [&] { linesWrong = CountMismatches(byLines, kLines, [&](RowNumber row) { return split.lines[row]; }); });
  std::thread records([&] {
    recordsWrong = CountMismatches(byRecords, kLines, [&](RowNumber row) { return text.substr(row * 12, 12); });
  });
  std::thread streamed(
      [&] { streamWrong = CountMismatches(stream, kLines, [&](RowNumber row) { return split.lines[row]; }); });
  for (Document* document : {&byLines, &byRecords, &stream}) document->HoldLoader(false);
  ASSERT_TRUE(pipe.Write(text.substr(1000)));
  pipe.CloseWriter();
  lines.join();
  records.join();
  streamed.join();
  EXPECT_EQ(linesWrong, 0);
  EXPECT_EQ(recordsWrong, 0);
  EXPECT_EQ(streamWrong, 0);
  for (Document* document : {&byLines, &byRecords, &stream}) {
    ASSERT_TRUE(WaitUntilLoaded(*document));
    EXPECT_EQ(QueryExtentNow(*document).rows, static_cast<RowNumber>(kLines));
  }
  // Each keeps its own mode: hex rows in one leave the other's text rows alone.
  byRecords.SetHexMode(TRUE);
  EXPECT_EQ(FetchRow(byRecords, 1, 79).text, HexRow(text, 1));
  EXPECT_EQ(FetchRow(byLines, 1).text, "line 000001");
  // Closing one leaves the others as they are.
  byLines.Close();
  EXPECT_EQ(FetchRow(byLines, 0).rc, DOCUMENT_FAILED);
  EXPECT_EQ(FetchRow(stream, kLines - 1).text, "line 199999");
}

TEST(RowSetTest, ListedRowsMapBothWaysAtTheEdges) {
  Document document;
  ListedRows set(document);
  EXPECT_EQ(set.QueryRows(), 0u);
  EXPECT_EQ(set.DocumentRow(0), 0u) << "an empty set";
  EXPECT_EQ(set.RowOf(5), 0u) << "an empty set";
  for (RowNumber row : {2, 5, 9}) EXPECT_TRUE(set.Append(row));
  EXPECT_FALSE(set.Append(9)) << "each row once";
  EXPECT_FALSE(set.Append(4)) << "in the document's order";
  EXPECT_EQ(set.QueryRows(), 3u);
  const struct {
    RowNumber documentRow;
    RowNumber setRow;
  } nearest[] = {
      {0, 0},  {2, 0},              // before the first, and the first
      {3, 0},  {4, 1},              // nearer the one before, then the one after
      {5, 1},  {7, 1},              // listed; halfway between two goes to the earlier
      {8, 2},  {9, 2},              // nearer the last; the last
      {10, 2}, {~RowNumber(0), 2},  // past the last
  };
  for (const auto& c : nearest) EXPECT_EQ(set.RowOf(c.documentRow), c.setRow) << "document row " << c.documentRow;
  const RowNumber listed[] = {2, 5, 9};
  for (RowNumber row = 0; row < 3; ++row) {
    EXPECT_EQ(set.DocumentRow(row), listed[row]);
    EXPECT_EQ(set.RowOf(set.DocumentRow(row)), row) << "there and back";
  }
  EXPECT_EQ(set.DocumentRow(3), 10u) << "past the set: after its last row";
}

TEST_F(DocumentsTest, AllRowsAreTheDocumentsOwnAndReadThroughTheSet) {
  const AllRows all(store());
  EXPECT_EQ(all.QueryRows(), 0u);
  EXPECT_EQ(all.RowOf(7), 0u) << "nothing open";
  ASSERT_EQ(store().Open(dir.Write("f", "a\nbb\nccc\n").c_str(), ALL_LINES, nullptr), NO_ERROR);
  ASSERT_TRUE(WaitUntilLoaded(store()));
  EXPECT_EQ(all.QueryRows(), 3u);
  for (RowNumber row = 0; row < 3; ++row) {
    EXPECT_EQ(all.DocumentRow(row), row);
    EXPECT_EQ(all.RowOf(row), row);
  }
  EXPECT_EQ(all.RowOf(3), 2u) << "past the end: the last row";
  char text[8];
  ULONG length = 0;
  ASSERT_EQ(all.GetDisplayLine(2, text, sizeof text, &length), DOCUMENT_OK);
  EXPECT_EQ(std::string(text, length), "ccc");
  ListedRows some(store());
  some.Append(1);
  ASSERT_EQ(some.GetDisplayLine(0, text, sizeof text, &length), DOCUMENT_OK);
  EXPECT_EQ(std::string(text, length), "bb");
  RowNumber rows = 0;
  ULONG width = 0;
  ULONG loaded = 0;
  ASSERT_EQ(some.QueryExtent(&rows, &width, &loaded), DOCUMENT_OK);
  EXPECT_EQ(rows, 1u);
  EXPECT_EQ(loaded, 1u);
}

TEST_F(DocumentsTest, AReaderNeverScansMoreThanASpanOrTheLinesOfAStep) {
  // Lines of every length around the span: short ones, ones longer than the span, runs of both.
  std::mt19937 random(256);
  std::string text;
  while (text.size() < 6 * CHECKPOINT_SPAN) {
    const ULONG length = random() % 4 == 0 ? CHECKPOINT_SPAN / 3 + random() % CHECKPOINT_SPAN : random() % 200;
    text.append(length, 'x');
    text += '\n';
  }
  ASSERT_EQ(store().Open(dir.Write("f", text).c_str(), ALL_LINES, nullptr), NO_ERROR);
  ASSERT_TRUE(WaitUntilLoaded(store()));
  const std::deque<Checkpoint> kept = QueryLoadState(store()).data->checkpoints;
  const Split split = SplitLines(text);
  ASSERT_EQ(QueryExtentNow(store()).rows, split.starts.size());
  std::size_t before = 0;  // the last checkpoint at or before the line
  for (RowNumber row = 0; row < split.starts.size(); ++row) {
    while (before + 1 < kept.size() && kept[before + 1].row <= row) ++before;
    ASSERT_EQ(kept[before].offset, split.starts[kept[before].row]) << "a checkpoint at a line start";
    EXPECT_LT(row - kept[before].row, CHECKPOINT_LINES) << "row " << row;
    EXPECT_LE(split.starts[row] - kept[before].offset, CHECKPOINT_SPAN) << "row " << row;
  }
}

}  // namespace
}  // namespace store_test

namespace store_test {
// Rows and bytes are quantities of different kinds: an integer becomes either, but neither is taken
// for the other.
static_assert(!std::is_convertible_v<ByteOffset, RowNumber> && !std::is_convertible_v<RowNumber, ByteOffset>);
static_assert(std::is_convertible_v<std::uint64_t, RowNumber> && std::is_convertible_v<RowNumber, std::uint64_t>);
static_assert(std::numeric_limits<RowNumber>::max() == ~std::uint64_t{0});
}  // namespace store_test
