// Go to: the input read as a line or an offset, told back in the dialog when it is no place of the
// file, and the row brought to the top of the view, where the history keeps it.
#include "open/drop.h"
#include "probe.h"
#include "view/goto.h"
#include "viewer_fixture.h"

namespace {

struct ParseCase {
  const char* input;
  BOOL hex;
  BOOL valid;
  RowNumber row;        // when valid
  const char* message;  // when not
};

TEST(GotoInput, LinesAndOffsetsAndWhatIsWrongWithThem) {
  RegisterProgramResources();
  const ParseCase cases[] = {
      // Text mode, a file of 100 lines: lines are counted from 1, rows from 0.
      {"1", FALSE, TRUE, 0, ""},
      {" 42\t", FALSE, TRUE, 41, ""},
      {"100", FALSE, TRUE, 99, ""},
      {"0100", FALSE, TRUE, 99, ""},
      {"101", FALSE, FALSE, 0, "Past the end: the file has 100 lines."},
      {"99999999999999999999999", FALSE, FALSE, 0, "Past the end: the file has 100 lines."},
      {"0", FALSE, FALSE, 0, "Lines are counted from 1."},
      {"", FALSE, FALSE, 0, "Type a number."},
      {"   ", FALSE, FALSE, 0, "Type a number."},
      {"12a", FALSE, FALSE, 0, "A line number has decimal digits only."},
      {"-5", FALSE, FALSE, 0, "A line number has decimal digits only."},
      {"0x10", FALSE, FALSE, 0, "A line number has decimal digits only."},
      {"1 2", FALSE, FALSE, 0, "A line number has decimal digits only."},
      // Hex mode, a file of 100 bytes: the row of 16 bytes that holds the offset.
      {"0", TRUE, TRUE, 0, ""},
      {"15", TRUE, TRUE, 0, ""},
      {"16", TRUE, TRUE, 1, ""},
      {"0x10", TRUE, TRUE, 1, ""},
      {"0X63", TRUE, TRUE, 6, ""},
      {"0xaB", TRUE, FALSE, 0, "Past the end: the last offset is 99 (0x63)."},
      {"99", TRUE, TRUE, 6, ""},
      {"100", TRUE, FALSE, 0, "Past the end: the last offset is 99 (0x63)."},
      {"0x64", TRUE, FALSE, 0, "Past the end: the last offset is 99 (0x63)."},
      {"0x", TRUE, FALSE, 0, "An offset is decimal, or 0x and hex digits."},
      {"0xg1", TRUE, FALSE, 0, "An offset is decimal, or 0x and hex digits."},
      {"1f", TRUE, FALSE, 0, "An offset is decimal, or 0x and hex digits."},
      {"x10", TRUE, FALSE, 0, "An offset is decimal, or 0x and hex digits."},
  };
  for (const ParseCase& c : cases) {
    const GotoAnswer answer = ParseGotoInput(c.input, c.hex, 100, 100);
    EXPECT_EQ(answer.valid, c.valid) << '"' << c.input << "\" hex " << c.hex;
    if (c.valid) {
      EXPECT_EQ(answer.row, c.row) << '"' << c.input << "\" hex " << c.hex;
    } else {
      EXPECT_EQ(answer.message, c.message) << '"' << c.input << "\" hex " << c.hex;
    }
  }
  // An empty file has no line and no offset to go to.
  EXPECT_EQ(ParseGotoInput("1", FALSE, 0, 0).message, "The file is empty.");
  EXPECT_EQ(ParseGotoInput("0", TRUE, 0, 0).message, "The file is empty.");
  // Rows beyond 32 bits.
  const GotoAnswer far = ParseGotoInput("0x123456789A", TRUE, 0, 0x10000000000ull);
  EXPECT_TRUE(far.valid);
  EXPECT_EQ(far.row, 0x123456789Aull / 16);
}

class GotoTest : public ViewerTest {
 protected:
  void SendCommand(USHORT id) {
    WinSendMsg(viewer().windows.client, WM_COMMAND, MPFROMSHORT(id), MPFROM2SHORT(CMDSRC_ACCELERATOR, FALSE));
    Pump();
  }

