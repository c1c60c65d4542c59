// The standard open-file dialog: a platform dialog with a name field, the current directory's
// subdirectories and the files that match the filter.
#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "dlg_internal.h"
#include "pmstddlg.h"

namespace {

// Control data for the name field: it accepts at most CCHMAXPATH - 1 bytes.
constexpr ENTRYFDATA kNameLimit{sizeof(ENTRYFDATA), CCHMAXPATH - 1, 0, 0};

constexpr ULONG kLabel = SS_TEXT | DT_LEFT | DT_VCENTER | WS_VISIBLE;
constexpr ULONG kList = LS_HORZSCROLL | WS_TABSTOP | WS_GROUP | WS_VISIBLE;
constexpr ULONG kButton = BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE;

// One per WinFileDlg call, living on that call's stack; hwnd stays NULLHANDLE until WM_INITDLG
// links it to its window.
struct FileDlgState {
  FILEDLG* fd = nullptr;
  HWND hwnd = NULLHANDLE;
  std::string dir;     // absolute, no trailing "/" except for the root
  std::string filter;  // the pattern files must match
};

// The states of the dialogs now open, searched by window so that nested dialogs each find their
// own.
std::vector<FileDlgState*> active;

FileDlgState* StateOf(HWND hwnd) {
  for (FileDlgState* s : active)
    if (s->hwnd == hwnd) return s;
  return nullptr;
}

bool Exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

// "*" and "?" may be part of a name: a name that exists is never taken for a pattern.
bool IsPattern(const std::string& full) {
  const std::string base = full.substr(full.rfind('/') + 1);
  return base.find_first_of("*?") != std::string::npos && !Exists(full);
}

bool IsDir(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string CurrentDir() {
  std::vector<char> buf(4096);
  // Falls back to the root when the current directory cannot be read.
  if (::getcwd(buf.data(), buf.size()) == nullptr) return "/";
  return buf.data();
}

// Absolute and lexically clean ("." and ".." taken out, no doubled "/"), links left unresolved:
// the name the user sees is the name they chose.
std::string Normalize(const std::string& name, const std::string& base) {
  // A relative name is resolved against base: "../x/./y" in "/home/u" gives "/home/x/y".
  const std::string path = !name.empty() && name[0] == '/' ? name : base + "/" + name;
  std::vector<std::string> parts;
  size_t i = 0;
  // The loop runs to i == size so that the part after the last "/" is handled too; ".." at the
  // root stays at the root.
  while (i <= path.size()) {
    const size_t j = std::min(path.find('/', i), path.size());
    const std::string part = path.substr(i, j - i);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    i = j + 1;
  }
  std::string out;
  for (const std::string& p : parts) out += "/" + p;
  return out.empty() ? "/" : out;
}

std::string DirName(const std::string& full) {
  const size_t slash = full.rfind('/');
  // "/a" gives "/" and "/a/b" gives "/a"; a name without "/" also gives "/".
  return slash == 0 || slash == std::string::npos ? "/" : full.substr(0, slash);
}

std::string BaseName(const std::string& full) { return full.substr(full.rfind('/') + 1); }

// Avoids "//" when dir is the root.
std::string Join(const std::string& dir, const std::string& name) { return dir == "/" ? "/" + name : dir + "/" + name; }

bool SortsBefore(const std::string& a, const std::string& b) {
  const int c = ::strcasecmp(a.c_str(), b.c_str());
  // Case is ignored first and byte order only breaks ties, so "Readme" sorts directly before
  // "readme".
  return c != 0 ? c < 0 : a < b;
}

void Fill(FileDlgState& s) {
  std::vector<std::string> dirs, files;
  // Names starting with a dot, directories included, are listed only when the filter itself starts
  // with a dot; FNM_PERIOD also keeps wildcards from matching a leading dot.
  const bool showHidden = !s.filter.empty() && s.filter[0] == '.';
  // A directory that cannot be opened leaves both lists empty apart from "..".
  if (DIR* d = ::opendir(s.dir.c_str())) {
    while (const dirent* e = ::readdir(d)) {
      const std::string name = e->d_name;
      if (name == "." || name == "..") continue;
      if (name[0] == '.' && !showHidden) continue;
      // Directories are listed whatever the filter; stat follows links, so a link to a directory
      // goes to the directory list.
      if (IsDir(Join(s.dir, name)))
        dirs.push_back(name);
      else if (::fnmatch(s.filter.c_str(), name.c_str(), FNM_PERIOD) == 0)
        files.push_back(name);
    }
    ::closedir(d);
  }
  std::sort(dirs.begin(), dirs.end(), SortsBefore);
  std::sort(files.begin(), files.end(), SortsBefore);
  // Inserted after sorting so ".." stays at the top; there is none at the root.
  if (s.dir != "/") dirs.insert(dirs.begin(), "..");

  WinSendDlgItemMsg(s.hwnd, DID_DIRECTORY_LB, LM_DELETEALL, MPVOID, MPVOID);
  WinSendDlgItemMsg(s.hwnd, DID_FILES_LB, LM_DELETEALL, MPVOID, MPVOID);
  for (const std::string& n : dirs)
    WinSendDlgItemMsg(s.hwnd, DID_DIRECTORY_LB, LM_INSERTITEM, MPFROMSHORT(static_cast<USHORT>(LIT_END)),
                      MPFROMP(n.c_str()));
  for (const std::string& n : files)
    WinSendDlgItemMsg(s.hwnd, DID_FILES_LB, LM_INSERTITEM, MPFROMSHORT(static_cast<USHORT>(LIT_END)),
                      MPFROMP(n.c_str()));
  WinSetDlgItemText(s.hwnd, DID_PATH_TXT, Join(s.dir, s.filter).c_str());
}

void Start(FileDlgState& s) {
  const std::string cwd = CurrentDir();
  // szFullFile may fill its buffer without a terminator, so its length is bounded by the buffer.
  std::string text(s.fd->szFullFile, strnlen(s.fd->szFullFile, sizeof s.fd->szFullFile));
  // An empty name lists every file of the current directory.
  if (text.empty()) text = "*";
  const std::string full = Normalize(text, cwd);
  std::string preselect;
  if (IsPattern(full)) {
    s.dir = DirName(full);
    s.filter = BaseName(full);
  } else if (IsDir(full)) {
    s.dir = full;
    s.filter = "*";
  } else {
    s.dir = DirName(full);
    s.filter = "*";
    preselect = BaseName(full);
  }
  // A directory that does not exist gives way to the current directory, keeping the filter.
  if (!IsDir(s.dir)) s.dir = cwd;
  Fill(s);
  WinSetDlgItemText(s.hwnd, DID_FILENAME_ED, preselect.empty() ? s.filter.c_str() : preselect.c_str());
  if (!preselect.empty()) {
    const MRESULT at =
        WinSendDlgItemMsg(s.hwnd, DID_FILES_LB, LM_SEARCHSTRING,
                          MPFROM2SHORT(LSS_CASESENSITIVE, static_cast<USHORT>(LIT_FIRST)), MPFROMP(preselect.c_str()));
    // A negative index means the name is not in the list, and then nothing is selected.
    const SHORT index = static_cast<SHORT>(SHORT1FROMMR(at));
    if (index >= 0)
      WinSendDlgItemMsg(s.hwnd, DID_FILES_LB, LM_SELECTITEM, MPFROMSHORT(static_cast<USHORT>(index)), MPFROMLONG(TRUE));
  }
}

std::string SelectedText(HWND hwnd, USHORT list) {
  const SHORT sel = static_cast<SHORT>(SHORT1FROMMR(
      WinSendDlgItemMsg(hwnd, list, LM_QUERYSELECTION, MPFROMSHORT(static_cast<USHORT>(LIT_FIRST)), MPVOID)));
  // No selection gives an empty string, which the callers treat as nothing to do.
  if (sel < 0) return {};
  char buf[CCHMAXPATH * 4];
  WinSendDlgItemMsg(hwnd, list, LM_QUERYITEMTEXT, MPFROM2SHORT(static_cast<USHORT>(sel), sizeof buf), MPFROMP(buf));
  return buf;
}

void EnterDirectory(FileDlgState& s, const std::string& name) {
  // The name is taken relative to the shown directory, so ".." climbs one level.
  const std::string target = Normalize(name, s.dir);
  // A name that is no longer a directory, say one removed since listing, beeps and leaves the
  // dialog as it was.
  if (!IsDir(target)) {
    WinAlarm(HWND_DESKTOP, WA_WARNING);
    return;
  }
  s.dir = target;
  Fill(s);
  WinSetDlgItemText(s.hwnd, DID_FILENAME_ED, s.filter.c_str());
}

void Accept(FileDlgState& s) {
  char buf[CCHMAXPATH * 4];
  WinQueryDlgItemText(s.hwnd, DID_FILENAME_ED, sizeof buf, buf);
  const std::string text = buf;
  if (text.empty()) return;
  // An absolute name replaces the shown directory; a relative one is resolved within it.
  const std::string full = Normalize(text, s.dir);
  if (IsPattern(full)) {
    // A pattern is a new filter, in its directory: the dialog goes on there.
    const std::string dir = DirName(full);
    if (!IsDir(dir)) {
      WinAlarm(HWND_DESKTOP, WA_WARNING);
      return;
    }
    s.dir = dir;
    s.filter = BaseName(full);
    Fill(s);
    WinSetDlgItemText(s.hwnd, DID_FILENAME_ED, s.filter.c_str());
    return;
  }
  // A name that fills the whole buffer would leave no room for its terminator.
  if (full.size() >= sizeof s.fd->szFullFile) {
    // Never cut: a shortened name would open another file, or none.
    const std::string message = "The name is longer than " + std::to_string(CCHMAXPATH - 1) + " bytes:\n" + full;
    WinMessageBox(HWND_DESKTOP, s.hwnd, message.c_str(), s.fd->pszTitle != nullptr ? s.fd->pszTitle : "Open", 0,
                  MB_OK | MB_ERROR);
    return;
  }
  // The buffer is cleared first so no byte of the caller's initial text remains after the name.
  std::memset(s.fd->szFullFile, 0, sizeof s.fd->szFullFile);
  std::memcpy(s.fd->szFullFile, full.data(), full.size());
  // Any other name is returned as typed, whether it names a file, a directory or nothing yet;
  // lReturn is set before dismissal so WinFileDlg keeps it.
  s.fd->lReturn = DID_OK;
  WinDismissDlg(s.hwnd, DID_OK);
}

MRESULT Control(FileDlgState& s, USHORT id, USHORT code) {
  // The chosen file's name goes into the entry field, and OK resolves it against the shown
  // directory.
  if (id == DID_FILES_LB && code == LN_SELECT) {
    const std::string name = SelectedText(s.hwnd, DID_FILES_LB);
    if (!name.empty()) WinSetDlgItemText(s.hwnd, DID_FILENAME_ED, name.c_str());
  } else if (id == DID_FILES_LB && code == LN_ENTER) {
    // Posted rather than calling Accept directly, so the command passes through the dialog's
    // procedure, the caller's one included.
    WinPostMsg(s.hwnd, WM_COMMAND, MPFROMSHORT(DID_OK), MPFROM2SHORT(CMDSRC_OTHER, FALSE));
  } else if (id == DID_DIRECTORY_LB && code == LN_SELECT) {
    // A directory chosen in the list is what OK returns, unless the user goes into it.
    const std::string name = SelectedText(s.hwnd, DID_DIRECTORY_LB);
    if (!name.empty()) WinSetDlgItemText(s.hwnd, DID_FILENAME_ED, name.c_str());
  } else if (id == DID_DIRECTORY_LB && code == LN_ENTER) {
    const std::string name = SelectedText(s.hwnd, DID_DIRECTORY_LB);
    if (!name.empty()) EnterDirectory(s, name);
  }
  return nullptr;
}

// The Help button is added only with FDS_HELPBUTTON; title and OK text fall back to "Open" and
// "OK".
std::vector<DLGTEMPLATEITEM> Template(const FILEDLG& fd) {
  const PCSZ title = fd.pszTitle != nullptr ? fd.pszTitle : "Open";
  const PCSZ ok = fd.pszOKButton != nullptr ? fd.pszOKButton : "OK";
  std::vector<DLGTEMPLATEITEM> t = {
      {WC_FRAME, title, FS_DLGBORDER, FCF_TITLEBAR | FCF_SYSMENU, 0, 0, 300, 200, fd.usDlgId, nullptr},
      {WC_STATIC, "File ~name:", kLabel, 0, 8, 186, 284, 8, DID_FILENAME_TXT, nullptr},
      {WC_ENTRYFIELD, "", ES_MARGIN | ES_AUTOSCROLL | WS_TABSTOP | WS_GROUP | WS_VISIBLE, 0, 10, 174, 280, 8,
       DID_FILENAME_ED, &kNameLimit},
      {WC_STATIC, "", kLabel, 0, 8, 158, 284, 8, DID_PATH_TXT, nullptr},
      {WC_STATIC, "~Directories:", kLabel, 0, 8, 146, 136, 8, DID_DIRECTORY_TXT, nullptr},
      {WC_LISTBOX, "", kList, 0, 8, 28, 136, 116, DID_DIRECTORY_LB, nullptr},
      {WC_STATIC, "~Files:", kLabel, 0, 156, 146, 136, 8, DID_FILES_TXT, nullptr},
      {WC_LISTBOX, "", kList, 0, 156, 28, 136, 116, DID_FILES_LB, nullptr},
      {WC_BUTTON, ok, kButton | BS_DEFAULT | WS_GROUP, 0, 8, 6, 50, 14, DID_OK, nullptr},
      {WC_BUTTON, "Cancel", kButton, 0, 64, 6, 50, 14, DID_CANCEL, nullptr},
  };
  if ((fd.fl & FDS_HELPBUTTON) != 0)
    t.push_back({WC_BUTTON, "Help", kButton | BS_HELP | BS_NOPOINTERFOCUS, 0, 120, 6, 50, 14, DID_HELP_PB, nullptr});
  return t;
}

}  // namespace

MRESULT WinDefFileDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  // mp2 is the FILEDLG given to DlgCreate, which links the waiting state to this window; a
  // caller's procedure must pass WM_INITDLG on to reach this.
  if (msg == WM_INITDLG) {
    for (FileDlgState* s : active)
      if (s->fd == mp2 && s->hwnd == NULLHANDLE) s->hwnd = hwnd;
    FileDlgState* s = StateOf(hwnd);
    if (s == nullptr) return WinDefDlgProc(hwnd, msg, mp1, mp2);
    // Centring comes before Start fills the lists.
    if ((s->fd->fl & FDS_CENTER) != 0) DlgCenterOverOwner(hwnd);
    Start(*s);
    return MRFROMLONG(FALSE);
  }
  FileDlgState* s = StateOf(hwnd);
  if (s == nullptr) return WinDefDlgProc(hwnd, msg, mp1, mp2);
  switch (msg) {
    case WM_CONTROL:
      return Control(*s, SHORT1FROMMP(mp1), SHORT2FROMMP(mp1));
    case WM_COMMAND:
      switch (SHORT1FROMMP(mp1)) {
        case DID_OK:
          Accept(*s);
          return nullptr;
        case DID_CANCEL:
          s->fd->lReturn = DID_CANCEL;
          WinDismissDlg(hwnd, DID_CANCEL);
          return nullptr;
        default:
          return nullptr;
      }
    default:
      return WinDefDlgProc(hwnd, msg, mp1, mp2);
  }
}

