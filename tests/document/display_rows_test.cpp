// Text lines, hex rows and the extent of fully read files; what a failed open leaves behind.
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

#include "store_fixture.h"

namespace store_test {
namespace {

using DisplayRowsTest = StoreTest;

// The file holds a tab, a control byte and a NUL in row 0, then CR LF, an empty line, a ten-byte
// line and a last line with no end. Each case expects the line's bytes without their line end, cut
// at maxLength.
TEST_F(DisplayRowsTest, TextLinesAreCopiedVerbatimAndCut) {
  // The NUL is added as its own one-character string, since a string literal would end the text
  // there.
  std::string bytes =
      std::string("tab\there\x01", 9) + std::string(1, '\0') + "end\r\n" + "\r\n" + "0123456789\n" + "last";
  ASSERT_EQ(store().Open(dir.Write("f", bytes).c_str(), ALL_LINES, nullptr), NO_ERROR);
  struct Case {
    RowNumber row;
    ULONG maxLength;
    USHORT rc;
    std::string text;
    BOOL longer;  // the line goes on past the cut
  };
  // A maxLength of 10 equals the line's length, so nothing is left over and longer stays FALSE; 9
  // drops one byte and sets it. A maxLength of 0 copies nothing, yet still says TRUE for the
  // ten-byte line and FALSE for the empty row 1. Rows 4 and above fail, up to the largest
  // RowNumber.
  const std::vector<Case> cases = {
      {0, 2048, DOCUMENT_OK, std::string("tab\there\x01", 9) + std::string(1, '\0') + "end", FALSE},
      {1, 2048, DOCUMENT_OK, "", FALSE},
      {2, 2048, DOCUMENT_OK, "0123456789", FALSE},
      {2, 10, DOCUMENT_OK, "0123456789", FALSE},
      {2, 9, DOCUMENT_OK, "012345678", TRUE},
      {2, 4, DOCUMENT_OK, "0123", TRUE},
      {2, 0, DOCUMENT_OK, "", TRUE},
      {1, 0, DOCUMENT_OK, "", FALSE},
      {3, 2048, DOCUMENT_OK, "last", FALSE},
      {3, 3, DOCUMENT_OK, "las", TRUE},
      {4, 2048, DOCUMENT_FAILED, "", FALSE},
      {65535, 2048, DOCUMENT_FAILED, "", FALSE},
      {~RowNumber(0), 2048, DOCUMENT_FAILED, "", FALSE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("row " + std::to_string(c.row) + " max " + std::to_string(c.maxLength));
    // Eight spare '#' bytes past maxLength show any write beyond the returned length, such as a
    // terminator.
    std::vector<char> buffer(c.maxLength + 8u, '#');
    // 0xBEEF and 7 are values the call never gives back, so the checks can tell whether the
    // outputs were written at all.
    ULONG length = 0xBEEF;
    BOOL longer = 7;
    EXPECT_EQ(store().GetDisplayLine(c.row, buffer.data(), c.maxLength, &length, &longer), c.rc);
    if (c.rc == DOCUMENT_OK) {
      EXPECT_EQ(longer, c.longer);
      ASSERT_EQ(length, c.text.size());
      EXPECT_EQ(std::string(buffer.data(), length), c.text);
      EXPECT_EQ(buffer[length], '#') << "no terminator is written after a text line";
    } else {
      EXPECT_EQ(length, 0xBEEF);
    }
  }
}

// A hex row: the offset as two groups of four hex digits, sixteen bytes with a dash after the eighth,
// and the bytes as characters between stars; a short last row is padded to the full width.
TEST_F(DisplayRowsTest, HexRowsShowTheSplitOffsetTheBytesAndTheirCharacters) {
  store().SetHexMode(TRUE);
  // 65536 NUL bytes put the sixteen bytes of "Hello, World!\r\n\x80" at row 4096. Its offset 4096
  // * 16 = 0x10000 shows as "0001:0000", the high and the low sixteen bits.
  std::string first(65536, '\0');
  first += "Hello, World!\r\n\x80";
  ASSERT_EQ(store().Open(dir.Write("first", first).c_str(), ALL_LINES, nullptr), NO_ERROR);
  Row row = FetchRow(store(), 4096, 2048);
  ASSERT_EQ(row.rc, DOCUMENT_OK);
  EXPECT_EQ(row.text, " 0001:0000  48 65 6c 6c 6f 2c 20 57-6f 72 6c 64 21 0d 0a 80  *Hello, World!...*");

  // 22 bytes: row 1 starts at offset 16 = 0x10 and holds six bytes, so ten byte columns and ten
  // character places are blank.
  ASSERT_EQ(store().Open(dir.Write("second", "0123456789abcdefopqrst").c_str(), ALL_LINES, nullptr), NO_ERROR);
  row = FetchRow(store(), 1, 2048);
  ASSERT_EQ(row.rc, DOCUMENT_OK);
  EXPECT_EQ(row.text, " 0000:0010  6f 70 71 72 73 74                                *opqrst          *");
}

TEST_F(DisplayRowsTest, HexCharacterColumnRules) {
  store().SetHexMode(TRUE);
  // These bytes cover the control range, space, DEL, 0x80, 0x81, 0xFF and 0xA0. The expected
  // column shows dots for 0x00 to 0x1F and for 0x80, and shows 0x7F, 0x81, 0xFF and 0xA0 as
  // themselves.
  const unsigned char bytes[16] = {0x00, 0x09, 0x1F, 0x20, 0x41, 0x7E, 0x7F, 0x80,
                                   0x81, 0xFF, 0x0D, 0x0A, 0x2E, 0xA0, 0x1B, 0x61};
  ASSERT_EQ(
      store().Open(dir.Write("f", std::string(reinterpret_cast<const char*>(bytes), 16)).c_str(), ALL_LINES, nullptr),
      NO_ERROR);
  // With room for 80, a NUL lands just after the row, unlike after a text line.
  char buffer[80];
  std::memset(buffer, '#', sizeof buffer);
  ULONG length = 0;
  ASSERT_EQ(store().GetDisplayLine(0, buffer, 80, &length), DOCUMENT_OK);
  // 12 for the offset and its spaces, 47 for the byte pairs and their separators, 2 spaces, and 16
  // characters between two stars: 12 + 47 + 2 + 18 = 79.
  ASSERT_EQ(length, HEX_ROW_LENGTH);
  EXPECT_EQ(buffer[79], '\0');
  std::string chars = std::string("... A~") + '\x7f' + '.' + '\x81' + '\xff' + "..." + '\xa0' + ".a";
  EXPECT_EQ(std::string(buffer, length),
            " 0000:0000  00 09 1f 20 41 7e 7f 80-81 ff 0d 0a 2e a0 1b 61  *" + chars + "*");
}

// Each row holds sixteen bytes, so the row count rounds up: 20 and 32 bytes both make 2 rows, 33
// makes 3. The bad row is always the first one past the end, and for an empty file that is row 0.
TEST_F(DisplayRowsTest, HexRowsAndExtentAtTheEnds) {
  store().SetHexMode(TRUE);
  struct Case {
    ULONG size;
    RowNumber rows;
    std::vector<RowNumber> goodRows;
    RowNumber badRow;
  };
  // Around 1 MiB, where 16-bit row numbers used to end: every row is there.
  const std::vector<Case> cases = {
      {0, 0, {}, 0},
      {20, 2, {0, 1}, 2},
      {32, 2, {0, 1}, 2},
      {33, 3, {2}, 3},
      {1048576 - 16, 65535, {65534}, 65535},
      {1048576, 65536, {65534, 65535}, 65536},
      {1048576 + 16, 65537, {65535, 65536}, 65537},
      {1048576 + 17, 65538, {65536, 65537}, 65538},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("size " + std::to_string(c.size));
    std::string bytes(c.size, 'q');
    // A repeating alphabet makes neighbouring rows differ, so a row read from the wrong offset
    // fails the compare.
    for (ULONG i = 0; i < c.size; ++i) bytes[i] = static_cast<char>('a' + i % 26);
    ASSERT_EQ(store().Open(dir.Write("f", bytes).c_str(), ALL_LINES, nullptr), NO_ERROR);
    Extent e = QueryExtentNow(store());
    EXPECT_EQ(e.rows, c.rows);
    EXPECT_EQ(e.width, HEX_ROW_LENGTH);
    for (RowNumber good : c.goodRows)
      EXPECT_EQ(FetchRow(store(), good, 79).text, HexRow(bytes, good)) << "row " << good;
    char buffer[80];
    ULONG length = 0;
    EXPECT_EQ(store().GetDisplayLine(c.badRow, buffer, 80, &length), DOCUMENT_FAILED);
    EXPECT_EQ(length, HEX_ROW_LENGTH) << "the length is set even when the row is past the end";
  }
}

// 78 bytes are too few: the call fails before it writes anything, and both length and buffer keep
// their markers.
TEST_F(DisplayRowsTest, HexRowNeedsRoomForSeventyNineCharacters) {
  store().SetHexMode(TRUE);
  ASSERT_EQ(store().Open(dir.Write("f", "0123456789abcdef").c_str(), ALL_LINES, nullptr), NO_ERROR);
  char buffer[80];
  std::memset(buffer, '#', sizeof buffer);
  ULONG length = 0xBEEF;
  EXPECT_EQ(store().GetDisplayLine(0, buffer, 78, &length), DOCUMENT_FAILED);
  EXPECT_EQ(length, 0xBEEF);
  EXPECT_EQ(buffer[0], '#');
  // 79 is enough, so a hex row needs no room for a terminator.
  EXPECT_EQ(store().GetDisplayLine(0, buffer, 79, &length), DOCUMENT_OK);
  EXPECT_EQ(length, HEX_ROW_LENGTH);
}

TEST_F(DisplayRowsTest, SwitchingModeChangesTheExtentAtOnce) {
  // 48 bytes in all make three text lines and also three hex rows. Only the width tells the modes
  // apart: 40, the widest line, or HEX_ROW_LENGTH.
  std::string bytes = "abc\r\n" + std::string(40, 'w') + "\r\nz";
  ASSERT_EQ(store().Open(dir.Write("f", bytes).c_str(), ALL_LINES, nullptr), NO_ERROR);
  Extent text = QueryExtentNow(store());
  EXPECT_EQ(text.rows, 3u);
  EXPECT_EQ(text.width, 40u);
  store().SetHexMode(TRUE);
  Extent hex = QueryExtentNow(store());
  EXPECT_EQ(hex.rows, (bytes.size() + 15) / 16);
  EXPECT_EQ(hex.width, HEX_ROW_LENGTH);
  store().SetHexMode(FALSE);
  EXPECT_EQ(QueryExtentNow(store()).rows, 3u);
}

TEST_F(DisplayRowsTest, AFileChangedWhileShownGivesWhatItHolds) {
  // Loaded whole, then changed under the store: rows read back as far as the file still holds them
  // (short, or empty past its new end), or as they were when the file was replaced by another.
  std::string text;
  // Each line carries i % 50 dots, so line lengths vary and cuts fall in different places within a
  // line.
  for (int i = 0; i < 3000; ++i) text += "row " + std::to_string(i) + std::string(i % 50, '.') + "\n";
  const Split expected = SplitLines(text);
  struct Case {
    const char* name;
    std::uintmax_t keep;  // bytes left by truncation
    bool replace;         // another file renamed over the name instead
  } cases[] = {
      {"cut inside a line", expected.starts[1500] + 3, false},
      {"cut at a line start", expected.starts[2000], false},
      {"emptied", 0, false},
      {"replaced", 0, true},
  };
  // Each case runs in both modes, and the file is rewritten to its full text each time.
  for (BOOL hex : {FALSE, TRUE}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (hex ? " in hex mode" : ""));
      const std::string path = dir.Write("shown", text);
      store().SetHexMode(hex);
      ASSERT_EQ(store().Open(path.c_str(), ALL_LINES, nullptr), NO_ERROR);
      ASSERT_TRUE(WaitUntilLoaded(store()));
      // Rows read before the change, so that the readers' memory of them is there too.
      for (RowNumber row : {0, 1499, 1500, 2999}) FetchRow(store(), row);
      if (c.replace) {
        ASSERT_EQ(std::rename(dir.Write("other", "short\nfile\n").c_str(), path.c_str()), 0);
      } else {
        std::filesystem::resize_file(path, c.keep);
      }
      // After a replace the rows still read as the original text; after a truncation only the
      // bytes kept are expected.
      const std::string holds = c.replace ? text : text.substr(0, c.keep);
      const RowNumber rows = QueryExtentNow(store()).rows;
      EXPECT_EQ(rows, hex ? (text.size() + 15) / 16 : 3000u) << "the extent stays as indexed";
      for (RowNumber row = 0; row < rows; ++row) {
        Row got = FetchRow(store(), row, hex ? 79 : 2048);
        ASSERT_EQ(got.rc, DOCUMENT_OK) << "row " << row;
        if (hex) {
          // A row that starts at or past the new end is expected to read as an empty hex row. A
          // row that straddles the end shows only its surviving bytes.
          ASSERT_EQ(got.text, HexRow(row * 16 < holds.size() ? holds : std::string(), row)) << "row " << row;
        } else {
          const ByteOffset start = expected.starts[row];
          // A text row keeps the bytes from its start, at most its original length. "cut inside a
          // line" leaves row 1500 as "row", the three bytes kept.
          const std::string kept = start < holds.size() ? holds.substr(start, expected.lines[row].size()) : "";
          ASSERT_EQ(got.text, kept) << "row " << row;
        }
      }
      // The store is closed before the next case writes "shown" again.
      store().Close();
    }
  }
}

TEST_F(DisplayRowsTest, WholeLinesByPiecesAndInBlocks) {
  // Every kind of line end, an empty line, a line much longer than a piece, and a last line
  // without a line end.
  const std::string text = "one\r\n\r\ntwo\rthree\n" + std::string(10000, 'L') + "\nx\n\nlast";
  ASSERT_EQ(store().Open(dir.Write("f", text).c_str(), ALL_LINES, nullptr), NO_ERROR);
  const Split expected = SplitLines(text);
  const RowNumber rows = QueryExtentNow(store()).rows;
  ASSERT_EQ(rows, expected.lines.size());
  // Piece sizes run from a single byte up to more than the 10000-byte line, so every line is read
  // both whole and in many parts.
  for (ULONG piece : {1u, 3u, 4096u, 20000u}) {
    SCOPED_TRACE("pieces of " + std::to_string(piece));
    std::vector<char> buffer(piece);
    // Backwards: each row found again from what the reader kept of the rows after it.
    for (RowNumber row = rows; row-- > 0;) {
      std::string whole;
      // Each call continues at the offset already gathered, whole.size(). The loop stops when ends
      // reports the line's end. A call that returns no bytes must also report the end, or the loop
      // would never finish.
      for (BOOL ends = FALSE; !ends;) {
        ULONG length = 0;
        ASSERT_EQ(store().ReadLinePiece(row, whole.size(), buffer.data(), piece, &length, &ends), DOCUMENT_OK);
        ASSERT_TRUE(length > 0 || ends) << "row " << row;
        whole.append(buffer.data(), length);
      }
      EXPECT_EQ(whole, expected.lines[row]) << "row " << row;
      EXPECT_EQ(store().QueryLineLength(row), expected.lines[row].size()) << "row " << row;
    }
    // Blocks of whole lines, line ends included, cover the file; a line longer than a block is
    // left to the pieces.
    std::string covered;
    for (RowNumber row = 0; row < rows;) {
      ULONG length = 0;
      RowNumber lines = 0;
      ASSERT_EQ(store().ReadLines(row, buffer.data(), piece, &length, &lines), DOCUMENT_OK);
      // A row that does not fit into one block comes back with zero lines. The test then takes its
      // bytes, line end included, from the text itself and steps past it.
      if (lines == 0) {
        const ByteOffset next = row + 1 < rows ? expected.starts[row + 1] : ByteOffset{text.size()};
        EXPECT_GT(next - expected.starts[row], piece) << "a line that fits was left, row " << row;
        covered += text.substr(expected.starts[row], next - expected.starts[row]);
        ++row;
        continue;
      }
      covered.append(buffer.data(), length);
      row += lines;
      if (row < rows) {
        EXPECT_EQ(covered.size(), expected.starts[row]) << "a block ends inside a line";
      }
    }
    EXPECT_EQ(covered, text);
  }
  // Row `rows` is past the end, and the call fails whether or not its output pointers are null.
  EXPECT_EQ(store().ReadLinePiece(rows, 0, nullptr, 0, nullptr, nullptr), DOCUMENT_FAILED);
  ULONG length = 0;
  BOOL ends = FALSE;
  EXPECT_EQ(store().ReadLinePiece(rows, 0, nullptr, 0, &length, &ends), DOCUMENT_FAILED) << "past the end";
}

// A unix socket bound at `path`; opening it fails rather than connecting.
void BindSocket(const std::string& path) {
  // The socket is closed right after bind. The name stays in the directory as a socket, which the
  // store then tries to open.
  int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0) << path;
  close(fd);
}

