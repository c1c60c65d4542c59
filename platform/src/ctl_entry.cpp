// Entry fields: one line of text with a limit. Qt edits the text as the user types; every change,
// typed or set by the program, reaches the owner as WM_CONTROL EN_CHANGE. A combination box
// (drop-down) is an entry field with a list of texts to choose from below it.
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QPalette>
#include <QSignalBlocker>
#include <algorithm>
#include <cstring>

#include "bytetext.h"
#include "dlg_internal.h"

namespace {

enum InternalKind : ULONG { kTextChanged = 1 };

struct EntryExtra : WindowExtra {
  int inProc = 0;        // the procedure is changing the text itself: notify at once
  bool changed = false;  // for EM_QUERYCHANGED
  // The text as bytes: a file name that is not UTF-8 is shown with U+FFFD but handed back whole.
  ByteText text;
};

EntryExtra* ExtraOf(Window& w) { return dynamic_cast<EntryExtra*>(w.extra.get()); }
QLineEdit* EditOf(const Window& w) {
  if (auto* combo = dynamic_cast<QComboBox*>(w.widget.data())) return combo->lineEdit();
  return dynamic_cast<QLineEdit*>(w.widget.data());
}
QComboBox* ComboOf(const Window& w) { return dynamic_cast<QComboBox*>(w.widget.data()); }

// A read-only field too narrow for its text (a long path) shows the start and the end with an
// ellipsis between while it does not have the focus, and the whole text, to select and copy, while
// it has. Only what is shown changes: the field's text stays the bytes it was given.
void ShowReadOnly(QLineEdit& edit, const ByteText& text) {
  if (!edit.isReadOnly()) return;
  QString shown = text.shown;
  if (!edit.hasFocus()) {
    // QLineEdit keeps a small margin of its own on each side of the text.
    const int room = edit.contentsRect().width() - 6;
    shown = edit.fontMetrics().elidedText(text.shown, Qt::ElideMiddle, std::max(room, 0));
  }
  if (edit.text() == shown) return;
  const QSignalBlocker quiet(&edit);
  edit.setText(shown);
  edit.setCursorPosition(0);
}

class ReadOnlyView : public QObject {
 public:
  explicit ReadOnlyView(HWND hwnd, QObject* parent) : QObject(parent), hwnd_(hwnd) {}
  bool eventFilter(QObject* obj, QEvent* e) override {
    const QEvent::Type t = e->type();
    if (t == QEvent::FocusIn || t == QEvent::FocusOut || t == QEvent::Resize || t == QEvent::Show)
      if (Window* w = WindowFromHandle(hwnd_))
        if (auto* edit = dynamic_cast<QLineEdit*>(obj); edit != nullptr && ExtraOf(*w) != nullptr)
          ShowReadOnly(*edit, ExtraOf(*w)->text);
    return false;
  }

 private:
  HWND hwnd_;
};

// The text part of an entry field or a combination box.
void SetUpEdit(Window& w, QLineEdit* edit) {
  w.extra = std::make_unique<EntryExtra>();
  edit->setFrame((w.style & ES_MARGIN) != 0);
  edit->setReadOnly((w.style & ES_READONLY) != 0);
  edit->setMaxLength(ENTRYFIELD_DEFAULT_LIMIT);
  if ((w.style & ES_UNREADABLE) != 0) edit->setEchoMode(QLineEdit::Password);
  if ((w.style & (ES_READONLY | ES_MARGIN)) == ES_READONLY) {
    // Without a margin a read-only field reads as text on the dialog, not as a box to type in.
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Window));
    edit->setPalette(palette);
  }
  const Qt::Alignment h = (w.style & ES_CENTER)  ? Qt::AlignHCenter
                          : (w.style & ES_RIGHT) ? Qt::AlignRight
                                                 : Qt::AlignLeft;
  edit->setAlignment(h | Qt::AlignVCenter);
  auto* extra = dynamic_cast<EntryExtra*>(w.extra.get());
  extra->text = ByteTextOf(w.text);
  edit->setText(extra->text.shown);
  const HWND hwnd = w.hwnd;
  QObject::connect(edit, &QLineEdit::textChanged, edit, [hwnd](const QString& text) {
    Window* self = WindowFromHandle(hwnd);
    if (self == nullptr || self->destroying) return;
    EntryExtra* x = ExtraOf(*self);
    if (x == nullptr) return;
    if (text != x->text.shown) x->text = ByteTextEdited(x->text, text);
    self->text = x->text.bytes;
    x->changed = true;
    // A change the program made is told before its call returns, as the program expects; one the
    // user typed goes through the queue like all input.
    if (x->inProc > 0)
      CtlNotify(hwnd, EN_CHANGE);
    else
      WinPostMsg(hwnd, WM_CTLINTERNAL, MPFROMLONG(kTextChanged), MPVOID);
  });
  edit->installEventFilter(new ReadOnlyView(hwnd, edit));
  CtlInstallKeyFilter(edit, false);
}

