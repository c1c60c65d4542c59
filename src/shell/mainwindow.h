// The program's main window, made the one way the program makes it: by the entry point, the tests
// and the benchmarks alike.
#pragma once

#include <platform.h>

#include "shell/viewer.h"

// The frame's creation flags: title bar, system menu, menu, sizing border, minimise and maximise
// buttons, both scroll bars, the shell's position, the task list, the icon and the accelerators.
inline constexpr ULONG kMainFrameFlags = FCF_TITLEBAR | FCF_SYSMENU | FCF_MENU | FCF_SIZEBORDER | FCF_MINBUTTON |
                                         FCF_MAXBUTTON | FCF_VERTSCROLL | FCF_HORZSCROLL | FCF_SHELLPOSITION |
                                         FCF_TASKLIST | FCF_ICON | FCF_ACCELTABLE;

// Registers every resource of the program (menus, strings, icon, dialog templates); idempotent.
void RegisterProgramResources();

// After WinInitialize and WinCreateMsgQueue: registers the resources and the client's class, makes
// the help instance from `helpLibrary` (none when null, or when the library or its tables cannot be
// read), then the frame with its client, which opens `first` while it is created. The frame, also
// in the client's state (ViewerOf); NULLHANDLE when it could not be made. `clientProc` is ClientWndProc, or one that
// passes every message on to it (a benchmark watching for the first paint).
// `options` are those of the window's document (tests).
HWND CreateMainWindow(HAB hab, const FirstDocument& first, const char* helpLibrary, PFNWP clientProc = nullptr,
                      const DocumentOptions& options = {});
// Destroys the frame made by CreateMainWindow, with the state of its client, and the help instance.
void DestroyMainWindow(HWND frame);
// The state CreateMainWindow made for the client being created, handed over once (the client's
// WM_CREATE takes it); null otherwise.
Viewer* TakeViewerBeingMade();
