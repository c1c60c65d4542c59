// The window's side of searching: the two commands, centring the hit, and the "Search Result" dialog.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "resources/resources.h"
#include "search/needle.h"
#include "search/search.h"
#include "view/paint.h"

namespace {

// Rows and columns are shown counting from 1, whole.
void SetNumber(HWND hwnd, USHORT id, std::uint64_t value) {
  WinSetDlgItemText(hwnd, id, std::to_string(value + 1).c_str());
}

// The hit's place in the row for centring it: a UTF-16 row's places are its units, not its bytes.
std::uint64_t ShownColumn(const Search& search) {
  return search.needle.utf16 ? ByteOffset{search.result.foundColumn / 2} : search.result.foundColumn;
}

// Characters in `length` bytes of a row in `page`: a UTF-8 character one (its continuation bytes
// are not counted), a UTF-16 character one, a pair of units too; a byte of any other page one.
std::uint64_t CharactersIn(const char* bytes, size_t length, const CodePage& page) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes);
  std::uint64_t count = 0;
  if (page.IsUtf16()) {
    const size_t high = page.Family() == CodePageFamily::utf16be ? 0 : 1;
    for (size_t at = 0; at + 1 < length; ++count) {
      const bool lead = (p[at + high] & 0xFC) == 0xD8;
      at += lead && at + 3 < length && (p[at + 2 + high] & 0xFC) == 0xDC ? 4 : 2;
    }
    return count;
  }
  if (!page.IsUtf8()) return length;
  for (size_t at = 0; at < length; ++at) count += (p[at] & 0xC0) != 0x80 ? 1 : 0;
  return count;
}

// The hit's column as the row shows it, counted from 0: characters, TABs widened as the view widens
// them (a UTF-16 row's are drawn as they are). Past the cut of a long row, the line's characters
// are counted on, one each.
std::uint64_t CharacterColumn(const Search& search, const ViewSettings& settings) {
  const RowSet& rows = search.Rows();
  const CodePage& page = CodePageOf(settings.codePage);
  const ByteOffset place = search.result.foundColumn;
  char row[ROW_BUFFER_SIZE];
  ULONG length = 0;
  if (rows.GetDisplayLine(rows.RowOf(search.result.foundRow), row, sizeof row, &length) != DOCUMENT_OK)
    return ShownColumn(search);
  const auto shown = static_cast<USHORT>(std::min<ULONG>(length, ROW_BUFFER_SIZE));
  const auto inRow = static_cast<USHORT>(std::min<ByteOffset>(place, ByteOffset{shown}));
  const USHORT tabWidth = page.IsUtf16() ? 0 : settings.tabWidth;
  std::uint64_t column = ExpandedPlace(row, shown, inRow, tabWidth) - inRow + CharactersIn(row, inRow, page);
  std::vector<char> piece(64 * 1024);
  for (ByteOffset at{inRow}; at < place;) {
    ULONG got = 0;
    BOOL ends = FALSE;
    const auto want = static_cast<ULONG>(std::min<ByteOffset>(place - at, ByteOffset{piece.size()}));
    if (rows.Source().ReadLinePiece(search.result.foundRow, at, piece.data(), want, &got, &ends) != DOCUMENT_OK ||
        got == 0)
      break;
    column += CharactersIn(piece.data(), got, page);
    at += ByteOffset{got};
  }
  return column;
}

