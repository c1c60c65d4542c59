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
#include "shell/recordsdialog.h"
#include "shell/rowformat.h"
#include "shell/viewer.h"
#include "view/goto.h"
#include "view/selection.h"

namespace {

// The document takes the new mode before the extent is queried again, and the position returns to
// the top left. The shown hit and the selection are dropped with it, because they point into the
// rows of the old mode.
void ToggleHexMode(HWND hwnd) {
  Viewer& viewer = *ViewerOf(hwnd);
  viewer.settings.hexMode = viewer.settings.hexMode ? 0 : 1;
  viewer.document.SetHexMode(viewer.settings.hexMode);
  QueryViewExtent(*viewer.rows, viewer.extent);
  viewer.viewport.leftOffset = 0;
  viewer.viewport.topRow = 0;
  viewer.hit.shown = 0;
  ClearSelection(viewer);
  WinInvalidateRect(hwnd, nullptr, FALSE);
}

// A code page of the menus; one the presentation space refuses leaves the code page as it was.
void ChangeCodePage(HWND hwnd, USHORT requested) {
  Viewer& viewer = *ViewerOf(hwnd);
  // The menu items of the code pages have the page numbers as their ids, so the current page's
  // item is unchecked by its number.
  SetMenuItemAttr(viewer.windows.menu, viewer.settings.codePage, MIA_CHECKED, 0);
  HPS hps = WinGetPS(hwnd);
  // The requested page is set on the presentation space and then read back, so the setting gets
  // whatever page the space actually accepted. The space's own page is put back afterwards, so
  // only the setting changes.
  USHORT noted = GpiQueryCp(hps);
  GpiSetCp(hps, requested);
  viewer.settings.codePage = GpiQueryCp(hps);
  GpiSetCp(hps, noted);
  WinReleasePS(hps);
  // A font the user chose carries its code page in its attributes, so the font follows the new
  // page.
  if (viewer.settings.fontInUse) viewer.settings.fontAttrs.usCodePage = viewer.settings.codePage;
  SetMenuItemAttr(viewer.windows.menu, viewer.settings.codePage, MIA_CHECKED, MIA_CHECKED);
  WinInvalidateRect(hwnd, nullptr, FALSE);
  viewer.shown.byteOrderMarkPage = 0;  // the user's choice from now on
  ApplyRowFormat(hwnd);                // an EBCDIC page ends lines at its own NL and LF
  ShowDocument(hwnd, WinQueryWindow(hwnd, QW_PARENT));
}

// Runs the pick dialog and opens the chosen entry; when the dialog leaves the history empty, Pick
// and Previous are disabled.
void PickCommand(HWND hwnd) {
  Viewer& viewer = *ViewerOf(hwnd);
  // A file is opened only when the dialog ends with TRUE. The history is checked afterwards in
  // every case, since the dialog can change it even when cancelled.
  if (WinDlgBox(HWND_DESKTOP, hwnd, PickDlgProc, NULLHANDLE, IDD_PICK, &viewer.settings.hexMode) == TRUE)
    OpenAndShowFile(hwnd, Opener::Pick);
  // Deleting every entry empties the history; so does choosing the only one while no file was shown.
  if (!HasHistory()) {
    SetMenuItemAttr(viewer.windows.menu, IDM_PICK, MIA_DISABLED, MIA_DISABLED);
    SetMenuItemAttr(viewer.windows.menu, IDM_PREVIOUS, MIA_DISABLED, MIA_DISABLED);
  }
}

}  // namespace

// The command id is the low word of mp1. Every case returns 0, except the help ids, which also go
// on to the default window procedure.
MRESULT OnCommand(HWND hwnd, MPARAM mp1, MPARAM mp2) {
  Viewer& viewer = *ViewerOf(hwnd);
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
      // Exit sends WM_CLOSE, so it takes the same path as closing the window.
      WinSendMsg(hwnd, WM_CLOSE, MPVOID, MPVOID);
      break;
    case IDM_HEXMODE:
      ToggleHexMode(hwnd);
      break;
    case IDM_SAVESTATE:
      WinSendMsg(hwnd, WM_SAVEAPPLICATION, MPVOID, MPVOID);
      break;
    case IDM_SEARCH:
      SearchCommand(hwnd, viewer, viewer.search);
      break;
    case IDM_NEXT:
      FindNextCommand(hwnd, viewer, viewer.search);
      break;
    case IDM_PREVHIT:
      FindPreviousCommand(hwnd, viewer, viewer.search);
      break;
    case IDM_MARKHITS:
      // Marking hits only changes how the rows are painted, so a repaint is all that is needed.
      viewer.settings.markHits = !viewer.settings.markHits;
      WinInvalidateRect(hwnd, nullptr, FALSE);
      break;
    case IDM_FONT:
      ChooseViewFont(hwnd, viewer.settings);
      break;
    case IDM_COLOR:
      ChooseViewColors(hwnd, viewer.settings);
      break;
    case IDM_TABS:
      ChooseTabWidth(hwnd, viewer.settings);
      break;
    case IDM_FILEINFO:
      ShowFileInfo(hwnd, viewer.shown.path);
      break;
    case IDM_PRODUCTINFO:
      ShowProductInformation(hwnd);
      break;
    case IDM_RECORDS_LINEENDS:
    case IDM_RECORDS_FIXED:
    case IDM_RECORDS_VARIABLE:
      // The rows must not change under a search (a command queued before it is dispatched by its
      // modal loops).
      if (!viewer.search.InProgress()) RecordsCommand(hwnd, id);
      break;
    case IDM_GOTO:
      GoToCommand(hwnd, viewer);
      break;
    case IDM_RELOAD:
      ReloadFile(hwnd);
      break;
    case IDM_LINENUMBERS:
      viewer.settings.lineNumbers = viewer.settings.lineNumbers ? FALSE : TRUE;
      // The scroll bars are synced before the repaint, so they follow the new line numbers
      // setting.
      SyncScrollBars(viewer);
      WinInvalidateRect(hwnd, nullptr, FALSE);
      break;
    case IDM_FOLLOW:
      FollowCommand(hwnd);
      break;
    case IDM_COPY:
      CopyCommand(hwnd, viewer);
      break;
    case IDM_SELECTALL:
      SelectAllCommand(hwnd, viewer);
      break;
    case IDM_HELPUSING:
    case IDM_HELPGENERAL:
    case IDM_HELPKEYS:
    case IDM_HELPINDEX:
      // The help instance gets the request first; default processing of the same WM_COMMAND
      // follows.
      SendHelpRequest(viewer.windows.help, id);
      return WinDefWindowProc(hwnd, WM_COMMAND, mp1, mp2);
    default:
      // Ids the menus do not have (a message made up elsewhere) do nothing.
      if (IsCodePageCommand(id) && !viewer.search.InProgress()) ChangeCodePage(hwnd, id);
      break;
  }
  return 0;
}

