// The program's start-up exactly as the entry point runs it, ending the process as soon as the
// client has painted for the first time: what bench_startup times from the outside.
#include <unistd.h>

#include "resources/resources.h"
#include "shell/client.h"
#include "shell/globals.h"

namespace {
MRESULT TimedClientProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  MRESULT result = ClientWndProc(hwnd, msg, mp1, mp2);
  if (msg == WM_PAINT) _exit(0);
  return result;
}
}  // namespace

int main(int argc, char** argv) {
  programArgc = argc;
  programArgv = argv;
  RegisterProgramResources();
  hab = WinInitialize(0);
  WinCreateMsgQueue(hab, 0);
  WinRegisterClass(hab, "vidUD", TimedClientProc, CS_SIZEREDRAW | CS_SYNCPAINT | CS_CLIPCHILDREN, 0);
  ULONG flags = 0x0000CCFF;
  hwndFrame = WinCreateStdWindow(HWND_DESKTOP, 0, &flags, "vidUD", nullptr, 0, NULLHANDLE, ID_RESOURCES, &hwndClient);
  QMSG qmsg{};
  while (WinGetMsg(hab, &qmsg, NULLHANDLE, 0, 0)) WinDispatchMsg(hab, &qmsg);
  return 1;  // never painted
}
