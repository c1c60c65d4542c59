#include "fileinfo/country.h"

#include <cstdio>
#include <cstring>

#include "resources/resources.h"

CountrySettings countrySettings;

void LoadCountrySettings(HWND hwndOwner) {
  if (countrySettings.loaded) return;
  COUNTRYCODE code{0, 0};  // the process's own country and code page
  COUNTRYINFO info{};
  ULONG length = 0;
  APIRET rc = DosQueryCtryInfo(sizeof info, &code, &info, &length);
  if (rc == NO_ERROR) {
    std::memcpy(countrySettings.dateSeparator, info.szDateSeparator, sizeof countrySettings.dateSeparator);
    std::memcpy(countrySettings.timeSeparator, info.szTimeSeparator, sizeof countrySettings.timeSeparator);
    countrySettings.dateSeparator[1] = countrySettings.timeSeparator[1] = '\0';
    countrySettings.dateFormat = LOUSHORT(info.fsDateFmt);
    countrySettings.timeFormat = info.fsTimeFmt;
    countrySettings.loaded = true;
    return;
  }

  // The defaults count as loaded before the warning runs its own message loop, so nothing can
  // query or warn a second time meanwhile.
  countrySettings = CountrySettings{};
  countrySettings.loaded = true;
  char format[46] = {}, text[46] = {};
  char title[64] = {};  // the code may need more than the four digits the string was written for
  LoadStringById(IDS_COUNTRYERROR, format, sizeof format);
  std::snprintf(title, sizeof title, format, static_cast<unsigned>(rc));
  LoadStringById(IDS_COUNTRYDEFAULTS, text, sizeof text);
  WinMessageBox(HWND_DESKTOP, hwndOwner, text, title, 0, MB_OK | MB_WARNING);
}

void FormatFileDateTime(FDATE date, FTIME time, char* out, size_t outSize) {
  if (outSize == 0) return;
  const CountrySettings& cs = countrySettings;
  const int hours = time.hours, minutes = time.minutes;
  int written = 0;
  if (cs.timeFormat != 0) {
    written = std::snprintf(out, outSize, "%02d%s%02d  ", hours, cs.timeSeparator, minutes);
  } else {
    // On a 12-hour clock the hour after midnight is 12, as the locale's own clock writes it: 0:15
    // would be read as a mistake.
    const int shown = hours > 12 ? hours - 12 : hours == 0 ? 12 : hours;
    written =
        std::snprintf(out, outSize, "%2d%s%02d %s  ", shown, cs.timeSeparator, minutes, hours >= 12 ? "pm" : "am");
  }
  if (written < 0 || static_cast<size_t>(written) >= outSize) return;
  out += written;
  outSize -= static_cast<size_t>(written);

  const int year = 1980 + date.year, month = date.month, day = date.day;
  const char* sep = cs.dateSeparator;
  switch (cs.dateFormat) {
    case 0:
      std::snprintf(out, outSize, "%02d%s%02d%s%04d", month, sep, day, sep, year);
      break;
    case 1:
      std::snprintf(out, outSize, "%02d%s%02d%s%04d", day, sep, month, sep, year);
      break;
    case 2:
      std::snprintf(out, outSize, "%4d%s%02d%s%02d", year, sep, month, sep, day);
      break;
    default:
      break;
  }
}

void FormatByteCount(std::uint64_t count, char* out, size_t outSize) {
  std::snprintf(out, outSize, "%llu bytes", static_cast<unsigned long long>(count));
}
