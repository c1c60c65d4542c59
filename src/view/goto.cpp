#include "view/goto.h"

#include <cstdio>
#include <cstring>
#include <iterator>
#include <limits>

#include "document.h"
#include "resources/resources.h"

namespace {

constexpr LONG kInputSize = 64;

const DLGTEMPLATEITEM kGotoDialog[] = {
    {WC_FRAME, "Go to", FS_DLGBORDER, FCF_TITLEBAR | FCF_SYSMENU, 0, 0, 230, 62, IDD_GOTO, nullptr},
    {WC_STATIC, "", SS_TEXT | DT_LEFT | DT_VCENTER | WS_VISIBLE, 0, 8, 44, 70, 8, IDC_GOTOPROMPT, nullptr},
    {WC_ENTRYFIELD, "", ES_MARGIN | ES_AUTOSCROLL | WS_TABSTOP | WS_GROUP | WS_VISIBLE, 0, 82, 44, 138, 8,
     IDC_GOTOVALUE, nullptr},
    {WC_STATIC, "", SS_TEXT | DT_LEFT | DT_VCENTER | WS_VISIBLE, 0, 8, 28, 214, 8, IDC_GOTOMESSAGE, nullptr},
    {WC_BUTTON, "Go", BS_PUSHBUTTON | BS_DEFAULT | WS_TABSTOP | WS_GROUP | WS_VISIBLE, 0, 50, 8, 48, 13, DID_OK,
     nullptr},
    {WC_BUTTON, "Cancel", BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0, 132, 8, 48, 13, DID_CANCEL, nullptr},
};

const RESOURCE kViewDialogs[] = {
    {RT_DIALOG, IDD_GOTO, kGotoDialog, static_cast<ULONG>(std::size(kGotoDialog))},
};

std::string Loaded(USHORT id) {
  char text[256];
  LoadStringById(id, text, sizeof text);
  return text;
}

GotoAnswer Refused(USHORT id) { return {FALSE, 0, Loaded(id)}; }

int DigitValue(char c, int base) {
  if (c >= '0' && c <= '9') return c - '0';
  if (base == 16 && c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (base == 16 && c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The digits from `from` to `to` in `base`; FALSE for no digits or another character. A value beyond
// 64 bits saturates: it is past the end of any file.
BOOL ReadNumber(const char* from, const char* to, int base, std::uint64_t* value) {
  if (from == to) return FALSE;
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
  std::uint64_t v = 0;
  for (const char* p = from; p < to; ++p) {
    const int d = DigitValue(*p, base);
    if (d < 0) return FALSE;
    v = v > (kMax - static_cast<std::uint64_t>(d)) / static_cast<std::uint64_t>(base) ? kMax : v * base + d;
  }
  *value = v;
  return TRUE;
}

// What the dialog works on, from its creation data, kept in its window words: the view, and the
// row it found.
struct GotoWork {
  View& view;
  RowNumber chosenRow = 0;
};

// Text mode: a line beyond the rows the loader has found so far may still come; wait for it, or for
// the end of loading, before the number is judged.
void AwaitLine(HWND dialog, View& view, RowNumber row) {
  Extent& extent = view.extent;
  const RowSet& rows = *view.rows;
  QueryViewExtent(rows, extent);
  if (view.settings.hexMode || extent.loadFinished || extent.stream || row < extent.rowCount) return;
  WaitForDocument(WinQueryWindow(dialog, QW_OWNER), [&rows, &extent, row] {
    QueryViewExtent(rows, extent);
    return extent.loadFinished || row < extent.rowCount;
  });
}

// The row typed, when it is one of the document's; any other is told in the dialog.
bool TakeInput(HWND dialog) {
  char text[kInputSize] = {};
  WinQueryDlgItemText(dialog, IDC_GOTOVALUE, sizeof text, text);
  GotoWork& work = DialogData<GotoWork>(dialog);
  View& view = work.view;
  const BOOL hex = view.settings.hexMode ? TRUE : FALSE;
  // Judged once for its form against no end, then, after any wait, against the document's.
  GotoAnswer answer =
      ParseGotoInput(text, hex, std::numeric_limits<RowNumber>::max(), std::numeric_limits<std::uint64_t>::max());
  if (answer.valid) {
    AwaitLine(dialog, view, answer.row);
    QueryViewExtent(*view.rows, view.extent);
    answer = ParseGotoInput(text, hex, view.extent.rowCount, view.rows->Source().QuerySize());
  }
  if (!answer.valid) {
    WinSetDlgItemText(dialog, IDC_GOTOMESSAGE, answer.message.c_str());
    WinAlarm(HWND_DESKTOP, WA_WARNING);
    WinSetFocus(HWND_DESKTOP, WinWindowFromID(dialog, IDC_GOTOVALUE));
    return false;
  }
  work.chosenRow = answer.row;
  return true;
}

}  // namespace

GotoAnswer ParseGotoInput(const char* text, BOOL hexMode, RowNumber rows, std::uint64_t size) {
  const char* from = text;
  const char* to = text + std::strlen(text);
  while (from < to && (*from == ' ' || *from == '\t')) ++from;
  while (to > from && (to[-1] == ' ' || to[-1] == '\t')) --to;
  if (from == to) return Refused(IDS_GOTOEMPTY);
  std::uint64_t value = 0;
  char past[160];
  if (!hexMode) {
    if (!ReadNumber(from, to, 10, &value)) return Refused(IDS_GOTONOTLINE);
    if (value == 0) return Refused(IDS_GOTOLINEZERO);
    if (rows == 0) return Refused(IDS_GOTOEMPTYFILE);
    if (value > rows) {
      std::snprintf(past, sizeof past, Loaded(IDS_GOTOLINEPAST).c_str(), static_cast<unsigned long long>(rows));
      return {FALSE, 0, past};
    }
    return {TRUE, value - 1, {}};
  }
  const bool prefixed = to - from >= 2 && from[0] == '0' && (from[1] == 'x' || from[1] == 'X');
  if (!ReadNumber(prefixed ? from + 2 : from, to, prefixed ? 16 : 10, &value)) return Refused(IDS_GOTONOTOFFSET);
  if (size == 0) return Refused(IDS_GOTOEMPTYFILE);
  if (value >= size) {
    std::snprintf(past, sizeof past, Loaded(IDS_GOTOOFFSETPAST).c_str(), static_cast<unsigned long long>(size - 1),
                  static_cast<unsigned long long>(size - 1));
    return {FALSE, 0, past};
  }
  return {TRUE, value / 16, {}};
}

MRESULT GotoDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_INITDLG: {
      KeepDialogData(hwnd, mp2);
      const BOOL hex = DialogData<GotoWork>(hwnd).view.settings.hexMode ? TRUE : FALSE;
      WinSetWindowText(hwnd, Loaded(hex ? IDS_GOTOOFFSETTITLE : IDS_GOTOLINETITLE).c_str());
      WinSetDlgItemText(hwnd, IDC_GOTOPROMPT, Loaded(hex ? IDS_GOTOOFFSETPROMPT : IDS_GOTOLINEPROMPT).c_str());
      CenterDialog(hwnd);
      return 0;
    }
    default:
      return EndOnOkOrCancel(hwnd, msg, mp1, mp2, TakeInput);
  }
}

void RegisterViewDialogs() {
  WinRegisterResources(NULLHANDLE, kViewDialogs, static_cast<ULONG>(std::size(kViewDialogs)));
}

void GoToCommand(HWND hwnd, View& view) {
  // A dialog that could not be made answers DID_ERROR, which must not count as Go.
  GotoWork work{view};
  if (WinDlgBox(HWND_DESKTOP, hwnd, GotoDlgProc, NULLHANDLE, IDD_GOTO, &work) != TRUE) return;
  view.viewport.topRow = work.chosenRow;
  view.viewport.leftOffset = 0;
  // Near the end the row cannot stand at the top; the range then keeps the last page in view.
  SyncScrollBars(view);
  WinInvalidateRect(hwnd, nullptr, FALSE);
}
