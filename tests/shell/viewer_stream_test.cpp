// Standard input as the document: the window shows each piece of a pipe as it arrives, and the
// stream is no file, so the history neither gives nor gets an entry for it.
#include <fcntl.h>
#include <signal.h>

#include <chrono>
#include <thread>

#include "open/drop.h"
#include "platform_testing.h"
#include "viewer_fixture.h"

namespace {

class StreamViewerTest : public ViewerTest {
 protected:
  void SetUp() override {
    ViewerTest::SetUp();
    signal(SIGPIPE, SIG_IGN);
    int ends[2] = {-1, -1};
    ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
    firstStream_ = ends[0];
    writer_ = ends[1];
  }
  void TearDown() override {
    CloseWriter();
    ViewerTest::TearDown();
    if (firstStream_ >= 0) close(firstStream_);
    firstStream_ = -1;
  }

  void Write(const std::string& bytes) {
    ASSERT_EQ(write(writer_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  void CloseWriter() {
    if (writer_ >= 0) close(writer_);
    writer_ = -1;
  }

  // The rightmost pixel drawn across the middle of row `row` (counted from the top), or -1. Glyphs
  // may reach into the rows above and below; the middle of a row is its own.
  int InkRight(int row) {
    const QImage image = WindowBackingStore(viewer().windows.client);
    const QRgb background = image.pixel(image.width() - 1, image.height() - 1);
    const int height = std::max<int>(viewer().cell.lineHeight, 1);
    int right = -1;
    for (int y = row * height + height / 2 - 1; y <= row * height + height / 2 + 1 && y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        if (image.pixel(x, y) != background) right = std::max(right, x);
      }
    }
    return right;
  }

  // Rows of the client, from the top, that have anything drawn across their middle.
  int InkedRows() {
    const int height = std::max<int>(viewer().cell.lineHeight, 1);
    int inked = 0;
    for (int row = 0; (row + 1) * height <= viewer().viewport.clientHeight; ++row) inked += InkRight(row) >= 0 ? 1 : 0;
    return inked;
  }

  // Runs the window's messages, as its loop would, until `condition` holds (or a deadline far
  // beyond any real delay).
  template <typename Condition>
  static bool RunUntil(Condition condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!condition()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      Pump();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
  }

  int writer_ = -1;
};

TEST_F(StreamViewerTest, EachPieceShowsBeforeTheWriterHasFinished) {
  StartViewer();
  SizeClient(400, 200);
  EXPECT_EQ(Title(), "VIDUD : (standard input)");
  EXPECT_TRUE(viewer().extent.stream);
  EXPECT_EQ(InkedRows(), 0) << "the window came before any data";

  Write("first piece\n");
  ASSERT_TRUE(RunUntil([this] { return InkedRows() == 1; })) << "the first piece was not shown";
  Write("second piece, its line end still to come");
  ASSERT_TRUE(RunUntil([this] { return InkedRows() == 2; })) << "a line without its end was not shown";
  const int partRight = InkRight(1);
  EXPECT_EQ(viewer().extent.loadFinished, 0u);
  Write(std::string(200, 'x') + "\nthird\n");
  ASSERT_TRUE(RunUntil([this] { return InkedRows() == 3; }));
  EXPECT_GT(InkRight(1), partRight) << "the line that grew was not painted again";

  CloseWriter();
  ASSERT_TRUE(RunUntil([this] { return viewer().extent.loadFinished == 1; }));
  EXPECT_EQ(viewer().extent.rowCount, 3u);
  EXPECT_EQ(InkedRows(), 3);
}

TEST_F(StreamViewerTest, StreamNeitherTakesNorMakesAHistoryEntry) {
  // A run on a file leaves it in the saved history.
  const std::string earlier = MakeLines("earlier.txt", 5);
  const int stream = std::exchange(firstStream_, -1);
  StartViewer({earlier});
  WinSendMsg(viewer().windows.client, WM_SAVEAPPLICATION, MPVOID, MPVOID);
  CloseViewer();

  // The stream is shown instead of the history's file, which stays in the history; saving (as F3
  // does) adds nothing for the stream.
  firstStream_ = stream;
  Write("piped\n");
  StartViewer();
  EXPECT_EQ(Title(), "VIDUD : (standard input)");
  EXPECT_EQ(HistoryPaths(), std::vector<std::string>{earlier});
  EXPECT_EQ(MenuAttr(viewer().windows.menu, IDM_PREVIOUS, MIA_DISABLED), 0) << "the earlier file is one key away";
  EXPECT_NE(MenuAttr(viewer().windows.menu, IDM_FILEINFO, MIA_DISABLED), 0) << "a stream has no file information";
  WinSendMsg(viewer().windows.client, WM_SAVEAPPLICATION, MPVOID, MPVOID);
  EXPECT_EQ(HistoryPaths(), std::vector<std::string>{earlier});

  // Leaving the stream for a file puts nothing for the stream into the history either.
  const std::string next = MakeLines("next.txt", 5);
  WinSendMsg(viewer().windows.client, UM_OPENFILE, MPFROMP(next.c_str()), MPVOID);
  Pump();
  EXPECT_EQ(Title(), "VIDUD : " + next);
  EXPECT_FALSE(viewer().extent.stream);
  EXPECT_EQ(HistoryPaths(), std::vector<std::string>{earlier});
  // The viewer has let go of the pipe: its writer learns that nobody reads.
  errno = 0;
  EXPECT_EQ(write(writer_, "more", 4), -1);
  EXPECT_EQ(errno, EPIPE);
  CloseViewer();

  // The next run without a stream reopens the file saved before the stream.
  StartViewer();
  EXPECT_EQ(Title(), "VIDUD : " + earlier);
}

}  // namespace