  // Runs Go to, typing each of `inputs` in turn and pressing Go; records the title, the prompt and
  // the message after each.
  struct Seen {
    std::string title, prompt;
    std::vector<std::string> messages;
    bool open = false;  // the dialog was still there after the last input
  };
  Seen GoTo(std::vector<std::string> inputs, bool cancel = false) {
    Seen seen;
    EXPECT_TRUE(DialogScript::Run({{static_cast<USHORT>(IDD_GOTO),
                                    [&](HWND dialog) {
                                      char title[100] = {};
                                      WinQueryWindowText(dialog, sizeof title, title);
                                      seen.title = title;
                                      seen.prompt = ItemText(dialog, IDC_GOTOPROMPT);
                                      for (const std::string& input : inputs) {
                                        WinSetDlgItemText(dialog, IDC_GOTOVALUE, input.c_str());
                                        Press(dialog, DID_OK);
                                        seen.open = WinIsWindowVisible(
                                            dialog);  // a dismissed dialog is hidden until its loop ends
                                        if (!seen.open) return;
                                        seen.messages.push_back(ItemText(dialog, IDC_GOTOMESSAGE));
                                      }
                                      if (cancel) Press(dialog, DID_CANCEL);
                                    }}},
                                  [this] { SendCommand(IDM_GOTO); }));
    return seen;
  }
};

TEST_F(GotoTest, BadInputIsToldInTheDialogAndAGoodLineLandsAtTheTop) {
  StartViewer({MakeLines("lines.txt", 5000)});
  SizeClient(400, 200);
  WaitForLoad();
  const Seen seen = GoTo({"abc", "5001", "1234"});
  EXPECT_EQ(seen.title, "Go to Line");
  EXPECT_EQ(seen.prompt, "Line number:");
  EXPECT_EQ(seen.messages, (std::vector<std::string>{"A line number has decimal digits only.",
                                                     "Past the end: the file has 5000 lines."}));
  EXPECT_FALSE(seen.open);
  EXPECT_EQ(viewer().viewport.topRow, 1233u);
  // Cancel leaves the view where it was.
  GoTo({"7"}, false);
  EXPECT_EQ(viewer().viewport.topRow, 6u);
  GoTo({"x"}, true);
  EXPECT_EQ(viewer().viewport.topRow, 6u);
  // The last line cannot stand at the top: the last page shows it.
  GoTo({"5000"});
  EXPECT_EQ(viewer().viewport.topRow, 5000u - VisibleRows(viewer()));
}

TEST_F(GotoTest, TheRowGoneToIsTheFilesPlaceInTheHistory) {
  const std::string first = MakeLines("first.txt", 3000);
  StartViewer({first});
  SizeClient(400, 200);
  WaitForLoad();
  GoTo({"2500"});
  WinSendMsg(viewer().windows.client, UM_OPENFILE, MPFROMP(MakeLines("second.txt", 10).c_str()), MPVOID);
  Pump();
  ASSERT_FALSE(ProcessHistory().begin() == ProcessHistory().end());
  const HistoryEntry& entry = *ProcessHistory().begin();
  EXPECT_EQ(std::string(entry.path), first);
  EXPECT_EQ(entry.topRow, 2499u);
}

TEST_F(GotoTest, HexModeTakesAnOffsetAndShowsItsRow) {
  std::string bytes(4096, 'x');
  StartViewer({MakeFile("bytes.bin", bytes)});
  SizeClient(400, 200);
  WaitForLoad();
  SendCommand(IDM_HEXMODE);
  const Seen seen = GoTo({"4096", "0x100"});
  EXPECT_EQ(seen.title, "Go to Offset");
  EXPECT_EQ(seen.prompt, "Byte offset:");
  EXPECT_EQ(seen.messages, std::vector<std::string>{"Past the end: the last offset is 4095 (0xFFF)."});
  EXPECT_EQ(viewer().viewport.topRow, 16u);
  GoTo({"300"});
  EXPECT_EQ(viewer().viewport.topRow, 18u);
}

TEST_F(GotoTest, ALineTheLoaderHasNotReachedIsWaitedFor) {
  HoldFirstLoader();
  StartViewer({MakeLines("long.txt", 40000)});
  SizeClient(400, 200);
  ASSERT_EQ(viewer().extent.loadFinished, 0u);
  ASSERT_LT(viewer().extent.rowCount, 30000u);
  // The loader goes on only once the dialog waits for it.
  bool waited = false;
  DialogScript::Expect({{static_cast<USHORT>(IDD_GOTO), [&](HWND dialog) {
                           WinSetDlgItemText(dialog, IDC_GOTOVALUE, "30000");
                           Probe::Post([&] {
                             waited = DocumentWaitRunning();
                             ReleaseLoader();
                           });
                           Press(dialog, DID_OK);
                         }}});
  SendCommand(IDM_GOTO);
  EXPECT_TRUE(DialogScript::Finish());
  EXPECT_TRUE(waited);
  EXPECT_EQ(viewer().viewport.topRow, 29999u);
}

}  // namespace
