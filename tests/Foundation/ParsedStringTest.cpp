#include <gtest/gtest.h>

#include <string>

#include "Foundation/ParsedString.h"

namespace {

constexpr String::EEncoding kUtf8 = String::ENC_UTF8;

std::string selected(const String& s) {
  if (s.get_selection_end() <= s.get_selection_start()) return std::string();
  return std::string(s.to_charnz() + s.get_selection_start(),
                     s.get_selection_end() - s.get_selection_start());
}

// Bytes of the selection of a UTF-16 String as UTF-16 code units.
std::u16string selected16(const String& s) {
  std::u16string out;
  for (uint32_t i = s.get_selection_start(); i + 2 <= s.get_selection_end(); i += 2) {
    out += static_cast<char16_t>(s.get_buffer()[i] | s.get_buffer()[i + 1] << 8);
  }
  return out;
}

TEST(ParsedString, IdentifierThenExpression) {
  ParsedString text("  name=\"a b\"", kUtf8);
  text.reset();
  text.select_next_identifier();
  EXPECT_EQ(selected(text), "name");
  EXPECT_EQ(text.get_cursor(), -1);
  text.continuer();
  EXPECT_EQ(text.get_cursor(), 6);
  text.read_next_char();  // over "="
  text.select_next_expression();
  EXPECT_EQ(selected(text), "a b");
  EXPECT_EQ(text.get_cursor(), 7);
}

TEST(ParsedString, Identifiers) {
  struct Case {
    const char* text;
    bool c_mode;
    const char* expected;
  };
  const Case cases[] = {
      {"xml:lang=", false, "xml:lang"},
      {"xml:lang=", true, "xml"},
      {":x", false, ":x"},
      {":x", true, ""},
      {"9a", false, ""},
      {" _a-b.c d", false, "_a-b.c"},
      {" _a-b.c d", true, "_a"},
      {"", false, ""},
      {"   ", false, ""},
      {"\xC3\xA9t\xC3\xA9", false, ""},
  };
  for (const Case& c : cases) {
    ParsedString text(c.text, kUtf8);
    text.reset();
    if (c.c_mode) {
      text.select_next_c_identifier();
    } else {
      text.select_next_identifier();
    }
    EXPECT_EQ(selected(text), c.expected) << c.text << (c.c_mode ? " (c)" : "");
    EXPECT_EQ(text.get_cursor(), -1) << c.text;
  }
}

TEST(ParsedString, Numbers) {
  ParsedString text(" - 12x", kUtf8);
  text.reset();
  text.select_next_signed_number();
  EXPECT_EQ(selected(text), "- 12");
  text.select_next_number();
  EXPECT_EQ(selected(text), "");  // "-" is not a digit

  ParsedString digits("12x", kUtf8);
  digits.reset();
  digits.select_next_number();
  EXPECT_EQ(selected(digits), "12");

  ParsedString sign_only("+ x", kUtf8);
  sign_only.reset();
  sign_only.select_next_signed_number();
  EXPECT_EQ(selected(sign_only), "+ ");

  ParsedString nonblank("  ab\tc", kUtf8);
  nonblank.reset();
  nonblank.select_next_nonblank();
  EXPECT_EQ(selected(nonblank), "ab");
}

// A token that runs to the end of the text still counts as found: the
// end-of-text warning of the look-ahead is cleared.
TEST(ParsedString, TokenAtEndClearsCodes) {
  ParsedString text("  123", kUtf8);
  text.reset();
  text.select_next_number();
  EXPECT_EQ(selected(text), "123");
  EXPECT_TRUE(text.is_ok());
  EXPECT_EQ(text.get_warning(), 0);

  ParsedString empty("   ", kUtf8);
  empty.reset();
  empty.select_next_number();
  EXPECT_EQ(selected(empty), "");
  EXPECT_EQ(empty.get_warning(), String::kWarnEndOfText);
}

TEST(ParsedString, LineCounterCountsLineFeedsStepped) {
  ParsedString text("\n\n  id \n", kUtf8);
  text.reset();
  uint32_t line = 0;
  text.select_next_identifier(&line);
  EXPECT_EQ(selected(text), "id");
  EXPECT_EQ(line, 2u);
  EXPECT_EQ(text.get_cursor(), -1);

  line = 0;
  text.skip_blanks(&line);
  EXPECT_EQ(line, 2u);
  EXPECT_EQ(text.get_cursor(), 4);  // skip_blanks moves the cursor
}

TEST(ParsedString, Bracketed) {
  struct Case {
    const char* text;
    bool result;
    uint32_t start, end;
  };
  const Case cases[] = {
      {"amp; x", false, 0, 3},  // the name before ";"
      {"a&b;", true, 0, 0},     // another "&" first: no reference
      {"abc", true, 3, 3},      // no ";": empty at the end
      {"  lt;", false, 2, 4},   // blanks skipped
      {";", false, 0, 0},       // an empty name
  };
  for (const Case& c : cases) {
    ParsedString text(c.text, kUtf8);
    text.reset();
    EXPECT_EQ(text.select_bracketed('&', ';', true), c.result) << c.text;
    EXPECT_EQ(text.get_selection_start(), c.start) << c.text;
    EXPECT_EQ(text.get_selection_end(), c.end) << c.text;
    EXPECT_EQ(text.get_cursor(), -1);
  }
  // Nesting without stop_at_open.
  ParsedString nested("a(b)c) d", kUtf8);
  nested.reset();
  EXPECT_FALSE(nested.select_bracketed('(', ')', false));
  EXPECT_EQ(selected(nested), "a(b)c");
}

TEST(ParsedString, BracketedShieldedSkipsQuotes) {
  ParsedString text("f(\")\", 2) more", kUtf8);
  text.set_cursor(2, 0);  // just after "("
  EXPECT_FALSE(text.select_bracketed_shielded('(', ')', 1, false));
  EXPECT_EQ(selected(text), "\")\", 2");
  EXPECT_EQ(text.get_cursor(), 2);

  // Mode 0 honours backslashes inside the quotes.
  ParsedString escaped("('a\\')', 1) x", kUtf8);
  escaped.set_cursor(1, 0);
  EXPECT_FALSE(escaped.select_bracketed_shielded('(', ')', 0, false));
  EXPECT_EQ(selected(escaped), "'a\\')', 1");

  // A quote that never closes hides the bracket: not found.
  ParsedString open("(\"a) b", kUtf8);
  open.set_cursor(1, 0);
  EXPECT_TRUE(open.select_bracketed_shielded('(', ')', 0, false));
}

TEST(ParsedString, CStringAndExpression) {
  ParsedString c_string(" \"a\\\"b\" rest", kUtf8);
  c_string.reset();
  c_string.select_next_c_string();
  EXPECT_EQ(selected(c_string), "a\\\"b");

  ParsedString unclosed("'abc", kUtf8);
  unclosed.reset();
  unclosed.select_next_c_string();
  EXPECT_EQ(unclosed.get_selection_start(), 4u);
  EXPECT_EQ(unclosed.get_selection_end(), 4u);

  ParsedString bare("abc", kUtf8);
  bare.select(1, 2);
  bare.select_next_c_string();  // not a quote: selection unchanged
  EXPECT_EQ(selected(bare), "b");

  ParsedString quoted("'a>b'", kUtf8);
  quoted.reset();
  quoted.select_next_expression();
  EXPECT_EQ(selected(quoted), "a");  // ">" ends a quoted value too

  ParsedString unquoted(" ab>cd", kUtf8);
  unquoted.reset();
  unquoted.select_next_expression();
  EXPECT_EQ(selected(unquoted), "ab");
}

TEST(ParsedString, LatinWords) {
  ParsedString text(" ,caf\xC3\xA9 au", kUtf8);
  text.reset();
  text.select_next_latin_word(false);
  EXPECT_EQ(selected(text), "caf\xC3\xA9");

  ParsedString entity("--caf&eacute;s x", kUtf8);
  entity.reset();
  entity.select_next_latin_word(true);
  EXPECT_EQ(selected(entity), "caf&eacute;s");
  entity.reset();
  entity.select_next_latin_word(false);
  EXPECT_EQ(selected(entity), "caf");

  ParsedString none(" ,;", kUtf8);
  none.set_cursor(1, 0);
  none.select_next_latin_word(false);
  EXPECT_EQ(none.get_selection_start(), 1u);
  EXPECT_EQ(none.get_selection_end(), 1u);
}

TEST(ParsedString, Utf16Text) {
  ParsedString text(u"  key = 42");
  text.reset();
  text.select_next_identifier();
  EXPECT_EQ(selected16(text), u"key");
  EXPECT_EQ(text.get_selection_start(), 4u);
  text.continuer();
  text.skip_blanks();
  text.read_next_char();  // "="
  text.select_next_number();
  EXPECT_EQ(selected16(text), u"42");
}

TEST(ParsedString, Bookkeeping) {
  ParsedString text("abcdef", kUtf8);
  text.set_cursor(2, 0);
  text.select_begin_of_string();
  EXPECT_EQ(selected(text), "ab");
  text.select_end_of_string();
  EXPECT_EQ(selected(text), "cdef");
  text.set_start();
  text.set_cursor(4, 0);
  text.set_stop();
  text.select_all();
  text.select_set();
  EXPECT_EQ(selected(text), "cd");
  text.select(0, 1);
  text.select_set_swap();
  EXPECT_EQ(selected(text), "cd");
  EXPECT_EQ(text.get_saved_start(), 0u);
  EXPECT_EQ(text.get_saved_stop(), 1u);
  text.save_position();
  text.set_cursor(5, 1);
  text.restore_position();
  EXPECT_EQ(text.get_cursor(), 4);
  text.select(1, 3);
  text.continuer();
  EXPECT_EQ(text.get_cursor(), 3);
  EXPECT_EQ(text.get_char_length(), 0);
  text.comeback();
  EXPECT_EQ(text.get_cursor(), 1);

  text.set_cursor(-1, 1);
  text.select_begin_of_string();
  EXPECT_EQ(selected(text), "");
}

TEST(ParsedString, HtmlFilterNoTags) {
  struct Case {
    const char* text;
    const char* expected;
  };
  const Case cases[] = {
      {"a<b>c<!-- <x> -->d<e", "acd"},
      {"x<!--- a -- b --->y", "xy"},
      {"1<>2<!>3<!x>4", "1234"},
      {"&amp;<i>z</i>", "&amp;z"},
      {"plain", "plain"},
  };
  for (const Case& c : cases) {
    ParsedString text(c.text, kUtf8);
    String out("old", kUtf8);
    text.html_filter_notags(out);
    EXPECT_EQ(selected(out), c.expected) << c.text;
    EXPECT_EQ(out.nb_bytes(), std::string(c.expected).size()) << c.text;
    EXPECT_EQ(out.get_encoding(), kUtf8);
    EXPECT_EQ(text.get_warning(), 0);
  }

  ParsedString tags_only("<p></p>", kUtf8);
  String out;
  tags_only.html_filter_notags(out);
  EXPECT_TRUE(out.is_empty());
  EXPECT_EQ(tags_only.get_selection_start(), 0u);
  EXPECT_EQ(tags_only.get_selection_end(), 0u);

  // Only the selection is filtered.
  ParsedString part("ab<i>cd</i>ef", kUtf8);
  part.select(1, 9);  // "b<i>cd</i"
  part.html_filter_notags(out);
  EXPECT_EQ(selected(out), "bcd");
  EXPECT_EQ(part.get_selection_start(), 1u);
  EXPECT_EQ(part.get_selection_end(), 9u);
}

TEST(ParsedString, Wildcards) {
  struct Case {
    const char* pattern;
    const char* text;
    bool case_sensitive;
    bool found;
    uint32_t start, end;
    uint16_t result;
  };
  const Case cases[] = {
      {"abc", "xxabcx", false, true, 2, 5, 0},
      {"a*c", "abbbcx", false, true, 0, 5, 0},
      {"a#c", "abc", false, true, 0, 3, 'b'},
      {"ab*", "abcdef", false, true, 0, 3, 0},
      {"ab*", "ab", false, false, 0, 0, 0},
      {"ABC", "abc", true, false, 0, 0, 0},
      {"ABC", "abc", false, true, 0, 3, 0},
      {"a\\*c", "a*c", false, true, 0, 3, 0},
      {"a\\*c", "abc", false, false, 0, 0, 0},
      {"abd", "abc", false, false, 0, 0, 0},
      {"a?c", "zabcz", false, true, 1, 4, 0},
      {"a*c", "ac", false, true, 0, 2, 0},
      {"a*c*e", "xabcdefe", false, true, 1, 6, 0},
      {"#*#", "xyz", false, true, 0, 2, 'y'},  // the star takes nothing
      {"#*", "xyz", false, true, 0, 2, 'x'},
  };
  for (const Case& c : cases) {
    ParsedString text(c.text, kUtf8);
    text.reset();
    String pattern(c.pattern, kUtf8);
    const uint16_t result = text.select_next_wild(pattern, c.case_sensitive);
    const std::string label = std::string(c.pattern) + " in " + c.text;
    EXPECT_EQ(result, c.result) << label;
    EXPECT_EQ(text.get_selection_start(), c.start) << label;
    EXPECT_EQ(text.get_selection_end(), c.found ? c.end : c.start) << label;
    EXPECT_EQ(text.get_cursor(), -1) << label;
  }

  // The search starts at the cursor.
  ParsedString text("abcabc", kUtf8);
  text.set_cursor(1, 0);
  String pattern("abc", kUtf8);
  text.select_next_wild(pattern, true);
  EXPECT_EQ(text.get_selection_start(), 3u);
  EXPECT_EQ(text.get_selection_end(), 6u);
  EXPECT_EQ(text.get_cursor(), 1);
  // Not found: empty at the cursor.
  String missing("zz", kUtf8);
  text.select_next_wild(missing, true);
  EXPECT_EQ(text.get_selection_start(), 1u);
  EXPECT_EQ(text.get_selection_end(), 1u);
}

TEST(ParsedString, WildcardsRefuseStringsInError) {
  ParsedString text("abc", kUtf8);
  text.select(1, 2);
  text.set_error(String::kErrMemory);
  String pattern("a", kUtf8);
  EXPECT_EQ(text.select_next_wild(pattern, false), 0);
  EXPECT_EQ(selected(text), "b");  // nothing changed
}

// A String without an encoding cannot be read: every scan ends at once
// instead of stepping a cursor that never moves.
TEST(ParsedString, UnreadableTextEndsScans) {
  ParsedString text;
  text.copy("ab(c", 4, String::ST_NONE, String::ENC_NONE);
  text.disable_errors();
  text.select_next_identifier();
  EXPECT_EQ(selected(text), "");
  EXPECT_TRUE(text.select_bracketed('(', ')', false));
  text.select_next_latin_word(true);
  String out;
  text.html_filter_notags(out);
  String pattern("a", kUtf8);
  EXPECT_EQ(text.select_next_wild(pattern, false), 0);
}

}  // namespace

