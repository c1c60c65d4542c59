/*
 * Builds the main window's state and finds it from the client's window word.
 */
#include "shell/viewer.h"

Viewer::Viewer(const DocumentOptions& options) : document(options) { rows = &allRows; }

Viewer* ViewerOf(HWND client) { return static_cast<Viewer*>(WinQueryWindowPtr(client, 0)); }
