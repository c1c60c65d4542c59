// List boxes: single selection, each item a text and a handle. The user's selections and double
// clicks come through the queue; the program's LM_SELECTITEM notifies at once.
#include "dlg_internal.h"

#include <QListWidget>
#include <QScrollBar>

#include <cstring>

namespace {

enum InternalKind : ULONG { kUserSelected = 1, kUserEntered = 2 };

constexpr int kHandleRole = Qt::UserRole + 1;

struct ListExtra : WindowExtra {
  int inProc = 0;  // the procedure changes the selection itself: no posted notification
};

QListWidget* ListOf(const Window& w) { return dynamic_cast<QListWidget*>(w.widget.data()); }
ListExtra* ExtraOf(Window& w) { return dynamic_cast<ListExtra*>(w.extra.get()); }

MRESULT FromShort(int value) { return MRFROMLONG(static_cast<ULONG>(static_cast<LONG>(value))); }
SHORT ShortOf(MPARAM mp) { return static_cast<SHORT>(SHORT1FROMMP(mp)); }

QWidget* MakeListWidget(Window& w, QWidget* host) {
  w.extra = std::make_unique<ListExtra>();
  auto* list = new QListWidget(host);
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  list->setUniformItemSizes(true);
  list->setHorizontalScrollBarPolicy((w.style & LS_HORZSCROLL) != 0 ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
  list->setTextElideMode(Qt::ElideNone);
  const HWND hwnd = w.hwnd;
  QObject::connect(list, &QListWidget::itemSelectionChanged, list, [hwnd] {
    Window* self = WindowFromHandle(hwnd);
    if (self == nullptr || self->destroying) return;
    if (ListExtra* x = ExtraOf(*self); x != nullptr && x->inProc == 0)
      WinPostMsg(hwnd, WM_CTLINTERNAL, MPFROMLONG(kUserSelected), MPVOID);
  });
  QObject::connect(list, &QListWidget::itemDoubleClicked, list,
                   [hwnd] { WinPostMsg(hwnd, WM_CTLINTERNAL, MPFROMLONG(kUserEntered), MPVOID); });
  CtlInstallKeyFilter(list, false);
  return list;
}

int Selected(const QListWidget& list) {
  for (int i = 0; i < list.count(); ++i)
    if (list.item(i)->isSelected()) return i;
  return LIT_NONE;
}

// Sorted insertion compares without regard to case first, so "apple" and "Banana" sort as a person
// expects, and falls back to the exact bytes to keep the order total.
bool SortsBefore(const QString& a, const QString& b) {
  const int c = a.compare(b, Qt::CaseInsensitive);
  return c != 0 ? c < 0 : a < b;
}

MRESULT Insert(QListWidget& list, SHORT where, PCSZ text) {
  const QString s = QString::fromUtf8(text != nullptr ? text : "");
  int at;
  if (where == LIT_END) {
    at = list.count();
  } else if (where == LIT_SORTASCENDING || where == LIT_SORTDESCENDING) {
    at = 0;
    const bool ascending = where == LIT_SORTASCENDING;
    while (at < list.count()) {
      const QString other = list.item(at)->text();
      if (ascending ? SortsBefore(s, other) : SortsBefore(other, s)) break;
      ++at;
    }
  } else if (where >= 0) {
    at = std::min<int>(where, list.count());
  } else {
    return FromShort(LIT_ERROR);
  }
  auto* item = new QListWidgetItem(s);
  item->setData(kHandleRole, QVariant::fromValue<qulonglong>(0));
  list.insertItem(at, item);
  return FromShort(at);
}

bool TextMatches(const QString& item, const QString& wanted, USHORT fl) {
  const Qt::CaseSensitivity cs = (fl & LSS_CASESENSITIVE) != 0 ? Qt::CaseSensitive : Qt::CaseInsensitive;
  if ((fl & LSS_SUBSTRING) != 0) return item.contains(wanted, cs);
  if ((fl & LSS_PREFIX) != 0) return item.startsWith(wanted, cs);
  return item.compare(wanted, cs) == 0;
}

MRESULT Search(const QListWidget& list, USHORT fl, SHORT start, PCSZ text) {
  const int n = list.count();
  if (text == nullptr || n == 0) return FromShort(LIT_NONE);
  if (start < LIT_FIRST || start >= n) return FromShort(LIT_ERROR);
  const QString wanted = QString::fromUtf8(text);
  // The search begins after the start item and wraps round to it.
  for (int k = 1; k <= n; ++k) {
    const int i = (start + k + n) % n;
    if (TextMatches(list.item(i)->text(), wanted, fl)) return FromShort(i);
  }
  return FromShort(LIT_NONE);
}

MRESULT Select(HWND hwnd, QListWidget& list, SHORT index, bool on) {
  const int before = Selected(list);
  if (index == LIT_NONE && !on) {
    list.clearSelection();
  } else {
    if (index < 0 || index >= list.count()) return MRFROMLONG(FALSE);
    QListWidgetItem* item = list.item(index);
    if (on) {
      list.setCurrentItem(item);
      item->setSelected(true);
      list.scrollToItem(item);
    } else {
      item->setSelected(false);
    }
  }
  if (Selected(list) != before) CtlNotify(hwnd, LN_SELECT);
  return MRFROMLONG(TRUE);
}

MRESULT QueryText(const QListWidget& list, SHORT index, USHORT size, char* buffer) {
  if (index < 0 || index >= list.count()) {
    if (buffer != nullptr && size > 0) buffer[0] = '\0';
    return MRFROMLONG(0);
  }
  const QByteArray bytes = list.item(index)->text().toUtf8();
  if (buffer == nullptr || size == 0) return MRFROMLONG(0);
  size_t n = std::min<size_t>(static_cast<size_t>(bytes.size()), size - 1u);
  // A cut never splits a character.
  while (n > 0 && n < static_cast<size_t>(bytes.size()) && (static_cast<unsigned char>(bytes[n]) & 0xC0) == 0x80) --n;
  std::memcpy(buffer, bytes.constData(), n);
  buffer[n] = '\0';
  return MRFROMLONG(static_cast<ULONG>(n));
}

MRESULT ListProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  Window* w = WindowFromHandle(hwnd);
  if (w == nullptr) return nullptr;
  QListWidget* list = ListOf(*w);
  ListExtra* x = ExtraOf(*w);
  if (list == nullptr || x == nullptr) return WinDefWindowProc(hwnd, msg, mp1, mp2);
  // Everything the procedure does to the list below is its own doing, not the user's.
  struct InProc {
    ListExtra* x;
    explicit InProc(ListExtra* e) : x(e) { ++x->inProc; }
    ~InProc() { --x->inProc; }
  };
  switch (msg) {
    case WM_CTLINTERNAL:
      if (LONGFROMMP(mp1) == kUserSelected) CtlNotify(hwnd, LN_SELECT);
      if (LONGFROMMP(mp1) == kUserEntered) CtlNotify(hwnd, LN_ENTER);
      return nullptr;
    case LM_QUERYITEMCOUNT: return MRFROMLONG(static_cast<ULONG>(list->count()));
    case LM_INSERTITEM: {
      const InProc guard(x);
      return Insert(*list, ShortOf(mp1), static_cast<PCSZ>(mp2));
    }
    case LM_SETTOPINDEX: {
      const SHORT i = ShortOf(mp1);
      if (i < 0 || i >= list->count()) return MRFROMLONG(FALSE);
      list->scrollToItem(list->item(i), QAbstractItemView::PositionAtTop);
      return MRFROMLONG(TRUE);
    }
    case LM_QUERYTOPINDEX: {
      if (list->count() == 0) return FromShort(LIT_NONE);
      const QModelIndex top = list->indexAt(QPoint(1, 1));
      return FromShort(top.isValid() ? top.row() : 0);
    }
    case LM_DELETEITEM: {
      const SHORT i = ShortOf(mp1);
      if (i < 0 || i >= list->count()) return FromShort(LIT_ERROR);
      const InProc guard(x);
      const bool wasSelected = list->item(i)->isSelected();
      delete list->takeItem(i);
      // Qt would carry the selection on to a neighbour; here a deleted selection is just gone.
      if (wasSelected) list->clearSelection();
      return MRFROMLONG(static_cast<ULONG>(list->count()));
    }
    case LM_DELETEALL: {
      const InProc guard(x);
      list->clear();
      return MRFROMLONG(TRUE);
    }
    case LM_SELECTITEM: {
      const InProc guard(x);
      return Select(hwnd, *list, ShortOf(mp1), SHORT1FROMMP(mp2) != 0);
    }
    case LM_QUERYSELECTION: {
      const SHORT after = ShortOf(mp1);
      const int sel = Selected(*list);
      return FromShort(sel > after ? sel : LIT_NONE);
    }
    case LM_SETITEMTEXT: {
      const SHORT i = ShortOf(mp1);
      if (i < 0 || i >= list->count()) return MRFROMLONG(FALSE);
      list->item(i)->setText(QString::fromUtf8(mp2 != nullptr ? static_cast<PCSZ>(mp2) : ""));
      return MRFROMLONG(TRUE);
    }
    case LM_QUERYITEMTEXTLENGTH: {
      const SHORT i = ShortOf(mp1);
      if (i < 0 || i >= list->count()) return FromShort(LIT_ERROR);
      return MRFROMLONG(static_cast<ULONG>(list->item(i)->text().toUtf8().size()));
    }
    case LM_QUERYITEMTEXT:
      return QueryText(*list, ShortOf(mp1), SHORT2FROMMP(mp1), static_cast<char*>(mp2));
    case LM_SETITEMHANDLE: {
      const SHORT i = ShortOf(mp1);
      if (i < 0 || i >= list->count()) return MRFROMLONG(FALSE);
      list->item(i)->setData(kHandleRole, QVariant::fromValue<qulonglong>(reinterpret_cast<std::uintptr_t>(mp2)));
      return MRFROMLONG(TRUE);
    }
    case LM_QUERYITEMHANDLE: {
      const SHORT i = ShortOf(mp1);
      if (i < 0 || i >= list->count()) return nullptr;
      return reinterpret_cast<MRESULT>(
          static_cast<std::uintptr_t>(list->item(i)->data(kHandleRole).value<qulonglong>()));
    }
    case LM_SEARCHSTRING:
      return Search(*list, SHORT1FROMMP(mp1), static_cast<SHORT>(SHORT2FROMMP(mp1)), static_cast<PCSZ>(mp2));
    case WM_CHAR: {
      const USHORT fs = SHORT1FROMMP(mp1);
      const USHORT vk = SHORT2FROMMP(mp2);
      if ((fs & KC_KEYUP) == 0 && (fs & KC_VIRTUALKEY) != 0 && (vk == VK_NEWLINE || vk == VK_ENTER) &&
          (fs & (KC_ALT | KC_CTRL)) == 0) {
        // Enter in a list chooses its item; it does not also press the dialog's default button.
        CtlNotify(hwnd, LN_ENTER);
        return MRFROMLONG(TRUE);
      }
      return w->owner != NULLHANDLE ? WinSendMsg(w->owner, msg, mp1, mp2) : nullptr;
    }
    default: return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

}  // namespace

void ListBoxRegisterClass() {
  WindowClass cls;
  cls.name = WC_LISTBOX;
  cls.pfnwp = ListProc;
  cls.createWidget = MakeListWidget;
  WindowRegisterClass(std::move(cls));
}
