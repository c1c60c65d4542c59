// Creation of the main window's client: settings, history, the character cell, the first file,
// the menus and the frame's title and placement.
#include <cstdio>
#include <cstring>
#include <utility>

#include "appearance/fontrealize.h"
#include "document.h"
#include "history.h"
#include "open/choosefile.h"
#include "records.h"
#include "resources/resources.h"
#include "shell/client.h"
#include "shell/globals.h"
#include "shell/viewstate.h"

namespace {

// Applies a stored settings record and refills the history from the stored file list.
// FALSE when there is no record.
BOOL ApplyStoredSettings() {
  std::optional<SettingsRecord> record = ReadSettings();
  // Read even when the settings were damaged: one bad record costs nothing but itself.
  const std::vector<HistoryEntry> stored = ReadStoredFilelist(record);
  NoteStoredFilelist(stored);
  for (const HistoryEntry& entry : stored) ProcessHistory().Push(entry);  // with the time it was left
  if (!record) return FALSE;
  viewState.foreColor = record->foreColor;
  viewState.backColor = record->backColor;
  viewState.hexMode = record->hexMode;
  viewState.codePage = static_cast<USHORT>(record->codePage);
  viewState.tabWidth = static_cast<USHORT>(record->tabWidth);
  if (record->fontAttrs.usRecordLength != 0) {
    viewState.fontAttrs = record->fontAttrs;
    viewState.pointSize = static_cast<USHORT>(record->pointSize);
    viewState.fontInUse = TRUE;
  }
  return TRUE;
}

void MeasureFont(HWND hwnd, BOOL haveSettings) {
  HPS hps = WinGetPS(hwnd);
  if (!haveSettings) viewState.codePage = GpiQueryCp(hps);
  if (viewState.fontInUse) {
    RealizeFont(hps, &viewState.fontAttrs);
    if (viewState.pointSize != 0) SetCharBoxForPointSize(hps, viewState.pointSize, viewState.pointSize);
  }
  FONTMETRICS metrics{};
  GpiQueryFontMetrics(hps, sizeof metrics, &metrics);
  viewState.lineHeight = static_cast<SHORT>(metrics.lMaxBaselineExt + metrics.lExternalLeading);
  viewState.cellWidth = static_cast<SHORT>(metrics.lMaxCharInc);
  viewState.aveCharWidth = static_cast<SHORT>(metrics.lAveCharWidth);
  viewState.emIncrement = static_cast<SHORT>(metrics.lEmInc);
  if (viewState.fontInUse) ReleaseFont(hps);
  WinReleasePS(hps);
}

// The box comes while the frame is still hidden; the arrow pointer goes with it.
void ReportCreationFailure(HWND hwnd, APIRET error, BOOL onCommandLine) {
  ShowWaitPointer(FALSE);
  ReportOpenFailure(hwnd, viewState.filePath, error, onCommandLine);
  ShowWaitPointer(TRUE);
}

// The history's most recent file, opened where it was left. The entry leaves the history while
// its file is shown.
BOOL OpenFromHistory(HWND hwnd) {
  if (!HasHistory()) return FALSE;
  USHORT topRow = 0, leftOffset = 0;
  ULONG hexMode = viewState.hexMode;
  PopHistory(viewState.filePath, &topRow, &leftOffset, &hexMode);
  APIRET error = NO_ERROR;
  BOOL loaded = OpenFileAndResetView(viewState.filePath, topRow, &error);
  viewState.topRow = topRow;
  viewState.leftOffset = leftOffset;
  viewState.hexMode = hexMode;
  if (!loaded) ReportCreationFailure(hwnd, error, FALSE);
  return loaded;
}

// Standard input, when the entry point took it over. It is no file: the history gives nothing and
// gets nothing for it.
void OpenStandardInput(HWND hwnd) {
  const int fd = std::exchange(programStream, -1);
  APIRET error = NO_ERROR;
  if (OpenStreamAndResetView(fd, &error)) return;
  // The store refuses a stream only for want of memory.
  ShowWaitPointer(FALSE);
  ReportFailureLine(hwnd, std::string("cannot read ") + standardInputName + ": Cannot allocate memory", TRUE);
  ShowWaitPointer(TRUE);
}

// The first argument names a file, a pattern or a directory; the last two go through the file
// dialog. Without an argument, or when that dialog is cancelled, the history decides.
BOOL OpenFirstFile(HWND hwnd) {
  if (programStream >= 0) {
    OpenStandardInput(hwnd);
    return FALSE;
  }
  if (programArgc < 2) return OpenFromHistory(hwnd);
  switch (ResolveStartName(hwnd, programArgv[1], viewState.filePath)) {
    case StartChoice::Chosen: {
      APIRET error = NO_ERROR;
      if (OpenFileAndResetView(viewState.filePath, -1, &error)) return TRUE;
      // Named on the command line when no dialog came in between; a name chosen in the dialog
      // started from a pattern or a directory is the dialog's.
      ReportCreationFailure(hwnd, error, !HasWildCard(programArgv[1]) && !IsDirectory(programArgv[1]));
      return FALSE;
    }
    case StartChoice::Refused:
      return FALSE;
    case StartChoice::Cancelled:
      break;
  }
  viewState.filePath[0] = '\0';
  return OpenFromHistory(hwnd);
}

}  // namespace

MRESULT OnCreate(HWND hwnd) {
  HWND frame = WinQueryWindow(hwnd, QW_PARENT);
  ShowWaitPointer(TRUE);
  LoadStrings();
  BOOL haveSettings = ApplyStoredSettings();
  MeasureFont(hwnd, haveSettings);
  viewState.fileLoaded = OpenFirstFile(hwnd);
  SetHexMode(viewState.hexMode);

  viewState.hwndMenu = WinWindowFromID(frame, FID_MENU);
  SetMenuItemAttr(viewState.hwndMenu, viewState.codePage, MIA_CHECKED, MIA_CHECKED);
  if (HasHistory()) {
    SetMenuItemAttr(viewState.hwndMenu, IDM_PICK, MIA_DISABLED, 0);
    SetMenuItemAttr(viewState.hwndMenu, IDM_PREVIOUS, MIA_DISABLED, 0);
  }
  viewState.hwndVertScroll = WinWindowFromID(frame, FID_VERTSCROLL);
  viewState.hwndHorzScroll = WinWindowFromID(frame, FID_HORZSCROLL);

  if (viewState.fileLoaded) {
    std::snprintf(viewState.titleText, sizeof viewState.titleText, titleFormat, viewState.filePath);
    WinStartTimer(hab, hwnd, ID_LOADTIMER, LOAD_TIMER_MS);
    SetMenuItemAttr(viewState.hwndMenu, IDM_FILEINFO, MIA_DISABLED, 0);
  } else if (viewState.streamShown) {
    std::snprintf(viewState.titleText, sizeof viewState.titleText, titleFormat, standardInputName);
    WinStartTimer(hab, hwnd, ID_LOADTIMER, STREAM_TIMER_MS);
  } else {
    std::snprintf(viewState.titleText, sizeof viewState.titleText, "%s", productTitle);
  }
  WinSetWindowText(frame, viewState.titleText);
  RestoreWindowPlacement(frame);
  ShowWaitPointer(FALSE);
  return 0;
}
