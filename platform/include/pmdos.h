// Kernel services of the platform that are not covered by the C++ library and POSIX directly.
#pragma once

#include <cstdint>

#include "pmbase.h"

inline constexpr APIRET NO_ERROR = 0;
inline constexpr APIRET ERROR_FILE_NOT_FOUND = 2;
inline constexpr APIRET ERROR_PATH_NOT_FOUND = 3;
inline constexpr APIRET ERROR_ACCESS_DENIED = 5;
inline constexpr APIRET ERROR_NOT_ENOUGH_MEMORY = 8;
inline constexpr APIRET ERROR_SHARING_VIOLATION = 32;
inline constexpr APIRET ERROR_OPEN_FAILED = 110;
inline constexpr APIRET ERROR_FILENAME_EXCED_RANGE = 206;
inline constexpr APIRET ERROR_FILE_TRUNCATED = 0x8001;  // ours: a file shorter than it was

// The result code for a system error number met while opening or asking about a file: the name's
// faults as such (missing, a broken way to it, refused, too long), short memory, and
// ERROR_OPEN_FAILED for the rest (a socket, too many open files, an I/O error...).
APIRET DosErrorFromErrno(int error);

// Sleeps the calling thread. Every deliberate wait of the program goes through here, so that tests
// can run paced work (the background loader, polling readers) faster with DosSetSleepScale.
APIRET DosSleep(ULONG msec);

// Divides every later DosSleep by `divisor` (1 = real time). Tests only.
void DosSetSleepScale(ULONG divisor);

// File status: DosQueryPathInfo ------------------------------------------------------------------

inline constexpr APIRET ERROR_INVALID_PARAMETER = 87;
inline constexpr APIRET ERROR_BUFFER_OVERFLOW = 111;
inline constexpr APIRET ERROR_INVALID_LEVEL = 124;

inline constexpr ULONG FIL_STANDARD = 1;
inline constexpr ULONG FIL_STANDARDL = 11;  // sizes in 64 bits: FILESTATUS3L

// File attributes in attrFile.
inline constexpr ULONG FILE_NORMAL = 0x00;
inline constexpr ULONG FILE_READONLY = 0x01;  // no write permission bit, or this process may not write it
inline constexpr ULONG FILE_HIDDEN = 0x02;    // the name starts with "."
inline constexpr ULONG FILE_SYSTEM = 0x04;    // neither a regular file nor a directory (device, FIFO, socket)
inline constexpr ULONG FILE_DIRECTORY = 0x10;
inline constexpr ULONG FILE_ARCHIVED = 0x20;  // never set: the file systems here keep no such flag

// A packed local date: day 1-31, month 1-12, years since 1980. All zero when unknown.
struct FDATE {
  USHORT day : 5;
  USHORT month : 4;
  USHORT year : 7;
};

// A packed local time: seconds / 2, minutes, hours.
struct FTIME {
  USHORT twosecs : 5;
  USHORT minutes : 6;
  USHORT hours : 5;
};

static_assert(sizeof(FDATE) == 2 && sizeof(FTIME) == 2);

// The standard file status, 24 bytes. Times are local; the creation time is the file's birth, all
// zero where the file system keeps none, and any time outside 1980-2107 is all zero too. The sizes
// saturate at 0xFFFFFFFF for files of 4 GiB and more.
struct FILESTATUS3 {
  FDATE fdateCreation;
  FTIME ftimeCreation;
  FDATE fdateLastAccess;
  FTIME ftimeLastAccess;
  FDATE fdateLastWrite;
  FTIME ftimeLastWrite;
  ULONG cbFile;       // size in bytes
  ULONG cbFileAlloc;  // bytes allocated on disk
  ULONG attrFile;     // FILE_* bits
};
static_assert(sizeof(FILESTATUS3) == 24);

// The same with the sizes whole, for files of any size.
struct FILESTATUS3L {
  FDATE fdateCreation;
  FTIME ftimeCreation;
  FDATE fdateLastAccess;
  FTIME ftimeLastAccess;
  FDATE fdateLastWrite;
  FTIME ftimeLastWrite;
  std::uint64_t cbFile;
  std::uint64_t cbFileAlloc;
  ULONG attrFile;
};

// Fills `info` (at least sizeof(FILESTATUS3) bytes for FIL_STANDARD, sizeof(FILESTATUS3L) for
// FIL_STANDARDL) with the status of `path`, following symbolic links. NO_ERROR when the path exists;
// ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND (a directory on the way is missing or not a directory),
// ERROR_ACCESS_DENIED, ERROR_FILENAME_EXCED_RANGE (CCHMAXPATH bytes or more), ERROR_INVALID_LEVEL,
// ERROR_BUFFER_OVERFLOW or ERROR_INVALID_PARAMETER otherwise, with `info` untouched.
APIRET DosQueryPathInfo(PCSZ path, ULONG infoLevel, PVOID info, ULONG infoSize);
