#include <gtest/gtest.h>

#include <string>

#include "Unicode/Utf8Text.h"

namespace {

String make(const std::string& bytes, String::EEncoding encoding) {
  String s;
  s.copy(bytes.data(), static_cast<uint32_t>(bytes.size()), encoding);
  return s;
}

TEST(Utf8Text, WholeTextInUtf8WhateverTheEncodingAndSelection) {
  const struct {
    const char* what;
    String text;
    std::string utf8;
  } kCases[] = {
      {"utf-8", make("caf\xC3\xA9", String::ENC_UTF8), "caf\xC3\xA9"},
      {"western", make("caf\xE9", String::ENC_WESTERN), "caf\xC3\xA9"},
      {"utf-16", make(std::string("c\0a\0f\0\xE9\0", 8), String::ENC_UTF16), "caf\xC3\xA9"},
      {"bytes without an encoding", make("a\xFF", String::ENC_NONE), "a\xFF"},
      {"empty", String(), ""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(f_utf8_text(c.text), c.utf8);
  }
  String selected = make("one two", String::ENC_UTF8);
  selected.select_next_substring(String("two"), true);
  EXPECT_EQ(f_utf8_text(selected), "one two");
}

// Only the selected bytes, converted on their own; a selection of a
// multi-byte text is taken in bytes as it stands.
TEST(Utf8Text, SelectionInUtf8) {
  String utf8 = make("one caf\xC3\xA9", String::ENC_UTF8);
  utf8.select_next_substring(String("caf\xC3\xA9", String::ENC_UTF8), true);
  EXPECT_EQ(f_utf8_selection(utf8), "caf\xC3\xA9");

  String western = make("un caf\xE9", String::ENC_WESTERN);
  western.select(3, 7);
  EXPECT_EQ(f_utf8_selection(western), "caf\xC3\xA9");

  String raw = make("a\xFF b", String::ENC_NONE);
  raw.select_all();
  EXPECT_EQ(f_utf8_selection(raw), "a\xFF b");

  String nothing = make("text", String::ENC_UTF8);
  nothing.select(2, 2);
  EXPECT_EQ(f_utf8_selection(nothing), "");
  EXPECT_EQ(f_utf8_selection(String()), "");
}

TEST(Utf8Text, StringFromUtf8IsSelectedWholeAndRoundTrips) {
  const String s = f_string_from_utf8("na\xC3\xAFve");
  EXPECT_EQ(s.get_encoding(), String::ENC_UTF8);
  EXPECT_EQ(s.nb_bytes(), 6u);
  EXPECT_EQ(f_utf8_text(s), "na\xC3\xAFve");
  EXPECT_EQ(f_string_from_utf8("").nb_bytes(), 0u);
}

}  // namespace
