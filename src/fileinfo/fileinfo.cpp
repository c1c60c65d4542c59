#include "fileinfo/fileinfo.h"

#include <cstdio>
#include <cstring>
#include <filesystem>

#include "fileinfo/country.h"
#include "resources/resources.h"

namespace {

// The file's name as the file system knows it from the root, made lexically as every name of the
// viewer is: links are not resolved, so the dialog names the file the user opened.
std::string FullNameOf(const char* path) {
  if (path[0] == '/' || path[0] == '\0') return path;
  std::error_code error;
  std::filesystem::path cwd = std::filesystem::current_path(error);
  return error ? std::string(path) : (cwd / path).lexically_normal().string();
}

void SetCheck(HWND hwndDlg, USHORT id, bool ticked) {
  WinSendDlgItemMsg(hwndDlg, id, BM_SETCHECK, MPFROMSHORT(ticked ? 1 : 0), MPVOID);
}

// A year field of 0 stands for 1980, which is also what a file system without that time stamp
// reports: such a stamp is left empty. (Times the field cannot hold come as all zero too.)
void SetTimeStamp(HWND hwndDlg, USHORT id, bool known, FDATE date, FTIME time) {
  char text[FILE_DATETIME_MAX] = {};
  if (known && date.year != 0) FormatFileDateTime(date, time, text, sizeof text);
  WinSetDlgItemText(hwndDlg, id, text);
}

void SetByteCount(HWND hwndDlg, USHORT id, bool known, std::uint64_t count) {
  char text[32] = {};
  if (known) FormatByteCount(count, text, sizeof text);
  WinSetDlgItemText(hwndDlg, id, text);
}

void WarnAppType(HWND hwndDlg, ULONG stringId, APIRET rc) {
  char format[46] = {}, title[46] = {};
  char text[64] = {};  // a code of more than four digits must not cut the text
  LoadStringById(static_cast<USHORT>(stringId), format, sizeof format);
  std::snprintf(text, sizeof text, format, static_cast<unsigned>(rc));
  LoadStringById(IDS_WARNING, title, sizeof title);
  WinMessageBox(HWND_DESKTOP, hwndDlg, text, title, 0, MB_OK | MB_WARNING);
}

void ShowAppType(HWND hwndDlg, APIRET rc, ULONG flags) {
  if (rc != NO_ERROR) {
    for (USHORT id : {IDC_FI_EXEGROUP, IDC_FI_PM, IDC_FI_WINDOWCOMPAT, IDC_FI_DLL, IDC_FI_DOS, IDC_FI_BOUND})
      WinEnableWindow(WinWindowFromID(hwndDlg, id), FALSE);
    switch (rc) {
      case ERROR_FILE_NOT_FOUND:
      case ERROR_INVALID_EXE_SIGNATURE:
      case ERROR_BAD_EXE_FORMAT:
        break;  // simply not a program
      case ERROR_SHARING_VIOLATION:
        WarnAppType(hwndDlg, IDS_APPTYPEACCESS, rc);  // the text has no place for the code
        break;
      case ERROR_EXE_MARKED_INVALID:
        WarnAppType(hwndDlg, IDS_BADEXEMARK, rc);
        break;
      default:
        WarnAppType(hwndDlg, IDS_APPTYPEERROR, rc);
        break;
    }
    return;
  }
  if (flags == 0) return;  // no type recorded: the boxes stay as they are
  if ((flags & FAPPTYP_WINDOWAPI) == FAPPTYP_WINDOWAPI) {
    SetCheck(hwndDlg, IDC_FI_PM, true);
  } else if (flags & FAPPTYP_WINDOWCOMPAT) {
    SetCheck(hwndDlg, IDC_FI_WINDOWCOMPAT, true);
  }
  SetCheck(hwndDlg, IDC_FI_DLL, flags & FAPPTYP_DLL);
  SetCheck(hwndDlg, IDC_FI_DOS, flags & FAPPTYP_DOS);
  SetCheck(hwndDlg, IDC_FI_BOUND, flags & FAPPTYP_BOUND);
}

}  // namespace

void SplitFullName(const std::string& fullName, std::string& name, std::string& directory) {
  const size_t slash = fullName.rfind('/');
  if (slash == std::string::npos) {
    name = fullName;
    directory.clear();
    return;
  }
  name = fullName.substr(slash + 1);
  directory = slash == 0 ? "/" : fullName.substr(0, slash);
}