QWidget* MakeEntryWidget(Window& w, QWidget* host) {
  auto* edit = new QLineEdit(host);
  SetUpEdit(w, edit);
  return edit;
}

QWidget* MakeComboWidget(Window& w, QWidget* host) {
  auto* combo = new QComboBox(host);
  combo->setEditable(true);
  // The program decides what the list holds; Enter belongs to the dialog.
  combo->setInsertPolicy(QComboBox::NoInsert);
  SetUpEdit(w, combo->lineEdit());
  // The box draws the frame; and its style bits are not an entry field's (CBS_DROPDOWN is where
  // ES_RIGHT would be), so the text stays at the left.
  combo->lineEdit()->setFrame(false);
  combo->lineEdit()->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  // The box, not its field, has the focus, and it hands its keys to the field past the field's
  // filters: without a filter of its own, Alt+letter would fire Qt's mnemonic shortcut on a
  // button, which toggles radio buttons as if they were check boxes.
  CtlInstallKeyFilter(combo, false);
  return combo;
}

// Runs `change` as the procedure's own change of the text.
template <typename F>
void AsOwnChange(Window& w, F change) {
  const HWND hwnd = w.hwnd;
  if (EntryExtra* x = ExtraOf(w)) ++x->inProc;
  change();
  if (Window* after = WindowFromHandle(hwnd))
    if (EntryExtra* x = ExtraOf(*after)) --x->inProc;
}

bool TypeCharacter(Window& w, QLineEdit& edit, USHORT fs, USHORT ch, USHORT vk) {
  if ((fs & KC_KEYUP) != 0 || (fs & (KC_CTRL | KC_ALT)) != 0 || edit.isReadOnly()) return false;
  if ((fs & KC_VIRTUALKEY) != 0 && vk == VK_BACKSPACE) {
    AsOwnChange(w, [&] { edit.backspace(); });
    return true;
  }
  if ((fs & KC_VIRTUALKEY) != 0 && vk == VK_DELETE) {
    AsOwnChange(w, [&] { edit.del(); });
    return true;
  }
  if ((fs & KC_CHAR) == 0 || ch < 0x20 || ((fs & KC_VIRTUALKEY) != 0 && vk != VK_SPACE)) return false;
  AsOwnChange(w, [&] { edit.insert(QString(QChar(ch))); });
  return true;
}

