#include <cstring>

#include "Foundation/ParsedString.h"
#include "System/QLVDate.h"

// Reading date texts. Every parse works on its own ParsedString copy of the
// text's selection and reads it one character at a time through the
// String's stepping operations, which stop at the end of the text; so no
// text, however malformed, is read beyond its end. Numbers saturate
// instead of overflowing, and an out-of-range result fails through
// make_day's overflow or time_clip.

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kMsPerMinute = 60000.0;
constexpr double kMsPerHour = 3600000.0;

// Digit runs stop growing here: far beyond any valid part, yet small
// enough for the arithmetic of make_day and make_time.
constexpr int64_t kNumberCeiling = 1000000000000LL;

bool is_digit(uint32_t c) {
  return c >= '0' && c <= '9';
}
bool is_letter(uint32_t c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// A word of ASCII letters, lower-cased; letters past the buffer are
// counted but not kept.
struct Word {
  char text[16] = {};
  uint32_t length = 0;

  bool is(const char* lower) const {
    return length == std::strlen(lower) && std::strcmp(text, lower) == 0;
  }
  // Index of the name (of count) that the word begins with, or -1.
  int starts_with_name(const char* const* names, int count) const {
    if (length < 3) return -1;
    for (int i = 0; i < count; ++i) {
      const char* name = names[i];
      bool same = true;
      for (int k = 0; k < 3 && same; ++k) same = text[k] == (name[k] | 0x20);
      if (same) return i;
    }
    return -1;
  }
};

// Character scanner over a ParsedString copy of the text. The cursor always
// rests on the next character to read (or at the end).
class DateScanner {
 public:
  explicit DateScanner(const String& text) : text_(text) {
    text_.set_cursor(-1, 0);
    if (text_.get_type() != String::ST_NONE) text_.read_next_char();
  }

  uint32_t length() const { return text_.get_length(); }
  bool ended() const {
    if (text_.get_type() == String::ST_NONE) return true;
    const int32_t cursor = text_.get_cursor();
    return cursor < 0 ? text_.nb_bytes() == 0 : static_cast<uint32_t>(cursor) >= text_.nb_bytes();
  }
  // The character at the cursor; 0 at the end.
  uint32_t peek() { return ended() ? 0 : text_.read_current_char(); }
  void next() {
    if (!ended()) text_.read_next_char();
  }
  void skip_blanks() {
    if (!ended()) text_.skip_blanks();
  }
  // Steps over c when it is the character at the cursor.
  bool accept(uint32_t c) {
    if (ended() || peek() != c) return false;
    next();
    return true;
  }
  // Skips blanks, then reads a run of digits; false when there is none.
  bool number(int64_t& value, uint32_t* digits = nullptr) {
    skip_blanks();
    uint32_t count = 0;
    value = 0;
    for (uint32_t c = peek(); !ended() && is_digit(c); c = peek()) {
      value = value * 10 + (c - '0');
      if (value > kNumberCeiling) value = kNumberCeiling;
      ++count;
      next();
    }
    if (digits) *digits = count;
    return count > 0;
  }
  // Skips blanks, then reads a run of ASCII letters; false when there is none.
  bool word(Word& out) {
    skip_blanks();
    out = Word();
    for (uint32_t c = peek(); !ended() && is_letter(c); c = peek()) {
      if (out.length < sizeof out.text - 1) out.text[out.length] = static_cast<char>(c | 0x20);
      ++out.length;
      next();
    }
    return out.length > 0;
  }
  // Skips blanks and reports whether a digit (resp. letter) comes next.
  bool digit_follows() {
    skip_blanks();
    return !ended() && is_digit(peek());
  }
  bool letter_follows() {
    skip_blanks();
    return !ended() && is_letter(peek());
  }

 private:
  ParsedString text_;
};

bool in_range(int64_t value, int64_t low, int64_t high) {
  return value >= low && value <= high;
}

// A parsed date and time before it becomes a value.
struct DateParts {
  int64_t year = 1970;
  int64_t month = 0;  // 0 to 11
  int64_t day = 1;
  double time = 0;    // milliseconds into the day
  double offset = 0;  // milliseconds east of UTC, subtracted
};

double value_of(const DateParts& p) {
  bool overflow = false;
  const double days = QLVDate::make_day(p.year, p.month, p.day, &overflow);
  if (overflow) return kNaN;
  return QLVDate::time_clip(days * QLVDate::kMsPerDay + p.time - p.offset);
}

// ":m:s" after hours already read, as the RFC 822 default mode writes a
// time: all three numbers are required.
bool read_time_after_hours(DateScanner& s, int64_t h, double& time) {
  int64_t m = 0, sec = 0;
  if (!s.accept(':') || !s.number(m) || !s.accept(':') || !s.number(sec)) return false;
  time = QLVDate::make_time(static_cast<double>(h), static_cast<double>(m),
                            static_cast<double>(sec), 0);
  return true;
}

bool read_full_time(DateScanner& s, double& time) {
  int64_t h = 0;
  return s.number(h) && read_time_after_hours(s, h, time);
}

// "+hhmm" or "-hhmm" (exactly four digits, minutes below 60, hours below
// hour_limit): the offset east of UTC. True with offset 0 when no sign
// follows; false when a sign is followed by anything else.
bool read_numeric_zone(DateScanner& s, int64_t hour_limit, double& offset) {
  s.skip_blanks();
  const uint32_t sign = s.peek();
  if (s.ended() || (sign != '+' && sign != '-')) return true;
  s.next();
  int64_t hhmm = 0;
  uint32_t digits = 0;
  if (s.ended() || !is_digit(s.peek()) || !s.number(hhmm, &digits) || digits != 4) return false;
  if (hhmm % 100 >= 60 || hhmm / 100 >= hour_limit) return false;
  offset =
      static_cast<double>(hhmm / 100) * kMsPerHour + static_cast<double>(hhmm % 100) * kMsPerMinute;
  if (sign == '-') offset = -offset;
  return true;
}

// The rest of a script-form time after its hours: ":m:s UTC[+hhmm]".
bool read_utc_time_after_hours(DateScanner& s, int64_t h, DateParts& p) {
  Word utc;
  if (!read_time_after_hours(s, h, p.time) || !s.word(utc) || !utc.is("utc")) return false;
  return read_numeric_zone(s, 100, p.offset);
}

// Default mode after the weekday name and its comma: day, month, year and
// optionally "h:m:s UTC".
bool read_comma_form(DateScanner& s, DateParts& p) {
  int64_t day = 0, year = 0;
  Word month;
  if (!s.number(day) || !s.word(month)) return false;
  const int m = month.starts_with_name(kgDateMonthNames, 12);
  if (m < 0 || !s.number(year)) return false;
  p.day = day;
  p.month = m;
  p.year = year;
  if (!s.digit_follows()) return true;
  Word utc;
  return read_full_time(s, p.time) && s.word(utc) && utc.is("utc");
}

// Default mode after the weekday name: month, day, optionally
// "h:m:s UTC[+hhmm]", then the year.
bool read_script_form(DateScanner& s, DateParts& p) {
  Word month;
  int64_t day = 0, year = 0;
  if (!s.word(month)) return false;
  const int m = month.starts_with_name(kgDateMonthNames, 12);
  if (m < 0 || !s.number(day)) return false;
  // A number followed by ":" is the hours of the time; otherwise the year.
  if (!s.number(year)) return false;
  if (s.peek() == ':') {
    if (!read_utc_time_after_hours(s, year, p) || !s.number(year)) return false;
  }
  p.day = day;
  p.month = m;
  p.year = year;
  return true;
}

bool read_default_rfc_822(DateScanner& s, DateParts& p) {
  int64_t hours = 0;
  if (s.digit_follows()) return s.number(hours) && read_utc_time_after_hours(s, hours, p);
  Word weekday;
  if (!s.word(weekday) || weekday.starts_with_name(kgDateWeekdayNames, 7) < 0) return false;
  s.skip_blanks();
  if (s.accept(',')) return read_comma_form(s, p);
  return read_script_form(s, p);
}

// Named zones of strict RFC 822 in milliseconds east of UTC; any other
// name counts as UTC.
double named_zone_offset(const Word& zone) {
  static const struct {
    const char* name;
    int hours;
  } kZones[] = {{"edt", -4}, {"est", -5}, {"cdt", -5}, {"cst", -6},
                {"mdt", -6}, {"mst", -7}, {"pdt", -7}, {"pst", -8}};
  for (const auto& z : kZones) {
    if (zone.is(z.name)) return z.hours * kMsPerHour;
  }
  return 0;
}

bool read_strict_rfc_822(DateScanner& s, DateParts& p, int32_t base_year) {
  if (s.letter_follows()) {
    Word weekday;
    s.word(weekday);
    if (weekday.starts_with_name(kgDateWeekdayNames, 7) < 0) return false;
    s.skip_blanks();
    s.accept(',');
  }
  int64_t day = 0, year = 0, h = 0, m = 0, sec = 0;
  uint32_t year_digits = 0;
  Word month;
  if (!s.number(day) || !s.word(month)) return false;
  const int month_index = month.starts_with_name(kgDateMonthNames, 12);
  if (month_index < 0 || !s.number(year, &year_digits)) return false;
  if (year_digits == 2) year += base_year - base_year % 100;
  if (!s.number(h) || !s.accept(':') || !s.number(m)) return false;
  if (s.accept(':') && !s.number(sec)) return false;
  p.year = year;
  p.month = month_index;
  p.day = day;
  p.time = QLVDate::make_time(static_cast<double>(h), static_cast<double>(m),
                              static_cast<double>(sec), 0);
  if (s.letter_follows()) {
    Word zone;
    s.word(zone);
    p.offset = named_zone_offset(zone);
    return true;
  }
  return read_numeric_zone(s, 24, p.offset);
}

// "T" and the time of an ISO 8601 text, with its optional zone offset.
bool read_iso_time(DateScanner& s, DateParts& p) {
  int64_t h = 0, m = 0, sec = 0;
  if (!s.number(h) || !in_range(h, 0, 23) || !s.accept(':') || !s.number(m) ||
      !in_range(m, 0, 59)) {
    return false;
  }
  // A ":" without seconds or a "." without digits ends the reading there.
  bool complete = true;
  if (s.accept(':')) {
    if (s.number(sec)) {
      if (!in_range(sec, 0, 59)) return false;
      int64_t fraction = 0;
      if (s.accept('.')) complete = s.number(fraction);
    } else {
      complete = false;
    }
  }
  p.time = QLVDate::make_time(static_cast<double>(h), static_cast<double>(m),
                              static_cast<double>(sec), 0);
  const uint32_t sign = s.peek();
  if (!complete || s.ended() || (sign != '+' && sign != '-')) return true;
  s.next();
  int64_t oh = 0, om = 0;
  if (!s.number(oh)) return true;  // a sign alone: offset 0
  if (s.accept(':') && !s.number(om)) om = 0;
  if (oh < 13 && om < 60) {
    p.offset = static_cast<double>(oh) * kMsPerHour + static_cast<double>(om) * kMsPerMinute;
    if (sign == '-') p.offset = -p.offset;
  }
  return true;
}

}  // namespace

