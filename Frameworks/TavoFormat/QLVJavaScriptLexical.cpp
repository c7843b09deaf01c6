// The script engine's lexical helpers: escaping of script strings and the
// number readers shared by the compiler, the value conversions and the
// global parseInt / parseFloat.
#include <cmath>
#include <limits>

#include "TavoFormat/QLVJavaScript.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// 10^(2^k) for k = 0..8, and their reciprocals.
constexpr double kPosPowers[9] = {1e1, 1e2, 1e4, 1e8, 1e16, 1e32, 1e64, 1e128, 1e256};
constexpr double kNegPowers[9] = {1e-1, 1e-2, 1e-4, 1e-8, 1e-16, 1e-32, 1e-64, 1e-128, 1e-256};
// Nine table entries cover the exponent bits 0 to 8, so 2^9 - 1 is the largest power they can
// build.
constexpr int32_t kMaxTablePower = 511;
// Most digits an exponent may have.
constexpr uint32_t kMaxExponentDigits = 9;

bool is_blank(unsigned char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The value of a digit or letter, 99 for anything else.
uint32_t digit_value(unsigned char c) {
  if (c >= '0' && c <= '9') return static_cast<uint32_t>(c - '0');
  if (c >= 'a' && c <= 'z') return static_cast<uint32_t>(c - 'a' + 10);
  if (c >= 'A' && c <= 'Z') return static_cast<uint32_t>(c - 'A' + 10);
  // 99 lies above the highest base, 36, so the single test digit_value(c) >= base also turns away
  // signs, points and blanks.
  return 99;
}

bool is_digit(unsigned char c) {
  return c >= '0' && c <= '9';
}

}  // namespace

double f_powint(double x, uint32_t n) {
  double result = 1;
  for (uint32_t i = 0; i < n; ++i) result *= x;
  return result;
}

double f_10powint(int32_t n) {
  const bool negative = n < 0;
  const double* table = negative ? kNegPowers : kPosPowers;
  // Widened before the sign is changed, because the negative of the smallest int32_t does not fit
  // 32 bits.
  const int64_t magnitude = negative ? -static_cast<int64_t>(n) : n;
  // Squaring the last entry overflows to infinity for 1e256 and underflows to 0 for 1e-256.
  // Without this exit the loop would ignore the bits above the eighth.
  if (magnitude > kMaxTablePower) return table[8] * table[8];
  double result = 1;
  // Each set bit of the exponent multiplies in one entry: 13 = 1 + 4 + 8 gives 1e1 * 1e4 * 1e8.
  for (uint32_t k = 0; k < 9; ++k)
    if (magnitude & (int64_t{1} << k)) result *= table[k];
  return result;
}

// ---- Escaping ---------------------------------------------------------------------

bool QLVJavaScript::escape(const StrDescriptor& in, StrDescriptor& out) {
  const unsigned char* p = in.get_data();
  const uint32_t n = in.get_length();
  // Each of the five special characters grows by exactly one backslash, so this count gives the
  // final size before anything is written.
  uint32_t extra = 0;
  for (uint32_t i = 0; i < n; ++i)
    if (p[i] == '\'' || p[i] == '"' || p[i] == '\\' || p[i] == '\r' || p[i] == '\n') ++extra;
  if (extra == 0) {
    out = in;
    return true;
  }
  StrDescriptor built;
  unsigned char* w = nullptr;
  if (!built.get_range(w, 0, n + extra)) return false;
  for (uint32_t i = 0; i < n; ++i) {
    const unsigned char c = p[i];
    if (c == '\r' || c == '\n') {
      *w++ = '\\';
      *w++ = c == '\r' ? 'r' : 'n';
    } else {
      if (c == '\'' || c == '"' || c == '\\') *w++ = '\\';
      *w++ = c;
    }
  }
  out = std::move(built);
  return true;
}

