/*
 * Checks QLVDate, which holds a time as milliseconds since 1970-01-01 UTC in a double and has a
 * separate state for no date. The tests go from calendar arithmetic through splitting and
 * rebuilding of dates and local time to writing and reading texts. Most are tables run through
 * small helpers that also check the returned success flag. The fixture pins the time zone, and a
 * test that depends on a particular offset calls set_zone before it converts anything.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <random>
#include <string>

#include "System/QLVDate.h"
#include "Unicode/String.h"
#include "support/PinnedTimeZoneTest.h"
#include "support/RealtimeClock.h"

namespace {

// Whole milliseconds in the date range stay below 8.64e15, which is under 2^53 (about 9.007e15). A
// double holds each of them exactly, so the tests can compare with EXPECT_EQ and need no
// tolerance.
constexpr double kDay = 86400000.0;
constexpr double kHour = 3600000.0;

// 2012-12-25 00:00:00 UTC.
constexpr double kChristmas2012 = 1356393600000.0;

// Dates here are read and written in a pinned time zone.
using QLVDateTest = PinnedTimeZoneTest;

// An empty String gives an empty result without being asked for its characters. Otherwise the byte
// count sets the length, not a terminator.
std::string text_of(String& s) {
  return s.nb_bytes() ? std::string(s.to_charnz(), s.nb_bytes()) : std::string();
}

// The convention picks the layout: 0 puts the year last, as in "Tue Dec 25 01:02:03 UTC 2012", 1
// is the comma form "Tue, 25 Dec 2012", 2 the short numeric form "12/25/12", and 3 keeps just the
// weekday and the time.
std::string format(double value, bool utc, bool date, bool time, int convention) {
  String out;
  EXPECT_TRUE(QLVDate(value).as_string(out, utc, date, time, convention));
  return text_of(out);
}

// The value from_string reads (default flags unless given); NaN when refused.
double parse(const char* text, bool strict = false, bool iso = false) {
  // Starts as a valid date, so a refused text that left the old value in place would show up as a
  // mismatch between ok and is_ok().
  QLVDate d(0);
  const bool ok = d.from_string(String(text), strict, iso);
  EXPECT_EQ(ok, d.is_ok()) << text;
  return d.get_value();
}

// Months count from 0 and weekdays from 0 for Sunday, while days count from 1. Year -1 is directly
// followed by year 1.
struct Parts {
  int32_t year, month, day, weekday, hours, minutes, seconds, ms;
};

Parts crack(double value, bool utc = true) {
  Parts p{};
  EXPECT_TRUE(QLVDate(value).crack_date(utc, &p.year, &p.month, &p.day, &p.weekday, &p.hours,
                                        &p.minutes, &p.seconds, &p.ms));
  return p;
}

// ---- Calendar arithmetic --------------------------------------------------------

TEST_F(QLVDateTest, DayFromYear) {
  // Each day is the number of 1 January, counted from 1970. Years 0 and -1 both name the leap year
  // before year 1: -719162 - 366 = -719528. Year -2 starts 365 days earlier, at -719893.
  const struct {
    int64_t year;
    double day;
  } cases[] = {{1970, 0},     {1971, 365},    {1972, 730},     {1973, 1096}, {2000, 10957},
               {1969, -365},  {1900, -25567}, {1601, -134774}, {1, -719162}, {0, -719528},
               {-1, -719528}, {-2, -719893},  {-4, -720623}};
  for (const auto& c : cases) EXPECT_EQ(QLVDate::day_from_year(c.year), c.day) << c.year;
}

TEST_F(QLVDateTest, LeapYearsAndMonthStarts) {
  // A century year is a leap year only when 400 divides it, which separates 2000 from 1900.
  EXPECT_TRUE(QLVDate::is_leap_year(2000));
  EXPECT_TRUE(QLVDate::is_leap_year(2012));
  EXPECT_TRUE(QLVDate::is_leap_year(0));
  EXPECT_FALSE(QLVDate::is_leap_year(1900));
  EXPECT_FALSE(QLVDate::is_leap_year(2013));
  EXPECT_EQ(QLVDate::day_from_month(0, true), 0);
  EXPECT_EQ(QLVDate::day_from_month(1, true), 31);
  // The result is the number of days in the year before the given month. March (2) starts after 31
  // + 28 = 59 days, or 60 in a leap year.
  EXPECT_EQ(QLVDate::day_from_month(2, false), 59);
  EXPECT_EQ(QLVDate::day_from_month(2, true), 60);
  EXPECT_EQ(QLVDate::day_from_month(11, false), 334);
  EXPECT_EQ(QLVDate::day_from_month(11, true), 335);
}

TEST_F(QLVDateTest, MakeDayCarriesMonthsAndReportsOverflow) {
  bool overflow = false;
  EXPECT_EQ(QLVDate::make_day(1970, 0, 1, &overflow), 0);
  EXPECT_EQ(QLVDate::make_day(2012, 11, 25, &overflow) * kDay, kChristmas2012);
  // Month 12 is January of the next year, month -1 December of the one before.
  EXPECT_EQ(QLVDate::make_day(2012, 12, 1, &overflow), QLVDate::make_day(2013, 0, 1, &overflow));
  EXPECT_EQ(QLVDate::make_day(2013, -1, 25, &overflow) * kDay, kChristmas2012);
  // February 2012 has 29 days, so its day 30 is 1 March.
  EXPECT_EQ(QLVDate::make_day(2012, 1, 30, &overflow), QLVDate::make_day(2012, 2, 1, &overflow));
  EXPECT_FALSE(overflow);
  // Year -1 and year 0 are the same year.
  EXPECT_EQ(QLVDate::make_day(-1, 0, 1, &overflow), QLVDate::make_day(0, 0, 1, &overflow));

  // The 0 returned on overflow is also the correct day for 1 January 1970, so only the flag tells
  // the two apart.
  EXPECT_EQ(QLVDate::make_day(300000, 0, 1, &overflow), 0);
  EXPECT_TRUE(overflow);
  // Cleared by hand, so the next check can't pass on the overflow already reported.
  overflow = false;
  EXPECT_EQ(QLVDate::make_day(1970, 0, 104249840, &overflow), 0);
  EXPECT_TRUE(overflow);
  overflow = false;
  // One day less than the refused call above: the upper bound for the day argument lies between
  // the two.
  QLVDate::make_day(1970, 0, 104249839, &overflow);
  EXPECT_FALSE(overflow);
  // The flag pointer may be null. Month INT32_MAX carries about 179 million years into a year that
  // is already at the 32-bit maximum, so the sum has to be formed in a wider type or refused
  // beforehand.
  EXPECT_EQ(QLVDate::make_day(INT32_MAX, INT32_MAX, INT32_MAX, nullptr), 0);
}

TEST_F(QLVDateTest, TimeClipModuloAndDay) {
  // The limits themselves are outside the range; one millisecond inside, the value is kept, as the
  // check with 8.64e15 - 1 shows.
  EXPECT_TRUE(std::isnan(QLVDate::time_clip(8.64e15)));
  EXPECT_TRUE(std::isnan(QLVDate::time_clip(-8.64e15)));
  EXPECT_TRUE(std::isnan(QLVDate::time_clip(INFINITY)));
  EXPECT_TRUE(std::isnan(QLVDate::time_clip(NAN)));
  EXPECT_EQ(QLVDate::time_clip(1.5), 1);
  // Fractions go down, not toward zero, so times before 1970 round the same way as later ones.
  EXPECT_EQ(QLVDate::time_clip(-1.5), -2);
  EXPECT_EQ(QLVDate::time_clip(8.64e15 - 1), 8.64e15 - 1);
  // The result is never negative here: one millisecond before the epoch is millisecond 999 of the
  // second before. day(-1) rounds down in the same way, to day -1 and not day 0.
  EXPECT_EQ(QLVDate::modulo(-1, 1000), 999);
  EXPECT_EQ(QLVDate::modulo(2500, 1000), 500);
  EXPECT_EQ(QLVDate::day(-1), -1);
  EXPECT_EQ(QLVDate::day(kDay), 1);
  // 1 hour, 2 minutes, 3 seconds and 4 ms: 3600000 + 120000 + 3000 + 4.
  EXPECT_EQ(QLVDate::make_time(1, 2, 3, 4), 3723004);
}

// ---- Cracking and patching ---------------------------------------------------------

TEST_F(QLVDateTest, CrackDateCases) {
  // The rows sit where a calendar split easily goes wrong. For -1 the day is -1 and the time of
  // day 86399999 ms, which gives Wednesday 31 December 1969, 23:59:59.999. The last two rows are
  // the outermost milliseconds a date can hold, one inside each limit.
  const struct {
    double value;
    Parts parts;
  } cases[] = {
      {0, {1970, 0, 1, 4, 0, 0, 0, 0}},
      {-1, {1969, 11, 31, 3, 23, 59, 59, 999}},
      {951782400000.0, {2000, 1, 29, 2, 0, 0, 0, 0}},   // leap day of a 400-year year
      {978220800000.0, {2000, 11, 31, 0, 0, 0, 0, 0}},  // last day of a 400-year cycle
      {94608000000.0, {1972, 11, 31, 0, 0, 0, 0, 0}},   // last day of a 4-year cycle
      {-2203891200000.0, {1900, 2, 1, 4, 0, 0, 0, 0}},  // 1900 is no leap year
      {kChristmas2012 + 37800123, {2012, 11, 25, 2, 10, 30, 0, 123}},
      {-62135596800000.0, {1, 0, 1, 1, 0, 0, 0, 0}},          // first day of year 1
      {-62135596800001.0, {-1, 11, 31, 0, 23, 59, 59, 999}},  // no year 0
      {8.64e15 - 1, {275760, 8, 12, 5, 23, 59, 59, 999}},
      {-8.64e15 + 1, {-271822, 3, 20, 2, 0, 0, 0, 1}},
  };
  for (const auto& c : cases) {
    const Parts p = crack(c.value);
    EXPECT_EQ(p.year, c.parts.year) << c.value;
    EXPECT_EQ(p.month, c.parts.month) << c.value;
    EXPECT_EQ(p.day, c.parts.day) << c.value;
    EXPECT_EQ(p.weekday, c.parts.weekday) << c.value;
    EXPECT_EQ(p.hours, c.parts.hours) << c.value;
    EXPECT_EQ(p.minutes, c.parts.minutes) << c.value;
    EXPECT_EQ(p.seconds, c.parts.seconds) << c.value;
    EXPECT_EQ(p.ms, c.parts.ms) << c.value;
  }
}

TEST_F(QLVDateTest, CrackDateAgreesWithTheSystemCalendar) {
  // Every day from 1900 to 2100, against the C library's gmtime_r.
  for (int64_t day = -25567; day <= 47482; ++day) {
    // 45296 seconds is 12:34:56. At noon or so, an error of a few hours in either direction would
    // not change the day, so this loop tests the calendar and not the clock time.
    const time_t t = static_cast<time_t>(day * 86400 + 45296);
    tm expected{};
    ASSERT_TRUE(gmtime_r(&t, &expected));
    const Parts p = crack(static_cast<double>(t) * 1000);
    // The C library counts years from 1900, but months and weekdays from 0 as crack_date does.
    // ASSERT ends the test at the first wrong day, so one error isn't reported for up to 73050
    // days.
    ASSERT_EQ(p.year, expected.tm_year + 1900) << day;
    ASSERT_EQ(p.month, expected.tm_mon) << day;
    ASSERT_EQ(p.day, expected.tm_mday) << day;
    ASSERT_EQ(p.weekday, expected.tm_wday) << day;
  }
}

TEST_F(QLVDateTest, PatchDateRebuildsWhatCrackDateSplits) {
  // Across the whole range, including years before 1.
  for (double value = -8.64e15 + 1; value < 8.64e15; value += 9.77e11 + 12345) {
    const double v = std::floor(value);
    const Parts p = crack(v);
    QLVDate d;
    // The weekday is not passed back, since it follows from the other parts. Year -1 goes in just
    // as crack_date gave it, so both methods must agree that there is no year 0.
    ASSERT_TRUE(
        d.patch_date(true, &p.year, &p.month, &p.day, &p.hours, &p.minutes, &p.seconds, &p.ms))
        << v;
    ASSERT_EQ(d.get_value(), v);
  }
}

TEST_F(QLVDateTest, PatchDateKeepsAbsentParts) {
  QLVDate d(kChristmas2012 + 37800000);  // 10:30
  const int32_t year = 2013, hours = 23;
  // A null pointer means that the part keeps its present value. Here the year and the hour change
  // while the month, day and minute stay.
  ASSERT_TRUE(d.patch_date(true, &year, nullptr, nullptr, &hours, nullptr, nullptr, nullptr));
  // No 29 February lies between the two Christmases, hence exactly 365 days. The hour becomes 23
  // and the 30 minutes remain.
  EXPECT_EQ(d.get_value(), kChristmas2012 + 365 * kDay + 23 * kHour + 30 * 60000);

  // Parts beyond their range carry over.
  const int32_t minutes = 90, month = 12;
  // Starts from 25 December 2013, 23:30. Month 12 moves it to January 2014, and minute 90 turns
  // 23:90 into 00:30 of the next day, the 26th.
  ASSERT_TRUE(d.patch_date(true, nullptr, &month, nullptr, nullptr, &minutes, nullptr, nullptr));
  const Parts p = crack(d.get_value());
  EXPECT_EQ(p.year, 2014);
  EXPECT_EQ(p.month, 0);
  EXPECT_EQ(p.day, 26);
  EXPECT_EQ(p.hours, 0);
  EXPECT_EQ(p.minutes, 30);
}

TEST_F(QLVDateTest, PatchDateWithoutDateStartsFromTheEpoch) {
  QLVDate d;
  const int32_t year = 2012, month = 11;
  // The absent day comes from 1 January 1970, so it is 1, and the time is midnight.
  ASSERT_TRUE(d.patch_date(true, &year, &month, nullptr, nullptr, nullptr, nullptr, nullptr));
  EXPECT_EQ(d.get_value(), 1354320000000.0);  // 2012-12-01
}

TEST_F(QLVDateTest, PatchDateOutOfRangeGivesNoDate) {
  QLVDate d(0);
  const int32_t year = 275761;
  // The last date that fits falls in September 275760. On failure the former value is lost too:
  // the object ends up with no date, not with its old one.
  EXPECT_FALSE(d.patch_date(true, &year, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
  EXPECT_FALSE(d.is_ok());

  QLVDate e(0);
  const int32_t huge_day = INT32_MAX;
  // INT32_MAX lies beyond the largest day that make_day accepts, so this fails in the day count,
  // before the time range matters.
  EXPECT_FALSE(e.patch_date(true, nullptr, nullptr, &huge_day, nullptr, nullptr, nullptr, nullptr));
  EXPECT_FALSE(e.is_ok());

  // Within the day count but past the time range.
  QLVDate f(0);
  const int32_t year_max = 275760, month = 8, day = 13, hour = 1;
  // 13 September 275760, 00:00 UTC is the limit of 8.64e15 itself, and this is an hour later.
  EXPECT_FALSE(f.patch_date(true, &year_max, &month, &day, &hour, nullptr, nullptr, nullptr));
  EXPECT_FALSE(f.is_ok());
}

TEST_F(QLVDateTest, NoDateHasNoParts) {
  // The 7 shows that a refused split leaves the caller's variables untouched.
  int32_t year = 7;
  EXPECT_FALSE(QLVDate().crack_date(true, &year, nullptr, nullptr, nullptr, nullptr, nullptr,
                                    nullptr, nullptr));
  EXPECT_EQ(year, 7);
  // A finite number can be no date as well, when it lies outside the time range.
  EXPECT_FALSE(QLVDate(1e300).crack_date(true, &year, nullptr, nullptr, nullptr, nullptr, nullptr,
                                         nullptr, nullptr));
}

// ---- Local time ------------------------------------------------------------------

#ifndef FRAMEWORK_CONVERTER
TEST_F(QLVDateTest, LocalTimeFollowsTheZoneOffset) {
  // The sign in a POSIX zone string is reversed: -1:30 means 1 hour 30 minutes ahead of UTC. The
  // name in angle brackets is only a label.
  set_zone("<+0130>-1:30");
  const double offset = 90 * 60000;
  // True shifts from UTC to local time and false shifts back, so the two offsets differ only in
  // sign.
  EXPECT_EQ(QLVDate::get_time_shifted(true, 0), offset);
  EXPECT_EQ(QLVDate::get_time_shifted(false, 0), -offset);

  QLVDate local;
  // With false the copy holds the shifted number itself. Treating it as UTC later, or converting
  // it again, would apply the offset twice.
  local.copy(QLVDate(kChristmas2012), false);
  EXPECT_EQ(local.get_value(), kChristmas2012 + offset);

  const Parts p = crack(kChristmas2012 - 1, false);  // 01:29:59.999 local
  EXPECT_EQ(p.day, 25);
  EXPECT_EQ(p.hours, 1);
  EXPECT_EQ(p.minutes, 29);

  QLVDate d(0);
  const int32_t year = 2012, month = 11, day = 25, zero = 0;
  // The parts are read as local time but the stored value is UTC: midnight in this zone is 22:30
  // UTC on the day before.
  ASSERT_TRUE(d.patch_date(false, &year, &month, &day, &zero, &zero, &zero, &zero));
  EXPECT_EQ(d.get_value(), kChristmas2012 - offset);
}

TEST_F(QLVDateTest, ScriptFormWritesTheLocalOffsetAndReadsItBack) {
  const struct {
    const char* zone;
    const char* text;
  } cases[] = {
      {"<+0130>-1:30", "Tue Dec 25 11:59:59 UTC+0130 2012"},
      {"<-08>8", "Tue Dec 25 02:29:59 UTC-0800 2012"},
      {"UTC", "Tue Dec 25 10:29:59 UTC+0000 2012"},
  };
  const double value = kChristmas2012 + 37799000;  // 10:29:59 UTC
  for (const auto& c : cases) {
    set_zone(c.zone);
    // The hour written is local: 10:29:59 UTC appears as 11:59:59 at +0130 and as 02:29:59 at
    // -0800. The offset in the text undoes that on reading, so both directions arrive at the same
    // value.
    EXPECT_EQ(format(value, false, true, true, 0), c.text);
    EXPECT_EQ(parse(c.text), value) << c.text;
  }
}
#else
TEST_F(QLVDateTest, ConverterHasNoLocalTime) {
  // The zone is set to show that it has no effect in this build: the shift returns its argument
  // unchanged and the text says UTC+0000. Each of the two calls below prints one line.
  set_zone("<+0130>-1:30");
  testing::internal::CaptureStdout();
  EXPECT_EQ(QLVDate::get_time_shifted(true, 5), 5);
  EXPECT_EQ(format(0, false, true, true, 0), "Thu Jan 1 00:00:00 UTC+0000 1970");
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "TODO: QLVDate::get_time_shifted not implemented\n"
            "TODO: QLVDate::get_time_shifted not implemented\n");
}
#endif

TEST_F(QLVDateTest, NowIsTheClockToTheMillisecond) {
  // Reading the clock on both sides brackets now(), so the test holds however slowly it runs.
  const auto before = static_cast<double>(testsupport::realtime_milliseconds());
  const QLVDate now = QLVDate::now();
  const auto after = static_cast<double>(testsupport::realtime_milliseconds());
  EXPECT_GE(now.get_value(), before);
  EXPECT_LE(now.get_value(), after);
  EXPECT_EQ(now.get_value(), std::floor(now.get_value()));
}

// ---- Formatting ------------------------------------------------------------------

TEST_F(QLVDateTest, AsStringForms) {
  const double xmas = kChristmas2012 + 3723000;  // 01:02:03
  // With neither date nor time asked for, the text is empty and the call still succeeds.
  // Convention 3 leaves out the day, month and year even when the date is requested.
  const struct {
    double value;
    bool date, time;
    int convention;
    const char* text;
  } cases[] = {
      {0, true, true, 0, "Thu Jan 1 00:00:00 UTC 1970"},
      {0, true, true, 1, "Thu, 1 Jan 1970 00:00:00 UTC"},
      {xmas, true, true, 0, "Tue Dec 25 01:02:03 UTC 2012"},
      {xmas, true, false, 0, "Tue Dec 25 2012"},
      {xmas, false, true, 0, "01:02:03 UTC"},
      {xmas, true, false, 1, "Tue, 25 Dec 2012"},
      {xmas, false, true, 1, "01:02:03 UTC"},
      {xmas, true, true, 3, "Tue 01:02:03 UTC"},
      {xmas, false, false, 0, ""},
      {-62135596800001.0, true, true, 0, "Sun Dec 31 23:59:59 UTC -1"},
#ifndef FRAMEWORK_CONVERTER
      {xmas, true, true, 2, "12/25/12 01:02:03"},
      {xmas, true, false, 2, "12/25/12"},
      {xmas, false, true, 2, "01:02:03"},
#endif
  };
  for (const auto& c : cases) {
    EXPECT_EQ(format(c.value, true, c.date, c.time, c.convention), c.text) << c.text;
  }
  // The old content has to be replaced, not added to. Writing an absent date counts as success and
  // gives "NaN", so callers can't detect it from the return value.
  String out("old");
  EXPECT_TRUE(QLVDate().as_string(out, true, true, true, 0));
  EXPECT_EQ(text_of(out), "NaN");
}

TEST_F(QLVDateTest, CommaFormInLocalTimeNamesNoZone) {
  // The same call in UTC ends in " UTC". Convention 0 differs here, as it writes the offset for
  // local time.
  EXPECT_EQ(format(0, false, true, true, 1), "Thu, 1 Jan 1970 00:00:00");
}

#ifdef FRAMEWORK_CONVERTER
TEST_F(QLVDateTest, ConverterLocaleFormTakesThePartsAsGiven) {
  String out;
  // The year goes in counted from 1900 and the month from 0: 112 is written as 2012 and 11 as 12.
  EXPECT_TRUE(QLVDate::as_locale_string(out, true, true, true, 112, 11, 25, 2, 1, 2, 3));
  EXPECT_EQ(text_of(out), "2012 12 001 2 01 02 03");
}
#endif

// ---- Parsing -----------------------------------------------------------------------

TEST_F(QLVDateTest, ParseCases) {
  // In the form with slashes the month comes first unless that number is above 12, so 12/25 and
  // 25/12 are the same day. A time without a date falls on 1 January 1970, and an offset is
  // subtracted: 10:30 at UTC+0100 is 09:30 UTC, or 34200000.
  const struct {
    const char* text;
    double value;
  } cases[] = {
      {"Thu Jan 1 00:00:00 UTC+0100 1970", -3600000},
      {"Thu Jan 1 00:00:00 UTC-0130 1970", 5400000},
      {"Thu Jan 1 00:00:00 UTC 1970", 0},
      {"Thu Jan 1 1970", 0},
      {"thursday JANUARY 1 1970", 0},
      {"Thu, 01 Jan 1970 00:00:00 UTC", 0},
      {"Thu, 01 Jan 1970", 0},
      {"  Tue,25 December 2012   10:30:00   utc", kChristmas2012 + 37800000},
      {"10:30:00 UTC", 37800000},
      {"10:30:00 UTC+0100", 34200000},
      {"12/25/2012 10:30:00", kChristmas2012 + 37800000},
      {"25/12/2012", kChristmas2012},
      {"12/25/2012 11:00:00 PM", kChristmas2012 + 23 * kHour},
      {"12/25/2012 11:00:00 pm", kChristmas2012 + 23 * kHour},
      {"12/25/2012 12:00:00 PM", kChristmas2012 + 12 * kHour},
      {"12/25/2012 11:00:00 AM", kChristmas2012 + 11 * kHour},
      {"12/25/2012 10:30", kChristmas2012},
      {"12/25/2012 24:00:00", kChristmas2012},
      {"12/25/2012 10:60:00", kChristmas2012},
      {"12/25/2012 10:30:60", kChristmas2012 + 37860000},
      {"2/31/2012 00:00:00", 1330646400000.0},
      {"12/12/2012", kChristmas2012 - 13 * kDay},
  };
  // With slashes, a time that can't be used (24:00:00, 10:60:00, or no seconds) is dropped and
  // midnight remains, while second 60 carries into 10:31:00. Day 31 of February 2012 carries over
  // to 2 March.
  for (const auto& c : cases) EXPECT_EQ(parse(c.text), c.value) << c.text;
}

TEST_F(QLVDateTest, MalformedTextsFailCleanly) {
  // Several rows are one step from a text that is accepted: offset minutes of 60, a date one
  // second past the range, or a first and second number that are both above 12. The numbers of
  // twenty digits don't fit in 64 bits and must be refused, not wrapped into a plausible date.
  const char* cases[] = {
      "",
      "   ",
      "1/2/2012",  // common form under 10 characters
      "Thu",
      "Thu,",
      "Thu, 01",
      "Thu, 01 Foo 1970",
      "Thu, Jan 1970",  // no day
      "Thu, 01 Jan 1970 00:00:00",
      "Thu, 01 Jan 1970 00:00:00 GMT",
      "Thu, 01 Jan 1970 00:00 UTC",
      "Thu Jan",
      "Thu Jan 1",  // no year
      "Thu Jan 1 00:00:00 1970",
      "Thu Jan 1 00:00 UTC 1970",
      "Thu Jan 1 00:00:00 UTC",
      "Thu Jan 1 00:00:00 UTC+01 1970",
      "Thu Jan 1 00:00:00 UTC+0160 1970",
      "Thu Jan 1 00:00:00 UTC+ 1970",
      "Foo Jan 1 1970",
      "Jan 1 1970",
      "10:30 UTC",
      "10:30:00",
      "13/13/2012 00:00:00",
      "0/12/2012 00:00:00",
      "12/32/2012 00:00:00",
      "12/25/0000 00:00:00",
      "12-25-2012",
      "2012-12-25",  // ISO texts are not read unless asked for
      "Thu Jan 99999999999999999999 1970",
      "99999999999999999999/1/2012",
      "Thu Jan 1 275761",
      "Sat Sep 13 00:00:01 UTC 275760",
      "\xFF\xFE\xFD\xFC\xFB\xFA\xF9\xF8\xF7\xF6",
      "Thu\xC3",
  };
  for (const char* text : cases) {
    QLVDate d(0);
    EXPECT_FALSE(d.from_string(String(text), false, false)) << text;
    EXPECT_FALSE(d.is_ok()) << text;
  }
}

TEST_F(QLVDateTest, TextsThatCannotBeReadFail) {
  QLVDate d(0);
  String unlabelled;
  // The same characters are read as a valid date in ParseCases, so the missing encoding is the one
  // reason for the refusal.
  ASSERT_TRUE(unlabelled.copy("Thu Jan 1 1970", 14, String::ST_NONE, String::ENC_NONE));
  EXPECT_FALSE(d.from_string(unlabelled, false, true));
  EXPECT_FALSE(d.is_ok());
  // An odd byte count of UTF-16 text: the half unit at the end is not read.
  String odd;
  ASSERT_TRUE(odd.copy("1\0:\0", 3, String::ENC_UTF16));
  EXPECT_FALSE(d.from_string(odd, true, true));
}

TEST_F(QLVDateTest, ReadsOtherEncodingsAndTheSelectionOnly) {
  QLVDate d;
  String wide(u"Thu, 01 Jan 1970 01:00:00 UTC");
  EXPECT_TRUE(d.from_string(wide, false, false));
  EXPECT_EQ(d.get_value(), kHour);

  String text("xx12/25/2012 10:30:00yy");
  // Positions 2 to 20 hold the 19 characters of the date, which keeps the letters on both sides
  // out of the reading.
  text.select(2, 21);
  EXPECT_TRUE(d.from_string(text, false, false));
  EXPECT_EQ(d.get_value(), kChristmas2012 + 37800000);
}

TEST_F(QLVDateTest, EveryPrefixAndRandomTextIsSafe) {
  // Cut texts end in the middle of every token; random texts exercise the
  // rest. Under the sanitizers this is the out-of-range read check.
  const char* valid[] = {"Thu Jan 1 00:00:00 UTC+0100 1970", "Tue, 25 Dec 2012 10:30:00 UTC",
                         "12/25/2012 11:00:00 PM", "2012-12-25T10:30:15.25-03:30",
                         "Tue, 25 Dec 12 10:30:00 +0100"};
  for (const char* text : valid) {
    const std::string whole(text);
    for (size_t n = 0; n <= whole.size(); ++n) {
      for (int flags = 0; flags < 4; ++flags) {
        QLVDate d;
        // Bit 0 of flags asks for the strict form and bit 1 for ISO 8601, so every prefix goes
        // through all four combinations. Some prefixes are valid dates themselves, so the test
        // asks only that the result and is_ok() agree.
        const bool ok = d.from_string(String(whole.substr(0, n).c_str()), flags & 1, flags & 2);
        EXPECT_EQ(ok, d.is_ok());
      }
    }
  }
  // A fixed seed gives the same texts on each run, so a failure can be repeated.
  std::mt19937 random(12);
  const char alphabet[] = "0123456789 :/-+.,TtUCMPJanThuDecESTZ\xC3\xA9";
  for (int i = 0; i < 3000; ++i) {
    std::string text;
    const int n = static_cast<int>(random() % 40);
    // The -1 leaves out the terminating zero, which would cut the text short. The last two bytes
    // of the alphabet form one UTF-8 character but are drawn separately, so broken sequences occur
    // as well.
    for (int k = 0; k < n; ++k) text += alphabet[random() % (sizeof alphabet - 1)];
    QLVDate d;
    const bool ok = d.from_string(String(text.c_str()), i & 1, i & 2);
    EXPECT_EQ(ok, d.is_ok()) << text;
    if (ok) {
      // An accepted text must give whole milliseconds, whatever it contained.
      EXPECT_EQ(d.get_value(), std::floor(d.get_value())) << text;
    }
  }
}

TEST_F(QLVDateTest, RoundTripsOfTheWrittenForms) {
  // All are whole seconds, since the written forms carry no milliseconds. That is why the last
  // value is 1000 below the limit and not 1.
  const double values[] = {0,
                           -1000,
                           kChristmas2012 + 37800000,
                           951782400000.0 + 86399000,
                           -62135596800000.0,
                           -2203891200000.0 + 3723000,
                           253402300799000.0,  // 9999-12-31 23:59:59
                           8.64e15 - 1000};
  for (const double v : values) {
    for (int convention = 0; convention <= 1; ++convention) {
      const std::string text = format(v, true, true, true, convention);
      EXPECT_EQ(parse(text.c_str()), v) << text;
    }
    // A date alone reads back as midnight of that day.
    const std::string date = format(v, true, true, false, 0);
    // Rounding down matters before 1970: -1000 belongs to 31 December 1969, which reads back as
    // -86400000. Truncation would give 0, the wrong day.
    EXPECT_EQ(parse(date.c_str()), std::floor(v / kDay) * kDay) << date;
  }
}

TEST_F(QLVDateTest, IsoLookAlikes) {
  // This looks only at the shape of the text, so "abcd" passes. A positive answer means the ISO
  // reader is worth trying, not that it will succeed.
  const struct {
    const char* text;
    bool iso;
  } cases[] = {{"2012", true},
               {"abcd", true},
               {"2012-12", true},
               {"2012-12-25", true},
               {"2012-12-25T10:30", true},
               {"12/25/2012", false},
               {"10:30 -0100", false},
               {"20121", false},
               {"Thu Jan 1 00:00:00 UTC-0100 1970", false}};
  for (const auto& c : cases) {
    EXPECT_EQ(QLVDate::may_be_iso_8601_compliant(String(c.text)), c.iso) << c.text;
  }
}

TEST_F(QLVDateTest, Iso8601) {
  const double ten_thirty = kChristmas2012 + 37800000;
  // Fractions of a second are dropped, not rounded: 15.999 stays 15. An offset ahead of UTC is
  // subtracted and one behind it added, so 10:30-03:30 is 14:00 UTC. An unusable offset is ignored
  // and the time kept as UTC.
  const struct {
    const char* text;
    double value;
  } cases[] = {
      {"2012-12-25", kChristmas2012},
      {"2012-12-25T10:30", ten_thirty},
      {"2012-12-25T10:30:15", ten_thirty + 15000},
      {"2012-12-25T10:30:15.999", ten_thirty + 15000},
      {"2012-12-25T10:30:15+01:00", ten_thirty + 15000 - kHour},
      {"2012-12-25T10:30+01", ten_thirty - kHour},
      {"2012-12-25T10:30-03:30", ten_thirty + 3.5 * kHour},
      {"2012-12-25T10:30:15.5+01", ten_thirty + 15000 - kHour},
      {"2012-12-25T10:30+13:00", ten_thirty},  // offset out of limits: ignored
      {"2012-12-25T10:30+01:60", ten_thirty},
      {"2012-12-25T10:30+", ten_thirty},        // a sign alone
      {"2012-12-25T10:30:+01:00", ten_thirty},  // ":" without seconds ends the text
      {"2012-12-25T10:30:15.+01:00", ten_thirty + 15000},
      {"2012- 12- 25T 10: 30", ten_thirty},  // blanks before numbers
      {"2012", 1325376000000.0},             // a year alone: 1 January
      {"2012-02", 1328054400000.0},          // a year and a month: the first
      {"2012-02-30", 1330560000000.0},       // day carried into March
  };
  for (const auto& c : cases) {
    QLVDate d;
    EXPECT_TRUE(d.from_string_iso_8601(String(c.text))) << c.text;
    EXPECT_EQ(d.get_value(), c.value) << c.text;
    // Reading through from_string with the ISO flag must give the same value as the direct call.
    EXPECT_EQ(parse(c.text, false, true), c.value) << c.text;
  }
  // Unlike in the form with slashes, a bad time refuses the whole text here, and so does an hour
  // without minutes. The day is checked against 31 only, not against the month: "2012-02-30" above
  // carries over, while day 32 fails.
  const char* bad[] = {"201",
                       "2012-13-01",
                       "2012-00-01",
                       "2012-12-32",
                       "2012-12-00",
                       "2012-12-25T24:00",
                       "2012-12-25T10:60",
                       "2012-12-25T10:30:60",
                       "2012-12-25T10",
                       "2012-12-25T",
                       "2012-",
                       "2012-12-",
                       "-2012",
                       "275761-01-01"};
  for (const char* text : bad) {
    QLVDate d(0);
    EXPECT_FALSE(d.from_string_iso_8601(String(text))) << text;
    EXPECT_FALSE(d.is_ok()) << text;
  }
}

TEST_F(QLVDateTest, IsoFailureFallsBackToTheOtherForms) {
  // One "-" and no ":" looks like ISO 8601, but reads as the common form.
  EXPECT_EQ(parse("12/25/2012 -", false, true), kChristmas2012);
}

TEST_F(QLVDateTest, StrictRfc822) {
  const double ten_thirty = kChristmas2012 + 37800000;
  // Zone names stand for their offset from UTC: EDT is 4 hours behind, so 10:30 EDT is 14:30 UTC.
  // A name that isn't known, such as XYZ, counts as UTC, as does a missing zone.
  const struct {
    const char* text;
    double value;
  } cases[] = {
      {"Tue, 25 Dec 2012 10:30:00 +0000", ten_thirty},
      {"25 Dec 2012 10:30 GMT", ten_thirty},
      {"Tue 25 Dec 2012 10:30:00", ten_thirty},
      {"25 Dec 12 10:30:00 UT", ten_thirty},
      {"25 Dec 2012 10:30:00 +0130", ten_thirty - 1.5 * kHour},
      {"25 Dec 2012 10:30:00 -2359", ten_thirty + 23 * kHour + 59 * 60000},
      {"25 Dec 2012 10:30:00 EDT", ten_thirty + 4 * kHour},
      {"25 Dec 2012 10:30:00 est", ten_thirty + 5 * kHour},
      {"25 Dec 2012 10:30:00 CDT", ten_thirty + 5 * kHour},
      {"25 Dec 2012 10:30:00 CST", ten_thirty + 6 * kHour},
      {"25 Dec 2012 10:30:00 MDT", ten_thirty + 6 * kHour},
      {"25 Dec 2012 10:30:00 MST", ten_thirty + 7 * kHour},
      {"25 Dec 2012 10:30:00 PDT", ten_thirty + 7 * kHour},
      {"25 Dec 2012 10:30:00 PST", ten_thirty + 8 * kHour},
      {"25 Dec 2012 10:30:00 XYZ", ten_thirty},
      {"1 Jan 70 00:00 Z", 3155760000000.0},  // two digits: the base year's century
  };
  for (const auto& c : cases) {
    QLVDate d;
    // The last argument is the base year whose century completes a year of two digits: with 2000,
    // 12 becomes 2012 and 70 becomes 2070.
    EXPECT_TRUE(d.from_string_utc_rfc_822(String(c.text), true, 2000)) << c.text;
    EXPECT_EQ(d.get_value(), c.value) << c.text;
    // from_string takes no base year, so the rows with two digits also show that it uses the same
    // century by itself.
    EXPECT_EQ(parse(c.text, true), c.value) << c.text;
  }
  QLVDate d;
  // With base 1950 the same 70 falls in the 1900s, and 1 January 1970 is value 0.
  EXPECT_TRUE(d.from_string_utc_rfc_822(String("1 Jan 70 00:00"), true, 1950));
  EXPECT_EQ(d.get_value(), 0);

  // A numeric offset needs four digits, with hours up to 23 and minutes up to 59, so -2359 is read
  // above but +2400 is not. The weekday may be left out, but a wrong one refuses the text.
  const char* bad[] = {
      "Tue, 25 Dec 2012",       "Foo, 25 Dec 2012 10:30",  "25 Dec 2012 10",
      "25 Dec 2012 10:30:",     "25 Dec 2012 10:30 +0160", "25 Dec 2012 10:30 +2400",
      "25 Dec 2012 10:30 +100", "25 Dec 2012 10:30 +",     "25 Foo 2012 10:30",
      "Dec 2012 10:30"};
  for (const char* text : bad) {
    QLVDate e(0);
    EXPECT_FALSE(e.from_string_utc_rfc_822(String(text), true, 2000)) << text;
    EXPECT_FALSE(e.is_ok()) << text;
  }
}

}  // namespace