bool QLVDate::may_be_iso_8601_compliant(const String& text) {
  DateScanner s(text);
  uint32_t dashes = 0, colons = 0;
  for (; !s.ended(); s.next()) {
    const uint32_t c = s.peek();
    if (c == '-') ++dashes;
    if (c == ':') ++colons;
  }
  return s.length() == 4 || (dashes == 1 && colons == 0) || dashes > 1;
}

bool QLVDate::from_string_iso_8601(const String& text) {
  value_ = kNaN;
  DateScanner s(text);
  if (s.length() < 4) return false;
  DateParts p;
  int64_t year = 0, month = 1, day = 1;
  if (!s.number(year)) return false;
  if (s.accept('-')) {
    if (!s.number(month) || !in_range(month, 1, 12)) return false;
    if (s.accept('-') && (!s.number(day) || !in_range(day, 1, 31))) return false;
  }
  p.year = year;
  p.month = month - 1;
  p.day = day;
  // The date ends the text or is followed by its time; anything else is
  // some other form that happens to start with digits.
  if (s.accept('T')) {
    if (!read_iso_time(s, p)) return false;
  } else {
    s.skip_blanks();
    if (!s.ended()) return false;
  }
  value_ = value_of(p);
  return is_ok();
}

bool QLVDate::from_string_utc_rfc_822(const String& text, bool strict, int32_t base_year) {
  value_ = kNaN;
  DateScanner s(text);
  DateParts p;
  const bool read = strict ? read_strict_rfc_822(s, p, base_year) : read_default_rfc_822(s, p);
  if (!read) return false;
  value_ = value_of(p);
  return is_ok();
}

