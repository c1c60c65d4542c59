// The user profile as a store: byte-exact values, the file it keeps, and what happens when that file
// or its directory is not as expected.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "pmshapi.h"
#include "profile_fixture.h"

using namespace std::string_literals;

namespace {

// Passes the value's own size, so embedded zero bytes are stored, and an empty string stores an
// empty value rather than deleting the key.
bool Write(const std::string& app, const std::string& key, const std::string& value) {
  return PrfWriteProfileData(HINI_USERPROFILE, app.c_str(), key.c_str(), value.data(),
                             static_cast<ULONG>(value.size())) == TRUE;
}

// Null data deletes the key; with a null key as well it deletes the whole application.
bool Delete(const char* app, const char* key) {
  return PrfWriteProfileData(HINI_USERPROFILE, app, key, nullptr, 0) == TRUE;
}

// The whole value, read with a buffer larger than it; nothing when the query fails.
std::optional<std::string> Read(const std::string& app, const std::string& key) {
  ULONG size = 0;
  if (!PrfQueryProfileSize(HINI_USERPROFILE, app.c_str(), key.c_str(), &size)) return std::nullopt;
  // The 16 spare bytes of 0xAA mean a query that reported more than the stored size would fail the
  // length check below instead of passing unseen.
  std::string buffer(size + 16, '\xAA');
  ULONG length = static_cast<ULONG>(buffer.size());
  if (!PrfQueryProfileData(HINI_USERPROFILE, app.c_str(), key.c_str(), buffer.data(), &length)) {
    return std::nullopt;
  }
  EXPECT_EQ(length, size);
  buffer.resize(length);
  return buffer;
}

}  // namespace

TEST_F(ProfileTest, ValuesAndAwkwardNamesRoundTripByteExact) {
  std::string everyByte;
  for (int c = 0; c < 256; ++c) everyByte += static_cast<char>(c);
  struct Case {
    std::string app, key, value;
  };
  // The s suffix keeps embedded zero bytes that a plain literal would cut off. The names include
  // brackets, equals signs, control characters, backslashes, empty strings and bytes above 0x7f,
  // each of which the file format must escape or carry.
  const std::vector<Case> cases = {
      {"Tamrel.vidUD32", "Settings", "\0\0\x01\0"s},
      {"Tamrel.vidUD32", "Empty", ""},
      {"Tamrel.vidUD32", "Every byte", everyByte},
      {"[bracketed]", "key=with=equals", "x"},
      {"]", "[", "y"},
      {"line\nbreak\r", "tab\tand\x7f", "z"},
      {"back\\slash\\x41", "\\", "w"},
      {"", "", "empty names"},
      {"caf\xc3\xa9 \xff\xfe", " spaced key ", "high bytes"},
      {"Tamrel.vidUD32", "Big", std::string(100000, '\0') + "end"},
  };
  // All writes come before any read, so each value must survive the rewrites made for the values
  // after it.
  for (const auto& c : cases) ASSERT_TRUE(Write(c.app, c.key, c.value)) << c.app << "/" << c.key;
  for (const auto& c : cases) EXPECT_EQ(Read(c.app, c.key), c.value) << c.app << "/" << c.key;
  // An escaped name must not be confused with the name its escape spells.
  EXPECT_EQ(Read("backAslash\\x41", "\\"), std::nullopt);
}

TEST_F(ProfileTest, StoredAsSectionsOfHexLinesReadableOnlyByTheUser) {
  ASSERT_TRUE(Write("App", "k",
                    "\0\xff"s
                    "A"));
  ASSERT_TRUE(Write("App", "empty", ""));
  ASSERT_TRUE(Write("B=]", "x\ny", "z"));
  // Keys come out in name order, not in the order written, with a blank line between sections.
  // Values are lowercase hex, and in names '=', ']' and a newline become \x escapes.
  EXPECT_EQ(ReadFile(ProfilePath()),
            "[App]\n"
            "empty=\n"
            "k=00ff41\n"
            "\n"
            "[B\\x3d\\x5d]\n"
            "x\\x0ay=7a\n");
  struct stat st {};
  ASSERT_EQ(stat(ProfilePath().c_str(), &st), 0);
  // Only the owner may read or write the profile, whatever the umask.
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  // A completed write leaves no temporary file behind.
  EXPECT_TRUE(FilesStartingWith("profile.tmp").empty());
}

