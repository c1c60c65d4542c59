// The help manager: help instances (object windows that take the requests), their association
// with the application's frame, and the search for the panel of a window and its focused control.
#include "help_manager.h"

#include <unistd.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <memory>

#include "help_library.h"
#include "help_window.h"
#include "window.h"

namespace {

constexpr PCSZ kHelpInstanceClass = "#helpinstance";
// Posted to an instance by F1 on a menu item: mp1 the item's id, mp2 the window the menu belongs to.
constexpr ULONG HM_MENUITEM_HELP = 0x023F;
// The documented size of HELPINIT with 32-bit pointers; the fields this platform reads all lie in
// any block that long.
constexpr ULONG kHelpInitMinimum = 44;

struct HelpInstance : WindowExtra {
  HMODULE hmod = NULLHANDLE;
  std::vector<HelpTableEntry> table;
  std::shared_ptr<const HelpLibrary> library;
  QString title;
  bool showPanelIds = false;
  HWND associated = NULLHANDLE;
  QPointer<HelpWindow> window;

  ~HelpInstance() override {
    // The window may be inside one of its own handlers (a link that led to an error box whose loop
    // ended the program), so it goes later.
    if (window) {
      window->hide();
      window->deleteLater();
    }
  }
};

std::vector<HWND> instances;

HelpInstance* InstanceFromHandle(HWND hwnd) {
  Window* w = WindowFromHandle(hwnd);
  return w != nullptr ? dynamic_cast<HelpInstance*>(w->extra.get()) : nullptr;
}

bool IsTopLevel(const Window& w) { return w.parent == HWND_DESKTOP; }

// The window on the desktop that hwnd belongs to (itself when it is one).
HWND TopLevelOf(HWND hwnd) {
  for (const Window* w = WindowFromHandle(hwnd); w != nullptr; w = WindowFromHandle(w->parent))
    if (IsTopLevel(*w)) return w->hwnd;
  return NULLHANDLE;
}

// The top-level windows a request passes: the window's own, then its owner's, and so on.
std::vector<HWND> OwnerChain(HWND hwnd) {
  std::vector<HWND> chain;
  for (HWND top = TopLevelOf(hwnd); top != NULLHANDLE && chain.size() < 32;) {
    if (std::find(chain.begin(), chain.end(), top) != chain.end()) break;
    chain.push_back(top);
    const Window* w = WindowFromHandle(top);
    top = w != nullptr ? TopLevelOf(w->owner) : NULLHANDLE;
  }
  return chain;
}

HWND InstanceFor(const std::vector<HWND>& chain) {
  for (HWND top : chain)
    for (HWND inst : instances)
      if (const HelpInstance* h = InstanceFromHandle(inst); h != nullptr && h->associated == top) return inst;
  return NULLHANDLE;
}

// Where the help manager's questions and error reports go: the associated frame's client.
HWND AppWindow(const HelpInstance& h) {
  if (WindowFromHandle(h.associated) == nullptr) return NULLHANDLE;
  const HWND client = WinWindowFromID(h.associated, FID_CLIENT);
  return client != NULLHANDLE ? client : h.associated;
}

MRESULT Failed(HWND hwndInstance, ULONG code) {
  if (const HelpInstance* h = InstanceFromHandle(hwndInstance))
    if (const HWND app = AppWindow(*h)) WinSendMsg(app, HM_ERROR, MPFROMLONG(code), MPVOID);
  return MRFROMLONG(code);
}

HelpWindow* WindowOf(HWND hwndInstance) {
  HelpInstance* h = InstanceFromHandle(hwndInstance);
  if (h == nullptr) return nullptr;
  if (!h->window) {
    h->window = new HelpWindow(h->library, h->title, h->showPanelIds, [hwndInstance](USHORT id) {
      // A followed link is a request like any other, served by the message loop in its turn.
      WinPostMsg(hwndInstance, HM_DISPLAY_HELP, MPFROMSHORT(id), MPFROMSHORT(HM_RESOURCEID));
    });
    if (const Window* app = WindowFromHandle(h->associated); app != nullptr && app->widget)
      h->window->PlaceBeside(app->widget->frameGeometry());
  }
  return h->window;
}

MRESULT DisplayPanel(HWND hwndInstance, USHORT panel) {
  const HelpInstance* h = InstanceFromHandle(hwndInstance);
  if (h == nullptr) return MRFROMLONG(HMERR_INVALID_HELP_INSTANCE_HDL);
  if (panel == 0 || h->library->Find(panel) == nullptr) return Failed(hwndInstance, HMERR_HELPITEM_NOT_FOUND);
  WindowOf(hwndInstance)->Show({HelpView::Page::Panel, panel});
  return nullptr;
}

MRESULT DisplayPage(HWND hwndInstance, HelpView::Page page) {
  if (HelpWindow* w = WindowOf(hwndInstance)) w->Show({page, 0});
  return nullptr;
}

const HelpTableEntry* EntryFor(const HelpInstance& h, HWND top) {
  const Window* w = WindowFromHandle(top);
  if (w == nullptr) return nullptr;
  for (const HelpTableEntry& e : h.table)
    if (e.idAppWindow == w->id) return &e;
  return nullptr;
}

// The panel for a window's help: the item's panel in the subtable of the window's own entry (the
// menu item `menuItem`, else the focused control or a window around it), else the extended-help
// panel of the first entry on the owner chain.
MRESULT ItemHelp(HWND hwndInstance, const std::vector<HWND>& chain, USHORT menuItem = 0) {
  const HelpInstance* h = InstanceFromHandle(hwndInstance);
  if (h == nullptr) return MRFROMLONG(HMERR_INVALID_HELP_INSTANCE_HDL);
  for (size_t i = 0; i < chain.size(); ++i) {
    const HelpTableEntry* entry = EntryFor(*h, chain[i]);
    if (entry == nullptr) continue;
    const RESOURCE* r = WinQueryResource(h->hmod, RT_HELPSUBTABLE, entry->idSubTable);
    const auto items =
        r != nullptr ? HelpDecodeSubTable(static_cast<const USHORT*>(r->pData), r->cItems) : std::nullopt;
    if (!items) return Failed(hwndInstance, HMERR_HELPSUBITEM_NOT_FOUND);
    const auto panelOf = [&items](USHORT id) -> USHORT {
      for (const HelpSubTableItem& it : *items)
        if (it.idItem == id) return it.idPanel;
      return 0;
    };
    if (i == 0 && menuItem != 0) {
      if (const USHORT panel = panelOf(menuItem)) return DisplayPanel(hwndInstance, panel);
    } else if (i == 0) {
      const HWND top = chain[0];
      const HWND focus = WinQueryFocus(HWND_DESKTOP);
      if (TopLevelOf(focus) == top) {
        for (HWND f = focus; f != NULLHANDLE && f != top; f = WinQueryWindow(f, QW_PARENT))
          if (const USHORT panel = panelOf(WinQueryWindowUShort(f, QWS_ID))) return DisplayPanel(hwndInstance, panel);
      }
    }
    return DisplayPanel(hwndInstance, entry->idExtPanel);
  }
  return Failed(hwndInstance, HMERR_NO_FRAME_WND_IN_CHAIN);
}

MRESULT ExtendedHelp(HWND hwndInstance) {
  const HelpInstance* h = InstanceFromHandle(hwndInstance);
  if (h == nullptr) return MRFROMLONG(HMERR_INVALID_HELP_INSTANCE_HDL);
  // The active window when it is one of the application's, else the application's frame.
  std::vector<HWND> chain = OwnerChain(WinQueryActiveWindow(HWND_DESKTOP));
  if (InstanceFor(chain) != hwndInstance) chain = OwnerChain(h->associated);
  for (HWND top : chain)
    if (const HelpTableEntry* entry = EntryFor(*h, top)) return DisplayPanel(hwndInstance, entry->idExtPanel);
  return Failed(hwndInstance, HMERR_NO_FRAME_WND_IN_CHAIN);
}

MRESULT KeysHelp(HWND hwndInstance) {
  const HelpInstance* h = InstanceFromHandle(hwndInstance);
  if (h == nullptr) return MRFROMLONG(HMERR_INVALID_HELP_INSTANCE_HDL);
  const HWND app = AppWindow(*h);
  const USHORT panel = app != NULLHANDLE ? SHORT1FROMMR(WinSendMsg(app, HM_QUERY_KEYS_HELP, MPVOID, MPVOID)) : 0;
  if (panel == 0) return Failed(hwndInstance, HMERR_NO_KEYS_HELP);
  return DisplayPanel(hwndInstance, panel);
}

MRESULT HelpInstanceProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case HM_DISPLAY_HELP:
      if (SHORT1FROMMP(mp2) != HM_RESOURCEID) return Failed(hwnd, HMERR_INVALID_QUERY);
      if (SHORT1FROMMP(mp1) == 0) return DisplayPage(hwnd, HelpView::Page::UsingHelp);
      return DisplayPanel(hwnd, SHORT1FROMMP(mp1));
    case HM_EXT_HELP:
      return ExtendedHelp(hwnd);
    case HM_HELP_CONTENTS:
      return DisplayPage(hwnd, HelpView::Page::Contents);
    case HM_HELP_INDEX:
      return DisplayPage(hwnd, HelpView::Page::Index);
    case HM_KEYS_HELP:
      return KeysHelp(hwnd);
    case HM_MENUITEM_HELP:
      return ItemHelp(hwnd, OwnerChain(HWNDFROMMP(mp2)), SHORT1FROMMP(mp1));
    case HM_DISMISS_WINDOW:
      if (const HelpInstance* h = InstanceFromHandle(hwnd); h != nullptr && h->window) h->window->hide();
      return nullptr;
    case WM_DESTROY:
      std::erase(instances, hwnd);
      return nullptr;
    default:
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

std::string ExecutableDir() {
  char path[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return {};
  const std::string exe(path, static_cast<size_t>(n));
  const size_t slash = exe.rfind('/');
  return slash == std::string::npos ? std::string() : exe.substr(0, slash == 0 ? 1 : slash);
}

// F1 on a highlighted menu item: Qt's open menu has the keyboard, so the key is caught here. The
// menu closes and the item's help is requested through the message queue.
class MenuHelpKey : public QObject {
 public:
  using QObject::QObject;

  bool eventFilter(QObject* obj, QEvent* e) override {
    if (e->type() != QEvent::KeyPress) return false;
    const auto* key = static_cast<QKeyEvent*>(e);
    auto* menu = dynamic_cast<QMenu*>(obj);
    if (key->key() != Qt::Key_F1 || key->modifiers() != Qt::NoModifier || menu == nullptr) return false;
    QAction* active = menu->activeAction();
    const HWND hwndMenu = WindowFromWidget(menu);
    if (active == nullptr || hwndMenu == NULLHANDLE) return false;
    const qsizetype position = menu->actions().indexOf(active);
    const USHORT id =
        SHORT1FROMMR(WinSendMsg(hwndMenu, MM_ITEMIDFROMPOSITION, MPFROMSHORT(static_cast<USHORT>(position)), MPVOID));
    // The window the menu belongs to: past the menus that own submenus.
    HWND app = hwndMenu;
    for (int i = 0; i < 16 && app != NULLHANDLE; ++i) {
      const Window* w = WindowFromHandle(app);
      if (w == nullptr || w->cls == nullptr || w->cls->name != WC_MENU) break;
      app = w->owner != NULLHANDLE ? w->owner : w->parent;
    }
    const HWND instance = InstanceFor(OwnerChain(app));
    if (instance == NULLHANDLE || id == 0 || id == 0xFFFF) return false;
    while (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    WinPostMsg(instance, HM_MENUITEM_HELP, MPFROMSHORT(id), MPFROMHWND(app));
    return true;
  }
};

QPointer<MenuHelpKey> menuHelpKey;

bool PrepareHelpManager() {
  if (!menuHelpKey && qApp != nullptr) {
    menuHelpKey = new MenuHelpKey(qApp);
    qApp->installEventFilter(menuHelpKey);
  }
  static bool done = false;
  if (!done) {
    WindowClass cls;
    cls.name = kHelpInstanceClass;
    cls.pfnwp = HelpInstanceProc;
    done = WindowRegisterClass(std::move(cls));
  }
  return done;
}

}  // namespace

HWND WinCreateHelpInstance(HAB, HELPINIT* init) {
  if (init == nullptr) return NULLHANDLE;
  const auto fail = [init](ULONG code) {
    init->ulReturnCode = code;
    return NULLHANDLE;
  };
  if (init->cb < kHelpInitMinimum) return fail(HMERR_INVALID_INIT);

  const auto ref = reinterpret_cast<std::uintptr_t>(init->phtHelpTable);
  if ((ref & 0xFFFF0000u) != 0xFFFF0000u || (ref >> 32) != 0) return fail(HMERR_LOAD_HELPTABLE);
  const RESOURCE* r = WinQueryResource(init->hmodHelpTableModule, RT_HELPTABLE, static_cast<ULONG>(ref & 0xFFFF));
  std::optional<std::vector<HelpTableEntry>> table =
      r != nullptr ? HelpDecodeTable(static_cast<const USHORT*>(r->pData), r->cItems) : std::nullopt;
  if (!table) return fail(HMERR_LOAD_HELPTABLE);

  const char* dataDirs = std::getenv("XDG_DATA_DIRS");
  const std::string name = init->pszHelpLibraryName != nullptr ? init->pszHelpLibraryName : "";
  const std::string path = HelpFindLibrary(name, ExecutableDir(), dataDirs != nullptr ? dataDirs : "");
  if (path.empty()) return fail(HMERR_OPEN_LIB_FILE);
  HelpLibrary library;
  if (const ULONG rc = HelpLoadLibraryFile(path, &library); rc != NO_ERROR) return fail(rc);

  if (!PrepareHelpManager()) return fail(HMERR_INVALID_HELP_INSTANCE_HDL);
  const HWND hwnd =
      WindowCreate(HWND_OBJECT, kHelpInstanceClass, "", 0, 0, 0, 0, 0, NULLHANDLE, HWND_BOTTOM, 0, nullptr, nullptr);
  Window* w = WindowFromHandle(hwnd);
  if (w == nullptr) return fail(HMERR_INVALID_HELP_INSTANCE_HDL);
  auto h = std::make_unique<HelpInstance>();
  h->hmod = init->hmodHelpTableModule;
  h->table = std::move(*table);
  h->library = std::make_shared<const HelpLibrary>(std::move(library));
  h->title = QString::fromUtf8(init->pszHelpWindowTitle != nullptr ? init->pszHelpWindowTitle : "Help");
  h->showPanelIds = init->fShowPanelId == CMIC_SHOW_PANEL_ID;
  w->extra = std::move(h);
  instances.push_back(hwnd);
  init->ulReturnCode = NO_ERROR;
  return hwnd;
}

BOOL WinDestroyHelpInstance(HWND hwndHelpInstance) {
  if (InstanceFromHandle(hwndHelpInstance) == nullptr) return FALSE;
  return WinDestroyWindow(hwndHelpInstance);
}

BOOL WinAssociateHelpInstance(HWND hwndHelpInstance, HWND hwndApp) {
  HelpInstance* h = InstanceFromHandle(hwndHelpInstance);
  if (h == nullptr) return FALSE;
  if (hwndApp != NULLHANDLE && WindowFromHandle(hwndApp) == nullptr) return FALSE;
  h->associated = hwndApp != NULLHANDLE ? TopLevelOf(hwndApp) : NULLHANDLE;
  return TRUE;
}

HWND WinQueryHelpInstance(HWND hwndApp) { return InstanceFor(OwnerChain(hwndApp)); }

MRESULT HelpDefaultProcessing(HWND hwnd, MPARAM mp1, MPARAM mp2) {
  const Window* w = WindowFromHandle(hwnd);
  if (w == nullptr) return nullptr;
  // Up to the dialog or frame first, whose procedure may answer the request itself.
  if (!IsTopLevel(*w)) return w->parent != HWND_OBJECT ? WinSendMsg(w->parent, WM_HELP, mp1, mp2) : nullptr;
  const std::vector<HWND> chain = OwnerChain(hwnd);
  const HWND instance = InstanceFor(chain);
  if (instance != NULLHANDLE) ItemHelp(instance, chain);
  return nullptr;
}

HelpView HelpQueryView(HWND hwndHelpInstance) {
  HelpView view;
  const HelpInstance* h = InstanceFromHandle(hwndHelpInstance);
  if (h == nullptr || !h->window) return view;
  view.visible = h->window->isVisible();
  view.page = h->window->Current().page;
  view.panel = h->window->Current().panel;
  view.windowTitle = h->window->windowTitle().toStdString();
  view.text = h->window->PlainText().toStdString();
  return view;
}

QWidget* HelpWindowWidget(HWND hwndHelpInstance) {
  const HelpInstance* h = InstanceFromHandle(hwndHelpInstance);
  return h != nullptr ? h->window.data() : nullptr;
}
