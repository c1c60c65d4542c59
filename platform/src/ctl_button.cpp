// Buttons: push buttons, check boxes and radio buttons. Qt only shows them: a click becomes a
// message to the button's own procedure, which alone decides what changes, so a plain check box
// stays as the program set it and a subclass sees every click first.
#include <QCheckBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>

#include "dlg_internal.h"

namespace {

// ButtonProc looks for this value in mp1 of WM_CTLINTERNAL and only then treats the message as a
// pointer click.
enum InternalKind : ULONG { kClickedByPointer = 1 };

// The low byte of the style is the button kind. Flags such as BS_DEFAULT, BS_HELP and
// BS_NOPOINTERFOCUS are tested separately.
ULONG KindOf(ULONG style) { return style & 0xFF; }

bool IsCheckKind(ULONG kind) { return kind == BS_CHECKBOX || kind == BS_AUTOCHECKBOX; }
bool IsRadioKind(ULONG kind) { return kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON; }

// Check boxes and radio buttons would change their own state on a click; their clicks are taken
// away from Qt here and posted to the procedure instead.
class ClickToMessage : public QObject {
 public:
  // Left presses and double clicks are swallowed so that Qt never arms or toggles the button; only
  // the release can post a click. Other buttons and other events pass through to Qt.
  bool eventFilter(QObject* obj, QEvent* e) override {
    switch (e->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick:
        return static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton;
      case QEvent::MouseButtonRelease: {
        auto* me = static_cast<QMouseEvent*>(e);
        auto* widget = static_cast<QWidget*>(obj);
        if (me->button() != Qt::LeftButton) return false;
        // A release that ends outside the button, or on a disabled button, cancels the click as
        // usual. Either way the release is eaten so that Qt does not toggle the state.
        if (widget->rect().contains(me->position().toPoint()) && widget->isEnabled())
          WinPostMsg(WindowFromWidget(widget), WM_CTLINTERNAL, MPFROMLONG(kClickedByPointer), MPVOID);
        return true;
      }
      default:
        return false;
    }
  }
};

QAbstractButton* ButtonOf(const Window& w) { return dynamic_cast<QAbstractButton*>(w.widget.data()); }

QWidget* MakeButtonWidget(Window& w, QWidget* host) {
  const ULONG kind = KindOf(w.style);
  QAbstractButton* button;
  if (IsCheckKind(kind)) {
    button = new QCheckBox(host);
  } else if (IsRadioKind(kind)) {
    auto* radio = new QRadioButton(host);
    // With autoExclusive on, Qt would uncheck sibling buttons itself; instead Click checks and
    // unchecks the members of a BS_AUTORADIOBUTTON group.
    radio->setAutoExclusive(false);  // groups are the procedure's business
    button = radio;
  } else {
    auto* push = new QPushButton(host);
    // Without this a push button would become the default whenever it has the focus; here only
    // BS_DEFAULT makes it the default.
    push->setAutoDefault(false);
    push->setDefault((w.style & BS_DEFAULT) != 0);
    const HWND hwnd = w.hwnd;
    // Push buttons have no state to protect, so Qt's own click handling is kept and its clicked
    // signal posts the message. The connection ends when the button is destroyed.
    QObject::connect(push, &QPushButton::clicked, push,
                     [hwnd] { WinPostMsg(hwnd, WM_CTLINTERNAL, MPFROMLONG(kClickedByPointer), MPVOID); });
    button = push;
  }
  if (IsCheckKind(kind) || IsRadioKind(kind)) {
    // One stateless filter is shared by every check box and radio button.
    static ClickToMessage* clicks = new ClickToMessage;
    button->installEventFilter(clicks);
  }
  button->setText(DlgQtMnemonicText(w.text.c_str()));
  // With BS_NOPOINTERFOCUS only Tab gives the button focus, and a click does not.
  button->setFocusPolicy((w.style & BS_NOPOINTERFOCUS) != 0 ? Qt::TabFocus : Qt::StrongFocus);
  // Passing true sends every key through as a message, so the space bar reaches WM_CHAR below.
  CtlInstallKeyFilter(button, true);
  return button;
}

void SetChecked(Window& w, bool on) {
  if (QAbstractButton* b = ButtonOf(w)) {
    // Blocking signals keeps a state change made by the program from emitting toggled or clicked.
    const QSignalBlocker quiet(b);
    b->setChecked(on);
  }
}

bool IsChecked(const Window& w) {
  const QAbstractButton* b = ButtonOf(w);
  return b != nullptr && b->isChecked();
}

void Click(HWND hwnd, bool byPointer) {
  Window* w = WindowFromHandle(hwnd);
  // A disabled button, or one without a widget, ignores the click.
  if (w == nullptr || !w->widget || !w->widget->isEnabled()) return;
  const ULONG kind = KindOf(w->style);
  const HWND owner = w->owner;
  const USHORT id = w->id;
  // A pointer click moves the focus to the button unless its style forbids it; a click from
  // BM_CLICK or the space bar leaves the focus where it is.
  if (byPointer && (w->style & BS_NOPOINTERFOCUS) == 0) WinSetFocus(HWND_DESKTOP, hwnd);
  if (IsCheckKind(kind) || IsRadioKind(kind)) {
    // Only BS_AUTOCHECKBOX toggles itself. A plain BS_CHECKBOX keeps its state until the owner
    // acts on BN_CLICKED.
    if (kind == BS_AUTOCHECKBOX) SetChecked(*w, !IsChecked(*w));
    if (kind == BS_AUTORADIOBUTTON) {
      // Each auto radio button of the same class in the group is set, so the clicked one is
      // checked and the rest are cleared. For example, clicking the second of three gives off, on,
      // off. Plain radio buttons are left alone.
      for (HWND other : DlgGroupOf(hwnd))
        if (Window* o = WindowFromHandle(other);
            o != nullptr && o->cls == w->cls && KindOf(o->style) == BS_AUTORADIOBUTTON)
          SetChecked(*o, other == hwnd);
    }
    CtlNotify(hwnd, BN_CLICKED);
    return;
  }
  // A push button with no owner has no one to send the command to.
  if (owner == NULLHANDLE) return;
  // The low half of mp2 is the command source and the high half says whether the pointer caused
  // it.
  const MPARAM source = MPFROM2SHORT(CMDSRC_PUSHBUTTON, byPointer ? TRUE : FALSE);
  // BS_HELP sends WM_HELP in place of WM_COMMAND, with the same parameters.
  if ((w->style & BS_HELP) != 0)
    WinPostMsg(owner, WM_HELP, MPFROMSHORT(id), source);
  else
    WinPostMsg(owner, WM_COMMAND, MPFROMSHORT(id), source);
}

// Returns the 1-based place of the first checked radio button among the group's radio buttons of
// this class, counted in DlgGroupOf order, and 0 when none is checked. Check boxes are not
// counted, so if the third radio button is checked the result is 3.
MRESULT CheckIndex(HWND hwnd) {
  USHORT place = 0;
  const Window* self = WindowFromHandle(hwnd);
  for (HWND other : DlgGroupOf(hwnd)) {
    const Window* o = WindowFromHandle(other);
    if (o == nullptr || o->cls != self->cls || !IsRadioKind(KindOf(o->style))) continue;
    ++place;
    if (IsChecked(*o)) return MRFROMSHORT(place);
  }
  return MRFROMSHORT(0);
}

MRESULT ButtonProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  Window* w = WindowFromHandle(hwnd);
  if (w == nullptr) return nullptr;
  switch (msg) {
    case WM_CTLINTERNAL:
      if (LONGFROMMP(mp1) == kClickedByPointer) Click(hwnd, true);
      return nullptr;
    case BM_CLICK:
      Click(hwnd, false);
      return nullptr;
    case BM_SETCHECK: {
      const bool before = IsChecked(*w);
      SetChecked(*w, SHORT1FROMMP(mp1) != 0);
      // Returns the state before the change: 1 if it was checked, 0 if not.
      return MRFROMSHORT(before ? 1 : 0);
    }
    case BM_QUERYCHECK:
      return MRFROMSHORT(IsChecked(*w) ? 1 : 0);
    case BM_QUERYCHECKINDEX:
      return CheckIndex(hwnd);
    case BM_SETDEFAULT:
      // Both the Qt default flag and the style bit are updated, so the style stays the record that
      // MakeButtonWidget and others read.
      if (auto* push = dynamic_cast<QPushButton*>(w->widget.data())) push->setDefault(SHORT1FROMMP(mp1) != 0);
      if (SHORT1FROMMP(mp1) != 0)
        w->style |= BS_DEFAULT;
      else
        w->style &= ~BS_DEFAULT;
      return MRFROMLONG(TRUE);
    case WM_SETWINDOWPARAMS: {
      const auto* p = static_cast<const WNDPARAMS*>(mp1);
      if (p == nullptr || (p->fsStatus & WPM_TEXT) == 0) return MRFROMLONG(FALSE);
      // A null pszText gives empty text; otherwise exactly cchText bytes are taken.
      w->text.assign(p->pszText != nullptr ? p->pszText : "", p->pszText != nullptr ? p->cchText : 0);
      if (QAbstractButton* b = ButtonOf(*w)) b->setText(DlgQtMnemonicText(w->text.c_str()));
      return MRFROMLONG(TRUE);
    }
    case WM_CHAR: {
      const USHORT fs = SHORT1FROMMP(mp1);
      const USHORT vk = SHORT2FROMMP(mp2);
      // Space pressed down without Ctrl or Alt clicks the button in the same way as BM_CLICK, so
      // the focus is not moved.
      if ((fs & KC_KEYUP) == 0 && (fs & KC_VIRTUALKEY) != 0 && vk == VK_SPACE && (fs & (KC_CTRL | KC_ALT)) == 0) {
        Click(hwnd, false);
        return MRFROMLONG(TRUE);
      }
      // Any other key goes to the owner, which is how dialog navigation reaches the dialog.
      return w->owner != NULLHANDLE ? WinSendMsg(w->owner, msg, mp1, mp2) : nullptr;
    }
    default:
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

}  // namespace

// Called once from ControlsRegisterClasses.
void ButtonRegisterClass() {
  WindowClass cls;
  cls.name = WC_BUTTON;
  cls.pfnwp = ButtonProc;
  cls.createWidget = MakeButtonWidget;
  WindowRegisterClass(std::move(cls));
}
