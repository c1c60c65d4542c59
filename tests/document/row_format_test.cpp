// How rows are cut in each row format: the line ends of the PC and EBCDIC code pages, fixed and
// variable records, in any split of the bytes into steps (no loader runs here).
#include <initializer_list>
#include <iterator>
#include <random>

#include "store_fixture.h"

namespace store_test {
namespace {

// Fixture whose Rows helper opens a file in a chosen row format and reads back every row, so each
// case here gets a fresh open.
class RowFormatTest : public StoreTest {
 protected:
  void TearDown() override {
    // Rows sets the format on the store and nothing else resets it, so the default is put back
    // before the base teardown.
    store().SetRowFormat(RowFormat{});
    StoreTest::TearDown();
  }

  // Opens `bytes` in `format` and returns every row's text.
  std::vector<std::string> Rows(const std::string& bytes, const RowFormat& format) {
    // The format is set before Open, so that open indexes the file with it.
    store().SetRowFormat(format);
    // ALL_LINES makes the open read the whole file, so the check below can expect loaded to be 1
    // with no loader running.
    EXPECT_EQ(store().Open(dir.Write("f", bytes).c_str(), ALL_LINES, nullptr), NO_ERROR);
    std::vector<std::string> rows;
    const Extent e = QueryExtentNow(store());
    EXPECT_EQ(e.loaded, 1u);
    for (RowNumber row = 0; row < e.rows; ++row) rows.push_back(FetchRow(store(), row).text);
    // One past the last row must fail, which proves the returned list holds every row and no more.
    EXPECT_EQ(FetchRow(store(), e.rows).rc, DOCUMENT_FAILED);
    return rows;
  }
};

// The default format: lines end at CR, LF or CR LF.
constexpr RowFormat kPc{};
constexpr RowFormat kEbcdic{RecordFormat::lineEnds, LineEnds::ebcdic};
// Fixed-length records of `length` bytes; the line-ends field is filled only because the length
// follows it in the initializer.
constexpr RowFormat Fixed(ULONG length) { return {RecordFormat::fixed, LineEnds::pc, length}; }
constexpr RowFormat kVariable{RecordFormat::variable};
constexpr RowFormat kUtf16Le{RecordFormat::lineEnds, LineEnds::utf16le};
constexpr RowFormat kUtf16Be{RecordFormat::lineEnds, LineEnds::utf16be};

// Each value is cast to char, so zero bytes and values above 127 are kept as single bytes of the
// string.
std::string Bytes(std::initializer_list<int> values) {
  std::string bytes;
  for (int v : values) bytes += static_cast<char>(v);
  return bytes;
}

// A variable record: its descriptor, then its bytes.
std::string Record(const std::string& bytes) {
  // The length counts the 4 descriptor bytes too, written high byte first and followed by two zero
  // bytes: Record("abc") is 00 07 00 00 'a' 'b' 'c', 7 bytes.
  const std::size_t length = bytes.size() + 4;
  return std::string{static_cast<char>(length >> 8), static_cast<char>(length & 0xFF), '\0', '\0'} + bytes;
}

// One case of RowsOfEachFormat: bytes, the format to read them in, and the rows that must come
// out.
struct FormatCase {
  const char* name;
  RowFormat format;
  std::string bytes;
  std::vector<std::string> rows;
};

TEST_F(RowFormatTest, RowsOfEachFormat) {
  // In the damaged-length case the second descriptor gives length 2, less than its own 4 bytes, so
  // reading stops there and an empty last row stands at that descriptor.
  const std::vector<FormatCase> cases = {
      {"PC: CR, LF and CR LF end lines", kPc, "a\rb\nc\r\nd", {"a", "b", "c", "d"}},
      {"PC: the EBCDIC line ends are bytes like others",
       kPc,
       "a\x15"
       "b\x25"
       "c",
       {"a\x15"
        "b\x25"
        "c"}},
      {"EBCDIC: NL",
       kEbcdic,
       "a\x15"
       "b",
       {"a", "b"}},
      {"EBCDIC: LF",
       kEbcdic,
       "a\x25"
       "b",
       {"a", "b"}},
      {"EBCDIC: CR", kEbcdic, "a\rb", {"a", "b"}},
      {"EBCDIC: CR LF is one end",
       kEbcdic,
       "a\r\x25"
       "b",
       {"a", "b"}},
      {"EBCDIC: CR NL is one end",
       kEbcdic,
       "a\r\x15"
       "b",
       {"a", "b"}},
      {"EBCDIC: NL CR is two",
       kEbcdic,
       "a\x15\r"
       "b",
       {"a", "", "b"}},
      {"EBCDIC: the ASCII LF is a byte like others", kEbcdic, "a\nb", {"a\nb"}},
      {"EBCDIC: a last NL starts nothing", kEbcdic, "\xC1\x15\xC2\x15", {"\xC1", "\xC2"}},
      {"fixed: rows of the length, the last one short", Fixed(4), "ABCDEFGHIJ", {"ABCD", "EFGH", "IJ"}},
      {"fixed: line ends are bytes of the record", Fixed(3), "a\r\nb\n", {"a\r\n", "b\n"}},
      {"fixed: exactly whole records", Fixed(2), "abcd", {"ab", "cd"}},
      {"fixed: longer than the file", Fixed(80), "short", {"short"}},
      {"fixed: an empty file has one empty row", Fixed(80), "", {""}},
      {"fixed: one byte a row", Fixed(1), "xyz", {"x", "y", "z"}},
      {"variable: records without their descriptors",
       kVariable,
       Record("abc") + Record("") + Record("de\r\n"),
       {"abc", "", "de\r\n"}},
      {"variable: a short last record shows what there is",
       kVariable,
       Record("abc") + Record("defgh").substr(0, 6),
       {"abc", "de"}},
      {"variable: a damaged length ends the records",
       kVariable,
       Record("xy") + std::string("\x00\x02\x00\x00zzzz", 8),
       {"xy", ""}},
      {"variable: a descriptor must end in two zero bytes",
       kVariable,
       Record("xy") + std::string("\x00\x06\x01\x00zz", 6),
       {"xy", ""}},
      {"variable: a descriptor cut off by the end", kVariable, Record("z") + std::string(1, '\0'), {"z", ""}},
      {"UTF-16LE: CR LF, LF and CR units",
       kUtf16Le,
       Bytes({'a', 0, 13, 0, 10, 0, 'b', 0, 10, 0, 'c', 0, 13, 0, 'd', 0}),
       {Bytes({'a', 0}), Bytes({'b', 0}), Bytes({'c', 0}), Bytes({'d', 0})}},
      {"UTF-16LE: a 0A or 0D byte in another unit ends nothing",
       kUtf16Le,
       Bytes({0x0A, 0x0D, 0x41, 0x0A, 0x0D, 0x0A}),
       {Bytes({0x0A, 0x0D, 0x41, 0x0A, 0x0D, 0x0A})}},
      {"UTF-16LE: an odd last byte belongs to the last row",
       kUtf16Le,
       Bytes({'a', 0, 10, 0, 'b'}),
       {Bytes({'a', 0}), "b"}},
      {"UTF-16LE: an odd last byte within the last row", kUtf16Le, Bytes({'a', 0, 'b'}), {Bytes({'a', 0, 'b'})}},
      {"UTF-16LE: half a unit after a CR that cannot become an LF",
       kUtf16Le,
       Bytes({'a', 0, 13, 0, 'b'}),
       {Bytes({'a', 0}), "b"}},
      {"UTF-16LE: half a unit after a CR that may still become an LF",
       kUtf16Le,
       Bytes({'a', 0, 13, 0, 10}),
       {Bytes({'a', 0})}},
      {"UTF-16BE: half a unit after a CR", kUtf16Be, Bytes({0, 'a', 0, 13, 0x80}), {Bytes({0, 'a'}), "\x80"}},
      {"UTF-16LE: a byte-order mark is part of the first row",
       kUtf16Le,
       Bytes({0xFF, 0xFE, 'a', 0, 10, 0}),
       {Bytes({0xFF, 0xFE, 'a', 0})}},
      {"UTF-16LE: a surrogate pair is two units of a row",
       kUtf16Le,
       Bytes({0x3D, 0xD8, 0x00, 0xDE, 10, 0, 'x', 0}),
       {Bytes({0x3D, 0xD8, 0x00, 0xDE}), Bytes({'x', 0})}},
      {"UTF-16BE: the same units the other way round",
       kUtf16Be,
       Bytes({0, 'a', 0, 13, 0, 10, 0, 'b', 0, 13}),
       {Bytes({0, 'a'}), Bytes({0, 'b'})}},
      {"UTF-16BE: a little-endian LF is no line end",
       kUtf16Be,
       Bytes({'a', 0, 10, 0, 'b', 0}),
       {Bytes({'a', 0, 10, 0, 'b', 0})}},
  };
  for (const FormatCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Rows opens a new file for each case, so no case's index carries over to the next.
    EXPECT_EQ(Rows(c.bytes, c.format), c.rows);
  }
}

// The damage offset is where the bad descriptor starts, not where reading stopped; a record cut
// short by the end of the file counts as no damage.
TEST_F(RowFormatTest, DamagedDescriptorsAreReportedWhereTheyStand) {
  struct DamageCase {
    std::string bytes;
    ByteOffset damage;
  };
  // Record("xy") is 6 bytes, so a descriptor of length 3 after it is damaged at 6; Record("z") is
  // 5, so three zero bytes after it, too few for a descriptor, are damaged at 5.
  const std::vector<DamageCase> cases = {
      {Record("abc") + Record("d"), NO_RECORD_DAMAGE},
      {Record("abc") + Record("defgh").substr(0, 6), NO_RECORD_DAMAGE},  // short, not damaged
      {Record("xy") + std::string("\x00\x03\x00\x00", 4), 6},
      {std::string("\xFF\xFF\x12\x34", 4), 0},
      {Record("z") + std::string(3, '\0'), 5},
      {std::string(1, '\0'), 0},
  };
  for (const DamageCase& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.bytes));
    Rows(c.bytes, kVariable);
    EXPECT_EQ(store().QueryRecordDamage(), c.damage);
  }
  // Other formats know no descriptors.
  Rows(std::string(1, '\0'), Fixed(8));
  EXPECT_EQ(store().QueryRecordDamage(), NO_RECORD_DAMAGE);
}

