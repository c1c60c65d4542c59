// Follow: a file written by someone else while it is shown, appended to, truncated and replaced,
// told by the system's watch and taken in without polling.
#include <chrono>
#include <filesystem>
#include <fstream>

#include "viewer_fixture.h"

namespace {

class FollowTest : public ViewerTest {
 protected:
  void SetUp() override {
    ViewerTest::SetUp();
    path_ = MakeLines("log.txt", 100);
    StartViewer({path_});
    SizeClient(400, 200);
    WaitForLoad();
    Pump();
    visible_ = static_cast<RowNumber>(VisibleRows(viewer()));
  }

  void Command(USHORT id) {
    WinSendMsg(viewer().windows.client, WM_COMMAND, MPFROMSHORT(id), MPFROM2SHORT(CMDSRC_MENU, FALSE));
    Pump();
  }
  void Key(USHORT vk) {
    WinSendMsg(viewer().windows.client, WM_CHAR, MPFROMSHORT(KC_VIRTUALKEY), MPFROM2SHORT(0, vk));
    Pump();
  }
  // Runs the window's messages until `done` holds, at most `limit`; whether it came to hold. What
  // must not happen is given the time the watch takes many times over (a tenth of a second).
  static bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      Pump();
      DosSleep(1000);  // 10 ms at the tests' sleep scale
    }
    Pump();
    return true;
  }
  void Append(int from, int to) const {
    std::ofstream out(path_, std::ios::binary | std::ios::app);
    for (int i = from; i < to; ++i) out << "line " << i << "\n";
  }
  std::string Row(RowNumber row) {
    char text[100];
    ULONG length = 0;
    if (viewer().document.GetDisplayLine(row, text, sizeof text, &length) != DOCUMENT_OK) return "(none)";
    return std::string(text, length);
  }

  std::string path_;
  RowNumber visible_ = 0;
};

TEST_F(FollowTest, AppendedRowsAppearAndTheEndIsKeptOnlyWhenTheViewWasThere) {
  Key(VK_END);
  Command(IDM_FOLLOW);
  WinSendMsg(viewer().windows.client, WM_INITMENU, MPVOID, MPVOID);
  EXPECT_EQ(MenuAttr(viewer().windows.menu, IDM_FOLLOW, MIA_CHECKED), MIA_CHECKED);
  Append(100, 150);
  EXPECT_TRUE(PumpUntil([&] { return viewer().extent.rowCount == 150 && viewer().viewport.topRow == 150 - visible_; }))
      << viewer().extent.rowCount << " rows, top " << viewer().viewport.topRow;
  EXPECT_EQ(Row(149), "line 149");
  // A last line written in two pieces grows in place.
  { std::ofstream(path_, std::ios::binary | std::ios::app) << "half"; }
  EXPECT_TRUE(PumpUntil([&] { return viewer().extent.rowCount == 151 && Row(150) == "half"; }));
  { std::ofstream(path_, std::ios::binary | std::ios::app) << " and the rest\n"; }
  EXPECT_TRUE(PumpUntil([&] { return viewer().extent.loadFinished && Row(150) == "half and the rest"; }));
  EXPECT_EQ(viewer().viewport.topRow, 151 - visible_);

  // Away from the end the view stays where it is while rows come.
  Key(VK_HOME);
  Append(151, 160);
  EXPECT_TRUE(PumpUntil([&] { return viewer().extent.rowCount == 160; }));
  EXPECT_EQ(viewer().viewport.topRow, 0u);
  EXPECT_EQ(Title().find("read again"), std::string::npos) << Title();

  // Off: nothing is watched any more.
  Command(IDM_FOLLOW);
  Append(160, 170);
  EXPECT_FALSE(PumpUntil([this] { return viewer().extent.rowCount != 160; }, std::chrono::milliseconds(1500)));
}

TEST_F(FollowTest, ATruncatedFileIsReadAgainAndSaysSoOnce) {
  Key(VK_END);
  Command(IDM_FOLLOW);
  MakeLines("log.txt", 30);  // the same file, cut and written anew
  EXPECT_TRUE(PumpUntil([&] { return viewer().extent.loadFinished && viewer().extent.rowCount == 30; }))
      << viewer().extent.rowCount;
  EXPECT_NE(Title().find("(read again: it was truncated)"), std::string::npos) << Title();
  EXPECT_TRUE(PumpUntil([&] { return viewer().viewport.topRow == 30 - visible_; })) << viewer().viewport.topRow;
  // Rows added after it are followed as before.
  Append(30, 40);
  EXPECT_TRUE(PumpUntil([&] { return viewer().extent.rowCount == 40 && viewer().viewport.topRow == 40 - visible_; }));
}

TEST_F(FollowTest, AReplacedFileIsReadAgainAndTheNewOneFollowed) {
  Command(IDM_FOLLOW);
  // Rotated: the file moved away, a new one made under the name.
  std::filesystem::rename(path_, Path("log.txt.1"));
  MakeFile("log.txt", "fresh 0\nfresh 1\n");
  EXPECT_TRUE(PumpUntil([&] { return viewer().extent.loadFinished && Row(0) == "fresh 0"; })) << Row(0);
  EXPECT_NE(Title().find("(read again: it was replaced)"), std::string::npos) << Title();
  EXPECT_EQ(viewer().extent.rowCount, 2u);
  { std::ofstream(path_, std::ios::binary | std::ios::app) << "fresh 2\n"; }
  EXPECT_TRUE(PumpUntil([&] { return viewer().extent.rowCount == 3 && Row(2) == "fresh 2"; }));
  // The old file, written on under its new name, is no longer shown.
  { std::ofstream(Path("log.txt.1"), std::ios::binary | std::ios::app) << "old\n"; }
  EXPECT_FALSE(PumpUntil([this] { return viewer().extent.rowCount != 3; }, std::chrono::milliseconds(1500)));
}

}  // namespace
