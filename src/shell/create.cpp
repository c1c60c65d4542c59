// Creation of the main window's client: settings, history, the character cell, the first file,
// the menus and the frame's title and placement.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

#include "codepage/codepage.h"
#include "document.h"
#include "history.h"
#include "open/choosefile.h"
#include "records.h"
#include "resources/resources.h"
#include "shell/client.h"
#include "shell/viewer.h"
#include "view/fontrealize.h"

namespace {

// Applies a stored settings record and refills the history from the stored file list.
// FALSE when there is no record.
BOOL ApplyStoredSettings(Viewer& viewer) {
  std::optional<SettingsRecord> record = ReadSettings();
  // Read even when the settings were damaged: one bad record costs nothing but itself.
  const std::vector<HistoryEntry> stored = ReadStoredFilelist(record);
  NoteStoredFilelist(stored);
  for (const HistoryEntry& entry : stored) ProcessHistory().Push(entry);  // with the time it was left
  if (const std::optional<ULONG> options = ReadViewOptions())
    viewer.settings.lineNumbers = (*options & VIEWOPTION_LINENUMBERS) ? TRUE : FALSE;
  if (!record) return FALSE;
  viewer.settings.foreColor = record->foreColor;
  viewer.settings.backColor = record->backColor;
  viewer.settings.hexMode = record->hexMode;
  // A stored 0 (no page chosen) is UTF-8 from here on.
  viewer.settings.codePage = CodePageOf(static_cast<USHORT>(record->codePage)).Number();
  viewer.settings.tabWidth = static_cast<USHORT>(record->tabWidth);
  if (record->fixedLength != 0) {
    viewer.settings.records = static_cast<USHORT>(std::min<ULONG>(record->records, RECORDS_VARIABLE));
    viewer.settings.fixedLength = std::clamp(record->fixedLength, FIXED_LENGTH_MIN, FIXED_LENGTH_MAX);
  }
  if (record->fontAttrs.usRecordLength != 0) {
    viewer.settings.fontAttrs = record->fontAttrs;
    viewer.settings.pointSize = static_cast<USHORT>(record->pointSize);
    viewer.settings.fontInUse = TRUE;
  }
  return TRUE;
}

void MeasureFont(HWND hwnd, BOOL haveSettings) {
  Viewer& viewer = *ViewerOf(hwnd);
  HPS hps = WinGetPS(hwnd);
  if (!haveSettings) viewer.settings.codePage = GpiQueryCp(hps);
  if (viewer.settings.fontInUse) {
    RealizeFont(hps, &viewer.settings.fontAttrs);
    if (viewer.settings.pointSize != 0)
      SetCharBoxForPointSize(hps, viewer.settings.pointSize, viewer.settings.pointSize);
  }
  FONTMETRICS metrics{};
  GpiQueryFontMetrics(hps, sizeof metrics, &metrics);
  viewer.cell.lineHeight = static_cast<SHORT>(metrics.lMaxBaselineExt + metrics.lExternalLeading);
  viewer.cell.cellWidth = static_cast<SHORT>(metrics.lMaxCharInc);
  viewer.cell.aveCharWidth = static_cast<SHORT>(metrics.lAveCharWidth);
  viewer.cell.emIncrement = static_cast<SHORT>(metrics.lEmInc);
  if (viewer.settings.fontInUse) ReleaseFont(hps);
  WinReleasePS(hps);
}

// The box comes while the frame is still hidden; the arrow pointer goes with it.
void ReportCreationFailure(HWND hwnd, APIRET error, BOOL onCommandLine) {
  Viewer& viewer = *ViewerOf(hwnd);
  ShowWaitPointer(FALSE);
  ReportOpenFailure(hwnd, viewer.shown.path, error, onCommandLine);
  ShowWaitPointer(TRUE);
}

// The history's most recent file, opened where it was left. The entry leaves the history while
// its file is shown.
BOOL OpenFromHistory(HWND hwnd) {
  Viewer& viewer = *ViewerOf(hwnd);
  if (!HasHistory()) return FALSE;
  std::uint64_t topRow = 0;
  ULONG leftOffset = 0;
  ULONG hexMode = viewer.settings.hexMode;
  TakeHistoryHeadRecords(viewer);
  PopHistory(viewer.shown.path, &topRow, &leftOffset, &hexMode);
  APIRET error = NO_ERROR;
  BOOL loaded = OpenFileAndResetView(viewer, viewer.shown.path, topRow, &error);
  viewer.viewport.topRow = topRow;
  viewer.viewport.leftOffset = leftOffset;
  viewer.settings.hexMode = hexMode;
  if (!loaded) ReportCreationFailure(hwnd, error, FALSE);
  return loaded;
}

// Standard input, when the entry point took it over. It is no file: the history gives nothing and
// gets nothing for it.
void OpenStandardInput(HWND hwnd) {
  Viewer& viewer = *ViewerOf(hwnd);
  const int fd = std::exchange(viewer.first.stream, -1);
  APIRET error = NO_ERROR;
  if (OpenStreamAndResetView(viewer, fd, &error)) return;
  // The store refuses a stream only for want of memory.
  ShowWaitPointer(FALSE);
  ReportFailureLine(hwnd, std::string("cannot read ") + standardInputName + ": Cannot allocate memory", TRUE);
  ShowWaitPointer(TRUE);
}

// The first argument names a file, a pattern or a directory; the last two go through the file
// dialog. Without an argument, or when that dialog is cancelled, the history decides.
BOOL OpenFirstFile(HWND hwnd) {
  Viewer& viewer = *ViewerOf(hwnd);
  if (viewer.first.stream >= 0) {
    OpenStandardInput(hwnd);
    return FALSE;
  }
  const char* operand = std::exchange(viewer.first.operand, nullptr);
  if (operand == nullptr) return OpenFromHistory(hwnd);
  switch (ResolveStartName(hwnd, operand, viewer.shown.path)) {
    case StartChoice::Chosen: {
      APIRET error = NO_ERROR;
      if (OpenFileAndResetView(viewer, viewer.shown.path, 0, &error)) return TRUE;
      // Named on the command line when no dialog came in between; a name chosen in the dialog
      // started from a pattern or a directory is the dialog's.
      ReportCreationFailure(hwnd, error, !HasWildCard(operand) && !IsDirectory(operand));
      return FALSE;
    }
    case StartChoice::Refused:
      return FALSE;
    case StartChoice::Cancelled:
      break;
  }
  viewer.shown.path[0] = '\0';
  return OpenFromHistory(hwnd);
}

}  // namespace