// In hex mode: the hit's byte in the file, as a hex row's offset shows it (groups of four digits).
std::string HexOffset(const Search& search) {
  const SearchResult& result = search.result;
  const Document& document = search.Rows().Source();
  const ULONG dump = HexDumpColumn(document);
  ByteOffset byte = result.foundByte;
  if (search.needle.kind != NeedleKind::Bytes) {
    // A text found in the row as shown: the byte whose digits or character it starts on.
    const ByteOffset column = result.foundColumn;
    ByteOffset index{0};
    if (column >= ByteOffset{dump + 50})
      index = std::min<ByteOffset>(column - ByteOffset{dump + 50}, 15);
    else if (column >= ByteOffset{dump})
      index = std::min<ByteOffset>((column - ByteOffset{dump}) / 3, 15);
    byte = ByteOffset{result.foundRow * HEX_ROW_BYTES} + index;
  }
  std::string text;
  for (int group = static_cast<int>((dump - 2) / 5) - 1; group >= 0; --group) {
    char digits[8];
    std::snprintf(digits, sizeof digits, "%04x", static_cast<unsigned>((byte >> (16 * group)) & 0xFFFF));
    text += digits;
    if (group != 0) text += ':';
  }
  return text;
}

constexpr ULONG kCountTimer = 1;
constexpr ULONG kCountTickMs = 100;

// "Hit k of n" once the count is done, "Counting hits ..." meanwhile; nothing when not counted.
// TRUE while it still counts.
BOOL ShowHitCount(HWND hwnd, const Search& search) {
  RowNumber k = 0, n = 0;
  std::string text;
  const HitCountState state = search.QueryHitCount(&k, &n);
  if (state == HitCountState::Counting) text = "Counting hits ...";
  if (state == HitCountState::Known) text = "Hit " + std::to_string(k) + " of " + std::to_string(n);
  WinSetDlgItemText(hwnd, IDC_HITCOUNT, text.c_str());
  return state == HitCountState::Counting ? TRUE : FALSE;
}

// Below the place: that the pass went on at the other end of the file to find it.
void SetNote(HWND hwnd, const Search& search) {
  std::string note;
  if (search.result.wrapped)
    note = search.request.reverse ? "Wrapped past the start of the file" : "Wrapped past the end of the file";
  WinSetDlgItemText(hwnd, IDC_FOUNDNOTE, note.c_str());
}

// Places the result dialog, made at its owner's (the client's) lower-left corner, centred across and with its top
// edge half a row below the client's middle, over the lower part of the centred hit; where that
// would push it below the screen, above the hit instead.
void PlaceResultDialog(HWND hwnd, SHORT rowHeight) {
  SWP client{}, dialog{};
  WinQueryWindowPos(WinQueryWindow(hwnd, QW_OWNER), &client);
  WinQueryWindowPos(hwnd, &dialog);
  if (client.cx > dialog.cx) dialog.x += (client.cx - dialog.cx) / 2;
  const LONG y0 = dialog.y;
  if (client.cy > dialog.cy) dialog.y = y0 + (client.cy - dialog.cy) / 2 - (rowHeight + dialog.cy) / 2;
  if (dialog.y < 0) dialog.y = y0 + rowHeight + (client.cy - dialog.cy) / 2 + dialog.cy / 2;
  WinSetWindowPos(hwnd, dialog.hwndInsertBehind, dialog.x, dialog.y, dialog.cx, dialog.cy, dialog.fl);
}

// Search passes until one ends without a hit or the user stops at a hit.
void RunPasses(HWND hwnd, View& view, Search& search, BOOL findNext) {
  for (;;) {
    if (findNext) search.result.continueSearch = TRUE;
    const PassOutcome outcome = RunSearchPass(hwnd, view, search);
    if (outcome == PassOutcome::NotFound)
      WinMessageBox(HWND_DESKTOP, hwnd, notFoundText, searchResultCaption, 0, MB_OK | MB_INFORMATION);
    if (outcome != PassOutcome::Hit) return;
    // The pass may have waited for rows the window has not counted yet: centre within all of them.
    QueryViewExtent(search.Rows(), view.extent);
    ShowHit(hwnd, view, search);
    search.StartHitCount(search.result.foundRow);
    FoundDialogData data{&search, view.cell.lineHeight, &view.settings};
    if (WinDlgBox(HWND_DESKTOP, hwnd, FoundDlgProc, NULLHANDLE, IDD_FOUND, &data) != TRUE) return;
    search.request.fromTop = FALSE;
  }
}