MRESULT EntryProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  Window* w = WindowFromHandle(hwnd);
  if (w == nullptr) return nullptr;
  QLineEdit* edit = EditOf(*w);
  switch (msg) {
    case WM_CREATE:
      if (const auto* data = static_cast<const ENTRYFDATA*>(mp1); data != nullptr && edit != nullptr) {
        if (data->cchEditLimit != 0) edit->setMaxLength(data->cchEditLimit);
        edit->setSelection(data->ichMinSel, data->ichMaxSel - data->ichMinSel);
      }
      return nullptr;
    case WM_CTLINTERNAL:
      if (LONGFROMMP(mp1) == kTextChanged) CtlNotify(hwnd, EN_CHANGE);
      return nullptr;
    case WM_SETWINDOWPARAMS: {
      const auto* p = static_cast<const WNDPARAMS*>(mp1);
      if (p == nullptr || (p->fsStatus & WPM_TEXT) == 0 || edit == nullptr) return MRFROMLONG(FALSE);
      ByteText text = ByteTextOf(p->pszText != nullptr ? std::string(p->pszText, p->cchText) : std::string());
      const QString shown = text.shown;
      if (EntryExtra* x = ExtraOf(*w)) x->text = std::move(text);
      AsOwnChange(*w, [&] { edit->setText(shown); });
      if (Window* after = WindowFromHandle(hwnd))
        if (EntryExtra* x = ExtraOf(*after)) {
          after->text = x->text.bytes;
          ShowReadOnly(*edit, x->text);
        }
      return MRFROMLONG(TRUE);
    }
    case WM_QUERYWINDOWPARAMS:
      if (EntryExtra* x = ExtraOf(*w); x != nullptr && edit != nullptr) {
        if (!edit->isReadOnly() && edit->text() != x->text.shown) x->text = ByteTextEdited(x->text, edit->text());
        w->text = x->text.bytes;
      }
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
    case EM_SETTEXTLIMIT:
      if (edit == nullptr) return MRFROMLONG(FALSE);
      AsOwnChange(*w, [&] { edit->setMaxLength(std::max(1, static_cast<int>(SHORT1FROMMP(mp1)))); });
      return MRFROMLONG(TRUE);
    case EM_QUERYTEXTLIMIT:
      return MRFROMLONG(edit != nullptr ? static_cast<ULONG>(edit->maxLength()) : 0);
    case EM_QUERYSEL: {
      if (edit == nullptr) return nullptr;
      const int first = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
      const int end = edit->hasSelectedText() ? edit->selectionEnd() : first;
      return MRFROM2SHORT(static_cast<USHORT>(first), static_cast<USHORT>(end));
    }
    case EM_SETSEL: {
      if (edit == nullptr) return MRFROMLONG(FALSE);
      const int length = static_cast<int>(edit->text().size());
      const int first = std::min<int>(SHORT1FROMMP(mp1), length);
      const int end = std::min<int>(SHORT2FROMMP(mp1), length);
      edit->setSelection(first, end - first);
      return MRFROMLONG(TRUE);
    }
    case EM_QUERYCHANGED: {
      EntryExtra* x = ExtraOf(*w);
      const bool changed = x != nullptr && x->changed;
      if (x != nullptr) x->changed = false;
      return MRFROMLONG(changed ? TRUE : FALSE);
    }
    case EM_SETREADONLY:
      if (edit != nullptr) {
        if (EntryExtra* x = ExtraOf(*w); x != nullptr && edit->text() != x->text.shown) {
          const QSignalBlocker quiet(edit);
          edit->setText(x->text.shown);
        }
        edit->setReadOnly(SHORT1FROMMP(mp1) != 0);
        if (EntryExtra* x = ExtraOf(*w)) ShowReadOnly(*edit, x->text);
      }
      return MRFROMLONG(TRUE);
    case EM_QUERYREADONLY:
      return MRFROMLONG(edit != nullptr && edit->isReadOnly() ? TRUE : FALSE);
    case WM_CHAR:
      if (edit != nullptr && TypeCharacter(*w, *edit, SHORT1FROMMP(mp1), SHORT1FROMMP(mp2), SHORT2FROMMP(mp2)))
        return MRFROMLONG(TRUE);
      return w->owner != NULLHANDLE ? WinSendMsg(w->owner, msg, mp1, mp2) : nullptr;
    default:
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

// The list of a combination box: texts only. Everything else is the entry field's.
MRESULT ComboProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  Window* w = WindowFromHandle(hwnd);
  QComboBox* combo = w != nullptr ? ComboOf(*w) : nullptr;
  if (combo == nullptr) return EntryProc(hwnd, msg, mp1, mp2);
  switch (msg) {
    case LM_INSERTITEM: {
      const auto* text = static_cast<const char*>(PVOIDFROMMP(mp2));
      const auto at = static_cast<SHORT>(SHORT1FROMMP(mp1));
      if (at < LIT_END) return MRFROMSHORT(LIT_ERROR);  // the list keeps its order: no sorting
      const int index = at == LIT_END || at > combo->count() ? combo->count() : at;
      // Inserting must not change the text the user sees or has typed.
      const QSignalBlocker quiet(combo);
      const QString kept = combo->lineEdit()->text();
      combo->insertItem(index, ByteTextOf(text != nullptr ? text : "").shown);
      combo->lineEdit()->setText(kept);
      return MRFROMSHORT(static_cast<SHORT>(index));
    }
    case LM_DELETEALL: {
      const QSignalBlocker quiet(combo);
      const QString kept = combo->lineEdit()->text();
      combo->clear();
      combo->lineEdit()->setText(kept);
      return MRFROMLONG(TRUE);
    }
    case LM_QUERYITEMCOUNT:
      return MRFROMSHORT(static_cast<SHORT>(combo->count()));
    case LM_QUERYITEMTEXT: {
      const int index = SHORT1FROMMP(mp1);
      const ULONG size = SHORT2FROMMP(mp1);
      auto* buffer = static_cast<char*>(PVOIDFROMMP(mp2));
      if (index < 0 || index >= combo->count() || buffer == nullptr || size == 0) return MRFROMSHORT(0);
      const QByteArray bytes = combo->itemText(index).toUtf8();
      const ULONG n = std::min<ULONG>(static_cast<ULONG>(bytes.size()), size - 1);
      std::memcpy(buffer, bytes.constData(), n);
      buffer[n] = '\0';
      return MRFROMSHORT(static_cast<SHORT>(n));
    }
    default:
      return EntryProc(hwnd, msg, mp1, mp2);
  }
}

}  // namespace

void ComboBoxRegisterClass() {
  WindowClass cls;
  cls.name = WC_COMBOBOX;
  cls.pfnwp = ComboProc;
  cls.createWidget = MakeComboWidget;
  WindowRegisterClass(std::move(cls));
}

void EntryFieldRegisterClass() {
  WindowClass cls;
  cls.name = WC_ENTRYFIELD;
  cls.pfnwp = EntryProc;
  cls.createWidget = MakeEntryWidget;
  WindowRegisterClass(std::move(cls));
}
