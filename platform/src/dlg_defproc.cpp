// The default dialog procedure (closing, the standard commands, keyboard navigation) and the
// helpers that address a dialog's items by id.
#include <charconv>
#include <cstdio>
#include <cstring>

#include "dlg_internal.h"

namespace {

// A control counts as usable only while it has a widget that is not hidden and is enabled up to
// its top-level window, so a control inside a disabled parent is not usable either.
bool Usable(HWND hwnd) {
  const Window* w = WindowFromHandle(hwnd);
  return w != nullptr && w->widget && !w->widget->isHidden() && w->widget->isEnabledTo(w->widget->window());
}

// Statics and group boxes never take the focus, however they are shown.
bool Focusable(HWND hwnd) {
  const CtlKind k = CtlKindOf(hwnd);
  return k != CtlKind::Static && k != CtlKind::GroupBox && Usable(hwnd);
}

// A dialog's controls come in its own order, skipping handles whose windows are gone; any other
// window gives its children as stored. Tab order and the label-to-control rule for mnemonics both
// follow this order.
std::vector<HWND> ControlsOf(HWND hwndDlg) {
  std::vector<HWND> out;
  if (const DialogExtra* d = DialogFromHandle(hwndDlg)) {
    for (HWND h : d->order)
      if (WindowFromHandle(h) != nullptr) out.push_back(h);
    return out;
  }
  if (const Window* w = WindowFromHandle(hwndDlg)) out = w->children;
  return out;
}

// Climbs from the focused window through its parents, so a focused inner widget resolves to the
// control that holds it. If no control is found, the dialog's last focus is used while that window
// still exists; otherwise there is no focus.
HWND CurrentFocus(HWND hwndDlg) {
  const std::vector<HWND> controls = ControlsOf(hwndDlg);
  for (HWND f = WinQueryFocus(HWND_DESKTOP); f != NULLHANDLE; f = WinQueryWindow(f, QW_PARENT)) {
    if (std::find(controls.begin(), controls.end(), f) != controls.end()) return f;
    if (f == hwndDlg || f == HWND_DESKTOP) break;
  }
  const DialogExtra* d = DialogFromHandle(hwndDlg);
  return d != nullptr && WindowFromHandle(d->lastFocus) != nullptr ? d->lastFocus : NULLHANDLE;
}

// Tabbing into a group of radio buttons lands on the one that is checked.
HWND CheckedRadioOf(HWND hwnd) {
  // Anything but a radio button is returned unchanged; a group with nothing checked keeps the
  // given button.
  if (CtlKindOf(hwnd) != CtlKind::RadioButton) return hwnd;
  for (HWND h : DlgGroupOf(hwnd))
    if (CtlKindOf(h) == CtlKind::RadioButton && Usable(h) && WinSendMsg(h, BM_QUERYCHECK, MPVOID, MPVOID) != nullptr)
      return h;
  return hwnd;
}

void MoveTab(HWND hwndDlg, bool forward) {
  const std::vector<HWND> controls = ControlsOf(hwndDlg);
  if (controls.empty()) return;
  const HWND focus = CurrentFocus(hwndDlg);
  const auto at = std::find(controls.begin(), controls.end(), focus);
  const int n = static_cast<int>(controls.size());
  // Without a focused control, start sits just outside the list so the first step lands on an end:
  // with n = 5, forward from -1 gives index 0, and backward from 5 gives index 4.
  int start = at == controls.end() ? (forward ? -1 : n) : static_cast<int>(at - controls.begin());
  // A control that only takes the focus within its group (a radio button) counts as the group's
  // tab stop.
  if (const Window* f = WindowFromHandle(focus); at != controls.end() && f != nullptr && (f->style & WS_TABSTOP) == 0) {
    const std::vector<HWND> group = DlgGroupOf(focus);
    for (HWND h : group) {
      const Window* c = WindowFromHandle(h);
      if (c != nullptr && (c->style & WS_TABSTOP) != 0) {
        // Going back from a non-stop member starts at the group's tab stop, so Shift+Tab leaves
        // the group instead of landing on that stop. Only the first tab stop found in the group
        // counts.
        if (!forward) start = static_cast<int>(std::find(controls.begin(), controls.end(), h) - controls.begin());
        break;
      }
    }
  }
  // Each control is visited once, ending on start itself. The double modulo keeps backward steps
  // non-negative: with start 0, n 4 and k 1, ((0-1)%4+4)%4 gives 3.
  for (int k = 1; k <= n; ++k) {
    const int i = ((start + (forward ? k : -k)) % n + n) % n;
    const HWND h = controls[static_cast<size_t>(i)];
    const Window* c = WindowFromHandle(h);
    if (c == nullptr || (c->style & WS_TABSTOP) == 0 || !Focusable(h)) continue;
    // When the only tab stop found is the focused control, the focus stays where it is.
    if (h == focus) return;
    DlgSetFocus(hwndDlg, CheckedRadioOf(h));
    return;
  }
}

// Arrow keys cycle the focus through the group with wrap-around. The focused control itself is
// never revisited (k < n), so a group with no other focusable member leaves the focus alone.
void MoveInGroup(HWND hwndDlg, HWND focus, bool forward) {
  const std::vector<HWND> group = DlgGroupOf(focus);
  const auto at = std::find(group.begin(), group.end(), focus);
  if (at == group.end()) return;
  const int n = static_cast<int>(group.size());
  const int start = static_cast<int>(at - group.begin());
  for (int k = 1; k < n; ++k) {
    const HWND h = group[static_cast<size_t>(((start + (forward ? k : -k)) % n + n) % n)];
    if (!Focusable(h)) continue;
    DlgSetFocus(hwndDlg, h);
    // An automatic radio button is clicked on arrival, so its check follows the focus.
    if (const Window* c = WindowFromHandle(h);
        c != nullptr && (c->style & 0xFF) == BS_AUTORADIOBUTTON && CtlKindOf(h) == CtlKind::RadioButton)
      WinSendMsg(h, BM_CLICK, MPVOID, MPVOID);
    return;
  }
}

HWND DefaultButton(HWND hwndDlg) {
  for (HWND h : ControlsOf(hwndDlg)) {
    const Window* c = WindowFromHandle(h);
    // The first usable default push button in control order wins; with none, NULLHANDLE.
    if (c != nullptr && CtlKindOf(h) == CtlKind::PushButton && (c->style & BS_DEFAULT) != 0 && Usable(h)) return h;
  }
  return NULLHANDLE;
}

bool Mnemonic(HWND hwndDlg, char32_t letter) {
  const std::vector<HWND> controls = ControlsOf(hwndDlg);
  for (size_t i = 0; i < controls.size(); ++i) {
    const HWND h = controls[i];
    const Window* c = WindowFromHandle(h);
    // The first control whose mnemonic matches decides. If it is unusable the search ends with
    // false, and later matches are not tried.
    if (c == nullptr || DlgMnemonicOf(c->text) != letter) continue;
    const CtlKind kind = CtlKindOf(h);
    if (kind == CtlKind::Static || kind == CtlKind::GroupBox) {
      // A label's mnemonic goes to the control it labels: the next one that takes the focus.
      for (size_t j = i + 1; j < controls.size(); ++j)
        if (Focusable(controls[j])) {
          DlgSetFocus(hwndDlg, CheckedRadioOf(controls[j]));
          return true;
        }
      return false;
    }
    // Push buttons, check boxes and radio buttons are also clicked; other controls only take the
    // focus.
    if (!Usable(h)) return false;
    DlgSetFocus(hwndDlg, h);
    if (kind == CtlKind::PushButton || kind == CtlKind::CheckBox || kind == CtlKind::RadioButton)
      WinSendMsg(h, BM_CLICK, MPVOID, MPVOID);
    return true;
  }
  return false;
}

// The result tells WinDefDlgProc whether the key was consumed. Key releases are never handled, and
// a zero ch or vk means the message carried none.
bool HandleKey(HWND hwndDlg, MPARAM mp1, MPARAM mp2) {
  const USHORT fs = SHORT1FROMMP(mp1);
  if ((fs & KC_KEYUP) != 0) return false;
  const USHORT ch = (fs & KC_CHAR) != 0 ? SHORT1FROMMP(mp2) : 0;
  const USHORT vk = (fs & KC_VIRTUALKEY) != 0 ? SHORT2FROMMP(mp2) : 0;
  const HWND focus = CurrentFocus(hwndDlg);
  const CtlKind focusKind = CtlKindOf(focus);
  const bool onButton =
      focusKind == CtlKind::PushButton || focusKind == CtlKind::CheckBox || focusKind == CtlKind::RadioButton;
  switch (vk) {
    case VK_TAB:
      MoveTab(hwndDlg, (fs & KC_SHIFT) == 0);
      return true;
    case VK_BACKTAB:
      MoveTab(hwndDlg, false);
      return true;
    case VK_NEWLINE:
    case VK_ENTER: {
      // Enter clicks the focused push button, or else the default button. The key counts as
      // handled even when neither exists.
      const HWND target = focusKind == CtlKind::PushButton ? focus : DefaultButton(hwndDlg);
      if (target != NULLHANDLE) WinSendMsg(target, BM_CLICK, MPVOID, MPVOID);
      return true;
    }
    case VK_ESC:
      // Escape posts DID_CANCEL rather than dismissing, so the dialog's own procedure sees the
      // command before the default one dismisses.
      WinPostMsg(hwndDlg, WM_COMMAND, MPFROMSHORT(DID_CANCEL), MPFROM2SHORT(CMDSRC_OTHER, FALSE));
      return true;
    case VK_UP:
    case VK_LEFT:
    case VK_DOWN:
    case VK_RIGHT:
      // Away from buttons, arrows belong to the focused control and are not consumed.
      if (!onButton) return false;
      MoveInGroup(hwndDlg, focus, vk == VK_DOWN || vk == VK_RIGHT);
      return true;
    default:
      break;
  }
  // Ctrl chords and keys without a character are left unhandled.
  if (ch == 0 || (fs & KC_CTRL) != 0) return false;
  // Alt+letter anywhere; the letter alone where typing it means nothing else (on a button).
  if ((fs & KC_ALT) != 0 || onButton) return Mnemonic(hwndDlg, QChar(ch).toLower().unicode());
  return false;
}

}  // namespace

