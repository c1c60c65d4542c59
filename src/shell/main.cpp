// The entry point: the window system, the main window, the message loop, and the way down.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "help/help.h"
#include "resources/resources.h"
#include "shell/client.h"
#include "shell/cmdline.h"
#include "shell/globals.h"

namespace {
constexpr ULONG kFrameFlags = FCF_TITLEBAR | FCF_SYSMENU | FCF_MENU | FCF_SIZEBORDER | FCF_MINBUTTON | FCF_MAXBUTTON |
                              FCF_VERTSCROLL | FCF_HORZSCROLL | FCF_SHELLPOSITION | FCF_TASKLIST | FCF_ICON |
                              FCF_ACCELTABLE;
static_assert(kFrameFlags == 0x0000CCFF);

// The help instance's parameters; the help table is put in at start.
HELPINIT helpInit = {
    sizeof(HELPINIT),   0,          nullptr, nullptr, NULLHANDLE, NULLHANDLE, 0, 0, "Help for Tamrel ZOR for PM",
    CMIC_HIDE_PANEL_ID, "vidud.hlp"};
}  // namespace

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
  // Standard input is shown instead of any file; otherwise the window's creation reads the operand
  // as the first argument (options are gone by then).
  const bool showsInput = ShowsStandardInput(commandLine, STDIN_FILENO);
  if (showsInput) programStream = TakeStandardInput();
  char* operandArgv[] = {argv[0], showsInput ? nullptr : const_cast<char*>(commandLine.operand), nullptr};
  programArgc = !showsInput && commandLine.operand != nullptr ? 2 : 1;
  programArgv = operandArgv;
  helpInit.phtHelpTable = PHELPTABLEFROMID(ID_HELPTABLE);
  RegisterProgramResources();
  hab = WinInitialize(0);
  HMQ hmq = WinCreateMsgQueue(hab, 0);
  // Without its library or tables there is no help instance, and help requests go nowhere.
  hwndHelp = WinCreateHelpInstance(hab, &helpInit);
  WinRegisterClass(hab, "vidUD", ClientWndProc, CS_SIZEREDRAW | CS_SYNCPAINT | CS_CLIPCHILDREN, 0);
  ULONG flags = kFrameFlags;
  hwndFrame = WinCreateStdWindow(HWND_DESKTOP, 0, &flags, "vidUD", nullptr, 0, NULLHANDLE, ID_RESOURCES, &hwndClient);
  WinSetWindowUShort(hwndFrame, QWS_ID, 1);
  WinAssociateHelpInstance(hwndHelp, hwndFrame);

  QMSG qmsg{};
  while (WinGetMsg(hab, &qmsg, NULLHANDLE, 0, 0)) WinDispatchMsg(hab, &qmsg);

  WinDestroyWindow(hwndFrame);
  WinDestroyHelpInstance(hwndHelp);
  WinDestroyMsgQueue(hmq);
  WinTerminate(hab);
  return 0;
}