TEST_F(ProfileTest, HandWrittenProfileIsRead) {
  // The text opens with a blank line, mixes upper- and lowercase hex digits, repeats a key and
  // reopens a section; a hand-edited file may do all of these.
  WriteFile(ProfilePath(), "\n[A\\x5b]\nK=0A0b\nK=ff\n\n[B]\nv=\n[A\\x5b]\nL=41");
  EXPECT_EQ(Read("A[", "K"), "\xff");  // a repeated key keeps its last value
  EXPECT_EQ(Read("A[", "L"), "A");     // a section may reopen; the last line needs no newline
  EXPECT_EQ(Read("B", "v"), "");
}

TEST_F(ProfileTest, ShortBufferIsFilledAndTheQuerySucceeds) {
  ASSERT_TRUE(Write("App", "Key", "0123456789"));
  char buffer[8];
  std::memset(buffer, '#', sizeof buffer);
  ULONG length = 4;
  EXPECT_EQ(PrfQueryProfileData(HINI_USERPROFILE, "App", "Key", buffer, &length), TRUE);
  EXPECT_EQ(length, 4u);
  // Only the first four bytes are copied; the rest of the buffer keeps its fill.
  EXPECT_EQ(std::string(buffer, 8), "0123####");

  length = 0;
  // A zero-length buffer still succeeds and copies nothing.
  EXPECT_EQ(PrfQueryProfileData(HINI_USERPROFILE, "App", "Key", buffer, &length), TRUE);
  EXPECT_EQ(length, 0u);

  ULONG size = 0;
  EXPECT_EQ(PrfQueryProfileSize(HINI_USERPROFILE, "App", "Key", &size), TRUE);
  // The size query reports all ten bytes even after a short read.
  EXPECT_EQ(size, 10u);
}

TEST_F(ProfileTest, MissingValuesAndBadArgumentsFail) {
  char buffer[4];
  ULONG length = sizeof buffer;
  EXPECT_EQ(PrfQueryProfileData(HINI_USERPROFILE, "App", "Key", buffer, &length), FALSE);  // no profile yet
  // A failed query sets the length to zero.
  EXPECT_EQ(length, 0u);

  ASSERT_TRUE(Write("App", "Key", "v"));
  struct Query {
    HINI hini;
    const char* app;
    const char* key;
  };
  // Names are case-sensitive, so "app" misses; a null handle or a null name makes both queries
  // fail.
  for (const Query& q : {Query{HINI_USERPROFILE, "App", "Other"}, Query{HINI_USERPROFILE, "Other", "Key"},
                         Query{HINI_USERPROFILE, "app", "Key"}, Query{NULLHANDLE, "App", "Key"},
                         Query{HINI_USERPROFILE, nullptr, "Key"}, Query{HINI_USERPROFILE, "App", nullptr}}) {
    length = sizeof buffer;
    EXPECT_EQ(PrfQueryProfileData(q.hini, q.app, q.key, buffer, &length), FALSE) << q.app << "/" << q.key;
    EXPECT_EQ(length, 0u);
    ULONG size = 99;
    EXPECT_EQ(PrfQueryProfileSize(q.hini, q.app, q.key, &size), FALSE);
  }
  // Writing data with a null key fails; a null key means deleting the application only when the
  // data is null too.
  EXPECT_EQ(PrfWriteProfileData(NULLHANDLE, "App", "Key", "x", 1), FALSE);
  EXPECT_EQ(PrfWriteProfileData(HINI_USERPROFILE, "App", nullptr, "x", 1), FALSE);
  // The rejected writes left the stored value as it was.
  EXPECT_EQ(Read("App", "Key"), "v");
}

