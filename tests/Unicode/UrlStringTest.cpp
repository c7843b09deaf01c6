// URLs: the anchor and the parameters.
#include <gtest/gtest.h>

#include <string>

#include "StringTestSupport.h"
#include "Unicode/UrlString.h"

using string_test::bytes;

namespace {

constexpr String::EEncoding kEncodings[] = {String::ENC_UTF8, String::ENC_UTF16,
                                            String::ENC_WESTERN};

UrlString url_in(const std::string& utf8, String::EEncoding enc) {
  UrlString u(utf8.c_str(), String::ENC_UTF8);
  u.convert(enc);
  return u;
}

std::string text_utf8(const String& s) {
  String copy;
  copy.copy(s.get_buffer(), s.nb_bytes(), s.get_type(), s.get_encoding());
  copy.convert(String::ENC_UTF8);
  return bytes(copy);
}

TEST(UrlStringTest, GetAnchor) {
  const struct {
    const char* url;
    const char* anchor;
    bool found;
  } cases[] = {
      {"page.html#sec?x=1", "sec?x=1", true},
      {"page.html?x=1#sec", "", false},
      {"page.html", "", false},
      {"page.html#", "", true},
      {"#top", "top", true},
      {"caf\xC3\xA9.html#\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9", true},
  };
  for (String::EEncoding enc : kEncodings) {
    for (const auto& c : cases) {
      UrlString url = url_in(c.url, enc);
      url.select(1, 3);
      url.set_cursor(0, 0);
      const StringSelector before = url.get_selector();
      String out("stale");
      EXPECT_EQ(url.get_anchor(out), c.found) << c.url;
      EXPECT_EQ(text_utf8(out), c.anchor) << c.url << " encoding " << enc;
      EXPECT_EQ(out.get_encoding(), enc);
      EXPECT_EQ(text_utf8(url), c.url);  // the URL is unchanged
      const StringSelector after = url.get_selector();
      EXPECT_EQ(after.start, before.start);
      EXPECT_EQ(after.end, before.end);
      EXPECT_EQ(after.cursor, before.cursor);
    }
  }
}

TEST(UrlStringTest, RemoveParamsAndAnchor) {
  const struct {
    const char* url;
    bool params;  // remove_params, else remove_anchor
    const char* expected;
    bool result;
  } cases[] = {
      {"a.html?x=1#s", true, "a.html", true},
      {"a.html#s?x=1", true, "a.html#s", true},
      {"a.html#s", true, "a.html#s", false},
      {"a.html#s?x=1", false, "a.html", true},
      {"a.html?x=1#s", false, "a.html?x=1", true},
      {"a.html?x=1", false, "a.html?x=1", false},
      {"?", true, "", true},
  };
  for (String::EEncoding enc : kEncodings) {
    for (const auto& c : cases) {
      UrlString url = url_in(c.url, enc);
      EXPECT_EQ(c.params ? url.remove_params() : url.remove_anchor(), c.result) << c.url;
      EXPECT_EQ(text_utf8(url), c.expected) << c.url << " encoding " << enc;
    }
  }
}

TEST(UrlStringTest, RemoversClipSelectionAndCursor) {
  UrlString url("abc#defgh");
  StringSelector sel = url.get_selector();
  sel.start = 1;
  sel.end = 6;
  sel.cursor = 5;
  sel.char_length = 1;
  url.set_selector(sel);
  EXPECT_TRUE(url.remove_anchor());
  EXPECT_EQ(bytes(url), "abc");
  EXPECT_EQ(url.get_selection_start(), 1u);
  EXPECT_EQ(url.get_selection_end(), 3u);
  EXPECT_EQ(url.get_cursor(), 3);

  // A selection inside the kept text is put back as it was.
  UrlString kept("abc?d");
  kept.select(0, 2);
  kept.set_cursor(1, 1);
  EXPECT_TRUE(kept.remove_params());
  EXPECT_EQ(kept.get_selection_start(), 0u);
  EXPECT_EQ(kept.get_selection_end(), 2u);
  EXPECT_EQ(kept.get_cursor(), 1);
  EXPECT_EQ(kept.get_char_length(), 1);
}

}  // namespace
