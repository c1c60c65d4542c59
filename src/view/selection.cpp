#include "view/selection.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "codepage/codepage.h"
#include "document.h"
#include "resources/resources.h"
#include "view/fontrealize.h"
#include "view/paint.h"

namespace {

constexpr RowNumber kLastRow = std::numeric_limits<RowNumber>::max();
constexpr ULONG kBytesPerHexRow = 16;

// A row as the view shows it: fetched and its tabs expanded; 0 characters for a row that is not there.
struct ShownRow {
  char text[ROW_BUFFER_SIZE];
  ULONG length = 0;
};

void FetchShownRow(const View& view, RowNumber row, ShownRow* shown) {
  ULONG fetched = 0;
  shown->length = 0;
  if (view.rows->GetDisplayLine(row, shown->text, ROW_BUFFER_SIZE, &fetched) != DOCUMENT_OK) return;
  USHORT length = static_cast<USHORT>(std::min<ULONG>(fetched, ROW_BUFFER_SIZE - 1));
  if (!view.settings.hexMode) ExpandTabs(shown->text, &length, view.settings.tabWidth);
  shown->length = length;
}

// Where a hex row's parts stand: the first byte's two digits (each byte takes three columns), and
// the first byte's character between the stars. Both are counted from the row's end, which stays
// put while the offset in front grows with the document's size.
struct HexLayout {
  ULONG digits;
  ULONG characters;
};
HexLayout HexLayoutOf(ULONG rowLength) { return {rowLength - 67, rowLength - 17}; }

// How many bytes a hex row holds: the last row of a document may hold fewer than 16.
ULONG HexBytesIn(const char* rowText, ULONG length) {
  const HexLayout layout = HexLayoutOf(length);
  ULONG count = 0;
  while (count < kBytesPerHexRow && rowText[layout.digits + 3 * count] != ' ') ++count;
  return count;
}

// The selection in order: [start, end).
void Ordered(const Selection& selection, TextPoint* start, TextPoint* end) {
  *start = std::min(selection.anchor, selection.caret);
  *end = std::max(selection.anchor, selection.caret);
}

BOOL SelectionEmpty(const Selection& selection) {
  return !selection.shown || selection.anchor == selection.caret ? TRUE : FALSE;
}

// In hex mode the selection lies in the characters when it began there (or on their opening star).
BOOL InCharacters(const View& view, ULONG rowLength) {
  return view.selection.anchor.column + 1 >= HexLayoutOf(rowLength).characters ? TRUE : FALSE;
}

// The bytes [*first, *last) of a hex row that the columns [from, to) touch in the area chosen.
void HexBytesOf(ULONG from, ULONG to, ULONG rowLength, BOOL characters, ULONG* first, ULONG* last) {
  const HexLayout layout = HexLayoutOf(rowLength);
  const auto clamp = [](long long v) { return static_cast<ULONG>(std::clamp<long long>(v, 0, kBytesPerHexRow)); };
  if (characters) {
    *first = clamp(static_cast<long long>(from) - layout.characters);
    *last = clamp(static_cast<long long>(to) - layout.characters);
    return;
  }
  // A byte is taken when the columns reach into its two digits.
  *first = clamp((static_cast<long long>(from) - layout.digits + 1) / 3);
  *last = clamp((static_cast<long long>(to) - layout.digits + 2) / 3);
}

// Text in the view's code page as UTF-8. Tabs left in the row (a tab width of 0) stay tabs: they are
// text, not the symbol the code page draws for them.
void AppendTranslated(const View& view, const char* bytes, ULONG length, std::string* out) {
  const USHORT cp = CodePageOf(view.settings.codePage).Number();
  char translated[3 * ROW_BUFFER_SIZE];
  ULONG begin = 0;
  while (begin < length) {
    ULONG end = begin;
    while (end < length && bytes[end] != '\t') ++end;
    const LONG n = WinCpTranslateBytes(NULLHANDLE, cp, bytes + begin, static_cast<LONG>(end - begin), kUtf8CodePage,
                                       translated, sizeof translated);
    if (n > 0) out->append(translated, static_cast<std::size_t>(n));
    if (end < length) out->push_back('\t');
    begin = end + 1;
  }
}

void AppendHexDigits(const char* rowText, ULONG rowLength, ULONG first, ULONG last, std::string* out) {
  const HexLayout layout = HexLayoutOf(rowLength);
  for (ULONG i = first; i < last; ++i) {
    if (i != first) out->push_back(' ');
    out->append(rowText + layout.digits + 3 * i, 2);
  }
}

RowNumber RowCount(const View& view) { return view.extent.rowCount; }

// Pixels the line numbers take on the left, before the text.
LONG MarginPixels(const View& view) {
  return static_cast<LONG>(MarginColumns(view.settings, view.extent)) * view.cell.cellWidth;
}

// The place of client point (x, y): the row of the band it lies in and the column boundary nearest
// to it (or, with `under`, the column of the character under it), clamped into the document and the
// row as shown.
TextPoint PointAt(const View& view, LONG x, LONG y, BOOL under) {
  const Viewport& viewport = view.viewport;
  const LONG lineHeight = std::max<LONG>(view.cell.lineHeight, 1);
  const LONG cellWidth = std::max<LONG>(view.cell.cellWidth, 1);
  // Rounded down, also above the client's top (a drag past its edge).
  const long long fromTop = static_cast<long long>(viewport.clientHeight) - 1 - y;
  const long long band = fromTop >= 0 ? fromTop / lineHeight : -((-fromTop + lineHeight - 1) / lineHeight);
  const long long row = static_cast<long long>(viewport.topRow) + band;
  TextPoint point;
  if (row < 0) return point;
  if (static_cast<RowNumber>(row) >= RowCount(view)) {
    if (RowCount(view) == 0) return point;
    point.row = RowCount(view) - 1;
    ShownRow shown;
    FetchShownRow(view, point.row, &shown);
    point.column = shown.length;
    return point;
  }
  point.row = static_cast<RowNumber>(row);
  const long long pixels = static_cast<long long>(x) - MarginPixels(view) + viewport.leftOffset;
  long long column = (pixels + (under ? 0 : cellWidth / 2)) / cellWidth;
  if (pixels < 0) column = 0;
  ShownRow shown;
  FetchShownRow(view, point.row, &shown);
  point.column = static_cast<ULONG>(std::min<long long>(column, shown.length));
  return point;
}

bool IsWordByte(char c) {
  const unsigned char b = static_cast<unsigned char>(c);
  return b >= 0x80 || b == '_' || (b >= '0' && b <= '9') || (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z');
}

// Gives the desktop's selection (X's primary) the selected text; a selection too large stays out.
void PublishSelection(const View& view) {
  std::string text;
  if (SelectedText(view, &text) && !text.empty())
    WinSetClipbrdText(NULLHANDLE, CLIPBRD_SELECTION, text.data(), text.size());
}

void SelectWord(View& view, TextPoint at) {
  ShownRow shown;
  FetchShownRow(view, at.row, &shown);
  ULONG from = std::min(at.column, shown.length), to = from;
  if (from < shown.length && IsWordByte(shown.text[from])) {
    while (from > 0 && IsWordByte(shown.text[from - 1])) --from;
    while (to < shown.length && IsWordByte(shown.text[to])) ++to;
  } else if (from < shown.length) {
    ++to;  // a blank or a sign is a word of its own
  }
  view.selection = {TRUE, {at.row, from}, {at.row, to}, FALSE};
}

void SelectLine(View& view, RowNumber row) {
  view.selection = {TRUE, {row, 0}, {row + 1, 0}, FALSE};
  if (row + 1 >= RowCount(view)) {
    // The last row has no row after it to end on: its end.
    ShownRow shown;
    FetchShownRow(view, row, &shown);
    view.selection.caret = {row, shown.length};
  }
}

// Scrolls so that the caret's row and column are in the client.
void BringCaretIntoView(View& view) {
  Viewport& viewport = view.viewport;
  const TextPoint caret = view.selection.caret;
  const RowNumber visible = static_cast<RowNumber>(std::max<LONG>(VisibleRows(view), 1));
  if (caret.row < viewport.topRow) viewport.topRow = caret.row;
  if (caret.row >= viewport.topRow + visible) viewport.topRow = caret.row - visible + 1;
  const LONG cellWidth = std::max<LONG>(view.cell.cellWidth, 1);
  const long long x = static_cast<long long>(caret.column) * cellWidth;
  if (x < viewport.leftOffset) viewport.leftOffset = static_cast<LONG>(x);
  const LONG textWidth = viewport.clientWidth - MarginPixels(view);
  if (x >= static_cast<long long>(viewport.leftOffset) + textWidth)
    viewport.leftOffset = static_cast<LONG>(std::min<long long>(x - textWidth + cellWidth, 0x7FFFFFFF));
  SyncScrollBars(view);
}

// Triple clicks: a press soon after a double click, near its place. The times are those the clicks
// arrived at, so that a slow repaint between them does not part them.
struct LastDoubleClick {
  ULONG at = 0;
  LONG x = 0, y = 0;
  bool valid = false;
} lastDoubleClick;

bool IsThirdClick(HWND hwnd, LONG x, LONG y) {
  if (!lastDoubleClick.valid) return false;
  const ULONG interval = static_cast<ULONG>(WinQuerySysValue(HWND_DESKTOP, SV_DBLCLKTIME));
  const LONG near = std::max<LONG>(WinQuerySysValue(HWND_DESKTOP, SV_CXDBLCLK), 4);
  return WinQueryMsgTime(WinQueryAnchorBlock(hwnd)) - lastDoubleClick.at <= interval &&
         std::abs(x - lastDoubleClick.x) <= near && std::abs(y - lastDoubleClick.y) <= near;
}

}  // namespace

BOOL SelectedSpan(const View& view, RowNumber row, const char* rowText, ULONG length, ULONG* from, ULONG* to,
                  BOOL* lineEnd) {
  if (SelectionEmpty(view.selection)) return FALSE;
  TextPoint start, end;
  Ordered(view.selection, &start, &end);
  if (row < start.row || row > end.row) return FALSE;
  const ULONG begin = row == start.row ? start.column : 0;
  const ULONG stop = row == end.row ? end.column : std::numeric_limits<ULONG>::max();
  *lineEnd = row < end.row ? TRUE : FALSE;
  if (!view.settings.hexMode) {
    *from = std::min(begin, length);
    *to = std::min(stop, length);
    return *from < *to || *lineEnd;
  }
  // Hex mode: whole bytes of the column the selection lies in; rows end in no line end of the file.
  *lineEnd = FALSE;
  if (length < HEX_ROW_LENGTH) return FALSE;
  const BOOL characters = InCharacters(view, length);
  ULONG first = 0, last = 0;
  HexBytesOf(begin, stop, length, characters, &first, &last);
  last = std::min(last, HexBytesIn(rowText, length));
  if (first >= last) return FALSE;
  const HexLayout layout = HexLayoutOf(length);
  *from = characters ? layout.characters + first : layout.digits + 3 * first;
  *to = characters ? layout.characters + last : layout.digits + 3 * last - 1;
  return TRUE;
}

BOOL SelectedText(const View& view, std::string* text, ULONG limit) {
  text->clear();
  if (SelectionEmpty(view.selection) || RowCount(view) == 0) return TRUE;
  TextPoint start, end;
  Ordered(view.selection, &start, &end);
  const RowNumber last = std::min<RowNumber>(end.row, RowCount(view) - 1);
  ShownRow shown;
  for (RowNumber row = start.row; row <= last; ++row) {
    FetchShownRow(view, row, &shown);
    ULONG from = 0, to = 0;
    BOOL lineEnd = FALSE;
    const BOOL any = SelectedSpan(view, row, shown.text, shown.length, &from, &to, &lineEnd);
    if (view.settings.hexMode) {
      if (any) {
        if (row != start.row && !text->empty()) text->push_back('\n');
        if (InCharacters(view, shown.length)) {
          AppendTranslated(view, shown.text + from, to - from, text);
        } else {
          AppendHexDigits(shown.text, shown.length, (from - HexLayoutOf(shown.length).digits) / 3,
                          (to + 1 - HexLayoutOf(shown.length).digits) / 3, text);
        }
      }
    } else if (any) {
      AppendTranslated(view, shown.text + from, to - from, text);
      if (lineEnd) text->push_back('\n');
    }
    if (text->size() > limit) {
      text->clear();
      return FALSE;
    }
  }
  return TRUE;
}

void PaintSelection(HPS hps, const View& view) {
  if (SelectionEmpty(view.selection) || view.cell.lineHeight <= 0) return;
  const ViewSettings& settings = view.settings;
  const Viewport& viewport = view.viewport;
  TextPoint start, end;
  Ordered(view.selection, &start, &end);
  const RowNumber visible = static_cast<RowNumber>(VisibleRows(view)) + 1;
  const RowNumber first = std::max(start.row, viewport.topRow);
  const RowNumber last = std::min<RowNumber>({end.row, viewport.topRow + visible, RowCount(view) - 1});
  if (RowCount(view) == 0 || first > last) return;
  if (settings.fontInUse) {
    RealizeFont(hps, &settings.fontAttrs);
    if (settings.pointSize != 0) SetCharBoxForPointSize(hps, settings.pointSize, settings.pointSize);
  }
  const USHORT savedCp = GpiQueryCp(hps);
  GpiSetCp(hps, settings.codePage);
  GpiSetColor(hps, SYSCLR_HILITEFOREGROUND);
  GpiSetBackColor(hps, SYSCLR_HILITEBACKGROUND);
  GpiSetBackMix(hps, BM_OVERPAINT);
  const LONG lineHeight = view.cell.lineHeight, cellWidth = std::max<LONG>(view.cell.cellWidth, 1);
  const LONG margin = MarginPixels(view);
  ShownRow shown;
  for (RowNumber row = first; row <= last; ++row) {
    FetchShownRow(view, row, &shown);
    ULONG from = 0, to = 0;
    BOOL lineEnd = FALSE;
    if (!SelectedSpan(view, row, shown.text, shown.length, &from, &to, &lineEnd)) continue;
    // A selected line end shows as one highlighted blank after the row's last character.
    if (lineEnd) shown.text[to++] = ' ';
    // Columns scrolled in under the line numbers stay hidden.
    if (margin > 0) from = std::max<ULONG>(from, static_cast<ULONG>((viewport.leftOffset + cellWidth - 1) / cellWidth));
    if (from >= to) continue;
    const POINTL at{margin + static_cast<LONG>(from) * cellWidth - viewport.leftOffset,
                    viewport.clientHeight - static_cast<LONG>(row - viewport.topRow + 1) * lineHeight};
    GpiCharStringAt(hps, &at, static_cast<LONG>(to - from), shown.text + from);
  }
  GpiSetCp(hps, savedCp);
  if (settings.fontInUse) ReleaseFont(hps);
}

MRESULT OnButton1(HWND hwnd, View& view, ULONG msg, MPARAM mp1, MPARAM mp2) {
  Selection& selection = view.selection;
  const LONG x = static_cast<SHORT>(SHORT1FROMMP(mp1));
  const LONG y = static_cast<SHORT>(SHORT2FROMMP(mp1));
  const USHORT flags = SHORT2FROMMP(mp2);
  switch (msg) {
    case WM_BUTTON1DOWN:
      if (RowCount(view) == 0) break;
      if (IsThirdClick(hwnd, x, y)) {
        lastDoubleClick.valid = false;
        SelectLine(view, PointAt(view, x, y, TRUE).row);
        PublishSelection(view);
      } else if ((flags & KC_SHIFT) && selection.shown) {
        selection.caret = PointAt(view, x, y, FALSE);
        selection.dragging = TRUE;
      } else {
        const TextPoint at = PointAt(view, x, y, FALSE);
        selection = {TRUE, at, at, TRUE};
      }
      WinInvalidateRect(hwnd, nullptr, FALSE);
      break;
    case WM_BUTTON1DBLCLK:
      if (RowCount(view) == 0) break;
      SelectWord(view, PointAt(view, x, y, TRUE));
      lastDoubleClick = {WinQueryMsgTime(WinQueryAnchorBlock(hwnd)), x, y, true};
      PublishSelection(view);
      WinInvalidateRect(hwnd, nullptr, FALSE);
      break;
    case WM_MOUSEMOVE: {
      if (!selection.dragging) break;
      // Dragging past the top or the bottom edge scrolls a row at each move.
      if (y < 0) WinSendMsg(hwnd, WM_VSCROLL, MPVOID, MPFROM2SHORT(0, SB_LINEDOWN));
      if (y >= view.viewport.clientHeight) WinSendMsg(hwnd, WM_VSCROLL, MPVOID, MPFROM2SHORT(0, SB_LINEUP));
      const TextPoint at = PointAt(view, x, y, FALSE);
      if (at != selection.caret) {
        selection.caret = at;
        WinInvalidateRect(hwnd, nullptr, FALSE);
      }
      break;
    }
    case WM_BUTTON1UP:
      if (!selection.dragging) break;
      selection.dragging = FALSE;
      PublishSelection(view);
      break;
    default:
      break;
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

BOOL OnSelectionKey(HWND hwnd, View& view, USHORT flags, USHORT key) {
  if (!(flags & KC_SHIFT) || !(flags & KC_VIRTUALKEY) || (flags & (KC_CTRL | KC_ALT))) return FALSE;
  if (key < VK_PAGEUP || key > VK_DOWN) return FALSE;
  if (flags & KC_KEYUP) {
    PublishSelection(view);
    return TRUE;
  }
  if (RowCount(view) == 0) return TRUE;
  Selection& selection = view.selection;
  if (!selection.shown) {
    const TextPoint top{view.viewport.topRow, 0};
    selection = {TRUE, top, top, FALSE};
  }
  TextPoint& caret = selection.caret;
  const RowNumber lastRow = RowCount(view) - 1;
  const RowNumber page = static_cast<RowNumber>(std::max<LONG>(VisibleRows(view), 1));
  ShownRow shown;
  // A caret past the last row (Select All) moves from the end of the last row.
  if (caret.row > lastRow) {
    FetchShownRow(view, lastRow, &shown);
    caret = {lastRow, shown.length};
  }
  FetchShownRow(view, caret.row, &shown);
  switch (key) {
    case VK_LEFT:
      caret.column = std::min(caret.column, shown.length);
      if (caret.column > 0) {
        --caret.column;
      } else if (caret.row > 0) {
        --caret.row;
        FetchShownRow(view, caret.row, &shown);
        caret.column = shown.length;
      }
      break;
    case VK_RIGHT:
      if (caret.column < shown.length) {
        ++caret.column;
      } else if (caret.row < lastRow) {
        ++caret.row;
        caret.column = 0;
      }
      break;
    case VK_UP:
    case VK_PAGEUP:
      caret.row -= std::min(caret.row, key == VK_UP ? RowNumber{1} : page);
      break;
    case VK_DOWN:
    case VK_PAGEDOWN:
      caret.row = std::min<RowNumber>(lastRow, caret.row + (key == VK_DOWN ? RowNumber{1} : page));
      break;
    case VK_HOME:
      caret.column = 0;
      break;
    case VK_END:
      caret.column = shown.length;
      break;
    default:
      break;
  }
  BringCaretIntoView(view);
  WinInvalidateRect(hwnd, nullptr, FALSE);
  return TRUE;
}

void ClearSelection(View& view) { view.selection = Selection{}; }

void SelectAllCommand(HWND hwnd, View& view) {
  if (RowCount(view) == 0 && view.extent.loadFinished) return;
  // While the file loads, the end is wherever loading ends.
  view.selection = {TRUE, {0, 0}, {view.extent.loadFinished ? RowCount(view) : kLastRow, 0}, FALSE};
  WinInvalidateRect(hwnd, nullptr, FALSE);
}

void CopyCommand(HWND hwnd, View& view) {
  if (SelectionEmpty(view.selection)) {
    WinAlarm(HWND_DESKTOP, WA_WARNING);
    return;
  }
  TextPoint start, end;
  Ordered(view.selection, &start, &end);
  // A selection to the end of a file still loading takes the rows to its end.
  if (end.row >= RowCount(view) && !view.extent.loadFinished && !view.extent.stream) {
    Extent& extent = view.extent;
    const RowSet& rows = *view.rows;
    if (!WaitForDocument(hwnd, [&rows, &extent] {
          QueryViewExtent(rows, extent);
          return extent.loadFinished != 0;
        }))
      return;
  }
  // A whole document larger than the limit is refused before anything is read.
  const BOOL whole = start == TextPoint{} && end.row >= RowCount(view);
  std::string text;
  ShowWaitPointer(TRUE);
  const BOOL copied = (whole && view.rows->Source().QuerySize() > COPY_LIMIT) ? FALSE : SelectedText(view, &text);
  ShowWaitPointer(FALSE);
  if (copied && text.empty()) {
    WinAlarm(HWND_DESKTOP, WA_WARNING);
    return;
  }
  if (!copied) {
    char message[200], title[64];
    char format[160];
    LoadStringById(IDS_COPYTOOLARGE, format, sizeof format);
    std::snprintf(message, sizeof message, format, static_cast<unsigned>(COPY_LIMIT >> 20));
    LoadStringById(IDS_COPYTITLE, title, sizeof title);
    WinMessageBox(HWND_DESKTOP, hwnd, message, title, 0, MB_OK | MB_WARNING);
    return;
  }
  WinSetClipbrdText(NULLHANDLE, CLIPBRD_CLIPBOARD, text.data(), static_cast<ULONG>(text.size()));
  WinSetClipbrdText(NULLHANDLE, CLIPBRD_SELECTION, text.data(), static_cast<ULONG>(text.size()));
}