TEST_F(ProfileTest, NullDataDeletesKeysAndNullKeyTheApplication) {
  ASSERT_TRUE(Write("A", "k1", "1"));
  ASSERT_TRUE(Write("A", "k2", "2"));
  ASSERT_TRUE(Write("B", "k", "3"));
  ASSERT_TRUE(Write("C", "k", "4"));

  EXPECT_TRUE(Delete("A", "k1"));
  EXPECT_EQ(Read("A", "k1"), std::nullopt);
  EXPECT_EQ(Read("A", "k2"), "2");
  EXPECT_TRUE(Delete("A", "k2"));
  EXPECT_EQ(ReadFile(ProfilePath()).find("[A]"), std::string::npos) << "an empty section stays behind";

  EXPECT_TRUE(Delete("B", nullptr));
  EXPECT_EQ(Read("B", "k"), std::nullopt);
  EXPECT_TRUE(Delete("B", "k"));  // already gone
  EXPECT_EQ(Read("C", "k"), "4");
}

TEST_F(ProfileTest, LocationIsXdgConfigHomeElseHomeConfig) {
  const char* oldHome = getenv("HOME");
  std::string savedHome = oldHome ? oldHome : "";
  std::filesystem::path home = root_ / "home";
  setenv("HOME", home.c_str(), 1);
  // A relative and an empty XDG_CONFIG_HOME are both treated like an unset one, so every case must
  // land under HOME/.config.
  const char* settings[] = {"relative/config", "", nullptr};  // nullptr: unset
  for (int i = 0; i < 3; ++i) {
    if (settings[i]) {
      setenv("XDG_CONFIG_HOME", settings[i], 1);
    } else {
      unsetenv("XDG_CONFIG_HOME");
    }
    std::string key = "case" + std::to_string(i);
    EXPECT_TRUE(Write("App", key, "1"));
    EXPECT_NE(ReadFile(home / ".config/vidud/profile").find(key + "=31\n"), std::string::npos) << key;
  }
  setenv("HOME", savedHome.c_str(), 1);
  setenv("XDG_CONFIG_HOME", root_.c_str(), 1);
  // Nothing was written at the XDG path under root_ or in a relative directory of the working
  // directory, and the profile read now is not the fallback one.
  EXPECT_FALSE(std::filesystem::exists(ProfilePath()));
  EXPECT_FALSE(std::filesystem::exists("relative"));
  EXPECT_EQ(Read("App", "case0"), std::nullopt);
}

// Each damaged text is read as an empty profile, moved aside byte for byte, and replaced by a fresh
// profile at the next write. Half the cases meet the damage in a query, half in a write.
TEST_F(ProfileTest, DamagedProfileReadsEmptyAndIsKeptAside) {
  // The binary case is split into two literals so its hex escape ends after two digits, since the
  // letters that follow are hex digits too; its s suffix keeps the zero bytes.
  const std::vector<std::string> damaged = {
      "[App]\nk=0\n",             // odd number of digits
      "[App]\nk=zz\n",            // not hexadecimal
      "[App]\nno equals sign\n",  //
      "k=00\n[App]\n",            // a value outside any section
      "[App\nk=00\n",             // unclosed section
      "[A\\q]\nk=00\n",           // unknown escape
      "[A\\x4]\n",                // cut-off escape
      "[App]\nk=00\r\n",          // a carriage return is not a digit
      "[A]B]\nk=00\n",            // raw bracket inside a name
      "\x7f"
      "ELF\x02\x01\x01\0\0\0\0"s,  // not a profile at all
      std::string(70000, 'x'),     // one long line
  };
  for (size_t i = 0; i < damaged.size(); ++i) {
    SCOPED_TRACE(i);
    WriteFile(ProfilePath(), damaged[i]);
    // Even-numbered cases meet the damage in a read, which already moves the file away; odd ones
    // meet it only in the write below.
    if (i % 2 == 0) {
      EXPECT_EQ(Read("App", "k"), std::nullopt);
      EXPECT_FALSE(std::filesystem::exists(ProfilePath()));
    }
    ASSERT_TRUE(Write("Fresh", "n", "new"));
    // The fresh profile holds only the new value, nothing from the damaged text.
    EXPECT_EQ(ReadFile(ProfilePath()), "[Fresh]\nn=6e6577\n");
    // One more kept file each round shows that every move found a name not yet taken.
    EXPECT_EQ(FilesStartingWith("profile.damaged-").size(), i + 1) << "a kept file was overwritten";
  }
  std::set<std::string> kept;
  for (const auto& name : FilesStartingWith("profile.damaged-")) kept.insert(ReadFile(ProfileDir() / name));
  // Comparing the set of kept contents with the damaged texts shows that each was kept byte for
  // byte.
  EXPECT_EQ(kept, std::set<std::string>(damaged.begin(), damaged.end()));
}

