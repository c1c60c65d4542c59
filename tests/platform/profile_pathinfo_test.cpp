// DosQueryPathInfo at the standard level: what the history (does the file still exist?), the file
// dialog (is it a directory?) and the file information dialog (dates, sizes, attributes) rely on.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "pmdos.h"

namespace {

class PathInfoTest : public ::testing::Test {
 protected:
  // Setting the zone to UTC and calling tzset makes local time equal UTC. That way the packed
  // local fields expected below hold on any host, and the creation check can compare against
  // gmtime_r.
  void SetUp() override {
    setenv("TZ", "UTC0", 1);
    tzset();
    char pattern[] = "/tmp/vidud-pathinfo-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

  // The mode is set with chmod after the bytes are written, so a mode such as 0444 takes effect
  // exactly, whatever the umask, and does not block the write itself.
  std::string MakeFile(const std::string& name, size_t size, mode_t mode = 0644) {
    std::string path = (dir_ / name).string();
    std::ofstream(path) << std::string(size, 'x');
    chmod(path.c_str(), mode);
    return path;
  }

  static FILESTATUS3 Query(const std::string& path, APIRET expected = NO_ERROR) {
    FILESTATUS3 status;
    // Every byte starts as 0xAB, so a field the call did not fill reads 0xABABABAB; the failure
    // cases rely on this to show the status was left alone.
    std::memset(&status, 0xAB, sizeof status);
    EXPECT_EQ(DosQueryPathInfo(path.c_str(), FIL_STANDARD, &status, sizeof status), expected) << path;
    return status;
  }

  std::filesystem::path dir_;
};

void SetTimes(const std::string& path, time_t access, time_t write) {
  timespec times[2] = {{access, 0}, {write, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

}  // namespace

TEST_F(PathInfoTest, FileTimesAreLocalPackedDatesAndTimes) {
  std::string path = MakeFile("a.txt", 5000);
  SetTimes(path, 1924991998 /* 2030-12-31 23:59:58 */, 981173107 /* 2001-02-03 04:05:07 */);
  FILESTATUS3 st = Query(path);
  // The packed year counts from 1980, so the write time's year shows as 21. twosecs holds seconds
  // halved and truncated: 7 seconds give 3, and the access time's 58 give 29.
  EXPECT_EQ(st.fdateLastWrite.year, 21);
  EXPECT_EQ(st.fdateLastWrite.month, 2);
  EXPECT_EQ(st.fdateLastWrite.day, 3);
  EXPECT_EQ(st.ftimeLastWrite.hours, 4);
  EXPECT_EQ(st.ftimeLastWrite.minutes, 5);
  EXPECT_EQ(st.ftimeLastWrite.twosecs, 3);
  EXPECT_EQ(st.fdateLastAccess.year, 50);
  EXPECT_EQ(st.fdateLastAccess.month, 12);
  EXPECT_EQ(st.fdateLastAccess.day, 31);
  EXPECT_EQ(st.ftimeLastAccess.hours, 23);
  EXPECT_EQ(st.ftimeLastAccess.minutes, 59);
  EXPECT_EQ(st.ftimeLastAccess.twosecs, 29);
  EXPECT_EQ(st.cbFile, 5000u);
  EXPECT_GE(st.cbFileAlloc, 4096u);
  EXPECT_EQ(st.attrFile, FILE_NORMAL);
  // The birth time is either the file's (made just now) or, where the file system keeps none, zero.
  time_t now = time(nullptr);
  tm today{};
  gmtime_r(&now, &today);
  // A nonzero year means a birth time was reported; with TZ at UTC, today's year and month from
  // gmtime_r must match it.
  if (st.fdateCreation.year != 0) {
    EXPECT_EQ(st.fdateCreation.year, today.tm_year + 1900 - 1980);
    EXPECT_EQ(st.fdateCreation.month, today.tm_mon + 1);
  } else {
    // Without a birth time every packed field is zero, so month, day and hours summing to zero
    // checks all three at once.
    EXPECT_EQ(st.fdateCreation.month + st.fdateCreation.day + st.ftimeCreation.hours, 0);
  }
}

TEST_F(PathInfoTest, TimesThePackedYearCannotHoldAreZero) {
  for (time_t t :
       {time_t{86400} /* 1970 */, time_t{315532799} /* 1979-12-31 23:59:59 */, time_t{4354819200} /* 2108 */}) {
    std::string path = MakeFile("old", 1);
    SetTimes(path, t, t);
    FILESTATUS3 st = Query(path);
    FDATE zeroDate{};
    FTIME zeroTime{};
    // FDATE and FTIME are each one packed 16-bit word, so comparing two bytes checks all of their
    // fields together.
    EXPECT_EQ(std::memcmp(&st.fdateLastWrite, &zeroDate, 2), 0) << t;
    EXPECT_EQ(std::memcmp(&st.ftimeLastWrite, &zeroTime, 2), 0) << t;
    EXPECT_EQ(std::memcmp(&st.fdateLastAccess, &zeroDate, 2), 0) << t;
  }
  std::string path = MakeFile("first", 1);
  SetTimes(path, 315532800, 315532800);  // 1980-01-01 00:00:00, the first packed date
  FILESTATUS3 st = Query(path);
  EXPECT_EQ(st.fdateLastWrite.year, 0);
  EXPECT_EQ(st.fdateLastWrite.month, 1);
  EXPECT_EQ(st.fdateLastWrite.day, 1);
}

TEST_F(PathInfoTest, AttributesByKindOfFile) {
  std::filesystem::create_directory(dir_ / "sub");
  std::filesystem::create_directory(dir_ / ".hiddendir");
  MakeFile("plain", 3);
  MakeFile(".hidden", 3);
  MakeFile("readonly", 3, 0444);
  ASSERT_EQ(mkfifo((dir_ / "fifo").c_str(), 0600), 0);
  std::filesystem::create_symlink(dir_ / "sub", dir_ / "link-to-dir");
  struct Case {
    std::string name;
    ULONG attributes;
  };
  // A name starting with a dot counts as hidden and combines with the directory bit. A trailing
  // slash, '..' and a symbolic link all resolve to the directory they name. A mode without write
  // bits gives read-only, and a FIFO, like the device below, gets the system attribute.
  for (const Case& c : {Case{"plain", FILE_NORMAL}, Case{"sub", FILE_DIRECTORY}, Case{"sub/", FILE_DIRECTORY},
                        Case{"link-to-dir", FILE_DIRECTORY}, Case{".hidden", FILE_HIDDEN},
                        Case{".hiddendir", FILE_DIRECTORY | FILE_HIDDEN}, Case{"sub/..", FILE_DIRECTORY},
                        Case{"readonly", FILE_READONLY}, Case{"fifo", FILE_SYSTEM}}) {
    EXPECT_EQ(Query((dir_ / c.name).string()).attrFile, c.attributes) << c.name;
  }
  EXPECT_EQ(Query("/dev/null").attrFile, FILE_SYSTEM);
}

// The 32-bit level saturates sizes of 4 GiB and more; the 64-bit level gives them whole.
TEST_F(PathInfoTest, SizesOfFourGibibytesAndMoreSaturateOrComeWhole) {
  std::string path = (dir_ / "sparse").string();
  int fd = open(path.c_str(), O_CREAT | O_WRONLY, 0644);
  ASSERT_GE(fd, 0);
  // Truncating to 5 GiB writes no data, so the file is sparse: its size is 5 GiB while almost
  // nothing is allocated, which the 1 MiB bound on cbFileAlloc checks.
  ASSERT_EQ(ftruncate(fd, 5LL << 30), 0);
  close(fd);
  FILESTATUS3 st = Query(path);
  // 5 GiB does not fit the 32-bit field, so it is clamped to the largest value rather than wrapped
  // to 1 GiB.
  EXPECT_EQ(st.cbFile, 0xFFFFFFFFu);
  EXPECT_LT(st.cbFileAlloc, 1u << 20);
  FILESTATUS3L whole{};
  ASSERT_EQ(DosQueryPathInfo(path.c_str(), FIL_STANDARDL, &whole, sizeof whole), NO_ERROR);
  EXPECT_EQ(whole.cbFile, 5ull << 30);
  EXPECT_EQ(whole.attrFile, st.attrFile);
  EXPECT_EQ(whole.fdateLastWrite.year, st.fdateLastWrite.year);
  // The 64-bit level needs the larger FILESTATUS3L, so a buffer only FILESTATUS3 long is refused
  // as an overflow.
  EXPECT_EQ(DosQueryPathInfo(path.c_str(), FIL_STANDARDL, &whole, sizeof(FILESTATUS3)), ERROR_BUFFER_OVERFLOW);
}

TEST_F(PathInfoTest, FailuresLeaveTheStatusUntouched) {
  std::string file = MakeFile("file", 1);
  // The link points at nothing; the lookup follows it and fails as a missing file.
  std::filesystem::create_symlink(dir_ / "nowhere", dir_ / "dangling");
  // 259 bytes, in components short enough for the file system: allowed, but absent.
  std::string longest = "/" + std::string(128, 'n') + "/" + std::string(CCHMAXPATH - 131, 'n');
  // longest is 1 + 128 + 1 + (CCHMAXPATH - 131) = CCHMAXPATH - 1 bytes, so it is looked up and
  // simply not found. One byte more is rejected for its length.
  std::string tooLong = longest + "n";
  struct Case {
    std::string path;
    APIRET rc;
  };
  // A path that runs through a regular file fails as a missing path, not a missing file; an empty
  // name counts as a missing file.
  for (const Case& c : {Case{(dir_ / "missing").string(), ERROR_FILE_NOT_FOUND},
                        Case{(dir_ / "dangling").string(), ERROR_FILE_NOT_FOUND}, Case{"", ERROR_FILE_NOT_FOUND},
                        Case{file + "/child", ERROR_PATH_NOT_FOUND}, Case{longest, ERROR_FILE_NOT_FOUND},
                        Case{tooLong, ERROR_FILENAME_EXCED_RANGE}}) {
    FILESTATUS3 st = Query(c.path, c.rc);
    EXPECT_EQ(st.cbFile, 0xABABABABu) << c.path;
    EXPECT_EQ(st.attrFile, 0xABABABABu) << c.path;
  }
  FILESTATUS3 st;
  // Level 2 is refused as a level. The standard level with a buffer one byte short is an overflow,
  // and a null path or null buffer is a bad parameter.
  EXPECT_EQ(DosQueryPathInfo(file.c_str(), 2, &st, sizeof st), ERROR_INVALID_LEVEL);
  EXPECT_EQ(DosQueryPathInfo(file.c_str(), FIL_STANDARD, &st, sizeof st - 1), ERROR_BUFFER_OVERFLOW);
  EXPECT_EQ(DosQueryPathInfo(nullptr, FIL_STANDARD, &st, sizeof st), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(DosQueryPathInfo(file.c_str(), FIL_STANDARD, nullptr, sizeof st), ERROR_INVALID_PARAMETER);
}
