/*
 * Test helpers that drive windows of the platform layer through the Qt widgets behind them. A
 * handle is turned into its widget or dialog data, and key and mouse events are built and
 * delivered with sendEvent, so each one has been handled when the call returns. Other helpers read
 * back what a widget shows: text, text width, contents width and a dialog's static texts and frame
 * flags. A handle with no widget makes the helpers do nothing or return an empty value.
 */
#include "platform_testing.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QRegion>
#include <QTest>

#include "dlg_internal.h"
#include "ps.h"
#include "window.h"

namespace {

// Null for a handle with no window behind it, which every caller checks first.
QWidget* WidgetOf(HWND hwnd) {
  const Window* window = WindowFromHandle(hwnd);
  return window != nullptr ? window->widget.data() : nullptr;
}

}  // namespace

// The clip region covers the whole image.
HPS CreateImagePS(QImage* image) {
  return PsCreateForImage(image, QRegion(0, 0, image->width(), image->height()), NULLHANDLE);
}

void DestroyImagePS(HPS hps) { PsDestroy(hps); }

// Only static controls are read, in the order the dialog keeps; a handle that is not a dialog
// gives no texts.
std::vector<std::string> StaticTexts(HWND dialog) {
  std::vector<std::string> texts;
  const DialogExtra* d = DialogFromHandle(dialog);
  if (d == nullptr) return texts;
  char text[1024];
  for (HWND control : d->order) {
    if (CtlKindOf(control) != CtlKind::Static) continue;
    WinQueryWindowText(control, sizeof text, text);
    texts.push_back(text);
  }
  return texts;
}

// All bits set for a handle that is not a dialog.
ULONG DialogFrameFlags(HWND dialog) {
  const DialogExtra* d = DialogFromHandle(dialog);
  return d != nullptr ? d->flCreateFlags : ~ULONG{0};
}

// F1..F12 map by their offset from VK_F1, so VK_F3 becomes Qt::Key_F3; any other key is ignored. A
// press and a release are both sent.
void PressFunctionKey(HWND hwnd, USHORT vk, bool shift) {
  QWidget* widget = WidgetOf(hwnd);
  if (widget == nullptr || vk < VK_F1 || vk > VK_F12) return;
  const int key = Qt::Key_F1 + (vk - VK_F1);
  const Qt::KeyboardModifiers modifiers = shift ? Qt::ShiftModifier : Qt::NoModifier;
  QKeyEvent press(QEvent::KeyPress, key, modifiers);
  QCoreApplication::sendEvent(widget, &press);
  QKeyEvent release(QEvent::KeyRelease, key, modifiers);
  QCoreApplication::sendEvent(widget, &release);
}

// The key code is the upper-case character and the event text is the character itself, so "a"
// sends Qt::Key_A with text "a", without modifiers.
void TypeKeys(HWND control, const char* text) {
  QWidget* widget = WidgetOf(control);
  if (widget == nullptr) return;
  for (const char* p = text; *p; ++p) {
    const QString character = QString(QChar(*p));
    const int key = QChar(*p).toUpper().unicode();
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, character);
    QCoreApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, character);
    QCoreApplication::sendEvent(widget, &release);
  }
}

// Goes to whichever widget has the focus, and does nothing when none has it.
void PressAltLetter(char letter) {
  QWidget* focus = QApplication::focusWidget();
  if (focus == nullptr) return;
  QTest::keyClick(focus, static_cast<Qt::Key>(QChar(letter).toUpper().unicode()), Qt::AltModifier);
}

// A negative y means the vertical middle of the control. The press holds the left button and the
// release holds none.
void ClickControl(HWND control, int x, int y) {
  QWidget* w = WidgetOf(control);
  if (w == nullptr) return;
  const QPointF at(x, y < 0 ? w->height() / 2.0 : y);
  QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QMouseEvent release(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(w, &press);
  QCoreApplication::sendEvent(w, &release);
}

// Press, release, double-click, release is the order of a real double click, sent to the viewport
// where the list's items take mouse input. An index with no item does nothing.
void DoubleClickListItem(HWND listbox, int index) {
  auto* list = dynamic_cast<QListWidget*>(WidgetOf(listbox));
  if (list == nullptr || list->item(index) == nullptr) return;
  const QPoint at = list->visualItemRect(list->item(index)).center();
  for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                            QEvent::MouseButtonRelease}) {
    QMouseEvent event(type, at, list->viewport()->mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &event);
  }
}

namespace {

// Only line edits and labels report text; any other widget gives an empty string.
QString Shown(HWND control) {
  QWidget* w = WidgetOf(control);
  if (auto* edit = dynamic_cast<QLineEdit*>(w)) return edit->text();
  if (auto* label = dynamic_cast<QLabel*>(w)) return label->text();
  return QString();
}

}  // namespace

std::string ShownText(HWND control) { return Shown(control).toStdString(); }

int ShownTextWidth(HWND control) {
  QWidget* w = WidgetOf(control);
  return w != nullptr ? QFontMetrics(w->font()).horizontalAdvance(Shown(control)) : 0;
}

int ContentsWidth(HWND control) {
  QWidget* w = WidgetOf(control);
  return w != nullptr ? w->contentsRect().width() : 0;
}

// The whole text is left selected afterwards.
std::string SelectAllText(HWND control) {
  auto* edit = dynamic_cast<QLineEdit*>(WidgetOf(control));
  if (edit == nullptr) return "";
  edit->selectAll();
  return edit->selectedText().toStdString();
}

// QFontInfo gives the family actually resolved for the system's general font.
std::string SystemGeneralFontFamily() {
  return QFontInfo(QFontDatabase::systemFont(QFontDatabase::GeneralFont)).family().toStdString();
}
