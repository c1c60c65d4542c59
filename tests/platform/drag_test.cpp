// Drag and drop: Qt's drag events on a window's widget, as a drag from another program brings
// them, become DM_DRAGOVER / DM_DROP / DM_DRAGLEAVE with drag information the window can read; the
// window's answers decide what the source is told.
#include "drag.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <cstring>

#include "win_fixture.h"

using namespace wintest;

namespace {

// What the window saw of one drag message.
struct Seen {
  ULONG msg = 0;
  USHORT operation = 0;
  // One string per drag item, in item order, each read through its string handle.
  std::vector<std::string> containers;
  std::vector<std::string> sources;
  std::vector<std::string> types;
};

// The zeroed buffer yields "" when nothing is written, as happens for a deleted handle in
// StringQueriesCopyWhatFitsWithItsNul.
std::string StrName(HSTR h) {
  char buffer[CCHMAXPATH] = {};
  DrgQueryStrName(h, sizeof buffer, buffer);
  return buffer;
}

// The result of one drag as the source would see it.
struct Outcome {
  bool moveAccepted = false;
  Qt::DropAction moveAction = Qt::IgnoreAction;
  bool dropAccepted = false;
  Qt::DropAction dropAction = Qt::IgnoreAction;
};

class DragTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    window = MakeTopWindow(200, 100);
    ASSERT_NE(window, NULLHANDLE);
    Pump();
    // The handler records DM_DRAGOVER, DM_DROP and DM_DRAGLEAVE, and returns std::nullopt for
    // every other message. DM_DRAGOVER is answered with `answer`; the other two get an empty
    // MRESULT.
    CurrentHandler() = [this](HWND, ULONG msg, MPARAM mp1, MPARAM) -> std::optional<MRESULT> {
      if (msg != DM_DRAGOVER && msg != DM_DROP && msg != DM_DRAGLEAVE) return std::nullopt;
      auto* info = static_cast<PDRAGINFO>(PVOIDFROMMP(mp1));
      Seen seen;
      seen.msg = msg;
      // Items are read only between DrgAccessDraginfo and DrgFreeDraginfo. If access fails, the
      // message is still recorded, with operation 0 and no items.
      if (DrgAccessDraginfo(info)) {
        seen.operation = info->usOperation;
        for (ULONG i = 0; i < DrgQueryDragitemCount(info); ++i) {
          PDRAGITEM item = DrgQueryDragitemPtr(info, i);
          seen.containers.push_back(StrName(item->hstrContainerName));
          seen.sources.push_back(StrName(item->hstrSourceName));
          seen.types.push_back(StrName(item->hstrType));
          // On DM_DROP each item is ended with DMFL_TARGETSUCCESSFUL unless endItems is false. The
          // "taken, but no item ended" row shows that the source then sees the drop as not
          // accepted.
          if (msg == DM_DROP && endItems)
            DrgSendTransferMsg(item->hwndItem, DM_ENDCONVERSATION, MPFROMLONG(item->ulItemID),
                               MPFROMLONG(DMFL_TARGETSUCCESSFUL));
        }
        DrgFreeDraginfo(info);
      }
      seen_.push_back(seen);
      return msg == DM_DRAGOVER ? answer : MRESULT{};
    };
  }

  void TearDown() override {
    WinDestroyWindow(window);
    WindowTest::TearDown();
  }

  // Drag sends its Qt events to this widget, not to the window handle.
  QWidget* Widget() const { return WindowFromHandle(window)->widget; }

  // Enters the window, moves in it and, when `drop`, lets go; as Qt hands a drag to a widget.
  Outcome Drag(const QList<QUrl>& urls, Qt::KeyboardModifiers keys = Qt::NoModifier, bool drop = true,
               Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction) {
    QMimeData data;
    data.setUrls(urls);
    const QPoint at(20, 20);
    Outcome outcome;
    // Enter comes before move, as in a real drag. Only the move event's acceptance and action are
    // kept as the drag-over result.
    QDragEnterEvent enter(at, offered, &data, Qt::LeftButton, keys);
    QApplication::sendEvent(Widget(), &enter);
    QDragMoveEvent move(at, offered, &data, Qt::LeftButton, keys);
    QApplication::sendEvent(Widget(), &move);
    outcome.moveAccepted = move.isAccepted();
    outcome.moveAction = move.dropAction();
    // The drop is sent only after an accepted move; otherwise a leave ends the drag. A refused
    // drag therefore yields DM_DRAGLEAVE, never DM_DROP.
    if (drop && outcome.moveAccepted) {
      QDropEvent dropEvent(at, offered, &data, Qt::LeftButton, keys);
      QApplication::sendEvent(Widget(), &dropEvent);
      outcome.dropAccepted = dropEvent.isAccepted();
      outcome.dropAction = dropEvent.dropAction();
    } else {
      QDragLeaveEvent leave;
      QApplication::sendEvent(Widget(), &leave);
    }
    return outcome;
  }

  // Message ids in arrival order, so that whole sequences can be compared.
  std::vector<ULONG> Messages() const {
    std::vector<ULONG> msgs;
    for (const Seen& s : seen_) msgs.push_back(s.msg);
    return msgs;
  }

  HWND window = NULLHANDLE;
  // Unless a test changes it, DM_DRAGOVER is answered with DOR_DROP and DO_COPY, so drags are
  // taken as copies.
  MRESULT answer = MRFROM2SHORT(DOR_DROP, DO_COPY);
  bool endItems = true;
  std::vector<Seen> seen_;
};

