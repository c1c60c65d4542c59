// Rows follow the code page's line ends: choosing a code page indexes the file again, and the view
// stays on the byte it showed.
#include "viewer_fixture.h"

namespace {

using ViewerRowFormatTest = ViewerTest;

std::vector<std::string> ShownRows() {
  std::vector<std::string> rows;
  for (RowNumber row = 0; row < viewer.extent.rowCount; ++row) {
    char text[256] = {};
    ULONG length = 0;
    if (GetDisplayLine(row, text, sizeof text, &length) != DOCUMENT_OK) break;
    rows.emplace_back(text, length);
  }
  return rows;
}

// Every code page of the menus against one file: the PC pages and UTF-8 end lines at CR and LF, the
// EBCDIC pages at CR, NL 0x15 and LF 0x25 (where the ASCII LF is a byte like any other).
TEST_F(ViewerRowFormatTest, LineEndsFollowTheCodePage) {
  StartViewer({MakeFile("mixed.txt",
                        "A\x15"
                        "B\x25"
                        "C\r\nD")});
  WaitForLoad();
  const std::vector<std::string> pc = {
      "A\x15"
      "B\x25"
      "C",
      "D"};
  const std::vector<std::string> ebcdic = {"A", "B", "C", "\nD"};
  std::vector<std::pair<USHORT, bool>> pages;
  for (USHORT cp : kEbcdicCodePages) pages.push_back({cp, true});
  for (USHORT cp : kAsciiCodePages) pages.push_back({cp, false});
  for (auto [cp, isEbcdic] : pages) {
    SCOPED_TRACE(cp);
    WinSendMsg(viewer.windows.client, WM_COMMAND, MPFROMSHORT(cp), MPVOID);
    WaitForLoad();
    Pump();
    EXPECT_EQ(viewer.settings.codePage, cp);
    EXPECT_EQ(viewer.extent.rowCount, isEbcdic ? 4u : 2u);
    EXPECT_EQ(ShownRows(), isEbcdic ? ebcdic : pc);
  }
}

TEST_F(ViewerRowFormatTest, ChangingTheLineEndsKeepsTheTopRowOnItsByte) {
  // Lines of EBCDIC text, two of them to each PC line (a CR, which ends lines in both, after every
  // second; an NL after the others).
  std::string text;
  for (int i = 0; i < 4000; ++i) text += "\xC1\xC2\xC3" + std::string(i % 2 == 0 ? "\x15" : "\r");
  StartViewer({MakeFile("host.txt", text)});
  WaitForLoad();
  SizeClient(300, 200);
  viewer.viewport.topRow = 1000;  // PC row 1000 starts at EBCDIC line 2000
  const ByteOffset top = QueryRowOffset(1000);
  WinSendMsg(viewer.windows.client, WM_COMMAND, MPFROMSHORT(37), MPVOID);
  EXPECT_EQ(viewer.viewport.topRow, 2000u);
  EXPECT_EQ(QueryRowOffset(viewer.viewport.topRow), top);
  WaitForLoad();
  Pump();
  EXPECT_EQ(viewer.extent.rowCount, 4000u);
  // Back to a PC page: the row that holds the byte, which now starts a PC line again.
  viewer.viewport.topRow = 2001;
  const ByteOffset inside = QueryRowOffset(2001);
  WinSendMsg(viewer.windows.client, WM_COMMAND, MPFROMSHORT(850), MPVOID);
  EXPECT_EQ(viewer.viewport.topRow, 1000u);
  EXPECT_LE(QueryRowOffset(viewer.viewport.topRow), inside);
  EXPECT_GT(QueryRowOffset(viewer.viewport.topRow + 1), inside);
}

}  // namespace
