// Rows follow the code page's line ends: choosing a code page indexes the file again, and the view
// stays on the byte it showed.
#include <gmock/gmock.h>

#include "box_reader.h"
#include "open/drop.h"
#include "shell/recordsdialog.h"
#include "viewer_fixture.h"

namespace {

using ViewerRowFormatTest = ViewerTest;

std::vector<std::string> ShownRows(const Viewer& viewer) {
  std::vector<std::string> rows;
  for (RowNumber row = 0; row < viewer.extent.rowCount; ++row) {
    char text[1024] = {};
    ULONG length = 0;
    if (viewer.document.GetDisplayLine(row, text, sizeof text, &length) != DOCUMENT_OK) break;
    rows.emplace_back(text, length);
  }
  return rows;
}

// Every code page of the menus against one file: the PC pages and UTF-8 end lines at CR and LF, the
// EBCDIC pages at CR, NL 0x15 and LF 0x25 (where the ASCII LF is a byte like any other).
TEST_F(ViewerRowFormatTest, LineEndsFollowTheCodePage) {
  // The literal is split after each escape because B and C are hex digits, and "\x15B" would
  // otherwise be read as one escape.
  StartViewer({MakeFile("mixed.txt",
                        "A\x15"
                        "B\x25"
                        "C\r\nD")});
  WaitForLoad();
  // The PC pages and UTF-8 end lines only at the CR LF, so the 0x15 and 0x25 bytes stay inside the
  // first row, and the file makes two rows.
  const std::vector<std::string> pc = {
      "A\x15"
      "B\x25"
      "C",
      "D"};
  // The EBCDIC pages end rows at 0x15, 0x25 and the CR, so the LF after the CR is an ordinary byte
  // that opens the fourth row.
  const std::vector<std::string> ebcdic = {"A", "B", "C", "\nD"};
  // Each page is paired with whether it is EBCDIC, which chooses the expected row count and rows.
  std::vector<std::pair<USHORT, bool>> pages;
  for (USHORT cp : kEbcdicCodePages) pages.push_back({cp, true});
  for (USHORT cp : kAsciiCodePages) pages.push_back({cp, false});
  for (auto [cp, isEbcdic] : pages) {
    SCOPED_TRACE(cp);
    // The menu command's id is the code page number itself.
    WinSendMsg(viewer().windows.client, WM_COMMAND, MPFROMSHORT(cp), MPVOID);
    WaitForLoad();
    Pump();
    EXPECT_EQ(viewer().settings.codePage, cp);
    EXPECT_EQ(viewer().extent.rowCount, isEbcdic ? 4u : 2u);
    EXPECT_EQ(ShownRows(viewer()), isEbcdic ? ebcdic : pc);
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
  viewer().viewport.topRow = 1000;  // PC row 1000 starts at EBCDIC line 2000
  const ByteOffset top = viewer().document.QueryRowOffset(1000);
  WinSendMsg(viewer().windows.client, WM_COMMAND, MPFROMSHORT(37), MPVOID);
  // This is checked before WaitForLoad, so the top row is moved onto the byte as soon as the
  // command is handled, not after the reindexing ends.
  EXPECT_EQ(viewer().viewport.topRow, 2000u);
  EXPECT_EQ(viewer().document.QueryRowOffset(viewer().viewport.topRow), top);
  WaitForLoad();
  Pump();
  // There are 4000 EBCDIC lines against the 2000 PC rows before.
  EXPECT_EQ(viewer().extent.rowCount, 4000u);
  // Back to a PC page: the row that holds the byte, which now starts a PC line again.
  viewer().viewport.topRow = 2001;
  // EBCDIC row 2001 starts at byte 8004, inside PC row 1000 (bytes 8000 to 8007), so no PC row
  // starts at that byte.
  const ByteOffset inside = viewer().document.QueryRowOffset(2001);
  WinSendMsg(viewer().windows.client, WM_COMMAND, MPFROMSHORT(850), MPVOID);
  EXPECT_EQ(viewer().viewport.topRow, 1000u);
  // Together with the next check, this requires the new top row to hold the byte: it starts at or
  // before the byte, and the following row starts after it.
  EXPECT_LE(viewer().document.QueryRowOffset(viewer().viewport.topRow), inside);
  EXPECT_GT(viewer().document.QueryRowOffset(viewer().viewport.topRow + 1), inside);
}

// Sends a menu command to the client window, as choosing it from the menu would.
void Command(const Viewer& viewer, USHORT id) {
  WinSendMsg(viewer.windows.client, WM_COMMAND, MPFROMSHORT(id), MPVOID);
}

// Options > Records > Fixed length with `typed` entered and OK pressed (then Cancel, should the
// dialog stay); what the field showed first, and whether the dialog was still open after OK.
struct FixedAnswer {
  // The length field's text as the dialog first showed it.
  std::string start;
  bool stayed = false;
  std::vector<std::string> texts;  // the dialog's static texts once it stayed
};
// The first step types and presses OK. The second step runs only if the dialog is still there,
// which marks a refused entry. The last argument opens the dialog, and Run's result is checked.
FixedAnswer ChooseFixed(const Viewer& viewer, const std::string& typed) {
  FixedAnswer answer;
  const bool ran = DialogScript::Run({{IDD_FIXEDLENGTH,
                                       [&](HWND dialog) {
                                         answer.start = ItemText(dialog, IDC_FIXEDLENGTH);
                                         WinSetDlgItemText(dialog, IDC_FIXEDLENGTH, typed.c_str());
                                         Press(dialog, DID_OK);
                                       }},
                                      {IDD_FIXEDLENGTH,
                                       [&](HWND dialog) {
                                         answer.stayed = true;
                                         answer.texts = StaticTexts(dialog);
                                         // Cancel closes the dialog that refused the entry,
                                         // without changing the records setting.
                                         Press(dialog, DID_CANCEL);
                                       },
                                       DialogStep::Times::Optional}},
                                     [&viewer] { Command(viewer, IDM_RECORDS_FIXED); });
  EXPECT_TRUE(ran);
  return answer;
}

TEST_F(ViewerRowFormatTest, FixedLengthRecordsFromTheDialog) {
  std::string cards;
  // Five 80-byte cards (79 letters and a LF) make 400 bytes, so line ends give five rows.
  for (int i = 0; i < 5; ++i) cards += std::string(79, static_cast<char>('a' + i)) + "\n";  // a LF inside
  StartViewer({MakeFile("cards.dat", cards)});
  WaitForLoad();
  EXPECT_EQ(viewer().extent.rowCount, 5u);
  // Refused: 0 and 32761 lie just outside 1 to 32,760, along with an empty field and an
  // eight-digit number.
  for (const char* refused : {"0", "32761", "", "99999999"}) {
    SCOPED_TRACE(refused);
    const FixedAnswer answer = ChooseFixed(viewer(), refused);
    // A refused entry does not replace the remembered length, so every round starts from 80.
    EXPECT_EQ(answer.start, "80") << "the last length chosen, 80 at first";
    EXPECT_TRUE(answer.stayed);
    EXPECT_THAT(answer.texts, ::testing::Contains("A record is 1 to 32,760 bytes long.")) << "told, not only beeped";
    EXPECT_EQ(viewer().settings.records, RECORDS_LINE_ENDS);
  }
  const FixedAnswer answer = ChooseFixed(viewer(), "100");
  EXPECT_FALSE(answer.stayed);
  WaitForLoad();
  Pump();
  // 400 bytes in 100-byte records make four rows. The last row holds bytes 300 to 399, LF bytes
  // included, because fixed records ignore line ends.
  EXPECT_EQ(viewer().extent.rowCount, 4u);
  EXPECT_EQ(ShownRows(viewer()).back(), cards.substr(300));
  EXPECT_NE(Title().find("(Fixed length 100)"), std::string::npos) << Title();
  // The field shows 100, the length just accepted. A 32,760-byte record takes all 400 bytes, so a
  // single row equals the whole file.
  EXPECT_EQ(ChooseFixed(viewer(), "32760").start, "100");
  WaitForLoad();
  Pump();
  EXPECT_EQ(ShownRows(viewer()), std::vector<std::string>{cards});
  // The check marks are read after the menu has been brought up to date, as it would be before it
  // opens.
  OnInitMenu(viewer().windows.client);
  EXPECT_EQ(MenuAttr(viewer().windows.menu, IDM_RECORDS_FIXED, MIA_CHECKED), MIA_CHECKED);
  EXPECT_EQ(MenuAttr(viewer().windows.menu, IDM_RECORDS_LINEENDS, MIA_CHECKED), 0);
  Command(viewer(), IDM_RECORDS_LINEENDS);
  WaitForLoad();
  Pump();
  // Back to line ends: five rows again, and the title loses its records note.
  EXPECT_EQ(viewer().extent.rowCount, 5u);
  EXPECT_EQ(Title().find("(Fixed"), std::string::npos) << Title();
}

TEST_F(ViewerRowFormatTest, ADamagedDescriptorEndsTheRecordsWithAMessage) {
  // Each record opens with a four-byte descriptor. The length argument 7 keeps the NUL bytes that
  // would end a plain C string. The first descriptor's 7 spans itself and "abc", so the second
  // starts at byte 7 and claims only 2.
  const std::string records = std::string(
                                  "\x00\x07\x00\x00"
                                  "abc",
                                  7) +
                              std::string(
                                  "\x00\x02\x00\x00"
                                  "xyz",
                                  7);
  StartViewer({MakeFile("vb.dat", records)});
  WaitForLoad();
  // Cleared and armed before the command, so Seen() holds only the message this command causes.
  BoxReader::Forget();
  BoxReader::Arm();
  Command(viewer(), IDM_RECORDS_VARIABLE);
  WaitForLoad();
  // The load timer tells, once.
  for (int tick = 0; tick < 2; ++tick) WinSendMsg(viewer().windows.client, WM_TIMER, MPFROMSHORT(ID_LOADTIMER), MPVOID);
  EXPECT_TRUE(DialogScript::Finish());
  EXPECT_EQ(BoxReader::Seen(), "#warning|A damaged record descriptor at byte 0x7: the records end there.");
  EXPECT_EQ(ShownRows(viewer()), (std::vector<std::string>{"abc", ""}));
  EXPECT_NE(Title().find("(Variable records)"), std::string::npos) << Title();
}

TEST_F(ViewerRowFormatTest, EachFileKeepsItsRecordsAndANewFileTakesTheLastChoice) {
  const std::string a = MakeFile("a.dat", std::string(160, 'a'));
  const std::string b = MakeFile("b.dat", std::string(240, 'b'));
  StartViewer({a});
  WaitForLoad();
  // a.dat's 160 bytes in 80-byte records make two rows. b.dat's 240 bytes, with no line end, make
  // three rows as fixed records and one by line ends.
  ChooseFixed(viewer(), "80");
  WaitForLoad();
  WinSendMsg(viewer().windows.client, UM_OPENFILE, MPFROMP(b.c_str()), MPVOID);
  WaitForLoad();
  Pump();
  EXPECT_EQ(viewer().extent.rowCount, 3u) << "the last choice";
  Command(viewer(), IDM_RECORDS_LINEENDS);
  WaitForLoad();
  // b was switched back to line ends before leaving it; returning to a must bring back a's own
  // fixed records.
  Command(viewer(), IDM_PREVIOUS);
  WaitForLoad();
  Pump();
  EXPECT_EQ(viewer().shown.path, a);
  EXPECT_EQ(viewer().settings.records, RECORDS_FIXED);
  EXPECT_EQ(viewer().extent.rowCount, 2u);
  // Through the profile, into a new run.
  WinSendMsg(viewer().windows.client, WM_SAVEAPPLICATION, MPVOID, MPVOID);
  CloseViewer();
  // A run with no file named reopens the last file shown, with its records and length from the
  // profile.
  StartViewer();
  WaitForLoad();
  Pump();
  EXPECT_EQ(viewer().shown.path, a);
  EXPECT_EQ(viewer().settings.records, RECORDS_FIXED);
  EXPECT_EQ(viewer().settings.fixedLength, 80u);
  EXPECT_EQ(viewer().extent.rowCount, 2u);
  Command(viewer(), IDM_PREVIOUS);
  WaitForLoad();
  Pump();
  EXPECT_EQ(viewer().shown.path, b);
  EXPECT_EQ(viewer().settings.records, RECORDS_LINE_ENDS);
  EXPECT_EQ(viewer().extent.rowCount, 1u);
}

std::string Utf16Le(const std::u16string& text) {
  std::string bytes;
  // Writes each code unit low byte first and adds no mark. A character beyond 0xFFFF becomes two
  // surrogate units, four bytes.
  for (char16_t unit : text) bytes += {static_cast<char>(unit & 0xFF), static_cast<char>(unit >> 8)};
  return bytes;
}

TEST_F(ViewerRowFormatTest, AByteOrderMarkChoosesUtf16UntilAFileWithoutOne) {
  const std::string le = MakeFile("le.txt", "\xFF\xFE" + Utf16Le(u"first\r\nsecond\r\n\U0001F600"));
  std::string beBytes = "\xFE\xFF" + Utf16Le(u"one\ntwo");
  // Swapping each byte pair after the mark turns the little-endian units into big-endian, and the
  // FE FF mark stays as written.
  for (std::size_t i = 2; i + 1 < beBytes.size(); i += 2) std::swap(beBytes[i], beBytes[i + 1]);
  const std::string be = MakeFile("be.txt", beBytes);
  const std::string plain = MakeFile("plain.txt", "a\nb\nc\n");
  StartViewer({le});
  WaitForLoad();
  Pump();
  EXPECT_EQ(viewer().settings.codePage, 1202);
  EXPECT_NE(Title().find("(UTF-16LE, byte-order mark)"), std::string::npos) << Title();
  // Rows split at the CR LF units, which are not part of the rows. The first row still starts with
  // the mark's two bytes.
  EXPECT_EQ(ShownRows(viewer()),
            (std::vector<std::string>{"\xFF\xFE" + Utf16Le(u"first"), Utf16Le(u"second"), Utf16Le(u"\U0001F600")}));
  EXPECT_EQ(MenuAttr(viewer().windows.menu, 1202, MIA_CHECKED), MIA_CHECKED);
  WinSendMsg(viewer().windows.client, UM_OPENFILE, MPFROMP(be.c_str()), MPVOID);
  WaitForLoad();
  Pump();
  EXPECT_EQ(viewer().settings.codePage, 1200);
  EXPECT_EQ(viewer().extent.rowCount, 2u);
  EXPECT_NE(Title().find("(UTF-16BE, byte-order mark)"), std::string::npos) << Title();
  WinSendMsg(viewer().windows.client, UM_OPENFILE, MPFROMP(plain.c_str()), MPVOID);
  WaitForLoad();
  Pump();
  // The marks set the page only for their own files, so a file without one gets back 1208.
  EXPECT_EQ(viewer().settings.codePage, 1208) << "the page chosen before the marks";
  EXPECT_EQ(viewer().extent.rowCount, 3u);
  EXPECT_EQ(Title().find("UTF-16"), std::string::npos) << Title();
  EXPECT_EQ(MenuAttr(viewer().windows.menu, 1202, MIA_CHECKED), 0);
}

// Quitting while a file with a mark is shown saves the page the user chose, not the mark's; a
// UTF-16 page chosen from the menu over such a file is the user's own and is saved.
TEST_F(ViewerRowFormatTest, TheSavedCodePageIsTheUsersNotTheMarks) {
  const std::string le = MakeFile("le.txt", "\xFF\xFE" + Utf16Le(u"one\r\ntwo"));
  const std::string plain = MakeFile("plain.txt", "a\nb\nc\n");
  struct Case {
    const char* what;
    // The page chosen from the menu while the marked file is shown.
    USHORT chosenOverTheMark;  // 0: none
    USHORT next;               // the page of the next run
  };
  const Case cases[] = {{"the mark's page", 0, 850}, {"UTF-16LE chosen over the mark", 1202, 1202}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts with no saved profile and its own run.
    ForgetProfile();
    StartViewer({plain});
    WaitForLoad();
    // The user's own choice of page, made before the marked file sets 1202.
    Command(viewer(), 850);
    WaitForLoad();
    WinSendMsg(viewer().windows.client, UM_OPENFILE, MPFROMP(le.c_str()), MPVOID);
    WaitForLoad();
    Pump();
    ASSERT_EQ(viewer().settings.codePage, 1202);
    if (c.chosenOverTheMark != 0) {
      Command(viewer(), c.chosenOverTheMark);
      WaitForLoad();
    }
    WinSendMsg(viewer().windows.client, WM_SAVEAPPLICATION, MPVOID, MPVOID);
    CloseViewer();
    StartViewer({plain});
    WaitForLoad();
    Pump();
    EXPECT_EQ(viewer().settings.codePage, c.next);
    // Plain "a\nb\nc\n" read as UTF-16LE pairs into units such as 0x0A61, with no 0x000A unit, so
    // it makes one row.
    EXPECT_EQ(viewer().extent.rowCount, c.next == 850 ? 3u : 1u);
    CloseViewer();
  }
}

TEST_F(ViewerRowFormatTest, Utf16WithoutAMarkIsChosenFromTheMenu) {
  StartViewer({MakeFile("nomark.txt", Utf16Le(u"x\ny\nz"))});
  WaitForLoad();
  // The zero byte after each LF does not stop UTF-8 from ending a line at the LF byte.
  EXPECT_EQ(viewer().extent.rowCount, 3u) << "LF bytes end lines in UTF-8";
  EXPECT_EQ(viewer().settings.codePage, 1208);
  Command(viewer(), 1202);
  WaitForLoad();
  Pump();
  // Under 1202 the 0A 00 units end the rows, and each row is the two bytes of one character.
  EXPECT_EQ(ShownRows(viewer()), (std::vector<std::string>{Utf16Le(u"x"), Utf16Le(u"y"), Utf16Le(u"z")}));
  EXPECT_NE(Title().find("(UTF-16LE)"), std::string::npos) << Title();
  Command(viewer(), 1200);
  WaitForLoad();
  Pump();
  // Read big-endian, the pair 0A 00 is the unit 0x0A00, so the whole file is one row.
  EXPECT_EQ(viewer().extent.rowCount, 1u) << "0A 00 is no big-endian line end";
}

}  // namespace