// A profile directory that cannot be written: every change fails, the profile stays as it was and
// still reads. Root may write anywhere, so as root the calls run in a child that has given up root.
TEST_F(ProfileTest, ReadOnlyDirectoryMakesWritesFailWithoutDamage) {
  ASSERT_TRUE(Write("App", "k", "old"));
  ASSERT_TRUE(Write("App", "other", "kept"));
  const std::string before = ReadFile(ProfilePath());

  // The result is returned as a count so that it can also travel as a child's exit status.
  auto attempt = [] {
    int failures = 0;
    failures += !Write("App", "k", "new");
    failures += !Write("App", "added", "x");
    failures += !Delete("App", "other");
    failures += !Delete("App", nullptr);
    failures += Read("App", "k") == "old";
    return failures;  // 5 when every change failed and the old value still reads
  };

  int result = -1;
  if (geteuid() != 0) {
    // Mode 0500 keeps reading and searching but takes away creating, renaming and removing
    // entries. The profile file itself stays writable, yet no change may get through.
    chmod(ProfileDir().c_str(), 0500);
    result = attempt();
    chmod(ProfileDir().c_str(), 0700);
  } else {
    // The user and group that the child switches to.
    const uid_t nobody = 65534;
    chmod(root_.c_str(), 0755);
    // Every entry, and root_ itself, goes to that user, so the child owns the profile as an
    // ordinary user would, and only the directory's mode stands in its way.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root_)) {
      ASSERT_EQ(chown(entry.path().c_str(), nobody, nobody), 0);
    }
    ASSERT_EQ(chown(root_.c_str(), nobody, nobody), 0);
    chmod(ProfileDir().c_str(), 0500);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The group is changed first, since after giving up root the process may no longer change
      // it. Exit code 77 marks a failed switch, which the parent turns into a skip.
      if (setgid(nobody) != 0 || setuid(nobody) != 0) _exit(77);
      _exit(attempt());
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "cannot give up root here";
    result = WEXITSTATUS(status);
    chmod(ProfileDir().c_str(), 0700);
  }
  EXPECT_EQ(result, 5);
  // The profile's bytes are unchanged, and no temporary file was left.
  EXPECT_EQ(ReadFile(ProfilePath()), before);
  EXPECT_TRUE(FilesStartingWith("profile.tmp").empty());
}

TEST_F(ProfileTest, DirectoryThatCannotBeCreatedMakesWritesFail) {
  WriteFile(root_ / "file", "not a directory");
  // The configuration root is a regular file, so the profile's directory cannot be created beneath
  // it.
  setenv("XDG_CONFIG_HOME", (root_ / "file").c_str(), 1);
  EXPECT_FALSE(Write("App", "k", "v"));
  EXPECT_EQ(Read("App", "k"), std::nullopt);
  // The file standing in the way is not changed.
  EXPECT_EQ(ReadFile(root_ / "file"), "not a directory");
}

