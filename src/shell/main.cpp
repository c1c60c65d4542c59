// The entry point: the window system, the main window, the message loop, and the way down.
#include "help/help.h"
#include "resources/resources.h"
#include "shell/client.h"
#include "shell/globals.h"

namespace {
constexpr ULONG kFrameFlags = FCF_TITLEBAR | FCF_SYSMENU | FCF_MENU | FCF_SIZEBORDER | FCF_MINBUTTON | FCF_MAXBUTTON |
                              FCF_VERTSCROLL | FCF_HORZSCROLL | FCF_SHELLPOSITION | FCF_TASKLIST | FCF_ICON |
                              FCF_ACCELTABLE;
static_assert(kFrameFlags == 0x0000CCFF);

// The help instance's parameters; the help table is put in at start.
HELPINIT helpInit = {sizeof(HELPINIT), 0,       nullptr, nullptr, NULLHANDLE, NULLHANDLE, 0, 0, "Help for Tamrel ZOR for PM",
                     CMIC_HIDE_PANEL_ID, "vidud.hlp"};
}  // namespace

int main(int argc, char** argv) {
  programArgc = argc;
  programArgv = argv;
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