MRESULT OnCreate(HWND hwnd) {
  Viewer& viewer = *ViewerOf(hwnd);
  HWND frame = WinQueryWindow(hwnd, QW_PARENT);
  ShowWaitPointer(TRUE);
  LoadStrings();
  BOOL haveSettings = ApplyStoredSettings(viewer);
  MeasureFont(hwnd, haveSettings);
  viewer.shown.loaded = OpenFirstFile(hwnd);
  viewer.document.SetHexMode(viewer.settings.hexMode);

  viewer.windows.menu = WinWindowFromID(frame, FID_MENU);
  SetMenuItemAttr(viewer.windows.menu, viewer.settings.codePage, MIA_CHECKED, MIA_CHECKED);
  if (HasHistory()) {
    SetMenuItemAttr(viewer.windows.menu, IDM_PICK, MIA_DISABLED, 0);
    SetMenuItemAttr(viewer.windows.menu, IDM_PREVIOUS, MIA_DISABLED, 0);
  }
  viewer.bars.vertical = WinWindowFromID(frame, FID_VERTSCROLL);
  viewer.bars.horizontal = WinWindowFromID(frame, FID_HORZSCROLL);

  if (viewer.shown.loaded) SetMenuItemAttr(viewer.windows.menu, IDM_FILEINFO, MIA_DISABLED, 0);
  ShowDocument(hwnd, frame);
  RestoreWindowPlacement(frame);
  ShowWaitPointer(FALSE);
  return 0;
}