void OnInitMenu(HWND hwnd) {
  Viewer& viewer = *ViewerOf(hwnd);
  // Next and Previous hit are usable only while a hit is shown. The checks are read from the
  // current settings each time this runs.
  SetMenuItemAttr(viewer.windows.menu, IDM_NEXT, MIA_DISABLED, viewer.hit.shown ? 0 : MIA_DISABLED);
  SetMenuItemAttr(viewer.windows.menu, IDM_PREVHIT, MIA_DISABLED, viewer.hit.shown ? 0 : MIA_DISABLED);
  SetMenuItemAttr(viewer.windows.menu, IDM_MARKHITS, MIA_CHECKED, viewer.settings.markHits ? MIA_CHECKED : 0);
  SetMenuItemAttr(viewer.windows.menu, IDM_HEXMODE, MIA_CHECKED, viewer.settings.hexMode ? MIA_CHECKED : 0);
  SetRecordsMenuState(viewer, viewer.windows.menu);
  SetMenuItemAttr(viewer.windows.menu, IDM_LINENUMBERS, MIA_CHECKED, viewer.settings.lineNumbers ? MIA_CHECKED : 0);
  // Follow is checked by the on flag alone, even while no watch is running because no file is
  // loaded.
  SetMenuItemAttr(viewer.windows.menu, IDM_FOLLOW, MIA_CHECKED, viewer.following.on ? MIA_CHECKED : 0);
}

void OnButton2Down(HWND hwnd, MPARAM mp1) {
  Viewer& viewer = *ViewerOf(hwnd);
  // The popup is loaded anew on each click, so every state it shows is set here. Pick and Previous
  // are only ever enabled here, when there is history; otherwise they keep the state the loaded
  // menu gives them.
  HWND popup = WinLoadMenu(hwnd, NULLHANDLE, ID_POPUPMENU);
  SetConditionalCascade(popup, IDM_FILE, IDM_OPEN);
  SetConditionalCascade(popup, IDM_HELPMENU, IDM_HELPGENERAL);
  if (HasHistory()) {
    SetMenuItemAttr(popup, IDM_PICK, MIA_DISABLED, 0);
    SetMenuItemAttr(popup, IDM_PREVIOUS, MIA_DISABLED, 0);
  }
  // File info needs a loaded document.
  SetMenuItemAttr(popup, IDM_FILEINFO, MIA_DISABLED, viewer.shown.loaded ? 0 : MIA_DISABLED);
  SetMenuItemAttr(popup, IDM_NEXT, MIA_DISABLED, viewer.hit.shown ? 0 : MIA_DISABLED);
  SetMenuItemAttr(popup, IDM_PREVHIT, MIA_DISABLED, viewer.hit.shown ? 0 : MIA_DISABLED);
  SetMenuItemAttr(popup, IDM_HEXMODE, MIA_CHECKED, viewer.settings.hexMode ? MIA_CHECKED : 0);
  SetMenuItemAttr(popup, IDM_LINENUMBERS, MIA_CHECKED, viewer.settings.lineNumbers ? MIA_CHECKED : 0);
  // The current code page's item is checked by its number, as in the menu bar.
  SetMenuItemAttr(popup, viewer.settings.codePage, MIA_CHECKED, MIA_CHECKED);
  SetRecordsMenuState(viewer, popup);
  // The pointer position in mp1 (x in the low word, y in the high word) places the popup. The menu
  // is kept on the screen, and either mouse button or the keyboard can choose from it.
  WinPopupMenu(hwnd, hwnd, popup, static_cast<SHORT>(SHORT1FROMMP(mp1)), static_cast<SHORT>(SHORT2FROMMP(mp1)), 0,
               PU_HCONSTRAIN | PU_VCONSTRAIN | PU_MOUSEBUTTON1 | PU_MOUSEBUTTON2 | PU_KEYBOARD);
}