// A group runs back to the nearest control with WS_GROUP, or to the first control, and up to but
// not including the next WS_GROUP control. With A(G) B C D(G) E, C's group is A B C and D's is D
// E. A control missing from its parent's list is a group of its own; an unknown handle gives an
// empty group.
std::vector<HWND> DlgGroupOf(HWND hwndControl) {
  const Window* w = WindowFromHandle(hwndControl);
  if (w == nullptr) return {};
  const std::vector<HWND> controls = ControlsOf(w->parent);
  const auto at = std::find(controls.begin(), controls.end(), hwndControl);
  if (at == controls.end()) return {hwndControl};
  auto first = at;
  while (first != controls.begin()) {
    const Window* c = WindowFromHandle(*first);
    if (c != nullptr && (c->style & WS_GROUP) != 0) break;
    --first;
  }
  auto last = at + 1;
  while (last != controls.end()) {
    const Window* c = WindowFromHandle(*last);
    if (c != nullptr && (c->style & WS_GROUP) != 0) break;
    ++last;
  }
  return std::vector<HWND>(first, last);
}

// WM_CLOSE becomes a posted DID_CANCEL. DID_OK and DID_CANCEL dismiss with their id as the result;
// other commands are ignored.
MRESULT WinDefDlgProc(HWND hwndDlg, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_INITDLG:
      return MRFROMLONG(FALSE);
    case WM_CLOSE:
      WinPostMsg(hwndDlg, WM_COMMAND, MPFROMSHORT(DID_CANCEL), MPFROM2SHORT(CMDSRC_OTHER, FALSE));
      return nullptr;
    case WM_COMMAND: {
      const USHORT id = SHORT1FROMMP(mp1);
      if (id == DID_OK || id == DID_CANCEL) WinDismissDlg(hwndDlg, id);
      return nullptr;
    }
    case WM_CHAR:
      return MRFROMLONG(HandleKey(hwndDlg, mp1, mp2) ? TRUE : FALSE);
    case WM_CONTROL:
      // Enter in a list the dialog leaves alone does what Enter does elsewhere in it.
      if (SHORT2FROMMP(mp1) == LN_ENTER) {
        const HWND from = WinWindowFromID(hwndDlg, SHORT1FROMMP(mp1));
        // Only an LN_ENTER sent while the list box handles the Enter key presses the default
        // button; one that comes from a double click does not.
        if (CtlKindOf(from) == CtlKind::ListBox && ListBoxEnterIsKey(from))
          if (const HWND button = DefaultButton(hwndDlg)) WinSendMsg(button, BM_CLICK, MPVOID, MPVOID);
      }
      return nullptr;
    default:
      return WinDefWindowProc(hwndDlg, msg, mp1, mp2);
  }
}

