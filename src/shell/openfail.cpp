// Telling the user why a file could not be opened.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "resources/resources.h"
#include "shell/client.h"

namespace {

// The reason in words, in the wording of the C library's messages in the C locale, so that the
// line reads like every other tool's and does not change with the user's language setting.
const char* ErrnoWords(int error) {
  switch (error) {
    case ENOENT:
      return "No such file or directory";
    case EACCES:
    case EPERM:
      return "Permission denied";
    case EISDIR:
      return "Is a directory";
    case ENOTDIR:
      return "Not a directory";
    case ELOOP:
      return "Too many levels of symbolic links";
    case ENAMETOOLONG:
      return "File name too long";
    case ENOMEM:
      return "Cannot allocate memory";
    case EMFILE:
    case ENFILE:
      return "Too many open files";
    case EIO:
      return "Input/output error";
    case EOVERFLOW:
      return "Value too large for defined data type";
    default:
      return std::strerror(error);
  }
}

const char* KindWords(mode_t mode) {
  if (S_ISFIFO(mode)) return "Not a regular file (a FIFO)";
  if (S_ISSOCK(mode)) return "Not a regular file (a socket)";
  if (S_ISCHR(mode)) return "Not a regular file (a character device)";
  if (S_ISBLK(mode)) return "Not a regular file (a block device)";
  return "Not a regular file";
}

// Looks at the name again to find the reason: the store's return codes say less than the system
// knows (a directory and a locked file both come back as access denied).
std::string Reason(const char* name, APIRET rc) {
  struct stat status {};
  if (stat(name, &status) != 0) return ErrnoWords(errno);
  if (S_ISDIR(status.st_mode)) return ErrnoWords(EISDIR);
  if (!S_ISREG(status.st_mode)) return KindWords(status.st_mode);
  const int fd = open(name, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return ErrnoWords(errno);
  close(fd);
  if (rc == ERROR_NOT_ENOUGH_MEMORY) return ErrnoWords(ENOMEM);
  char code[64];
  std::snprintf(code, sizeof code, "Cannot be read (error 0x%04x)", static_cast<unsigned>(rc));
  return code;
}

}  // namespace

std::string OpenFailureLine(const char* name, APIRET rc) {
  return std::string("cannot open '") + name + "': " + Reason(name, rc);
}

void ReportOpenFailure(HWND owner, const char* name, APIRET rc, BOOL onCommandLine) {
  ReportFailureLine(owner, OpenFailureLine(name, rc), onCommandLine);
}

void ReportFailureLine(HWND owner, std::string line, BOOL onCommandLine) {
  if (onCommandLine) {
    std::fprintf(stderr, "vidud: %s\n", line.c_str());
    std::fflush(stderr);
  }
  line[0] = 'C';
  WinMessageBox(HWND_DESKTOP, owner, line.c_str(), productTitle, 0, MB_OK | MB_WARNING);
}
