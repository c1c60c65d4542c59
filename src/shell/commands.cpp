// Commands from the menus and accelerators, and the menu states that follow the view.
#include "appearance/colordialog.h"
#include "appearance/fontchooser.h"
#include "appearance/tabsdialog.h"
#include "document.h"
#include "fileinfo/fileinfo.h"
#include "help/help.h"
#include "history.h"
#include "profile/pick.h"
#include "resources/resources.h"
#include "search/search.h"
#include "shell/client.h"
#include "shell/globals.h"
#include "shell/viewstate.h"

namespace {

void ToggleHexMode(HWND hwnd) {
  viewState.hexMode = viewState.hexMode ? 0 : 1;
  SetHexMode(viewState.hexMode);
  QueryViewExtent();
  viewState.leftOffset = 0;
  viewState.topRow = 0;
  viewState.hitShown = 0;
  WinInvalidateRect(hwnd, nullptr, FALSE);
}

// Every id that is not a command is taken as a code page; one the presentation space refuses
// leaves the code page as it was.
void ChangeCodePage(HWND hwnd, USHORT requested) {
  SetMenuItemAttr(viewState.hwndMenu, viewState.codePage, MIA_CHECKED, 0);
  HPS hps = WinGetPS(hwnd);
  USHORT noted = GpiQueryCp(hps);
  GpiSetCp(hps, requested);
  viewState.codePage = GpiQueryCp(hps);
  GpiSetCp(hps, noted);
  WinReleasePS(hps);
  if (viewState.fontInUse) viewState.fontAttrs.usCodePage = viewState.codePage;
  SetMenuItemAttr(viewState.hwndMenu, viewState.codePage, MIA_CHECKED, MIA_CHECKED);
  WinInvalidateRect(hwnd, nullptr, FALSE);
}

}  // namespace

MRESULT OnCommand(HWND hwnd, MPARAM mp1, MPARAM mp2) {
  USHORT id = SHORT1FROMMP(mp1);
  switch (id) {
    case IDM_OPEN:
      OpenAndShowFile(hwnd, Opener::Open);
      break;
    case IDM_PICK:
      PickCommand(hwnd);
      break;
    case IDM_PREVIOUS:
      OpenAndShowFile(hwnd, Opener::Previous);
      break;
    case IDM_EXIT:
      WinSendMsg(hwnd, WM_CLOSE, MPVOID, MPVOID);
      break;
    case IDM_HEXMODE:
      ToggleHexMode(hwnd);
      break;
    case IDM_SAVESTATE:
      WinSendMsg(hwnd, WM_SAVEAPPLICATION, MPVOID, MPVOID);
      break;
    case IDM_SEARCH:
      SearchCommand(hwnd);
      break;
    case IDM_NEXT:
      FindNextCommand(hwnd);
      break;
    case IDM_FONT:
      ChooseViewFont(hwnd);
      break;
    case IDM_COLOR:
      ChooseViewColors(hwnd);
      break;
    case IDM_TABS:
      ChooseTabWidth(hwnd);
      break;
    case IDM_FILEINFO:
      ShowFileInfo(hwnd);
      break;
    case IDM_PRODUCTINFO:
      ShowProductInformation(hwnd);
      break;
    case IDM_HELPUSING:
    case IDM_HELPGENERAL:
    case IDM_HELPKEYS:
    case IDM_HELPINDEX:
      SendHelpRequest(id);
      return WinDefWindowProc(hwnd, WM_COMMAND, mp1, mp2);
    default:
      ChangeCodePage(hwnd, id);
      break;
  }
  return 0;
}

void OnInitMenu() {
  SetMenuItemAttr(viewState.hwndMenu, IDM_NEXT, MIA_DISABLED, viewState.hitShown ? 0 : MIA_DISABLED);
  SetMenuItemAttr(viewState.hwndMenu, IDM_HEXMODE, MIA_CHECKED, viewState.hexMode ? MIA_CHECKED : 0);
}

void OnButton2Down(HWND hwnd, MPARAM mp1) {
  HWND popup = WinLoadMenu(hwnd, NULLHANDLE, ID_POPUPMENU);
  SetConditionalCascade(popup, IDM_FILE, IDM_OPEN);
  SetConditionalCascade(popup, IDM_HELPMENU, IDM_HELPGENERAL);
  if (HasHistory()) {
    SetMenuItemAttr(popup, IDM_PICK, MIA_DISABLED, 0);
    SetMenuItemAttr(popup, IDM_PREVIOUS, MIA_DISABLED, 0);
  }
  SetMenuItemAttr(popup, IDM_FILEINFO, MIA_DISABLED, viewState.fileLoaded ? 0 : MIA_DISABLED);
  SetMenuItemAttr(popup, IDM_NEXT, MIA_DISABLED, viewState.hitShown ? 0 : MIA_DISABLED);
  SetMenuItemAttr(popup, IDM_HEXMODE, MIA_CHECKED, viewState.hexMode ? MIA_CHECKED : 0);
  SetMenuItemAttr(popup, viewState.codePage, MIA_CHECKED, MIA_CHECKED);
  WinPopupMenu(hwnd, hwnd, popup, static_cast<SHORT>(SHORT1FROMMP(mp1)), static_cast<SHORT>(SHORT2FROMMP(mp1)), 0,
               PU_HCONSTRAIN | PU_VCONSTRAIN | PU_MOUSEBUTTON1 | PU_MOUSEBUTTON2 | PU_KEYBOARD);
}
