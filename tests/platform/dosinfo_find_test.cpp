// Directory searches: entries packed as the records say, attribute rules, continuation and the
// size of a file's extended attributes laid out as a full FEA2 list.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "pmdosinfo.h"

namespace {

// Each test gets a fresh directory from mkdtemp, so a listing holds only the files that test
// makes. TearDown uses the error_code overload of remove_all, so a failed delete does not throw
// out of teardown.
class FindTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/vidud-find-XXXXXX";
    // mkdtemp rewrites the trailing XXXXXX in place, so pattern holds the created path afterwards.
    // A fatal failure in SetUp skips the test body.
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

  // Writes content as the whole file, so the file's size is content's length: "bbb" gives the 3
  // bytes checked later. The temporary ofstream closes at the end of the statement, before any
  // search runs.
  std::string Make(const std::string& name, const std::string& content = "x") {
    std::string path = (dir_ / name).string();
    std::ofstream(path, std::ios::binary) << content;
    return path;
  }

  std::string PatternPath(const std::string& pattern) const { return (dir_ / pattern).string(); }

  std::filesystem::path dir_;
};

// One decoded record. eaList stays 0 for FIL_STANDARD, whose records carry no EA size.
struct Entry {
  std::string name;
  ULONG attributes;
  ULONG size;
  ULONG eaList;
};

// Walks the packed entries of one answer.
std::vector<Entry> Entries(const unsigned char* buffer, ULONG count, bool eaSize) {
  std::vector<Entry> entries;
  const unsigned char* p = buffer;
  for (ULONG i = 0; i < count; ++i) {
    FILEFINDBUF4 e{};
    // For FIL_STANDARD only the bytes before cbList are copied into e. That is enough to read
    // oNextEntryOffset through the leading fields the two layouts share; the name, attributes and
    // size are then taken from the FILEFINDBUF3 copy.
    std::memcpy(&e, p, eaSize ? sizeof(FILEFINDBUF4) : offsetof(FILEFINDBUF4, cbList));
    if (eaSize) {
      entries.push_back({std::string(e.achName, e.cchName), e.attrFile, e.cbFile, e.cbList});
    } else {
      FILEFINDBUF3 s{};
      std::memcpy(&s, p, sizeof s);
      entries.push_back({std::string(s.achName, s.cchName), s.attrFile, s.cbFile, 0});
    }
    // Every offset must keep the next record 4-byte aligned, and only a zero offset ends the
    // chain. On the last pass p advances by 0, and the loop ends there.
    EXPECT_EQ(e.oNextEntryOffset % 4, 0u);
    EXPECT_EQ(e.oNextEntryOffset == 0, i + 1 == count) << "only the last entry ends the chain";
    p += e.oNextEntryOffset;
  }
  return entries;
}

std::vector<std::string> Names(const std::vector<Entry>& entries) {
  std::vector<std::string> names;
  for (const Entry& e : entries) names.push_back(e.name);
  return names;
}

// The size DosFindFirst reports for one file's extended attributes.
ULONG EaListOf(const std::string& path) {
  HDIR hdir = HDIR_CREATE;
  FILEFINDBUF4 entry{};
  ULONG count = 1;
  // count 1 and a buffer of one FILEFINDBUF4 ask for just this file's record. The handle is closed
  // before cbList is returned.
  EXPECT_EQ(DosFindFirst(path.c_str(), &hdir, 0x37, &entry, sizeof entry, &count, FIL_QUERYEASIZE), NO_ERROR);
  EXPECT_EQ(DosFindClose(hdir), NO_ERROR);
  return entry.cbList;
}

}  // namespace

