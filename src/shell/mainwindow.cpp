#include "shell/mainwindow.h"

#include <memory>
#include <utility>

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

namespace {
// The state of the main window being made, from CreateMainWindow until its client's WM_CREATE takes
// it over; null at any other time.
Viewer* beingMade = nullptr;
}  // namespace

Viewer* TakeViewerBeingMade() { return std::exchange(beingMade, nullptr); }

HWND CreateMainWindow(HAB hab, const FirstDocument& first, const char* helpLibrary, PFNWP clientProc,
                      const DocumentOptions& options) {
  RegisterProgramResources();
  auto made = std::make_unique<Viewer>(options);
  Viewer& viewer = *made;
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
                   CS_SIZEREDRAW | CS_SYNCPAINT | CS_CLIPCHILDREN, sizeof(Viewer*));
  viewer.first = first;
  ULONG flags = kMainFrameFlags;
  HWND client = NULLHANDLE;
  beingMade = made.get();
  const HWND frame =
      WinCreateStdWindow(HWND_DESKTOP, 0, &flags, kClientClass, nullptr, 0, NULLHANDLE, ID_RESOURCES, &client);
  // Taken over by the client (which frees it with itself), or never made use of.
  const bool taken = beingMade == nullptr;
  beingMade = nullptr;
  if (taken) made.release();
  if (frame == NULLHANDLE || client == NULLHANDLE) {
    if (!taken && windows.help != NULLHANDLE) WinDestroyHelpInstance(windows.help);
    if (frame != NULLHANDLE) WinDestroyWindow(frame);
    return NULLHANDLE;
  }
  windows.frame = frame;
  windows.client = client;
  WinSetWindowUShort(windows.frame, QWS_ID, kFrameId);
  if (windows.help != NULLHANDLE) WinAssociateHelpInstance(windows.help, windows.frame);
  return windows.frame;
}

void DestroyMainWindow(HWND frame) {
  const Viewer* viewer = ViewerOf(WinWindowFromID(frame, FID_CLIENT));
  const HWND help = viewer != nullptr ? viewer->windows.help : NULLHANDLE;
  // The client's state goes with it.
  WinDestroyWindow(frame);
  if (help != NULLHANDLE) WinDestroyHelpInstance(help);
}
