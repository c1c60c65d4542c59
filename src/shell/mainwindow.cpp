#include "shell/mainwindow.h"

#include "appearance/colordialog.h"
#include "fileinfo/fileinfo.h"
#include "help/help.h"
#include "profile/pick.h"
#include "resources/resources.h"
#include "search/search.h"
#include "shell/client.h"
#include "shell/recordsdialog.h"
#include "view/goto.h"

namespace {
constexpr const char* kClientClass = "vidUD";
constexpr USHORT kFrameId = 1;  // the help tables know the main window by it
static_assert(kMainFrameFlags == 0x0000CCFF);
}  // namespace

void RegisterProgramResources() {
  RegisterResourceTables();
  RegisterHelpDialogs();
  RegisterPickDialogs();
  RegisterAppearanceDialogs();
  RegisterSearchDialogs();
  RegisterFileInfoDialogs();
  RegisterRecordsDialogs();
  RegisterViewDialogs();
}

HWND CreateMainWindow(HAB hab, const FirstDocument& first, const char* helpLibrary, PFNWP clientProc) {
  RegisterProgramResources();
  ProgramWindows& windows = viewer.windows;
  windows.hab = hab;
  if (helpLibrary != nullptr) {
    // The help table is put in here, from the resources just registered.
    HELPINIT init{sizeof(HELPINIT),
                  0,
                  nullptr,
                  PHELPTABLEFROMID(ID_HELPTABLE),
                  NULLHANDLE,
                  NULLHANDLE,
                  0,
                  0,
                  "Help for Tamrel ZOR for PM",
                  CMIC_HIDE_PANEL_ID,
                  const_cast<char*>(helpLibrary)};
    windows.help = WinCreateHelpInstance(hab, &init);
  }
  WinRegisterClass(hab, kClientClass, clientProc != nullptr ? clientProc : ClientWndProc,
                   CS_SIZEREDRAW | CS_SYNCPAINT | CS_CLIPCHILDREN, 0);
  viewer.first = first;
  ULONG flags = kMainFrameFlags;
  HWND client = NULLHANDLE;
  windows.frame =
      WinCreateStdWindow(HWND_DESKTOP, 0, &flags, kClientClass, nullptr, 0, NULLHANDLE, ID_RESOURCES, &client);
  windows.client = client;
  if (windows.frame == NULLHANDLE) return NULLHANDLE;
  WinSetWindowUShort(windows.frame, QWS_ID, kFrameId);
  if (windows.help != NULLHANDLE) WinAssociateHelpInstance(windows.help, windows.frame);
  return windows.frame;
}

void DestroyMainWindow() {
  ProgramWindows& windows = viewer.windows;
  if (windows.frame != NULLHANDLE) WinDestroyWindow(windows.frame);
  if (windows.help != NULLHANDLE) WinDestroyHelpInstance(windows.help);
  windows.frame = windows.client = windows.menu = windows.help = NULLHANDLE;
}
