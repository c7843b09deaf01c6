// Character functions: UTF-8 and UTF-16 coding, the Western character table,
// script tests, sort weights, Latin ligatures and kana long vowels.
//
// Every function is static, keeps no state and reads only constant tables,
// so all of them may be called from any thread.
//
// Characters are passed as whole code points (uint32_t) everywhere, so that
// a character above U+FFFF is never cut to 16 bits and mistaken for another
// one: such characters have no Western row of their own, no sort weight and
// belong to no script range listed here.
//
// Internal codes (used only inside sort keys, never shown):
//   1, 2      first letter of a split Œ / œ
//   3, 4      first letter of a split Æ / æ
//   5         first letter of a split ß
//   16..20    half-width long vowel mark after a kana ending in a i u e o
//   U+3095..U+3098, U+309F
//             full-width long vowel mark after a kana ending in a i u e o
#pragma once

#include <cstddef>
#include <cstdint>

class QLVUnicode {
 public:
  // Generic classes of the Western table (values not listed are unused).
  enum EGenericClass : uint32_t {
    kClassUpper = 0,
    kClassLower = 1,
    kClassDigit = 6,
    kClassSuperscript = 8,
    kClassSpace = 9,
    kClassControl = 12,
    kClassUnderscore = 19,
    kClassDash = 20,
    kClassOpening = 21,
    kClassClosing = 22,
    kClassOpeningQuote = 23,
    kClassClosingQuote = 24,
    kClassPunctuation = 25,
    kClassMath = 26,
    kClassCurrency = 27,
    kClassAccent = 28,
    kClassSymbol = 29,
  };

  // Hyphenation classes of the Western table.
  enum EHyphenationClass : uint32_t {
    kHyphNone = 0,
    kHyphConsonant = 1,
    kHyphVowel = 2,
    kHyphPunctuation = 3,
    kHyphSpace = 4,
  };

  // Longest sequence write_char_utf8 produces.
  static constexpr uint32_t kMaxUtf8Bytes = 6;

  // ---- UTF-8 and UTF-16 -------------------------------------------------

  // Sequence length announced by a lead byte: 1 for 0x00-0xBF and 0xFF,
  // 2 for 0xC0-0xDF, 3 for 0xE0-0xEF, 4 for 0xF0-0xF7, 5 for 0xF8-0xFB,
  // 6 for 0xFC-0xFD, 7 for 0xFE. Callers must still bound their reads.
  static uint32_t sizeof_utf8_character(uint8_t lead);
  // 2 for a high surrogate (0xD800-0xDBFF), else 1.
  static uint32_t sizeof_utf16_character(uint16_t unit);

  // Decodes the character at the start of bytes[0..n). Never reads past
  // byte n - 1. Sets code_point to 0 first. Returns:
  //   0 when n is 0;
  //   k, the number of leading continuation bytes (0x80-0xBF), when the
  //     input starts with k >= 1 of them (code point stays 0);
  //   1 for the lead bytes 0xFE and 0xFF (code point 0);
  //   n when the lead byte announces more bytes than n (code point 0);
  //   otherwise the sequence length, with the code point decoded from the
  //     lead byte's payload bits and the low 6 bits of each following byte
  //     (following bytes are not checked to be continuation bytes).
  static std::size_t read_char_utf8(const uint8_t* bytes, std::size_t n, uint32_t& code_point);
  static std::size_t read_char_utf8(const char* bytes, std::size_t n, uint32_t& code_point);

  // Bytes write_char_utf8 uses: 1 up to 0x7F, 2 up to 0x7FF, 3 up to 0xFFFF,
  // 4 up to 0x1FFFFF, 5 up to 0x3FFFFFF, else 6.
  static uint32_t size_char_utf8(uint32_t code_point);
  // Units write_char_utf16 uses: 1 below 0x10000, else 2.
  static uint32_t size_char_utf16(uint32_t code_point);

  // Writes the code point in the classic 1-6 byte scheme; out must have room
  // for size_char_utf8(code_point) bytes (kMaxUtf8Bytes always suffice).
  // Bit 31 cannot be represented and is dropped. Returns the bytes written.
  static uint32_t write_char_utf8(uint32_t code_point, uint8_t* out);
  static uint32_t write_char_utf8(uint32_t code_point, char* out);
  // Length of text cut to at most max bytes without splitting a UTF-8
  // sequence; bytes that are not well-formed UTF-8 are cut at max.
  static uint32_t utf8_cut_length(const char* text, uint32_t length, uint32_t max);
  // Writes one unit, or for values above 0xFFFF the pair
  // 0xD800 + ((v - 0x10000) >> 10 & 0x3FF), 0xDC00 + (v & 0x3FF).
  // out must have room for 2 units. Returns 1 or 2.
  static uint32_t write_char_utf16(uint32_t code_point, uint16_t* out);