namespace {

// What a scan left: cursor, selection, line count and codes.
struct ScanState {
  int32_t cursor;
  uint32_t start, end, line, warning, error;
  bool operator==(const ScanState&) const = default;
};

ScanState state_of(const ParsedString& s, uint32_t line) {
  return {s.get_cursor(),
          s.get_selection_start(),
          s.get_selection_end(),
          line,
          static_cast<uint32_t>(s.get_warning()),
          static_cast<uint32_t>(s.get_error())};
}

}  // namespace

// UTF-8 text is scanned over runs of ASCII blanks, name characters and
// quoted values in place: from every starting character, skipping blanks
// and selecting names and values end as they end in the same text read as
// Windows-1252, whose scans go character by character (offsets there are
// mapped to UTF-8 ones: each letter beyond ASCII takes one byte more).
TEST(ParsedString, Utf8ScansAgreeWithCharacterScans) {
  const char* const texts[] = {
      "  \n\t name-1.x:y = \"v\"\r\n  next",
      "\n\n\n",
      "abc",
      "a\xC3\xA9",
      "  tag\xC3\xA9 x",
      " \r\n \xC3\xA9",
      "x_y:z\n\n",
      "\"a\nb c\"d",
      " 'x\"y\n'",
      "\"v>w\"",
      "\"ab\xC3\xA9\n\xC3\xA8x\" y",
      "\"ab\xC3\xA9",
      "",
  };
  for (const char* text : texts) {
    const String utf8_source(text, String::ENC_UTF8);
    String western_source(utf8_source);
    ASSERT_TRUE(western_source.convert(String::ENC_WESTERN)) << text;
    const unsigned char* w = western_source.get_buffer();
    const uint32_t western_bytes = western_source.nb_bytes();
    // The UTF-8 offset of a Windows-1252 one.
    auto utf8_offset = [&](int64_t at) {
      int64_t out = at;
      for (int64_t i = 0; i < at && i < western_bytes; ++i) out += w[i] >= 0x80;
      return out;
    };
    for (int32_t from = -1; from < static_cast<int32_t>(western_bytes); ++from) {
      for (int scan = 0; scan < 4; ++scan) {
        ScanState got[2];
        for (int k = 0; k < 2; ++k) {
          ParsedString s(k == 0 ? utf8_source : western_source);
          s.reset();
          if (from >= 0) s.set_cursor(static_cast<int32_t>(k == 0 ? utf8_offset(from) : from));
          uint32_t line = 0;
          if (scan == 0) s.skip_blanks(&line);
          if (scan == 1) s.select_next_identifier(&line);
          if (scan == 2) s.select_next_c_identifier(&line);
          if (scan == 3) s.select_next_expression(&line);
          got[k] = state_of(s, line);
        }
        if (got[1].cursor >= 0) got[1].cursor = static_cast<int32_t>(utf8_offset(got[1].cursor));
        got[1].start = static_cast<uint32_t>(utf8_offset(got[1].start));
        got[1].end = static_cast<uint32_t>(utf8_offset(got[1].end));
        EXPECT_EQ(got[0], got[1]) << text << " from " << from << " scan " << scan;
      }
    }
  }
}
