// What a save leaves in the profile: every record in one replacement of the file, and a damaged
// record that costs nothing but itself.
#include <poll.h>
#include <sys/inotify.h>

#include <regex>

#include "open/drop.h"
#include "records.h"
#include "viewer_fixture.h"

namespace {

class ViewerSave : public ViewerTest {
 protected:
  static std::vector<std::filesystem::path> DamagedCopies() {
    std::vector<std::filesystem::path> copies;
    std::filesystem::create_directories(ProfileDir());
    for (const auto& entry : std::filesystem::directory_iterator(ProfileDir()))
      if (entry.path().filename().string().starts_with("profile.damaged-")) copies.push_back(entry.path());
    return copies;
  }
  static void RemoveDamagedCopies() {
    for (const auto& copy : DamagedCopies()) std::filesystem::remove(copy);
  }
  static std::vector<std::string> StoredPaths() {
    std::optional<SettingsRecord> settings = ReadSettings();
    if (!settings) return {};
    std::vector<std::string> paths;
    for (const HistoryEntry& entry : ReadFilelist(settings->filelistLength)) paths.push_back(entry.path);
    return paths;
  }
};

// A profile cut inside its "Settings=" line after an even number of digits, or a value made longer
// than the record: the file still parses, only that one value is damaged.
TEST_F(ViewerSave, ADamagedSettingsValueKeepsTheHistoryAndIsSetAside) {
  std::vector<std::string> files;
  for (int i = 0; i < 24; ++i) files.push_back(MakeLines("f" + std::to_string(i) + ".txt", 3));
  const std::string a = MakeLines("a.txt", 3);
  struct Case {
    const char* what;
    std::function<std::string(const std::string&)> damage;  // the profile's text, changed
  };
  const Case cases[] = {
      {"cut inside the Settings line",
       [](const std::string& text) { return text.substr(0, text.find("Settings=") + 9 + 80) + "\n"; }},
      {"Settings value longer than its record",
       [](const std::string& text) {
         const size_t end = text.find('\n', text.find("Settings="));
         return text.substr(0, end) + "000000000000" + text.substr(end);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ForgetProfile();
    RemoveDamagedCopies();
    for (const std::string& file : files) PushHistory(file.c_str(), 1, 0, 0);
    SettingsRecord record;
    record.tabWidth = 3;
    record.foreColor = 2;
    record.backColor = 1;
    record.codePage = 850;
    record.filelistLength = WriteFilelist(ProcessHistory());
    ASSERT_TRUE(WriteSettings(record));
    ASSERT_TRUE(WriteWindowRecord(WindowRecord{.cy = 300, .cx = 400, .y = 10, .x = 10}));
    ProcessHistory().Clear();
    const std::string damaged = c.damage(ReadText(ProfileDir() / "profile"));
    WriteText(ProfileDir() / "profile", damaged);

    StartViewer({a});
    EXPECT_EQ(viewer().settings.tabWidth, 8) << "what was damaged takes its default";
    EXPECT_EQ(HistoryPaths().size(), files.size()) << "the undamaged file list is read";
    WinSendMsg(viewer().windows.client, WM_SAVEAPPLICATION, MPVOID, MPVOID);
    CloseViewer();

    const std::vector<std::filesystem::path> copies = DamagedCopies();
    ASSERT_EQ(copies.size(), 1u) << "the damaged profile is kept aside once";
    EXPECT_EQ(ReadText(copies[0]), damaged);
    std::vector<std::string> expected = {a};
    expected.insert(expected.end(), files.rbegin(), files.rend());
    std::vector<std::string> stored = StoredPaths();
    std::reverse(stored.begin(), stored.end());
    EXPECT_EQ(stored, expected) << "a.txt joined the 24 stored files";
  }
}

// Counts the renames onto the profile while a save runs: a process killed between two of them
// would leave a profile that holds part of the save.
TEST_F(ViewerSave, OneSaveIsOneReplacementHoldingEveryRecord) {
  const std::string a = MakeLines("a.txt", 300), b = MakeLines("b.txt", 300);
  StartViewer({a});
  WinSendMsg(viewer().windows.client, UM_OPENFILE, MPFROMP(b.c_str()), MPVOID);
  WinSendMsg(viewer().windows.client, WM_VSCROLL, MPVOID, MPFROM2SHORT(5, SB_SLIDERPOSITION));
  std::filesystem::create_directories(ProfileDir());
  const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  // Creations of the temporary file come between the renames, so that the kernel cannot fold two
  // identical rename events into one.
  ASSERT_GE(inotify_add_watch(watch, ProfileDir().c_str(), IN_MOVED_TO | IN_CREATE), 0);
  WinSendMsg(viewer().windows.client, WM_SAVEAPPLICATION, MPVOID, MPVOID);
  int replacements = 0;
  alignas(inotify_event) char buffer[4096];
  for (ssize_t n; (n = read(watch, buffer, sizeof buffer)) > 0;) {
    for (char* at = buffer; at < buffer + n;) {
      const auto* event = reinterpret_cast<const inotify_event*>(at);
      if ((event->mask & IN_MOVED_TO) && event->len > 0 && std::string(event->name) == "profile") ++replacements;
      at += sizeof(inotify_event) + event->len;
    }
  }
  close(watch);
  EXPECT_EQ(replacements, 1);
  CloseViewer();

  const std::string text = ReadText(ProfileDir() / "profile");
  for (const char* key : {"Settings=", "Filelist=", "Window="}) EXPECT_NE(text.find(key), std::string::npos) << key;
  EXPECT_EQ(StoredPaths(), (std::vector<std::string>{a, b}));
}

}  // namespace
