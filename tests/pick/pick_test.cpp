// The pick dialog and dropped files, on a headless main window: each change is checked against
// both the dialog's list and the history, which must stay item for item the same.
#include "profile/pick.h"

#include <functional>

#include "dialog_script.h"
#include "open/drop.h"
#include "platform_testing.h"
#include "viewer_fixture.h"

namespace {

// What the dialog showed at one moment, with the history beside it.
struct Snapshot {
  // The list box texts from top to bottom, compared against history, which is the process
  // history's paths in its own order.
  std::vector<std::string> items;
  std::vector<std::string> history;
  // Stays LIT_NONE if Take never fills it.
  SHORT selection = LIT_NONE;
};

// Reads every item into a CCHMAXPATH buffer, then the history paths, then the first selected index
// searched from LIT_FIRST; when nothing is selected, the query gives LIT_NONE.
Snapshot Take(HWND dialog) {
  Snapshot s;
  const HWND list = WinWindowFromID(dialog, IDC_PICKLIST);
  const ULONG count = LONGFROMMR(WinSendMsg(list, LM_QUERYITEMCOUNT, MPVOID, MPVOID));
  for (ULONG i = 0; i < count; ++i) {
    char text[CCHMAXPATH] = {};
    WinSendMsg(list, LM_QUERYITEMTEXT, MPFROM2SHORT(static_cast<USHORT>(i), sizeof text), MPFROMP(text));
    s.items.push_back(text);
  }
  for (const HistoryEntry& entry : ProcessHistory()) s.history.push_back(entry.path);
  s.selection = static_cast<SHORT>(
      SHORT1FROMMR(WinSendMsg(list, LM_QUERYSELECTION, MPFROMSHORT(static_cast<USHORT>(LIT_FIRST)), MPVOID)));
  return s;
}

// A position selects that item; LIT_NONE is sent with FALSE, which clears the selection instead.
void Select(HWND dialog, SHORT position) {
  WinSendDlgItemMsg(dialog, IDC_PICKLIST, LM_SELECTITEM, MPFROMSHORT(static_cast<USHORT>(position)),
                    MPFROMLONG(position == LIT_NONE ? FALSE : TRUE));
}

// Visibility stands for the dialog still being up; scripts read it before pressing Cancel.
bool IsOpen(HWND dialog) { return WinIsWindowVisible(dialog) != FALSE; }

// Runs a script inside the next pick dialog's modal loop. Scripts only record; the test checks
// afterwards, since a failed assertion inside the loop would leave the dialog open.
class PickScript {
 public:
  // Resets ran_ before arming, so a flag left by an earlier test cannot make Ran true; the step is
  // keyed to IDD_PICK.
  static void Post(std::function<void(HWND)> script) {
    ran_ = false;
    DialogScript::Expect({{IDD_PICK, [script](HWND dialog) {
                             ran_ = true;
                             script(dialog);
                           }}});
  }
  // True only when DialogScript reports its steps done and this script actually ran.
  static bool Ran() { return DialogScript::Finish() && ran_; }

 private:
  // A single static flag that every test shares; the lambda in Post sets it, and it captures only
  // the script.
  static inline bool ran_ = false;
};

// Uses DO_DEFAULT unless a caller names another operation, as the DragOverAnswers rows with
// DO_COPY, DO_MOVE and DO_LINK do.
DragOffer Offer(std::vector<std::string> paths, USHORT operation = DO_DEFAULT) {
  DragOffer offer;
  offer.paths = std::move(paths);
  offer.operation = operation;
  return offer;
}

class PickTest : public ViewerTest {
 protected:
  // Shows `shown` with four older files in the history, each left at a place of its own.
  void StartWithHistory() {
    // Runs i from 3 down to 0 and inserts each at the front, so entries_ ends up as e0 to e3 and
    // e0, pushed last, is most recent. Entry i gets top row 10 + i, left offset 8i and hex mode i
    // % 2, so e2 gets 12, 16 and 0.
    for (int i = 3; i >= 0; --i) {
      entries_.insert(entries_.begin(), MakeWide("e" + std::to_string(i) + ".txt"));
      PushHistory(entries_.front().c_str(), static_cast<USHORT>(10 + i), static_cast<USHORT>(i * 8), i % 2);
    }
    shown_ = MakeWide("shown.txt");
    // The shown file is opened after the pushes, so it is not among the four history entries.
    StartViewer({shown_});
    SizeClient(400, 200);
  }

  // The reply to the send comes only after the dialog's modal loop, where the posted script runs,
  // has ended.
  void RunPick() {
    WinSendMsg(viewer().windows.client, WM_COMMAND, MPFROMSHORT(IDM_PICK), MPFROM2SHORT(CMDSRC_MENU, FALSE));
    Pump();
  }

