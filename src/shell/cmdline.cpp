#include "shell/cmdline.h"

#include <fcntl.h>
#include <getopt.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "version.h"

namespace {
// The name in messages: the program's own, not the path it was started by.
constexpr const char* kName = "vidud";
}  // namespace

CommandLine ParseCommandLine(int argc, char** argv, FILE* err) {
  static const option kLongOptions[] = {
      {"help", no_argument, nullptr, 'h'},
      {"version", no_argument, nullptr, 'V'},
      {nullptr, 0, nullptr, 0},
  };
  CommandLine result;
  // getopt_long writes its own complaint to stderr; a caller with another stream gets it there.
  opterr = 0;
  optind = 0;  // 0, not 1: getopt starts afresh, also when it was used before in this process
  for (;;) {
    int longIndex = -1;
    const int c = getopt_long(argc, argv, ":hV", kLongOptions, &longIndex);
    if (c == -1) break;
    // The first option that ends the run decides, as in the GNU tools, which act on each option
    // in turn: "-h -x" shows the help, "-x -h" complains.
    switch (c) {
      case 'h':
        result.action = CommandLineAction::Help;
        return result;
      case 'V':
        result.action = CommandLineAction::Version;
        return result;
      default: {
        // optopt is the letter of an unknown short option, 0 for an unknown long one (whose word is
        // the one just passed).
        if (optopt != 0 && !(argv[optind - 1][0] == '-' && argv[optind - 1][1] == '-'))
          std::fprintf(err, "%s: invalid option -- '%c'\n", kName, optopt);
        else
          std::fprintf(err, "%s: unrecognized option '%s'\n", kName, argv[optind - 1]);
        result.action = CommandLineAction::Usage;
        return result;
      }
    }
  }
  // GNU getopt has moved every operand behind the options, and "--" ended them.
  if (optind < argc) result.operand = argv[optind];
  return result;
}

bool ShowsStandardInput(const CommandLine& line, int stdinFd) {
  if (line.operand != nullptr) return std::strcmp(line.operand, "-") == 0;
  struct stat status {};
  if (fstat(stdinFd, &status) != 0) return false;
  return S_ISFIFO(status.st_mode) || S_ISSOCK(status.st_mode) || S_ISREG(status.st_mode);
}

int TakeStandardInput() {
  const int taken = fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0);
  if (taken < 0) return -1;
  const int empty = open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (empty >= 0) {
    dup2(empty, STDIN_FILENO);
    close(empty);
  }
  return taken;
}

void PrintShortUsage(FILE* out) {
  std::fputs(
      "Usage: vidud [OPTION]... [FILE | PATTERN | DIRECTORY]\n"
      "Try 'vidud --help' for more information.\n",
      out);
}

void PrintHelp(FILE* out) {
  std::fputs(
      "Usage: vidud [OPTION]... [FILE | PATTERN | DIRECTORY]\n"
      "View FILE as text or as a hex dump in a window of its own.\n"
      "\n"
      "A PATTERN with '*' or '?', or a DIRECTORY, opens the file dialog there.\n"
      "With FILE '-', or without FILE when standard input is a pipe or a file, shows\n"
      "standard input as it arrives ('./-' names a file called '-').\n"
      "Otherwise, without FILE the most recently viewed file is reopened where it was left.\n"
      "\n"
      "  -h, --help     display this help and exit\n"
      "  -V, --version  output version information and exit\n"
      "  --             end the options: a FILE named after it may begin with '-'\n"
      "\n"
      "Settings and history are kept in $XDG_CONFIG_HOME/vidud/profile\n"
      "(default ~/.config/vidud/profile).\n"
      "\n"
      "Exit status: 0 when the viewer ended normally (F3, closing the window, logout,\n"
      "SIGTERM, SIGINT or SIGHUP), 1 when it could not start (no display),\n"
      "2 for a wrong command line.\n"
      "\n"
      "Full documentation: man vidud\n",
      out);
}

void PrintVersion(FILE* out) { std::fputs("vidud " VIDUD_VERSION "\n", out); }
