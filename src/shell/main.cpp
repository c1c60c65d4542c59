// The entry point: the window system, the main window, the message loop, and the way down.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "shell/cmdline.h"
#include "shell/mainwindow.h"

int main(int argc, char** argv) {
  // The options are answered before the window system or the profile is touched.
  const CommandLine commandLine = ParseCommandLine(argc, argv, stderr);
  switch (commandLine.action) {
    case CommandLineAction::Help:
      PrintHelp(stdout);
      return std::fflush(stdout) == 0 && !std::ferror(stdout) ? EXIT_SUCCESS : EXIT_FAILURE;
    case CommandLineAction::Version:
      PrintVersion(stdout);
      return std::fflush(stdout) == 0 && !std::ferror(stdout) ? EXIT_SUCCESS : EXIT_FAILURE;
    case CommandLineAction::Usage:
      PrintShortUsage(stderr);
      return EXIT_USAGE;
    case CommandLineAction::Run:
      break;
  }
  // Standard input is shown instead of any file; otherwise the window's creation opens the operand
  // (options are gone by then).
  FirstDocument first;
  if (ShowsStandardInput(commandLine, STDIN_FILENO))
    first.stream = TakeStandardInput();
  else
    first.operand = commandLine.operand;
  HAB hab = WinInitialize(0);
  HMQ hmq = WinCreateMsgQueue(hab, 0);
  // Without its library or tables there is no help instance, and help requests go nowhere.
  const HWND frame = CreateMainWindow(hab, first, "vidud.hlp");

  QMSG qmsg{};
  while (WinGetMsg(hab, &qmsg, NULLHANDLE, 0, 0)) WinDispatchMsg(hab, &qmsg);

  DestroyMainWindow(frame);
  WinDestroyMsgQueue(hmq);
  WinTerminate(hab);
  return 0;
}