  // ---- Western character table ------------------------------------------
  // A character up to U+00FF selects its row directly; a higher one selects
  // the row of its Windows-1252 look-alike (f_u2w_approx, default 0x95).
  // Case and base-letter results are Unicode characters: the Windows-1252
  // bytes 0x80-0x9F in the table are stored decoded (Š is U+0160, never the
  // C1 control U+008A).

  static uint32_t get_generic_class(uint32_t c);
  static uint32_t get_hyphenation_class(uint32_t c);
  // Base letter without diacritic ("Ç" gives "C"); 0 for 0.
  static uint32_t root(uint32_t c);
  // True when the character's row is its own lower (resp. upper) case; so
  // digits, signs and unassigned bytes are both.
  static bool is_lower(uint32_t c);
  static bool is_upper(uint32_t c);
  // Case of the character's look-alike when it has one (lower_case(U+0100)
  // is "a"); otherwise the character unchanged.
  static uint32_t lower_case(uint32_t c);
  static uint32_t upper_case(uint32_t c);
  // The base letter of the character's row, then lower-cased as lower_case.
  static uint32_t fold(uint32_t c);

  // ---- Script and blank tests -------------------------------------------

  // U+2E80-U+2FDF, U+3400-U+9FAF, U+F900-U+FAFF.
  static bool is_ideograph(uint32_t c);
  // Ideographs and U+1100-U+11FF, U+3000-U+32FF, U+AC00-U+D7AF, U+FF00-U+FFEE.
  static bool is_ideographic(uint32_t c);
  // U+0300-U+036F, U+20D0-U+20FF, U+FE20-U+FE2F.
  static bool is_combining(uint32_t c);
  // Line feed, carriage return, space and U+3000 (not tab).
  static bool is_blank(uint32_t c);
  // Weighted letters and digits below U+0300 or in U+FF00-U+FF5F.
  static bool is_latin(uint32_t c);
  // Weighted characters in U+3000-U+30FF or U+FF60-U+FF9F.
  static bool is_kana(uint32_t c);

  // ---- Sort order -------------------------------------------------------

  // True inside the ranges whose characters are ordered by sortorder (some
  // of them, the symbol blocks, weigh 0 throughout).
  static bool is_ordered(uint32_t c);
  // 16-bit sort weight; 0 means no weight. Characters above U+FFFF weigh 0.
  static uint16_t sortorder(uint32_t c);

  // ---- Ligatures and kana -----------------------------------------------

  // Joins first + second into Æ Œ æ œ ß ("A"+"E", "O"+"E", "a"+"e", "o"+"e",
  // "s"+"s"; with internal set: 3+"E", 1+"E", 4+"e", 2+"e", 5+"s") and
  // returns 2. When first starts such a pair but second does not complete
  // it, returns 0 and leaves out unchanged; any other first is copied to
  // out and 1 returned.
  static int ligature(uint32_t first, uint32_t second, uint32_t& out, bool internal);
  // Splits Æ æ Œ œ ß into two characters (the first an internal code when
  // internal is set) and returns 2; any other character is copied to out[0]
  // and 1 returned.
  static int unligature(uint32_t c, uint32_t out[2], bool internal);

  // The hiragana vowel (U+3042 U+3044 U+3046 U+3048 U+304A) of a kana
  // syllable, or 0.
  static uint32_t kana_vowel(uint32_t c);
  // Turns a long vowel mark (U+30FC, U+FF70) after previous into the vowel
  // kana of previous, or with internal set into the internal code of that
  // vowel; other characters, and a mark after a character without a vowel
  // (or, with internal set, after a small vowel kana), come back unchanged.
  static uint32_t kana_from_long_vowel_mark(uint32_t c, uint32_t previous, bool internal);
  // With internal set, turns the internal long vowel codes back into the
  // mark they stand for; anything else comes back unchanged.
  static uint32_t kana_to_long_vowel_mark(uint32_t c, bool internal);
};