TEST_F(DisplayRowsTest, FailedOpenLeavesTheStoreEmpty) {
  std::string good = dir.Write("good", "one\ntwo\n");
  std::string plain = dir.Write("plain", "x");
  std::string fifo = dir.Path("fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::string sock = dir.Path("sock");
  BindSocket(sock);

  struct Case {
    const char* name;
    std::string path;
    APIRET rc;
  };
  // Each kind of failure maps to its own code. The FIFO, the socket and /dev/null all give
  // ERROR_OPEN_FAILED.
  const std::vector<Case> cases = {
      {"missing", dir.Path("missing"), ERROR_FILE_NOT_FOUND},
      {"under a plain file", plain + "/x", ERROR_PATH_NOT_FOUND},
      {"name too long", dir.Path(std::string(300, 'n')), ERROR_FILENAME_EXCED_RANGE},
      {"directory", dir.Path(""), ERROR_ACCESS_DENIED},
      {"FIFO with no writer", fifo, ERROR_OPEN_FAILED},
      {"socket", sock, ERROR_OPEN_FAILED},
      {"device", "/dev/null", ERROR_OPEN_FAILED},
  };
  for (const Case& c : cases) {
    for (BOOL hex : {FALSE, TRUE}) {
      SCOPED_TRACE(std::string(c.name) + (hex ? " in hex mode" : " in text mode"));
      store().SetHexMode(hex);
      // A good file is opened first, so each check shows that the failed open cleared it.
      // "one\ntwo\n" is two text rows and a single hex row.
      ASSERT_EQ(store().Open(good.c_str(), ALL_LINES, nullptr), NO_ERROR);
      ASSERT_EQ(QueryExtentNow(store()).rows, hex ? 1u : 2u);
      RowNumber available = 0xBEEF;
      // 50 asks for a limited number of rows, unlike ALL_LINES elsewhere, so the failure is
      // checked on that path too.
      EXPECT_EQ(store().Open(c.path.c_str(), 50, &available), c.rc);
      EXPECT_EQ(available, 0xBEEFu) << "written only on success";
      Extent e = QueryExtentNow(store());
      EXPECT_EQ(e.rows, 0u);
      // Even when empty, a store in hex mode reports a width of HEX_ROW_LENGTH.
      EXPECT_EQ(e.width, hex ? HEX_ROW_LENGTH : 0u);
      EXPECT_EQ(e.loaded, 1u);
      EXPECT_EQ(FetchRow(store(), 0, 2048).rc, DOCUMENT_FAILED);
      EXPECT_EQ(QueryLoadState(store()).data, nullptr);
    }
  }
}

}  // namespace
}  // namespace store_test