void InitFoundDialog(HWND hwnd, const FoundDialogData& data) {
  Search& search = *data.search;
  WinSetWindowPtr(hwnd, QWL_USER, &search);
  PlaceResultDialog(hwnd, data.rowHeight);
  SetNumber(hwnd, IDC_FOUNDROW, search.result.foundRow);
  const bool hex = data.settings != nullptr && data.settings->hexMode != 0;
  WinSetDlgItemText(hwnd, IDC_FOUNDCOLUMNLABEL, hex ? "Offset (hex):" : "Column:");
  if (hex)
    WinSetDlgItemText(hwnd, IDC_FOUNDCOLUMN, HexOffset(search).c_str());
  else
    SetNumber(hwnd, IDC_FOUNDCOLUMN,
              data.settings != nullptr ? CharacterColumn(search, *data.settings) : ShownColumn(search));
  SetNote(hwnd, search);
  if (ShowHitCount(hwnd, search)) WinStartTimer(WinQueryAnchorBlock(hwnd), hwnd, kCountTimer, kCountTickMs);
  search.result.continueSearch = FALSE;
}

}  // namespace

MRESULT FoundDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_INITDLG:
      InitFoundDialog(hwnd, *static_cast<const FoundDialogData*>(PVOIDFROMMP(mp2)));
      return MRFROMLONG(FALSE);
    case WM_TIMER:
      if (SHORT1FROMMP(mp1) != kCountTimer) return WinDefDlgProc(hwnd, msg, mp1, mp2);
      if (!ShowHitCount(hwnd, DialogData<Search>(hwnd))) WinStopTimer(WinQueryAnchorBlock(hwnd), hwnd, kCountTimer);
      return 0;
    default:
      // Next: the search goes on from the hit.
      return EndOnOkOrCancel(hwnd, msg, mp1, mp2, [](HWND dialog) {
        DialogData<Search>(dialog).result.continueSearch = TRUE;
        return true;
      });
  }
}

namespace {

// The marks of a row while the hit is shown: the hit itself lit, and every other hit of the same
// needle on the rows painted. `row` is a row of the view's set.
HitMarker MakeMarker(const Needle& needle, RowNumber row, ByteOffset column, ByteOffset length) {
  std::vector<std::pair<size_t, size_t>> hits;  // kept from row to row, to spare the allocations
  return [&needle, row, column, length, hits](RowNumber r, const char* text, size_t textLength, BOOL cut, BOOL every,
                                              std::vector<HitMark>& marks) mutable {
    HitMark lit{};
    const bool here = r == row && column < textLength;
    // An empty hit (an empty text, or an expression that matched nothing) lights one character.
    if (here) lit = {static_cast<size_t>(column), static_cast<size_t>(column + std::max<ByteOffset>(length, 1)), TRUE};
    if (!every) {
      if (here) marks.push_back(lit);
      return;
    }
    hits.clear();
    FindEveryHit(needle, text, textLength, hits, cut != FALSE);
    bool litPlaced = !here;
    for (const auto& [start, end] : hits) {
      if (!litPlaced && lit.start < end) {
        marks.push_back(lit);
        litPlaced = true;
      }
      if (here && start < lit.end && end > lit.start) continue;  // the lit hit covers it
      if (!marks.empty() && start < marks.back().end) continue;
      marks.push_back({start, end, FALSE});
    }
    if (!litPlaced) marks.push_back(lit);
  };
}

// The marks of a hex row for a hit of bytes: the digits and the characters of the hit's bytes in that
// row (a hit may run on into the next rows); with `every`, those of the other hits too, found in the
// row's bytes and as many beyond each end as a hit across it needs.
HitMarker MakeBytesMarker(const RowSet& rows, ByteOffset hit, size_t count, std::string bytes) {
  return [&rows, hit, count, bytes](RowNumber r, const char*, size_t, BOOL, BOOL every, std::vector<HitMark>& marks) {
    const Document& document = rows.Source();
    const ByteOffset first = rows.DocumentRow(r) * HEX_ROW_BYTES, last = first + HEX_ROW_BYTES;
    struct Part {
      size_t from, to;  // byte places in the row, to exclusive
      BOOL lit;
    };
    std::vector<Part> parts;
    auto add = [&](ByteOffset start, BOOL lit) {
      const ByteOffset end = start + count;
      if (end <= first || start >= last) return;
      const size_t from = static_cast<size_t>(std::max(start, first) - first);
      const size_t to = static_cast<size_t>(std::min(end, last) - first);
      if (!parts.empty() && from < parts.back().to) {
        if (lit) parts.back() = {from, to, TRUE};  // the lit hit wins over one it overlaps
        return;
      }
      parts.push_back({from, to, lit});
    };
    if (every) {
      const ByteOffset from = first >= count - 1 ? first - (count - 1) : 0;
      char around[HEX_ROW_BYTES + 2 * SEARCH_TEXT_SIZE];
      ULONG length = 0;
      if (document.ReadBytes(from, around, static_cast<ULONG>(last + count - 1 - from), &length) == DOCUMENT_OK) {
        for (size_t at = 0; at + count <= length;) {
          const char* p = FindTextExact(around + at, length - at, bytes.data(), count);
          if (p == nullptr) break;
          const ByteOffset start = from + static_cast<ByteOffset>(p - around);
          add(start, start == hit);
          at = static_cast<size_t>(p - around) + 1;
        }
      }
    } else {
      add(hit, TRUE);
    }
    const size_t dump = HexDumpColumn(document);
    for (const Part& part : parts) marks.push_back({dump + 3 * part.from, dump + 3 * (part.to - 1) + 2, part.lit});
    for (const Part& part : parts) marks.push_back({dump + 50 + part.from, dump + 50 + part.to, part.lit});
  };
}

}  // namespace