// Undoes escape: \n and \r become control characters, and a backslash before another character is
// dropped, so \" gives a plain quote. Text without a backslash is handed on without building a new
// one.
bool QLVJavaScript::unescape(const StrDescriptor& in, StrDescriptor& out) {
  const unsigned char* p = in.get_data();
  const uint32_t n = in.get_length();
  uint32_t i = 0;
  while (i < n && p[i] != '\\') ++i;
  if (i == n) {
    out = in;
    return true;
  }
  StrDescriptor built;
  unsigned char* w = nullptr;
  // The result cannot be longer than the input, so n bytes are enough; the unused tail is cut off
  // after the loop.
  if (!built.get_range(w, 0, n)) return false;
  uint32_t length = 0;
  for (i = 0; i < n; ++i) {
    unsigned char c = p[i];
    if (c == '\\') {
      // Stepping past the backslash here means the character after it is not itself read as the
      // start of an escape: two backslashes and an n give one backslash and an n. A lone backslash
      // at the end is dropped.
      if (++i == n) break;
      c = p[i];
      if (c == 'n')
        c = '\n';
      else if (c == 'r')
        c = '\r';
    }
    w[length++] = c;
  }
  built.mid_of(built, 0, length);
  out = std::move(built);
  return true;
}

// ---- Numbers ----------------------------------------------------------------------

uint32_t QLVJavaScript::max_significant_digits(uint32_t base) {
  // Bases 0 and 1 would keep power at 0 or 1, and the loop below would not end.
  if (base < 2) return 0;
  // The most digits whose largest value stays below 2^31.
  uint32_t digits = 0;
  uint64_t power = 1;
  // Equality is allowed because the largest number of that many digits is power - 1. Base 10 gives
  // 9 digits, base 16 gives 7 and base 2 gives 31.
  while (power * base <= (uint64_t{1} << 31)) {
    power *= base;
    ++digits;
  }
  return digits;
}

double QLVJavaScript::multiplier_for_base(uint32_t base) {
  return f_powint(base, max_significant_digits(base));
}

