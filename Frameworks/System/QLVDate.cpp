#include "System/QLVDate.h"

#include <cstdio>
#include <ctime>

#include "SystemUnix/SystemDate.h"

// Calendar arithmetic, cracking into parts and patching from parts. The
// parsers live in QLVDateParse.cpp, the formatting in QLVDateFormat.cpp.

namespace {

constexpr double kMsPerHour = 3600000.0;
constexpr double kMsPerMinute = 60000.0;
constexpr double kMsPerSecond = 1000.0;

// Days from 0001-01-01 to 1970-01-01, and the lengths of the Gregorian
// cycles of 400, 100 and 4 years.
constexpr int64_t kDaysToEpoch = 719162;
constexpr int64_t kDaysPer400Years = 146097;
constexpr int64_t kDaysPer100Years = 36524;
constexpr int64_t kDaysPer4Years = 1461;

// Values whose day number and year fit the integer arithmetic below with
// room to spare; anything valid, even shifted to local time, lies inside.
constexpr double kCrackLimit = 1e16;

int64_t floor_div(int64_t a, int64_t b) {
  const int64_t q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

int64_t floor_mod(int64_t a, int64_t b) {
  return a - floor_div(a, b) * b;
}

// Years before 1 are numbered without a year 0.
int64_t astronomical(int64_t year) {
  return year < 0 ? year + 1 : year;
}

}  // namespace

// ---- Arithmetic ------------------------------------------------------------------

double QLVDate::time_clip(double value) {
  if (!std::isfinite(value) || std::fabs(value) >= kMaxTime) {
    return std::numeric_limits<double>::quiet_NaN();
  }
  return std::floor(value);
}

bool QLVDate::is_leap_year(int64_t year) {
  return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

double QLVDate::day_from_year(int64_t year) {
  const int64_t y = astronomical(year);
  return static_cast<double>(365 * (y - 1970) + floor_div(y - 1969, 4) - floor_div(y - 1901, 100) +
                             floor_div(y - 1601, 400));
}

int32_t QLVDate::day_from_month(int32_t month, bool leap) {
  static const int32_t kDaysBefore[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
  if (month < 0 || month > 11) return 0;
  return kDaysBefore[month] + (leap && month >= 2 ? 1 : 0);
}

double QLVDate::make_day(int64_t year, int64_t month, int64_t day, bool* overflow) {
  // Whole years of the month index are carried into the year.
  year += floor_div(month, 12);
  const int32_t index = static_cast<int32_t>(floor_mod(month, 12));
  const double sum = day_from_year(year) + day_from_month(index, is_leap_year(astronomical(year))) +
                     static_cast<double>(day);
  if (std::fabs(sum) >= kMaxDays) {
    if (overflow) *overflow = true;
    return 0;
  }
  return sum - 1;
}

double QLVDate::make_time(double hours, double minutes, double seconds, double milliseconds) {
  return hours * kMsPerHour + minutes * kMsPerMinute + seconds * kMsPerSecond + milliseconds;
}

double QLVDate::day(double value) {
  return std::floor(value / kMsPerDay);
}

double QLVDate::modulo(double a, double b) {
  const double r = std::fmod(a, b);
  return r < 0 ? r + std::fabs(b) : r;
}

#ifdef FRAMEWORK_CONVERTER
double QLVDate::get_time_shifted(bool /*to_local*/, double value) {
  std::puts("TODO: QLVDate::get_time_shifted not implemented");
  return value;
}
#else
double QLVDate::get_time_shifted(bool to_local, double value) {
  // The offset in force now, not the one at the value's date.
  const time_t t = std::time(nullptr);
  tm parts{};
  const double offset = localtime_r(&t, &parts) ? parts.tm_gmtoff * kMsPerSecond : 0.0;
  return to_local ? value + offset : value - offset;
}
#endif

// ---- Values ----------------------------------------------------------------------

void QLVDate::copy(const QLVDate& other, bool utc) {
  value_ = utc ? other.value_ : get_time_shifted(true, other.value_);
}

QLVDate QLVDate::now() {
  uint32_t days = 0;
  uint32_t milliseconds = 0;
  f_get_precise_unix_time(days, milliseconds);
  return QLVDate(static_cast<double>(days) * kMsPerDay + milliseconds);
}

// ---- Parts -----------------------------------------------------------------------

bool QLVDate::crack_date(bool utc, int32_t* year, int32_t* month, int32_t* day_of_month,
                         int32_t* weekday, int32_t* hours, int32_t* minutes, int32_t* seconds,
                         int32_t* milliseconds) const {
  if (!is_ok()) return false;
  const double v = utc ? value_ : get_time_shifted(true, value_);
  if (!(std::fabs(v) < kCrackLimit)) return false;

  if (milliseconds) *milliseconds = static_cast<int32_t>(modulo(v, 1000));
  if (seconds) *seconds = static_cast<int32_t>(modulo(std::floor(v / kMsPerSecond), 60));
  if (minutes) *minutes = static_cast<int32_t>(modulo(std::floor(v / kMsPerMinute), 60));
  if (hours) *hours = static_cast<int32_t>(modulo(std::floor(v / kMsPerHour), 24));

  const int64_t days = static_cast<int64_t>(day(v));
  if (weekday) *weekday = static_cast<int32_t>(floor_mod(days + 4, 7));

  // Split the days since 0001-01-01 into Gregorian cycles; the last day of
  // a 4-year or 400-year cycle is day 365 of the leap year that ends it.
  int64_t n = days + kDaysToEpoch;
  const int64_t n400 = floor_div(n, kDaysPer400Years);
  n -= n400 * kDaysPer400Years;
  const int64_t n100 = n / kDaysPer100Years;
  n %= kDaysPer100Years;
  const int64_t n4 = n / kDaysPer4Years;
  n %= kDaysPer4Years;
  const int64_t n1 = n / 365;
  n %= 365;
  int64_t y = n400 * 400 + 1 + n100 * 100 + n4 * 4 + n1;
  int64_t day_of_year = n;
  if (n1 == 4 || n100 == 4) {
    y -= 1;
    day_of_year = 365;
  }
  const bool leap = is_leap_year(y);
  const int64_t march_first = 59 + (leap ? 1 : 0);
  const int64_t adjust = day_of_year < march_first ? 0 : (leap ? 1 : 2);
  const int32_t m = static_cast<int32_t>((12 * (day_of_year + adjust) + 6) / 367);
  if (month) *month = m;
  if (day_of_month) {
    *day_of_month = static_cast<int32_t>(day_of_year - day_from_month(m, leap) + 1);
  }
  if (year) *year = static_cast<int32_t>(y < 1 ? y - 1 : y);
  return true;
}

bool QLVDate::patch_date(bool utc, const int32_t* year, const int32_t* month,
                         const int32_t* day_of_month, const int32_t* hours, const int32_t* minutes,
                         const int32_t* seconds, const int32_t* milliseconds) {
  // Without a date the missing parts come from 1970-01-01 00:00:00.000.
  int32_t parts[7] = {1970, 0, 1, 0, 0, 0, 0};
  (void)crack_date(utc, &parts[0], &parts[1], &parts[2], nullptr, &parts[3], &parts[4], &parts[5],
                   &parts[6]);
  const int32_t* given[7] = {year, month, day_of_month, hours, minutes, seconds, milliseconds};
  for (int i = 0; i < 7; ++i) {
    if (given[i]) parts[i] = *given[i];
  }
  bool overflow = false;
  const double days = make_day(parts[0], parts[1], parts[2], &overflow);
  if (overflow) {
    value_ = std::numeric_limits<double>::quiet_NaN();
    return false;
  }
  double v = days * kMsPerDay + make_time(parts[3], parts[4], parts[5], parts[6]);
  if (!utc) v = get_time_shifted(false, v);
  value_ = time_clip(v);
  return is_ok();
}
