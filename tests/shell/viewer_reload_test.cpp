// Reload: the file read again from its name, at the place it was shown, whatever became of it.
#include <filesystem>

#include "box_reader.h"
#include "viewer_fixture.h"

namespace {

class ReloadTest : public ViewerTest {
 protected:
  void Reload() {
    PressFunctionKey(viewer().windows.client, VK_F5);
    Pump();
    WaitForLoad();
    Pump();
  }
  std::string Row(RowNumber row) {
    char text[100];
    ULONG length = 0;
    if (viewer().document.GetDisplayLine(row, text, sizeof text, &length) != DOCUMENT_OK) return "(none)";
    return std::string(text, length);
  }
};

TEST_F(ReloadTest, KeepsThePlaceWhileTheFileIsLongEnoughElseShowsItsEnd) {
  const std::string path = MakeLines("log.txt", 200);
  StartViewer({path});
  SizeClient(400, 200);
  WaitForLoad();
  const RowNumber visible = static_cast<RowNumber>(VisibleRows(viewer()));
  WinSendMsg(viewer().windows.client, WM_VSCROLL, MPVOID, MPFROM2SHORT(0, SB_PAGEDOWN));
  const RowNumber place = viewer().viewport.topRow;
  ASSERT_EQ(place, visible);

  // Grown: the new lines are counted, the place stays.
  MakeLines("log.txt", 300);
  Reload();
  EXPECT_EQ(viewer().extent.rowCount, 300u);
  EXPECT_EQ(viewer().viewport.topRow, place);
  EXPECT_EQ(Row(299), "line 299");

  // Changed in place: what is shown is what the file now holds.
  MakeFile("log.txt", "other\n" + std::string(5, '\n') + std::string(200, 'x') + "\n");
  Reload();
  EXPECT_EQ(Row(0), "other");
  EXPECT_EQ(viewer().extent.rowCount, 7u);
  // Shorter than the place: the last page (here the whole file) shows.
  EXPECT_EQ(viewer().viewport.topRow, 0u);
  EXPECT_TRUE(ProcessHistory().begin() == ProcessHistory().end()) << "a reload is no new file for the history";
  EXPECT_EQ(std::string(viewer().shown.path), path);
}

TEST_F(ReloadTest, AFileThatIsGoneIsToldAndNothingIsShown) {
  const std::string path = MakeLines("gone.txt", 20);
  StartViewer({path});
  WaitForLoad();
  std::filesystem::remove(path);
  BoxReader::Forget();
  BoxReader::Arm();
  PressFunctionKey(viewer().windows.client, VK_F5);
  Pump();
  EXPECT_TRUE(DialogScript::Finish());
  EXPECT_NE(BoxReader::Seen().find("gone.txt"), std::string::npos) << BoxReader::Seen();
  EXPECT_FALSE(viewer().shown.loaded);
}

}  // namespace
