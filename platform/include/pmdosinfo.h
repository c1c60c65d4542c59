// Kernel services that describe a file and the user's conventions: what kind of program a file is,
// directory searches that also report the size of a file's extended attributes, and the date and
// time conventions of the process locale.
#pragma once

#include "pmdos.h"

inline constexpr APIRET ERROR_INVALID_HANDLE = 6;
inline constexpr APIRET ERROR_NO_MORE_FILES = 18;
inline constexpr APIRET ERROR_NLS_NO_COUNTRY_FILE = 37;     // the locale the environment names is not installed
inline constexpr APIRET ERROR_NO_COUNTRY_OR_CODEPAGE = 39;  // a country or code page other than the process's
inline constexpr APIRET ERROR_NLS_TABLE_TRUNCATED = 40;     // the buffer held only part of the record
inline constexpr APIRET ERROR_NLS_BAD_TYPE = 41;            // the locale's date or time format cannot be read
inline constexpr APIRET ERROR_INVALID_EXE_SIGNATURE = 191;  // not a program
inline constexpr APIRET ERROR_EXE_MARKED_INVALID = 192;     // a program its linker marked as not loadable
inline constexpr APIRET ERROR_BAD_EXE_FORMAT = 193;         // a program header that is cut short or inconsistent

// Application type: DosQueryAppType ----------------------------------------------------------------

// The low two bits are the kind of session a program needs.
inline constexpr ULONG FAPPTYP_NOTSPEC = 0x0000;
inline constexpr ULONG FAPPTYP_NOTWINDOWCOMPAT = 0x0001;
inline constexpr ULONG FAPPTYP_WINDOWCOMPAT = 0x0002;  // runs in a terminal window
inline constexpr ULONG FAPPTYP_WINDOWAPI = 0x0003;     // makes windows of its own
inline constexpr ULONG FAPPTYP_BOUND = 0x0008;         // a DOS stub with a second, newer program behind it
inline constexpr ULONG FAPPTYP_DLL = 0x0010;
inline constexpr ULONG FAPPTYP_DOS = 0x0020;

// Reads the header of `pszName` (following symbolic links) and tells what kind of program it is:
//   ELF executable            FAPPTYP_WINDOWAPI when it links a windowing toolkit (Qt, GTK, GDK,
//                             X11, XCB, Wayland or SDL among its needed libraries), else
//                             FAPPTYP_WINDOWCOMPAT
//   ELF shared library        FAPPTYP_DLL
//   "#!" script               FAPPTYP_WINDOWCOMPAT
//   MZ program alone          FAPPTYP_DOS
//   MZ with a PE, NE, LE or LX header behind it
//                             FAPPTYP_BOUND, with FAPPTYP_WINDOWAPI for a graphical program and
//                             FAPPTYP_WINDOWCOMPAT for any other (the low bits the NE and LX headers
//                             record themselves), and FAPPTYP_DLL for a library
// NO_ERROR with *pFlags set for those. Otherwise *pFlags is 0 and the result says why:
//   ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND  the file is not there
//   ERROR_SHARING_VIOLATION                     the file exists but this process may not read it
//   ERROR_INVALID_EXE_SIGNATURE                 not a program (text, an object file, a directory, a
//                                               device or FIFO, which are never opened for reading)
//   ERROR_BAD_EXE_FORMAT                        a program header that is cut short or inconsistent
//   ERROR_EXE_MARKED_INVALID                    an NE or LX program its linker marked not loadable
//   ERROR_INVALID_PARAMETER, ERROR_FILENAME_EXCED_RANGE
APIRET DosQueryAppType(PCSZ pszName, ULONG* pFlags);

// Directory searches: DosFindFirst, DosFindNext, DosFindClose -----------------------------------

inline constexpr ULONG FIL_QUERYEASIZE = 2;  // entries with the size of their extended attributes

using HDIR = Handle<struct SearchHandleKind>;
inline constexpr HDIR HDIR_SYSTEM{1};           // the process's one search that every new one replaces
inline constexpr HDIR HDIR_CREATE{0xFFFFFFFF};  // asks for a new search handle

inline constexpr ULONG CCHMAXPATHCOMP = 256;  // one name with its NUL

// Attributes an entry must have: the FILE_* bits shifted left by 8 in the search's attribute mask.
inline constexpr ULONG MUST_HAVE_READONLY = FILE_READONLY << 8;
inline constexpr ULONG MUST_HAVE_HIDDEN = FILE_HIDDEN << 8;
inline constexpr ULONG MUST_HAVE_SYSTEM = FILE_SYSTEM << 8;
inline constexpr ULONG MUST_HAVE_DIRECTORY = FILE_DIRECTORY << 8;
inline constexpr ULONG MUST_HAVE_ARCHIVED = FILE_ARCHIVED << 8;

