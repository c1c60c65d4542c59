// The program's start-up exactly as the entry point runs it (help instance included), ending the
// process as soon as the client has painted for the first time: what bench_startup times from the
// outside.
#include <unistd.h>

#include "shell/client.h"
#include "shell/mainwindow.h"

namespace {
MRESULT TimedClientProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  MRESULT result = ClientWndProc(hwnd, msg, mp1, mp2);
  if (msg == WM_PAINT) _exit(0);
  return result;
}
}  // namespace

int main(int argc, char** argv) {
  FirstDocument first;
  first.operand = argc > 1 ? argv[1] : nullptr;
  HAB hab = WinInitialize(0);
  WinCreateMsgQueue(hab, 0);
  CreateMainWindow(hab, first, "vidud.hlp", TimedClientProc);
  QMSG qmsg{};
  while (WinGetMsg(hab, &qmsg, NULLHANDLE, 0, 0)) WinDispatchMsg(hab, &qmsg);
  return 1;  // never painted
}
