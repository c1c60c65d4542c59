// The user profile shared by several processes: concurrent writers and a writer killed mid-write.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <random>
#include <set>
#include <string>

#include "pmshapi.h"
#include "profile_fixture.h"

namespace {

bool Write(const std::string& app, const std::string& key, const std::string& value) {
  return PrfWriteProfileData(HINI_USERPROFILE, app.c_str(), key.c_str(), value.data(),
                             static_cast<ULONG>(value.size())) == TRUE;
}

std::string Read(const std::string& app, const std::string& key) {
  std::string buffer(1 << 20, '\0');
  ULONG length = static_cast<ULONG>(buffer.size());
  if (!PrfQueryProfileData(HINI_USERPROFILE, app.c_str(), key.c_str(), buffer.data(), &length)) return "<missing>";
  buffer.resize(length);
  return buffer;
}

void SleepMicroseconds(long us) {
  timespec pause{us / 1000000, (us % 1000000) * 1000};
  nanosleep(&pause, nullptr);
}

}  // namespace

TEST_F(ProfileTest, TwoProcessesWritingAtOnceLoseNothingOfEachOther) {
  constexpr int kWrites = 150;
  int gate[2];
  ASSERT_EQ(pipe(gate), 0);
  pid_t children[2];
  for (int p = 0; p < 2; ++p) {
    children[p] = fork();
    ASSERT_GE(children[p], 0);
    if (children[p] == 0) {
      close(gate[1]);
      char ignored;
      if (read(gate[0], &ignored, 1) < 0) _exit(2);  // both start when the parent closes the gate
      int failures = 0;
      for (int i = 0; i < kWrites; ++i) {
        failures += !Write("App", "p" + std::to_string(p) + "-" + std::to_string(i), std::string(i % 7, 'a' + p));
      }
      _exit(failures == 0 ? 0 : 1);
    }
  }
  close(gate[0]);
  close(gate[1]);
  for (pid_t child : children) {
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a write failed";
  }
  int lost = 0;
  for (int p = 0; p < 2; ++p) {
    for (int i = 0; i < kWrites; ++i) {
      std::string key = "p" + std::to_string(p) + "-" + std::to_string(i);
      if (Read("App", key) != std::string(i % 7, 'a' + p)) ++lost;
    }
  }
  EXPECT_EQ(lost, 0);
}

// The child rewrites one large value over and over; it is killed at random moments. Every time the
// profile must read back whole: the untouched value intact, the large one all of one generation.
TEST_F(ProfileTest, WriterKilledMidWriteLeavesTheOldOrTheNewProfile) {
  constexpr size_t kSize = 64 * 1024;
  ASSERT_TRUE(Write("Keep", "sentinel", "intact"));
  ASSERT_TRUE(Write("App", "v", std::string(kSize, '\0')));
  std::mt19937 random(12345);
  std::set<char> generationsSeen;
  int killedMidWrite = 0;
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      for (int i = 1;; ++i) Write("App", "v", std::string(kSize, static_cast<char>(1 + (round * 37 + i) % 250)));
    }
    SleepMicroseconds(std::uniform_int_distribution<long>(2000, 40000)(random));
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));

    // A temporary file left behind means the kill landed between writing and renaming.
    if (!FilesStartingWith("profile.tmp").empty()) ++killedMidWrite;
    std::string value = Read("App", "v");
    ASSERT_EQ(value.size(), kSize);
    EXPECT_EQ(value.find_first_not_of(value[0]), std::string::npos) << "torn value";
    generationsSeen.insert(value[0]);
    EXPECT_EQ(Read("Keep", "sentinel"), "intact");
    EXPECT_TRUE(FilesStartingWith("profile.damaged-").empty());
  }
  EXPECT_GT(generationsSeen.size(), 1u) << "the children never completed a write";
  EXPECT_GT(killedMidWrite, 0) << "no kill landed in the middle of a write";
  // A temporary file left by a killed writer does not stand in the way of the next one.
  EXPECT_TRUE(Write("App", "v", "after"));
  EXPECT_EQ(Read("App", "v"), "after");
  EXPECT_TRUE(FilesStartingWith("profile.tmp").empty());
}

// Between PrfLockProfile and PrfUnlockProfile a read and a write are one step: another process's
// write waits for the unlock, while this process's own calls (nested locks too) go through.
TEST_F(ProfileTest, LockedProfileMakesOtherWritersWait) {
  ASSERT_TRUE(Write("App", "v", "first"));
  EXPECT_FALSE(PrfUnlockProfile(HINI_USERPROFILE)) << "nothing to unlock";
  // The child is a process of its own before the lock is taken, as another viewer would be.
  int go[2];
  ASSERT_EQ(pipe(go), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(go[1]);
    char ignored;
    if (read(go[0], &ignored, 1) != 1) _exit(2);
    _exit(Write("App", "v", "child") ? 0 : 1);
  }
  close(go[0]);
  ASSERT_TRUE(PrfLockProfile(HINI_USERPROFILE));
  ASSERT_TRUE(PrfLockProfile(HINI_USERPROFILE));
  ASSERT_EQ(write(go[1], "x", 1), 1);
  close(go[1]);
  SleepMicroseconds(300000);  // the child's write is under way by now, waiting
  EXPECT_EQ(Read("App", "v"), "first") << "another process wrote into a locked profile";
  ASSERT_TRUE(Write("App", "v", Read("App", "v") + "+parent"));
  EXPECT_TRUE(PrfUnlockProfile(HINI_USERPROFILE));
  EXPECT_EQ(Read("App", "v"), "first+parent") << "the inner unlock let the lock go";
  EXPECT_TRUE(PrfUnlockProfile(HINI_USERPROFILE));
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(Read("App", "v"), "child") << "the waiting write went ahead after the unlock";
  EXPECT_FALSE(PrfUnlockProfile(HINI_USERPROFILE));
}
