// A file that grows while shown: what was added is indexed from the old end on, line ends split
// across it included, whatever the step, and every line reads as a plain splitter reads the whole.
#include <fstream>

#include "store_fixture.h"

namespace store_test {
namespace {

using ExtendTest = StoreTest;

void Append(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::app) << bytes;
}

std::vector<std::string> AllLines(const Document& document) {
  std::vector<std::string> lines;
  RowNumber rows = 0;
  document.QueryExtent(&rows, nullptr, nullptr);
  for (RowNumber row = 0; row < rows; ++row) {
    char text[8192];
    ULONG length = 0;
    if (document.GetDisplayLine(row, text, sizeof text, &length) != DOCUMENT_OK) length = 0;
    lines.emplace_back(text, length);
  }
  return lines;
}

TEST_F(ExtendTest, AddedBytesAreIndexedFromTheOldEnd) {
  ScratchDir dir;
  // First parts of several sizes (one ending inside a line, one in the middle of CR LF, one on a
  // chunk's end), then additions small and larger than a loader step.
  std::string big;
  while (big.size() < 3 * 1024 * 1024) big += "row " + std::to_string(big.size()) + "\n";
  const struct {
    const char* what;
    std::string first;
    std::vector<std::string> added;
  } cases[] = {
      {"a last line that goes on", "a\nb", {"c\nd\n"}},
      {"a CR LF split at the old end", "x\r", {"\ny\n"}},
      {"a CR alone at the old end", "x\r", {"y\n"}},
      {"a chunk's end", std::string(CHUNK_SIZE - 1, 'p') + "\n", {"q\n", "r\n"}},
      {"more than a step at once", "head", {big + "tail"}},
      {"many small writes", "", {"1", "\n2", "\n", "3\r", "\n"}},
  };
  for (const auto& c : cases) {
    const std::string path = dir.Write("grows.txt", c.first);
    ASSERT_EQ(store().Open(path.c_str(), ALL_LINES, nullptr), NO_ERROR) << c.what;
    ASSERT_TRUE(WaitUntilLoaded(store())) << c.what;
    std::string whole = c.first;
    for (const std::string& more : c.added) {
      Append(path, more);
      whole += more;
      ByteOffset size = 0;
      ASSERT_EQ(store().Extend(&size), NO_ERROR) << c.what;
      EXPECT_EQ(size, whole.size()) << c.what;
      ASSERT_TRUE(WaitUntilLoaded(store())) << c.what;
    }
    const Split split = SplitLines(whole);
    const std::vector<std::string> lines = AllLines(store());
    const std::vector<std::string> expected = whole.empty() ? std::vector<std::string>{""} : split.lines;
    ASSERT_EQ(lines.size(), expected.size()) << c.what;
    for (size_t i = 0; i < lines.size(); ++i) ASSERT_EQ(lines[i], expected[i]) << c.what << ", line " << i;
    ULONG widest = 0;
    store().QueryExtent(nullptr, &widest, nullptr);
    EXPECT_EQ(widest, split.widest) << c.what;
    EXPECT_EQ(store().QuerySize(), whole.size()) << c.what;
    store().Close();
  }
}

TEST_F(ExtendTest, AFileStillLoadingGoesOnToItsNewEndAndAShorterOneIsTold) {
  ScratchDir dir;
  std::string text;
  for (int i = 0; i < 200000; ++i) text += "line " + std::to_string(i) + "\n";
  const std::string path = dir.Write("log.txt", text);
  Remake({.loaderStepChunks = 1});
  store().HoldLoader(true, 3);
  ASSERT_EQ(store().Open(path.c_str(), 10, nullptr), NO_ERROR);
  Append(path, "last\n");
  // Not grown yet as far as the store knows; the held loader is stopped and goes on.
  store().HoldLoader(false);
  ASSERT_EQ(store().Extend(nullptr), NO_ERROR);
  ASSERT_TRUE(WaitUntilLoaded(store()));
  RowNumber rows = 0;
  store().QueryExtent(&rows, nullptr, nullptr);
  EXPECT_EQ(rows, 200001u);
  EXPECT_EQ(AllLines(store()).back(), "last");
  // Unchanged: nothing to do, and loading stays finished.
  ASSERT_EQ(store().Extend(nullptr), NO_ERROR);
  ULONG loaded = 0;
  store().QueryExtent(nullptr, nullptr, &loaded);
  EXPECT_EQ(loaded, 1u);
  // Shorter than at open: the caller must open it again.
  std::filesystem::resize_file(path, 10);
  ByteOffset size = 0;
  EXPECT_EQ(store().Extend(&size), ERROR_FILE_TRUNCATED);
  EXPECT_EQ(size, 10u);
}

}  // namespace
}  // namespace store_test