HWND WinFileDlg(HWND, HWND hwndOwner, FILEDLG* pfild) {
  if (pfild == nullptr) return NULLHANDLE;
  // Both results are cleared before any check, so each failure below leaves exactly one error
  // code.
  pfild->lReturn = 0;
  pfild->lSRC = 0;
  if (pfild->cbSize < sizeof(FILEDLG)) {
    pfild->lSRC = FDS_ERR_PARAMETER;
    return NULLHANDLE;
  }
  // The owner must be NULLHANDLE, the desktop or a window that exists.
  if (WinInitialize(0) == NULLHANDLE ||
      (hwndOwner != NULLHANDLE && hwndOwner != HWND_DESKTOP && !WinIsWindow(NULLHANDLE, hwndOwner))) {
    pfild->lSRC = FDS_ERR_WINDOW;
    return NULLHANDLE;
  }
  FileDlgState state;
  state.fd = pfild;
  // Registered before DlgCreate, since WM_INITDLG arrives during creation and must find this
  // state.
  active.push_back(&state);
  const std::vector<DLGTEMPLATEITEM> t = Template(*pfild);
  const PFNWP proc = pfild->pfnDlgProc != nullptr ? pfild->pfnDlgProc : WinDefFileDlgProc;
  const HWND hwnd = DlgCreate(hwndOwner, proc, t.data(), static_cast<ULONG>(t.size()), pfild);
  if (hwnd == NULLHANDLE) {
    // The state dies with this call, so it leaves the list on every path out.
    std::erase(active, &state);
    pfild->lSRC = FDS_ERR_WINDOW;
    return NULLHANDLE;
  }
  const ULONG result = WinProcessDlg(hwnd);
  // When the dialog ended without setting lReturn, for example dismissed by the caller's
  // procedure, any result but DID_OK counts as cancel.
  if (pfild->lReturn == 0) pfild->lReturn = result == DID_OK ? DID_OK : DID_CANCEL;
  SWP swp{};
  // The dialog's last position is reported before the window is destroyed.
  if (WinQueryWindowPos(hwnd, &swp)) {
    pfild->x = static_cast<SHORT>(swp.x);
    pfild->y = static_cast<SHORT>(swp.y);
  }
  WinDestroyWindow(hwnd);
  std::erase(active, &state);
  // The handle is of the window destroyed above; it only tells success from the NULLHANDLE of
  // failure.
  return hwnd;
}
