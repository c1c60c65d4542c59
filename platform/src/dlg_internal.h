// What the dialog code, the controls, the message box and the standard dialogs share. Internal to
// the platform.
#pragma once

#include <QFont>
#include <QString>
#include <vector>

#include "pmdlg.h"
#include "window.h"

// The class of every dialog window (a top-level window with the dialog's frame).
inline constexpr PCSZ kDialogClass = "#dialog";

// Control widgets keep keys that move between controls (Tab, Enter, Esc, Alt+letter...) away from
// Qt and post them as WM_CHAR to the control, whose procedure hands what it does not use to its
// owner, the dialog.
inline constexpr ULONG WM_CTLINTERNAL = 0x0FF0;  // posted by a control's widget to its own window: mp1 kind

// Registers the dialog class and the control classes (static, button, entry field, list box) once.
void ControlsRegisterClasses();

// Per-dialog state.
struct DialogExtra : WindowExtra {
  ULONG flCreateFlags = 0;
  bool dismissed = false;
  bool running = false;  // inside its modal loop
  ULONG result = 0;
  std::vector<HWND> order;  // controls in template (tab) order
  HWND lastFocus = NULLHANDLE;
  ULONG user = 0;  // for the platform's own dialogs (the message box keeps its style here)
};

DialogExtra* DialogFromHandle(HWND hwnd);

// Makes a dialog from a template held anywhere (a resource, or one the platform builds itself):
// creates the window hidden at the template's place relative to the owner, its controls, sets the
// procedure and sends WM_INITDLG. NULLHANDLE when the template is empty or a window fails.
HWND DlgCreate(HWND hwndOwner, PFNWP pfnDlgProc, const DLGTEMPLATEITEM* items, ULONG count, PVOID pCreateParams);

// Places a not yet shown dialog centred over its owner's top-level window (or the screen).
void DlgCenterOverOwner(HWND hwndDlg);

// The innermost dialog whose modal loop is running (dialog, message box or standard dialog), for
// tests that answer it; NULLHANDLE when none runs.
HWND DlgQueryModal();

// The general font that dialog units follow, and one dialog unit in pixels.
QFont DlgFont();
double DlgUnitX();
double DlgUnitY();
LONG DlgToPixelsX(LONG units);
LONG DlgToPixelsY(LONG units);

// Turns "~" mnemonics into Qt's "&" ones ("&" itself doubled); the mnemonic letter of a text
// (0 for none); a text without its "~".
QString DlgQtMnemonicText(PCSZ text);
char32_t DlgMnemonicOf(const std::string& text);
QString DlgPlainText(const std::string& text);

// Sends WM_CONTROL (id, code) with mp2 the control, to the control's owner.
MRESULT CtlNotify(HWND hwndControl, USHORT code);

// The kind of a control for keyboard navigation.
enum class CtlKind { Other, Static, GroupBox, PushButton, CheckBox, RadioButton, EntryField, ListBox };
CtlKind CtlKindOf(HWND hwnd);

// Shrinks a list box to the whole rows that fit in it, its top edge staying where it is.
void ListBoxFitWholeRows(HWND hwndList);

// True while a list box tells its owner of LN_ENTER that Enter typed in it caused (not a double click).
bool ListBoxEnterIsKey(HWND hwndList);

// The controls of the group a control belongs to, in tab order: from the nearest WS_GROUP control
// at or before it up to the control before the next WS_GROUP.
std::vector<HWND> DlgGroupOf(HWND hwndControl);

// Gives a dialog's control the focus and remembers it as the dialog's focus.
void DlgSetFocus(HWND hwndDlg, HWND hwndControl);

// Makes a control's widget pass navigation keys to the platform as messages.
void CtlInstallKeyFilter(QWidget* widget, bool allKeys);
