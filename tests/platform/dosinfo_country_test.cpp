// Country conventions: read from what a locale writes for a known date and time, and from real
// locales that the test compiles for itself (only the categories the query reads).
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "dosinfo.h"

// glibc keeps the search list it builds from LOCPATH with each locale it loads from there, and the
// leak checker cannot tell; the program itself never sets LOCPATH. The rule matches part of a name,
// so it holds whether the frame is shown as glibc's __argz_add_sep or as its alias argz_add_sep.
extern "C" const char* __lsan_default_suppressions() { return "leak:argz_add_sep\n"; }

namespace {

struct Conventions {
  ULONG dateFormat;
  std::string dateSeparator;
  std::string timeSeparator;
  ULONG timeFormat;
  bool operator==(const Conventions&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Conventions& c) {
  return out << "date " << c.dateFormat << " '" << c.dateSeparator << "' time '" << c.timeSeparator << "' "
             << (c.timeFormat ? "24h" : "12h");
}

Conventions Of(const COUNTRYINFO& info) {
  return {info.fsDateFmt, info.szDateSeparator, info.szTimeSeparator, info.fsTimeFmt};
}

APIRET QueryProcessCountry(COUNTRYINFO* info) {
  COUNTRYCODE code{0, 0};
  ULONG length = 0;
  APIRET rc = DosQueryCtryInfo(sizeof *info, &code, info, &length);
  if (rc == NO_ERROR) {
    EXPECT_EQ(length, sizeof *info);
  }
  return rc;
}

class CountryTest : public ::testing::Test {
 protected:
  void TearDown() override {
    unsetenv("LC_ALL");
    unsetenv("LOCPATH");
    if (!locales_.empty()) {
      std::error_code ignored;
      std::filesystem::remove_all(locales_, ignored);
    }
  }

  // Compiles the time, number and money categories of `source` (e.g. "de_DE") into a private locale
  // folder; false where the system has no locale sources.
  bool CompileLocale(const std::string& source) {
    if (locales_.empty()) {
      char pattern[] = "/tmp/vidud-locales-XXXXXX";
      if (mkdtemp(pattern) == nullptr) return false;
      locales_ = pattern;
    }
    const std::filesystem::path definition = locales_ / (source + ".def");
    std::ofstream(definition) << "LC_TIME\ncopy \"" << source << "\"\nEND LC_TIME\n"
                              << "LC_NUMERIC\ncopy \"" << source << "\"\nEND LC_NUMERIC\n"
                              << "LC_MONETARY\ncopy \"" << source << "\"\nEND LC_MONETARY\n";
    const std::filesystem::path out = locales_ / (source + ".UTF-8");
    // -c: the categories left out are only warned about.
    const std::string command =
        "localedef -c -i " + definition.string() + " -f UTF-8 " + out.string() + " >/dev/null 2>&1";
    if (std::system(command.c_str()) == -1) return false;
    return std::filesystem::exists(out / "LC_TIME");
  }

  std::filesystem::path locales_;
};

}  // namespace

TEST(CountrySamples, FieldsAreFoundInWhatTheLocaleWrote) {
  struct Case {
    const char* date;
    const char* time;
    Conventions expected;
  };
  const Case cases[] = {
      {"11/22/2033", "01:44:55 PM", {0, "/", ":", 0}},
      {"11/22/33", "13:44:55", {0, "/", ":", 1}},
      {"22.11.2033", "13:44:55", {1, ".", ":", 1}},
      {"22/11/33", "13.44.55", {1, "/", ".", 1}},
      {"2033-11-22", "13:44:55", {2, "-", ":", 1}},
      {"2033. 11. 22.", "\xEC\x98\xA4\xED\x9B\x84 01\xEC\x8B\x9C 44\xEB\xB6\x84", {2, ".", ":", 0}},
      // Multi-byte separators (年, 時) do not fit the record's one byte.
      {"2033\xE5\xB9\xB4"
       "11\xE6\x9C\x88"
       "22\xE6\x97\xA5",
       "13\xE6\x99\x82"
       "44\xE5\x88\x86",
       {2, "-", ":", 1}},
      {"22.11.2576", "13:44", {1, ".", ":", 1}},  // another era's year
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.date);
    COUNTRYINFO info{};
    ASSERT_EQ(CountryFromSamples(c.date, c.time, &info), NO_ERROR);
    EXPECT_EQ(Of(info), c.expected);
  }
  for (auto [date, time] :
       {std::pair{"Tuesday", "13:44"}, std::pair{"11/11/2033", "13:44"}, std::pair{"11/22/2033 12", "13:44"},
        std::pair{"11/22/2033", "noon"}, std::pair{"11/22/2033", "7:44"}}) {
    SCOPED_TRACE(std::string(date) + " " + time);
    COUNTRYINFO info{};
    EXPECT_EQ(CountryFromSamples(date, time, &info), ERROR_NLS_BAD_TYPE);
  }
}

