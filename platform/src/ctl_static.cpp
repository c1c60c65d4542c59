// Static controls: text, group box and icon.
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPixmap>
#include <QStyle>

#include "dlg_internal.h"

namespace {

ULONG KindOf(ULONG style) { return style & 0xFF; }

Qt::Alignment AlignmentOf(ULONG style) {
  Qt::Alignment a = (style & DT_CENTER) ? Qt::AlignHCenter : (style & DT_RIGHT) ? Qt::AlignRight : Qt::AlignLeft;
  a |= (style & DT_VCENTER) ? Qt::AlignVCenter : (style & DT_BOTTOM) ? Qt::AlignBottom : Qt::AlignTop;
  return a;
}

// The mnemonic letter is underlined as the user knows it from buttons; the rest is shown as it is.
QString LabelHtml(const std::string& text) {
  const QString in = QString::fromStdString(text);
  const qsizetype at = in.indexOf(u'~');
  if (at < 0 || at + 1 >= in.size()) return in.toHtmlEscaped();
  return in.left(at).toHtmlEscaped() + QStringLiteral("<u>") + QString(in[at + 1]).toHtmlEscaped() +
         QStringLiteral("</u>") + in.mid(at + 2).toHtmlEscaped();
}

// "#warning", "#error", "#information" and "#query" name the message box icons; any other text
// (normally none) shows the program's icon, pointer resource 1.
QPixmap IconFor(const std::string& text, int size) {
  QStyle::StandardPixmap sp = QStyle::SP_CustomBase;
  if (text == "#warning") sp = QStyle::SP_MessageBoxWarning;
  if (text == "#error") sp = QStyle::SP_MessageBoxCritical;
  if (text == "#information") sp = QStyle::SP_MessageBoxInformation;
  if (text == "#query") sp = QStyle::SP_MessageBoxQuestion;
  if (sp != QStyle::SP_CustomBase) return QApplication::style()->standardIcon(sp).pixmap(size, size);
  QPixmap pm;
  if (const RESOURCE* r = WinQueryResource(NULLHANDLE, RT_POINTER, 1); r != nullptr && r->pData != nullptr)
    pm.loadFromData(static_cast<const uchar*>(r->pData), r->cItems);
  if (pm.isNull()) return QApplication::style()->standardIcon(QStyle::SP_DesktopIcon).pixmap(size, size);
  return pm.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

// Word wrapping cannot break a word, and a file name is often one word wider than a box: a long
// word may break after any character. A zero-width space marks each place, on screen only; the
// window's text stays as it was given.
std::string BreakableWords(const std::string& text) {
  constexpr size_t kLongWord = 24;
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    size_t j = i;
    while (j < text.size() && text[j] != ' ' && text[j] != '\n') ++j;
    if (j - i < kLongWord) {
      out.append(text, i, j - i);
    } else {
      for (size_t k = i; k < j; ++k) {
        out += text[k];
        // After each whole UTF-8 character: the next byte is not a continuation byte.
        const bool whole = k + 1 < j && (static_cast<unsigned char>(text[k + 1]) & 0xC0) != 0x80;
        if (whole) out += "\xE2\x80\x8B";
      }
    }
    while (j < text.size() && (text[j] == ' ' || text[j] == '\n')) out += text[j++];
    i = j;
  }
  return out;
}

void ShowText(Window& w) {
  if (!w.widget) return;
  if (auto* box = dynamic_cast<QGroupBox*>(w.widget.data())) {
    box->setTitle(DlgPlainText(w.text));
  } else if (auto* label = dynamic_cast<QLabel*>(w.widget.data())) {
    if (KindOf(w.style) == SS_ICON) {
      const int size = std::max(16, std::min(label->width(), label->height()));
      label->setPixmap(IconFor(w.text, size > 16 ? size : 32));
    } else if (label->wordWrap()) {
      label->setText(LabelHtml(BreakableWords(w.text)));
    } else {
      label->setText(LabelHtml(w.text));
    }
  }
}

QWidget* MakeStaticWidget(Window& w, QWidget* host) {
  QWidget* widget;
  switch (KindOf(w.style)) {
    case SS_GROUPBOX: {
      auto* box = new QGroupBox(host);
      box->setFlat(false);
      widget = box;
      break;
    }
    case SS_ICON: {
      auto* label = new QLabel(host);
      label->setAlignment(Qt::AlignCenter);
      widget = label;
      break;
    }
    default: {
      auto* label = new QLabel(host);
      label->setTextFormat(Qt::RichText);
      label->setAlignment(AlignmentOf(w.style));
      label->setWordWrap((w.style & DT_WORDBREAK) != 0);
      label->setTextInteractionFlags(Qt::NoTextInteraction);
      widget = label;
      break;
    }
  }
  widget->setFocusPolicy(Qt::NoFocus);
  // Statics lie under the controls they frame or label; clicks go to what lies on top.
  widget->setAttribute(Qt::WA_TransparentForMouseEvents, KindOf(w.style) == SS_GROUPBOX);
  return widget;
}

MRESULT StaticProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  Window* w = WindowFromHandle(hwnd);
  if (w == nullptr) return nullptr;
  switch (msg) {
    case WM_CREATE:
      ShowText(*w);
      return nullptr;
    case WM_SIZE:
      if (KindOf(w->style) == SS_ICON) ShowText(*w);
      return nullptr;
    case WM_SETWINDOWPARAMS: {
      const auto* p = static_cast<const WNDPARAMS*>(mp1);
      if (p == nullptr || (p->fsStatus & WPM_TEXT) == 0) return MRFROMLONG(FALSE);
      w->text.assign(p->pszText != nullptr ? p->pszText : "", p->pszText != nullptr ? p->cchText : 0);
      ShowText(*w);
      return MRFROMLONG(TRUE);
    }
    case WM_CHAR:
      // A static never has the focus; keys meant for the dialog go on to it.
      return w->owner != NULLHANDLE ? WinSendMsg(w->owner, msg, mp1, mp2) : nullptr;
    default:
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

}  // namespace

void StaticRegisterClass() {
  WindowClass cls;
  cls.name = WC_STATIC;
  cls.pfnwp = StaticProc;
  cls.createWidget = MakeStaticWidget;
  WindowRegisterClass(std::move(cls));
}
