// What every control shares: dialog units, mnemonics, notifications and the key filter that turns
// dialog navigation keys into messages.
#include <QApplication>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <cmath>

#include "dlg_internal.h"

// These are defined in the control files and are declared here only so that
// ControlsRegisterClasses can call them.
void StaticRegisterClass();
void ButtonRegisterClass();
void EntryFieldRegisterClass();
void ComboBoxRegisterClass();
void ListBoxRegisterClass();
void DialogRegisterClass();

void ControlsRegisterClasses() {
  // The registry's classes live in another translation unit, so they are added on first use
  // rather than by a static initializer whose order is unknown.
  static bool done = false;
  // Later calls return at once, so each class is registered only once.
  if (done) return;
  done = true;
  DialogRegisterClass();
  StaticRegisterClass();
  ButtonRegisterClass();
  EntryFieldRegisterClass();
  ComboBoxRegisterClass();
  ListBoxRegisterClass();
}

// When no QApplication exists, a default QFont stands in.
QFont DlgFont() { return qApp != nullptr ? QApplication::font() : QFont(); }

// One horizontal dialog unit is a quarter of the average character width, and one vertical unit is
// an eighth of the line height. For example, a width of 7 px and a height of 16 px give 1.75 and 2
// px, so 100 horizontal units become 175 px.
double DlgUnitX() { return QFontMetricsF(DlgFont()).averageCharWidth() / 4.0; }
double DlgUnitY() { return QFontMetricsF(DlgFont()).height() / 8.0; }
LONG DlgToPixelsX(LONG units) { return static_cast<LONG>(std::lround(units * DlgUnitX())); }
LONG DlgToPixelsY(LONG units) { return static_cast<LONG>(std::lround(units * DlgUnitY())); }

// TRUE converts dialog units to pixels and FALSE converts the other way, rounding each point. The
// units come from the application font, and the dialog is only checked to exist. A count of 0
// returns TRUE with nothing changed.
BOOL WinMapDlgPoints(HWND hwndDlg, POINTL* prgwptl, ULONG cwpt, BOOL fCalcWindowCoords) {
  if (WindowFromHandle(hwndDlg) == nullptr || prgwptl == nullptr) return FALSE;
  const double ux = DlgUnitX(), uy = DlgUnitY();
  for (ULONG i = 0; i < cwpt; ++i) {
    POINTL& p = prgwptl[i];
    if (fCalcWindowCoords) {
      p.x = static_cast<LONG>(std::lround(p.x * ux));
      p.y = static_cast<LONG>(std::lround(p.y * uy));
    } else {
      p.x = static_cast<LONG>(std::lround(p.x / ux));
      p.y = static_cast<LONG>(std::lround(p.y / uy));
    }
  }
  return TRUE;
}

// Each ~ that has a character after it becomes Qt's &, and each literal & is doubled so that Qt
// shows it. For example, "Save ~As & Close" becomes "Save &As && Close". A ~ at the very end stays
// a plain ~.
QString DlgQtMnemonicText(PCSZ text) {
  QString out;
  if (text == nullptr) return out;
  const QString in = QString::fromUtf8(text);
  for (qsizetype i = 0; i < in.size(); ++i) {
    const QChar c = in[i];
    if (c == u'&')
      out += QStringLiteral("&&");
    else if (c == u'~' && i + 1 < in.size())
      out += u'&';
    else
      out += c;
  }
  return out;
}

// Gives the lowercased character after the first ~, so "~Open" gives 'o'. It gives 0 when there is
// no ~ or the ~ is the last character.
char32_t DlgMnemonicOf(const std::string& text) {
  const QString in = QString::fromStdString(text);
  const qsizetype at = in.indexOf(u'~');
  if (at < 0 || at + 1 >= in.size()) return 0;
  return in[at + 1].toLower().unicode();
}

// Every ~ is removed, not just the first.
QString DlgPlainText(const std::string& text) {
  QString in = QString::fromStdString(text);
  in.remove(u'~');
  return in;
}

MRESULT CtlNotify(HWND hwndControl, USHORT code) {
  const Window* w = WindowFromHandle(hwndControl);
  if (w == nullptr || w->owner == NULLHANDLE) return nullptr;
  // Sent, not posted, so the owner handles the message before this returns; its result is handed
  // back. mp1 carries the id and the code.
  return WinSendMsg(w->owner, WM_CONTROL, MPFROM2SHORT(w->id, code), MPFROMHWND(hwndControl));
}

CtlKind CtlKindOf(HWND hwnd) {
  const Window* w = WindowFromHandle(hwnd);
  if (w == nullptr || w->cls == nullptr) return CtlKind::Other;
  const std::string& cls = w->cls->name;
  const ULONG kind = w->style & 0xFF;
  // The low style byte separates a group box from other statics, and check and radio kinds from
  // push buttons. A combination box counts as an entry field.
  if (cls == WC_STATIC) return kind == SS_GROUPBOX ? CtlKind::GroupBox : CtlKind::Static;
  if (cls == WC_ENTRYFIELD || cls == WC_COMBOBOX) return CtlKind::EntryField;
  if (cls == WC_LISTBOX) return CtlKind::ListBox;
  if (cls == WC_BUTTON) {
    if (kind == BS_CHECKBOX || kind == BS_AUTOCHECKBOX) return CtlKind::CheckBox;
    if (kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON) return CtlKind::RadioButton;
    return CtlKind::PushButton;
  }
  return CtlKind::Other;
}

namespace {

bool IsModifierOnly(int key) {
  return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta ||
         key == Qt::Key_AltGr;
}

// Keys that belong to the dialog rather than to the control's own editing.
bool IsNavigationKey(const QKeyEvent& e) {
  switch (e.key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_F1:
      return true;
    default:
      // Any key pressed with Alt counts, but a modifier key pressed on its own does not.
      return (e.modifiers() & Qt::AltModifier) != 0 && !IsModifierOnly(e.key());
  }
}

class KeyFilter : public QObject {
 public:
  bool eventFilter(QObject* obj, QEvent* e) override {
    // Only key presses, key releases and shortcut overrides are examined.
    if (e->type() != QEvent::KeyPress && e->type() != QEvent::KeyRelease && e->type() != QEvent::ShortcutOverride)
      return false;
    auto* key = static_cast<QKeyEvent*>(e);
    const bool all = obj->property("vidudAllKeys").toBool();
    // A widget set up for all keys hands over every key except a bare modifier. Other widgets hand
    // over only navigation keys and let Qt do their editing.
    if (!(all ? !IsModifierOnly(key->key()) : IsNavigationKey(*key))) return false;
    if (e->type() == QEvent::ShortcutOverride) {
      // Accepting it keeps Qt's own mnemonic shortcuts from acting behind the procedures' backs.
      e->accept();
      return true;
    }
    // The key becomes input in the window's queue, and returning true keeps Qt from acting on it
    // as well.
    WindowPostInput(WindowFromWidget(static_cast<QWidget*>(obj)), e);
    return true;
  }
};

}  // namespace

void CtlInstallKeyFilter(QWidget* widget, bool allKeys) {
  // One filter serves every widget; each widget's choice is stored in the property that
  // eventFilter reads back.
  static KeyFilter* filter = new KeyFilter;
  widget->setProperty("vidudAllKeys", allKeys);
  widget->installEventFilter(filter);
}
