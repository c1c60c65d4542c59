// Menus: a window of class WC_MENU per menu bar, submenu and pop-up, shown by a QMenuBar or
// QMenu whose actions follow the items' attributes. Choices reach the owner as WM_COMMAND.
#include <QAction>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <cstring>

#include "window.h"
#include "window_classes.h"
#include "window_queue.h"

namespace {

// Asks a pop-up menu window to destroy itself once it has been dismissed (private to the class).
constexpr ULONG MM_ENDPOPUP = 0x01BE;

struct MenuItem {
  USHORT id = 0;
  USHORT afStyle = 0;
  USHORT afAttribute = 0;
  std::string text;
  HWND hwndSubMenu = NULLHANDLE;
  QAction* action = nullptr;
};

struct MenuExtra : WindowExtra {
  std::vector<MenuItem> items;
  int defaultId = -1;
  bool popup = false;  // shown by WinPopupMenu: destroyed once dismissed
};

MenuExtra* ExtraOf(HWND hwnd) {
  Window* w = WindowFromHandle(hwnd);
  if (w == nullptr || w->cls == nullptr || w->cls->name != WC_MENU) return nullptr;
  return static_cast<MenuExtra*>(w->extra.get());
}

QString QtText(const std::string& text) {
  QString out;
  for (const QChar c : QString::fromUtf8(text)) {
    if (c == u'~')
      out += u'&';
    else if (c == u'&')
      out += QStringLiteral("&&");
    else
      out += c;
  }
  return out;
}

void ApplyAttributes(const MenuItem& item) {
  if (item.action == nullptr) return;
  item.action->setEnabled((item.afAttribute & MIA_DISABLED) == 0);
  // Only checked items are checkable, so unchecked ones show no empty box.
  const bool checked = (item.afAttribute & MIA_CHECKED) != 0;
  item.action->setCheckable(checked);
  item.action->setChecked(checked);
}

// The menu whose owner hears of choices: the outermost menu window above this one.
HWND TopMenu(HWND hwnd) {
  HWND top = hwnd;
  for (const Window* w = WindowFromHandle(hwnd); w != nullptr; w = WindowFromHandle(w->parent)) {
    if (w->cls == nullptr || w->cls->name != WC_MENU) break;
    top = w->hwnd;
  }
  return top;
}

HWND MenuOwner(HWND hwnd) { return WinQueryWindow(TopMenu(hwnd), QW_OWNER); }

void PostChoice(HWND menu, USHORT id) {
  if (const HWND owner = MenuOwner(menu))
    QueuePost(owner, WM_COMMAND, MPFROMSHORT(id), MPFROM2SHORT(CMDSRC_MENU, TRUE));
}

struct Found {
  HWND menu = NULLHANDLE;
  size_t index = 0;
};

bool Find(HWND menu, USHORT id, bool submenus, Found* out) {
  const MenuExtra* mx = ExtraOf(menu);
  if (mx == nullptr) return false;
  for (size_t i = 0; i < mx->items.size(); ++i) {
    if (mx->items[i].id == id) {
      *out = Found{menu, i};
      return true;
    }
    if (submenus && mx->items[i].hwndSubMenu != NULLHANDLE && Find(mx->items[i].hwndSubMenu, id, true, out))
      return true;
  }
  return false;
}

MenuItem* ItemAt(const Found& f) {
  MenuExtra* mx = ExtraOf(f.menu);
  return mx != nullptr && f.index < mx->items.size() ? &mx->items[f.index] : nullptr;
}

}  // namespace

bool MenuItemDisabledNow(HWND menu, USHORT id) {
  Found f;
  if (!Find(menu, id, true, &f)) return false;
  // An owner keeps items up to date only when their menu opens (the state they show is often
  // costly to work out), so it is asked now, as a menu about to open asks it.
  if (f.menu != menu)
    if (const HWND owner = MenuOwner(f.menu))
      WindowCall(owner, WM_INITMENU, MPFROMSHORT(WinQueryWindowUShort(f.menu, QWS_ID)), MPFROMHWND(f.menu));
  if (!Find(menu, id, true, &f)) return false;
  const MenuItem* it = ItemAt(f);
  return it != nullptr && (it->afAttribute & MIA_DISABLED) != 0;
}

