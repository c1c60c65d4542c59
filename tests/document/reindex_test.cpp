// A new row format indexes the open document again in the background: a file, a file whose loader
// is still reading, and a stream still arriving.
#include <fcntl.h>
#include <signal.h>

#include "store_fixture.h"

namespace store_test {
namespace {

class ReindexTest : public StoreTest {
 protected:
  static void SetUpTestSuite() { signal(SIGPIPE, SIG_IGN); }
  void TearDown() override {
    store().SetRowFormat(RowFormat{});
    StoreTest::TearDown();
  }
};

constexpr RowFormat kEbcdic{RecordFormat::lineEnds, LineEnds::ebcdic};

// "line 0" to "line count-1" in EBCDIC digits and letters would do as well; what matters is that
// each ends in NL and none in CR or LF.
std::string NlLines(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += "line " + std::to_string(i) + "\x15";
  return text;
}

TEST_F(ReindexTest, AFileIsIndexedAgainWhileItsLoaderRunsOrAfter) {
  // Larger than what an open reads, so that the first index is still loading when it is replaced.
  const std::string text = NlLines(300000);
  const std::string path = dir.Write("nl.txt", text);
  for (bool whileLoading : {true, false}) {
    SCOPED_TRACE(whileLoading ? "while loading" : "after loading");
    // A loader of small steps, held at once, is still loading when the index is replaced.
    Remake({.loaderStepChunks = whileLoading ? 1u : LOADER_STEP_CHUNKS});
    if (whileLoading) store().HoldLoader(true, 2);
    ASSERT_EQ(store().Open(path.c_str(), 50, nullptr), NO_ERROR);
    if (!whileLoading) {
      ASSERT_TRUE(WaitUntilLoaded(store()));
    }
    EXPECT_EQ(QueryExtentNow(store()).rows, 1u) << "no CR or LF: one line";
    store().HoldLoader(false);
    EXPECT_TRUE(store().SetRowFormat(kEbcdic));
    EXPECT_FALSE(store().SetRowFormat(kEbcdic)) << "the same format again changes nothing";
    const ByteOffset at = text.find("line 250000");
    EXPECT_EQ(store().QueryRowAt(at + 3), 250000u) << "waits until the index has passed the byte";
    ASSERT_TRUE(WaitUntilLoaded(store()));
    EXPECT_EQ(QueryExtentNow(store()).rows, 300000u);
    EXPECT_EQ(FetchRow(store(), 123456).text, "line 123456");
    EXPECT_EQ(store().QueryRowOffset(250000), at);
    store().SetRowFormat(RowFormat{});
    ASSERT_TRUE(WaitUntilLoaded(store()));
    EXPECT_EQ(QueryExtentNow(store()).rows, 1u);
    store().Close();
  }
}

TEST_F(ReindexTest, AStreamIsIndexedAgainAndReadOn) {
  int ends[2] = {-1, -1};
  ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
  const std::string before = NlLines(1000);
  ASSERT_EQ(write(ends[1], before.data(), before.size()), static_cast<ssize_t>(before.size()));
  ASSERT_EQ(store().OpenStream(ends[0], ALL_LINES, nullptr), NO_ERROR);
  EXPECT_EQ(QueryExtentNow(store()).rows, 1u);
  EXPECT_TRUE(store().SetRowFormat(kEbcdic));
  const std::string after =
      "more\x15"
      "last";
  ASSERT_EQ(write(ends[1], after.data(), after.size()), static_cast<ssize_t>(after.size()));
  close(ends[1]);
  ASSERT_TRUE(WaitUntilLoaded(store()));
  EXPECT_EQ(QueryExtentNow(store()).rows, 1002u);
  EXPECT_EQ(FetchRow(store(), 999).text, "line 999");
  EXPECT_EQ(FetchRow(store(), 1000).text, "more");
  EXPECT_EQ(FetchRow(store(), 1001).text, "last");
  // An ended stream is indexed again from what it kept.
  EXPECT_TRUE(store().SetRowFormat(RowFormat{}));
  ASSERT_TRUE(WaitUntilLoaded(store()));
  EXPECT_EQ(QueryExtentNow(store()).rows, 1u);
  EXPECT_EQ(store().QuerySize(), before.size() + after.size());
}

}  // namespace
}  // namespace store_test
