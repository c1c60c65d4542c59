// Process-wide values of the application shell, set at start-up.
#pragma once

#include <platform.h>

extern HAB hab;
extern HWND hwndHelp;
extern HWND hwndFrame;  // null while the client handles WM_CREATE
extern HWND hwndClient;
extern int programArgc;
extern char** programArgv;
// Standard input, taken over by the entry point when the run shows it ("-", or data piped in), to
// be opened as the first document; -1 otherwise.
extern int programStream;

// The shell's strings, loaded once by LoadStrings.
extern const char* productTitle;
extern const char* titleFormat;
extern const char* openDialogTitle;
extern const char* searchResultCaption;
extern const char* notFoundText;
extern const char* profileErrorText;
extern const char* standardInputName;

void LoadStrings();
LONG LoadStringById(USHORT id, char* buffer, LONG maxLength);

// Centres a dialog over the client window (dialogs are created at the client's lower-left corner).
void CenterDialog(HWND hwndDialog);
