// The main window's state, owned by the main window (its client's window words): the document and
// the rows shown of it, the search over them, the view (settings, cell, extent, viewport, hit and
// scroll bars), the file shown and the program's windows. Subsystems get the parts they need as
// parameters.
#pragma once

#include <platform.h>

#include "document.h"
#include "rowset.h"
#include "search/search.h"
#include "view/view.h"

// What the main window opens while it is created.
struct FirstDocument {
  const char* operand = nullptr;  // a file, a pattern or a directory; none: the history's latest file
  int stream = -1;                // standard input, taken over and shown instead of any file; -1: none
};

struct ShownFile {
  char path[CCHMAXPATH] = {};  // empty while nothing, or a stream, is shown
  BOOL loaded = FALSE;
  ByteOffset streamBytesSeen = 0;  // what the load timer last saw of a stream: bytes, and rows
  RowNumber streamRowsSeen = 0;
  BOOL damageReported = FALSE;    // its damaged record descriptor has been told
  USHORT byteOrderMarkPage = 0;   // the UTF-16 page its byte-order mark chose; 0: none
  USHORT codePageBeforeMark = 0;  // the page chosen before a byte-order mark chose another
};

// Follow: the file shown watched, read on as it grows, read again when it is truncated or replaced.
struct Following {
  BOOL on = FALSE;
  ULONG watch = 0;    // the platform's watch of the file shown; 0 for none
  ULONG pending = 0;  // FW_* kinds not yet taken
  BOOL timerRunning = FALSE;
  BOOL toEnd = FALSE;    // the view stood at the end: it goes to the new end once it is read,
  RowNumber endTop = 0;  // unless it has been moved from this top row meanwhile
};

struct ProgramWindows {
  HAB hab = NULLHANDLE;
  HWND frame = NULLHANDLE;  // null while the client handles WM_CREATE
  HWND client = NULLHANDLE;
  HWND menu = NULLHANDLE;
  HWND help = NULLHANDLE;  // null without a help instance
};

struct Viewer : View {
  explicit Viewer(const DocumentOptions& options = {});
  Viewer(const Viewer&) = delete;
  Viewer& operator=(const Viewer&) = delete;

  Document document;  // before the rows and the search over it
  AllRows allRows{document};
  Search search{allRows};
  ShownFile shown;
  Following following;
  ProgramWindows windows;
  FirstDocument first;  // consumed by the client's creation
};

// The state of the main window whose client is `client`; null for any other window.
Viewer* ViewerOf(HWND client);
