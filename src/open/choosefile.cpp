/*
 * Turns names the user gives into the file to open. A name is made absolute lexically, and a
 * directory gets a listing pattern. A pattern or a directory goes through the file dialog until a
 * file is picked or the user gives up. ResolveStartName drives that loop, and ChooseFile shows the
 * dialog through TmOpenDlgProc, using one buffer as both the start text and the result.
 */
#include "open/choosefile.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "resources/resources.h"

BOOL ChooseFile(HWND owner, const char* title, const char* startText, char* nameBuffer) {
  FILEDLG fileDlg{};
  fileDlg.cbSize = sizeof fileDlg;
  fileDlg.fl = FDS_CENTER | FDS_HELPBUTTON | FDS_OPEN_DIALOG;
  fileDlg.pszTitle = const_cast<PSZ>(title);
  fileDlg.pfnDlgProc = TmOpenDlgProc;
  // The buffer wins over startText, so a later round of ResolveStartName's loop starts from the
  // pattern it just built. With both empty, the dialog lists everything.
  const char* start = nameBuffer[0] ? nameBuffer : (startText && startText[0] ? startText : "*");
  std::snprintf(fileDlg.szFullFile, sizeof fileDlg.szFullFile, "%s", start);
  WinFileDlg(HWND_DESKTOP, owner, &fileDlg);
  if (fileDlg.lReturn != DID_OK) return FALSE;
  // Writes at most CCHMAXPATH-1 bytes plus the NUL, so nameBuffer must hold CCHMAXPATH bytes.
  std::snprintf(nameBuffer, CCHMAXPATH, "%s", fileDlg.szFullFile);
  return TRUE;
}

MRESULT TmOpenDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  // Set at WM_INITDLG so the dialog answers to ID_OPENDIALOG, the id its help table entry and
  // subtable (7000) are registered under.
  if (msg == WM_INITDLG) WinSetWindowUShort(hwnd, QWS_ID, ID_OPENDIALOG);
  return WinDefFileDlgProc(hwnd, msg, mp1, mp2);
}

BOOL IsDirectory(const char* path) {
  FILESTATUS3 status{};
  if (DosQueryPathInfo(path, FIL_STANDARD, &status, sizeof status) != NO_ERROR) return FALSE;
  return (status.attrFile & FILE_DIRECTORY) ? TRUE : FALSE;
}

BOOL HasWildCard(const char* name) { return std::strpbrk(name, "*?") ? TRUE : FALSE; }

BOOL MakeAbsoluteName(const char* name, char* out) {
  std::string full;
  if (name[0] != '/') {
    std::vector<char> cwd(4096);
    if (!getcwd(cwd.data(), cwd.size())) return FALSE;
    full = cwd.data();
    full += '/';
  }
  full += name;
  // Lexical clean-up: a relative name in the history would reopen another file from another
  // directory, so it must be made whole; links are left alone, as the user named them.
  std::vector<std::string> parts;
  size_t pos = 0;
  // The <= lets the part after the last '/' be read as well, and a trailing '/' yields an empty
  // part that is dropped. E.g. "/a/./b/../c" gives the parts a and c, so the result is "/a/c".
  while (pos <= full.size()) {
    size_t next = full.find('/', pos);
    if (next == std::string::npos) next = full.size();
    std::string part = full.substr(pos, next - pos);
    if (part == "..") {
      // A ".." at the root is dropped, so "/.." stays "/".
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    pos = next + 1;
  }
  std::string result;
  for (const std::string& part : parts) result += "/" + part;
  if (result.empty()) result = "/";
  // The NUL needs one byte, so the longest result that fits is CCHMAXPATH-1 bytes.
  if (result.size() >= CCHMAXPATH) return FALSE;
  std::memcpy(out, result.c_str(), result.size() + 1);
  return TRUE;
}

BOOL AppendDirectoryPattern(char* name) {
  size_t length = std::strlen(name);
  const char* pattern = (length > 0 && name[length - 1] == '/') ? "*" : "/*";
  if (length + std::strlen(pattern) >= CCHMAXPATH) return FALSE;
  std::strcat(name, pattern);
  return TRUE;
}

void ShowNameTooLong(HWND owner, const char* name) {
  std::string text = "This name is too long to be opened (at most ";
  text += std::to_string(CCHMAXPATH - 1) + " bytes, with \"/*\" for a directory):\n\n" + name;
  WinMessageBox(HWND_DESKTOP, owner, text.c_str(), productTitle, 0, MB_OK | MB_WARNING);
}

StartChoice ResolveStartName(HWND owner, const char* argument, char* filePath) {
  if (!MakeAbsoluteName(argument, filePath)) {
    ShowNameTooLong(owner, argument);
    return StartChoice::Refused;
  }
  for (;;) {
    // "*" and "?" are allowed in names: a name that exists is opened, and only otherwise a pattern.
    FILESTATUS3 status{};
    // A name without wild cards is taken whether or not it exists. A name with them is taken only
    // when it exists; otherwise it goes straight to the dialog as a pattern.
    if (!HasWildCard(filePath) || DosQueryPathInfo(filePath, FIL_STANDARD, &status, sizeof status) == NO_ERROR) {
      // Anything that is not a directory, a missing file included, is returned for the caller to
      // open.
      if (!IsDirectory(filePath)) return StartChoice::Chosen;
      if (!AppendDirectoryPattern(filePath)) {
        ShowNameTooLong(owner, filePath);
        return StartChoice::Refused;
      }
    }
    // On cancel, filePath keeps the last name or pattern built here.
    if (!ChooseFile(owner, openDialogTitle, filePath, filePath)) return StartChoice::Cancelled;
  }
}
