// The options, read before anything else: what each command line asks for and what it complains of.
#include "shell/cmdline.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Parsed {
  CommandLineAction action;
  std::string operand;  // "(none)" when there is none
  std::string complaint;
};

Parsed Parse(std::vector<std::string> words) {
  std::vector<char*> argv;
  words.insert(words.begin(), "vidud");
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  char* text = nullptr;
  size_t length = 0;
  FILE* err = open_memstream(&text, &length);
  const CommandLine line = ParseCommandLine(static_cast<int>(words.size()), argv.data(), err);
  std::fclose(err);
  Parsed parsed{line.action, line.operand ? line.operand : "(none)", std::string(text, length)};
  std::free(text);
  return parsed;
}

TEST(CommandLine, OptionsOperandsAndComplaints) {
  using A = CommandLineAction;
  struct Case {
    std::vector<std::string> words;
    A action;
    std::string operand;
    std::string complaint;
  } cases[] = {
      {{}, A::Run, "(none)", ""},
      {{"file.txt"}, A::Run, "file.txt", ""},
      {{"a", "b"}, A::Run, "a", ""},  // further operands are ignored
      {{"--help"}, A::Help, "(none)", ""},
      {{"-h"}, A::Help, "(none)", ""},
      {{"--version"}, A::Version, "(none)", ""},
      {{"-V"}, A::Version, "(none)", ""},
      {{"--vers"}, A::Version, "(none)", ""},               // an unambiguous abbreviation, as getopt_long allows
      {{"file.txt", "--help"}, A::Help, "(none)", ""},      // options may follow the operand
      {{"--version", "--help"}, A::Version, "(none)", ""},  // the first that ends the run decides
      {{"--"}, A::Run, "(none)", ""},
      {{"--", "--help"}, A::Run, "--help", ""},
      {{"--", "-x"}, A::Run, "-x", ""},
      {{"--", "--"}, A::Run, "--", ""},
      {{"-"}, A::Run, "-", ""},
      {{"--", "-"}, A::Run, "-", ""},  // still standard input: "./-" names a file called "-"
      {{"-", "file.txt"}, A::Run, "-", ""},
      {{"--frobnicate"}, A::Usage, "(none)", "vidud: unrecognized option '--frobnicate'\n"},
      {{"-x", "file"}, A::Usage, "(none)", "vidud: invalid option -- 'x'\n"},
      {{"-hx"}, A::Help, "(none)", ""},
      {{"-xh"}, A::Usage, "(none)", "vidud: invalid option -- 'x'\n"},
      {{"--frob", "--help"}, A::Usage, "(none)", "vidud: unrecognized option '--frob'\n"},
      {{"--help=yes"}, A::Usage, "(none)", "vidud: unrecognized option '--help=yes'\n"},
  };
  for (const Case& c : cases) {
    std::string joined;
    for (const std::string& w : c.words) joined += " " + w;
    SCOPED_TRACE("vidud" + joined);
    const Parsed p = Parse(c.words);
    EXPECT_EQ(p.action, c.action);
    EXPECT_EQ(p.operand, c.operand);
    EXPECT_EQ(p.complaint, c.complaint);
  }
}

// Which runs show standard input instead of a file or the history, by operand and by what
// standard input is.
TEST(CommandLine, StandardInputIsShownForDashOrDataPipedIn) {
  int pipeEnds[2];
  ASSERT_EQ(pipe(pipeEnds), 0);
  int sockets[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sockets), 0);
  char fileName[] = "/tmp/vidud-cmdline-XXXXXX";
  const int file = mkstemp(fileName);
  ASSERT_GE(file, 0);
  unlink(fileName);
  const int empty = open("/dev/null", O_RDONLY);
  ASSERT_GE(empty, 0);
  // A terminal: the far side of a pseudo-terminal.
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  const int terminal = open(ptsname(master), O_RDWR | O_NOCTTY);
  ASSERT_GE(terminal, 0);
  ASSERT_TRUE(isatty(terminal));

  struct Case {
    const char* operand;  // nullptr: none
    const char* input;
    int fd;
    bool shown;
  } cases[] = {
      {nullptr, "a pipe", pipeEnds[0], true},
      {nullptr, "a socket", sockets[0], true},
      {nullptr, "a file", file, true},
      {nullptr, "/dev/null", empty, false},  // as a desktop starts programs: the history decides
      {nullptr, "a terminal", terminal, false},
      {nullptr, "closed", 1000, false},
      {"-", "a pipe", pipeEnds[0], true},
      {"-", "a terminal", terminal, true},
      {"-", "/dev/null", empty, true},
      {"file.txt", "a pipe", pipeEnds[0], false},  // a file named wins over what is piped in
      {"./-", "a pipe", pipeEnds[0], false},
      {"--", "a pipe", pipeEnds[0], false},  // after "--": a file called "--"
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.operand ? c.operand : "(none)") + " with " + c.input);
    CommandLine line;
    line.operand = c.operand;
    EXPECT_EQ(ShowsStandardInput(line, c.fd), c.shown);
  }
  for (int fd : {pipeEnds[0], pipeEnds[1], sockets[0], sockets[1], file, empty, terminal, master}) close(fd);
}

// Taking standard input over leaves the viewer the only reader of the pipe, on a descriptor that
// a program it starts does not inherit.
TEST(CommandLine, TakingStandardInputLeavesTheEmptyInputInItsPlace) {
  signal(SIGPIPE, SIG_IGN);
  const int saved = dup(STDIN_FILENO);
  ASSERT_GE(saved, 0);
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  ASSERT_EQ(dup2(ends[0], STDIN_FILENO), STDIN_FILENO);
  close(ends[0]);
  ASSERT_EQ(write(ends[1], "data", 4), 4);

  const int taken = TakeStandardInput();
  struct stat input {
  }, null{};
  const bool inputStat = fstat(STDIN_FILENO, &input) == 0;
  stat("/dev/null", &null);
  char read4[5] = {};
  const ssize_t got = read(taken, read4, 4);
  const int flags = fcntl(taken, F_GETFD);
  close(taken);
  errno = 0;
  const ssize_t afterClose = write(ends[1], "more", 4);
  const int afterCloseError = errno;
  dup2(saved, STDIN_FILENO);
  close(saved);
  close(ends[1]);

  ASSERT_GE(taken, 0);
  EXPECT_EQ(got, 4);
  EXPECT_STREQ(read4, "data");
  EXPECT_TRUE(flags & FD_CLOEXEC);
  ASSERT_TRUE(inputStat);
  EXPECT_TRUE(S_ISCHR(input.st_mode) && input.st_rdev == null.st_rdev) << "standard input is not /dev/null";
  EXPECT_EQ(afterClose, -1) << "closing the taken descriptor did not close the pipe";
  EXPECT_EQ(afterCloseError, EPIPE);
}

}  // namespace