QUrl File(const std::string& path) { return QUrl::fromLocalFile(QString::fromStdString(path)); }

TEST_F(DragTest, LocalFilesReachTheWindowAsItemsAndTheDropIsACopy) {
  const Outcome outcome = Drag({File("/tmp/a.txt"), File("/etc/"), File("/")});
  EXPECT_TRUE(outcome.moveAccepted);
  EXPECT_EQ(outcome.moveAction, Qt::CopyAction);
  EXPECT_TRUE(outcome.dropAccepted);
  EXPECT_EQ(outcome.dropAction, Qt::CopyAction);
  // Enter and move together produce a single DM_DRAGOVER.
  ASSERT_EQ(Messages(), (std::vector<ULONG>{DM_DRAGOVER, DM_DROP}));
  for (const Seen& s : seen_) {
    // With no key held the window sees DO_DEFAULT, while the source is told Copy.
    EXPECT_EQ(s.operation, DO_DEFAULT);
    // A directory's trailing "/" is not part of its name; the root has an empty source name.
    EXPECT_EQ(s.containers, (std::vector<std::string>{"/tmp/", "/", "/"}));
    EXPECT_EQ(s.sources, (std::vector<std::string>{"a.txt", "etc", ""}));
  }
  // seen_[1] is the DM_DROP record, and its second item, "/etc/", has the type "Directory".
  EXPECT_EQ(seen_[1].types[1], "Directory");
}

TEST_F(DragTest, NamesKeepTheFileSystemsBytes) {
  // "caf\xE9" is Latin-1, not UTF-8: the name must arrive as those very bytes.
  Drag({QUrl::fromEncoded("file:///tmp/caf%E9%20menu.txt")});
  ASSERT_FALSE(seen_.empty());
  EXPECT_EQ(seen_[0].sources, std::vector<std::string>{"caf\xE9 menu.txt"});
}

TEST_F(DragTest, KeysHeldAskForAnOperation) {
  const struct {
    Qt::KeyboardModifiers keys;
    USHORT operation;
  } rows[] = {
      {Qt::NoModifier, DO_DEFAULT},
      {Qt::ControlModifier, DO_COPY},
      {Qt::ShiftModifier, DO_MOVE},
      {Qt::ControlModifier | Qt::ShiftModifier, DO_LINK},
  };
  for (const auto& row : rows) {
    seen_.clear();
    // A drag without a drop is enough: the operation is read from the first record, the
    // DM_DRAGOVER.
    Drag({File("/tmp/a.txt")}, row.keys, false);
    ASSERT_FALSE(seen_.empty());
    EXPECT_EQ(seen_[0].operation, row.operation) << row.keys;
  }
}