void ShowHit(HWND hwnd, View& view, const Search& search) {
  const SearchResult& result = search.result;
  const Needle& needle = search.needle;
  const RowNumber row = search.Rows().RowOf(result.foundRow);
  CentreOn(view, row, ShownColumn(search));
  view.hit = {TRUE, row,
              needle.kind == NeedleKind::Bytes
                  ? MakeBytesMarker(search.Rows(), result.foundByte, needle.bytes.size(), needle.bytes)
                  : MakeMarker(needle, row, result.foundColumn, result.foundLength)};
  WinInvalidateRect(hwnd, nullptr, FALSE);
}

// The dialogs of a search command are modal, but a command queued before the first of them opened
// (F8 pressed twice) is still dispatched by their loops; it must not start a second search inside
// the first.
void SearchCommand(HWND hwnd, View& view, Search& search) {
  if (search.inProgress_) return;
  search.inProgress_ = true;
  search.request.codePage = &CodePageOf(view.settings.codePage);
  if (WinDlgBox(HWND_DESKTOP, hwnd, SrchDlgProc, NULLHANDLE, IDD_SEARCH, &search) == TRUE)
    RunPasses(hwnd, view, search, FALSE);
  search.inProgress_ = false;
}

void FindPreviousCommand(HWND hwnd, View& view, Search& search) {
  if (search.inProgress_) return;
  search.inProgress_ = true;
  SearchRequest& request = search.request;
  request.fromTop = FALSE;
  // The other direction for this command only; F8 afterwards keeps the one chosen in the dialog.
  const BOOL reverse = request.reverse;
  request.reverse = !reverse;
  RunPasses(hwnd, view, search, TRUE);
  request.reverse = reverse;
  search.inProgress_ = false;
}

void FindNextCommand(HWND hwnd, View& view, Search& search) {
  if (search.inProgress_) return;
  search.inProgress_ = true;
  search.request.fromTop = FALSE;
  RunPasses(hwnd, view, search, TRUE);
  search.inProgress_ = false;
}
