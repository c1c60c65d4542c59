// The pick dialog. While it is open, item i of its list stands for entry i of the history, so every
// change below is made to both together.
#include "profile/pick.h"

#include "history.h"
#include "open/drop.h"
#include "resources/resources.h"

namespace {

// One pick dialog at a time; both are set anew whenever it opens.
ULONG dialogHexMode = 0;
PFNWP previousListProc = nullptr;

void InitPickDialog(HWND hwnd, MPARAM mp2) {
  WinSendDlgItemMsg(hwnd, IDC_PICKLIST, LM_DELETEALL, MPVOID, MPVOID);
  const auto* hexMode = static_cast<const ULONG*>(PVOIDFROMMP(mp2));
  dialogHexMode = hexMode != nullptr ? *hexMode : 0;
  for (const HistoryEntry& entry : ProcessHistory())
    WinSendDlgItemMsg(hwnd, IDC_PICKLIST, LM_INSERTITEM, MPFROMSHORT(static_cast<USHORT>(LIT_END)),
                      MPFROMP(entry.path.c_str()));
  WinSendDlgItemMsg(hwnd, IDC_PICKLIST, LM_SELECTITEM, MPFROMSHORT(0), MPFROMLONG(TRUE));
  previousListProc = WinSubclassWindow(WinWindowFromID(hwnd, IDC_PICKLIST), ListSubclassProc);
  CenterDialog(hwnd);
}

// The selected position; LIT_NONE when nothing is selected.
SHORT SelectedPosition(HWND hwnd) {
  return static_cast<SHORT>(SHORT1FROMMR(
      WinSendDlgItemMsg(hwnd, IDC_PICKLIST, LM_QUERYSELECTION, MPFROMSHORT(static_cast<USHORT>(LIT_FIRST)), MPVOID)));
}

// OK and Delete without a selection do nothing: there is no entry to move or remove.
void ChooseSelected(HWND hwnd) {
  const SHORT position = SelectedPosition(hwnd);
  if (position < 0) return;
  MoveHistoryEntryToFront(position);
  WinDismissDlg(hwnd, TRUE);
}

void DeleteSelected(HWND hwnd) {
  const SHORT position = SelectedPosition(hwnd);
  if (position < 0) return;
  MoveHistoryEntryToFront(position);
  DropHistoryHead();
  if (!HasHistory()) {
    WinDismissDlg(hwnd, FALSE);
    return;
  }
  WinSendDlgItemMsg(hwnd, IDC_PICKLIST, LM_DELETEITEM, MPFROMSHORT(static_cast<USHORT>(position)), MPVOID);
  WinSendDlgItemMsg(hwnd, IDC_PICKLIST, LM_SETTOPINDEX, MPFROMSHORT(0), MPVOID);
  WinSendDlgItemMsg(hwnd, IDC_PICKLIST, LM_SELECTITEM, MPFROMSHORT(0), MPFROMLONG(TRUE));
}

// A file dropped on the list joins the history at the front, and the list with it.
void AddDroppedFile(HWND hwnd, const char* path) {
  if (path == nullptr || !PushHistory(path, 0, 0, dialogHexMode)) return;
  WinSendDlgItemMsg(hwnd, IDC_PICKLIST, LM_INSERTITEM, MPFROMSHORT(0), MPFROMP(path));
}

MRESULT OnPickCommand(HWND hwnd, MPARAM mp1, MPARAM mp2) {
  switch (SHORT1FROMMP(mp1)) {
    case DID_OK:
      ChooseSelected(hwnd);
      return 0;
    case IDC_PICKDELETE:
      DeleteSelected(hwnd);
      return 0;
    case DID_CANCEL:
      WinDismissDlg(hwnd, FALSE);
      return 0;
    default:
      return WinDefDlgProc(hwnd, WM_COMMAND, mp1, mp2);
  }
}

}  // namespace

MRESULT PickDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_INITDLG:
      InitPickDialog(hwnd, mp2);
      return MRFROMLONG(FALSE);
    case WM_CONTROL:
      // A double click on an item, or Enter in the list, is the OK button.
      if (SHORT1FROMMP(mp1) == IDC_PICKLIST && SHORT2FROMMP(mp1) == LN_ENTER)
        return WinSendMsg(hwnd, WM_COMMAND, MPFROMSHORT(DID_OK), MPVOID);
      return WinDefDlgProc(hwnd, msg, mp1, mp2);
    case WM_COMMAND:
      return OnPickCommand(hwnd, mp1, mp2);
    case WM_CLOSE:
      WinDismissDlg(hwnd, FALSE);
      return 0;
    case UM_OPENFILE:
      AddDroppedFile(hwnd, static_cast<const char*>(PVOIDFROMMP(mp1)));
      return 0;
    case UM_OPENDIR:
      return 0;
    default:
      return WinDefDlgProc(hwnd, msg, mp1, mp2);
  }
}

MRESULT ListSubclassProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case DM_DRAGLEAVE:
      return 0;
    case DM_DRAGOVER:
      return DragOverFiles(static_cast<PDRAGINFO>(PVOIDFROMMP(mp1)), TRUE);
    case DM_DROP:
      return DropFiles(WinQueryWindow(hwnd, QW_PARENT), static_cast<PDRAGINFO>(PVOIDFROMMP(mp1)));
    default:
      return previousListProc != nullptr ? previousListProc(hwnd, msg, mp1, mp2)
                                         : WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}