TEST_F(RowFormatTest, RecordsAreReadWholeByPiecesWhateverBytesTheyHold) {
  // With records of 6 the file is two rows, "a\r\nb\nc" and "second"; the CR and LF inside the
  // first are data.
  store().SetRowFormat(Fixed(6));
  ASSERT_EQ(store().Open(dir.Write("f",
                                   "a\r\nb\nc"
                                   "second")
                             .c_str(),
                         ALL_LINES, nullptr),
            NO_ERROR);
  char piece[16] = {};
  ULONG length = 0;
  BOOL ends = FALSE;
  ASSERT_EQ(store().ReadLinePiece(0, 0, piece, 4, &length, &ends), DOCUMENT_OK);
  EXPECT_EQ(std::string(piece, length), "a\r\nb");
  EXPECT_FALSE(ends);
  // The second piece starts at byte 4 of the row and holds its last 2 bytes, so ends is set; the
  // LF before 'c' did not end the row.
  ASSERT_EQ(store().ReadLinePiece(0, 4, piece, 4, &length, &ends), DOCUMENT_OK);
  EXPECT_EQ(std::string(piece, length), "\nc");
  EXPECT_TRUE(ends);
  // Blocks of lines are for CR and LF only: other formats are read a row at a time.
  RowNumber lines = 9;
  // lines starts at 9 so that the 0 written back is seen to come from ReadLines.
  ASSERT_EQ(store().ReadLines(0, piece, sizeof piece, &length, &lines), DOCUMENT_OK);
  EXPECT_EQ(lines, 0u);
}