MRESULT WinSendDlgItemMsg(HWND hwndDlg, ULONG idItem, ULONG msg, MPARAM mp1, MPARAM mp2) {
  const HWND item = WinWindowFromID(hwndDlg, idItem);
  return item != NULLHANDLE ? WinSendMsg(item, msg, mp1, mp2) : nullptr;
}

ULONG WinQueryDlgItemText(HWND hwndDlg, ULONG idItem, LONG cchBufferMax, PSZ pchBuffer) {
  const HWND item = WinWindowFromID(hwndDlg, idItem);
  // A missing item yields an empty buffer and 0, and a negative length from the window is also
  // reported as 0.
  if (item == NULLHANDLE) {
    if (pchBuffer != nullptr && cchBufferMax > 0) pchBuffer[0] = '\0';
    return 0;
  }
  const LONG n = WinQueryWindowText(item, cchBufferMax, pchBuffer);
  return n > 0 ? static_cast<ULONG>(n) : 0;
}

BOOL WinSetDlgItemText(HWND hwndDlg, ULONG idItem, PCSZ pszText) {
  const HWND item = WinWindowFromID(hwndDlg, idItem);
  return item != NULLHANDLE ? WinSetWindowText(item, pszText) : FALSE;
}

BOOL WinSetDlgItemShort(HWND hwndDlg, ULONG idItem, USHORT usValue, BOOL fSigned) {
  // Eight bytes hold "-32768" and its terminator. In signed mode the bits are read as SHORT, so
  // 65535 is written as "-1".
  char text[8];
  if (fSigned)
    std::snprintf(text, sizeof text, "%d", static_cast<int>(static_cast<SHORT>(usValue)));
  else
    std::snprintf(text, sizeof text, "%u", static_cast<unsigned>(usValue));
  return WinSetDlgItemText(hwndDlg, idItem, text);
}

