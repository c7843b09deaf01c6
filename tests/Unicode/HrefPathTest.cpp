#include <gtest/gtest.h>

#include <string>

#include "Unicode/HrefPath.h"

namespace {

constexpr String::EEncoding kUtf8 = String::ENC_UTF8;
constexpr String::EEncoding kUtf16 = String::ENC_UTF16;
constexpr String::EEncoding kWestern = String::ENC_WESTERN;

String make(const std::string& bytes, String::EEncoding encoding) {
  String s;
  s.copy(bytes.data(), static_cast<uint32_t>(bytes.size()), encoding);
  return s;
}

std::string bytes_of(const String& s) {
  return s.nb_bytes() ? std::string(s.to_charnz(), s.nb_bytes()) : std::string();
}

struct DecodeCase {
  const char* href;
  const char* path;  // null: the decoding must fail
};

// UTF-8 hrefs: what is decoded, what stays as written, what is refused.
const DecodeCase kUtf8Cases[] = {
    {"chapter1.html", "chapter1.html"},
    {"a+b.html", "a+b.html"},  // a plus stays a plus
    {"a%20b.html", "a b.html"},
    {"a%2Bb.html", "a+b.html"},
    {"%2e%2E%2fx", "../x"},  // decoded before any containment test
    {"caf%C3%A9.xhtml", "caf\xC3\xA9.xhtml"},
    {"caf\xC3\xA9%20x", "caf\xC3\xA9 x"},  // raw non-ASCII kept
    {"%F0%9F%98%80", "\xF0\x9F\x98\x80"},  // 4-byte form
    {"100%", "100%"},                      // no digits after the "%"
    {"a%4", "a%4"},
    {"a%zz%4g", "a%zz%4g"},
    {"%%41", "%A"},
    {"", ""},
    {"%00", nullptr},  // a zero byte would cut the path short
    {"a%00.html", nullptr},
    {"%C0%AF", nullptr},           // overlong "/"
    {"%C0%AE%C0%AE%2F", nullptr},  // overlong ".."
    {"%E0%80%AF", nullptr},        // overlong, three bytes
    {"%ED%A0%80", nullptr},        // surrogate
    {"%F4%90%80%80", nullptr},     // above U+10FFFF
    {"%FF", nullptr},
    {"%C3", nullptr},  // truncated sequence
    {"%80abc", nullptr},
};

TEST(HrefPathTest, DecodesPercentEscapesOnly) {
  for (const DecodeCase& c : kUtf8Cases) {
    SCOPED_TRACE(c.href);
    const String href = make(c.href, kUtf8);
    String out = make("previous", kUtf8);
    const bool ok = f_href_to_path(href, out);
    if (c.path == nullptr) {
      EXPECT_FALSE(ok);
      EXPECT_EQ(out.nb_bytes(), 0u);
      continue;
    }
    ASSERT_TRUE(ok);
    EXPECT_EQ(bytes_of(out), c.path);
    EXPECT_EQ(out.get_encoding(), kUtf8);
    EXPECT_TRUE(out.is_ok());
  }
}

TEST(HrefPathTest, KeepsTheHrefsEncoding) {
  // Escapes always stand for UTF-8 bytes, whatever the href's code page.
  String out;
  ASSERT_TRUE(f_href_to_path(make("caf%C3%A9 \xE9+%zz", kWestern), out));
  EXPECT_EQ(out.get_encoding(), kWestern);
  EXPECT_EQ(bytes_of(out), "caf\xE9 \xE9+%zz");

  // A lone escaped 1252 byte is not UTF-8.
  EXPECT_FALSE(f_href_to_path(make("caf%E9", kWestern), out));

  // A character that code page 1252 lacks cannot become a 1252 path.
  EXPECT_FALSE(f_href_to_path(make("%E4%B8%80.html", kWestern), out));
  EXPECT_EQ(out.nb_bytes(), 0u);

  const std::u16string units = u"a%20\u00e9+";
  String wide;
  wide.copy(units.data(), static_cast<uint32_t>(units.size() * 2), kUtf16);
  ASSERT_TRUE(f_href_to_path(wide, out));
  EXPECT_EQ(out.get_encoding(), kUtf16);
  EXPECT_EQ(bytes_of(out), std::string("a\0 \0\xE9\0+\0", 8));
}

TEST(HrefPathTest, RefusesAnHrefWithoutEncoding) {
  String unlabelled;
  String out = make("previous", kUtf8);
  EXPECT_FALSE(f_href_to_path(unlabelled, out));
  EXPECT_EQ(out.nb_bytes(), 0u);
}

TEST(HrefPathTest, DecodesInPlace) {
  String text = make("images/a%20b+c.png", kUtf8);
  ASSERT_TRUE(f_href_to_path(text, text));
  EXPECT_EQ(bytes_of(text), "images/a b+c.png");

  text = make("x%00", kUtf8);
  EXPECT_FALSE(f_href_to_path(text, text));
  EXPECT_EQ(text.nb_bytes(), 0u);
}

}  // namespace
