#include "appearance/colordialog.h"

#include "resources/resources.h"

namespace {

// What the open dialog edits (it is modal: one at a time), from its creation data.

// Fills a list with every colour name in alphabetical order, each item pointing at its entry, and
// selects the entry of `current`. A colour that no entry has (a record changed outside the
// program) leaves the list without a selection.
void FillColorList(HWND hwnd, USHORT id, LONG current) {
  WinSendDlgItemMsg(hwnd, id, LM_DELETEALL, MPVOID, MPVOID);
  const ColorEntry* currentEntry = nullptr;
  for (const ColorEntry& entry : ColorTable) {
    if (entry.color == current) currentEntry = &entry;
    MRESULT at = WinSendDlgItemMsg(hwnd, id, LM_INSERTITEM, MPFROMSHORT(static_cast<USHORT>(LIT_SORTASCENDING)),
                                   MPFROMP(entry.name));
    WinSendDlgItemMsg(hwnd, id, LM_SETITEMHANDLE, MPFROMSHORT(SHORT1FROMMR(at)), MPFROMP(&entry));
  }
  if (currentEntry == nullptr) return;
  MRESULT found =
      WinSendDlgItemMsg(hwnd, id, LM_SEARCHSTRING, MPFROM2SHORT(LSS_CASESENSITIVE, static_cast<USHORT>(LIT_FIRST)),
                        MPFROMP(currentEntry->name));
  WinSendDlgItemMsg(hwnd, id, LM_SELECTITEM, MPFROMSHORT(SHORT1FROMMR(found)), MPFROMLONG(TRUE));
}

// The colour of the list's selected entry; `color` stays when nothing is selected.
void TakeSelectedColor(HWND hwnd, USHORT id, LONG* color) {
  SHORT selected = static_cast<SHORT>(SHORT1FROMMR(
      WinSendDlgItemMsg(hwnd, id, LM_QUERYSELECTION, MPFROMSHORT(static_cast<USHORT>(LIT_FIRST)), MPVOID)));
  if (selected < 0) return;
  MRESULT handle = WinSendDlgItemMsg(hwnd, id, LM_QUERYITEMHANDLE, MPFROMSHORT(static_cast<USHORT>(selected)), MPVOID);
  // Only a handle that points at a table entry is taken.
  for (const ColorEntry& entry : ColorTable)
    if (handle == &entry) *color = entry.color;
}

}  // namespace

MRESULT ColrDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_INITDLG:
      KeepDialogData(hwnd, mp2);
      FillColorList(hwnd, IDC_FOREGROUND, DialogData<ViewSettings>(hwnd).foreColor);
      FillColorList(hwnd, IDC_BACKGROUND, DialogData<ViewSettings>(hwnd).backColor);
      CenterDialog(hwnd);
      return 0;
    default:
      return EndOnOkOrCancel(hwnd, msg, mp1, mp2, [](HWND dialog) {
        ViewSettings& edited = DialogData<ViewSettings>(dialog);
        TakeSelectedColor(dialog, IDC_FOREGROUND, &edited.foreColor);
        TakeSelectedColor(dialog, IDC_BACKGROUND, &edited.backColor);
        return true;
      });
  }
}

void ChooseViewColors(HWND hwnd, ViewSettings& settings) {
  // A dialog that could not be made answers DID_ERROR, which must not count as Set.
  if (WinDlgBox(HWND_DESKTOP, hwnd, ColrDlgProc, NULLHANDLE, IDD_COLORS, &settings) == TRUE)
    WinInvalidateRect(hwnd, nullptr, FALSE);
}