TEST_F(FindTest, PatternsAndAttributesChooseTheEntries) {
  Make("b.txt", "bbb");
  Make("a.txt", "a");
  Make("notes.md");
  Make(".profile");
  Make("[x].cfg");
  // The expected lists show that a directory matching "*.txt" appears only with FILE_DIRECTORY,
  // and ".profile" only with FILE_HIDDEN. Names come in ascending byte order ('.' before '['
  // before lowercase letters), so order is checked too.
  std::filesystem::create_directory(dir_ / "sub.txt");

  struct Case {
    const char* pattern;
    ULONG attributes;
    std::vector<std::string> names;
  };
  const Case cases[] = {
      {"*.txt", 0, {"a.txt", "b.txt"}},
      {"*.txt", FILE_DIRECTORY, {"a.txt", "b.txt", "sub.txt"}},
      {"*.txt", MUST_HAVE_DIRECTORY | FILE_DIRECTORY, {"sub.txt"}},
      {"*", 0, {"[x].cfg", "a.txt", "b.txt", "notes.md"}},
      {"*", FILE_HIDDEN, {".profile", "[x].cfg", "a.txt", "b.txt", "notes.md"}},
      {"[x]*", 0, {"[x].cfg"}},  // brackets are no wild cards
      {"?.txt", 0x37, {"a.txt", "b.txt"}},
      {"notes.md", 0, {"notes.md"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    // Every case runs at both levels, so the same choice of names is checked through both record
    // layouts.
    for (ULONG level : {FIL_STANDARD, FIL_QUERYEASIZE}) {
      alignas(4) unsigned char buffer[4096];
      HDIR hdir = HDIR_CREATE;
      // count 100 exceeds any case's matches, so the whole listing arrives in one answer.
      // alignas(4) matches the 4-byte alignment the offsets keep.
      ULONG count = 100;
      ASSERT_EQ(DosFindFirst(PatternPath(c.pattern).c_str(), &hdir, c.attributes, buffer, sizeof buffer, &count, level),
                NO_ERROR);
      // A successful DosFindFirst given HDIR_CREATE writes a new handle back into hdir.
      EXPECT_NE(hdir, HDIR_CREATE);
      std::vector<Entry> entries = Entries(buffer, count, level == FIL_QUERYEASIZE);
      EXPECT_EQ(Names(entries), c.names);
      for (const Entry& e : entries) {
        if (e.name == "b.txt") {
          EXPECT_EQ(e.size, 3u);
        }
        if (e.name == "sub.txt") {
          EXPECT_EQ(e.attributes & FILE_DIRECTORY, FILE_DIRECTORY);
        }
      }
      EXPECT_EQ(DosFindClose(hdir), NO_ERROR);
    }
  }
}

TEST_F(FindTest, ASearchContinuesWhereTheBufferOrTheCountStopped) {
  for (const char* name : {"one", "two", "three", "four"}) Make(name);
  alignas(4) unsigned char buffer[4096];
  // Room for one entry and a half: the second waits for the next call.
  const ULONG roomForOne = offsetof(FILEFINDBUF3, achName) + 8;
  HDIR hdir = HDIR_CREATE;
  // count 10 exceeds the four files, so the buffer size alone stops the first call at one entry.
  ULONG count = 10;
  ASSERT_EQ(DosFindFirst(PatternPath("*").c_str(), &hdir, 0, buffer, roomForOne, &count, FIL_STANDARD), NO_ERROR);
  std::vector<std::string> seen = Names(Entries(buffer, count, false));
  ASSERT_EQ(count, 1u);
  // Later calls on the same handle continue after the last name returned. Here count limits the
  // second call to 2, and the third call gets the one left although it asks for 5.
  count = 2;
  ASSERT_EQ(DosFindNext(hdir, buffer, sizeof buffer, &count), NO_ERROR);
  EXPECT_EQ(count, 2u);
  for (const std::string& n : Names(Entries(buffer, count, false))) seen.push_back(n);
  count = 5;
  ASSERT_EQ(DosFindNext(hdir, buffer, sizeof buffer, &count), NO_ERROR);
  for (const std::string& n : Names(Entries(buffer, count, false))) seen.push_back(n);
  // Across the calls every file is seen exactly once, in ascending name order.
  EXPECT_EQ(seen, (std::vector<std::string>{"four", "one", "three", "two"}));
  count = 1;
  // An exhausted search fails with ERROR_NO_MORE_FILES and sets count to 0, but the handle stays
  // open until DosFindClose. After the close, closing again or continuing gives
  // ERROR_INVALID_HANDLE.
  EXPECT_EQ(DosFindNext(hdir, buffer, sizeof buffer, &count), ERROR_NO_MORE_FILES);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(DosFindClose(hdir), NO_ERROR);
  EXPECT_EQ(DosFindClose(hdir), ERROR_INVALID_HANDLE);
  count = 1;
  EXPECT_EQ(DosFindNext(hdir, buffer, sizeof buffer, &count), ERROR_INVALID_HANDLE);
}

TEST_F(FindTest, FailedSearchesKeepNoHandle) {
  Make("only");
  alignas(4) unsigned char buffer[512];
  struct Case {
    std::string name;
    ULONG size;
    ULONG level;
    APIRET rc;
  };
  // No match, a missing directory, a 20-byte buffer too small for one record, and a level other
  // than the two known ones all leave hdir at HDIR_CREATE, so there is nothing to close.
  const Case cases[] = {
      {PatternPath("*.none"), sizeof buffer, FIL_STANDARD, ERROR_NO_MORE_FILES},
      {PatternPath("missing"), sizeof buffer, FIL_STANDARD, ERROR_NO_MORE_FILES},
      {PatternPath("nodir/*"), sizeof buffer, FIL_STANDARD, ERROR_PATH_NOT_FOUND},
      {PatternPath("only"), 20, FIL_STANDARD, ERROR_BUFFER_OVERFLOW},
      {PatternPath("only"), sizeof buffer, 7, ERROR_INVALID_LEVEL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HDIR hdir = HDIR_CREATE;
    ULONG count = 1;
    EXPECT_EQ(DosFindFirst(c.name.c_str(), &hdir, 0, buffer, c.size, &count, c.level), c.rc);
    EXPECT_EQ(hdir, HDIR_CREATE);
  }
  // A handle value that is neither HDIR_CREATE nor HDIR_SYSTEM, and that no search opened, is
  // refused.
  HDIR other{12345};
  ULONG count = 1;
  EXPECT_EQ(DosFindFirst(PatternPath("only").c_str(), &other, 0, buffer, sizeof buffer, &count, FIL_STANDARD),
            ERROR_INVALID_HANDLE);
}

TEST_F(FindTest, TheSystemHandleIsReusedByEachNewSearch) {
  Make("a");
  Make("b");
  alignas(4) unsigned char buffer[512];
  // HDIR_SYSTEM is written back unchanged rather than replaced by a new number. A second
  // DosFindFirst with it replaces the first search.
  HDIR hdir = HDIR_SYSTEM;
  ULONG count = 1;
  ASSERT_EQ(DosFindFirst(PatternPath("*").c_str(), &hdir, 0, buffer, sizeof buffer, &count, FIL_STANDARD), NO_ERROR);
  EXPECT_EQ(hdir, HDIR_SYSTEM);
  ASSERT_EQ(DosFindFirst(PatternPath("b").c_str(), &hdir, 0, buffer, sizeof buffer, &count, FIL_STANDARD), NO_ERROR);
  // The first search ("a" then "b") is gone: the second had only "b".
  EXPECT_EQ(DosFindNext(HDIR_SYSTEM, buffer, sizeof buffer, &count), ERROR_NO_MORE_FILES);
  EXPECT_EQ(DosFindClose(HDIR_SYSTEM), NO_ERROR);
}

TEST_F(FindTest, ExtendedAttributesAreSizedAsAFullList) {
  std::string plain = Make("plain");
  EXPECT_EQ(EaListOf(plain), 4u) << "the list's own length field alone";

  std::string tagged = Make("tagged");
  // setxattr fails on file systems without user attributes, so the test skips there instead of
  // failing. The plain-file check above has already run.
  if (setxattr(tagged.c_str(), "user.a", "hello", 5, 0) != 0) {
    GTEST_SKIP() << "this file system keeps no user extended attributes: " << std::strerror(errno);
  }
  // 4 + 1 + 1 + 2 bytes, "user.a" with its NUL and 5 bytes of value: 20, already a multiple of 4.
  EXPECT_EQ(EaListOf(tagged), 4u + 20u);
  ASSERT_EQ(setxattr(tagged.c_str(), "user.bb", "", 0, 0), 0);
  // 8 + "user.bb" with its NUL = 16.
  EXPECT_EQ(EaListOf(tagged), 4u + 20u + 16u);
  ASSERT_EQ(setxattr(tagged.c_str(), "user.bb", "12345678", 8, XATTR_REPLACE), 0);
  // 8 + 8 + 8 = 24.
  EXPECT_EQ(EaListOf(tagged), 4u + 20u + 24u);
}