namespace {

// A conditional cascade runs its default item when the item itself is chosen.
bool RunDefaultOfCascade(QMenu* parentMenu, QAction* action) {
  if (action == nullptr || action->menu() == nullptr) return false;
  const HWND sub = WindowFromWidget(action->menu());
  if (sub == NULLHANDLE || (WinQueryWindowULong(sub, QWL_STYLE) & MS_CONDITIONALCASCADE) == 0) return false;
  const MenuExtra* mx = ExtraOf(sub);
  if (mx == nullptr || mx->items.empty()) return false;
  const USHORT id = mx->defaultId >= 0 ? static_cast<USHORT>(mx->defaultId) : mx->items.front().id;
  PostChoice(sub, id);
  for (QWidget* m = parentMenu; m != nullptr; m = m->parentWidget())
    if (auto* menu = dynamic_cast<QMenu*>(m)) menu->hide();
  return true;
}

// Qt opens a submenu on hover and on its item; for a conditional cascade only the arrow (and the
// Right key) open it, and a click on the rest of the item, or Enter, runs the default item.
class CascadeFilter : public QObject {
 public:
  bool eventFilter(QObject* obj, QEvent* ev) override {
    auto* menu = dynamic_cast<QMenu*>(obj);
    if (menu == nullptr) return false;
    if (ev->type() == QEvent::MouseButtonRelease) {
      const QPoint pos = static_cast<QMouseEvent*>(ev)->position().toPoint();
      QAction* action = menu->actionAt(pos);
      const int arrowZone = menu->fontMetrics().height() * 2;
      if (pos.x() < menu->width() - arrowZone) return RunDefaultOfCascade(menu, action);
    } else if (ev->type() == QEvent::KeyPress) {
      const int key = static_cast<QKeyEvent*>(ev)->key();
      if (key == Qt::Key_Return || key == Qt::Key_Enter) return RunDefaultOfCascade(menu, menu->activeAction());
    }
    return false;
  }
};

CascadeFilter* cascadeFilter() {
  static auto* filter = new CascadeFilter;
  return filter;
}

QWidget* MakeMenuWidget(Window& w, QWidget* host) {
  w.extra = std::make_unique<MenuExtra>();
  w.qtPlaced = true;
  const HWND hwnd = w.hwnd;
  if (w.style & MS_ACTIONBAR) {
    auto* bar = new QMenuBar(host);
    bar->setNativeMenuBar(false);
    return bar;
  }
  auto* menu = new QMenu(host);
  menu->installEventFilter(cascadeFilter());
  QObject::connect(menu, &QMenu::aboutToShow, [hwnd] {
    // The owner sets the items' states now, and they show in the menu about to open.
    if (const HWND owner = MenuOwner(hwnd))
      WindowCall(owner, WM_INITMENU, MPFROMSHORT(WinQueryWindowUShort(hwnd, QWS_ID)), MPFROMHWND(hwnd));
  });
  QObject::connect(menu, &QMenu::aboutToHide, [hwnd] {
    if (const HWND owner = MenuOwner(hwnd))
      QueuePost(owner, WM_MENUEND, MPFROMSHORT(WinQueryWindowUShort(hwnd, QWS_ID)), MPFROMHWND(hwnd));
    if (const MenuExtra* mx = ExtraOf(hwnd); mx != nullptr && mx->popup) QueuePost(hwnd, MM_ENDPOPUP, MPVOID, MPVOID);
  });
  return menu;
}

void AddItem(HWND menu, const MENUTEMPLATEITEM& t, HWND sub) {
  Window* w = WindowFromHandle(menu);
  MenuExtra* mx = ExtraOf(menu);
  if (w == nullptr || mx == nullptr || !w->widget) return;
  MenuItem item;
  item.id = t.id;
  item.afStyle = t.afStyle;
  item.afAttribute = t.afAttribute;
  item.text = t.pszText != nullptr ? t.pszText : "";
  item.hwndSubMenu = sub;
  if (t.afStyle & MIS_SEPARATOR) {
    item.action = new QAction(w->widget);
    item.action->setSeparator(true);
  } else if (const Window* s = WindowFromHandle(sub); s != nullptr && s->widget) {
    auto* subMenu = static_cast<QMenu*>(s->widget.data());
    subMenu->setTitle(QtText(item.text));
    item.action = subMenu->menuAction();
  } else {
    item.action = new QAction(QtText(item.text), w->widget);
    QAction* action = item.action;
    QObject::connect(action, &QAction::triggered, [menu, action] {
      MenuExtra* m = ExtraOf(menu);
      if (m == nullptr) return;
      for (const MenuItem& it : m->items)
        if (it.action == action) {
          ApplyAttributes(it);  // Qt toggles a checkable action itself; the menu's state decides
          PostChoice(menu, it.id);
          return;
        }
    });
  }
  w->widget->addAction(item.action);
  ApplyAttributes(item);
  mx->items.push_back(std::move(item));
}

// Adds the items of one level, starting at items[i], and returns the index after them.
size_t Build(HWND menu, const MENUTEMPLATEITEM* items, size_t count, size_t i, USHORT level) {
  while (i < count && items[i].usLevel >= level) {
    const MENUTEMPLATEITEM& t = items[i];
    if (t.usLevel > level) {
      ++i;  // deeper items without a submenu above them belong nowhere
      continue;
    }
    ++i;
    HWND sub = NULLHANDLE;
    if (t.afStyle & MIS_SUBMENU) {
      sub = WindowCreate(menu, WC_MENU, t.pszText, 0, 0, 0, 0, 0, menu, HWND_BOTTOM, t.id, nullptr, nullptr);
      i = Build(sub, items, count, i, static_cast<USHORT>(level + 1));
    }
    AddItem(menu, t, sub);
  }
  return i;
}

MRESULT CopyText(const std::string& text, ULONG cch, PSZ buffer) {
  if (buffer == nullptr || cch == 0) return MRFROMLONG(text.size());
  const size_t n = std::min<size_t>(text.size(), cch - 1);
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
  return MRFROMLONG(n);
}

MRESULT MenuProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  MenuExtra* mx = ExtraOf(hwnd);
  if (mx == nullptr) return WinDefWindowProc(hwnd, msg, mp1, mp2);
  const USHORT id = SHORT1FROMMP(mp1);
  const bool submenus = SHORT2FROMMP(mp1) != 0;
  Found f;
  switch (msg) {
    case MM_QUERYITEM: {
      auto* out = static_cast<MENUITEM*>(PVOIDFROMMP(mp2));
      if (out == nullptr || !Find(hwnd, id, submenus, &f)) return MRFROMLONG(FALSE);
      const MenuItem& it = *ItemAt(f);
      *out = MENUITEM{static_cast<SHORT>(f.index), it.afStyle, it.afAttribute, it.id, it.hwndSubMenu, 0};
      return MRFROMLONG(TRUE);
    }
    case MM_SETITEMATTR: {
      if (!Find(hwnd, id, submenus, &f)) return MRFROMLONG(FALSE);
      MenuItem& it = *ItemAt(f);
      const USHORT mask = SHORT1FROMMP(mp2);
      it.afAttribute = static_cast<USHORT>((it.afAttribute & ~mask) | (SHORT2FROMMP(mp2) & mask));
      ApplyAttributes(it);
      return MRFROMLONG(TRUE);
    }
    case MM_QUERYITEMATTR:
      if (!Find(hwnd, id, submenus, &f)) return MRFROMLONG(0);
      return MRFROMSHORT(ItemAt(f)->afAttribute & SHORT1FROMMP(mp2));
    case MM_SETITEMTEXT: {
      if (!Find(hwnd, id, true, &f)) return MRFROMLONG(FALSE);
      MenuItem& it = *ItemAt(f);
      const auto* text = static_cast<const char*>(PVOIDFROMMP(mp2));
      it.text = text != nullptr ? text : "";
      if (it.action != nullptr) it.action->setText(QtText(it.text));
      return MRFROMLONG(TRUE);
    }
    case MM_QUERYITEMTEXT:
      if (!Find(hwnd, id, true, &f)) return MRFROMLONG(0);
      return CopyText(ItemAt(f)->text, SHORT2FROMMP(mp1), static_cast<PSZ>(PVOIDFROMMP(mp2)));
    case MM_QUERYITEMCOUNT:
      return MRFROMLONG(mx->items.size());
    case MM_ITEMIDFROMPOSITION: {
      const LONG pos = static_cast<SHORT>(id);
      if (pos < 0 || static_cast<size_t>(pos) >= mx->items.size()) return MRFROMSHORT(static_cast<USHORT>(MIT_ERROR));
      return MRFROMSHORT(mx->items[pos].id);
    }
    case MM_SETDEFAULTITEMID: {
      mx->defaultId = id;
      if (auto* menu = dynamic_cast<QMenu*>(WindowFromHandle(hwnd)->widget.data()))
        if (Find(hwnd, id, false, &f)) menu->setDefaultAction(ItemAt(f)->action);
      return MRFROMLONG(TRUE);
    }
    case MM_QUERYDEFAULTITEMID:
      return MRFROMSHORT(mx->defaultId >= 0 ? static_cast<USHORT>(mx->defaultId) : static_cast<USHORT>(MIT_NONE));
    case MM_ENDPOPUP:
      WinDestroyWindow(hwnd);
      return nullptr;
    default:
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

}  // namespace

void MenuRegisterClass() {
  WindowClass cls;
  cls.name = WC_MENU;
  cls.pfnwp = MenuProc;
  cls.createWidget = MakeMenuWidget;
  WindowRegisterClass(std::move(cls));
}

HWND MenuCreateFromResource(HWND parent, HWND owner, HMODULE hmod, ULONG idMenu, ULONG style, USHORT id) {
  const RESOURCE* r = WinQueryResource(hmod, RT_MENU, idMenu);
  if (r == nullptr || r->pData == nullptr) return NULLHANDLE;
  const HWND menu =
      WindowCreate(parent, WC_MENU, "", style & ~WS_VISIBLE, 0, 0, 0, 0, owner, HWND_TOP, id, nullptr, nullptr);
  if (menu == NULLHANDLE) return NULLHANDLE;
  Build(menu, static_cast<const MENUTEMPLATEITEM*>(r->pData), r->cItems, 0, 1);
  return menu;
}

HWND WinLoadMenu(HWND hwndOwner, HMODULE hmod, ULONG idMenu) {
  if (!QueueOnMainThread() || (hwndOwner != NULLHANDLE && WindowFromHandle(hwndOwner) == nullptr)) return NULLHANDLE;
  return MenuCreateFromResource(HWND_DESKTOP, hwndOwner, hmod, idMenu, 0, static_cast<USHORT>(idMenu));
}

BOOL WinPopupMenu(HWND hwndParent, HWND hwndOwner, HWND hwndMenu, LONG x, LONG y, LONG idItem, ULONG fs) {
  Window* w = WindowFromHandle(hwndMenu);
  MenuExtra* mx = ExtraOf(hwndMenu);
  if (w == nullptr || mx == nullptr || WindowFromHandle(hwndParent) == nullptr) return FALSE;
  auto* menu = dynamic_cast<QMenu*>(w->widget.data());
  if (menu == nullptr) return FALSE;
  if (WindowFromHandle(hwndOwner) != nullptr) w->owner = hwndOwner;
  POINTL pt{x, y};
  WinMapWindowPoints(hwndParent, HWND_DESKTOP, &pt, 1);
  const QRect screen = WindowDesktopRect();
  const QPoint global(screen.left() + pt.x, screen.top() + screen.height() - pt.y);
  QAction* at = nullptr;
  Found f;
  if ((fs & (PU_POSITIONONITEM | PU_SELECTITEM)) && Find(hwndMenu, static_cast<USHORT>(idItem), false, &f))
    at = ItemAt(f)->action;
  mx->popup = true;
  // Qt keeps every pop-up on the screen, which is what the constrain flags ask for; the mouse
  // buttons and the keyboard all work in a Qt menu.
  menu->popup(global, (fs & PU_POSITIONONITEM) ? at : nullptr);
  if ((fs & PU_SELECTITEM) && at != nullptr) menu->setActiveAction(at);
  return TRUE;
}