TEST_F(RowFormatTest, RowAtAnOffsetAndTheOffsetOfARow) {
  // Rows start at 0, 4 and 9: "one" then NL, "two" then CR and EBCDIC LF as one end, then "three".
  const std::string ebcdic = "one\x15two\r\x25three\x15";
  Rows(ebcdic, kEbcdic);
  EXPECT_EQ(store().QueryRowOffset(1), 4u);
  EXPECT_EQ(store().QueryRowOffset(2), 9u);
  // Offsets 3 and 8 are line ends and belong to the row they end; 99 lies past the file and gives
  // the last row.
  for (auto [offset, row] :
       std::vector<std::pair<ByteOffset, RowNumber>>{{0, 0}, {3, 0}, {4, 1}, {8, 1}, {9, 2}, {99, 2}})
    EXPECT_EQ(store().QueryRowAt(offset), row) << offset;
  // The records take 6, 4 and 6 bytes, so rows 1 and 2 start at 6 and 10, and offset 11 falls
  // within the third record.
  Rows(Record("ab") + Record("") + Record("cd"), kVariable);
  EXPECT_EQ(store().QueryRowOffset(1), 6u);
  EXPECT_EQ(store().QueryRowOffset(2), 10u);
  EXPECT_EQ(store().QueryRowAt(5), 0u);
  EXPECT_EQ(store().QueryRowAt(6), 1u);
  EXPECT_EQ(store().QueryRowAt(11), 2u);
  // Rows of 3 over 7 bytes start at 0, 3 and 6; offset 60, past the end, maps to the last row, 2.
  Rows("abcdefg", Fixed(3));
  EXPECT_EQ(store().QueryRowOffset(2), 6u);
  EXPECT_EQ(store().QueryRowAt(5), 1u);
  EXPECT_EQ(store().QueryRowAt(60), 2u);
}

