#include "shell/rowformat.h"

#include <cstdio>
#include <cstring>

#include "resources/resources.h"
#include "shell/client.h"
#include "shell/viewer.h"

RowFormat RowFormatOf(const ViewSettings& settings) {
  RowFormat format;
  format.records = settings.records == RECORDS_FIXED      ? RecordFormat::fixed
                   : settings.records == RECORDS_VARIABLE ? RecordFormat::variable
                                                          : RecordFormat::lineEnds;
  format.ends = IsEbcdicCodePage(settings.codePage) ? LineEnds::ebcdic : LineEnds::pc;
  format.fixedLength = settings.fixedLength;
  return format;
}

void ApplyRowFormat(HWND hwnd) {
  const RowFormat format = RowFormatOf(viewer.settings);
  if (format == QueryRowFormat()) return;
  // Hex rows do not change: only text rows need the byte the view stands on.
  const BOOL text = viewer.settings.hexMode ? FALSE : TRUE;
  const ByteOffset top = text ? QueryRowOffset(viewer.viewport.topRow) : 0;
  if (!SetRowFormat(format)) return;
  viewer.hit.shown = FALSE;
  if (text) {
    const BOOL running = WaitForDocument(hwnd, [top] {
      ULONG loaded = 0;
      QueryExtent(nullptr, nullptr, &loaded);
      return loaded != 0 || QueryBytesRead() > top;
    });
    if (!running) return;
    viewer.viewport.topRow = QueryRowAt(top);
  }
  viewer.shown.damageReported = FALSE;
  QueryViewExtent(viewer.extent);
  SyncScrollBars(viewer);
  // The title names the new format, and the load timer follows the new index.
  ShowDocument(hwnd, WinQueryWindow(hwnd, QW_PARENT));
  WinInvalidateRect(hwnd, nullptr, FALSE);
}

void AppendRowFormatToTitle(char* title, size_t size) {
  const size_t used = std::strlen(title);
  if (viewer.settings.records == RECORDS_FIXED)
    std::snprintf(title + used, size - used, titleFixedFormat, static_cast<unsigned long>(viewer.settings.fixedLength));
  else if (viewer.settings.records == RECORDS_VARIABLE)
    std::snprintf(title + used, size - used, "%s", titleVariable);
}
