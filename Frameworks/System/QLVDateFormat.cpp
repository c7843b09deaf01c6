/*
 * Turns a date value into text: shifts it to local time unless UTC is asked for, cracks the result
 * into calendar parts, then prints those in the layout the convention selects. The script and
 * comma layouts grow piece by piece in a fixed stack buffer, while the locale layout goes through
 * strftime, in a variant picked at build time by FRAMEWORK_CONVERTER. A false result means that
 * the text could not be produced or stored, not that the date was invalid.
 */
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "System/QLVDate.h"
#include "Unicode/String.h"

// Writing dates: the script form (convention 0), the comma form (1) and
// the locale form (2). The script and comma forms are read back by
// from_string (QLVDateParse.cpp); so is the comma form when it names UTC.

namespace {

// Appends printf output to a fixed buffer; text that does not fit is cut.
class TextBuffer {
 public:
  void append(const char* format, ...) __attribute__((format(printf, 2, 3))) {
    if (used_ >= sizeof text_ - 1) return;
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(text_ + used_, sizeof text_ - used_, format, args);
    va_end(args);
    if (n <= 0) return;
    used_ += static_cast<size_t>(n);
    // vsnprintf returns the length the whole text needed, so a cut append would carry used_ past
    // the buffer; holding it at 127 keeps size() equal to the characters really stored.
    if (used_ > sizeof text_ - 1) used_ = sizeof text_ - 1;
  }
  const char* text() const { return text_; }
  uint32_t size() const { return static_cast<uint32_t>(used_); }

 private:
  char text_[128] = {};
  size_t used_ = 0;
};

bool store(String& out, const char* text, uint32_t n) {
  out.copy(text, n, String::ENC_SYSTEM);
  return out.is_ok();
}

}  // namespace

bool QLVDate::as_string(String& out, bool utc, bool with_date, bool with_time,
                        int convention) const {
  // The shift is made once: the offset written is the one applied.
  const double shifted = (utc || !is_ok()) ? value_ : get_time_shifted(true, value_);
  int32_t year = 0, month = 0, day_of_month = 0, weekday = 0;
  int32_t hours = 0, minutes = 0, seconds = 0;
  if (!QLVDate(shifted).crack_date(true, &year, &month, &day_of_month, &weekday, &hours, &minutes,
                                   &seconds, nullptr)) {
    // An invalid date still counts as success once this text is stored.
    return store(out, "NaN", 3);
  }
  if (convention == kConventionLocale) {
    // The cracked month counts from 0, as the name table needs, while as_locale_string takes 1 to
    // 12.
    return as_locale_string(out, utc, with_date, with_time, year, month + 1, day_of_month, weekday,
                            hours, minutes, seconds);
  }

  TextBuffer text;
  if (with_date) {
    text.append("%s", kgDateWeekdayNames[weekday]);
    if (convention == kConventionScript) {
      text.append(" %s %d", kgDateMonthNames[month], day_of_month);
    } else if (convention == kConventionRfc) {
      text.append(", %d %s %d", day_of_month, kgDateMonthNames[month], year);
    }
  }
  if (with_date && with_time) text.append(" ");
  if (with_time) {
    text.append("%02d:%02d:%02d", hours, minutes, seconds);
    if (utc || convention == kConventionScript) text.append(" UTC");
    if (convention == kConventionScript && !utc) {
      // The offset is recovered from the shift in whole minutes: -12600000 ms gives -210, and the
      // size 210 splits into 3 and 30, printed after "UTC" as "-0330". The sign is written apart
      // so that an offset under one hour, such as -30, keeps it.
      const long offset = static_cast<long>((shifted - value_) / 60000.0);
      const long size = std::labs(offset);
      text.append("%c%02ld%02ld", offset < 0 ? '-' : '+', size / 60, size % 60);
    }
  }
  // The script form ends with the year, after any time; the comma form has already written it with
  // the date.
  if (with_date && convention == kConventionScript) text.append(" %d", year);
  return store(out, text.text(), text.size());
}

#ifdef FRAMEWORK_CONVERTER
bool QLVDate::as_locale_string(String& out, bool /*utc*/, bool /*with_date*/, bool /*with_time*/,
                               int32_t year, int32_t month, int32_t day, int32_t weekday,
                               int32_t hours, int32_t minutes, int32_t seconds) {
  // The parts go into the calendar record as they are received.
  tm parts{};
  parts.tm_sec = seconds;
  parts.tm_min = minutes;
  parts.tm_hour = hours;
  parts.tm_wday = weekday;
  parts.tm_mday = day;
  parts.tm_mon = month;
  parts.tm_year = year;
  char text[1024];
  const size_t n = std::strftime(text, sizeof text, "%Y %m %j %w %H %M %S", &parts);
  out.copy(text, static_cast<uint32_t>(n), String::ENC_SYSTEM);
  return n > 0 && out.is_ok();
}
#else
bool QLVDate::as_locale_string(String& out, bool /*utc*/, bool with_date, bool with_time,
                               int32_t year, int32_t month, int32_t day, int32_t weekday,
                               int32_t hours, int32_t minutes, int32_t seconds) {
  tm parts{};
  parts.tm_sec = seconds;
  parts.tm_min = minutes;
  parts.tm_hour = hours;
  parts.tm_wday = weekday;
  parts.tm_mday = day;
  parts.tm_mon = month - 1;
  parts.tm_year = year - 1900;
  char date[64] = {};
  char time[64] = {};
  // A part not asked for leaves its zeroed buffer empty and its count 0, so the separating space
  // appears only between two written parts.
  const size_t date_n = with_date ? std::strftime(date, sizeof date, "%D", &parts) : 0;
  const size_t time_n = with_time ? std::strftime(time, sizeof time, "%T", &parts) : 0;
  TextBuffer text;
  text.append("%s%s%s", date, date_n > 0 && time_n > 0 ? " " : "", time);
  return store(out, text.text(), text.size());
}
#endif
