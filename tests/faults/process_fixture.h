// Viewers in child processes. Each child is forked from a parent that has never touched the window
// system, so it can give up root (permission bits do not stop root), take resource limits, or run
// beside another viewer, and then make its main window as the program does. A child reports what it
// saw as text; the parent checks the text once the child has ended.
#pragma once

#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "box_reader.h"
#include "viewer_fixture.h"

class ProcessFaults : public ViewerTest {
 protected:
  static constexpr uid_t kNobody = 65534;

  // The window system starts in the children only.
  static void SetUpTestSuite() {}

  void SetUp() override {
    ViewerTest::SetUp();
    // A profile, home and runtime directory of the test's own, which an unprivileged child can use.
    std::filesystem::create_directories(dir_ / "config");
    std::filesystem::create_directories(dir_ / "run");
    setenv("XDG_CONFIG_HOME", (dir_ / "config").c_str(), 1);
    setenv("HOME", dir_.c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (dir_ / "run").c_str(), 1);
    chmod((dir_ / "run").c_str(), 0700);
  }

  void TearDown() override {
    chmod(ProfileDir().c_str(), 0700);
    std::filesystem::remove_all(dir_);
  }

  // ProfileDir() and ProfilePath() follow XDG_CONFIG_HOME, set above.

  // Gives everything under the test's directory to the unprivileged user the children become.
  void HandOverToNobody() {
    if (geteuid() != 0) return;
    chown(dir_.c_str(), kNobody, kNobody);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir_)) {
      lchown(entry.path().c_str(), kNobody, kNobody);
    }
  }

  // Runs `body` in a child that first gives up root (when it has it), then starts the window system.
  // Returns the child's report, "hung" when it did not end within `seconds`, "skip" when root could
  // not be given up, or how it ended otherwise. `prepare` runs in the child before anything else.
  std::string RunViewerChild(const std::function<void(std::string&)>& body, int seconds = 60,
                             const std::function<void()>& prepare = {}) {
    int fds[2];
    if (pipe(fds) != 0) return "no pipe";
    fflush(nullptr);
    const pid_t child = fork();
    if (child < 0) return "no fork";
    if (child == 0) {
      close(fds[0]);
      if (geteuid() == 0 && (setgid(kNobody) != 0 || setuid(kNobody) != 0)) {
        (void)!write(fds[1], "skip", 4);
        _exit(0);
      }
      if (prepare) prepare();
      ViewerTest::SetUpTestSuite();
      std::string report;
      body(report);
      (void)!write(fds[1], report.data(), report.size());
      _exit(0);
    }
    close(fds[1]);
    std::string report;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    for (;;) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      pollfd p{fds[0], POLLIN, 0};
      if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) == 0) {
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        close(fds[0]);
        return "hung";
      }
      char buffer[4096];
      const ssize_t n = read(fds[0], buffer, sizeof buffer);
      if (n <= 0) break;
      report.append(buffer, static_cast<size_t>(n));
    }
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFSIGNALED(status)) return report + "[signal " + std::to_string(WTERMSIG(status)) + "]";
    return report;
  }
};