ULONG QueryEaSize(const char* path) {
  // A search takes "*" and "?" in a name as wild cards, so a file whose name holds them could
  // match others first: only the entry with the file's own name counts.
  if (path == nullptr) return 0;
  std::string name, directory;
  SplitFullName(path, name, directory);
  HDIR hdir = HDIR_CREATE;
  FILEFINDBUF4 entry{};
  ULONG count = 1;
  if (DosFindFirst(path, &hdir, FILE_ARCHIVED | FILE_DIRECTORY | FILE_SYSTEM | FILE_HIDDEN | FILE_READONLY, &entry,
                   sizeof entry, &count, FIL_QUERYEASIZE) != NO_ERROR)
    return 0;
  bool found = false;
  do {
    found = std::string(entry.achName, entry.cchName) == name;
    count = 1;
  } while (!found && DosFindNext(hdir, &entry, sizeof entry, &count) == NO_ERROR);
  DosFindClose(hdir);
  // A list of 4 bytes holds only its own length: no attributes. Otherwise the whole list is what
  // the attributes take, and that is the number shown.
  return found && entry.cbList > 4 ? entry.cbList : 0;
}

void FillFileInfo(HWND hwndDlg, const char* path) {
  if (path == nullptr) path = "";  // a dialog made without its creation data shows empty fields
  const std::string fullName = FullNameOf(path);
  FILESTATUS3L status{};
  const bool known = DosQueryPathInfo(path, FIL_STANDARDL, &status, sizeof status) == NO_ERROR;
  ULONG flags = 0;
  const APIRET apprc = DosQueryAppType(path, &flags);
  const ULONG eaSize = QueryEaSize(path);

  std::string name, directory;
  SplitFullName(fullName, name, directory);
  WinSetDlgItemText(hwndDlg, IDC_FI_NAME, name.c_str());
  WinSetDlgItemText(hwndDlg, IDC_FI_PATH, directory.c_str());

  LoadCountrySettings(hwndDlg);

  // A file that went away since it was opened shows its name and nothing it no longer has.
  SetTimeStamp(hwndDlg, IDC_FI_CREATION, known, status.fdateCreation, status.ftimeCreation);
  SetTimeStamp(hwndDlg, IDC_FI_LASTWRITE, known, status.fdateLastWrite, status.ftimeLastWrite);
  SetTimeStamp(hwndDlg, IDC_FI_LASTACCESS, known, status.fdateLastAccess, status.ftimeLastAccess);
  SetByteCount(hwndDlg, IDC_FI_SIZE, known, status.cbFile);
  SetByteCount(hwndDlg, IDC_FI_ALLOCATED, known, status.cbFileAlloc);
  SetByteCount(hwndDlg, IDC_FI_EASIZE, known, eaSize);

  // What each bit means on this system is decided where the file status is made: "Read Only"
  // when this user may not write the file, "Hidden" for a name starting with ".", "System" for
  // anything but a regular file or directory. "Archive" stays unticked: Linux file systems keep
  // no flag that a backup clears, and ticking it for every file would tell nothing.
  const USHORT attributes = LOUSHORT(status.attrFile);
  SetCheck(hwndDlg, IDC_FI_READONLY, attributes & FILE_READONLY);
  SetCheck(hwndDlg, IDC_FI_ARCHIVED, attributes & FILE_ARCHIVED);
  SetCheck(hwndDlg, IDC_FI_HIDDEN, attributes & FILE_HIDDEN);
  SetCheck(hwndDlg, IDC_FI_SYSTEM, attributes & FILE_SYSTEM);

  ShowAppType(hwndDlg, apprc, flags);
}

MRESULT FileInfoDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_INITDLG:
      FillFileInfo(hwnd, static_cast<const char*>(PVOIDFROMMP(mp2)));
      CenterDialog(hwnd);
      WinSetFocus(HWND_DESKTOP, WinWindowFromID(hwnd, DID_OK));
      return MRFROMLONG(TRUE);
    case WM_COMMAND:
      if (SHORT1FROMMP(mp1) == DID_OK) {
        WinDismissDlg(hwnd, TRUE);
        return 0;
      }
      break;
    case WM_CLOSE:
      WinDismissDlg(hwnd, TRUE);
      return 0;
    default:
      break;
  }
  // Clicks on the check boxes end here too, so they never change a box.
  return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

void ShowFileInfo(HWND hwnd, const char* path) {
  if (path[0] == '\0') return;
  WinDlgBox(HWND_DESKTOP, hwnd, FileInfoDlgProc, NULLHANDLE, IDD_FILEINFO, const_cast<char*>(path));
}
