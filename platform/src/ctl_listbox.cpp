// List boxes: single selection, each item a text and a handle. The user's selections and double
// clicks come through the queue; the program's LM_SELECTITEM notifies at once.
#include <QListWidget>
#include <QScrollBar>
#include <cstring>

#include "bytetext.h"
#include "dlg_internal.h"

namespace {

enum InternalKind : ULONG { kUserSelected = 1, kUserEntered = 2 };

constexpr int kHandleRole = Qt::UserRole + 1;
// The item's text as the program gave it: file names need not be UTF-8, and what is shown of them
// (with U+FFFD for a bad byte) must not be what the program gets back.
constexpr int kBytesRole = Qt::UserRole + 2;

std::string BytesOf(const QListWidgetItem& item) { return item.data(kBytesRole).toByteArray().toStdString(); }

void SetText(QListWidgetItem& item, std::string bytes) {
  item.setText(ByteTextOf(bytes).shown);
  item.setData(kBytesRole, QByteArray::fromStdString(bytes));
}

struct ListExtra : WindowExtra {
  int inProc = 0;         // the procedure changes the selection itself: no posted notification
  bool enterKey = false;  // the LN_ENTER being sent comes from the Enter key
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
bool SortsBefore(const QListWidgetItem& a, const QListWidgetItem& b) {
  const int c = a.text().compare(b.text(), Qt::CaseInsensitive);
  return c != 0 ? c < 0 : BytesOf(a) < BytesOf(b);
}

MRESULT Insert(QListWidget& list, SHORT where, PCSZ text) {
  auto item = std::make_unique<QListWidgetItem>();
  SetText(*item, text != nullptr ? text : "");
  int at;
  if (where == LIT_END) {
    at = list.count();
  } else if (where == LIT_SORTASCENDING || where == LIT_SORTDESCENDING) {
    at = 0;
    const bool ascending = where == LIT_SORTASCENDING;
    while (at < list.count()) {
      const QListWidgetItem& other = *list.item(at);
      if (ascending ? SortsBefore(*item, other) : SortsBefore(other, *item)) break;
      ++at;
    }
  } else if (where >= 0) {
    at = std::min<int>(where, list.count());
  } else {
    return FromShort(LIT_ERROR);
  }
  item->setData(kHandleRole, QVariant::fromValue<qulonglong>(0));
  list.insertItem(at, item.release());
  return FromShort(at);
}

bool TextMatches(const QListWidgetItem& item, const std::string& wantedBytes, const QString& wanted, USHORT fl) {
  if ((fl & LSS_CASESENSITIVE) != 0) {
    // Exactly: on the bytes, so that two names that show alike are still told apart.
    const std::string bytes = BytesOf(item);
    if ((fl & LSS_SUBSTRING) != 0) return bytes.find(wantedBytes) != std::string::npos;
    if ((fl & LSS_PREFIX) != 0) return bytes.starts_with(wantedBytes);
    return bytes == wantedBytes;
  }
  const QString& text = item.text();
  if ((fl & LSS_SUBSTRING) != 0) return text.contains(wanted, Qt::CaseInsensitive);
  if ((fl & LSS_PREFIX) != 0) return text.startsWith(wanted, Qt::CaseInsensitive);
  return text.compare(wanted, Qt::CaseInsensitive) == 0;
}

MRESULT Search(const QListWidget& list, USHORT fl, SHORT start, PCSZ text) {
  const int n = list.count();
  if (text == nullptr || n == 0) return FromShort(LIT_NONE);
  if (start < LIT_FIRST || start >= n) return FromShort(LIT_ERROR);
  const std::string wantedBytes = text;
  const QString wanted = ByteTextOf(wantedBytes).shown;
  // The search begins after the start item and wraps round to it.
  for (int k = 1; k <= n; ++k) {
    const int i = (start + k + n) % n;
    if (TextMatches(*list.item(i), wantedBytes, wanted, fl)) return FromShort(i);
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
  const std::string bytes = BytesOf(*list.item(index));
  if (buffer == nullptr || size == 0) return MRFROMLONG(0);
  size_t n = std::min<size_t>(static_cast<size_t>(bytes.size()), size - 1u);
  // A cut never splits a character.
  while (n > 0 && n < static_cast<size_t>(bytes.size()) && (static_cast<unsigned char>(bytes[n]) & 0xC0) == 0x80) --n;
  std::memcpy(buffer, bytes.data(), n);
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
    case LM_QUERYITEMCOUNT:
      return MRFROMLONG(static_cast<ULONG>(list->count()));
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
      SetText(*list->item(i), mp2 != nullptr ? static_cast<PCSZ>(mp2) : "");
      return MRFROMLONG(TRUE);
    }
    case LM_QUERYITEMTEXTLENGTH: {
      const SHORT i = ShortOf(mp1);
      if (i < 0 || i >= list->count()) return FromShort(LIT_ERROR);
      return MRFROMLONG(static_cast<ULONG>(BytesOf(*list->item(i)).size()));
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
        // Enter chooses the list's item; a dialog that does nothing with that leaves it to its default
        // procedure, which presses the default button.
        x->enterKey = true;
        CtlNotify(hwnd, LN_ENTER);
        if (Window* after = WindowFromHandle(hwnd))
          if (ListExtra* e = ExtraOf(*after)) e->enterKey = false;
        return MRFROMLONG(TRUE);
      }
      return w->owner != NULLHANDLE ? WinSendMsg(w->owner, msg, mp1, mp2) : nullptr;
    }
    default:
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

}  // namespace

void ListBoxFitWholeRows(HWND hwndList) {
  Window* w = WindowFromHandle(hwndList);
  QListWidget* list = w != nullptr ? ListOf(*w) : nullptr;
  if (list == nullptr || (w->style & LS_NOADJUSTPOS) != 0) return;
  // A row's height, measured on an item the user never sees.
  list->addItem(QStringLiteral("Xy"));
  const int row = list->sizeHintForRow(list->count() - 1);
  delete list->takeItem(list->count() - 1);
  const int frame = 2 * list->frameWidth();
  SWP swp{};
  if (row <= 0 || !WinQueryWindowPos(hwndList, &swp) || swp.cy - frame < row) return;
  const LONG cy = frame + (swp.cy - frame) / row * row;
  if (cy != swp.cy)
    WinSetWindowPos(hwndList, NULLHANDLE, swp.x, swp.y + (swp.cy - cy), swp.cx, cy, SWP_MOVE | SWP_SIZE);
}

bool ListBoxEnterIsKey(HWND hwndList) {
  Window* w = WindowFromHandle(hwndList);
  const ListExtra* x = w != nullptr ? ExtraOf(*w) : nullptr;
  return x != nullptr && x->enterKey;
}

void ListBoxRegisterClass() {
  WindowClass cls;
  cls.name = WC_LISTBOX;
  cls.pfnwp = ListProc;
  cls.createWidget = MakeListWidget;
  WindowRegisterClass(std::move(cls));
}
