// Time stamps and sizes as the file information dialog writes them.
#include <gtest/gtest.h>

#include <string>

#include "fileinfo/country.h"

namespace {

FDATE Date(int year, int month, int day) {
  FDATE d{};
  // The year field counts from 1980, so 2107 is stored as 127.
  d.year = static_cast<USHORT>(year - 1980);
  d.month = static_cast<USHORT>(month);
  d.day = static_cast<USHORT>(day);
  return d;
}

FTIME Time(int hours, int minutes, int seconds = 0) {
  FTIME t{};
  t.hours = static_cast<USHORT>(hours);
  t.minutes = static_cast<USHORT>(minutes);
  // The time keeps two-second units, so 59 seconds becomes 29 and an odd second is lost.
  t.twosecs = static_cast<USHORT>(seconds / 2);
  return t;
}

// Same as the dialog fixture: only the first separator characters are copied, and loaded is set.
void Use(const char* dateSeparator, const char* timeSeparator, USHORT dateFormat, USHORT timeFormat) {
  countrySettings = CountrySettings{};
  countrySettings.dateSeparator[0] = dateSeparator[0];
  countrySettings.timeSeparator[0] = timeSeparator[0];
  countrySettings.dateFormat = dateFormat;
  countrySettings.timeFormat = timeFormat;
  countrySettings.loaded = true;
}

std::string Format(FDATE date, FTIME time) {
  char out[FILE_DATETIME_MAX];
  // The buffer holds FILE_DATETIME_MAX bytes, so a text that fills it shows up as a cut string.
  FormatFileDateTime(date, time, out, sizeof out);
  return out;
}

}  // namespace

TEST(FormatFileDateTime, WorkedExamples) {
  const FDATE newYearsEve = Date(1980, 12, 31);
  const FTIME afternoon = Time(14, 5, 59);  // seconds are never shown
  Use("-", ":", 0, 0);
  // Style 0 with time format 0 writes month-day-year and a 12-hour clock with a blank-padded hour;
  // styles 1 and 2 with time format 1 give day-month-year and year-month-day with zero-padded
  // 24-hour times.
  EXPECT_EQ(Format(newYearsEve, afternoon), " 2:05 pm  12-31-1980");
  Use(".", ":", 1, 1);
  EXPECT_EQ(Format(newYearsEve, afternoon), "14:05  31.12.1980");
  Use("-", ":", 2, 1);
  EXPECT_EQ(Format(newYearsEve, afternoon), "14:05  1980-12-31");
}

TEST(FormatFileDateTime, TwelveHourClock) {
  struct Case {
    int hours, minutes;
    const char* text;
  };
  // The hour after midnight is 12 am, as every 12-hour clock of the system's locales writes it.
  const Case cases[] = {
      {0, 15, "12.15 am  "}, {9, 7, " 9.07 am  "},  {11, 59, "11.59 am  "},
      {12, 0, "12.00 pm  "}, {13, 1, " 1.01 pm  "}, {23, 59, "11.59 pm  "},
  };
  // Date format 3 writes no date, so each text is only the time and its two blanks.
  Use("/", ".", 3, 0);  // no date: the text ends after the time and its two blanks
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Format(Date(2024, 5, 6), Time(c.hours, c.minutes)), c.text);
  }
}

TEST(FormatFileDateTime, TwentyFourHourClockAndDateOrders) {
  struct Case {
    USHORT dateFormat;
    FDATE date;
    FTIME time;
    const char* text;
  };
  const Case cases[] = {
      {0, Date(2024, 3, 4), Time(9, 7), "09:07  03/04/2024"},
      {1, Date(2024, 3, 4), Time(0, 0), "00:00  04/03/2024"},
      {2, Date(2107, 12, 31), Time(23, 59), "23:59  2107/12/31"},  // the last year the field holds
      {7, Date(2024, 3, 4), Time(9, 7), "09:07  "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Use("/", ":", c.dateFormat, 1);
    EXPECT_EQ(Format(c.date, c.time), c.text);
  }
}

TEST(FormatFileDateTime, FieldsOutOfRangeAreWrittenAsTheyAreAndNeverOverflow) {
  FDATE date{};
  date.year = 127;
  date.month = 15;
  date.day = 31;
  FTIME time{};
  time.hours = 31;
  time.minutes = 63;
  Use("-", ":", 0, 0);
  // Hour 31 on the 12-hour clock is written as 31 - 12 = 19 with "pm", minute 63 as it is, and
  // year 127 as 2107.
  EXPECT_EQ(Format(date, time), "19:63 pm  15-31-2107");
  Use("-", ":", 1, 1);
  EXPECT_EQ(Format(date, time), "31:63  31-15-2107");
  // A short buffer gets a cut text, never more.
  char small[8];
  // 8 bytes hold seven characters and the terminating NUL, so the cut keeps "31:63  ".
  FormatFileDateTime(date, time, small, sizeof small);
  EXPECT_STREQ(small, "31:63  ");
}

TEST(FormatByteCount, PlainDecimalWithoutGrouping) {
  // "1 bytes" is not made singular, and counts past 32 bits are written in full.
  for (auto [count, text] : {std::pair{0ull, "0 bytes"}, std::pair{1ull, "1 bytes"}, std::pair{4096ull, "4096 bytes"},
                             std::pair{4294967295ull, "4294967295 bytes"}, std::pair{4294967296ull, "4294967296 bytes"},
                             std::pair{6442450944ull, "6442450944 bytes"}}) {
    char out[32];
    FormatByteCount(count, out, sizeof out);
    EXPECT_STREQ(out, text);
  }
}
