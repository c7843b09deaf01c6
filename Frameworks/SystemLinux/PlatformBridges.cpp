/*
 * Converts dates and strings in both directions between the framework's types and the platform's,
 * without keeping any state between calls. Dates are split into or joined from seconds and
 * microseconds by plain arithmetic. Strings cross as UTF-8 bytes with an explicit length, and the
 * conversions back to std::string give an empty optional rather than an empty string. Date text is
 * parsed and written again through ICU.
 */
#include "SystemLinux/PlatformBridges.h"

#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/parsepos.h>
#include <unicode/smpdtfmt.h>
#include <unicode/unistr.h>

#include <cmath>
#include <memory>

// ---- Dates -------------------------------------------------------------------------

SystemDate DateBridge::systemDate(PlatformDate date) {
  // Rounding down, not toward zero, keeps the microseconds non-negative before 1970: -1.5 ms gives
  // second -1 and 998500 microseconds.
  const double seconds = std::floor(date / 1000.0);
  const double microseconds = std::floor((date - seconds * 1000.0) * 1000.0);
  return SystemDate(static_cast<int64_t>(seconds), static_cast<int32_t>(microseconds));
}

PlatformDate DateBridge::dateWithSystemDate(const SystemDate& date) {
  return (static_cast<double>(date.get_seconds()) + date.get_microseconds() / 1e6) * 1000.0;
}

// ---- Strings -----------------------------------------------------------------------

String StringBridge::coreString(std::string_view text) {
  String out;
  (void)coreStringWithString(text, out);  // a failure stays in out's Error
  return out;
}

bool StringBridge::coreStringWithString(std::string_view text, String& out) {
  out.copy(text.data(), static_cast<uint32_t>(text.size()), String::ENC_UTF8);
  return out.is_ok();
}

StrDescriptor StringBridge::strDescriptor(std::string_view text) {
  return StrDescriptor(text.data(), static_cast<uint32_t>(text.size()));
}

std::optional<std::string> StringBridge::stringWithCoreString(const String& text) {
  // Works on a copy, since the conversion below changes the String in place and the caller's is
  // const.
  String utf8(text);
  if (!utf8.is_ok()) return std::nullopt;
  if (utf8.get_encoding() != String::ENC_UTF8 && !utf8.convert(String::ENC_UTF8)) {
    return std::nullopt;
  }
  if (utf8.nb_bytes() == 0 || !utf8.get_buffer()) return std::nullopt;
  return std::string(utf8.to_charnz(), utf8.nb_bytes());
}

std::optional<std::string> StringBridge::stringWithStrDescriptor(const StrDescriptor& text) {
  if (text.get_length() == 0) return std::nullopt;
  return text.cpp_str();
}

std::optional<std::string> StringBridge::stringFromDateString(std::string_view text) {
  UErrorCode status = U_ZERO_ERROR;
  // A fixed form is read with the locale-neutral rules, in local time.
  icu::SimpleDateFormat reader(icu::UnicodeString("yyyy-MM-dd'T'HH:mm:ss", -1, US_INV),
                               icu::Locale::getRoot(), status);
  if (U_FAILURE(status)) return std::nullopt;
  // Strict parsing refuses impossible dates; a lenient reader would roll February 30 over into
  // March.
  reader.setLenient(false);
  const icu::UnicodeString input = icu::UnicodeString::fromUTF8(
      icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  icu::ParsePosition position(0);
  const UDate date = reader.parse(input, position);
  // The whole input must be consumed: with a trailing "Z" parsing succeeds but stops at index 19
  // of 20, so the text is refused.
  if (position.getErrorIndex() >= 0 || position.getIndex() != input.length()) {
    return std::nullopt;
  }
  std::unique_ptr<icu::DateFormat> writer(
      icu::DateFormat::createDateInstance(icu::DateFormat::kLong, icu::Locale::getDefault()));
  if (!writer) return std::nullopt;
  icu::UnicodeString formatted;
  writer->format(date, formatted);
  std::string result;
  formatted.toUTF8String(result);
  return result;
}
