// DosQueryCtryInfo on POSIX: the conventions of the environment's locale, read by letting the
// locale write a known date and time and finding the fields in what it wrote. This follows every
// way a locale may spell its formats (%D, %r, %x inside %c...) without parsing them.
#include <langinfo.h>
#include <locale.h>
#include <time.h>

#include <cctype>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "dosinfo.h"

namespace {

constexpr int kSampleYear = 2033;
constexpr int kSampleMonth = 11;
constexpr int kSampleDay = 22;
constexpr int kSampleHour = 13;

struct Number {
  long value;
  size_t begin;
  size_t end;
};

std::vector<Number> NumbersIn(std::string_view text) {
  std::vector<Number> numbers;
  for (size_t i = 0; i < text.size();) {
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) {
      ++i;
      continue;
    }
    size_t start = i;
    long value = 0;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) && value < 100000)
      value = value * 10 + (text[i++] - '0');
    numbers.push_back({value, start, i});
  }
  return numbers;
}

// The first byte between two fields when it is a printable ASCII character that is no digit or
// letter; a multi-byte separator (年, 時) cannot be held in the record's one byte.
void SeparatorBetween(std::string_view text, const Number& left, const Number& right, const char* fallback,
                      CHAR out[2]) {
  unsigned char c = left.end < right.begin ? static_cast<unsigned char>(text[left.end]) : 0;
  bool usable = c >= 0x20 && c < 0x7F && !std::isalnum(c);
  out[0] = usable ? static_cast<CHAR>(c) : fallback[0];
  out[1] = '\0';
}

// Copies a locale string into a field of the record when it fits whole, else leaves the field empty.
void CopyField(const char* text, CHAR* field, size_t size) {
  field[0] = '\0';
  if (text != nullptr && std::strlen(text) < size) std::strcpy(field, text);
}

void FillNumbersAndCurrency(locale_t loc, COUNTRYINFO* info) {
  CopyField(nl_langinfo_l(THOUSEP, loc), info->szThousandsSeparator, sizeof info->szThousandsSeparator);
  CopyField(nl_langinfo_l(RADIXCHAR, loc), info->szDecimal, sizeof info->szDecimal);
  // The currency string starts with "-" (symbol before the value), "+" (after) or "." (in place of
  // the decimal point).
  const char* currency = nl_langinfo_l(CRNCYSTR, loc);
  if (currency != nullptr && currency[0] != '\0') {
    CopyField(currency + 1, info->szCurrency, sizeof info->szCurrency);
    info->fsCurrencyFmt = currency[0] == '+' ? 1 : 0;
  }
  const char* separated = nl_langinfo_l(P_SEP_BY_SPACE, loc);
  if (separated != nullptr && *separated == 1) info->fsCurrencyFmt |= 2;
  const char* digits = nl_langinfo_l(FRAC_DIGITS, loc);
  info->cDecimalPlace = digits != nullptr && *digits >= 0 && *digits <= 9 ? static_cast<UCHAR>(*digits) : 2;
  // Lists of numbers cannot be separated by the decimal comma.
  info->szDataSeparator[0] = info->szDecimal[0] == ',' ? ';' : ',';
  info->szDataSeparator[1] = '\0';
}

}  // namespace

APIRET CountryFromSamples(const char* date, const char* time, COUNTRYINFO* info) {
  std::string_view dateText = date, timeText = time;

  // Day and month are told apart by value; whatever else is a number is the year (two or four
  // digits, or another era's count such as the Buddhist 2576).
  std::vector<Number> fields = NumbersIn(dateText);
  if (fields.size() != 3) return ERROR_NLS_BAD_TYPE;
  int dayAt = -1, monthAt = -1, yearAt = -1;
  for (int i = 0; i < 3; ++i) {
    int& slot = fields[i].value == kSampleDay ? dayAt : fields[i].value == kSampleMonth ? monthAt : yearAt;
    if (slot != -1) return ERROR_NLS_BAD_TYPE;
    slot = i;
  }
  if (yearAt == 0) {
    info->fsDateFmt = 2;
  } else if (dayAt < monthAt) {
    info->fsDateFmt = 1;
  } else {
    info->fsDateFmt = 0;
  }
  SeparatorBetween(dateText, fields[0], fields[1], "-", info->szDateSeparator);

  std::vector<Number> clock = NumbersIn(timeText);
  if (clock.size() < 2) return ERROR_NLS_BAD_TYPE;
  if (clock[0].value == kSampleHour) {
    info->fsTimeFmt = 1;
  } else if (clock[0].value == kSampleHour - 12) {
    info->fsTimeFmt = 0;
  } else {
    return ERROR_NLS_BAD_TYPE;
  }
  SeparatorBetween(timeText, clock[0], clock[1], ":", info->szTimeSeparator);
  return NO_ERROR;
}

APIRET DosQueryCtryInfo(ULONG cb, const COUNTRYCODE* pcc, COUNTRYINFO* pci, ULONG* pcbActual) {
  if (pcc == nullptr || pci == nullptr || pcbActual == nullptr) return ERROR_INVALID_PARAMETER;
  if (pcc->country != 0 || (pcc->codepage != 0 && pcc->codepage != 1208)) return ERROR_NO_COUNTRY_OR_CODEPAGE;

  // The locale the environment names, as setlocale(LC_ALL, "") would take it, whether or not the
  // program has set its own locale yet.
  locale_t loc = newlocale(LC_TIME_MASK | LC_NUMERIC_MASK | LC_MONETARY_MASK, "", static_cast<locale_t>(0));
  if (loc == static_cast<locale_t>(0)) return ERROR_NLS_NO_COUNTRY_FILE;

  tm sample{};
  sample.tm_year = kSampleYear - 1900;
  sample.tm_mon = kSampleMonth - 1;
  sample.tm_mday = kSampleDay;
  sample.tm_hour = kSampleHour;
  sample.tm_min = 44;
  sample.tm_sec = 55;
  sample.tm_wday = 2;
  sample.tm_yday = 325;
  char date[128] = {}, time[128] = {};
  strftime_l(date, sizeof date, "%x", &sample, loc);
  strftime_l(time, sizeof time, "%X", &sample, loc);

  COUNTRYINFO info{};
  info.codepage = 1208;
  APIRET rc = CountryFromSamples(date, time, &info);
  if (rc == NO_ERROR) FillNumbersAndCurrency(loc, &info);
  freelocale(loc);
  if (rc != NO_ERROR) return rc;

  ULONG size = cb < sizeof info ? cb : static_cast<ULONG>(sizeof info);
  std::memcpy(pci, &info, size);
  *pcbActual = size;
  return size < sizeof info ? ERROR_NLS_TABLE_TRUNCATED : NO_ERROR;
}
