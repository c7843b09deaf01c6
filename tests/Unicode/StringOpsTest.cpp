// Operations on the selection: selecting, searching, splitting and joining,
// replacing, trimming, case, numbers, sizes, single characters.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Foundation/Memory.h"
#include "Foundation/Storage.h"
#include "StringTestSupport.h"
#include "Unicode/String.h"

using string_test::bytes;
using string_test::make;
using string_test::make16;
using string_test::selected;
using string_test::units;

namespace {

// The three storage kinds with the same ASCII text.
std::vector<String> in_each_kind(const std::string& ascii) {
  // The single-byte and UTF-8 texts are built straight from their labels. The UTF-16 one has to
  // start as 1252 and go through convert(), because the char constructor flags a 65002 label with
  // kErrUnknown instead of widening the text.
  std::vector<String> out;
  out.push_back(make(ascii, 1252));
  out.push_back(make(ascii, 65001));
  String w(ascii.c_str(), 1252);
  w.convert(65002);
  out.push_back(std::move(w));
  return out;
}

// The selected text read back as ASCII, whatever the storage kind.
std::string selected_ascii(const String& s) {
  // Copying takes only the selected text, so convert() works on that part alone, and s keeps its
  // encoding, selection and cursor for the checks that follow.
  String copy(s);
  copy.convert(1252);
  return bytes(copy);
}

// ---- Selection ------------------------------------------------------------------------

TEST(StringOpsTest, SelectCountsCharactersInEveryKind) {
  for (String& s : in_each_kind("abcdefg")) {
    // Arguments are character positions with the end excluded, and the result is the number of
    // characters selected. Characters 2 to 5 are bytes 2 to 5 in the first two kinds but bytes 4
    // to 10 in UTF-16.
    EXPECT_EQ(s.select(2, 5), 3u) << s.get_encoding();
    EXPECT_EQ(selected_ascii(s), "cde") << s.get_encoding();
  }
  for (String& s : in_each_kind("abcde")) {
    // An end past the text is cut back to it: from position 3 of five characters only two are
    // left.
    EXPECT_EQ(s.select(3, 100), 2u);
    EXPECT_EQ(selected_ascii(s), "de");
    EXPECT_EQ(s.select(9, 12), 0u);  // beyond the text: empty at the end
    // Selection bounds are byte offsets, so the end is 5 for the first two kinds and 10 for
    // UTF-16.
    EXPECT_EQ(s.get_selection_start(), s.nb_bytes());
    EXPECT_EQ(s.get_selection_end(), s.nb_bytes());
  }
}

TEST(StringOpsTest, SelectMultiByteWalksCharacters) {
  // The characters take 2, 1, 3 and 1 bytes, so characters 1 to 3 are bytes 2 to 6.
  String s("\xC3\xA9t\xE2\x82\xAC!", 65001);
  // Moves the cursor from -1 to 0, so that a cursor left elsewhere by the walk inside select()
  // would show.
  s.read_next_char();
  EXPECT_EQ(s.select(1, 3), 2u);
  EXPECT_EQ(selected(s), "t\xE2\x82\xAC");
  EXPECT_EQ(s.get_cursor(), 0);  // reading state put back
  s.set_error(String::kErrUnknown);
  s.select(10, 11);  // start beyond the text clears the codes
  EXPECT_EQ(s.get_error(), 0);
  EXPECT_EQ(s.get_warning(), 0);

  // Text of type ST_NONE has no rule for where a character ends, so select() cannot walk it and
  // stores an error.
  String raw;
  raw.copy("ab", 2, String::ST_NONE, -1);
  raw.select(0, 1);
  EXPECT_EQ(raw.get_error(), String::kErrUnknown);
}

// The flag is only a preference: true asks for the text after the selection, false for the text
// before it. If the preferred side is empty the other one is taken, as with 3 to 10 and true, or 0
// to 4 and false.
TEST(StringOpsTest, InvertSelection) {
  String s("0123456789", 1252);
  s.select(3, 5);
  s.invert_selection(true);
  EXPECT_EQ(selected(s), "56789");
  s.select(3, 5);
  s.invert_selection(false);
  EXPECT_EQ(selected(s), "012");
  s.select(3, 10);
  s.invert_selection(true);  // ends at the end: the part before it
  EXPECT_EQ(selected(s), "012");
  s.select(0, 4);
  s.invert_selection(false);
  EXPECT_EQ(selected(s), "456789");
}

TEST(StringOpsTest, CropMovesSelectionToTheFront) {
  struct Case {
    int32_t cursor;
    int32_t expected;
  };
  // The selection covers 3 to 6. A cursor before it (1) becomes -1, one inside it moves with the
  // text (4 - 3 = 1), and one behind it (8) stops at the new end, 3.
  for (const Case c : {Case{-1, -1}, Case{1, -1}, Case{4, 1}, Case{8, 3}}) {
    String s("abcdefgh", 1252);
    s.select(3, 6);
    s.set_cursor(c.cursor, 1);
    s.crop();
    EXPECT_EQ(bytes(s), "def");
    EXPECT_EQ(selected(s), "def");
    EXPECT_EQ(s.get_cursor(), c.expected) << c.cursor;
  }
  String e("abc", 1252);
  // An empty selection is not a request to keep everything: cropping to it leaves no text.
  e.select(1, 1);
  e.crop();
  EXPECT_EQ(e.nb_bytes(), 0u);

  String t("abcdef", 1252);
  t.select(0, 2);
  // Position 5 is about to be cut away. The cursor must then land on the new end, 2, with
  // character length 0, so that it never points past the text.
  t.set_cursor(5, 1);
  t.crop_end_to_selected();
  EXPECT_EQ(bytes(t), "ab");
  EXPECT_EQ(t.get_cursor(), 2);
  EXPECT_EQ(t.get_char_length(), 0);
}

// ---- Search ------------------------------------------------------------------------------

TEST(StringOpsTest, SelectNextSubstring) {
  String s("xAbcab", 1252);
  s.select_next_substring(String("B", 1252), false);
  EXPECT_EQ(s.get_selection_start(), 2u);
  EXPECT_EQ(selected(s), "b");
  // The text has no capital B. A failed search leaves an empty selection at the place where the
  // search began: 0 here, and 3 further down, where the cursor is at 3.
  s.select_next_substring(String("B", 1252), true);
  EXPECT_TRUE(s.selected_empty());
  EXPECT_EQ(s.get_selection_start(), 0u);

  s.set_cursor(3, 0);  // skips what lies before the cursor
  s.select_next_substring(String("ab", 1252), false);
  EXPECT_EQ(s.get_selection_start(), 4u);
  EXPECT_EQ(s.get_selection_end(), 6u);
  EXPECT_EQ(s.get_cursor(), 3);
  EXPECT_EQ(s.get_warning(), 0);  // a match at the very end clears the end warning

  s.select_next_substring(String("abc", 1252), false);  // longer than the rest
  EXPECT_TRUE(s.selected_empty());
  EXPECT_EQ(s.get_selection_start(), 3u);

  // Puts the cursor back before the first character, so the empty pattern has the whole text to
  // search and is still not found.
  s.set_cursor(-1, 1);
  s.select_next_substring(String(), false);  // an empty pattern is never found
  EXPECT_TRUE(s.selected_empty());
}

TEST(StringOpsTest, SelectNextSubstringRestartsAfterPartialMatch) {
  String s("aaab", 65001);
  // At position 0 "aa" matches and the third character fails. The search must go back to position
  // 1 rather than go on after the mismatch, or the match at 1 to 4 would be missed.
  s.select_next_substring(String("aab", 65001), true);
  EXPECT_EQ(s.get_selection_start(), 1u);
  EXPECT_EQ(s.get_selection_end(), 4u);

  String w(u"x\u20acy\u20acz");
  // The first U+20AC, at byte 2, is followed by y and is given up. The match starts at the fourth
  // 16-bit unit, which is byte 6, and ends at byte 10.
  w.select_next_substring(String(u"\u20acz"), true);
  EXPECT_EQ(w.get_selection_start(), 6u);
  EXPECT_EQ(w.get_selection_end(), 10u);

  // Whole code points: U+F600 is not found inside U+1F600.
  String wide("\xF0\x9F\x98\x80", 65001);
  wide.select_next_substring(String("\xEF\x98\x80", 65001), true);
  EXPECT_TRUE(wide.selected_empty());
  // The failed search left an empty selection and count_substrings() looks only inside the
  // selection, so it has to be widened first.
  wide.select_all();
  EXPECT_EQ(wide.count_substrings(String("\xF0\x9F\x98\x80", 65001), true), 1u);

  String held("abc", 1252);
  held.set_error(String::kErrUnknown);
  // The stored error survives this select(), whose start lies inside the text. A search that ran
  // would move the selection end to 3, so an end of 1 shows that it did not.
  held.select(0, 1);
  held.select_next_substring(String("c", 1252), true);  // an error code: nothing happens
  EXPECT_EQ(held.get_selection_end(), 1u);
}

TEST(StringOpsTest, CountSubstrings) {
  // Matches do not overlap: after one is found, counting goes on behind it. "aaaa" gives the
  // matches at 0 and 2, not three, and "aaa" has one character left over.
  EXPECT_EQ(String("aaaa", 1252).count_substrings(String("aa", 1252), true), 2u);
  EXPECT_EQ(String("aaa", 1252).count_substrings(String("aa", 1252), true), 1u);
  EXPECT_EQ(String("aAa", 1252).count_substrings(String("a", 1252), false), 3u);
  EXPECT_EQ(String("aAa", 1252).count_substrings(String("a", 1252), true), 2u);
  String s("ab-ab-ab", 1252);
  s.select(0, 4);  // the match that ends past the selection is not counted
  EXPECT_EQ(s.count_substrings(String("ab", 1252), true), 1u);
  // Counting leaves the selection and the cursor as they were, so a caller can go on to use the
  // same range.
  EXPECT_EQ(s.get_selection_end(), 4u);
  EXPECT_EQ(s.get_cursor(), -1);
}

TEST(StringOpsTest, CommonStartLength) {
  // The count is in characters from the start: "Hel" and "hel" agree when case is ignored, while
  // with case the first letters already differ.
  EXPECT_EQ(String("Hello", 1252).common_start_length(String("help", 1252), false), 3u);
  EXPECT_EQ(String("Hello", 1252).common_start_length(String("help", 1252), true), 0u);
  EXPECT_EQ(String("abc", 1252).common_start_length(String("abc", 65001), true), 3u);
  EXPECT_EQ(String("abc", 1252).common_start_length(String(), true), 0u);
}

// ---- Splitting and joining ---------------------------------------------------------------

std::vector<std::string> pieces(const String& s, const Storage_d<StringSelector>& out) {
  std::vector<std::string> result;
  for (uint32_t i = 0; i < out.nb_elem(); ++i) {
    // Selectors hold byte offsets into the text of s, but the copy holds only its selection. The
    // offsets line up only while that selection starts at byte 0 and covers the pieces.
    String whole(s);
    whole.select_all();
    whole.set_selector(out[i]);
    result.push_back(selected(whole));
  }
  return result;
}

std::vector<std::string> pieces(const Storage_d<String>& out) {
  std::vector<std::string> result;
  for (uint32_t i = 0; i < out.nb_elem(); ++i) result.push_back(bytes(out[i]));
  return result;
}

TEST(StringOpsTest, SplitIntoSelectors) {
  String s("a,,b,", 1252);
  Storage_d<StringSelector> out;
  // The separator at the very end adds no empty last piece here, although the empty piece between
  // the two commas is kept. The overload that fills Strings does return that last piece.
  s.split(String(",", 1252), out, false);
  EXPECT_EQ(pieces(s, out), (std::vector<std::string>{"a", "", "b"}));
  // Each selector is ready for reading its piece: the cursor is at the start of the piece, and
  // character length 0 makes the next read begin there.
  EXPECT_EQ(out[0].cursor, 0);
  EXPECT_EQ(out[2].start, 3u);
  EXPECT_EQ(out[2].char_length, 0);

  s.split(String(",", 1252), out, false);  // out is not cleared
  EXPECT_EQ(out.nb_elem(), 6u);

  // A separator that does not occur and an empty separator both give the whole text as one piece.
  String plain("abc", 1252);
  Storage_d<StringSelector> one;
  plain.split(String(";", 1252), one, false);
  EXPECT_EQ(pieces(plain, one), (std::vector<std::string>{"abc"}));
  Storage_d<StringSelector> empty_sep;
  plain.split(String(), empty_sep, false);
  EXPECT_EQ(pieces(plain, empty_sep), (std::vector<std::string>{"abc"}));

  String part("a,b,c", 1252);
  part.select(0, 3);  // the selection bounds the pieces
  Storage_d<StringSelector> limited;
  part.split(String(",", 1252), limited, false);
  EXPECT_EQ(pieces(part, limited), (std::vector<std::string>{"a", "b"}));
}

TEST(StringOpsTest, SplitIntoStrings) {
  String s("a,,b,", 65001);
  Storage_d<String> out;
  s.split(String(",", 65001), out, false);
  EXPECT_EQ(pieces(out), (std::vector<std::string>{"a", "", "b", ""}));
  EXPECT_EQ(out[0].get_encoding(), 65001);

  String plain("xyz", 1252);
  // Only the selection start counts: the piece is "yz", not "y". It is also the only element,
  // although out held four before, so this overload replaces the content of out where the selector
  // one appends.
  plain.select(1, 2);  // from the selection start to the end of the text
  plain.split(String(","), out, false);
  EXPECT_EQ(pieces(out), (std::vector<std::string>{"yz"}));
}

TEST(StringOpsTest, JoinAndRepeat) {
  Storage_d<String> parts;
  String out("old", 1252);
  // With no parts the old text is still dropped, and the result takes the requested encoding.
  String::join(parts, String(", ", 65001), out, 1252);
  EXPECT_EQ(out.nb_bytes(), 0u);
  EXPECT_EQ(out.get_encoding(), 1252);

  // Assigning to the index just past the last element makes the storage grow by one.
  parts[0] = String("\xE9", 1252);
  String::join(parts, String(", ", 65001), out, 65001);
  EXPECT_EQ(bytes(out), "\xC3\xA9");

  parts[1] = String("b", 65001);
  parts[2] = String("c", 1252);
  // Parts and separator are each converted to the target encoding. With -1 that is 1252, from
  // parts[0], so its E9 byte stays as it is.
  String::join(parts, String("+", 65001), out, -1);  // the first part's encoding
  EXPECT_EQ(out.get_encoding(), 1252);
  EXPECT_EQ(bytes(out), "\xE9+b+c");

  String text("ab", 1252);
  text.set_secure(true);
  // The result takes the encoding and the secure flag of the text and is selected as a whole. Zero
  // repetitions give an empty text.
  String r = String::repeat(text, 3);
  EXPECT_EQ(bytes(r), "ababab");
  EXPECT_EQ(selected(r), "ababab");
  EXPECT_TRUE(r.is_secure());
  EXPECT_EQ(r.get_encoding(), 1252);
  EXPECT_EQ(String::repeat(text, 0).nb_bytes(), 0u);
}

// ---- Replacing -----------------------------------------------------------------------------

TEST(StringOpsTest, FindReplace) {
  String s("AB-ab", 1252);
  // The search ignores case, so "AB" is replaced too. The last argument limits the number of
  // replacements, and 0 means no limit.
  EXPECT_EQ(s.find_replace(String("ab", 1252), String("xyz", 1252), 0), 2u);
  EXPECT_EQ(bytes(s), "xyz-xyz");
  EXPECT_EQ(selected(s), "xyz-xyz");

  String once("AB-ab", 1252);
  EXPECT_EQ(once.find_replace(String("ab", 1252), String("xyz", 1252), 1), 1u);
  EXPECT_EQ(bytes(once), "xyz-ab");
}

TEST(StringOpsTest, FindReplaceInsideSelectionMovesCursorAndEnd) {
  struct Case {
    int32_t cursor;
    int32_t expected;
  };
  // Each replacement adds one byte. A cursor before the selection stays, one behind both
  // replacements moves from 7 to 9, one on the first replaced dot goes from 3 to 2, and -1 stays
  // -1.
  for (const Case c : {Case{0, 0}, Case{3, 2}, Case{7, 9}, Case{-1, -1}}) {
    String s("[]a.a.[]", 65001);
    s.select(2, 6);  // "a.a."
    s.set_cursor(c.cursor, 1);
    EXPECT_EQ(s.find_replace(String("."), String("--"), 0), 2u);
    EXPECT_EQ(bytes(s), "[]a--a--[]");
    EXPECT_EQ(selected(s), "a--a--");
    EXPECT_EQ(s.get_cursor(), c.expected) << c.cursor;
    EXPECT_EQ(s.get_char_length(), 0);
  }
  String edge("ab", 1252);
  edge.select(0, 1);  // an occurrence must lie wholly inside the selection
  EXPECT_EQ(edge.find_replace(String("ab", 1252), String("x", 1252), 0), 0u);
  EXPECT_EQ(bytes(edge), "ab");
}

TEST(StringOpsTest, FindReplaceKeepsUndecodableBytesAndRefusesEmptyFind) {
  // The literal is split because a is a hex digit and would otherwise be read as part of the
  // escape before it. Both letters must be found: the broken sequence in front of the second must
  // not swallow it.
  String s(
      "\x80"
      "a\xC3\xE2\x82"
      "a",
      65001);  // stray and cut-off sequences
  EXPECT_EQ(s.find_replace(String("a"), String("b"), 0), 2u);
  EXPECT_EQ(bytes(s),
            "\x80"
            "b\xC3\xE2\x82"
            "b");

  String t("abc", 1252);
  EXPECT_EQ(t.find_replace(String("", 1252), String("x", 1252), 0), 0u);
  EXPECT_EQ(bytes(t), "abc");

  String u("abc", 1252);
  // The replacement is UTF-16 and the text 1252. The mismatch is refused before anything is
  // written, so the text is unchanged.
  EXPECT_EQ(u.find_replace(String("b", 1252), String(u"x"), 0), 0u);
  EXPECT_EQ(u.get_error(), String::kErrIncoherentEncodings);
  EXPECT_EQ(bytes(u), "abc");
}

TEST(StringOpsTest, FindReplaceUnderAllocationFailure) {
  const String find("a", 1252);
  const String replacement("bb", 1252);
  // With n at 0 the first allocation fails, and each pass makes the failure come later, until the
  // call finishes without meeting it. The test thus needs no knowledge of how many allocations
  // there are.
  for (long n = 0;; ++n) {
    // Built before the failure scope opens, so that the failure can only strike inside
    // find_replace().
    String s("a-a-a", 1252);
    s.set_secure(true);
    uint32_t count;
    {
      AllocationFailureScope fail(n);
      count = s.find_replace(find, replacement, 0);
    }
    if (s.get_error() == 0) {
      EXPECT_EQ(count, 3u);
      EXPECT_EQ(bytes(s), "bb-bb-bb");
      EXPECT_TRUE(s.is_secure());
      break;
    }
    EXPECT_EQ(s.get_error(), String::kErrMemory);
    EXPECT_EQ(count, 0u);
    // All or nothing: even when the failure comes late, no single replacement may show, and the
    // count must be 0.
    EXPECT_EQ(bytes(s), "a-a-a");
  }
}

TEST(StringOpsTest, ReplaceInPlace) {
  String s("12345678", 1252);
  s.select(1, 6);
  // The length of the text never changes. Five characters are selected and two supplied, so the
  // other three are filled with spaces.
  EXPECT_TRUE(s.replace(String("ab", 1252)));
  EXPECT_EQ(bytes(s), "1ab   78");
  s.select(0, 2);
  EXPECT_TRUE(s.replace(String("xyz", 1252)));  // the excess is not used
  EXPECT_EQ(bytes(s), "xyb   78");

  // The filling is done in whole characters: each space in UTF-16 text is a two-byte unit.
  String w(u"abcd");
  w.select(1, 4);
  EXPECT_TRUE(w.replace(String(u"Z")));
  EXPECT_EQ(units(w), u"aZ  ");

  // The text is 1252 and the replacement 65001. The refusal is reported as kErrUnknown, not as the
  // kErrIncoherentEncodings that find_replace() gives.
  EXPECT_FALSE(s.replace(String("ab", 65001)));
  EXPECT_EQ(s.get_error(), String::kErrUnknown);
}

// ---- Trimming and blanks ------------------------------------------------------------------

TEST(StringOpsTest, SelectTrimBlank) {
  for (String& s : in_each_kind(" \t ab  c \r\n")) {
    // A warning set beforehand, to show that trimming does not leave an end-of-data warning
    // behind.
    s.set_warning(Error::kWarnEndOfData);
    s.select_trim_blank();
    EXPECT_EQ(selected_ascii(s), "ab  c") << s.get_encoding();
    EXPECT_EQ(s.get_cursor(), -1);
    EXPECT_EQ(s.get_warning(), 0);
  }
  String blank(" \n ", 1252);
  blank.select_trim_blank();
  EXPECT_TRUE(blank.selected_empty());
  String from_cursor("ab cd", 1252);
  // Trimming begins at the cursor, not at the start of the text, so "ab" is left out.
  from_cursor.set_cursor(2, 1);
  from_cursor.select_trim_blank();
  EXPECT_EQ(selected(from_cursor), "cd");
}

TEST(StringOpsTest, IsAllBlanks) {
  EXPECT_TRUE(String(" \t\r\n", 1252).is_all_blanks());
  EXPECT_TRUE(String().is_all_blanks());
  String s("  x ", 65001);
  EXPECT_FALSE(s.is_all_blanks());
  // Only the selection is examined, so the x behind it no longer matters, and the selection is
  // still there afterwards.
  s.select(0, 2);
  EXPECT_TRUE(s.is_all_blanks());
  EXPECT_EQ(selected(s), "  ");
  EXPECT_TRUE(String(u" \n").is_all_blanks());
}

// ---- Case and numbers -----------------------------------------------------------------------

TEST(StringOpsTest, ToLowerChar) {
  for (String& s : in_each_kind("HeLLo")) {
    // A null result stands for a text without a buffer; otherwise the pointer leads to the text
    // changed in place.
    ASSERT_NE(s.to_lower_char(), nullptr);
    EXPECT_EQ(selected_ascii(s), "hello");
  }
  String e("\xC3\x89Z", 65001);  // only A-Z change
  EXPECT_STREQ(e.to_lower_char(), "\xC3\x89z");
  EXPECT_EQ(String().to_lower_char(), nullptr);
}

TEST(StringOpsTest, ReadingNumbers) {
  EXPECT_EQ(String("-42", 1252).to_signed_integer(10), -42);
  EXPECT_EQ(String("+42", 1252).to_signed_integer(10), 42);
  EXPECT_EQ(String("ff", 1252).to_integer(16), 255u);
  EXPECT_EQ(String("FF", 1252).to_integer(16), 255u);
  EXPECT_EQ(String(u"1234").to_integer(10), 1234u);
  EXPECT_EQ(String().to_integer(10), 0u);
  EXPECT_EQ(String("4294967296", 1252).to_integer(10), 0u);  // wraps at 32 bits
  String part("x12y", 1252);
  part.select(1, 3);
  EXPECT_EQ(part.to_integer(10), 12u);
}

TEST(StringOpsTest, WritingNumbers) {
  String s("", 1252);
  s.set_encoding(1252);
  EXPECT_TRUE(s.cat_num(255, 16));
  EXPECT_TRUE(s.cat_num(0, 10));
  // The smallest 32-bit value is written as a sum because 2147483648 does not fit an int. It also
  // has no positive counterpart, so its digits cannot come from a plain negation.
  EXPECT_TRUE(s.cat_signed_num(-2147483647 - 1, 10));
  EXPECT_EQ(bytes(s), "FF0-2147483648");

  String p("", 1252);
  p.set_encoding(1252);
  // The third argument is a minimum width. The flag puts the filling before the digits (007) or
  // behind them (7__), and a number wider than 3 is written in full, not cut.
  EXPECT_TRUE(p.cat_num(7, 10, 3, true, u'0'));
  EXPECT_TRUE(p.cat_num(7, 10, 3, false, u'_'));
  EXPECT_TRUE(p.cat_num(12345, 10, 3, true, u'0'));
  EXPECT_EQ(bytes(p), "0077__12345");

  String w(u"");
  EXPECT_TRUE(w.cat_num(10, 16, 2, true, u'\u00b7'));
  EXPECT_EQ(units(w), u"\u00b7A");

  String bad("", 1252);
  bad.set_encoding(1252);
  EXPECT_FALSE(bad.cat_num(5, 1));  // no digits in base 1 (or 0)
  EXPECT_FALSE(bad.cat_num(5, 0));
  EXPECT_EQ(bad.nb_bytes(), 0u);
}

TEST(StringOpsTest, FormatSize) {
  // Below 1 MB the result is in whole KB, rounded up: 100 bytes give 1 KB. Above that, fractions
  // get three digits in all, 1.50 or 15.5, and whole values such as 15 or 150 get no decimals.
  const std::pair<uint32_t, const char*> cases[] = {
      {0, "0 KB"},           {100, "1 KB"},         {1023, "1 KB"},          {1536, "2 KB"},
      {1048576, "1 MB"},     {1572864, "1.50 MB"},  {1101005, "1.04 MB"},    {15728640, "15 MB"},
      {16252928, "15.5 MB"}, {157286400, "150 MB"}, {1610612736, "1.50 GB"}, {0xFFFFFFFFu, "4 GB"},
  };
  for (const auto& [n, text] : cases) {
    String s("junk", 1252);
    s.format_size(n);
    EXPECT_EQ(bytes(s), text) << n;
    EXPECT_EQ(selected(s), text);
    EXPECT_EQ(s.get_encoding(), 65001);
  }
}

// ---- Single characters -----------------------------------------------------------------------

TEST(StringOpsTest, IsHexChar) {
  for (uint32_t c = 0; c < 0x200; ++c) {
    const bool hex = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
    EXPECT_EQ(String::is_hex_char(c), hex) << c;
  }
  // Full-width digits and letters, and codes whose low byte is a digit.
  for (uint32_t c : {0xFF10u, 0xFF21u, 0xFF41u, 0x130u, 0x141u, 0x10041u, 0xFFFFFFFFu})
    EXPECT_FALSE(String::is_hex_char(c)) << c;
}

// The count is what is available after the first byte; the buffers hold
// exactly first byte + count bytes, so a read past them is caught.
TEST(StringOpsTest, Utf8TrailingCount) {
  const struct {
    std::string bytes;  // the first byte, then the count bytes available
    uint32_t expected;
  } cases[] = {
      {"a", 0},
      {"ab", 0},
      {"\xC3\xA9", 1},
      {"\xE4\xB8\x80", 2},
      {"\xF0\x9F\x98\x80", 3},
      {"\xE4\xB8", 1},           // cut short: only what is there
      {"\xC3\xA9\xA9\xA9x", 3},  // continuation bytes, not the lead's count
      {"\xC3\xA9\xC3\xA9", 1},   // stops at the next lead byte
      {"\xC3"
       "a\xA9",
       0},
      {"\x80\x80", 1},  // the first byte itself is not looked at
      {std::string("\xC3\x00\xA9", 3), 0},
  };
  for (const auto& c : cases) {
    std::vector<unsigned char> exact(c.bytes.begin(), c.bytes.end());
    const uint32_t count = static_cast<uint32_t>(exact.size() - 1);
    EXPECT_EQ(String::utf8_trailing_count(exact.data(), count), c.expected) << c.bytes;
  }
  const unsigned char lead[1] = {0xE4};
  EXPECT_EQ(String::utf8_trailing_count(lead, 0), 0u);
  // The third byte is a valid continuation byte and lies in the array, but the count of 1 forbids
  // using it.
  const unsigned char three[3] = {0xE4, 0xB8, 0x80};
  EXPECT_EQ(String::utf8_trailing_count(three, 1), 1u);  // never above the count
}

TEST(StringOpsTest, ConcatCharacterInEachEncoding) {
  struct Case {
    int enc;
    uint32_t ch;
    std::string expected;
  };
  // In 932 the code is written high byte first. In UTF-16, U+1F600 becomes the pair D83D DE00,
  // each unit low byte first, and the explicit length keeps the zero byte inside the expected
  // string.
  const Case cases[] = {
      {65001, 0xE9, "\xC3\xA9"},
      {65001, 0x1F600, "\xF0\x9F\x98\x80"},
      {932, 0x82A0, "\x82\xA0"},
      {932, 'a', "a"},
      {1252, 0x1E9, "\xE9"},  // the low 8 bits
      {65002, 0x1F600, std::string("\x3D\xD8\x00\xDE", 4)},
  };
  for (const auto& c : cases) {
    String s;
    s.set_encoding(c.enc);
    EXPECT_TRUE(s.concat(c.ch));
    EXPECT_EQ(bytes(s), c.expected) << c.enc;
    EXPECT_EQ(s.char_coded_length(c.ch), c.expected.size());
  }
  // Without an encoding the character is still appended as one byte and the call returns true, but
  // an error is stored as well.
  String raw;
  EXPECT_TRUE(raw.concat(uint32_t{'q'}));
  EXPECT_EQ(raw.get_error(), String::kErrUnknown);
  EXPECT_EQ(bytes(raw), "q");
  EXPECT_EQ(raw.char_coded_length('q'), 1u);

  String w(u"a");
  w += u'b';
  EXPECT_EQ(units(w), u"ab");
}

TEST(StringOpsTest, ConcatCharacterRepeatedReservesOnce) {
  String s("", 65001);
  s.set_encoding(65001);
  EXPECT_TRUE(s.concat(0x20AC, 10));
  EXPECT_EQ(s.nb_bytes(), 30u);
  // Ten characters of three bytes are reserved at once: 30 bytes plus the 22 spare ones that
  // resize() adds.
  EXPECT_EQ(s.get_capacity(), 30u + 22u);
  EXPECT_TRUE(s.concat('x', 2));
  EXPECT_EQ(s.get_length(), 12u);
}

}  // namespace
