// Kernel services of the platform that are not covered by the C++ library and POSIX directly.
#pragma once

#include "pmbase.h"

inline constexpr APIRET NO_ERROR = 0;
inline constexpr APIRET ERROR_FILE_NOT_FOUND = 2;
inline constexpr APIRET ERROR_PATH_NOT_FOUND = 3;
inline constexpr APIRET ERROR_ACCESS_DENIED = 5;
inline constexpr APIRET ERROR_NOT_ENOUGH_MEMORY = 8;
inline constexpr APIRET ERROR_SHARING_VIOLATION = 32;
inline constexpr APIRET ERROR_OPEN_FAILED = 110;
inline constexpr APIRET ERROR_FILENAME_EXCED_RANGE = 206;

// Sleeps the calling thread. Every deliberate wait of the program goes through here, so that tests
// can run paced work (the background loader, polling readers) faster with DosSetSleepScale.
APIRET DosSleep(ULONG msec);

// Divides every later DosSleep by `divisor` (1 = real time). Tests only.
void DosSetSleepScale(ULONG divisor);