bool QLVDate::from_string_common_date(const String& text) {
  value_ = kNaN;
  DateScanner s(text);
  if (s.length() < 10) return false;
  int64_t first = 0, second = 0, year = 0;
  if (!s.number(first) || !s.accept('/') || !s.number(second) || !s.accept('/') ||
      !s.number(year) || year < 1) {
    return false;
  }
  DateParts p;
  const bool day_first = in_range(first, 13, 31) && second <= 12;
  p.day = day_first ? first : second;
  const int64_t month = day_first ? second : first;
  if (!in_range(p.day, 1, 31) || !in_range(month, 1, 12)) return false;
  p.month = month - 1;
  p.year = year;
  // A time that is incomplete or out of range is dropped as a whole.
  int64_t h = 0, m = 0, sec = 0;
  if (s.number(h) && s.accept(':') && s.number(m) && s.accept(':') && s.number(sec) && h <= 23 &&
      m <= 59 && sec <= 60) {
    Word word;
    if (s.word(word) && word.is("pm") && h <= 11) h += 12;
    p.time = make_time(static_cast<double>(h), static_cast<double>(m), static_cast<double>(sec), 0);
  }
  value_ = value_of(p);
  return is_ok();
}

bool QLVDate::from_string(const String& text, bool strict_rfc_822, bool iso_allowed) {
  value_ = kNaN;
  if (text.selected_empty()) return false;
  if (iso_allowed && may_be_iso_8601_compliant(text) && from_string_iso_8601(text)) return true;
  if (from_string_utc_rfc_822(text, strict_rfc_822, 2000)) return true;
  return from_string_common_date(text);
}