BOOL WinQueryDlgItemShort(HWND hwndDlg, ULONG idItem, PVOID pResult, BOOL fSigned) {
  if (pResult == nullptr || WinWindowFromID(hwndDlg, idItem) == NULLHANDLE) return FALSE;
  char text[64];
  WinQueryDlgItemText(hwndDlg, idItem, sizeof text, text);
  const char* p = text;
  const char* end = text + std::strlen(text);
  while (p < end && *p == ' ') ++p;
  while (end > p && end[-1] == ' ') --end;
  // from_chars takes a minus sign but no plus, so one leading plus is skipped by hand; a minus is
  // refused when unsigned. " +42 " yields 42.
  if (p < end && *p == '+') ++p;
  const bool negative = p < end && *p == '-';
  if (negative && !fSigned) return FALSE;
  long value = 0;
  const auto [stop, ec] = std::from_chars(p, end, value);
  // Rejects text that is empty or only spaces, and trailing characters such as "12a". On any
  // failure *pResult is left unchanged.
  if (ec != std::errc() || stop != end || p == end) return FALSE;
  if (fSigned) {
    // "40000" fails as signed but passes as unsigned.
    if (value < -32768 || value > 32767) return FALSE;
    *static_cast<SHORT*>(pResult) = static_cast<SHORT>(value);
  } else {
    if (value < 0 || value > 65535) return FALSE;
    *static_cast<USHORT*>(pResult) = static_cast<USHORT>(value);
  }
  return TRUE;
}
