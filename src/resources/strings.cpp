// The program's strings, and the window helpers its dialogs and commands share.
#include <iterator>
#include <string>
#include <utility>

#include "resources/resources.h"

// Every string stays empty until LoadStrings points it at its loaded copy, so reading one before
// that yields an empty text rather than a null.
const char* productTitle = "";
const char* titleFormat = "";
const char* openDialogTitle = "";
const char* searchResultCaption = "";
const char* notFoundText = "";
const char* profileErrorText = "";
const char* standardInputName = "";
const char* recordDamageFormat = "";
const char* titleFixedFormat = "";
const char* titleVariable = "";
const char* titleUtf16Format = "";
const char* titleUtf16BomFormat = "";

namespace {
// Buffer size for one string, terminator included. A longer entry arrives cut to fit.
constexpr LONG kLongestString = 256;
}

void LoadStrings() {
  // The order must match ids IDS_PRODUCTTITLE to IDS_STANDARDINPUT (1 to 7), because the loop
  // below takes each next id by incrementing.
  const char** targets[] = {&productTitle, &titleFormat,      &openDialogTitle,  &searchResultCaption,
                            &notFoundText, &profileErrorText, &standardInputName};
  // Held for the whole run; loading again (a new main window) replaces them.
  static std::string held[std::size(targets)];
  ULONG id = IDS_PRODUCTTITLE;
  for (size_t i = 0; i < std::size(targets); ++i) {
    char text[kLongestString];
    LoadStringById(static_cast<USHORT>(id++), text, sizeof text);
    held[i] = text;
    *targets[i] = held[i].c_str();
  }
  // These ids are not consecutive (60 to 64), so each target carries its own id.
  const std::pair<const char**, ULONG> records[] = {{&recordDamageFormat, IDS_RECORDDAMAGE},
                                                    {&titleFixedFormat, IDS_TITLEFIXED},
                                                    {&titleVariable, IDS_TITLEVARIABLE},
                                                    {&titleUtf16Format, IDS_TITLEUTF16},
                                                    {&titleUtf16BomFormat, IDS_TITLEUTF16BOM}};
  // Static for the same reason as `held`: the pointers stay valid after this function returns.
  static std::string heldRecords[std::size(records)];
  for (size_t i = 0; i < std::size(records); ++i) {
    char text[kLongestString];
    LoadStringById(static_cast<USHORT>(records[i].second), text, sizeof text);
    heldRecords[i] = text;
    *records[i].first = heldRecords[i].c_str();
  }
}

LONG LoadStringById(USHORT id, char* buffer, LONG maxLength) {
  // The platform keeps one string table for the process; no anchor block is needed to read it.
  return WinLoadString(NULLHANDLE, NULLHANDLE, id, maxLength, buffer);
}

// Worked example: "12a3" stops the first scan at index 2. The compaction then gives "123", with
// one beep and one write back to the field. A field of 128 characters or more is read only as far
// as the buffer allows.
void KeepDigitsOnly(HWND hwndDialog, USHORT field) {
  constexpr LONG kFieldSize = 128;
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  char text[kFieldSize];
  const ULONG length = WinQueryDlgItemText(hwndDialog, field, kFieldSize, text);
  ULONG write = 0;
  while (write < length && digit(text[write])) ++write;
  // Already all digits, which includes an empty field: no beep, no write. This is also how the
  // change caused by the write-back ends.
  if (write == length) return;
  // `write` never passes `read`, so compacting in place overwrites only characters already
  // examined.
  for (ULONG read = write; read < length; ++read)
    if (digit(text[read])) text[write++] = text[read];
  text[write] = '\0';
  WinAlarm(HWND_DESKTOP, WA_WARNING);
  WinSetDlgItemText(hwndDialog, field, text);
}

MRESULT EndOnOkOrCancel(HWND hwndDialog, ULONG msg, MPARAM mp1, MPARAM mp2, const std::function<bool(HWND)>& accept) {
  const bool command = msg == WM_COMMAND;
  if (command && SHORT1FROMMP(mp1) == DID_OK) {
    // Returning 0 whether or not the value is accepted keeps DID_OK away from WinDefDlgProc. A
    // refusal therefore leaves the dialog open.
    if (accept(hwndDialog)) WinDismissDlg(hwndDialog, TRUE);
    return 0;
  }
  if ((command && SHORT1FROMMP(mp1) == DID_CANCEL) || msg == WM_CLOSE) {
    WinDismissDlg(hwndDialog, FALSE);
    return 0;
  }
  return WinDefDlgProc(hwndDialog, msg, mp1, mp2);
}

void CenterDialog(HWND hwndDialog) {
  SWP owner{}, dialog{};
  WinQueryWindowPos(WinQueryWindow(hwndDialog, QW_OWNER), &owner);
  WinQueryWindowPos(hwndDialog, &dialog);
  // The dialog only moves up and right, by half the difference. An owner of 600x400 and a dialog
  // of 200x100 give x += 200 and y += 150. A dialog wider or taller than its owner keeps that
  // coordinate.
  if (owner.cx > dialog.cx) dialog.x += (owner.cx - dialog.cx) / 2;
  if (owner.cy > dialog.cy) dialog.y += (owner.cy - dialog.cy) / 2;
  WinSetWindowPos(hwndDialog, dialog.hwndInsertBehind, dialog.x, dialog.y, dialog.cx, dialog.cy, dialog.fl);
}

void ShowWaitPointer(BOOL wait) {
  WinSetPointer(HWND_DESKTOP, WinQuerySysPointer(HWND_DESKTOP, wait ? SPTR_WAIT : SPTR_ARROW, FALSE));
}

void SetMenuItemAttr(HWND hwndMenu, USHORT id, USHORT mask, USHORT value) {
  // TRUE in the first parameter makes the menu search its submenus for `id` as well.
  WinSendMsg(hwndMenu, MM_SETITEMATTR, MPFROM2SHORT(id, TRUE), MPFROM2SHORT(mask, value));
}

void SetConditionalCascade(HWND hwndMenu, USHORT submenuId, USHORT defaultId) {
  MENUITEM item{};
  // FALSE searches only the direct items of `hwndMenu`, so `submenuId` must be one of them. If it
  // is not found, nothing changes.
  if (!WinSendMsg(hwndMenu, MM_QUERYITEM, MPFROM2SHORT(submenuId, FALSE), MPFROMP(&item))) return;
  ULONG style = WinQueryWindowULong(item.hwndSubMenu, QWL_STYLE);
  WinSetWindowULong(item.hwndSubMenu, QWL_STYLE, style | MS_CONDITIONALCASCADE);
  WinSendMsg(item.hwndSubMenu, MM_SETDEFAULTITEMID, MPFROMSHORT(defaultId), MPVOID);
}
