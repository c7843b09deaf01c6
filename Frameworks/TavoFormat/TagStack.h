// TagStack: coded attribute values of version-7 book markup.
//
// Attribute values are stored pre-parsed: get_encoded_attr_value turns an
// attribute's text into one 32-bit number once, when a tag is read.
//
// Coded values. A plain number is stored as is. A length or offset may
// carry flags, with its magnitude in the low 28 bits:
//   0x20000000 percentage
//   0x10000000 multiple of the em unit
//   0x40000000 relative (a signed change of an inherited value)
//   0x80000000 negative, or the sign of a relative change
// A colour is red + green * 256 + blue * 65536.
//
// Failure: a text that does not code gives false and no value; numbers
// beyond 32 bits (28 for the flagged forms) do not code instead of
// wrapping.
// Thread safety: the coding functions keep no state.
#pragma once

#include <cstdint>

#include "Foundation/StrDescriptor.h"

class TagStack {
 public:
  static constexpr uint32_t kFlagPercent = 0x20000000u;
  static constexpr uint32_t kFlagEm = 0x10000000u;
  static constexpr uint32_t kFlagRelative = 0x40000000u;
  static constexpr uint32_t kFlagNegative = 0x80000000u;
  static constexpr uint32_t kMagnitudeMask = 0x0FFFFFFFu;
  // filepos made of nothing or only "X" characters.
  static constexpr uint32_t kNoFilepos = 0xFFFFFFFFu;

  // Codes the text of attribute code (blanks around it ignored, keywords
  // matched without regard to ASCII case). False when the text does not
  // code or the attribute is not a coded one.
  static bool get_encoded_attr_value(uint32_t code, const StrDescriptor& text, uint32_t& value);
};

// The colour of the basic colour keyword index (0-15, keyword order black,
// silver, gray, white, maroon, red, purple, fuchsia, green, lime, olive,
// yellow, navy, blue, teal, aqua); black for any other index.
uint32_t f_get_basic_html_color(uint32_t index);
// Index of the first basic colour equal to color, or -1.
int32_t f_match_html_color(uint32_t color);
// Value of a hexadecimal digit, or -1.
int32_t f_char_to_hex(unsigned char c);
// Decimal digits only (at least one), at most 32 bits.
bool f_str_to_number(const unsigned char* bytes, uint32_t length, uint32_t& value);
// Narrows [bytes, bytes + length) past leading and/or trailing TAB, LF, CR
// and space.
void f_strip_blanks(const unsigned char*& bytes, uint32_t& length, bool leading, bool trailing);
