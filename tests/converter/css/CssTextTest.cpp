// Escaping and the token readers of CSS text.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "CssTestSupport.h"
#include "converter/css/CssText.h"

namespace {

using css_test::u8;
using css_test::utf8;

struct EscapeCase {
  std::string in;
  std::string out;
};

class Unescape : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(Unescape, ResolvesBackslashEscapes) {
  String out;
  EXPECT_TRUE(f_css_unescape(u8(GetParam().in), out));
  EXPECT_EQ(utf8(out), GetParam().out);
  EXPECT_EQ(out.get_encoding(), String::ENC_UTF8);
}

// An escape takes up to six hex digits and then one blank, tab or line end, with CR LF counting as
// one. So \41B is U+041B, because B is a digit too, while \000041B has its six digits and leaves B
// as a letter. Of two blanks the second stays. A backslash before a line end vanishes with it, and
// one at the very end is dropped.
INSTANTIATE_TEST_SUITE_P(
    Texts, Unescape,
    ::testing::Values(
        EscapeCase{"\\41 B", "AB"}, EscapeCase{"\\000041B", "AB"}, EscapeCase{"\\41B", "\xD0\x9B"},
        EscapeCase{"\\41\tB", "AB"}, EscapeCase{"\\41\r\nB", "AB"}, EscapeCase{"\\41\rB", "AB"},
        EscapeCase{"\\41  B", "A B"}, EscapeCase{"a\\\"b", "a\"b"}, EscapeCase{"a\\\\b", "a\\b"},
        EscapeCase{"a\\\nb", "ab"}, EscapeCase{"a\\\r\nb", "ab"}, EscapeCase{"a\\\rb", "ab"},
        EscapeCase{"x\\", "x"}, EscapeCase{"\\e9t\\E9", "\xC3\xA9t\xC3\xA9"},
        EscapeCase{"\\1F600", "\xF0\x9F\x98\x80"},
        // No escape yields 0, a surrogate or a value past U+10FFFF.
        EscapeCase{"a\\0 b",
                   "a\xEF\xBF\xBD"
                   "b"},
        EscapeCase{"\\D800", "\xEF\xBF\xBD"}, EscapeCase{"\\DFFF ", "\xEF\xBF\xBD"},
        EscapeCase{"\\110000", "\xEF\xBF\xBD"}, EscapeCase{"\\FFFFFF", "\xEF\xBF\xBD"},
        // A character 0 ends the copy.
        EscapeCase{std::string("ab\0cd", 5), "ab"}));

TEST(Unescape, KeepsTheEncodingOfItsText) {
  // Windows-1252: an escape for a character the code page has.
  String text("caf\\E9");
  text.set_encoding(String::ENC_WESTERN);
  String out;
  EXPECT_TRUE(f_css_unescape(text, out));
  EXPECT_EQ(out.get_encoding(), String::ENC_WESTERN);
  // The letters caf take three bytes and the escape one, 0xE9 in Windows-1252; in UTF-8 it would
  // take two and the count would be five.
  ASSERT_EQ(out.nb_bytes(), 4u);
  EXPECT_EQ(out.get_buffer()[3], 0xE9);
  // UTF-16.
  String wide(u"\\41 b");
  EXPECT_TRUE(f_css_unescape(wide, out));
  EXPECT_EQ(out.get_encoding(), String::ENC_UTF16);
  EXPECT_EQ(utf8(out), "Ab");
}

TEST(Unescape, LongTextsComeOutWhole) {
  // Escapes that shrink ("\\62 " -> "b") and grow ("\\0" -> U+FFFD), a
  // megabyte of each: every piece in order, none lost at a regrowth.
  for (const auto& [piece, expected] : {std::pair<std::string, std::string>{"a\\62 c", "abc"},
                                        {"\\0", "\xEF\xBF\xBD"},
                                        {"x\\1F600y", "x\xF0\x9F\x98\x80y"}}) {
    std::string in;
    std::string want;
    // For \0 the loop adds 524288 pieces of two bytes to reach 1048576. Each gives three bytes, so
    // the result of 1572864 bytes outgrows its source by half.
    while (in.size() < (1u << 20)) {
      in += piece;
      want += expected;
    }
    String out;
    ASSERT_TRUE(f_css_unescape(u8(in), out));
    EXPECT_EQ(utf8(out), want) << piece;
  }
}

class Escape : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(Escape, EscapesWhatIsNotAName) {
  String out;
  EXPECT_TRUE(f_css_escape(u8(GetParam().in), out));
  EXPECT_EQ(utf8(out), GetParam().out);
}

// Letters, digits and - _ . / pass unchanged here; the others become upper-case hex with a blank
// behind, which ends the digits. After six digits, as in \10FFFF, no blank is needed and none is
// written. A character 0 ends the copy, as in f_css_unescape.
INSTANTIATE_TEST_SUITE_P(Texts, Escape,
                         ::testing::Values(EscapeCase{"a b", "a\\20 b"},
                                           EscapeCase{"a-b_c.d/e9", "a-b_c.d/e9"},
                                           EscapeCase{"\xC3\xA9", "\\E9 "},
                                           EscapeCase{"\xF4\x8F\xBF\xBF", "\\10FFFF"},
                                           EscapeCase{"\"'(", "\\22 \\27 \\28 "},
                                           EscapeCase{std::string("a\0b", 3), "a"}));

// The blank after an escape matters here: "a b" becomes a\20 b, and without that blank \20b would
// be read back as the one character U+020B.
TEST(EscapeRoundTrip, UnescapeUndoesEscape) {
  for (const char* text : {"a b", "url(x)", "x\"y'z", "\xC3\xA9t\xC3\xA9 \xE2\x82\xAC", "#.;{}"}) {
    String escaped, back;
    ASSERT_TRUE(f_css_escape(u8(text), escaped));
    ASSERT_TRUE(f_css_unescape(escaped, back));
    EXPECT_EQ(utf8(back), text);
  }
}

TEST(SkipTo, StopsAtTheCharacterOrASemicolon) {
  String text("a\\)b)c;d");
  // Cursor -1 is before the first character, since f_css_skip_to moves on before it looks. That
  // also lets the next call start from the last stop without finding it again.
  text.set_cursor(-1);
  EXPECT_TRUE(f_css_skip_to(text, ')'));
  EXPECT_EQ(text.get_cursor(), 4);  // the escaped ")" does not count
  // True does not mean that the parenthesis was found: a semicolon gives it too, so a caller has
  // to look at the character under the cursor.
  EXPECT_TRUE(f_css_skip_to(text, ')'));
  EXPECT_EQ(text.get_cursor(), 6);  // ";" comes first
  EXPECT_FALSE(f_css_skip_to(text, ')'));
  EXPECT_EQ(text.get_cursor(), 8);
}

struct QuoteCase {
  std::string in;
  std::string out;
  bool ok;
};

class Unquote : public ::testing::TestWithParam<QuoteCase> {};

TEST_P(Unquote, DropsAMatchingPairOfQuotes) {
  String text = u8(GetParam().in);
  EXPECT_EQ(f_css_unquote(text), GetParam().ok) << GetParam().in;
  EXPECT_EQ(utf8(text), GetParam().out);
}

// Blanks go both outside and inside the quotes. Only the outer pair counts, so 'a'b' keeps its
// inner quote. An opening quote without its match is dropped all the same but gives false, and so
// does a text with nothing left.
INSTANTIATE_TEST_SUITE_P(
    Texts, Unquote,
    ::testing::Values(QuoteCase{" 'a b' ", "a b", true}, QuoteCase{"\"x\"", "x", true},
                      QuoteCase{"plain ", "plain", true}, QuoteCase{"'a\"b'", "a\"b", true},
                      QuoteCase{"'a'b'", "a'b", true}, QuoteCase{"'unclosed", "unclosed", false},
                      QuoteCase{"'a\"", "a\"", false}, QuoteCase{"''", "", false},
                      QuoteCase{"   ", "", false}, QuoteCase{"'", "", false},
                      QuoteCase{"' padded '", "padded", true}));

class StripQuotes : public ::testing::TestWithParam<QuoteCase> {};

TEST_P(StripQuotes, KeepsTheTextUpToTheClosingQuote) {
  String text = u8(GetParam().in);
  EXPECT_EQ(f_css_strip_quotes(text, false), GetParam().ok) << GetParam().in;
  EXPECT_EQ(utf8(text), GetParam().out);
}

// Unlike f_css_unquote, this cuts off what follows the closing quote, steps over an escaped quote
// and accepts an empty text. A semicolon inside the quotes ends the search: 'cut;here' leaves cut
// and gives false.
INSTANTIATE_TEST_SUITE_P(
    Texts, StripQuotes,
    ::testing::Values(QuoteCase{" 'a' tail", "a", true}, QuoteCase{"'a\\'b'", "a\\'b", true},
                      QuoteCase{"plain", "plain", true}, QuoteCase{"", "", true},
                      QuoteCase{"'cut;here'", "cut", false}, QuoteCase{"'never", "never", false}));

TEST(StripQuotes, AlreadyStrippedOnlyTrims) {
  String text(" 'a' ");
  EXPECT_TRUE(f_css_strip_quotes(text, true));
  EXPECT_EQ(utf8(text), "'a'");
}

struct UrlCase {
  std::string text;
  bool ok;
  std::string range;  // the text the range covers
  bool quoted;
};

class ReadUrl : public ::testing::TestWithParam<UrlCase> {};

TEST_P(ReadUrl, ReadsAUrlOrAString) {
  String text = u8(GetParam().text);
  text.set_cursor(-1);
  StringSelector range;
  // Starts as true so that the url() cases, which expect false, prove that the function sets it.
  bool quoted = true;
  uint32_t lines = 0;
  ASSERT_EQ(f_css_read_url(text, &range, &quoted, &lines), GetParam().ok) << GetParam().text;
  if (!GetParam().ok) return;
  EXPECT_EQ(GetParam().text.substr(range.start, range.end - range.start), GetParam().range);
  EXPECT_EQ(quoted, GetParam().quoted);
}

// The range of a url() is its raw content, blanks and quotes included, and quoted is false even
// with quotes inside. It is true for a bare string, whose range also keeps the quotes. A closing
// parenthesis within quotes does not end the url().
INSTANTIATE_TEST_SUITE_P(
    Texts, ReadUrl,
    ::testing::Values(
        UrlCase{"url(a.png)", true, "a.png", false},
        UrlCase{"URL( 'a b.png' ) rest", true, " 'a b.png' ", false},
        UrlCase{"url(\"a)b\")", true, "\"a)b\"", false}, UrlCase{"/* c */url(x)", true, "x", false},
        UrlCase{"'quoted.css' screen", true, "'quoted.css'", true},
        UrlCase{"\"a\\\"b\"", true, "\"a\\\"b\"", true}, UrlCase{"uri(a.png)", false, "", false},
        UrlCase{"url(a.png", false, "", false}, UrlCase{"url('a.png)", false, "", false},
        UrlCase{"'open", false, "", false}, UrlCase{"", false, "", false}));

TEST(ReadUrl, StepsOverTheCurrentCharacterFirst) {
  // As @import reads: the cursor on the blank after the keyword.
  String text(" url(x.css);");
  text.set_cursor(0, 1);
  StringSelector range;
  // Null is accepted for the last two outputs. The name x.css fills positions 5 to 9, so the end,
  // 10, is exclusive and is where the cursor rests, on the closing parenthesis.
  ASSERT_TRUE(f_css_read_url(text, &range, nullptr, nullptr));
  EXPECT_EQ(range.start, 5u);
  EXPECT_EQ(range.end, 10u);
  EXPECT_EQ(text.get_cursor(), 10);
}

TEST(ReadFunction, ReadsContentAndSplitsIt) {
  String text("local(A, 'B') format()");
  StringSelector range;
  range.start = 0;
  range.end = text.nb_bytes();
  range.cursor = 0;
  CombStorage<StringSelector> ranges;
  ASSERT_TRUE(f_css_read_function(text, range, String("LOCAL("), ')', ranges, ','));
  ASSERT_EQ(ranges.get_count(), 2u);
  String first, second;
  EXPECT_TRUE(f_css_range_text(first, text, ranges[0]));
  EXPECT_TRUE(f_css_range_text(second, text, ranges[1]));
  EXPECT_EQ(utf8(first), "A");
  EXPECT_EQ(utf8(second), "B");
  // The closing parenthesis is at 12, so start moves to 13, just behind it.
  EXPECT_EQ(range.start, 13u);
  // An empty function gives no range; a missing name or closing fails.
  range.cursor = 14;
  CombStorage<StringSelector> none;
  ASSERT_TRUE(f_css_read_function(text, range, String("format("), ')', none, ','));
  EXPECT_EQ(none.get_count(), 0u);
  range.cursor = 0;
  EXPECT_FALSE(f_css_read_function(text, range, String("url("), ')', none, 0));
  String open("url(a;b)");
  StringSelector r2;
  r2.cursor = 0;
  // The semicolon ends the search, although a closing parenthesis follows it.
  EXPECT_FALSE(f_css_read_function(open, r2, String("url("), ')', none, 0));
}

TEST(SplitRange, KeepsEmptyPiecesAndTheWholeWithoutSeparator) {
  String text("a,,b");
  CombStorage<StringSelector> ranges;
  f_css_split_range(ranges, text, ',');
  ASSERT_EQ(ranges.get_count(), 3u);
  // The pieces are a, nothing and b; the middle one has no length but still counts.
  EXPECT_EQ(ranges[1].start, ranges[1].end);
  CombStorage<StringSelector> whole;
  f_css_split_range(whole, text, 0);
  ASSERT_EQ(whole.get_count(), 1u);
  EXPECT_EQ(whole[0].end, 4u);
}

}  // namespace
