// Line starts, widths and chunk handling of files read whole at open (no loader runs here).
#include <random>

#include "store_fixture.h"

namespace store_test {
namespace {

using LineTableTest = StoreTest;

// Each case lists the byte offset of every line start and the widest width the store should
// report.
struct LineCase {
  const char* name;
  std::string bytes;
  std::vector<ByteOffset> starts;
  ULONG widest;
};

// CR LF is one line end, and CR or LF alone is one too; LF then CR counts as two. A line end as
// the last byte adds no empty row, so "\n" alone is one row. The last line is never measured, and
// a width of 70000 needs more than sixteen bits.
TEST_F(LineTableTest, LineStartRules) {
  const std::vector<LineCase> cases = {
      {"empty file", "", {0}, 0},
      {"no line end", "abc", {0}, 0},
      {"CR LF", "a\r\nb", {0, 3}, 1},
      {"LF", "a\nb", {0, 2}, 0},
      {"CR", "abc\rdef", {0, 4}, 2},
      {"CR CR", "\r\r", {0, 1}, 1},
      {"LF CR is two ends", "a\n\rb", {0, 2, 3}, 1},
      {"LF LF", "\n\nx", {0, 1, 2}, 1},
      {"CR LF CR LF", "\r\n\r\nx", {0, 2, 4}, 0},
      {"ends in LF", "ab\ncd\n", {0, 3}, 1},
      {"ends in CR LF", "ab\r\ncd\r\n", {0, 4}, 2},
      {"ends in CR", "ab\r", {0}, 0},
      {"only LF", "\n", {0}, 0},
      {"last line is never measured", "a\nlonger last line", {0, 2}, 0},
      {"widest of several", "abcd\r\nab\r\nabcdef\r\nz", {0, 6, 10, 18}, 6},
      {"wider than 16 bits", std::string(70000, 'w') + "\r\nz", {0, 70002}, 70000},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.name);
    RowNumber available = 0;
    ASSERT_EQ(store().Open(dir.Write("f", c.bytes).c_str(), ALL_LINES, &available), NO_ERROR);
    // The available count given back by Open equals the number of line starts.
    EXPECT_EQ(available, c.starts.size());
    EXPECT_EQ(RecordedStarts(store()), c.starts);
    Extent e = QueryExtentNow(store());
    EXPECT_EQ(e.rows, c.starts.size());
    EXPECT_EQ(e.width, c.widest);
    EXPECT_EQ(e.loaded, 1u);
  }
}

// Builds an index over `bytes` directly, with a checkpoint at every line, in the given chunk lengths.
LoadState IndexInChunks(const std::string& bytes, const std::vector<ULONG>& chunkLengths) {
  LoadState doc;
  doc.data = AllocateDocumentData(nullptr, 1);
  doc.lineCount = 1;
  ULONG at = 0;
  for (ULONG length : chunkLengths) {
    // Each chunk is passed with its own file offset `at`, so the line starts found in it are
    // absolute offsets.
    IndexChunk(doc, reinterpret_cast<const BYTE*>(bytes.data()) + at, length, at);
    at += length;
  }
  // Checkpoints are committed once, after the last chunk, so that a line end split across chunks
  // has already been settled.
  CommitCheckpoints(doc);
  return doc;
}

std::string RandomText(std::mt19937& random, std::size_t length) {
  // CR and LF each appear twice, so two thirds of the bytes are line ends and every mix of CR and
  // LF turns up.
  static constexpr char alphabet[] = {'a', 'b', '\r', '\n', '\r', '\n'};
  std::uniform_int_distribution<int> pick(0, sizeof alphabet - 1);
  std::string text(length, ' ');
  for (char& c : text) c = alphabet[pick(random)];
  return text;
}

TEST_F(LineTableTest, AnyChunkSplitGivesTheReferenceTable) {
  // A fixed seed makes a failing round repeat exactly. The failure message prints the text and its
  // chunk lengths.
  std::mt19937 random(20240611);
  for (int round = 0; round < 3000; ++round) {
    std::string text = RandomText(random, std::uniform_int_distribution<std::size_t>(1, 48)(random));
    std::vector<ULONG> chunks;
    for (ULONG left = static_cast<ULONG>(text.size()); left > 0;) {
      ULONG length = std::uniform_int_distribution<ULONG>(1, left)(random);
      // Single-byte chunks are where carried line ends matter most; make them common.
      if (random() % 3 == 0) length = 1;
      chunks.push_back(length);
      left -= length;
    }
    LoadState doc = IndexInChunks(text, chunks);
    Split expected = SplitLines(text);
    std::vector<ByteOffset> starts;
    // Every line has a checkpoint here, so the checkpoint rows must count 0, 1, 2, and so on, and
    // their offsets make up the table of line starts.
    for (const Checkpoint& kept : doc.data->checkpoints) {
      ASSERT_EQ(kept.row, starts.size()) << "a checkpoint at every line";
      starts.push_back(kept.offset);
    }
    ASSERT_EQ(starts.size(), doc.lineCount);
    ASSERT_EQ(starts, expected.starts) << "round " << round << ", " << ::testing::PrintToString(text) << " in chunks "
                                       << ::testing::PrintToString(chunks);
    ASSERT_EQ(doc.widestLine, expected.widest) << "round " << round;
  }
}

TEST_F(LineTableTest, FilesReadInChunksGiveTheReferenceLines) {
  std::mt19937 random(7);
  for (int round = 0; round < 40; ++round) {
    // Sizes range from 0 to three chunks plus 20, so files end before, on and after chunk
    // boundaries.
    std::size_t size = std::uniform_int_distribution<std::size_t>(0, 3 * CHUNK_SIZE + 20)(random);
    std::string text = RandomText(random, size);
    // Put line ends on the chunk boundaries often, in every combination.
    for (std::size_t boundary = CHUNK_SIZE; boundary + 1 < text.size(); boundary += CHUNK_SIZE) {
      // Each side of a boundary gets CR, LF or a letter, so a CR LF pair can be split across two
      // chunks.
      text[boundary - 1] = "\r\na"[random() % 3];
      text[boundary] = "\r\nb"[random() % 3];
    }
    SCOPED_TRACE("round " + std::to_string(round) + ", size " + std::to_string(size));
    ASSERT_EQ(store().Open(dir.Write("f", text).c_str(), ALL_LINES, nullptr), NO_ERROR);
    Split expected = SplitLines(text);
    ASSERT_EQ(RecordedStarts(store()), expected.starts);
    Extent e = QueryExtentNow(store());
    EXPECT_EQ(e.width, expected.widest);
    ASSERT_EQ(e.rows, expected.lines.size());
    for (RowNumber row = 0; row < e.rows; ++row) {
      Row got = FetchRow(store(), row);
      ASSERT_EQ(got.rc, DOCUMENT_OK) << "row " << row;
      ASSERT_EQ(got.text, expected.lines[row]) << "row " << row;
    }
  }
}

TEST_F(LineTableTest, WholeAndTailChunks) {
  for (ULONG size : {0u, 4095u, 4096u, 4097u, 8192u}) {
    SCOPED_TRACE("size " + std::to_string(size));
    // No line ends: an open that wants two lines reads until the file is found to be at its end.
    std::string bytes(size, 'x');
    // The last byte differs from the rest, so a row that lost its final byte fails the compare.
    if (size > 0) bytes.back() = 'Z';
    // The open asks for two lines, but the file has only one, so it reads to the end and loading
    // is already over.
    ASSERT_EQ(store().Open(dir.Write("f", bytes).c_str(), 2, nullptr), NO_ERROR);
    LoadState doc = QueryLoadState(store());
    EXPECT_FALSE(doc.loading);
    EXPECT_EQ(doc.bytesRead, size);
    EXPECT_EQ(QueryExtentNow(store()).loaded, 1u);
    // A room of 0xFFFF holds the 8192-byte row whole.
    EXPECT_EQ(FetchRow(store(), 0, 0xFFFF).text, bytes);
  }
}

TEST_F(LineTableTest, NoLineEndCarriesOverToTheNextFile) {
  struct Case {
    const char* name;
    std::string first;
    std::string second;
    std::vector<ByteOffset> secondStarts;
  };
  std::string lfAtChunkEnd(CHUNK_SIZE, 'x');
  lfAtChunkEnd.back() = '\n';
  std::string crAtChunkEnd(CHUNK_SIZE, 'x');
  crAtChunkEnd.back() = '\r';
  const std::vector<Case> cases = {
      {"LF ending a chunk", lfAtChunkEnd, "ab\ncd", {0, 3}},
      {"CR ending a chunk", crAtChunkEnd, "\nab", {0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(store().Open(dir.Write("first", c.first).c_str(), ALL_LINES, nullptr), NO_ERROR);
    ASSERT_EQ(store().Open(dir.Write("second", c.second).c_str(), ALL_LINES, nullptr), NO_ERROR);
    EXPECT_EQ(RecordedStarts(store()), c.secondStarts);
  }
}

}  // namespace
}  // namespace store_test