// Something other than a regular file in the profile's place is neither read (a FIFO would block)
// nor replaced nor moved.
TEST_F(ProfileTest, ProfileThatIsNotARegularFileIsLeftAlone) {
  // The parent directory must exist before mkfifo or the nested directory can be made in the
  // profile's place.
  std::filesystem::create_directories(ProfileDir());
  for (bool fifo : {true, false}) {
    SCOPED_TRACE(fifo ? "fifo" : "directory");
    if (fifo) {
      // Opening this FIFO for reading would block with no writer, so a read must not open it.
      ASSERT_EQ(mkfifo(ProfilePath().c_str(), 0600), 0);
    } else {
      // The entry inside shows afterwards that the directory was neither removed nor replaced.
      std::filesystem::create_directories(ProfilePath() / "inside");
    }
    EXPECT_EQ(Read("App", "k"), std::nullopt);
    EXPECT_FALSE(Write("App", "k", "v"));
    EXPECT_EQ(std::filesystem::is_fifo(ProfilePath()), fifo);
    EXPECT_EQ(std::filesystem::is_directory(ProfilePath() / "inside"), !fifo);
    EXPECT_TRUE(FilesStartingWith("profile.damaged-").empty());
    // Cleared so the next case can create its own kind of entry in the same place.
    std::filesystem::remove_all(ProfilePath());
  }
}

TEST_F(ProfileTest, SeveralValuesAreOneReplacementOrNone) {
  ASSERT_TRUE(Write("app", "old", "1"));
  const std::string before = ReadFile(ProfilePath());
  // The second value has a null application, so the whole batch is rejected, including the valid
  // first value.
  const PRFVALUE bad[] = {{"app", "new", "2", 1}, {nullptr, "key", "3", 1}};
  EXPECT_FALSE(PrfWriteProfileValues(HINI_USERPROFILE, bad, 2));
  EXPECT_EQ(ReadFile(ProfilePath()), before) << "one invalid value changes nothing";

  const PRFVALUE good[] = {
      {"app", "new", "22", 2}, {"other", "k", "", 0}, {"app", "old", nullptr, 0}, {"app", "new", "2", 1}};
  ASSERT_TRUE(PrfWriteProfileValues(HINI_USERPROFILE, good, 4));
  EXPECT_EQ(Read("app", "new"), "2") << "applied in their order";
  EXPECT_EQ(Read("other", "k"), "");
  EXPECT_EQ(Read("app", "old"), std::nullopt);
  EXPECT_TRUE(FilesStartingWith("profile.tmp").empty());
}

TEST_F(ProfileTest, ACopyIsKeptOnceAndTheProfileStays) {
  EXPECT_FALSE(PrfKeepProfileCopy(HINI_USERPROFILE)) << "no profile to keep";
  ASSERT_TRUE(Write("app", "key", "value"));
  const std::string text = ReadFile(ProfilePath());
  ASSERT_TRUE(PrfKeepProfileCopy(HINI_USERPROFILE));
  ASSERT_TRUE(PrfKeepProfileCopy(HINI_USERPROFILE));
  std::vector<std::string> copies = FilesStartingWith("profile.damaged-");
  ASSERT_EQ(copies.size(), 1u) << "the same bytes are kept once";
  EXPECT_EQ(ReadFile(ProfileDir() / copies[0]), text);
  EXPECT_EQ(ReadFile(ProfilePath()), text);
  // The copy, like the profile, is readable and writable only by its owner.
  EXPECT_EQ(std::filesystem::status(ProfileDir() / copies[0]).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

  ASSERT_TRUE(Write("app", "key", "changed"));
  ASSERT_TRUE(PrfKeepProfileCopy(HINI_USERPROFILE));
  EXPECT_EQ(FilesStartingWith("profile.damaged-").size(), 2u) << "other bytes get a copy of their own";
}
