// Text lines, hex rows and the extent of fully read files; what a failed open leaves behind.
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

#include "store_fixture.h"

namespace store_test {
namespace {

using DisplayRowsTest = StoreTest;

TEST_F(DisplayRowsTest, TextLinesAreCopiedVerbatimAndCut) {
  std::string bytes =
      std::string("tab\there\x01", 9) + std::string(1, '\0') + "end\r\n" + "\r\n" + "0123456789\n" + "last";
  ASSERT_EQ(OpenDocument(dir.Write("f", bytes).c_str(), MAX_LINES, nullptr), NO_ERROR);
  struct Case {
    USHORT row;
    USHORT maxLength;
    USHORT rc;
    std::string text;
  };
  const std::vector<Case> cases = {
      {0, 2048, DOCUMENT_OK, std::string("tab\there\x01", 9) + std::string(1, '\0') + "end"},
      {1, 2048, DOCUMENT_OK, ""},
      {2, 2048, DOCUMENT_OK, "0123456789"},
      {2, 10, DOCUMENT_OK, "0123456789"},
      {2, 4, DOCUMENT_OK, "0123"},
      {2, 0, DOCUMENT_OK, ""},
      {3, 2048, DOCUMENT_OK, "last"},
      {4, 2048, DOCUMENT_FAILED, ""},
      {65535, 2048, DOCUMENT_FAILED, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("row " + std::to_string(c.row) + " max " + std::to_string(c.maxLength));
    std::vector<char> buffer(c.maxLength + 8u, '#');
    USHORT length = 0xBEEF;
    EXPECT_EQ(GetDisplayLine(c.row, buffer.data(), c.maxLength, &length), c.rc);
    if (c.rc == DOCUMENT_OK) {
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
  SetHexMode(TRUE);
  std::string first(65536, '\0');
  first += "Hello, World!\r\n\x80";
  ASSERT_EQ(OpenDocument(dir.Write("first", first).c_str(), MAX_LINES, nullptr), NO_ERROR);
  Row row = FetchRow(4096, 2048);
  ASSERT_EQ(row.rc, DOCUMENT_OK);
  EXPECT_EQ(row.text, " 0001:0000  48 65 6c 6c 6f 2c 20 57-6f 72 6c 64 21 0d 0a 80  *Hello, World!...*");

  ASSERT_EQ(OpenDocument(dir.Write("second", "0123456789abcdefopqrst").c_str(), MAX_LINES, nullptr), NO_ERROR);
  row = FetchRow(1, 2048);
  ASSERT_EQ(row.rc, DOCUMENT_OK);
  EXPECT_EQ(row.text, " 0000:0010  6f 70 71 72 73 74                                *opqrst          *");
}

TEST_F(DisplayRowsTest, HexCharacterColumnRules) {
  SetHexMode(TRUE);
  const unsigned char bytes[16] = {0x00, 0x09, 0x1F, 0x20, 0x41, 0x7E, 0x7F, 0x80,
                                   0x81, 0xFF, 0x0D, 0x0A, 0x2E, 0xA0, 0x1B, 0x61};
  ASSERT_EQ(
      OpenDocument(dir.Write("f", std::string(reinterpret_cast<const char*>(bytes), 16)).c_str(), MAX_LINES, nullptr),
      NO_ERROR);
  char buffer[80];
  std::memset(buffer, '#', sizeof buffer);
  USHORT length = 0;
  ASSERT_EQ(GetDisplayLine(0, buffer, 80, &length), DOCUMENT_OK);
  ASSERT_EQ(length, HEX_ROW_LENGTH);
  EXPECT_EQ(buffer[79], '\0');
  std::string chars = std::string("... A~") + '\x7f' + '.' + '\x81' + '\xff' + "..." + '\xa0' + ".a";
  EXPECT_EQ(std::string(buffer, length),
            " 0000:0000  00 09 1f 20 41 7e 7f 80-81 ff 0d 0a 2e a0 1b 61  *" + chars + "*");
}

TEST_F(DisplayRowsTest, HexRowsAndExtentAtTheEnds) {
  SetHexMode(TRUE);
  struct Case {
    ULONG size;
    ULONG rows;
    std::vector<USHORT> goodRows;
    USHORT badRow;
  };
  const std::vector<Case> cases = {
      {0, 0, {}, 0},
      {20, 2, {0, 1}, 2},
      {32, 2, {0, 1}, 2},
      {33, 3, {2}, 3},
      // More rows than can be addressed: the count stops at 65,536 and the last row is the 65,536th.
      {1048576 + 17, MAX_HEX_ROWS, {65535}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("size " + std::to_string(c.size));
    std::string bytes(c.size, 'q');
    for (ULONG i = 0; i < c.size; ++i) bytes[i] = static_cast<char>('a' + i % 26);
    ASSERT_EQ(OpenDocument(dir.Write("f", bytes).c_str(), MAX_LINES, nullptr), NO_ERROR);
    Extent e = QueryExtentNow();
    EXPECT_EQ(e.rows, c.rows);
    EXPECT_EQ(e.width, HEX_ROW_LENGTH);
    for (USHORT good : c.goodRows) EXPECT_EQ(FetchRow(good, 79).text, HexRow(bytes, good)) << "row " << good;
    if (c.rows < MAX_HEX_ROWS) {
      char buffer[80];
      USHORT length = 0;
      EXPECT_EQ(GetDisplayLine(c.badRow, buffer, 80, &length), DOCUMENT_FAILED);
      EXPECT_EQ(length, HEX_ROW_LENGTH) << "the length is set even when the row is past the end";
    }
  }
}

TEST_F(DisplayRowsTest, HexRowNeedsRoomForSeventyNineCharacters) {
  SetHexMode(TRUE);
  ASSERT_EQ(OpenDocument(dir.Write("f", "0123456789abcdef").c_str(), MAX_LINES, nullptr), NO_ERROR);
  char buffer[80];
  std::memset(buffer, '#', sizeof buffer);
  USHORT length = 0xBEEF;
  EXPECT_EQ(GetDisplayLine(0, buffer, 78, &length), DOCUMENT_FAILED);
  EXPECT_EQ(length, 0xBEEF);
  EXPECT_EQ(buffer[0], '#');
  EXPECT_EQ(GetDisplayLine(0, buffer, 79, &length), DOCUMENT_OK);
  EXPECT_EQ(length, HEX_ROW_LENGTH);
}

TEST_F(DisplayRowsTest, SwitchingModeChangesTheExtentAtOnce) {
  std::string bytes = "abc\r\n" + std::string(40, 'w') + "\r\nz";
  ASSERT_EQ(OpenDocument(dir.Write("f", bytes).c_str(), MAX_LINES, nullptr), NO_ERROR);
  Extent text = QueryExtentNow();
  EXPECT_EQ(text.rows, 3u);
  EXPECT_EQ(text.width, 40u);
  SetHexMode(TRUE);
  Extent hex = QueryExtentNow();
  EXPECT_EQ(hex.rows, (bytes.size() + 15) / 16);
  EXPECT_EQ(hex.width, HEX_ROW_LENGTH);
  SetHexMode(FALSE);
  EXPECT_EQ(QueryExtentNow().rows, 3u);
}

// A unix socket bound at `path`; opening it fails rather than connecting.
void BindSocket(const std::string& path) {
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
  std::string huge = dir.Path("huge");
  { std::ofstream create(huge); }
  ASSERT_EQ(truncate(huge.c_str(), 0x100000000LL), 0);  // sparse: 4 GiB that cost nothing

  struct Case {
    const char* name;
    std::string path;
    APIRET rc;
  };
  const std::vector<Case> cases = {
      {"missing", dir.Path("missing"), ERROR_FILE_NOT_FOUND},
      {"under a plain file", plain + "/x", ERROR_PATH_NOT_FOUND},
      {"name too long", dir.Path(std::string(300, 'n')), ERROR_FILENAME_EXCED_RANGE},
      {"directory", dir.Path(""), ERROR_ACCESS_DENIED},
      {"FIFO with no writer", fifo, ERROR_OPEN_FAILED},
      {"socket", sock, ERROR_OPEN_FAILED},
      {"device", "/dev/null", ERROR_OPEN_FAILED},
      {"4 GiB", huge, ERROR_OPEN_FAILED},
  };
  for (const Case& c : cases) {
    for (BOOL hex : {FALSE, TRUE}) {
      SCOPED_TRACE(std::string(c.name) + (hex ? " in hex mode" : " in text mode"));
      SetHexMode(hex);
      ASSERT_EQ(OpenDocument(good.c_str(), MAX_LINES, nullptr), NO_ERROR);
      ASSERT_EQ(QueryExtentNow().rows, hex ? 1u : 2u);
      ULONG available = 0xBEEF;
      EXPECT_EQ(OpenDocument(c.path.c_str(), 50, &available), c.rc);
      EXPECT_EQ(available, 0xBEEFu) << "written only on success";
      Extent e = QueryExtentNow();
      EXPECT_EQ(e.rows, 0u);
      EXPECT_EQ(e.width, hex ? HEX_ROW_LENGTH : 0u);
      EXPECT_EQ(e.loaded, 1u);
      EXPECT_EQ(FetchRow(0, 2048).rc, DOCUMENT_FAILED);
      EXPECT_EQ(QueryDocument().data, nullptr);
    }
  }
}

}  // namespace
}  // namespace store_test