// One entry at FIL_STANDARD. Entries are packed one after the other: each takes the bytes up to its
// name, the name and its NUL, rounded up to a multiple of 4; oNextEntryOffset leads to the next one
// and is 0 in the last.
struct FILEFINDBUF3 {
  ULONG oNextEntryOffset;
  FDATE fdateCreation;
  FTIME ftimeCreation;
  FDATE fdateLastAccess;
  FTIME ftimeLastAccess;
  FDATE fdateLastWrite;
  FTIME ftimeLastWrite;
  ULONG cbFile;
  ULONG cbFileAlloc;
  ULONG attrFile;
  UCHAR cchName;
  CHAR achName[CCHMAXPATHCOMP];
};

// One entry at FIL_QUERYEASIZE: cbList is the size of the file's extended attributes laid out as a
// full FEA2 list: 4 bytes for the list's length, then for each attribute 4 bytes of offset, 1 byte of
// flags, 1 of name length, 2 of value length, the name with its NUL and the value, the entry rounded
// up to a multiple of 4. A file without extended attributes (or on a file system without any) has 4.
struct FILEFINDBUF4 {
  ULONG oNextEntryOffset;
  FDATE fdateCreation;
  FTIME ftimeCreation;
  FDATE fdateLastAccess;
  FTIME ftimeLastAccess;
  FDATE fdateLastWrite;
  FTIME ftimeLastWrite;
  ULONG cbFile;
  ULONG cbFileAlloc;
  ULONG attrFile;
  ULONG cbList;
  UCHAR cchName;
  CHAR achName[CCHMAXPATHCOMP];
};

// Starts a search for `pszFileSpec`: a name, or a name whose last component holds the wild cards
// "*" and "?". Dates, sizes and attributes are those of DosQueryPathInfo (links followed). The low
// byte of flAttribute says which entries may be returned beyond plain files: those with
// FILE_HIDDEN, FILE_SYSTEM or FILE_DIRECTORY only when that bit is given (read-only and archived
// entries always); its high byte (MUST_HAVE_*) the attributes an entry must have. *pcFileNames is
// the most entries wanted and becomes the number written; as many as fit in cbBuf are written.
// *phdir is HDIR_CREATE (a new handle is returned there) or HDIR_SYSTEM. "." and ".." are never
// returned. ERROR_NO_MORE_FILES when nothing matches, ERROR_PATH_NOT_FOUND when the directory
// cannot be read, ERROR_BUFFER_OVERFLOW when not even one entry fits, ERROR_INVALID_LEVEL,
// ERROR_INVALID_HANDLE or ERROR_INVALID_PARAMETER; no handle stays open after a failure.
APIRET DosFindFirst(PCSZ pszFileSpec, HDIR* phdir, ULONG flAttribute, PVOID pfindbuf, ULONG cbBuf, ULONG* pcFileNames,
                    ULONG ulInfoLevel);
// Continues the search with the next entries; ERROR_NO_MORE_FILES at the end.
APIRET DosFindNext(HDIR hDir, PVOID pfindbuf, ULONG cbBuf, ULONG* pcFileNames);
APIRET DosFindClose(HDIR hDir);

// Country information: DosQueryCtryInfo ---------------------------------------------------------

struct COUNTRYCODE {
  ULONG country;   // 0: the process's own
  ULONG codepage;  // 0: the process's own
};

// 44 bytes.
struct COUNTRYINFO {
  ULONG country;    // 0: the locale has no number in this scheme
  ULONG codepage;   // 1208, the process code page
  ULONG fsDateFmt;  // 0 month-day-year, 1 day-month-year, 2 year-month-day
  CHAR szCurrency[5];
  CHAR szThousandsSeparator[2];
  CHAR szDecimal[2];
  CHAR szDateSeparator[2];
  CHAR szTimeSeparator[2];
  UCHAR fsCurrencyFmt;  // bit 0: the symbol follows the value; bit 1: a blank between them
  UCHAR cDecimalPlace;
  UCHAR fsTimeFmt;  // 0 12-hour clock, 1 24-hour clock
  USHORT abReserved1[2];
  CHAR szDataSeparator[2];
  USHORT abReserved2[5];
};
static_assert(sizeof(COUNTRYINFO) == 44);

// Describes the conventions of the locale the environment names (LC_ALL, LC_TIME, LANG...), as the
// program's own setlocale(LC_ALL, "") takes it: the order of day, month and year and the separator
// of its date format, the separator and the clock of its time format, its numbers and currency. A
// separator the record cannot hold as one byte (a multi-byte character) is given as "-" for dates and
// ":" for times. Writes at most `cb` bytes and their count to *pcbActual. ERROR_NLS_NO_COUNTRY_FILE
// when that locale is not installed, ERROR_NLS_BAD_TYPE when its date or time format has no
// recognisable day, month, year or hour, ERROR_NO_COUNTRY_OR_CODEPAGE for another country or code
// page, ERROR_NLS_TABLE_TRUNCATED when cb is less than 44, ERROR_INVALID_PARAMETER.
APIRET DosQueryCtryInfo(ULONG cb, const COUNTRYCODE* pcc, COUNTRYINFO* pci, ULONG* pcbActual);
