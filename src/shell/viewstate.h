// The one display state of the main window: what is shown, where, and how.
#pragma once

#include <platform.h>

// Pixel and row quantities that 16 bits cannot carry for a full document (65,536 rows, horizontal
// ranges beyond 32,767 pixels) are held in 32 bits here; row numbers stay 16-bit like the store's.
struct ViewState {
  HWND hwndMenu = NULLHANDLE;
  HWND hwndVertScroll = NULLHANDLE;
  HWND hwndHorzScroll = NULLHANDLE;

  char filePath[CCHMAXPATH] = {};
  char previousPath[CCHMAXPATH] = {};
  char titleText[2048] = {};

  USHORT topRow = 0;
  LONG leftOffset = 0;  // pixels; kept within 0..65,535 so that it fits the history's 16-bit field
  LONG maxTopRow = 0;
  LONG maxLeftOffset = 0;
  LONG clientWidth = 0;
  LONG clientHeight = 0;
  USHORT visibleRows = 0;

  SHORT lineHeight = 0;
  SHORT cellWidth = 0;
  SHORT aveCharWidth = 0;
  SHORT emIncrement = 0;

  ULONG rowCount = 0;
  ULONG longestLine = 0;
  ULONG loadFinished = 0;

  ULONG hexMode = 0;
  USHORT tabWidth = 8;
  USHORT tabWidthEdit = 8;
  USHORT codePage = 0;
  LONG foreColor = 15;  // CLR_PALEGRAY
  LONG backColor = -1;  // CLR_BLACK
  FATTRS fontAttrs = {};
  BOOL fontInUse = FALSE;
  USHORT pointSize = 10;

  BOOL fileLoaded = FALSE;
  BOOL streamShown = FALSE;   // standard input is the document: no file, no history entry
  ULONG streamBytesSeen = 0;  // what the load timer last saw of a stream: bytes, and rows
  ULONG streamRowsSeen = 0;
  ULONG hitShown = 0;
};

extern ViewState viewState;

// Visible rows and columns, computed afresh from the client size and the character cell (signed,
// truncated; 0 while the cell is unknown).
LONG VisibleRows();
LONG VisibleColumns();
