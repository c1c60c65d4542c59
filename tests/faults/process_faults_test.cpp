// Faults only a separate process can set up: a profile that cannot be written (read-only directory,
// a disk that is full), a file the user may not read, and two viewers saving at the same moment.
#include <sys/resource.h>

#include <algorithm>
#include <thread>

#include "open/drop.h"
#include "process_fixture.h"

namespace {

std::string Joined(const std::vector<std::string>& paths) {
  std::string text;
  for (const std::string& p : paths) text += (text.empty() ? "" : ",") + p;
  return text;
}

// How the profile is kept from being written: in the parent before the child starts, or in the
// child itself.
struct Restriction {
  const char* name;
  bool readOnlyDirectory;
  bool fileSizeLimit;  // RLIMIT_FSIZE stands in for a full disk, which needs no privileges
};

TEST_F(ProcessFaults, ProfileThatCannotBeWrittenShowsTheErrorAndStaysIntact) {
  for (const Restriction& restriction :
       {Restriction{"read-only directory", true, false}, Restriction{"full disk", false, true}}) {
    SCOPED_TRACE(restriction.name);
    std::filesystem::remove_all(ProfileDir());
    const std::string a = MakeLines("a.txt", 300), b = MakeLines("b.txt", 300);
    HandOverToNobody();

    // A first run leaves a profile: a.txt shown last, scrolled down.
    std::string first = RunViewerChild([&](std::string& report) {
      StartViewer({a});
      WinSendMsg(viewer().windows.client, WM_VSCROLL, MPVOID, MPFROM2SHORT(7, SB_SLIDERPOSITION));
      report = std::to_string(viewer().viewport.topRow);
      WinSendMsg(viewer().windows.client, WM_SAVEAPPLICATION, MPVOID, MPVOID);
      CloseViewer();
    });
    if (first == "skip") GTEST_SKIP() << "cannot give up root here";
    ASSERT_NE(first, "hung");
    const std::string before = ReadText(ProfilePath());
    ASSERT_FALSE(before.empty());

    if (restriction.readOnlyDirectory) chmod(ProfileDir().c_str(), 0500);
    std::string second = RunViewerChild(
        [&](std::string& report) {
          StartViewer({b});
          BoxReader::Arm();
          WinSendMsg(viewer().windows.client, WM_SAVEAPPLICATION, MPVOID, MPVOID);
          report = BoxReader::Seen();
          CloseViewer();
        },
        60,
        [&] {
          if (!restriction.fileSizeLimit) return;
          signal(SIGXFSZ, SIG_IGN);
          const rlimit limit{16, 16};
          setrlimit(RLIMIT_FSIZE, &limit);
        });
    chmod(ProfileDir().c_str(), 0700);
    EXPECT_NE(second.find("Error writing profile data!"), std::string::npos) << second;
    EXPECT_EQ(ReadText(ProfilePath()), before) << "the old profile was changed";
    for (const auto& entry : std::filesystem::directory_iterator(ProfileDir())) {
      const std::string name = entry.path().filename();
      EXPECT_TRUE(name == "profile" || name == "profile.lock") << "left behind: " << name;
    }

    // The next start still finds the first run's file and place.
    std::string third = RunViewerChild([&](std::string& report) {
      StartViewer();
      report = std::string(viewer().shown.path) + "@" + std::to_string(viewer().viewport.topRow);
      CloseViewer();
    });
    EXPECT_EQ(third, a + "@" + first);
  }
}

TEST_F(ProcessFaults, UnreadableFileIsRefusedAndTheViewerGoesOn) {
  const std::string a = MakeLines("a.txt", 20);
  const std::string secret = MakeLines("secret.txt", 20);
  HandOverToNobody();
  ASSERT_EQ(chmod(secret.c_str(), 0), 0);

  std::string report = RunViewerChild([&](std::string& out) {
    auto state = [&] {
      RowNumber rows = 0;
      viewer().document.QueryExtent(&rows, nullptr, nullptr);
      // The title names the file shown, or is the product's name alone.
      char titled[600];
      std::snprintf(titled, sizeof titled, titleFormat, viewer().shown.path);
      const std::string title = Title() == productTitle ? "product" : Title() == titled ? "file" : Title();
      return title + "|" + std::to_string(rows) + "|" + (viewer().shown.loaded ? "loaded" : "none") + "|" +
             Joined(HistoryPaths());
    };
    // Named on the command line, and opened from a viewer that shows another file: each time a box
    // says why.
    BoxReader::Arm();
    StartViewer({secret});
    out += state() + "|" + BoxReader::Seen() + "\n";
    CloseViewer();
    StartViewer({a});
    BoxReader::Forget();
    BoxReader::Arm();
    WinSendMsg(viewer().windows.client, UM_OPENFILE, MPFROMP(secret.c_str()), MPVOID);
    Pump();
    out += state() + "|" + BoxReader::Seen() + "\n";
    // The viewer goes on: the readable file opens again.
    WinSendMsg(viewer().windows.client, UM_OPENFILE, MPFROMP(a.c_str()), MPVOID);
    Pump();
    out += state() + "\n";
    CloseViewer();
  });
  if (report == "skip") GTEST_SKIP() << "cannot give up root here";
  const std::string box = "#warning|Cannot open '" + secret + "': Permission denied";
  EXPECT_EQ(report, "product|0|none||" + box +
                        "\n"
                        "product|0|none|" +
                        a + "|" + box +
                        "\n"
                        "file|20|loaded|" +
                        secret + "," + a + "\n");
}

// Two viewers, each with files of its own, save at the same moment; a third start must find the
// history of both.
TEST_F(ProcessFaults, TwoViewersSavingAtOnceLoseNothingOfEachOther) {
  std::vector<std::string> files;
  for (const char* name : {"a1", "a2", "b1", "b2"}) files.push_back(MakeLines(name, 10));
  HandOverToNobody();
  int go[2];
  ASSERT_EQ(pipe(go), 0);

  auto runViewer = [&](const std::string& first, const std::string& second) {
    return [&, first, second](std::string& report) {
      StartViewer({first});
      WinSendMsg(viewer().windows.client, UM_OPENFILE, MPFROMP(second.c_str()), MPVOID);
      Pump();
      char start;
      (void)!read(go[0], &start, 1);  // both save when the parent says so
      WinSendMsg(viewer().windows.client, WM_SAVEAPPLICATION, MPVOID, MPVOID);
      report = "saved";
      CloseViewer();
    };
  };
  std::string reportA, reportB;
  std::thread a([&] { reportA = RunViewerChild(runViewer(files[0], files[1])); });
  std::thread b([&] { reportB = RunViewerChild(runViewer(files[2], files[3])); });
  DosSleep(3000);  // both windows are up
  ASSERT_EQ(write(go[1], "xx", 2), 2);
  a.join();
  b.join();
  close(go[0]);
  close(go[1]);
  if (reportA == "skip") GTEST_SKIP() << "cannot give up root here";
  ASSERT_EQ(reportA, "saved");
  ASSERT_EQ(reportB, "saved");

  std::string seen = RunViewerChild([&](std::string& report) {
    StartViewer();
    std::vector<std::string> all = HistoryPaths();
    all.push_back(viewer().shown.path);
    std::sort(all.begin(), all.end());
    report = Joined(all);
    CloseViewer();
  });
  EXPECT_EQ(seen, Joined(files));
}

}  // namespace
