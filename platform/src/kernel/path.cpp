// DosQueryPathInfo on POSIX: stat (statx for the birth time) turned into the standard file status.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <string_view>

#include "pmdos.h"

namespace {

struct DateTime {
  FDATE date{};
  FTIME time{};
};

// Local time in the packed form; all zero for "none" (seconds 0 with no time kept) and for any time
// the packed year cannot hold.
DateTime PackLocalTime(std::int64_t seconds) {
  DateTime packed;
  time_t t = static_cast<time_t>(seconds);
  tm local{};
  if (seconds == 0 || localtime_r(&t, &local) == nullptr) return packed;
  int year = local.tm_year + 1900 - 1980;
  if (year < 0 || year > 127) return packed;
  packed.date.day = static_cast<USHORT>(local.tm_mday);
  packed.date.month = static_cast<USHORT>(local.tm_mon + 1);
  packed.date.year = static_cast<USHORT>(year);
  packed.time.twosecs = static_cast<USHORT>(local.tm_sec / 2);  // a leap second 60 stays in range
  packed.time.minutes = static_cast<USHORT>(local.tm_min);
  packed.time.hours = static_cast<USHORT>(local.tm_hour);
  return packed;
}

ULONG Saturate(std::uint64_t value) { return value > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<ULONG>(value); }

// The last component of the name, ignoring trailing slashes.
std::string_view LastComponent(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace

APIRET DosQueryPathInfo(PCSZ path, ULONG infoLevel, PVOID info, ULONG infoSize) {
  if (path == nullptr || info == nullptr) return ERROR_INVALID_PARAMETER;
  if (infoLevel != FIL_STANDARD && infoLevel != FIL_STANDARDL) return ERROR_INVALID_LEVEL;
  if (infoSize < (infoLevel == FIL_STANDARD ? sizeof(FILESTATUS3) : sizeof(FILESTATUS3L))) return ERROR_BUFFER_OVERFLOW;
  if (strnlen(path, CCHMAXPATH) >= static_cast<size_t>(CCHMAXPATH)) return ERROR_FILENAME_EXCED_RANGE;

  struct statx st {};
  if (statx(AT_FDCWD, path, 0, STATX_BASIC_STATS | STATX_BTIME, &st) != 0) return DosErrorFromErrno(errno);

  FILESTATUS3L status{};
  if (st.stx_mask & STATX_BTIME) {
    DateTime birth = PackLocalTime(st.stx_btime.tv_sec);
    status.fdateCreation = birth.date;
    status.ftimeCreation = birth.time;
  }
  DateTime access = PackLocalTime(st.stx_atime.tv_sec);
  status.fdateLastAccess = access.date;
  status.ftimeLastAccess = access.time;
  DateTime write = PackLocalTime(st.stx_mtime.tv_sec);
  status.fdateLastWrite = write.date;
  status.ftimeLastWrite = write.time;
  status.cbFile = st.stx_size;
  status.cbFileAlloc = st.stx_blocks * 512;

  ULONG attributes = FILE_NORMAL;
  if (S_ISDIR(st.stx_mode)) {
    attributes |= FILE_DIRECTORY;
  } else if (!S_ISREG(st.stx_mode)) {
    attributes |= FILE_SYSTEM;
  }
  // Root may write a file without write bits; it is still shown as the read-only file it is.
  if ((st.stx_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || faccessat(AT_FDCWD, path, W_OK, AT_EACCESS) != 0) {
    attributes |= FILE_READONLY;
  }
  std::string_view name = LastComponent(path);
  if (name.size() > 1 && name[0] == '.' && name != "..") attributes |= FILE_HIDDEN;
  status.attrFile = attributes;

  if (infoLevel == FIL_STANDARDL) {
    std::memcpy(info, &status, sizeof status);
    return NO_ERROR;
  }
  FILESTATUS3 narrow{status.fdateCreation,    status.ftimeCreation,         status.fdateLastAccess,
                     status.ftimeLastAccess,  status.fdateLastWrite,        status.ftimeLastWrite,
                     Saturate(status.cbFile), Saturate(status.cbFileAlloc), status.attrFile};
  std::memcpy(info, &narrow, sizeof narrow);
  return NO_ERROR;
}
