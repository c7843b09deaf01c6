/*
 * Answers questions about single code points and converts them to and from UTF-8 and UTF-16. Case,
 * base letter and class come from one Western table, indexed by the character or by its
 * Windows-1252 look-alike; the script and sort functions combine fixed ranges with weight tables.
 * The ligature and kana functions work in pairs: with internal set, splitting a ligature or
 * replacing a long vowel mark yields codes from which the partner function can restore it.
 */
#include "Unicode/QLVUnicode.h"

#include "Unicode/CodePages.h"
#include "Unicode/QLVUnicodeTables.h"

namespace {

// Byte shown for a character outside code page 1252 when it has no look-alike.
constexpr uint8_t kDefaultWesternByte = 0x95;

constexpr uint32_t kLongVowelMark = 0x30FC;
constexpr uint32_t kHalfLongVowelMark = 0xFF70;
// Entries run a, i, u, e, o, the order of the indexes from vowel_index; the two code tables below
// must keep the same order.
constexpr uint32_t kVowelKana[5] = {0x3042, 0x3044, 0x3046, 0x3048, 0x304A};
// Internal codes of a full-width (resp. half-width) long vowel mark by vowel.
constexpr uint32_t kFullVowelCode[5] = {0x3095, 0x3096, 0x3097, 0x3098, 0x309F};
constexpr uint32_t kHalfVowelCode[5] = {16, 17, 18, 19, 20};

// Ligatures as (first, second, joined), plain and with internal codes.
struct SLigature {
  uint32_t first;
  uint32_t second;
  uint32_t joined;
};
// Each joined character occurs once per table, so a split has one answer. The search loops count
// five rows in both tables.
constexpr SLigature kLigatures[5] = {{'A', 'E', 0x00C6},
                                     {'O', 'E', 0x0152},
                                     {'a', 'e', 0x00E6},
                                     {'o', 'e', 0x0153},
                                     {'s', 's', 0x00DF}};
constexpr SLigature kInternalLigatures[5] = {
    {3, 'E', 0x00C6}, {1, 'E', 0x0152}, {4, 'e', 0x00E6}, {2, 'e', 0x0153}, {5, 's', 0x00DF}};

constexpr bool in(uint32_t c, uint32_t first, uint32_t last) {
  return c >= first && c <= last;
}

// Row of the Western table for a character: itself up to U+00FF, else its
// Windows-1252 look-alike.
const SWesternRow& western_row(uint32_t c) {
  const uint32_t b = c <= 0xFF ? c : f_u2w_approx(c, kDefaultWesternByte);
  // The mask keeps the index within 256 rows whatever the look-alike function returns.
  return kgWestern[b & 0xFF];
}

// The Unicode character a row stands for (0x80-0x9F decoded).
uint32_t row_character(uint32_t b) {
  // The case columns hold Unicode characters, so is_lower and is_upper must decode the byte before
  // comparing: row 0x8A stands for U+0160.
  return in(b, 0x80, 0x9F) ? kgWin1252ToUni[b - 0x80] : b;
}

// Index 0-4 of a kana's vowel, or -1.
int vowel_index(uint32_t c) {
  uint8_t v = 0;
  if (in(c, 0x3041, 0x30FA))
    v = kgKanaVowelFull[c - 0x3041];
  else if (in(c, 0xFF66, 0xFF9D))
    v = kgKanaVowelHalf[c - 0xFF66];
  // The tables store the vowel as 1 to 5 and use 0 for none, which becomes -1 here.
  return static_cast<int>(v) - 1;
}

uint16_t hangul_weight(uint32_t c) {
  if (in(c, 0xAC00, 0xD7A3)) {
    const uint32_t index = c - 0xAC00;
    // Each leading consonant has 588 syllables (21 vowels times 28 endings). U+B099 has index
    // 1177, so it weighs the base of consonant 2 plus 1.
    return static_cast<uint16_t>(kgSortSyllableBase[index / 588] + index % 588);
  }
  if (in(c, 0x1100, 0x11F9)) return kgSortJamo[c - 0x1100];
  if (in(c, 0x3131, 0x318E)) return kgSortJamoCompat[c - 0x3131];
  return 0;
}

}  // namespace