// Indexes `bytes` in `format` directly, with a checkpoint at every line, in the given step lengths.
LoadState IndexInSteps(const std::string& bytes, const RowFormat& format, const std::vector<ULONG>& steps) {
  LoadState doc;
  doc.format = format;
  // No file is behind this state; lineCount starts at 1 because the first row exists before any
  // byte is read.
  doc.data = AllocateDocumentData(nullptr, 1);
  doc.lineCount = 1;
  ULONG at = 0;
  for (ULONG length : steps) {
    // Each step is given its absolute offset `at`, so checkpoints record file offsets rather than
    // offsets within the step.
    IndexChunk(doc, reinterpret_cast<const BYTE*>(bytes.data()) + at, length, at);
    at += length;
  }
  // The checkpoints are committed once, after the last step, before Starts reads them.
  CommitCheckpoints(doc);
  return doc;
}

// Step lengths that add up to `total`, each between 1 and what is left; one step in three is
// forced to 1 byte so that cuts often fall inside a line end or a descriptor.
std::vector<ULONG> RandomSteps(std::mt19937& random, std::size_t total) {
  std::vector<ULONG> steps;
  for (ULONG left = static_cast<ULONG>(total); left > 0;) {
    ULONG length = std::uniform_int_distribution<ULONG>(1, left)(random);
    if (random() % 3 == 0) length = 1;
    steps.push_back(length);
    left -= length;
  }
  return steps;
}

// With a checkpoint at every line, the checkpoint offsets in order are the row starts.
std::vector<ByteOffset> Starts(const LoadState& doc) {
  std::vector<ByteOffset> starts;
  for (const Checkpoint& kept : doc.data->checkpoints) starts.push_back(kept.offset);
  return starts;
}

TEST_F(RowFormatTest, AnyStepSplitGivesTheSameRows) {
  // A fixed seed makes each run draw the same 2000 texts, so a failure repeats.
  std::mt19937 random(1047);
  for (int round = 0; round < 2000; ++round) {
    // EBCDIC text: the same starts as the PC rules give with both line feeds written as LF.
    static constexpr char alphabet[] = {'a', '\r', '\x15', '\x25', '\n'};
    std::string text(std::uniform_int_distribution<std::size_t>(1, 40)(random), ' ');
    for (char& c : text) c = alphabet[random() % sizeof alphabet];
    std::string asPc = text;
    // EBCDIC NL and LF both become '\n' and the ASCII LF becomes 'x', an ordinary byte there; CR
    // stays, so CR NL and CR LF both read as the single PC end CR LF.
    for (char& c : asPc) c = c == '\x15' || c == '\x25' ? '\n' : c == '\n' ? 'x' : c;
    const LoadState ebcdic = IndexInSteps(text, kEbcdic, RandomSteps(random, text.size()));
    ASSERT_EQ(Starts(ebcdic), SplitLines(asPc).starts) << ::testing::PrintToString(text);

    // UTF-16: the PC rules over units, with traps (0A and 0D bytes in other units) between them.
    static constexpr char16_t units[] = {u'a', u'\r', u'\n', u'\u0A0D', u'\u0D0A', u'\u0A41'};
    std::string asChars(std::uniform_int_distribution<std::size_t>(1, 30)(random), ' ');
    std::string le;
    for (char& c : asChars) {
      const char16_t unit = units[random() % std::size(units)];
      // Only the plain CR and LF units map to line ends; 0A0D, 0D0A and 0A41 hold those bytes in
      // the wrong place or beside another byte and map to 'x'.
      c = unit == u'\r' ? '\r' : unit == u'\n' ? '\n' : 'x';
      // Low byte first, as little-endian UTF-16 lays out a unit.
      le += static_cast<char>(unit & 0xFF);
      le += static_cast<char>(unit >> 8);
    }
    std::vector<ByteOffset> unitStarts;
    // Each character stands for a 2-byte unit, so a start at character 3 is byte 6.
    for (ByteOffset start : SplitLines(asChars).starts) unitStarts.push_back(2 * start);
    const LoadState utf16 = IndexInSteps(le, kUtf16Le, RandomSteps(random, le.size()));
    ASSERT_EQ(Starts(utf16), unitStarts) << ::testing::PrintToString(asChars);

    // Variable records: the descriptors' offsets, wherever the steps cut them.
    std::string records;
    std::vector<ByteOffset> expected;
    for (int n = std::uniform_int_distribution<int>(1, 8)(random); n > 0; --n) {
      // The expected start is the descriptor's offset, taken before its record is appended; bodies
      // run from 0 to 5 bytes.
      expected.push_back(records.size());
      records += Record(std::string(random() % 6, 'r'));
    }
    const LoadState variable = IndexInSteps(records, kVariable, RandomSteps(random, records.size()));
    ASSERT_EQ(Starts(variable), expected) << ::testing::PrintToString(records);
    // Records built whole stay undamaged however the steps cut their descriptors.
    ASSERT_EQ(variable.recordDamage, NO_RECORD_DAMAGE);
  }
}

}  // namespace
}  // namespace store_test
