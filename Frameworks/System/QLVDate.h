// A point in time with the calendar arithmetic of the book script
// language's Date object.
//
// The value is a double: milliseconds since 1970-01-01 00:00:00 UTC, NaN
// for "no date". Valid values are whole numbers strictly between -8.64e15
// and 8.64e15 (time_clip makes any number so). The calendar is the
// proleptic Gregorian one. Years are numbered without a year 0: year -1 is
// the year before year 1 (make_day takes years 0 and -1 alike, crack_date
// gives -1).
//
// Local time is UTC plus the system's current offset from UTC (east
// positive), taken when the shift is made. The converter variant has no
// local time: get_time_shifted prints a not-implemented line and returns
// the value unchanged, so "local" there means UTC.
//
// Texts read (from_string): ISO 8601 "2012-12-25T10:30:00+01:00"; the
// script form "Tue Dec 25 10:30:00 UTC+0100 2012" and the comma form
// "Tue, 25 Dec 2012 10:30:00 UTC" (a strict RFC 822 mode also exists);
// the common form "12/25/2012 10:30:00 PM". Texts written (as_string):
// convention 0 the script form, 1 the comma form, 2 the locale form.
//
// Failure: parsers return false and leave NaN; calendar overflow gives
// NaN; formatting returns the output String's ok state. Nothing throws,
// and no text, however malformed, is read beyond its end.
//
// Thread safety: a QLVDate is a value used by one thread at a time; now()
// and the static functions may be called from any thread.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

class String;

// Names written and read by the text forms.
inline constexpr const char* kgDateWeekdayNames[7] = {"Sun", "Mon", "Tue", "Wed",
                                                      "Thu", "Fri", "Sat"};
inline constexpr const char* kgDateMonthNames[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

class QLVDate {
 public:
  static constexpr double kMsPerDay = 86400000.0;
  static constexpr double kMaxTime = 8.64e15;
  // make_day overflows when the day count before the final -1 reaches this.
  static constexpr double kMaxDays = 104249840.0;

  // as_string conventions.
  static constexpr int kConventionScript = 0;  // "Thu Jan 1 00:00:00 UTC 1970"
  static constexpr int kConventionRfc = 1;     // "Thu, 1 Jan 1970 00:00:00 UTC"
  static constexpr int kConventionLocale = 2;  // strftime "%D" and "%T"

  // No date.
  QLVDate() = default;
  // The value as given (not clipped).
  explicit QLVDate(double value) : value_(value) {}

  double get_value() const { return value_; }
  void set_value(double value) { value_ = value; }
  // True when there is a date (the value is not NaN).
  bool is_ok() const { return !std::isnan(value_); }

  // Takes the other's value, shifted to local time when utc is false.
  void copy(const QLVDate& other, bool utc);

  // The current time, to the millisecond.
  static QLVDate now();

  // ---- Parsing ----------------------------------------------------------------

  // Reads a date text: an empty text fails; when iso_allowed and the text
  // looks like ISO 8601, the ISO parse is tried first; then the RFC 822
  // parse (strict or default mode, base year 2000); then the common form.
  // True when one of them read a date; otherwise false and no date.
  [[nodiscard]] bool from_string(const String& text, bool strict_rfc_822, bool iso_allowed);
  // True when the text is exactly 4 characters long, or holds exactly one
  // "-" and no ":", or more than one "-".
  static bool may_be_iso_8601_compliant(const String& text);
  // "YYYY[-MM[-DD]][THH:MM[:SS[.fff]]][(+|-)HH[:MM]]" in UTC; a year alone
  // is 1 January of it, a year and month the first of that month. The
  // date must end the text unless "T" and the time follow it.
  bool from_string_iso_8601(const String& text);
  // The RFC 822 family: default mode reads the comma form, the script form
  // and a time alone (on 1970-01-01); strict mode reads RFC 822 proper,
  // taking a two-digit year in the century of base_year.
  bool from_string_utc_rfc_822(const String& text, bool strict, int32_t base_year);
  // "M/D/YYYY [H:MM:SS] [PM]" or, when the first number is 13 to 31 and the
  // second at most 12, "D/M/YYYY ...", in UTC; texts under 10 characters
  // fail.
  [[nodiscard]] bool from_string_common_date(const String& text);

  // ---- Parts --------------------------------------------------------------------

  // The parts of the value in UTC (utc) or local time; each out pointer
  // may be null. month is 0 to 11, weekday 0 (Sunday) to 6. False, with
  // nothing written, when there is no date.
  [[nodiscard]] bool crack_date(bool utc, int32_t* year, int32_t* month, int32_t* day,
                                int32_t* weekday, int32_t* hours, int32_t* minutes,
                                int32_t* seconds, int32_t* milliseconds) const;
  // Rebuilds the value from the given parts (UTC or local time by the
  // flag); a null pointer takes that part from the current value cracked
  // the same way (from 1970-01-01 00:00:00.000 when there is no date).
  // Returns is_ok(): false when the result is out of range (NaN).
  bool patch_date(bool utc, const int32_t* year, const int32_t* month, const int32_t* day,
                  const int32_t* hours, const int32_t* minutes, const int32_t* seconds,
                  const int32_t* milliseconds);

  // ---- Formatting ---------------------------------------------------------------

  // Replaces out's content by the text of the value in UTC or local time
  // (system encoding); "NaN" when there is no date. Returns out.is_ok().
  [[nodiscard]] bool as_string(String& out, bool utc, bool with_date, bool with_time,
                               int convention) const;
  // Replaces out's content by the locale form of the given calendar parts
  // (month 1 to 12, year in full): strftime "%D" for the date and "%T" for
  // the time, joined by one space when both are asked. The converter
  // variant writes strftime "%Y %m %j %w %H %M %S" of the parts as given
  // and returns whether the text is not empty.
  [[nodiscard]] static bool as_locale_string(String& out, bool utc, bool with_date, bool with_time,
                                             int32_t year, int32_t month, int32_t day,
                                             int32_t weekday, int32_t hours, int32_t minutes,
                                             int32_t seconds);

  // ---- Calendar arithmetic -------------------------------------------------------

  // NaN when value is not finite or its size is at least 8.64e15; else the
  // value rounded down.
  static double time_clip(double value);
  static bool is_leap_year(int64_t astronomical_year);
  // Day number of 1 January of year (negative years first raised by 1).
  static double day_from_year(int64_t year);
  // Days before month (0 to 11) in a common or leap year.
  static int32_t day_from_month(int32_t month, bool leap);
  // Day number of the date; month may lie outside 0 to 11 (whole years
  // are carried). Overflow sets *overflow (when given) and returns 0.
  static double make_day(int64_t year, int64_t month, int64_t day, bool* overflow);
  static double make_time(double hours, double minutes, double seconds, double milliseconds);
  // floor(value / 86,400,000).
  static double day(double value);
  // The remainder of a / b made non-negative.
  static double modulo(double a, double b);
  // to_local: value + the local offset; else value - the local offset.
  static double get_time_shifted(bool to_local, double value);

 private:
  double value_ = std::numeric_limits<double>::quiet_NaN();
};
