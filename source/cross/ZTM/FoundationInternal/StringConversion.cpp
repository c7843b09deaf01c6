/*
 * Converts texts between UTF-8, UTF-16 and UTF-32, and between texts and numbers. The conversions
 * done by ICU share convertTwice, which measures first and fills second. UTF-32 to UTF-8 has its
 * own encoder, run in the same two steps. The parsers assign the caller's value only after the
 * whole text has been accepted, so a failed call leaves it as it was.
 */
#include "ZTM/FoundationInternal/StringConversion.h"

#include <unicode/ustring.h>

#include <charconv>
#include <cstring>
#include <new>

#include "ZTM/FoundationInternal/StringUtilsInternal.h"

namespace ZTM {
namespace FoundationInternal {

using Foundation::UString;

char* utfCharToUtf8(const char* text) {
  return strDuplicate(text);
}
char* utf8ToUtfChar(const char* text) {
  return strDuplicate(text);
}

namespace {

// The base library's units and ICU's share their representation.
const UChar* asUChar(const unsigned short* text) {
  return static_cast<const UChar*>(static_cast<const void*>(text));
}
UChar* asUChar(unsigned short* text) {
  return static_cast<UChar*>(static_cast<void*>(text));
}
const UChar32* asUChar32(const unsigned int* text) {
  return static_cast<const UChar32*>(static_cast<const void*>(text));
}

// A new array of `length` + 1 units, or null when no memory is left.
template <typename Unit>
Unit* newUnits(int32_t length) {
  Unit* units = new (std::nothrow) Unit[static_cast<size_t>(length) + 1];
  // The first unit is set at once so that the array is a valid empty text even when a conversion
  // writes nothing into it.
  if (units) units[0] = 0;
  return units;
}

// Runs an ICU conversion twice: without output to learn the length (an
// error other than overflow makes it 0), then into an array of length + 1
// units; an error in the second run empties the result.
template <typename Unit, typename Convert>
Unit* convertTwice(Convert convert) {
  UErrorCode status = U_ZERO_ERROR;
  int32_t length = 0;
  // With no room for output, ICU reports an overflow for a text that is not empty and still sets
  // the length, so overflow is the normal outcome here. "abc" gives 3, and an array of 4 units
  // follows.
  convert(static_cast<Unit*>(nullptr), 0, &length, &status);
  if (U_FAILURE(status) && status != U_BUFFER_OVERFLOW_ERROR) length = 0;
  Unit* out = newUnits<Unit>(length);
  if (!out) return nullptr;
  // ICU functions return at once when the status already holds a failure, so the overflow of the
  // first run must be cleared before the second.
  status = U_ZERO_ERROR;
  // The capacity counts the extra unit, which leaves ICU room to write the terminator.
  convert(out, length + 1, &length, &status);
  if (U_FAILURE(status)) out[0] = 0;
  return out;
}

}  // namespace

unsigned short* utf8ToUtf16(const char* text) {
  if (!text) return newUnits<unsigned short>(0);
  return convertTwice<unsigned short>(
      [text](unsigned short* out, int32_t capacity, int32_t* length, UErrorCode* status) {
        u_strFromUTF8Lenient(asUChar(out), capacity, length, text, -1, status);
      });
}

unsigned short* utfCharToUtf16(const char* text) {
  return utf8ToUtf16(text);
}

char* utf16ToUtf8(const unsigned short* text) {
  if (!text) return newUnits<char>(0);
  return convertTwice<char>(
      [text](char* out, int32_t capacity, int32_t* length, UErrorCode* status) {
        u_strToUTF8(out, capacity, length, asUChar(text), -1, status);
      });
}

char* utf16ToUtfChar(const unsigned short* text) {
  return utf16ToUtf8(text);
}

unsigned short* utf32ToUtf16(const unsigned int* text) {
  if (!text) return newUnits<unsigned short>(0);
  return convertTwice<unsigned short>(
      [text](unsigned short* out, int32_t capacity, int32_t* length, UErrorCode* status) {
        u_strFromUTF32(asUChar(out), capacity, length, asUChar32(text), -1, status);
      });
}

unsigned long utf32ToUtf8Internal(const unsigned int* text, char* out) {
  struct Row {
    unsigned int limit;
    unsigned char mark;
  };
  // Each row holds the largest value that fits a length, from two bytes to six, and the marker
  // bits of its lead byte. The rows must stay in ascending order, and the last limit must cover
  // each value let through below, or the search would run off the table.
  static const Row kRows[] = {
      {0x7FF, 0xC0}, {0xFFFF, 0xE0}, {0x1FFFFF, 0xF0}, {0x3FFFFFF, 0xF8}, {0x7FFFFFFF, 0xFC}};
  unsigned long count = 0;
  for (const unsigned int* p = text; p && *p != 0; ++p) {
    const unsigned int value = *p;
    if (value > 0x7FFFFFFF) break;
    if (value < 0x80) {
      if (out) out[count] = static_cast<char>(value);
      ++count;
      continue;
    }
    int length = 2;
    const Row* row = kRows;
    while (row->limit < value) ++row, ++length;
    if (out) {
      // The lead byte takes the top bits and each following byte six more. For 0x20AC the length
      // is 3: 0x20AC >> 12 is 2, giving 0xE2, then shifts 6 and 0 give 0x82 and 0xAC.
      out[count] = static_cast<char>(((value & row->limit) >> (6 * (length - 1))) | row->mark);
      for (int shift = 6 * (length - 2), i = 1; shift >= 0; shift -= 6, ++i)
        out[count + i] = static_cast<char>(((value >> shift) & 0x3F) | 0x80);
    }
    count += static_cast<unsigned long>(length);
  }
  if (out) out[count] = 0;
  return count;
}

char* utf32ToUtf8(const unsigned int* text) {
  const unsigned long count = utf32ToUtf8Internal(text, nullptr);
  char* out = new (std::nothrow) char[count + 1];
  if (out) utf32ToUtf8Internal(text, out);
  return out;
}

namespace {

bool isStreamSpace(char c) {
  return c == ' ' || (c >= '\t' && c <= '\r');
}

// The number text after leading white space and a '+' sign, as
// std::from_chars expects it; false when no digit follows.
template <typename Number>
bool parseInteger(const char* text, Number& value) {
  if (!text) return false;
  while (isStreamSpace(*text)) ++text;
  // std::from_chars takes a '-' but no '+', so a '+' is dropped here. In "+-5" it is kept, which
  // makes the parse fail instead of reading -5.
  if (*text == '+' && text[1] != '-') ++text;
  const char* end = text + std::strlen(text);
  Number parsed{};
  const auto [stop, error] = std::from_chars(text, end, parsed);
  if (error != std::errc() || stop != end) return false;
  value = parsed;
  return true;
}

}  // namespace

bool utfCharToInt(const char* text, int& value) {
  return parseInteger(text, value);
}

bool utfCharToInt64(const char* text, long long& value) {
  return parseInteger(text, value);
}

bool utfCharToFloat(const char* text, float& value) {
  if (!text) return false;
  while (isStreamSpace(*text)) ++text;
  const char* start = text;
  if (*start == '+' || *start == '-') ++start;
  // Stream extraction takes decimal digits, a point and an exponent only:
  // no hexadecimal form, no infinity or NaN names.
  const char* p = start;
  bool digits = false;
  while (*p >= '0' && *p <= '9') ++p, digits = true;
  if (*p == '.')
    for (++p; *p >= '0' && *p <= '9'; ++p) digits = true;
  // "5." and ".5" pass, while "." or a lone sign fails.
  if (!digits) return false;
  if (*p == 'e' || *p == 'E') {
    ++p;
    if (*p == '+' || *p == '-') ++p;
    // An exponent mark needs at least one digit after it, so "1e" and "1e+" fail.
    if (!(*p >= '0' && *p <= '9')) return false;
    while (*p >= '0' && *p <= '9') ++p;
  }
  if (*p != 0) return false;
  float parsed = 0;
  // Parsing starts after the sign, which is applied at the end, so "-0" gives negative zero. A
  // value too large for a float, such as "1e50", comes back as an error.
  const auto [stop, error] = std::from_chars(start, p, parsed, std::chars_format::general);
  if (error != std::errc() || stop != p) return false;
  value = *text == '-' ? -parsed : parsed;
  return true;
}

namespace {

template <typename Number>
void integerText(Number value, UString& text) {
  // The longest 64-bit value, -9223372036854775808, takes 20 characters, so the conversion cannot
  // run out of room. std::to_chars writes no terminator, so the length is passed on.
  char digits[24];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  text.copyFrom(digits, static_cast<unsigned long>(result.ptr - digits));
}

}  // namespace

void intToUString(int value, UString& text) {
  integerText(value, text);
}

void int64ToUString(long long value, UString& text) {
  integerText(value, text);
}

void floatToUString(float value, UString& text) {
  char digits[32];
  const auto result =
      std::to_chars(digits, digits + sizeof digits, value, std::chars_format::general, 6);
  text.copyFrom(digits, static_cast<unsigned long>(result.ptr - digits));
}

}  // namespace FoundationInternal
}  // namespace ZTM
