/*
 * Checks the conversions between plain C++ values and the core types: millisecond dates to and
 * from seconds with microseconds, and UTF-8 text to and from String and StrDescriptor. Most text
 * is sent through and back, so both directions are tested together. Empty or malformed input is
 * expected to give no value instead of an empty result. The fixture fixes the time zone and locale
 * first, as the date texts depend on both.
 */
#include <gtest/gtest.h>
#include <unicode/locid.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "SystemLinux/PlatformBridges.h"

namespace {

// Pins the local time zone and ICU's default locale for the date tests.
class PlatformBridgesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("TZ", "UTC", 1);
    // The C library takes up the changed TZ here.
    tzset();
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale::setDefault(icu::Locale("en_US"), status);
    ASSERT_TRUE(U_SUCCESS(status));
  }
};

TEST_F(PlatformBridgesTest, DatesConvertBothWays) {
  // 1356431400123 ms splits into 1356431400 s and 123 ms, which is 123000 microseconds.
  const SystemDate d = DateBridge::systemDate(1356431400123.0);
  EXPECT_EQ(d.get_seconds(), 1356431400);
  EXPECT_EQ(d.get_microseconds(), 123000);
  EXPECT_DOUBLE_EQ(DateBridge::dateWithSystemDate(d), 1356431400123.0);

  // Before 1970 the seconds round down and the fraction stays positive.
  const SystemDate before = DateBridge::systemDate(-1500.0);
  EXPECT_EQ(before.get_seconds(), -2);
  EXPECT_EQ(before.get_microseconds(), 500000);
  EXPECT_DOUBLE_EQ(DateBridge::dateWithSystemDate(before), -1500.0);
}

TEST_F(PlatformBridgesTest, StringsRoundTripAsUtf8) {
  // The literal is split because "e" is a hex digit and would be read as part of the escape before
  // it.
  const std::string text =
      "Gr\xC3\xBC\xC3\x9F"
      "e \xE2\x82\xAC";
  String core = StringBridge::coreString(text);
  EXPECT_EQ(core.get_encoding(), String::ENC_UTF8);
  EXPECT_EQ(core.nb_bytes(), text.size());
  EXPECT_EQ(StringBridge::stringWithCoreString(core), text);

  String out;
  EXPECT_TRUE(StringBridge::coreStringWithString(text, out));
  EXPECT_EQ(StringBridge::stringWithCoreString(out), text);

  const StrDescriptor bytes = StringBridge::strDescriptor(text);
  EXPECT_EQ(bytes.get_length(), text.size());
  EXPECT_EQ(StringBridge::stringWithStrDescriptor(bytes), text);
}

TEST_F(PlatformBridgesTest, OtherEncodingsAreConvertedToUtf8) {
  String western("caf\xE9", String::ENC_WESTERN);
  EXPECT_EQ(StringBridge::stringWithCoreString(western), std::string("caf\xC3\xA9"));
}

TEST_F(PlatformBridgesTest, EmptyTextsGiveNone) {
  // Empty text does not round-trip: an empty String gives no value, though coreString("") gives a
  // String of zero bytes.
  EXPECT_FALSE(StringBridge::stringWithCoreString(String()).has_value());
  EXPECT_FALSE(StringBridge::stringWithStrDescriptor(StrDescriptor()).has_value());
  EXPECT_EQ(StringBridge::coreString("").nb_bytes(), 0u);
}

TEST_F(PlatformBridgesTest, DateStringInLongStyle) {
  EXPECT_EQ(StringBridge::stringFromDateString("2012-12-25T10:30:00"),
            std::string("December 25, 2012"));
  // Late in the day stays on the same date: reading and writing are local.
  EXPECT_EQ(StringBridge::stringFromDateString("2013-01-01T23:59:59"),
            std::string("January 1, 2013"));
}

TEST_F(PlatformBridgesTest, MalformedDateStringsGiveNone) {
  // Each text breaks the one accepted layout: a missing time or seconds, month 13, a space for the
  // T, a trailing Z, or bytes that are not UTF-8.
  for (const char* text : {"", "2012-12-25", "2012-12-25T10:30", "2012-13-25T10:30:00",
                           "2012-12-25 10:30:00", "2012-12-25T10:30:00Z", "\xFF\xFE", "garbage"}) {
    EXPECT_FALSE(StringBridge::stringFromDateString(text).has_value()) << text;
  }
}

}  // namespace
