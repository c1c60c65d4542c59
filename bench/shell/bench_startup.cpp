// Process start to the first painted screen, on a 1 KiB file and on a 1 GiB file: the two must be
// the same within noise, since only the first screen's lines are read before the window shows.
// The peak resident size of the child is reported as a counter (MiB).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace {

std::string MakeFile(const std::string& name, long long size) {
  std::string path = "/tmp/vidud-bench-" + std::to_string(getpid()) + "-" + name;
  int fd = open(path.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0600);
  // Real lines first, more than the first screen reads (50 lines beyond the top row), up to 8 KiB.
  std::string lines;
  for (int i = 0; lines.size() < 8192; ++i) lines += "line " + std::to_string(i) + " of the benchmark file\n";
  lines.resize(static_cast<size_t>(std::min<long long>(size, 8192)));
  if (write(fd, lines.data(), lines.size()) != static_cast<ssize_t>(lines.size())) std::abort();
  // The rest is a hole: no disk is spent, and the viewer cannot tell.
  if (ftruncate(fd, size) != 0) std::abort();
  close(fd);
  return path;
}

void StartToFirstPaint(benchmark::State& state) {
  const long long size = state.range(0);
  std::string file = MakeFile(std::to_string(size), size);
  std::string home = "/tmp/vidud-bench-home-" + std::to_string(getpid());
  std::vector<std::string> env = {"QT_QPA_PLATFORM=offscreen", "HOME=" + home, "XDG_CONFIG_HOME=" + home + "/.config",
                                  "XDG_RUNTIME_DIR=" + home};
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string program = FIRST_PAINT_CHILD;
  char* argv[] = {program.data(), file.data(), nullptr};
  long maxRssKib = 0;
  for (auto _ : state) {
    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, envp.data()) != 0) {
      state.SkipWithError("cannot start the program");
      break;
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("the program did not paint");
      break;
    }
    maxRssKib = std::max(maxRssKib, usage.ru_maxrss);
  }
  state.counters["peak_rss_MiB"] = static_cast<double>(maxRssKib) / 1024.0;
  unlink(file.c_str());
}
BENCHMARK(StartToFirstPaint)
    ->Arg(1024)
    ->Arg(8192)
    ->Arg(1LL << 30)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
