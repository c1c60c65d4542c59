// Message boxes: a dialog built from a template made for the text, the icon and the buttons.
#include <QFontMetrics>
#include <cmath>
#include <string>

#include "dlg_internal.h"
#include "window_queue.h"

namespace {

// One push button of the box: the id WinDismissDlg answers with when it is pressed, and its label,
// where "~" marks the mnemonic letter.
struct ButtonSpec {
  USHORT id;
  PCSZ text;
};

// The low four bits of the style choose the button set, in left-to-right order; a value not listed
// gets a single OK. Help is never part of the set: WinMessageBox appends it when MB_HELP is given.
std::vector<ButtonSpec> ButtonsFor(ULONG style) {
  switch (style & 0x000F) {
    case MB_OKCANCEL:
      return {{MBID_OK, "OK"}, {MBID_CANCEL, "Cancel"}};
    case MB_RETRYCANCEL:
      return {{MBID_RETRY, "~Retry"}, {MBID_CANCEL, "Cancel"}};
    case MB_ABORTRETRYIGNORE:
      return {{MBID_ABORT, "~Abort"}, {MBID_RETRY, "~Retry"}, {MBID_IGNORE, "~Ignore"}};
    case MB_YESNO:
      return {{MBID_YES, "~Yes"}, {MBID_NO, "~No"}};
    case MB_YESNOCANCEL:
      return {{MBID_YES, "~Yes"}, {MBID_NO, "~No"}, {MBID_CANCEL, "Cancel"}};
    case MB_CANCEL:
      return {{MBID_CANCEL, "Cancel"}};
    case MB_ENTER:
      return {{MBID_ENTER, "~Enter"}};
    default:
      return {{MBID_OK, "OK"}};
  }
}

// What closing the box or Esc answers: its Cancel-type button.
USHORT CancelAnswer(ULONG style) {
  // MB_OK and MB_ENTER answer with their only button, MB_YESNO with No and MB_ABORTRETRYIGNORE
  // with Abort; every other value answers MBID_CANCEL.
  switch (style & 0x000F) {
    case MB_OK:
      return MBID_OK;
    case MB_YESNO:
      return MBID_NO;
    case MB_ENTER:
      return MBID_ENTER;
    case MB_ABORTRETRYIGNORE:
      return MBID_ABORT;
    default:
      return MBID_CANCEL;
  }
}

// Bits 4 to 7 choose the icon, named as the SS_ICON static takes it; nullptr means no icon, and
// the layout then leaves out the icon's column and gap.
PCSZ IconName(ULONG style) {
  switch (style & 0x00F0) {
    case MB_QUERY:
      return "#query";
    case MB_WARNING:
      return "#warning";
    case MB_INFORMATION:
      return "#information";
    case MB_ERROR:
      return "#error";
    default:
      return nullptr;
  }
}

// Lets the procedure ignore WM_COMMAND ids the box shows no button for.
bool HasButton(ULONG style, USHORT id) {
  for (const ButtonSpec& b : ButtonsFor(style))
    if (b.id == id) return true;
  return id == MBID_HELP && (style & MB_HELP) != 0;
}

// A reference, so WM_INITDLG can store the style in the dialog's `user` field; for a handle that
// is no dialog it refers to a shared dummy, and a read gives 0.
ULONG& StyleOf(HWND hwnd) {
  static ULONG none = 0;
  DialogExtra* d = DialogFromHandle(hwnd);
  return d != nullptr ? d->user : none;
}

MRESULT MessageBoxProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_INITDLG:
      // mp2 is the pCreateParams WinMessageBox hands to DlgCreate, the address of its flStyle.
      // FALSE leaves the focus to DlgCreate, which gives it to the first tab stop.
      StyleOf(hwnd) = *static_cast<const ULONG*>(mp2);
      DlgCenterOverOwner(hwnd);
      return MRFROMLONG(FALSE);
    case WM_COMMAND: {
      USHORT id = SHORT1FROMMP(mp1);
      const ULONG style = StyleOf(hwnd);
      // A DID_CANCEL the box has no Cancel button for becomes its cancel answer; with Yes and No
      // it answers MBID_NO. Help never dismisses the box.
      if (id == DID_CANCEL && !HasButton(style, DID_CANCEL)) id = CancelAnswer(style);
      if (HasButton(style, id) && id != MBID_HELP) WinDismissDlg(hwnd, id);
      return nullptr;
    }
    case WM_HELP: {
      const HWND owner = WinQueryWindow(hwnd, QW_OWNER);
      // The owner learns the box's id, the idWindow given to WinMessageBox.
      if (owner != NULLHANDLE) WinSendMsg(owner, WM_HELP, MPFROMSHORT(WinQueryWindowUShort(hwnd, QWS_ID)), mp2);
      return nullptr;
    }
    case WM_CLOSE:
      WinDismissDlg(hwnd, CancelAnswer(StyleOf(hwnd)));
      return nullptr;
    default:
      return WinDefDlgProc(hwnd, msg, mp1, mp2);
  }
}

