/*
 * Turns view settings into the document's row format and keeps the shown code page in step with a
 * UTF-16 byte-order mark. FollowByteOrderMark runs after each open and remembers the page chosen
 * before a mark took over; ChosenCodePage reports that page, and it is restored when a later file
 * has no mark. ApplyRowFormat cuts the open document into rows again, keeps the top row on the
 * byte it showed, then refreshes the extent, scroll bars, title and paint. AppendRowFormatToTitle
 * supplies the title's suffix.
 */
#include "shell/rowformat.h"

#include <cstdio>
#include <cstring>

#include "codepage/codepage.h"
#include "resources/resources.h"
#include "shell/client.h"
#include "shell/viewer.h"

RowFormat RowFormatOf(const ViewSettings& settings) {
  RowFormat format;
  // Any records value other than fixed or variable means line ends.
  format.records = settings.records == RECORDS_FIXED      ? RecordFormat::fixed
                   : settings.records == RECORDS_VARIABLE ? RecordFormat::variable
                                                          : RecordFormat::lineEnds;
  format.ends = CodePageOf(settings.codePage).Ends();
  format.fixedLength = settings.fixedLength;
  return format;
}

void FollowByteOrderMark(Viewer& viewer) {
  ViewSettings& settings = viewer.settings;
  ShownFile& shown = viewer.shown;
  BYTE mark[2] = {};
  // A file shorter than two bytes reads fewer than two and counts as having no mark.
  const ULONG read = viewer.document.PeekBytes(0, mark, sizeof mark);
  const USHORT found = read == 2 && mark[0] == 0xFF && mark[1] == 0xFE   ? CP_UTF16LE
                       : read == 2 && mark[0] == 0xFE && mark[1] == 0xFF ? CP_UTF16BE
                                                                         : 0;
  USHORT next = settings.codePage;
  if (found != 0) {
    // The user's page is saved only when it is not the page set by the previous mark: with page
    // 850 and an FF FE file, 850 is saved and CP_UTF16LE is shown; a following FE FF file keeps
    // 850 as the saved page.
    if (shown.byteOrderMarkPage == 0 || settings.codePage != shown.byteOrderMarkPage)
      shown.codePageBeforeMark = settings.codePage;
    next = found;
  } else if (shown.byteOrderMarkPage != 0 && settings.codePage == shown.byteOrderMarkPage) {
    next = shown.codePageBeforeMark;  // the page chosen before the last file with a mark
  }
  // Cleared for a file without a mark, so a later unmarked file keeps whatever page is shown.
  shown.byteOrderMarkPage = found;
  if (next == settings.codePage) return;
  // The menu items carry the code page numbers as their ids, so the check moves from the old page
  // to the new one.
  if (viewer.windows.menu != NULLHANDLE) SetMenuItemAttr(viewer.windows.menu, settings.codePage, MIA_CHECKED, 0);
  settings.codePage = next;
  if (settings.fontInUse) settings.fontAttrs.usCodePage = next;
  if (viewer.windows.menu != NULLHANDLE) SetMenuItemAttr(viewer.windows.menu, next, MIA_CHECKED, MIA_CHECKED);
  // Just opened: the rows read so far are few, and read again at once in the new format.
  viewer.document.SetRowFormat(RowFormatOf(settings));
}

USHORT ChosenCodePage(const Viewer& viewer) {
  const USHORT shown = viewer.settings.codePage;
  return viewer.shown.byteOrderMarkPage != 0 && shown == viewer.shown.byteOrderMarkPage
             ? viewer.shown.codePageBeforeMark
             : shown;
}

void ApplyRowFormat(HWND hwnd) {
  Viewer& viewer = *ViewerOf(hwnd);
  const RowFormat format = RowFormatOf(viewer.settings);
  if (format == viewer.document.QueryRowFormat()) return;
  // Hex rows do not change: only text rows need the byte the view stands on.
  const BOOL text = viewer.settings.hexMode ? FALSE : TRUE;
  // This is read before SetRowFormat, while the old index still maps topRow to a byte.
  const ByteOffset top = text ? viewer.document.QueryRowOffset(viewer.viewport.topRow) : ByteOffset{0};
  if (!viewer.document.SetRowFormat(format)) return;
  viewer.hit.shown = FALSE;
  if (text) {
    const Document& document = viewer.document;
    // This waits until loading has finished or the new index has read past the top byte; if the
    // wait does not run to its end, the view is left as it is.
    const BOOL running = WaitForDocument(hwnd, [&document, top] {
      ULONG loaded = 0;
      document.QueryExtent(nullptr, nullptr, &loaded);
      return loaded != 0 || document.QueryBytesRead() > top;
    });
    if (!running) return;
    viewer.viewport.topRow = viewer.document.QueryRowAt(top);
  }
  viewer.shown.damageReported = FALSE;
  QueryViewExtent(*viewer.rows, viewer.extent);
  SyncScrollBars(viewer);
  // The title names the new format, and the load timer follows the new index.
  ShowDocument(hwnd, WinQueryWindow(hwnd, QW_PARENT));
  WinInvalidateRect(hwnd, nullptr, FALSE);
}

void AppendRowFormatToTitle(const Viewer& viewer, char* title, size_t size) {
  const CodePage& page = CodePageOf(viewer.settings.codePage);
  if (page.IsUtf16()) {
    const size_t used = std::strlen(title);
    // The byte-order-mark wording is used only when the shown page is the one the mark chose.
    std::snprintf(title + used, size - used,
                  viewer.shown.byteOrderMarkPage == page.Number() ? titleUtf16BomFormat : titleUtf16Format,
                  page.Family() == CodePageFamily::utf16le ? "UTF-16LE" : "UTF-16BE");
  }
  const size_t used = std::strlen(title);
  if (viewer.settings.records == RECORDS_FIXED)
    std::snprintf(title + used, size - used, titleFixedFormat, static_cast<unsigned long>(viewer.settings.fixedLength));
  else if (viewer.settings.records == RECORDS_VARIABLE)
    std::snprintf(title + used, size - used, "%s", titleVariable);
}
