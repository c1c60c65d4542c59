// A stream as the document: shown as it arrives, piece by piece, to its end; never waited for at
// open; stopped promptly while it is silent; kept in an unlinked file; ended at its capacity.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>

#include <future>
#include <random>
#include <utility>

#include "store_fixture.h"

namespace store_test {
namespace {

// Waits, with a deadline far beyond any real delay, until `condition` holds.
template <typename Condition>
bool Eventually(Condition condition) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// Runs `call` on another thread and tells whether it returned within the deadline.
template <typename Call>
bool ReturnsPromptly(Call call) {
  auto done = std::async(std::launch::async, call);
  return done.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
}

class StreamTest : public StoreTest {
 protected:
  static void SetUpTestSuite() { signal(SIGPIPE, SIG_IGN); }
};

TEST_F(StreamTest, PiecesShowAsTheyArrive) {
  Pipe pipe;
  ASSERT_EQ(store().OpenStream(pipe.TakeReader(), 50, nullptr), NO_ERROR);
  // Each piece, then the stream so far in rows: the last line grows while its end has not come, a
  // CR at the end of a piece waits to see whether an LF follows, and hex rows fill up byte by byte.
  struct Step {
    std::string piece;
    std::vector<std::string> lines;
  } steps[] = {
      {"", {""}},
      {"first line\nsec", {"first line", "sec"}},
      {"ond half\r", {"first line", "second half"}},
      {"\nthird", {"first line", "second half", "third"}},
      {"\n", {"first line", "second half", "third"}},
      {std::string(3, '\t') + "x\n\n", {"first line", "second half", "third", "\t\t\tx", ""}},
  };
  std::string sent;
  for (const Step& step : steps) {
    SCOPED_TRACE("after " + std::to_string(sent.size() + step.piece.size()) + " bytes");
    ASSERT_TRUE(pipe.Write(step.piece));
    sent += step.piece;
    ASSERT_TRUE(Eventually([&] { return store().QueryBytesRead() == sent.size(); }));
    store().SetHexMode(FALSE);
    Extent text = QueryExtentNow(store());
    EXPECT_EQ(text.loaded, 0u) << "the writer may send more";
    EXPECT_EQ(text.rows, step.lines.size());
    EXPECT_EQ(store().QueryReadyRows(), step.lines.size());
    for (std::size_t row = 0; row < step.lines.size(); ++row) {
      EXPECT_EQ(FetchRow(store(), row).text, step.lines[row]) << "row " << row;
    }
    store().SetHexMode(TRUE);
    const ULONG hexRows = static_cast<ULONG>((sent.size() + 15) / 16);
    EXPECT_EQ(QueryExtentNow(store()).rows, hexRows);
    EXPECT_EQ(store().QueryReadyRows(), hexRows);
    for (ULONG row = 0; row < hexRows; ++row) EXPECT_EQ(FetchRow(store(), row, 79).text, HexRow(sent, row));
  }
  pipe.CloseWriter();
  ASSERT_TRUE(WaitUntilLoaded(store()));
  store().SetHexMode(FALSE);
  Extent end = QueryExtentNow(store());
  EXPECT_EQ(end.rows, 5u) << "a line end at the very end starts no line";
  EXPECT_EQ(end.width, SplitLines(sent).widest);
  EXPECT_FALSE(QueryLoadState(store()).loading);
  EXPECT_EQ(QueryLoadState(store()).size, sent.size());
  EXPECT_EQ(FetchRow(store(), 5).rc, DOCUMENT_FAILED) << "past the end, once it is known";
}

TEST_F(StreamTest, WriterPausingMidLineIsIndexedLikeAFile) {
  // Megabytes in uneven pieces with pauses, split anywhere (inside CR LF too): the store ends with
  // the lines and bytes a file of the same bytes gives.
  std::string text;
  for (int i = 0; text.size() < 3 * 1024 * 1024; ++i) {
    text += "row " + std::to_string(i) + (i % 3 == 0 ? "\r\n" : i % 3 == 1 ? "\n" : "\r");
  }
  Pipe pipe;
  ASSERT_EQ(store().OpenStream(pipe.TakeReader(), 50, nullptr), NO_ERROR);
  std::thread writer([&] {
    std::mt19937 random(7);
    std::size_t at = 0;
    while (at < text.size()) {
      const std::size_t piece = std::min<std::size_t>(1 + random() % 200000, text.size() - at);
      if (!pipe.Write(text.substr(at, piece))) break;
      at += piece;
      if (random() % 4 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(random() % 20));
    }
    pipe.CloseWriter();
  });
  writer.join();
  ASSERT_TRUE(WaitUntilLoaded(store()));
  Split expected = SplitLines(text);
  EXPECT_EQ(RecordedStarts(store()), expected.starts);
  EXPECT_EQ(QueryExtentNow(store()).width, expected.widest);
  for (std::size_t row :
       {std::size_t{0}, std::size_t{1}, std::size_t{2}, expected.lines.size() / 2, expected.lines.size() - 1}) {
    EXPECT_EQ(FetchRow(store(), row).text, expected.lines[row]) << "row " << row;
  }
  store().SetHexMode(TRUE);
  const RowNumber hexRows = (text.size() + 15) / 16;
  EXPECT_EQ(QueryExtentNow(store()).rows, hexRows);
  for (RowNumber row : {RowNumber{65535}, RowNumber{65536}, RowNumber{hexRows - 1}}) {
    EXPECT_EQ(FetchRow(store(), row, 79).text, HexRow(text, row)) << "hex row " << row;
  }
  EXPECT_EQ(FetchRow(store(), hexRows, 79).rc, DOCUMENT_FAILED);
  // What arrived is held in a file no name reaches, not in the process's memory.
  struct stat kept {};
  const auto* source = dynamic_cast<const StreamSource*>(QueryLoadState(store()).data->source.get());
  ASSERT_NE(source, nullptr);
  ASSERT_EQ(fstat(source->StoreHandle(), &kept), 0);
  EXPECT_TRUE(S_ISREG(kept.st_mode));
  EXPECT_EQ(kept.st_nlink, 0u);
  EXPECT_EQ(static_cast<ByteOffset>(kept.st_size), text.size());
}

TEST_F(StreamTest, OpenTakesWhatHasArrivedAndNeverWaits) {
  store().HoldLoader(true);  // whatever is there after the open, the open read
  struct Case {
    const char* name;
    std::string before;
    RowNumber wanted;
    RowNumber atLeast;
    RowNumber atMost;
  } cases[] = {
      {"silent", "", 50, 1, 1},
      {"enough", std::string(200, '\n'), 50, 50, 200},  // a read takes what is there
      {"less than wanted", "a\nb\nc", 50, 3, 3},
      {"nothing wanted", "a\nb\nc", 1, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Pipe pipe;
    ASSERT_TRUE(pipe.Write(c.before));
    RowNumber available = 0;
    const int reader = pipe.TakeReader();
    ASSERT_TRUE(ReturnsPromptly([&] { return store().OpenStream(reader, c.wanted, &available); }));
    EXPECT_GE(available, c.atLeast);
    EXPECT_LE(available, c.atMost);
    EXPECT_EQ(QueryExtentNow(store()).loaded, 0u) << "the stream is still open";
    ASSERT_TRUE(ReturnsPromptly([this] { store().Close(); }));
  }
  // A stream that has already ended is whole after the open.
  Pipe ended;
  ASSERT_TRUE(ended.Write("one\ntwo\n"));
  ended.CloseWriter();
  RowNumber available = 0;
  ASSERT_EQ(store().OpenStream(ended.TakeReader(), 50, &available), NO_ERROR);
  EXPECT_EQ(available, 2u);
  EXPECT_EQ(QueryExtentNow(store()).loaded, 1u);
  EXPECT_EQ(store().OpenStream(-1, 50, nullptr), ERROR_OPEN_FAILED);
}

TEST_F(StreamTest, SilentStreamStopsPromptlyAndLetsGoOfThePipe) {
  for (const char* how : {"StopLoader", "Close", "Open"}) {
    SCOPED_TRACE(how);
    Pipe pipe;
    ASSERT_TRUE(pipe.Write("said before the silence\nand half"));
    ASSERT_EQ(store().OpenStream(pipe.TakeReader(), 1, nullptr), NO_ERROR);
    ASSERT_TRUE(Eventually([this] { return store().QueryBytesRead() == 32; }));
    const std::string other = dir.Write("other", "x\n");
    ASSERT_TRUE(ReturnsPromptly([&] {
      if (how[0] == 'S')
        store().StopLoader();
      else if (how[0] == 'C')
        store().Close();
      else
        store().Open(other.c_str(), 50, nullptr);
    }));
    if (how[0] == 'S') {
      EXPECT_EQ(QueryExtentNow(store()).loaded, 1u);
      EXPECT_EQ(FetchRow(store(), 1).text, "and half") << "what arrived stays";
    }
    // The read end is closed: a writer now learns that nobody reads.
    errno = 0;
    EXPECT_EQ(write(pipe.Writer(), "more", 4), -1);
    EXPECT_EQ(errno, EPIPE);
  }
}

TEST_F(StreamTest, WithoutALoaderThreadTheStreamEndsWithWhatArrived) {
  Remake({.failLoaderStart = true});
  Pipe pipe;
  ASSERT_TRUE(pipe.Write("early\nlate"));
  RowNumber available = 0;
  const int reader = pipe.TakeReader();
  ASSERT_TRUE(ReturnsPromptly([&] { return store().OpenStream(reader, 50, &available); }));
  EXPECT_EQ(available, 2u);
  EXPECT_EQ(QueryExtentNow(store()).loaded, 1u);
  EXPECT_EQ(FetchRow(store(), 1).text, "late");
}

TEST_F(StreamTest, StreamEndsBeforeItFillsItsFileSystem) {
  // A reserve no file system has stands for one that is nearly full: the stream ends with what it
  // has taken, and the writer learns that nobody reads.
  Remake({.streamReserve = ~ByteOffset(0)});
  Pipe pipe;
  ASSERT_TRUE(pipe.Write("taken\nbefore the end\n"));
  RowNumber available = 0;
  ASSERT_EQ(store().OpenStream(pipe.TakeReader(), 50, &available), NO_ERROR);
  EXPECT_EQ(QueryExtentNow(store()).loaded, 1u);
  EXPECT_EQ(available, 2u);
  EXPECT_EQ(FetchRow(store(), 1).text, "before the end");
  errno = 0;
  EXPECT_EQ(write(pipe.Writer(), "more", 4), -1);
  EXPECT_EQ(errno, EPIPE);
}

TEST_F(StreamTest, StreamEndsAtItsCapacityWithItsBytesKept) {
  // A capacity far smaller than a full temporary file system stands for one.
  Pipe pipe;
  ASSERT_TRUE(pipe.Write("0123456789abcdefghij"));
  const int store = open(dir.Path("kept").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_NE(store, NO_FILE);
  StreamSource source(pipe.TakeReader(), store, 0, 12);
  BYTE scratch[128];
  ULONG got = 0;
  EXPECT_EQ(source.Pull(scratch, 5, 1000, &got), ByteSource::Pulled::read);
  EXPECT_EQ(got, 5u);
  EXPECT_EQ(source.Pull(scratch, 100, 1000, &got), ByteSource::Pulled::read);
  EXPECT_EQ(source.Available(), 12u);
  EXPECT_FALSE(source.Arriving()) << "the stream ends at its capacity";
  BYTE kept[16] = {};
  EXPECT_EQ(source.ReadAt(0, kept, sizeof kept), 12u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(kept), 12), "0123456789ab");
  EXPECT_EQ(source.Pull(scratch, 100, 1000, &got), ByteSource::Pulled::ended);
}

}  // namespace
}  // namespace store_test
