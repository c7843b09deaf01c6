/*
 * Checks that QlvStringUtils turns a text given as a C string, a StrDescriptor or a String into
 * all three of these forms, each in UTF-8. Each test calls set first and reads the getters only
 * after it succeeded. The two bytes_of helpers copy a result by its length, so the comparison
 * doesn't depend on a closing NUL.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Unicode/QlvStringUtils.h"

namespace {

std::string bytes_of(const StrDescriptor& d) {
  return d.get_length() ? std::string(reinterpret_cast<const char*>(d.get_data()), d.get_length())
                        : std::string();
}

std::string bytes_of(const String& s) {
  return s.nb_bytes() ? std::string(reinterpret_cast<const char*>(s.get_buffer()), s.nb_bytes())
                      : std::string();
}

TEST(QlvStringUtils, EveryInputGivesTheSameThreeForms) {
  const std::string utf8 = "Caf\xC3\xA9 \xE2\x82\xAC \xE6\x97\xA5";
  // The same text without its last character, which code page 1252 can't hold. Byte E9 must become
  // C3 A9, and byte 80 must become E2 82 AC.
  const char cp1252[] = "Caf\xE9 \x80";

  QlvStringUtils from_text;
  ASSERT_TRUE(from_text.set(utf8.c_str()));
  EXPECT_EQ(bytes_of(from_text.get_string()), utf8);
  EXPECT_EQ(from_text.get_string().get_encoding(), 65001);
  EXPECT_EQ(bytes_of(from_text.get_str_descriptor()), utf8);
  EXPECT_STREQ(from_text.get_utf8(), utf8.c_str());

  StrDescriptor d;
  ASSERT_TRUE(d.concat(reinterpret_cast<const unsigned char*>(utf8.data()),
                       static_cast<uint32_t>(utf8.size())));
  QlvStringUtils from_descriptor;
  ASSERT_TRUE(from_descriptor.set(d));
  EXPECT_STREQ(from_descriptor.get_utf8(), utf8.c_str());

  // A Western String is converted: the system encoding is UTF-8.
  QlvStringUtils from_western;
  ASSERT_TRUE(from_western.set(String(cp1252, 1252)));
  EXPECT_STREQ(from_western.get_utf8(), "Caf\xC3\xA9 \xE2\x82\xAC");
  EXPECT_EQ(bytes_of(from_western.get_str_descriptor()), "Caf\xC3\xA9 \xE2\x82\xAC");
}

TEST(QlvStringUtils, EmptyAndNullTextsGiveEmptyForms) {
  QlvStringUtils u;
  // The cast selects the const char* overload, which a bare nullptr wouldn't name clearly.
  ASSERT_TRUE(u.set(static_cast<const char*>(nullptr)));
  EXPECT_STREQ(u.get_utf8(), "");
  EXPECT_EQ(u.get_str_descriptor().get_length(), 0u);
  ASSERT_TRUE(u.set(StrDescriptor()));
  EXPECT_STREQ(u.get_utf8(), "");
}

TEST(QlvStringUtils, UnconvertibleTextFails) {
  // A String labelled with no encoding cannot be converted.
  String unknown;
  // The bytes are plain ASCII, yet set must refuse them rather than guess an encoding from -1.
  ASSERT_TRUE(unknown.copy("abc", 3, String::ST_SINGLE_BYTE, -1));
  QlvStringUtils u;
  EXPECT_FALSE(u.set(unknown));
}

}  // namespace