TEST_F(DragTest, DragsOfAnythingButLocalFilesNeverReachTheWindow) {
  // "/" plus 250 'd's plus "/" is 252 bytes, so final parts of 7 and 8 bytes make paths of 259 and
  // 260 bytes. Of these two, only the 259-byte path reaches the window.
  const std::string dir(250, 'd');
  const struct {
    const char* what;
    QList<QUrl> urls;
    bool reaches;
  } rows[] = {
      {"a web address", {QUrl("https://example.org/a.txt")}, false},
      {"a local file with a remote one", {File("/tmp/a.txt"), QUrl("sftp://host/b.txt")}, false},
      {"a file of another machine", {QUrl("file://elsewhere.invalid/tmp/a.txt")}, false},
      {"a file of localhost", {QUrl("file://localhost/tmp/a.txt")}, true},
      {"a name of 259 bytes", {File("/" + dir + "/" + std::string(259 - 252, 'n'))}, true},
      {"a name of 260 bytes", {File("/" + dir + "/" + std::string(260 - 252, 'n'))}, false},
      {"a NUL inside a name", {QUrl::fromEncoded("file:///tmp/a%00b")}, false},
      {"no files at all", {}, false},
  };
  for (const auto& row : rows) {
    seen_.clear();
    const Outcome outcome = Drag(row.urls);
    // A drag that never reaches the window is also refused to the source. One unsupported URL
    // among local files refuses the whole drag.
    EXPECT_EQ(!seen_.empty(), row.reaches) << row.what;
    EXPECT_EQ(outcome.moveAccepted, row.reaches) << row.what;
  }
}

TEST_F(DragTest, TheWindowsAnswersDecideWhatTheSourceIsTold) {
  const struct {
    const char* what;
    MRESULT answer;
    bool endItems;
    Qt::DropActions offered;
    bool accepted;
    Qt::DropAction action;
  } rows[] = {
      {"taken", MRFROM2SHORT(DOR_DROP, DO_COPY), true, Qt::CopyAction | Qt::MoveAction, true, Qt::CopyAction},
      {"refused for good", MRFROM2SHORT(DOR_NEVERDROP, DO_COPY), true, Qt::CopyAction, false, Qt::IgnoreAction},
      {"not here", MRFROM2SHORT(DOR_NODROP, 0), true, Qt::CopyAction, false, Qt::IgnoreAction},
      {"taken, but no item ended", MRFROM2SHORT(DOR_DROP, DO_COPY), false, Qt::CopyAction, false, Qt::IgnoreAction},
      {"a source that offers only a link", MRFROM2SHORT(DOR_DROP, DO_COPY), true, Qt::LinkAction, true, Qt::LinkAction},
      // Taking a move would let the source delete the file the viewer is about to read.
      {"a source that offers only a move", MRFROM2SHORT(DOR_DROP, DO_COPY), true, Qt::MoveAction, false,
       Qt::IgnoreAction},
  };
  for (const auto& row : rows) {
    seen_.clear();
    // answer and endItems are members read by the handler installed in SetUp, so each row sets
    // them before dragging. A source offering only a link gets a link although the window answered
    // DO_COPY.
    answer = row.answer;
    endItems = row.endItems;
    const Outcome outcome = Drag({File("/tmp/a.txt")}, Qt::NoModifier, true, row.offered);
    // Accepted means both the move and the drop were accepted.
    EXPECT_EQ(outcome.moveAccepted && outcome.dropAccepted, row.accepted) << row.what;
    if (row.accepted) {
      EXPECT_EQ(outcome.dropAction, row.action) << row.what;
    }
    // DM_DROP only ever follows a DM_DRAGOVER that took the drag.
    const bool dropped = Messages() == std::vector<ULONG>{DM_DRAGOVER, DM_DROP};
    EXPECT_EQ(dropped, outcome.moveAccepted) << row.what;
  }
}