TEST_F(CountryTest, ThePortableLocaleIsMonthFirstOnA24HourClock) {
  setenv("LC_ALL", "C", 1);
  COUNTRYINFO info{};
  ASSERT_EQ(QueryProcessCountry(&info), NO_ERROR);
  EXPECT_EQ(Of(info), (Conventions{0, "/", ":", 1}));
  EXPECT_STREQ(info.szDecimal, ".");
  EXPECT_EQ(info.codepage, 1208u);
}

TEST_F(CountryTest, RealLocalesGiveTheirOwnConventions) {
  struct Case {
    const char* locale;
    Conventions expected;
  };
  const Case cases[] = {
      {"en_US", {0, "/", ":", 0}}, {"de_DE", {1, ".", ":", 1}}, {"sv_SE", {2, "-", ":", 1}},
      {"fi_FI", {1, ".", ".", 1}}, {"zh_CN", {2, "-", ":", 1}},  // 年 and 时 do not fit one byte
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale);
    if (!CompileLocale(c.locale)) GTEST_SKIP() << "no locale sources to compile " << c.locale << " from";
    setenv("LOCPATH", locales_.c_str(), 1);
    setenv("LC_ALL", (std::string(c.locale) + ".UTF-8").c_str(), 1);
    COUNTRYINFO info{};
    ASSERT_EQ(QueryProcessCountry(&info), NO_ERROR);
    EXPECT_EQ(Of(info), c.expected);
    if (std::string(c.locale) == "de_DE") {
      EXPECT_STREQ(info.szDecimal, ",");
      EXPECT_STREQ(info.szDataSeparator, ";");
    }
  }
}

TEST_F(CountryTest, FailuresAreReturnedAndLeaveTheRecordAlone) {
  setenv("LC_ALL", "zz_ZZ.UTF-8", 1);
  COUNTRYINFO info{};
  info.fsDateFmt = 77;
  COUNTRYCODE code{0, 0};
  ULONG length = 0;
  EXPECT_EQ(DosQueryCtryInfo(sizeof info, &code, &info, &length), ERROR_NLS_NO_COUNTRY_FILE);
  EXPECT_EQ(info.fsDateFmt, 77u);

  setenv("LC_ALL", "C", 1);
  COUNTRYCODE other{49, 0};
  EXPECT_EQ(DosQueryCtryInfo(sizeof info, &other, &info, &length), ERROR_NO_COUNTRY_OR_CODEPAGE);
  EXPECT_EQ(DosQueryCtryInfo(sizeof info, &code, nullptr, &length), ERROR_INVALID_PARAMETER);
  // A short buffer gets what fits.
  alignas(4) unsigned char shortBuffer[12] = {};
  EXPECT_EQ(DosQueryCtryInfo(sizeof shortBuffer, &code, reinterpret_cast<COUNTRYINFO*>(shortBuffer), &length),
            ERROR_NLS_TABLE_TRUNCATED);
  EXPECT_EQ(length, sizeof shortBuffer);
  EXPECT_EQ(shortBuffer[4], 1208 & 0xFF);
}
