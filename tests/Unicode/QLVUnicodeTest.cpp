/*
 * Checks the character tables and the UTF-8 and UTF-16 helpers of QLVUnicode. The tests share no
 * fixture or state, and most walk a local table of inputs and expected results. One function's
 * result is often fed to another: split ligatures are joined again, written UTF-8 is read back,
 * and internal codes for ligatures and long vowels are weighed by sortorder. Several tables hold
 * values above U+FFFF whose low 16 bits match a known character and must not be mistaken for it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "Unicode/QLVUnicode.h"

namespace {

using U = QLVUnicode;

// Parses "41-5A, 8A, C0-D6" into byte values.
std::vector<uint32_t> bytes_of(const char* list) {
  std::vector<uint32_t> out;
  std::stringstream in(list);
  std::string item;
  while (std::getline(in, item, ',')) {
    // Skips the blank after a comma. An item must hold some other character: for an empty one
    // find_first_not_of returns npos and substr throws.
    const size_t start = item.find_first_not_of(' ');
    item = item.substr(start);
    const uint32_t first = std::stoul(item.substr(0, 2), nullptr, 16);
    // "8A" has two characters, so first and last are both 0x8A. In "C0-D6" the second number
    // starts at index 3, after the dash, and the range includes both ends.
    const uint32_t last = item.size() > 2 ? std::stoul(item.substr(3, 2), nullptr, 16) : first;
    for (uint32_t b = first; b <= last; ++b) out.push_back(b);
  }
  return out;
}

// ---- Western table --------------------------------------------------------

TEST(QLVUnicodeTest, GenericClassOfEveryByte) {
  const struct {
    uint32_t cls;
    const char* bytes;
  } rows[] = {
      {0, "41-5A, 8A, 8C, 8E, 9F, C0-D6, D8-DE"},
      {1, "61-7A, 83, 9A, 9C, 9E, AA, B5, BA, DF-F6, F8-FF"},
      {6, "30-39"},
      {8, "B2, B3, B9, BC, BD, BE"},
      {9, "20, A0"},
      {12, "00-1F, 7F, 81, 88, 8D, 8F, 90, 9D"},
      {19, "5F"},
      {20, "2D, 96, 97, AD"},
      {21, "28, 5B, 7B, 82, 84, 85"},
      {22, "29, 5D, 7D"},
      {23, "8B, 91, 93, AB"},
      {24, "92, 94, 9B, BB"},
      {25,
       "21, 22, 23, 25, 26, 27, 2A, 2C, 2E, 2F, 3A, 3B, 3F, 40, 5C, 86, 87, 89, 95, A1, B7, BF"},
      {26, "2B, 3C, 3D, 3E, 7C, 7E, AC, B1, D7, F7"},
      {27, "24, 80, A2, A3, A4, A5"},
      {28, "5E, 60, 98, A8, AF, B4, B8"},
      {29, "99, A6, A7, A9, AE, B0, B6"},
  };
  int seen[256] = {};
  for (const auto& row : rows) {
    for (uint32_t b : bytes_of(row.bytes)) {
      ++seen[b];
      EXPECT_EQ(U::get_generic_class(b), row.cls) << std::hex << b;
    }
  }
  // The rows must split the 256 bytes without gap or overlap: a byte left out counts 0 and would
  // go untested, one listed twice counts 2.
  for (int b = 0; b < 256; ++b) EXPECT_EQ(seen[b], 1) << std::hex << b;
}

TEST(QLVUnicodeTest, HyphenationClassOfEveryByte) {
  const struct {
    uint32_t cls;
    const char* bytes;
  } rows[] = {
      {1,
       "42-44, 46-48, 4A-4E, 50-54, 56-58, 5A, 62-64, 66-68, 6A-6E, 70-74, 76-78, 7A, 83, 8A, 8E, "
       "9A, 9E, B5, C7, D0, D1, DE, DF, E7, F0, F1, FE"},
      {2,
       "41, 45, 49, 4F, 55, 59, 61, 65, 69, 6F, 75, 79, 8C, 9C, 9F, C0-C6, C8-CF, D2-D6, D8-DD, "
       "E0-E6, E8-EF, F2-F6, F8-FD, FF"},
      {3,
       "21-23, 25-29, 2A, 2C-2F, 3A, 3B, 3F, 40, 5B-5D, 5F, 7B, 7D, 82, 84-87, 89, 8B, 91-97, 9B, "
       "A1, AB, AD, B7, BB, BF"},
      {4, "20, A0"},
  };
  // Bytes that no row names keep the expected class 0, such as the digits 30-39 and the dollar
  // sign 24.
  uint32_t expected[256] = {};
  for (const auto& row : rows)
    for (uint32_t b : bytes_of(row.bytes)) expected[b] = row.cls;
  for (uint32_t b = 0; b < 256; ++b)
    EXPECT_EQ(U::get_hyphenation_class(b), expected[b]) << std::hex << b;
}

// A character outside the Western table takes the class of the byte it resembles, or of byte 0x95
// when there is none. That byte has generic class 25, hence the 25 for U+4E00 and U+12014.
TEST(QLVUnicodeTest, ClassesThroughLookAlikes) {
  EXPECT_EQ(U::get_generic_class(0x2014), 20u);  // em dash is byte 0x97
  EXPECT_EQ(U::get_generic_class(0x4E00), 25u);  // no look-alike: 0x95
  EXPECT_EQ(U::get_generic_class(0x0101), 1u);   // ā looks like "a"
  EXPECT_EQ(U::get_hyphenation_class(0x0101), 2u);
  EXPECT_EQ(U::get_generic_class(0x20AC), 27u);
  // Above U+FFFF nothing is cut to 16 bits: U+12014 is no em dash.
  EXPECT_EQ(U::get_generic_class(0x12014), 25u);
  // Cut to 16 bits this would be U+00C7, whose root is "C". The default byte 0x95 comes back as
  // its Unicode character U+2022, not as the raw byte.
  EXPECT_EQ(U::root(0x100C7), 0x2022u);  // the default look-alike, decoded
}

// A character without a counterpart maps to itself both ways. The mapping may leave the byte
// range: U+00FF rises to U+0178 and the micro sign U+00B5 to Greek U+039C. U+0100 comes back as
// plain "a" or "A", so its accent is lost.
TEST(QLVUnicodeTest, CaseMapping) {
  const struct {
    uint32_t c, lower, upper;
  } cases[] = {
      {'A', 'a', 'A'},          {'z', 'z', 'Z'},
      {0x00C9, 0x00E9, 0x00C9}, {0x00FE, 0x00FE, 0x00DE},
      {0x00D7, 0x00D7, 0x00D7}, {0x00DF, 0x00DF, 0x00DF},
      {0x00B5, 0x00B5, 0x039C}, {0x0160, 0x0161, 0x0160},
      {0x0161, 0x0161, 0x0160}, {0x0178, 0x00FF, 0x0178},
      {0x00FF, 0x00FF, 0x0178}, {0x0152, 0x0153, 0x0152},
      {0x017D, 0x017E, 0x017D}, {0x0100, 'a', 'A'},  // through the look-alike "A"
      {0x4E00, 0x4E00, 0x4E00}, {0x0081, 0x0081, 0x0081},
      {0x008A, 0x008A, 0x008A},                               // a C1 control has no look-alike
      {'5', '5', '5'},          {0x10160, 0x10160, 0x10160},  // not cut to 16 bits (U+0160 is Š)
  };
  for (const auto& t : cases) {
    EXPECT_EQ(U::lower_case(t.c), t.lower) << std::hex << t.c;
    EXPECT_EQ(U::upper_case(t.c), t.upper) << std::hex << t.c;
  }
}

TEST(QLVUnicodeTest, CaseRoundTripsOverWesternLetters) {
  // Every letter of the table as a Unicode character.
  const uint32_t win80[32] = {0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                              0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x8D,   0x017D, 0x8F,
                              0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                              0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};
  for (uint32_t b = 0; b < 256; ++b) {
    // The functions take Unicode characters, not bytes, so 0x80-0x9F are translated first: byte
    // 0x8A becomes U+0160. The five bytes without a character, such as 0x81, stay as they are.
    const uint32_t c = (b >= 0x80 && b < 0xA0) ? win80[b - 0x80] : b;
    const uint32_t cls = U::get_generic_class(c);
    if (cls == 0) {
      EXPECT_TRUE(U::is_upper(c)) << std::hex << c;
      EXPECT_FALSE(U::is_lower(c)) << std::hex << c;
      EXPECT_EQ(U::upper_case(U::lower_case(c)), c) << std::hex << c;
    } else if (cls == 1 && c != 0xB5) {
      EXPECT_TRUE(U::is_lower(c)) << std::hex << c;
      EXPECT_EQ(U::lower_case(U::upper_case(c)), c) << std::hex << c;
    } else if (cls != 1) {
      // A character without case answers yes to both questions, so is_upper alone doesn't prove
      // that something is a capital letter.
      EXPECT_TRUE(U::is_lower(c) && U::is_upper(c)) << std::hex << c;
    }
  }
}

// In the Western table 0x80-0x9F hold printable characters, so a result left as a table byte would
// show up as a C1 control. The lower form of U+0160 must be U+0161, not its byte 0x9A. C1 inputs
// are skipped because they map to themselves.
TEST(QLVUnicodeTest, CaseNeverYieldsC1Controls) {
  for (uint32_t c = 0; c < 0x30000; ++c) {
    if (c >= 0x80 && c <= 0x9F) continue;
    for (uint32_t r : {U::lower_case(c), U::upper_case(c), U::fold(c), U::root(c)}) {
      ASSERT_FALSE(r >= 0x80 && r <= 0x9F) << std::hex << c << " gives " << r;
    }
  }
}

// root strips the accent and keeps the case, while fold also lowers it: U+0160 gives "S" and "s".
// U+00C6, U+0152 and U+00D0 are their own root, and only fold changes them.
TEST(QLVUnicodeTest, BaseLettersAndFolding) {
  const struct {
    uint32_t c, root, fold;
  } cases[] = {
      {0x00C7, 'C', 'c'},
      {0x00E5, 'a', 'a'},
      {0x00FF, 'y', 'y'},
      {0x0160, 'S', 's'},
      {0x0178, 'Y', 'y'},
      {0x00C6, 0x00C6, 0x00E6},
      {0x0152, 0x0152, 0x0153},
      {0x00DF, 0x00DF, 0x00DF},
      {0x00D0, 0x00D0, 0x00F0},
      {0x00AA, 'a', 'a'},
      {0x00BA, 'o', 'o'},
      {0x00B2, '2', '2'},
      {0x00B9, '1', '1'},
      {0x00A0, ' ', ' '},
      {0x00B8, ' ', ' '},
      {0x00B5, 0x03BC, 0x03BC},
      {0x0101, 'a', 'a'},
      {0x1E00, 'A', 'a'},
      {0, 0, 0},
  };
  for (const auto& t : cases) {
    EXPECT_EQ(U::root(t.c), t.root) << std::hex << t.c;
    EXPECT_EQ(U::fold(t.c), t.fold) << std::hex << t.c;
  }
}

// ---- Script tests -------------------------------------------------------

TEST(QLVUnicodeTest, ScriptRangeBoundaries) {
  // Rows sit on both sides of range ends, such as U+9FAF inside and U+9FB0 outside. is_ideographic
  // is the wider test: it also takes Hangul and the ideographic space U+3000, which is_ideograph
  // refuses. Cut to 16 bits, the last two rows would pass as U+3400 and U+0300.
  const struct {
    uint32_t c;
    bool ideograph, ideographic, combining, blank;
  } cases[] = {
      {0x2E7F, false, false, false, false},  {0x2E80, true, true, false, false},
      {0x2FDF, true, true, false, false},    {0x32FF, false, true, false, false},
      {0x3400, true, true, false, false},    {0x9FAF, true, true, false, false},
      {0x9FB0, false, false, false, false},  {0xF900, true, true, false, false},
      {0xFAFF, true, true, false, false},    {0x1100, false, true, false, false},
      {0xAC00, false, true, false, false},   {0xD7AF, false, true, false, false},
      {0xFFEE, false, true, false, false},   {0xFFEF, false, false, false, false},
      {0x0300, false, false, true, false},   {0x036F, false, false, true, false},
      {0x0370, false, false, false, false},  {0x20D0, false, false, true, false},
      {0xFE2F, false, false, true, false},   {0x3000, false, true, false, true},
      {10, false, false, false, true},       {13, false, false, false, true},
      {32, false, false, false, true},       {9, false, false, false, false},
      {0x23400, false, false, false, false}, {0x10300, false, false, false, false},
  };
  for (const auto& t : cases) {
    EXPECT_EQ(U::is_ideograph(t.c), t.ideograph) << std::hex << t.c;
    EXPECT_EQ(U::is_ideographic(t.c), t.ideographic) << std::hex << t.c;
    EXPECT_EQ(U::is_combining(t.c), t.combining) << std::hex << t.c;
    EXPECT_EQ(U::is_blank(t.c), t.blank) << std::hex << t.c;
  }
}

TEST(QLVUnicodeTest, LatinAndKana) {
  EXPECT_TRUE(U::is_latin('7'));
  EXPECT_TRUE(U::is_latin(0xFF21));
  EXPECT_TRUE(U::is_latin(0x00E9));
  EXPECT_FALSE(U::is_latin(' '));
  EXPECT_FALSE(U::is_latin('-'));
  EXPECT_FALSE(U::is_latin(0xFF66));  // half-width kana weighs but is not Latin
  EXPECT_TRUE(U::is_kana(0x30AB));
  EXPECT_TRUE(U::is_kana(0xFF71));
  // The ideographic space and the long vowel mark U+30FC don't count as kana, although the mark is
  // written among them.
  EXPECT_FALSE(U::is_kana(0x3000));
  EXPECT_FALSE(U::is_kana(0x30FC));
  EXPECT_FALSE(U::is_kana('a'));
  // Characters above U+FFFF never pass for their 16-bit remainder.
  EXPECT_FALSE(U::is_latin(0x1FF21));
  EXPECT_FALSE(U::is_kana(0x130AB));
}

// ---- Sort order ---------------------------------------------------------

TEST(QLVUnicodeTest, SortWeights) {
  // Characters that sort together share a weight: "e", "E" and U+00C9 all give 0x65, and katakana
  // U+30AB gives hiragana U+304B. Weight 0 means there is none, as for the joined ligatures. Codes
  // 1, 3, 5, 16 and 20 are internal codes made by unligature and kana_from_long_vowel_mark, and
  // weigh as the letter or vowel they replace. Half-width small U+FF67 keeps the small weight
  // 0x3041, while small U+30F5 takes that of full-size U+304B.
  const struct {
    uint32_t c;
    uint16_t weight;
  } cases[] = {
      {0x00C9, 0x65},   {'e', 0x65},      {'E', 0x65},      {0x30AB, 0x304B}, {0x304B, 0x304B},
      {0x4E00, 0},      {0x2010, 0},      {' ', 0x20},      {0x00A0, 0x20},   {0x3000, 0x20},
      {'0', '0'},       {0x00B2, '2'},    {0x00B5, 'm'},    {0x00C6, 0},      {0x00DF, 0},
      {0x0153, 0},      {1, 'o'},         {3, 'a'},         {5, 's'},         {16, 0x3042},
      {20, 0x304A},     {0x00DE, 't'},    {0x0131, 'i'},    {0x0134, 'j'},    {0x0183, 'b'},
      {0x01F0, 'j'},    {0x02A0, 'q'},    {0x02A1, 0},      {0x0132, 0},      {0x3094, 0x3046},
      {0x3095, 0x3042}, {0x309F, 0x304A}, {0x30F4, 0x3046}, {0x30F5, 0x304B}, {0x30FA, 0x3092},
      {0x30FC, 0},      {0xFF10, '0'},    {0xFF41, 'a'},    {0xFF3A, 'z'},    {0xFF66, 0x3092},
      {0xFF67, 0x3041}, {0xFF6F, 0x3063}, {0xFF70, 0},      {0xFF71, 0x3042}, {0xFF9D, 0x3093},
      {0xFF9E, 0},      {0x1FF21, 0},     {0x13042, 0},     {0x100E9, 0},
  };
  for (const auto& t : cases) EXPECT_EQ(U::sortorder(t.c), t.weight) << std::hex << t.c;
}

TEST(QLVUnicodeTest, OrderedRanges) {
  // A true answer doesn't promise a weight: U+2010 is ordered here and weighs 0 in SortWeights.
  // Rows such as U+11F9 and U+11FA pin the end of a range and the first character after it.
  const struct {
    uint32_t c;
    bool ordered;
  } cases[] = {
      {0x02FF, true},   {0x0300, false}, {0x1100, true}, {0x11F9, true},  {0x11FA, false},
      {0x2010, true},   {0x2070, false}, {0x2190, true}, {0x23FF, true},  {0x2500, true},
      {0x2800, false},  {0x2BFF, true},  {0x30FF, true}, {0x3131, true},  {0x318F, false},
      {0xAC00, true},   {0xD7A4, false}, {0xFF9F, true}, {0xFFA0, false}, {0x10000, false},
      {0x12010, false},
  };
  for (const auto& t : cases) EXPECT_EQ(U::is_ordered(t.c), t.ordered) << std::hex << t.c;
}

// Syllables are moved up to leave room for single consonants. U+AC00 weighs 0xAC02, and its
// consonant takes 0xAC00 as leading U+1100, trailing U+11A8 or compatibility U+3131. The shift
// grows along the block, from 2 at U+AC00 to 10 at U+B098 and 171 at U+D7A3. The vowels U+1161 and
// U+1175 share 0xD857, above the last syllable's 0xD84E.
TEST(QLVUnicodeTest, HangulWeights) {
  const struct {
    uint32_t c;
    uint16_t weight;
  } anchors[] = {
      {0x1100, 0xAC00}, {0x11A8, 0xAC00}, {0x3131, 0xAC00}, {0xAC00, 0xAC02}, {0x1101, 0xAE4E},
      {0x11A9, 0xAE4E}, {0xAE4C, 0xAE50}, {0x1102, 0xB0A0}, {0x11AB, 0xB0A0}, {0xB098, 0xB0A2},
      {0x1112, 0xD601}, {0x11C2, 0xD601}, {0xD558, 0xD603}, {0x11AA, 0xB09C}, {0x11AC, 0xB2F3},
      {0x11AD, 0xB2F5}, {0x11B0, 0xB9E6}, {0x11B6, 0xB9FA}, {0x11B9, 0xC0F9}, {0x1161, 0xD857},
      {0x1175, 0xD857}, {0xD7A3, 0xD84E},
  };
  for (const auto& t : anchors) EXPECT_EQ(U::sortorder(t.c), t.weight) << std::hex << t.c;

  // Syllables ascend strictly; no jamo shares a syllable's weight.
  std::vector<bool> syllable_weight(0x10000, false);
  uint16_t previous = 0;
  for (uint32_t c = 0xAC00; c <= 0xD7A3; ++c) {
    const uint16_t w = U::sortorder(c);
    ASSERT_GT(w, previous) << std::hex << c;
    syllable_weight[w] = true;
    previous = w;
  }
  for (uint32_t c = 0x1100; c <= 0x318E; ++c) {
    // Jumps over the gap to the compatibility jamo. U+3131 is tested in this same pass, since c
    // changes before sortorder is called.
    if (c == 0x11FA) c = 0x3131;
    const uint16_t w = U::sortorder(c);
    if (w == 0) continue;
    EXPECT_GE(w, 0xAC00) << std::hex << c;
    EXPECT_LE(w, 0xD857) << std::hex << c;
    EXPECT_FALSE(syllable_weight[w]) << std::hex << c;
  }
  // A consonant sorts before every syllable it begins and after those of
  // the consonant before it.
  EXPECT_LT(U::sortorder(0x1102), U::sortorder(0xB098));
  // U+B097 is the last syllable before those that begin with U+1102, so the two lines fence the
  // weight 0xB0A0 from both sides.
  EXPECT_GT(U::sortorder(0x1102), U::sortorder(0xB097));
}

// ---- UTF-8 and UTF-16 -----------------------------------------------------

TEST(QLVUnicodeTest, Utf8SequenceLengths) {
  // The length comes from the lead byte alone and includes forms longer than the 4 bytes of
  // standard UTF-8. A continuation byte, 0x80-0xBF, counts as 1. 0xFE answers 7 here, yet
  // read_char_utf8 consumes just 1 byte for it.
  const struct {
    uint8_t lead;
    uint32_t length;
  } cases[] = {{0x00, 1}, {0x7F, 1}, {0x80, 1}, {0xBF, 1}, {0xC0, 2}, {0xDF, 2},
               {0xE0, 3}, {0xEF, 3}, {0xF0, 4}, {0xF7, 4}, {0xF8, 5}, {0xFB, 5},
               {0xFC, 6}, {0xFD, 6}, {0xFE, 7}, {0xFF, 1}};
  for (const auto& t : cases) EXPECT_EQ(U::sizeof_utf8_character(t.lead), t.length) << int(t.lead);
  EXPECT_EQ(U::sizeof_utf16_character(0xD800), 2u);
  EXPECT_EQ(U::sizeof_utf16_character(0xDBFF), 2u);
  EXPECT_EQ(U::sizeof_utf16_character(0xDC00), 1u);
  EXPECT_EQ(U::sizeof_utf16_character(0xD7FF), 1u);
}

TEST(QLVUnicodeTest, Utf8RoundTripEveryLength) {
  // Both sides of each change in length are listed, such as 0x7FF and 0x800. Surrogates and values
  // above 0x10FFFF are written and read like other numbers, so a caller that needs strict UTF-8
  // must check the range itself.
  const struct {
    uint32_t v;
    uint32_t length;
  } cases[] = {{0, 1},         {0x41, 1},      {0x7F, 1},      {0x80, 2},     {0x7FF, 2},
               {0x800, 3},     {0x20AC, 3},    {0xD800, 3},    {0xDFFF, 3},   {0xFFFF, 3},
               {0x10000, 4},   {0x1F600, 4},   {0x10FFFF, 4},  {0x1FFFFF, 4}, {0x200000, 5},
               {0x3FFFFFF, 5}, {0x4000000, 6}, {0x7FFFFFFF, 6}};
  for (const auto& t : cases) {
    EXPECT_EQ(U::size_char_utf8(t.v), t.length) << std::hex << t.v;
    // Exactly as many bytes as announced, so a read past them would show.
    std::vector<uint8_t> bytes(t.length);
    ASSERT_EQ(U::write_char_utf8(t.v, bytes.data()), t.length) << std::hex << t.v;
    EXPECT_EQ(U::sizeof_utf8_character(bytes[0]), t.length) << std::hex << t.v;
    // Starts at 1 so that the case 0 shows the value was really stored.
    uint32_t back = 1;
    EXPECT_EQ(U::read_char_utf8(bytes.data(), bytes.size(), back), t.length) << std::hex << t.v;
    EXPECT_EQ(back, t.v);
  }
  // Fixed bytes would expose a writer and reader that are wrong in the same way. 0x20AC splits
  // into the bits 0010, 000010 and 101100, which with their prefixes give E2 82 AC.
  uint8_t euro[3];
  U::write_char_utf8(0x20AC, euro);
  EXPECT_EQ(0, std::memcmp(euro, "\xE2\x82\xAC", 3));
}

TEST(QLVUnicodeTest, Utf8ReadingBadInput) {
  uint32_t cp = 7;
  // Leading continuation bytes are counted, never decoded.
  const uint8_t cont[] = {0x80, 0x41};
  EXPECT_EQ(U::read_char_utf8(cont, 2, cp), 1u);
  EXPECT_EQ(cp, 0u);
  const uint8_t run[] = {0x80, 0xBF, 0x85, 0x41};
  // One call passes over the whole run: three bytes are counted and 0x41 is left for the next
  // read.
  EXPECT_EQ(U::read_char_utf8(run, 4, cp), 3u);
  EXPECT_EQ(U::read_char_utf8(run, 2, cp), 2u);  // the run stops at n
  // Cut off by n: n bytes with 0.
  const uint8_t euro[] = {0xE2, 0x82, 0xAC};
  EXPECT_EQ(U::read_char_utf8(euro, 3, cp), 3u);
  EXPECT_EQ(cp, 0x20ACu);
  cp = 7;
  // 0xE2 announces three bytes but two are there. Returning n still moves the caller on, exactly
  // to the end of the buffer.
  EXPECT_EQ(U::read_char_utf8(euro, 2, cp), 2u);
  EXPECT_EQ(cp, 0u);
  EXPECT_EQ(U::read_char_utf8(euro, 1, cp), 1u);
  EXPECT_EQ(U::read_char_utf8(euro, 0, cp), 0u);
  // With n at 0 the null pointer isn't followed. The cast picks the uint8_t overload over the char
  // one.
  EXPECT_EQ(U::read_char_utf8(static_cast<const uint8_t*>(nullptr), 0, cp), 0u);
  // 0xFE and 0xFF are one byte of nothing.
  const uint8_t fe[] = {0xFE, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80};
  EXPECT_EQ(U::read_char_utf8(fe, 7, cp), 1u);
  EXPECT_EQ(cp, 0u);
  const uint8_t ff[] = {0xFF};
  EXPECT_EQ(U::read_char_utf8(ff, 1, cp), 1u);
  // Following bytes are taken by their low 6 bits whatever they are.
  const uint8_t loose[] = {0xC3, 0x29};
  EXPECT_EQ(U::read_char_utf8(loose, 2, cp), 2u);
  // 0xC3 contributes 3 and the second byte 0x29, so (3 << 6) + 0x29 is 0xE9.
  EXPECT_EQ(cp, 0xE9u);
  // Every truncation of every length, in a buffer of exactly n bytes.
  for (uint32_t v : {0x7FFu, 0xFFFFu, 0x10FFFFu, 0x3FFFFFFu, 0x7FFFFFFFu}) {
    uint8_t full[6];
    const uint32_t length = U::write_char_utf8(v, full);
    for (uint32_t n = 1; n < length; ++n) {
      std::vector<uint8_t> cut(full, full + n);
      cp = 7;
      EXPECT_EQ(U::read_char_utf8(cut.data(), n, cp), n) << std::hex << v;
      EXPECT_EQ(cp, 0u);
    }
  }
  // The char overload reads the same.
  EXPECT_EQ(U::read_char_utf8("\xC3\xA9", 2, cp), 2u);
  EXPECT_EQ(cp, 0xE9u);
}

TEST(QLVUnicodeTest, Utf16Writing) {
  // A value above 0xFFFF is lowered by 0x10000 and split into halves of 10 bits: 0x1F600 leaves
  // 0xF600, whose halves 0x3D and 0x200 give 0xD83D and 0xDE00. 0x10FFFF is the last value a pair
  // can hold.
  const struct {
    uint32_t v;
    uint16_t units[2];
    uint32_t count;
  } cases[] = {{0x41, {0x41, 0}, 1},           {0xD7FF, {0xD7FF, 0}, 1},
               {0xFFFF, {0xFFFF, 0}, 1},       {0x10000, {0xD800, 0xDC00}, 2},
               {0x1F600, {0xD83D, 0xDE00}, 2}, {0x10FFFF, {0xDBFF, 0xDFFF}, 2}};
  for (const auto& t : cases) {
    EXPECT_EQ(U::size_char_utf16(t.v), t.count);
    uint16_t out[2] = {0, 0};
    ASSERT_EQ(U::write_char_utf16(t.v, out), t.count) << std::hex << t.v;
    EXPECT_EQ(out[0], t.units[0]);
    if (t.count == 2) {
      EXPECT_EQ(out[1], t.units[1]);
      EXPECT_EQ(U::sizeof_utf16_character(out[0]), 2u);
      const uint32_t back = 0x10000 + ((out[0] - 0xD800u) << 10) + (out[1] - 0xDC00u);
      EXPECT_EQ(back, t.v);
    }
  }
}

// ---- Ligatures and kana -------------------------------------------------

TEST(QLVUnicodeTest, LigaturesSplitAndJoin) {
  // internal_first is a code from 1 to 5 that replaces the first letter when the flag is set. It
  // tells a split ligature from the same two letters typed apart, so joining leaves the typed ones
  // alone.
  const struct {
    uint32_t joined, first, second, internal_first;
  } cases[] = {{0x00C6, 'A', 'E', 3},
               {0x00E6, 'a', 'e', 4},
               {0x0152, 'O', 'E', 1},
               {0x0153, 'o', 'e', 2},
               {0x00DF, 's', 's', 5}};
  for (const auto& t : cases) {
    uint32_t parts[2] = {0, 0};
    ASSERT_EQ(U::unligature(t.joined, parts, false), 2);
    EXPECT_EQ(parts[0], t.first);
    EXPECT_EQ(parts[1], t.second);
    uint32_t out = 0;
    ASSERT_EQ(U::ligature(parts[0], parts[1], out, false), 2);
    EXPECT_EQ(out, t.joined);

    ASSERT_EQ(U::unligature(t.joined, parts, true), 2);
    EXPECT_EQ(parts[0], t.internal_first);
    EXPECT_EQ(parts[1], t.second);
    ASSERT_EQ(U::ligature(parts[0], parts[1], out, true), 2);
    EXPECT_EQ(out, t.joined);
    // The split form sorts like its spelling.
    EXPECT_EQ(U::sortorder(parts[0]), U::sortorder(t.first));
  }
}

TEST(QLVUnicodeTest, LigatureMisses) {
  // ligature answers 0 when the first character could start a ligature but the second doesn't
  // complete it; out then keeps its old value, here 99. It answers 1 when the first character
  // can't start one, and copies it to out.
  uint32_t out = 99;
  EXPECT_EQ(U::ligature('s', 't', out, false), 0);
  EXPECT_EQ(out, 99u);
  EXPECT_EQ(U::ligature('x', 'y', out, false), 1);
  EXPECT_EQ(out, uint32_t('x'));
  EXPECT_EQ(U::ligature(1, 'e', out, true), 0);    // 1 pairs only with "E"
  EXPECT_EQ(U::ligature('A', 'E', out, true), 1);  // plain letters with the flag
  EXPECT_EQ(out, uint32_t('A'));
  EXPECT_EQ(U::ligature(1, 'E', out, false), 1);
  EXPECT_EQ(out, 1u);
  uint32_t parts[2] = {0, 0};
  EXPECT_EQ(U::unligature('x', parts, true), 1);
  EXPECT_EQ(parts[0], uint32_t('x'));
  EXPECT_EQ(U::unligature(0x1F600, parts, false), 1);
  EXPECT_EQ(parts[0], 0x1F600u);
}

TEST(QLVUnicodeTest, KanaVowels) {
  // The answer is a full-size hiragana vowel, whichever script, width or size came in. 0 means no
  // vowel, which includes the internal codes U+3095, U+3096 and U+309F although sortorder gives
  // them a vowel's weight.
  const struct {
    uint32_t c, vowel;
  } cases[] = {
      {0x3041, 0x3042}, {0x304B, 0x3042}, {0x3063, 0x3046}, {0x3083, 0x3042}, {0x3085, 0x3046},
      {0x3087, 0x304A}, {0x308E, 0x3042}, {0x30F5, 0x3042}, {0x30F6, 0x3048}, {0x3090, 0x3044},
      {0x3091, 0x3048}, {0x3092, 0x304A}, {0x3094, 0x3046}, {0x30F7, 0x3042}, {0x30F8, 0x3044},
      {0x30F9, 0x3048}, {0x30FA, 0x304A}, {0x30AB, 0x3042}, {0x30C8, 0x304A}, {0xFF66, 0x304A},
      {0xFF71, 0x3042}, {0xFF9C, 0x3042}, {0x3093, 0},      {0x30F3, 0},      {0xFF9D, 0},
      {0xFF70, 0},      {0x3095, 0},      {0x3096, 0},      {0x309F, 0},      {0x30A0, 0},
      {0x30FB, 0},      {'a', 0},         {0x130AB, 0},
  };
  for (const auto& t : cases) EXPECT_EQ(U::kana_vowel(t.c), t.vowel) << std::hex << t.c;
}

TEST(QLVUnicodeTest, LongVowelMarks) {
  // カー: あ, or the internal code that weighs あ and turns back into the mark.
  EXPECT_EQ(U::kana_from_long_vowel_mark(0x30FC, 0x30AB, false), 0x3042u);
  EXPECT_EQ(U::kana_from_long_vowel_mark(0x30FC, 0x30AB, true), 0x3095u);
  const uint32_t by_vowel[5] = {0x30AB, 0x30AD, 0x30AF, 0x30B1, 0x30B3};  // カキクケコ
  // The codes aren't consecutive: the last is U+309F, not U+3099. Half-width marks use 16 to 20,
  // so a code holds both vowel and width and the right mark can be restored.
  const uint32_t full_code[5] = {0x3095, 0x3096, 0x3097, 0x3098, 0x309F};
  for (int v = 0; v < 5; ++v) {
    const uint32_t full = U::kana_from_long_vowel_mark(0x30FC, by_vowel[v], true);
    const uint32_t half = U::kana_from_long_vowel_mark(0xFF70, by_vowel[v], true);
    EXPECT_EQ(full, full_code[v]);
    EXPECT_EQ(half, uint32_t(16 + v));
    EXPECT_EQ(U::sortorder(full), U::kana_vowel(by_vowel[v]));
    EXPECT_EQ(U::sortorder(half), U::kana_vowel(by_vowel[v]));
    EXPECT_EQ(U::kana_to_long_vowel_mark(full, true), 0x30FCu);
    EXPECT_EQ(U::kana_to_long_vowel_mark(half, true), 0xFF70u);
    EXPECT_EQ(U::kana_to_long_vowel_mark(full, false), full);
  }
  EXPECT_EQ(U::kana_from_long_vowel_mark(0x30FC, 0x3093, true), 0x30FCu);  // ん has no vowel
  // After this small kana the mark stays when internal codes are asked for, while the plain form
  // on the next line still gives the vowel.
  EXPECT_EQ(U::kana_from_long_vowel_mark(0x30FC, 0x3041, true), 0x30FCu);  // after small ぁ
  EXPECT_EQ(U::kana_from_long_vowel_mark(0x30FC, 0x3041, false), 0x3042u);
  EXPECT_EQ(U::kana_from_long_vowel_mark(0x30AB, 0x30AB, true), 0x30ABu);  // not a mark
  EXPECT_EQ(U::kana_to_long_vowel_mark('a', true), uint32_t('a'));
}

}  // namespace