TEST_F(DragTest, LeavingTheWindowTellsIt) {
  Drag({File("/tmp/a.txt")}, Qt::NoModifier, false);
  // Without a drop, DM_DRAGLEAVE follows the DM_DRAGOVER.
  EXPECT_EQ(Messages(), (std::vector<ULONG>{DM_DRAGOVER, DM_DRAGLEAVE}));
}

TEST_F(DragTest, ADisabledWindowGetsNoDrag) {
  WinEnableWindow(window, FALSE);
  const Outcome outcome = Drag({File("/tmp/a.txt")});
  EXPECT_FALSE(outcome.moveAccepted);
  // A disabled window gets no message at all, and the source sees a refusal.
  EXPECT_TRUE(seen_.empty());
}

TEST_F(DragTest, DragInformationLivesOnlyWhileItsMessageIsHandled) {
  PDRAGINFO kept = nullptr;
  // Starts TRUE, so the check below shows that DrgFreeDraginfo returned FALSE before any
  // DrgAccessDraginfo.
  BOOL freeWithoutAccess = TRUE;
  CurrentHandler() = [&](HWND, ULONG msg, MPARAM mp1, MPARAM) -> std::optional<MRESULT> {
    if (msg != DM_DRAGOVER) return std::nullopt;
    kept = static_cast<PDRAGINFO>(PVOIDFROMMP(mp1));
    freeWithoutAccess = DrgFreeDraginfo(kept);
    // Freed before the procedure is done with it: still readable until the message returns.
    DrgAccessDraginfo(kept);
    DrgFreeDraginfo(kept);
    // kept is read after one access and one free, still inside the message.
    seen_.push_back(Seen{msg, kept->usOperation, {}, {StrName(DrgQueryDragitemPtr(kept, 0)->hstrSourceName)}, {}});
    return MRFROM2SHORT(DOR_NEVERDROP, 0);
  };
  // DragSendOver bypasses the Qt events; its result is the window's DM_DRAGOVER answer as a LONG,
  // here DOR_NEVERDROP.
  DragOffer offer;
  offer.paths = {"/tmp/a.txt"};
  EXPECT_EQ(DragSendOver(window, offer), LONGFROMMR(MRFROM2SHORT(DOR_NEVERDROP, 0)));
  EXPECT_FALSE(freeWithoutAccess);
  ASSERT_EQ(seen_.size(), 1u);
  EXPECT_EQ(seen_[0].sources, std::vector<std::string>{"a.txt"});
  // Afterwards every call refuses the stale pointer instead of reading freed memory.
  EXPECT_FALSE(DrgAccessDraginfo(kept));
  EXPECT_EQ(DrgQueryDragitemCount(kept), 0u);
  EXPECT_EQ(DrgQueryDragitemPtr(kept, 0), nullptr);
}

TEST_F(DragTest, StringQueriesCopyWhatFitsWithItsNul) {
  const HSTR h = DrgAddStrHandle("/home/user/");
  char buffer[8];
  std::memset(buffer, 'x', sizeof buffer);
  // With room 5 the copy holds 4 characters and a NUL, and the return counts only the characters
  // copied. The full length, 11, comes only from DrgQueryStrNameLen.
  EXPECT_EQ(DrgQueryStrName(h, 5, buffer), 4u);
  EXPECT_STREQ(buffer, "/hom");
  EXPECT_EQ(buffer[5], 'x') << "nothing is written past the room given";
  EXPECT_EQ(DrgQueryStrNameLen(h), 11u);
  EXPECT_TRUE(DrgDeleteStrHandle(h));
  // After DrgDeleteStrHandle the handle yields 0 characters and an empty string.
  EXPECT_EQ(DrgQueryStrName(h, sizeof buffer, buffer), 0u);
  EXPECT_STREQ(buffer, "");
}

}  // namespace