// ---- UTF-8 and UTF-16 ---------------------------------------------------

uint32_t QLVUnicode::sizeof_utf8_character(uint8_t lead) {
  if (lead < 0xC0 || lead == 0xFF) return 1;
  if (lead < 0xE0) return 2;
  if (lead < 0xF0) return 3;
  if (lead < 0xF8) return 4;
  if (lead < 0xFC) return 5;
  if (lead < 0xFE) return 6;
  return 7;
}

uint32_t QLVUnicode::sizeof_utf16_character(uint16_t unit) {
  return in(unit, 0xD800, 0xDBFF) ? 2 : 1;
}

// Sequence layout (x: payload bits of the lead byte; each following byte
// adds its low 6 bits):
//   0xxxxxxx                       1 byte, 7 bits
//   110xxxxx 10xxxxxx              2 bytes, 11 bits
//   1110xxxx + 2                   3 bytes, 16 bits
//   11110xxx + 3                   4 bytes, 21 bits
//   111110xx + 4                   5 bytes, 26 bits
//   1111110x + 5                   6 bytes, 31 bits
std::size_t QLVUnicode::read_char_utf8(const uint8_t* bytes, std::size_t n, uint32_t& code_point) {
  // Cleared first, so that each early return below leaves 0 rather than an old value.
  code_point = 0;
  if (n == 0 || bytes == nullptr) return 0;
  if (in(bytes[0], 0x80, 0xBF)) {
    std::size_t k = 1;
    while (k < n && in(bytes[k], 0x80, 0xBF)) ++k;
    return k;
  }
  const uint8_t lead = bytes[0];
  if (lead < 0x80) {
    code_point = lead;
    return 1;
  }
  // Must come before the length lookup, which would announce 7 bytes for 0xFE, more than a 32-bit
  // value can hold.
  if (lead >= 0xFE) return 1;
  const std::size_t length = sizeof_utf8_character(lead);
  if (n < length) return n;
  // The shift strips the length marker: for E2 82 AC the mask is 0x0F, leaving 2, and the next
  // bytes make it 0x82, then 0x20AC.
  uint32_t value = lead & (0x7Fu >> length);
  for (std::size_t i = 1; i < length; ++i) value = (value << 6) | (bytes[i] & 0x3Fu);
  code_point = value;
  return length;
}

std::size_t QLVUnicode::read_char_utf8(const char* bytes, std::size_t n, uint32_t& code_point) {
  return read_char_utf8(reinterpret_cast<const uint8_t*>(bytes), n, code_point);
}

uint32_t QLVUnicode::size_char_utf8(uint32_t v) {
  if (v <= 0x7F) return 1;
  if (v <= 0x7FF) return 2;
  if (v <= 0xFFFF) return 3;
  if (v <= 0x1FFFFF) return 4;
  if (v <= 0x3FFFFFF) return 5;
  return 6;
}

uint32_t QLVUnicode::size_char_utf16(uint32_t v) {
  return v < 0x10000 ? 1 : 2;
}

uint32_t QLVUnicode::write_char_utf8(uint32_t v, uint8_t* out) {
  static constexpr uint8_t kLead[7] = {0, 0x00, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC};
  // With bit 31 gone, 31 bits remain, exactly what six bytes carry.
  v &= 0x7FFFFFFF;
  const uint32_t length = size_char_utf8(v);
  // Fills from the last byte back, so what remains of v fits beside the lead marker: U+00E9 writes
  // A9 first, then C3.
  for (uint32_t i = length - 1; i > 0; --i) {
    out[i] = static_cast<uint8_t>(0x80 | (v & 0x3F));
    v >>= 6;
  }
  out[0] = static_cast<uint8_t>(kLead[length] | v);
  return length;
}

uint32_t QLVUnicode::write_char_utf8(uint32_t v, char* out) {
  return write_char_utf8(v, reinterpret_cast<uint8_t*>(out));
}

