/*
 * Defines the shell's process-wide handles and start-up arguments, loads the shell's strings from
 * the resource table into storage that outlives the call, and places dialogs over the client
 * window. LoadStrings needs hab, and CenterDialog needs hwndClient, to be set before they are
 * called.
 */
#include "shell/globals.h"

#include <iterator>
#include <string>

#include "resources/resources.h"
#include "shell/viewstate.h"

HAB hab = NULLHANDLE;
HWND hwndHelp = NULLHANDLE;
HWND hwndFrame = NULLHANDLE;
HWND hwndClient = NULLHANDLE;
int programArgc = 0;
char** programArgv = nullptr;
int programStream = -1;

const char* productTitle = "";
const char* titleFormat = "";
const char* openDialogTitle = "";
const char* searchResultCaption = "";
const char* notFoundText = "";
const char* profileErrorText = "";
const char* standardInputName = "";

void LoadStrings() {
  const char** targets[] = {&productTitle, &titleFormat,      &openDialogTitle,  &searchResultCaption,
                            &notFoundText, &profileErrorText, &standardInputName};
  // Held for the whole run; loading again (a new main window) replaces them.
  static std::string held[std::size(targets)];
  // The seven strings take consecutive ids from IDS_PRODUCTTITLE, in the order of targets, so the
  // ids and this array must stay in the same order.
  ULONG id = IDS_PRODUCTTITLE;
  for (size_t i = 0; i < std::size(targets); ++i) {
    // viewState.titleText is borrowed as the buffer, which overwrites what it held; each string is
    // copied into held before the next load reuses it.
    WinLoadString(hab, NULLHANDLE, id++, sizeof viewState.titleText, viewState.titleText);
    held[i] = viewState.titleText;
    *targets[i] = held[i].c_str();
  }
}

LONG LoadStringById(USHORT id, char* buffer, LONG maxLength) {
  return WinLoadString(hab, NULLHANDLE, id, maxLength, buffer);
}

void CenterDialog(HWND hwndDialog) {
  SWP client{}, dialog{};
  WinQueryWindowPos(hwndClient, &client);
  WinQueryWindowPos(hwndDialog, &dialog);
  // The dialog is shifted only when the client is wider or taller: a client 600 wide and a dialog
  // 200 wide moves x by 200, while a larger dialog stays where it was made.
  if (client.cx > dialog.cx) dialog.x += (client.cx - dialog.cx) / 2;
  if (client.cy > dialog.cy) dialog.y += (client.cy - dialog.cy) / 2;
  WinSetWindowPos(hwndDialog, dialog.hwndInsertBehind, dialog.x, dialog.y, dialog.cx, dialog.cy, dialog.fl);
}