// Rounds up so the text always fits: 101 pixels at 6.5 pixels a unit give 16 units.
SHORT Units(double pixels, double unit) { return static_cast<SHORT>(std::ceil(pixels / unit)); }

// The text as the static control lays it out (see ctl_static.cpp): a word wider than the wrap width
// may break after any character. Used to size the box only; the control keeps the text as given.
QString BreakableText(const QString& text, const QFontMetrics& fm, int width) {
  QString out;
  qsizetype i = 0;
  while (i < text.size()) {
    qsizetype j = i;
    while (j < text.size() && !text[j].isSpace()) ++j;
    const QString word = text.mid(i, j - i);
    // A word that fits the wrap width stays whole; a wider one gets a zero-width space after each
    // character, except after a high surrogate, so a pair stays together, and after its last
    // character.
    if (fm.horizontalAdvance(word) <= width) {
      out += word;
    } else {
      for (qsizetype k = 0; k < word.size(); ++k) {
        out += word[k];
        if (!word[k].isHighSurrogate() && k + 1 < word.size()) out += QChar(0x200B);
      }
    }
    while (j < text.size() && text[j].isSpace()) out += text[j++];
    i = j;
  }
  return out;
}

}  // namespace

ULONG WinMessageBox(HWND, HWND hwndOwner, PCSZ pszText, PCSZ pszCaption, ULONG idWindow, ULONG flStyle) {
  // MBID_ERROR before any window is made when the thread cannot be initialized or the display is
  // gone.
  if (WinInitialize(0) == NULLHANDLE || QueueDisplayGone()) return MBID_ERROR;
  ControlsRegisterClasses();
  const double ux = DlgUnitX(), uy = DlgUnitY();
  const QFontMetrics fm(DlgFont());
  // The text is wrapped at about sixty average characters, so a long message makes a taller box
  // rather than one as wide as the screen.
  const int wrapWidth = fm.averageCharWidth() * 60;
  const QString text = BreakableText(QString::fromUtf8(pszText != nullptr ? pszText : ""), fm, wrapWidth);
  // The height of 10000 pixels is only a bound; the width alone drives the wrapping.
  const QRect textRect = fm.boundingRect(QRect(0, 0, wrapWidth, 10000), Qt::TextWordWrap, text);
  const std::vector<ButtonSpec> buttons = [&] {
    std::vector<ButtonSpec> b = ButtonsFor(flStyle);
    if ((flStyle & MB_HELP) != 0) b.push_back({MBID_HELP, "Help"});
    return b;
  }();

  constexpr SHORT kMargin = 8, kIcon = 20, kGap = 6, kButtonCx = 46, kButtonCy = 14;
  const PCSZ icon = IconName(flStyle);
  const SHORT iconCx = icon != nullptr ? kIcon : 0;
  // Two pixels of slack; the text area is at least 40 units wide and 8 tall.
  const SHORT textCx = std::max<SHORT>(Units(textRect.width() + 2, ux), 40);
  const SHORT textCy = std::max<SHORT>(Units(textRect.height() + 2, uy), 8);
  // Three buttons take 3 * 46 + 2 * 6 = 150 units.
  const SHORT buttonsCx = static_cast<SHORT>(buttons.size() * kButtonCx + (buttons.size() - 1) * kGap);
  const SHORT contentCx = static_cast<SHORT>(iconCx + (icon != nullptr ? kGap : 0) + textCx);
  // Yes, No and Cancel with an icon and 40 units of text: content 20 + 6 + 40 = 66, buttons 150,
  // so cx = 150 + 2 * 8 = 166.
  const SHORT cx = static_cast<SHORT>(std::max(contentCx, buttonsCx) + 2 * kMargin);
  const SHORT bodyCy = std::max<SHORT>(textCy, icon != nullptr ? kIcon : 0);
  // Units grow upward from the bottom: the margin, the button row, a gap, the body, the margin. A
  // one-line text beside an icon gives 8 + 14 + 6 + 20 + 8 = 56.
  const SHORT cy = static_cast<SHORT>(kMargin + kButtonCy + kGap + bodyCy + kMargin);
  const SHORT bodyY = static_cast<SHORT>(kMargin + kButtonCy + kGap);

  std::vector<DLGTEMPLATEITEM> items;
  items.push_back({WC_FRAME, pszCaption != nullptr ? pszCaption : "", FS_DLGBORDER, FCF_TITLEBAR | FCF_SYSMENU, 0, 0,
                   cx, cy, static_cast<USHORT>(idWindow), nullptr});
  SHORT textX = kMargin;
  if (icon != nullptr) {
    // The icon's top lines up with the body's top, since y is its bottom edge.
    items.push_back({WC_STATIC, icon, SS_ICON | WS_VISIBLE, 0, kMargin, static_cast<SHORT>(bodyY + bodyCy - kIcon),
                     kIcon, kIcon, 0xFFFF, nullptr});
    textX = static_cast<SHORT>(kMargin + kIcon + kGap);
  }
  // The static gets the text as given, not the breakable one, and stretches to the right margin.
  items.push_back({WC_STATIC, pszText != nullptr ? pszText : "",
                   SS_TEXT | DT_LEFT | DT_VCENTER | DT_WORDBREAK | WS_VISIBLE, 0, textX, bodyY,
                   static_cast<SHORT>(cx - textX - kMargin), bodyCy, 0xFFFF, nullptr});
  // Bits 8 to 11 give the default button's index, clamped to the last button: 2 with Yes and No
  // picks No.
  const size_t defaultIndex = std::min<size_t>((flStyle & 0x0F00) >> 8, buttons.size() - 1);
  SHORT bx = static_cast<SHORT>((cx - buttonsCx) / 2);
  for (size_t i = 0; i < buttons.size(); ++i) {
    // WS_GROUP on the first button alone puts all buttons in one group.
    ULONG style = BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE | (i == 0 ? WS_GROUP : 0);
    if (buttons[i].id == MBID_HELP) style |= BS_HELP;
    if (i == defaultIndex) style |= BS_DEFAULT;
    items.push_back({WC_BUTTON, buttons[i].text, style, 0, bx, kMargin, kButtonCx, kButtonCy, buttons[i].id, nullptr});
    bx = static_cast<SHORT>(bx + kButtonCx + kGap);
  }

  const HWND hwnd = DlgCreate(hwndOwner, MessageBoxProc, items.data(), static_cast<ULONG>(items.size()), &flStyle);
  if (hwnd == NULLHANDLE) return MBID_ERROR;
  // The default button has the focus, so Enter and Space both answer with it.
  if (const HWND def = WinWindowFromID(hwnd, buttons[defaultIndex].id)) DlgSetFocus(hwnd, def);
  const ULONG result = WinProcessDlg(hwnd);
  WinDestroyWindow(hwnd);
  // A box the application's end took away answers as if closed.
  if (result == FALSE) return CancelAnswer(flStyle);
  return result == DID_ERROR ? MBID_ERROR : result;
}
