// The user's national conventions for dates and times, read once per run, and the formats of the
// file information dialog's time stamps and sizes.
#pragma once

#include <platform.h>

#include <cstddef>
#include <cstdint>

// Empty until the first LoadCountrySettings, fixed for the rest of the run after it.
struct CountrySettings {
  char dateSeparator[2] = "-";
  char timeSeparator[2] = ":";
  USHORT dateFormat = 0;  // 0 month-day-year, 1 day-month-year, 2 year-month-day, else no date
  USHORT timeFormat = 0;  // 0 12-hour clock with am/pm, else 24-hour clock
  bool loaded = false;
};

extern CountrySettings countrySettings;

inline constexpr ULONG IDS_WARNING = 16;
inline constexpr ULONG IDS_COUNTRYERROR = 17;
inline constexpr ULONG IDS_COUNTRYDEFAULTS = 18;

// Fills countrySettings from the system on the first call of the run; later calls return at once.
// When the system cannot tell, a warning owned by `hwndOwner` says so (once) and the defaults hold.
void LoadCountrySettings(HWND hwndOwner);

// The longest text FormatFileDateTime writes, with its NUL.
inline constexpr size_t FILE_DATETIME_MAX = 21;

// Writes the time, two blanks and the date of one packed time stamp, in the loaded conventions;
// seconds are not shown and fields out of their ranges are written as the numbers they hold.
void FormatFileDateTime(FDATE date, FTIME time, char* out, size_t outSize);

// "%lu bytes": the count in decimal without grouping.
void FormatByteCount(std::uint64_t count, char* out, size_t outSize);
