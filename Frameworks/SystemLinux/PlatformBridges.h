// Bridges between the framework's strings and dates and the platform's own.
//
// On this system the platform's string is UTF-8 text held in a std::string
// (or viewed through a std::string_view), and the platform's date is a
// number of milliseconds since 1970-01-01 00:00:00 UTC in a double (ICU's
// date value).
//
// Failure: the functions that can fail say how (an empty optional, a String
// holding an error code). Nothing throws.
//
// Thread safety: all functions may be called from any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "Foundation/StrDescriptor.h"
#include "SystemUnix/SystemDate.h"
#include "Unicode/String.h"

// The platform's date: milliseconds since 1970 UTC.
using PlatformDate = double;

struct DateBridge {
  // The date's whole seconds, and its fraction of a second as microseconds.
  static SystemDate systemDate(PlatformDate date);
  // seconds + microseconds / 1e6 since 1970, as a platform date.
  static PlatformDate dateWithSystemDate(const SystemDate& date);
};

struct StringBridge {
  // A UTF-8 String of the text; the String holds the memory error when it
  // could not be made.
  static String coreString(std::string_view text);
  // The same into out; returns out.is_ok().
  [[nodiscard]] static bool coreStringWithString(std::string_view text, String& out);
  // The text's UTF-8 bytes (empty when memory runs out).
  static StrDescriptor strDescriptor(std::string_view text);
  // The UTF-8 text of the String's selection; none when there are no
  // bytes or the text cannot be converted to UTF-8.
  static std::optional<std::string> stringWithCoreString(const String& text);
  // The descriptor's bytes (taken as UTF-8); none when there are none.
  static std::optional<std::string> stringWithStrDescriptor(const StrDescriptor& text);
  // Reads a local date and time in the form "yyyy-MM-dd'T'HH:mm:ss" and
  // writes that date in the long date style of the user's locale (ICU's
  // default locale, e.g. "December 25, 2012"); none when the text is not
  // in that form.
  static std::optional<std::string> stringFromDateString(std::string_view text);
};