uint32_t QLVUnicode::utf8_cut_length(const char* text, uint32_t length, uint32_t max) {
  if (length <= max) return length;
  auto continuation = [&](uint32_t i) {
    return (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80;
  };
  uint32_t n = max;
  // The byte at n is the first one dropped; if it continues a sequence, the cut moves back to that
  // sequence's lead. For 61 C3 A9 and max 2, n goes from 2 to 1. Three steps suffice for a
  // four-byte sequence; if a continuation byte is still there, the cut stays at max.
  for (int back = 0; back < 3 && n > 0 && continuation(n); ++back) --n;
  return continuation(n) ? max : n;
}

uint32_t QLVUnicode::write_char_utf16(uint32_t v, uint16_t* out) {
  if (v < 0x10000) {
    out[0] = static_cast<uint16_t>(v);
    return 1;
  }
  // U+1F600 gives 0xF600 after the subtraction, hence D83D and DE00. The low unit can use v
  // itself, because 0x10000 has no bits among the lowest ten.
  out[0] = static_cast<uint16_t>(0xD800 + (((v - 0x10000) >> 10) & 0x3FF));
  out[1] = static_cast<uint16_t>(0xDC00 + (v & 0x3FF));
  return 2;
}

// ---- Western character table --------------------------------------------

uint32_t QLVUnicode::get_generic_class(uint32_t c) {
  // One flags byte packs both classes: 0x0A means generic class 1 in the upper five bits and
  // hyphenation class 2 in the lower three.
  return (western_row(c).flags >> 3) & 0x1F;
}

uint32_t QLVUnicode::get_hyphenation_class(uint32_t c) {
  return western_row(c).flags & 7;
}

uint32_t QLVUnicode::root(uint32_t c) {
  return c == 0 ? 0 : western_row(c).root;
}

bool QLVUnicode::is_lower(uint32_t c) {
  const uint32_t b = c <= 0xFF ? c : f_u2w_approx(c, kDefaultWesternByte);
  return kgWestern[b].lower == row_character(b);
}

bool QLVUnicode::is_upper(uint32_t c) {
  const uint32_t b = c <= 0xFF ? c : f_u2w_approx(c, kDefaultWesternByte);
  return kgWestern[b].upper == row_character(b);
}

uint32_t QLVUnicode::lower_case(uint32_t c) {
  uint32_t b = c;
  // No default byte is used here, unlike in western_row: a character without a look-alike keeps
  // its identity instead of taking the case of row 0x95.
  if (!f_u2w_approx_no_default(b) || b > 0xFF) return c;
  return kgWestern[b].lower;
}

uint32_t QLVUnicode::upper_case(uint32_t c) {
  uint32_t b = c;
  if (!f_u2w_approx_no_default(b) || b > 0xFF) return c;
  return kgWestern[b].upper;
}

uint32_t QLVUnicode::fold(uint32_t c) {
  // The accent goes first and the case second: "Ç" becomes "C", then "c".
  return lower_case(western_row(c).root);
}

// ---- Script and blank tests ---------------------------------------------

bool QLVUnicode::is_ideograph(uint32_t c) {
  return in(c, 0x2E80, 0x2FDF) || in(c, 0x3400, 0x9FAF) || in(c, 0xF900, 0xFAFF);
}

bool QLVUnicode::is_ideographic(uint32_t c) {
  return is_ideograph(c) || in(c, 0x1100, 0x11FF) || in(c, 0x3000, 0x32FF) ||
         in(c, 0xAC00, 0xD7AF) || in(c, 0xFF00, 0xFFEE);
}

bool QLVUnicode::is_combining(uint32_t c) {
  return in(c, 0x0300, 0x036F) || in(c, 0x20D0, 0x20FF) || in(c, 0xFE20, 0xFE2F);
}

bool QLVUnicode::is_blank(uint32_t c) {
  return c == 10 || c == 13 || c == 32 || c == 0x3000;
}

bool QLVUnicode::is_latin(uint32_t c) {
  if (!(c < 0x300 || in(c, 0xFF00, 0xFF5F))) return false;
  // The range test above is needed because sortorder also weighs kana and Hangul. The full-width
  // table serves both tests: Latin ends at U+FF5F, kana starts at U+FF60.
  const uint16_t w = sortorder(c);
  return w != 0 && w != 0x20;
}

bool QLVUnicode::is_kana(uint32_t c) {
  if (!(in(c, 0x3000, 0x30FF) || in(c, 0xFF60, 0xFF9F))) return false;
  const uint16_t w = sortorder(c);
  return w != 0 && w != 0x20;
}

// ---- Sort order ---------------------------------------------------------

bool QLVUnicode::is_ordered(uint32_t c) {
  return c <= 0x02FF || in(c, 0x1100, 0x11F9) || in(c, 0x2000, 0x206F) || in(c, 0x2190, 0x23FF) ||
         in(c, 0x2500, 0x27FF) || in(c, 0x2900, 0x2BFF) || in(c, 0x3000, 0x30FF) ||
         in(c, 0x3131, 0x318E) || in(c, 0xAC00, 0xD7A3) || in(c, 0xFF00, 0xFF9F);
}

uint16_t QLVUnicode::sortorder(uint32_t c) {
  if (c <= 0x02FF) return kgSortLatin[c];
  if (in(c, 0x3000, 0x30FF)) return kgSortKana[c - 0x3000];
  if (in(c, 0xFF00, 0xFF9F)) return kgSortFullwidth[c - 0xFF00];
  // Gives 0 for whatever is not Hangul, so an arrow such as U+2190 is ordered yet has no weight.
  return hangul_weight(c);
}

// ---- Ligatures and kana -------------------------------------------------

int QLVUnicode::ligature(uint32_t first, uint32_t second, uint32_t& out, bool internal) {
  // With internal set, a plain "A" before "E" matches no row and is copied, so letters typed
  // separately are not joined into Æ.
  const SLigature* table = internal ? kInternalLigatures : kLigatures;
  bool starts_pair = false;
  for (int i = 0; i < 5; ++i) {
    if (table[i].first != first) continue;
    starts_pair = true;
    if (table[i].second == second) {
      out = table[i].joined;
      return 2;
    }
  }
  if (starts_pair) return 0;
  out = first;
  return 1;
}

int QLVUnicode::unligature(uint32_t c, uint32_t out[2], bool internal) {
  const SLigature* table = internal ? kInternalLigatures : kLigatures;
  for (int i = 0; i < 5; ++i) {
    if (table[i].joined == c) {
      out[0] = table[i].first;
      out[1] = table[i].second;
      return 2;
    }
  }
  out[0] = c;
  return 1;
}

uint32_t QLVUnicode::kana_vowel(uint32_t c) {
  const int v = vowel_index(c);
  return v < 0 ? 0 : kVowelKana[v];
}

uint32_t QLVUnicode::kana_from_long_vowel_mark(uint32_t c, uint32_t previous, bool internal) {
  if (c != kLongVowelMark && c != kHalfLongVowelMark) return c;
  // U+30FC has no vowel itself, so a mark that follows another full-width mark comes back
  // unchanged.
  const int v = vowel_index(previous);
  if (v < 0) return c;
  if (!internal) return kVowelKana[v];
  // A mark after a small vowel kana is kept: it lengthens nothing of its own.
  if (previous == 0x3041 || previous == 0x3043 || previous == 0x3045 || previous == 0x3047 ||
      previous == 0x3049)
    return c;
  // The code keeps the width as well as the vowel: after U+30AB, the full-width mark becomes
  // U+3095 and the half-width one 16.
  return c == kLongVowelMark ? kFullVowelCode[v] : kHalfVowelCode[v];
}

uint32_t QLVUnicode::kana_to_long_vowel_mark(uint32_t c, bool internal) {
  if (!internal) return c;
  if (in(c, 16, 20)) return kHalfLongVowelMark;
  // U+309F is tested apart because the characters between U+3098 and it are not internal codes and
  // must pass through.
  if (in(c, 0x3095, 0x3098) || c == 0x309F) return kLongVowelMark;
  return c;
}
