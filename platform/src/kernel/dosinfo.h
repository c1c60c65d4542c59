// What the file-information services share inside the kernel part of the platform, and what their
// tests reach directly.
#pragma once

#include "pmdosinfo.h"

// Fills the date and time fields of `info` (fsDateFmt, szDateSeparator, szTimeSeparator, fsTimeFmt)
// from a locale's rendering of 22 November 2033 (`date`) and of 13:44:55 on that day (`time`).
// ERROR_NLS_BAD_TYPE when the day, month, year or hour cannot be found in them.
APIRET CountryFromSamples(const char* date, const char* time, COUNTRYINFO* info);

// The size of the extended attributes of `path` (links followed) as a full FEA2 list; 4 when it has
// none or its file system keeps none.
ULONG EaListSize(const char* path);