// Reads unsigned digits that must fill the whole length. A short number is returned in value with
// big set to NaN; a longer one is returned in big with value 0, so callers test big first. Base 0
// picks the base from the prefix: 0x for 16, another leading 0 for 8, otherwise 10.
bool QLVJavaScript::parse_integer_number(const unsigned char* bytes, uint32_t length,
                                         int32_t& value, double& big, uint32_t base) {
  const unsigned char* p = bytes;
  uint32_t n = length;
  if (base == 0) {
    if (n >= 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X'))
      base = 16;
    else if (n >= 2 && p[0] == '0')
      base = 8;
    else
      base = 10;
  }
  if (base < 2 || base > 36) return false;
  // At least one digit must follow the prefix. A bare "0x" keeps its x, which then fails the digit
  // test.
  if (base == 16 && n > 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
    p += 2;
    n -= 2;
  }
  if (n == 0) return false;
  for (uint32_t i = 0; i < n; ++i)
    if (digit_value(p[i]) >= base) return false;
  // Leading zeros would count towards the chunk limit and push small numbers into the double
  // branch. For "000" nothing is left, and the value is 0.
  while (n > 0 && p[0] == '0') {
    ++p;
    --n;
  }
  const uint32_t chunk = max_significant_digits(base);
  if (n <= chunk) {
    uint32_t v = 0;
    for (uint32_t i = 0; i < n; ++i) v = v * base + digit_value(p[i]);
    value = static_cast<int32_t>(v);
    big = kNaN;
    return true;
  }
  // Chunks of `chunk` digits from the right, each weighted by the next
  // power of base^chunk.
  const double multiplier = multiplier_for_base(base);
  // With base 10, "1234567890123" adds 567890123 * 1 and then 1234 * 1e9.
  double sum = 0;
  double weight = 1;
  uint32_t end = n;
  while (end > 0) {
    const uint32_t begin = end > chunk ? end - chunk : 0;
    uint32_t v = 0;
    for (uint32_t i = begin; i < end; ++i) v = v * base + digit_value(p[i]);
    sum += v * weight;
    weight *= multiplier;
    end = begin;
  }
  value = 0;
  big = sum;
  return true;
}

bool QLVJavaScript::parse_decimal_number(const unsigned char* bytes, uint32_t length,
                                         int32_t& value, double& big, bool keep_nan) {
  if (!parse_integer_number(bytes, length, value, big, 10)) return false;
  // The caller wants one double whatever the length, so a small result is copied from value to
  // big.
  if (!keep_nan && std::isnan(big)) big = value;
  return true;
}

// Reads digits, an optional fraction and an optional exponent, without a sign in front. "1.5e3"
// becomes 1 + 5 * 10^-1, then times 10^3, which is 1500.
bool QLVJavaScript::parse_real_number(const unsigned char* bytes, uint32_t length, double& out) {
  uint32_t point = length;
  uint32_t exponent = length;
  for (uint32_t i = 0; i < length; ++i) {
    // Only the first point before the exponent counts. A further one stays among the digits and
    // makes their parse fail.
    if (bytes[i] == '.' && point == length && exponent == length) point = i;
    if ((bytes[i] == 'e' || bytes[i] == 'E') && exponent == length) exponent = i;
  }
  const uint32_t integer_end = point < exponent ? point : exponent;
  const uint32_t fraction_start = point < exponent ? point + 1 : exponent;
  const uint32_t fraction_length = exponent - fraction_start;
  // "5." and ".5" are both numbers, but a lone "." or a text starting with its exponent is not.
  if (integer_end == 0 && fraction_length == 0) return false;
  double result = 0;
  int32_t small = 0;
  double big = 0;
  if (integer_end > 0) {
    if (!parse_decimal_number(bytes, integer_end, small, big, false)) return false;
    result = big;
  }
  if (fraction_length > 0) {
    if (!parse_decimal_number(bytes + fraction_start, fraction_length, small, big, false))
      return false;
    result += big * f_10powint(-static_cast<int32_t>(fraction_length));
  }
  if (exponent < length) {
    const unsigned char* e = bytes + exponent + 1;
    uint32_t n = length - exponent - 1;
    bool negative = false;
    if (n > 0 && (e[0] == '+' || e[0] == '-')) {
      negative = e[0] == '-';
      ++e;
      --n;
    }
    // Nine digits at most keep the power below 10^9, so it fits int32_t and can be negated.
    if (n == 0 || n > kMaxExponentDigits) return false;
    if (!parse_decimal_number(e, n, small, big, false)) return false;
    const int32_t power = static_cast<int32_t>(big);
    result *= f_10powint(negative ? -power : power);
  }
  out = result;
  return true;
}

// Moves bytes past leading blanks and cuts length to the longest prefix that looks like a number,
// sign included. It does not fail: with no digits the remaining length may be 0 or cover just a
// sign, which callers must check.
bool QLVJavaScript::trim_to_number(const unsigned char*& bytes, uint32_t& length, uint32_t& base,
                                   bool real) {
  while (length > 0 && is_blank(bytes[0])) {
    ++bytes;
    --length;
  }
  const unsigned char* p = bytes;
  const uint32_t n = length;
  uint32_t i = 0;
  if (i < n && (p[i] == '+' || p[i] == '-')) ++i;
  if (real) {
    while (i < n && is_digit(p[i])) ++i;
    if (i < n && p[i] == '.') {
      ++i;
      while (i < n && is_digit(p[i])) ++i;
    }
    // The exponent is taken only if a digit follows it, so "2em" is cut to "2" and not to "2e".
    if (i < n && (p[i] == 'e' || p[i] == 'E')) {
      uint32_t j = i + 1;
      if (j < n && (p[j] == '+' || p[j] == '-')) ++j;
      if (j < n && is_digit(p[j])) {
        while (j < n && is_digit(p[j])) ++j;
        i = j;
      }
    }
  } else {
    // The prefix stays inside the length, and base is set to match it: "-0x1Fz" with base 0 leaves
    // "-0x1F" and base 16. An explicit base such as 10 stops at the x instead.
    const bool hex_prefix = i + 1 < n && p[i] == '0' && (p[i + 1] == 'x' || p[i + 1] == 'X');
    if ((base == 0 || base == 16) && hex_prefix) {
      base = 16;
      i += 2;
    } else if (base == 0 && i < n && p[i] == '0') {
      base = 8;
    }
    if (base == 0) base = 10;
    while (i < n && digit_value(p[i]) < base) ++i;
  }
  length = i;
  return true;
}