  // 300 lines wide enough that a left offset is kept, not clamped away.
  std::string MakeWide(const std::string& name) {
    std::string text;
    // Each line is its number, 200 dots and a newline, so every line is over 200 characters
    // against a 400-wide client.
    for (int i = 0; i < 300; ++i) text += std::to_string(i) + std::string(200, '.') + "\n";
    return MakeFile(name, text);
  }

  std::vector<std::string> entries_;  // e0 (most recent) to e3
  std::string shown_;
};

TEST_F(PickTest, OkReopensTheChosenEntryWhereItWasLeft) {
  // Position 0 is the most recent entry and position 2 one from the middle; the whole start is
  // rebuilt for each position.
  for (SHORT position : {0, 2}) {
    SCOPED_TRACE(position);
    StartWithHistory();
    Snapshot opened, chosen;
    PickScript::Post([&](HWND dialog) {
      opened = Take(dialog);
      Select(dialog, position);
      chosen = Take(dialog);
      Press(dialog, DID_OK);
    });
    RunPick();
    ASSERT_TRUE(PickScript::Ran());
    EXPECT_EQ(opened.items, entries_);
    EXPECT_EQ(opened.history, entries_);
    // The dialog opens with the first item selected.
    EXPECT_EQ(opened.selection, 0);
    EXPECT_EQ(chosen.selection, position);

    EXPECT_EQ(std::string(viewer().shown.path), entries_[position]);
    // For position 2 this means top row 12, left offset 16 and hex mode 0, the values e2 was
    // pushed with.
    EXPECT_EQ(viewer().viewport.topRow, 10 + position);
    EXPECT_EQ(viewer().viewport.leftOffset, position * 8);
    EXPECT_EQ(viewer().settings.hexMode, static_cast<ULONG>(position % 2));
    // The chosen entry left the history; the file shown before is first, the rest keep their order.
    std::vector<std::string> expected = {shown_};
    for (int i = 0; i < 4; ++i)
      if (i != position) expected.push_back(entries_[i]);
    EXPECT_EQ(HistoryPaths(), expected);
    // Closed and cleared so that the next pass's StartWithHistory builds its own four entries.
    CloseViewer();
    entries_.clear();
  }
}

TEST_F(PickTest, DoubleClickOnAnItemIsOk) {
  StartWithHistory();
  PickScript::Post([&](HWND dialog) {
    // Item 1 is e1.
    DoubleClickListItem(WinWindowFromID(dialog, IDC_PICKLIST), 1);
    // The double click arrives as a queued notification. Should it never come, the Cancel queued
    // behind it ends the dialog, and the checks below fail instead of the test hanging.
    WinPostMsg(dialog, WM_COMMAND, MPFROMSHORT(DID_CANCEL), MPFROM2SHORT(CMDSRC_OTHER, FALSE));
  });
  RunPick();
  ASSERT_TRUE(PickScript::Ran());
  EXPECT_EQ(std::string(viewer().shown.path), entries_[1]);
  // 11 is e1's top row from StartWithHistory.
  EXPECT_EQ(viewer().viewport.topRow, 11);
  EXPECT_EQ(HistoryPaths(), (std::vector<std::string>{shown_, entries_[0], entries_[2], entries_[3]}));
}

TEST_F(PickTest, DeleteInTheMiddleKeepsTheDialogOpenOnTheFirstItem) {
  StartWithHistory();
  Snapshot afterDelete;
  bool openAfterDelete = false;
  PickScript::Post([&](HWND dialog) {
    // Item 2 is e2, so the delete leaves e0, e1 and e3.
    Select(dialog, 2);
    Press(dialog, IDC_PICKDELETE);
    afterDelete = Take(dialog);
    openAfterDelete = IsOpen(dialog);
    Press(dialog, DID_CANCEL);
  });
  RunPick();
  ASSERT_TRUE(PickScript::Ran());
  EXPECT_TRUE(openAfterDelete);
  const std::vector<std::string> left = {entries_[0], entries_[1], entries_[3]};
  EXPECT_EQ(afterDelete.items, left);
  EXPECT_EQ(afterDelete.history, left);
  EXPECT_EQ(afterDelete.selection, 0);
  // Cancel undoes no deletion, and the file shown stays.
  EXPECT_EQ(HistoryPaths(), left);
  EXPECT_EQ(std::string(viewer().shown.path), shown_);
  // Pick stays enabled while three entries remain.
  EXPECT_EQ(MenuAttr(viewer().windows.menu, IDM_PICK, MIA_DISABLED), 0);
}

TEST_F(PickTest, DeletingTheOnlyEntryEndsTheDialogAndDisablesPickAndPrevious) {
  // A single history entry, so the delete below empties the history.
  const std::string only = MakeLines("only.txt", 10);
  PushHistory(only.c_str(), 0, 0, 0);
  shown_ = MakeLines("shown.txt", 10);
  StartViewer({shown_});
  ASSERT_EQ(MenuAttr(viewer().windows.menu, IDM_PICK, MIA_DISABLED), 0);
  Snapshot opened;
  PickScript::Post([&](HWND dialog) {
    opened = Take(dialog);
    // No Cancel is pressed: deleting the last entry must end the dialog by itself.
    Press(dialog, IDC_PICKDELETE);
  });
  RunPick();
  ASSERT_TRUE(PickScript::Ran());
  EXPECT_EQ(opened.items, std::vector<std::string>{only});
  EXPECT_TRUE(HistoryPaths().empty());
  EXPECT_EQ(std::string(viewer().shown.path), shown_);
  EXPECT_EQ(MenuAttr(viewer().windows.menu, IDM_PICK, MIA_DISABLED), MIA_DISABLED);
  EXPECT_EQ(MenuAttr(viewer().windows.menu, IDM_PREVIOUS, MIA_DISABLED), MIA_DISABLED);
}

TEST_F(PickTest, OkAndDeleteWithoutASelectionDoNothing) {
  StartWithHistory();
  Snapshot after;
  bool open = false;
  PickScript::Post([&](HWND dialog) {
    // With the selection cleared, OK and Delete have no item to act on; both must leave the list,
    // the history and the dialog as they were.
    Select(dialog, LIT_NONE);
    Press(dialog, DID_OK);
    Press(dialog, IDC_PICKDELETE);
    after = Take(dialog);
    open = IsOpen(dialog);
    Press(dialog, DID_CANCEL);
  });
  RunPick();
  ASSERT_TRUE(PickScript::Ran());
  EXPECT_TRUE(open);
  EXPECT_EQ(after.selection, LIT_NONE);
  EXPECT_EQ(after.items, entries_);
  EXPECT_EQ(HistoryPaths(), entries_);
  EXPECT_EQ(std::string(viewer().shown.path), shown_);
}

TEST_F(PickTest, FilesDroppedOnTheListJoinTheHistoryAndStayAfterCancel) {
  StartWithHistory();
  // Hex mode is turned on before the dialog opens; the dropped files are entered with it, at top
  // row and left offset 0.
  WinSendMsg(viewer().windows.client, WM_COMMAND, MPFROMSHORT(IDM_HEXMODE), MPVOID);  // in force when the dialog opens
  ASSERT_EQ(viewer().settings.hexMode, 1u);
  const std::string x = MakeFile("x.bin", "x"), y = MakeFile("y.bin", "y");
  Snapshot afterDrop;
  ULONG answer = 0;
  bool taken = false;
  PickScript::Post([&](HWND dialog) {
    Select(dialog, 1);
    const HWND list = WinWindowFromID(dialog, IDC_PICKLIST);
    // The list's answer to two files passing over is taken before the drop itself.
    answer = DragSendOver(list, Offer({x, y}));
    taken = DragSendDrop(list, Offer({x, y}));
    afterDrop = Take(dialog);
    Press(dialog, DID_CANCEL);
  });
  RunPick();
  ASSERT_TRUE(PickScript::Ran());
  EXPECT_EQ(answer, LONGFROMMR(MRFROM2SHORT(DOR_DROP, DO_COPY)));
  EXPECT_TRUE(taken);
  // x and y are offered in that order and y ends first, so each dropped file went to the front in
  // turn, ahead of the four older entries.
  const std::vector<std::string> expected = {y, x, entries_[0], entries_[1], entries_[2], entries_[3]};
  EXPECT_EQ(afterDrop.items, expected);
  EXPECT_EQ(afterDrop.history, expected);
  // Item 1 (e1), selected before the drop, is at index 3 after two insertions at the front.
  EXPECT_EQ(afterDrop.selection, 3) << "the selection stays on its item";
  EXPECT_EQ(HistoryPaths(), expected);
  const HistoryEntry& front = *ProcessHistory().begin();
  EXPECT_EQ(front.topRow, 0);
  EXPECT_EQ(front.leftOffset, 0);
  EXPECT_EQ(front.hexMode, 1u);
  EXPECT_EQ(std::string(viewer().shown.path), shown_);
}

// The DM_DRAGOVER answers of the main window and of the pick list.
TEST_F(PickTest, DragOverAnswers) {
  const std::string a = MakeFile("a.txt", "a"), b = MakeFile("b.txt", "b"), c = MakeFile("c.txt", "c");
  const std::string dir = Path("sub");
  std::filesystem::create_directories(dir);
  const std::string missing = Path("missing.txt");
  // take allows a copy drop; never refuses with no operation; noDirectory refuses but still names
  // DO_COPY.
  const ULONG take = LONGFROMMR(MRFROM2SHORT(DOR_DROP, DO_COPY));
  const ULONG never = LONGFROMMR(MRFROM2SHORT(DOR_NEVERDROP, 0));
  const ULONG noDirectory = LONGFROMMR(MRFROM2SHORT(DOR_NEVERDROP, DO_COPY));
  const struct {
    const char* what;
    bool onPickList;
    DragOffer offer;
    ULONG answer;
  } rows[] = {
      {"one file", false, Offer({a}), take},
      {"three files", false, Offer({a, b, c}), take},
      {"one directory", false, Offer({dir}), take},
      {"a directory with a file", false, Offer({dir, a}), noDirectory},
      {"a missing name", false, Offer({a, missing}), never},
      {"copy key held", false, Offer({a}, DO_COPY), never},
      {"move key held", false, Offer({a}, DO_MOVE), never},
      {"link key held", false, Offer({a}, DO_LINK), never},
      {"files onto the pick list", true, Offer({a, b}), take},
      {"a directory onto the pick list", true, Offer({dir}), noDirectory},
      {"a missing name onto the pick list", true, Offer({missing}), never},
      {"copy key held over the pick list", true, Offer({a}, DO_COPY), never},
  };
  StartWithHistory();
  std::vector<ULONG> pickAnswers;
  PickScript::Post([&](HWND dialog) {
    // The pick-list rows are asked inside the dialog, in row order, because the list exists only
    // while the dialog is open; the main-window rows are asked after it closes.
    for (const auto& row : rows)
      if (row.onPickList) pickAnswers.push_back(DragSendOver(WinWindowFromID(dialog, IDC_PICKLIST), row.offer));
    Press(dialog, DID_CANCEL);
  });
  RunPick();
  ASSERT_TRUE(PickScript::Ran());
  size_t next = 0;
  for (const auto& row : rows) {
    // Pick-list answers are used in the order they were recorded; a missing one becomes
    // 0xFFFFFFFF, which matches no expected answer.
    const ULONG got = row.onPickList ? (next < pickAnswers.size() ? pickAnswers[next++] : 0xFFFFFFFF)
                                     : DragSendOver(viewer().windows.client, row.offer);
    EXPECT_EQ(got, row.answer) << row.what;
  }
  // Passing over changes nothing.
  EXPECT_EQ(std::string(viewer().shown.path), shown_);
  EXPECT_EQ(HistoryPaths(), entries_);
}

TEST_F(PickTest, ThreeFilesDroppedOnTheWindowShowTheLastAndQueueTheOthers) {
  const std::string before = MakeLines("before.txt", 50);
  StartViewer({before});
  const std::string f1 = MakeLines("f1.txt", 5), f2 = MakeLines("f2.txt", 5), f3 = MakeLines("f3.txt", 5);
  EXPECT_TRUE(DragSendDrop(viewer().windows.client, Offer({f1, f2, f3})));
  EXPECT_EQ(std::string(viewer().shown.path), f3);
  // The previous file, then f1, then f2 each went to the front of the history, and f3 is shown.
  EXPECT_EQ(HistoryPaths(), (std::vector<std::string>{f2, f1, before}));
  EXPECT_EQ(Title(), "VIDUD : " + f3);
  EXPECT_EQ(MenuAttr(viewer().windows.menu, IDM_PICK, MIA_DISABLED), 0);
}

TEST_F(PickTest, ADroppedDirectoryOpensTheFileDialogThere) {
  const std::string before = MakeLines("before.txt", 50);
  StartViewer({before});
  std::filesystem::create_directories(Path("sub"));
  // The file dialog is answered ahead of time with an empty string; afterwards the shown file and
  // the empty history stay as they were.
  FileDialogAnswer::Post("");
  EXPECT_TRUE(DragSendDrop(viewer().windows.client, Offer({Path("sub")})));
  EXPECT_TRUE(FileDialogAnswer::Seen());
  // The file dialog starts with "*" and a path that contains the dropped directory.
  EXPECT_EQ(FileDialogAnswer::StartText(), "*");
  EXPECT_NE(FileDialogAnswer::PathText().find(Path("sub")), std::string::npos) << FileDialogAnswer::PathText();
  EXPECT_EQ(std::string(viewer().shown.path), before);
  EXPECT_TRUE(HistoryPaths().empty());
}

}  // namespace
