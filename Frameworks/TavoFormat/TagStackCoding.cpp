// Coding of attribute values (TagStack::get_encoded_attr_value) and its
// colour and number helpers.
#include <cstring>

#include "Foundation/Language.h"
#include "Foundation/TernaryTree.h"
#include "TavoFormat/HTMLTagInfo.h"
#include "TavoFormat/TagStack.h"

namespace {

// The basic colours in keyword order.
constexpr uint32_t kBasicColors[16] = {
    0x000000, 0xC0C0C0, 0x808080, 0xFFFFFF, 0x000080, 0x0000FF, 0x800080, 0xFF00FF,
    0x008000, 0x00FF00, 0x008080, 0x00FFFF, 0x800000, 0xFF0000, 0x808000, 0xFFFF00,
};

// Only these four ASCII characters count as blanks. A form feed or a no-break space stays part of
// the value and makes the number coders fail.
bool is_blank(unsigned char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool keyword_of(const unsigned char* bytes, uint32_t n, EHTMLAttrKeyword& keyword) {
  return n > 0 && f_find_html_keyword(bytes, n, keyword);
}

// The suffix has to be given in lower case, since only the bytes of the value are folded: "12PT"
// ends with "pt". The length test comes first because n - k would wrap for a value shorter than
// the suffix.
bool ends_with(const unsigned char* bytes, uint32_t n, const char* suffix) {
  const uint32_t k = static_cast<uint32_t>(std::strlen(suffix));
  if (n < k) return false;
  for (uint32_t i = 0; i < k; ++i) {
    unsigned char c = bytes[n - k + i];
    if (c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c + 32);
    if (c != static_cast<unsigned char>(suffix[i])) return false;
  }
  return true;
}

// "+" or "-" followed by digits, or digits alone; the magnitude in
// magnitude, the sign in sign (0 none, '+' or '-').
bool signed_number(const unsigned char* bytes, uint32_t n, uint32_t& magnitude, char& sign) {
  sign = 0;
  if (n > 0 && (bytes[0] == '+' || bytes[0] == '-')) {
    sign = static_cast<char>(bytes[0]);
    ++bytes;
    --n;
  }
  // A lone sign leaves no digits here and fails, as does a second sign: "+" and "+-5" both give
  // false.
  return f_str_to_number(bytes, n, magnitude);
}

// Codes a colour with red in the lowest byte, then green, then blue, the layout kBasicColors uses
// too. A value that is no hex colour gets a second chance as a colour keyword.
bool code_color(const unsigned char* bytes, uint32_t n, uint32_t& value) {
  if (n == 4 || n == 7) {
    if (bytes[0] == '#') {
      int32_t digits[6];
      bool hex = true;
      // The first bad digit ends the conversions through the short circuit and leaves the later
      // digits unset. They are read only while hex is true.
      for (uint32_t i = 1; i < n; ++i) hex = hex && (digits[i - 1] = f_char_to_hex(bytes[i])) >= 0;
      if (hex && n == 4) {
        // Multiplying by 17 doubles a hex digit, as F becomes 15 * 17 = 255. "#F80" gives 255, 136
        // and 0, coded as 0x0088FF.
        value = static_cast<uint32_t>(digits[0] * 17) | static_cast<uint32_t>(digits[1] * 17) << 8 |
                static_cast<uint32_t>(digits[2] * 17) << 16;
        return true;
      }
      if (hex) {
        value = static_cast<uint32_t>(digits[0] * 16 + digits[1]) |
                static_cast<uint32_t>(digits[2] * 16 + digits[3]) << 8 |
                static_cast<uint32_t>(digits[4] * 16 + digits[5]) << 16;
        return true;
      }
    }
  }
  EHTMLAttrKeyword keyword = HTML_KW_NONE;
  // The range test and the subtraction below rely on the colour keywords being consecutive in the
  // enum, from black to aqua, in the order of kBasicColors.
  if (!keyword_of(bytes, n, keyword) || keyword < HTML_KW_BLACK || keyword > HTML_KW_AQUA)
    return false;
  value = f_get_basic_html_color(keyword - HTML_KW_BLACK);
  return true;
}

bool code_length(const unsigned char* bytes, uint32_t n, uint32_t& value) {
  uint32_t unit = 0;
  if (n > 0 && bytes[n - 1] == '%') {
    unit = TagStack::kFlagPercent;
    --n;
  } else if (ends_with(bytes, n, "pt") || ends_with(bytes, n, "px")) {
    // Points and pixels set no flag, so "12pt", "12px" and "12" all code as 12.
    n -= 2;
  } else if (ends_with(bytes, n, "em")) {
    unit = TagStack::kFlagEm;
    n -= 2;
  }
  // Allows blanks between number and unit, as in "50 %". A unit alone leaves nothing and fails in
  // signed_number.
  f_strip_blanks(bytes, n, false, true);
  uint32_t magnitude = 0;
  char sign = 0;
  if (!signed_number(bytes, n, magnitude, sign)) return false;
  // The flags live above bit 27: a larger magnitude would read as one.
  if (magnitude > TagStack::kMagnitudeMask) return false;
  // A length keeps its sign as a flag beside the plain magnitude, not in two's complement: "-5%"
  // is 5 with the negative and percent flags. A plus sign leaves no trace.
  value = (sign == '-' ? magnitude | TagStack::kFlagNegative : magnitude) | unit;
  return true;
}

bool code_filepos(const unsigned char* bytes, uint32_t n, uint32_t& value) {
  // Starts true, so an empty value also counts as having no file position, just as a run of X
  // does.
  bool only_x = true;
  for (uint32_t i = 0; i < n; ++i) only_x = only_x && (bytes[i] == 'X' || bytes[i] == 'x');
  if (only_x) {
    value = TagStack::kNoFilepos;
    return true;
  }
  uint32_t magnitude = 0;
  char sign = 0;
  if (!signed_number(bytes, n, magnitude, sign)) return false;
  // The flag is set for both signs and so marks a signed offset here, not a negative one. Unlike
  // in code_length, a minus puts the two's complement into the value.
  if (sign == 0)
    value = magnitude;
  else if (sign == '+')
    value = magnitude | TagStack::kFlagNegative;
  else
    value = (0u - magnitude) | TagStack::kFlagNegative;
  return true;
}

bool code_relative_number(const unsigned char* bytes, uint32_t n, uint32_t& value) {
  uint32_t magnitude = 0;
  char sign = 0;
  if (!signed_number(bytes, n, magnitude, sign)) return false;
  if (sign == 0) {
    value = magnitude;
    return true;
  }
  // Only signed numbers are held to the magnitude mask, because they share the word with the
  // flags.
  if (magnitude > TagStack::kMagnitudeMask) return false;
  const uint32_t number = sign == '-' ? 0u - magnitude : magnitude;
  // The two's complement is cut to the magnitude bits and the negative bit, which leaves room for
  // the relative flag. "+3" is 3 with that flag, while "3" is plain 3.
  value = (number & (TagStack::kMagnitudeMask | TagStack::kFlagNegative)) | TagStack::kFlagRelative;
  return true;
}

// A keyword mapped through a table of (keyword, value) pairs.
struct SKeywordValue {
  EHTMLAttrKeyword keyword;
  uint32_t value;
};

// Fails both for an unknown keyword and for a known one that the table lacks, so each attribute
// accepts just its own words. value is left untouched on failure.
template <size_t N>
bool code_keyword(const unsigned char* bytes, uint32_t n, const SKeywordValue (&table)[N],
                  uint32_t& value) {
  EHTMLAttrKeyword keyword = HTML_KW_NONE;
  if (!keyword_of(bytes, n, keyword)) return false;
  for (const SKeywordValue& entry : table) {
    if (entry.keyword == keyword) {
      value = entry.value;
      return true;
    }
  }
  return false;
}

constexpr SKeywordValue kAlign[] = {{HTML_KW_LEFT, 1},
                                    {HTML_KW_RIGHT, 2},
                                    {HTML_KW_CENTER, 3},
                                    {HTML_KW_JUSTIFY, 4},
                                    {HTML_KW_POETRY, 5}};
constexpr SKeywordValue kEncoding[] = {
    {HTML_KW_XML, 0}, {HTML_KW_X_WWW_FORM_URLENCODED, 1}, {HTML_KW_MULTIPART_FORM_DATA, 2}};
constexpr SKeywordValue kValign[] = {
    {HTML_KW_TOP, 0},     {HTML_KW_MIDDLE, 1},    {HTML_KW_BOTTOM, 2},    {HTML_KW_BASELINE, 3},
    {HTML_KW_TEXTTOP, 4}, {HTML_KW_ABSMIDDLE, 9}, {HTML_KW_ABSBOTTOM, 10}};
constexpr SKeywordValue kPageRole[] = {{HTML_KW_TOP, 0}, {HTML_KW_BOTTOM, 2}};
// All shapes share the value 0, so the table serves only to tell accepted words from others.
constexpr SKeywordValue kShape[] = {
    {HTML_KW_CIRCLE, 0}, {HTML_KW_RECT, 0}, {HTML_KW_POLY, 0}, {HTML_KW_DEFAULT, 0}};
constexpr SKeywordValue kMethod[] = {{HTML_KW_GET, 1}, {HTML_KW_POST, 0}};
constexpr SKeywordValue kYes[] = {{HTML_KW_YES, 1}};

// Does not fail: an empty value, or one of 32 bytes or more, codes as 0.
bool code_language(const unsigned char* bytes, uint32_t n, uint32_t& value) {
  char lower[32];
  value = 0;
  if (n == 0 || n >= sizeof lower) return true;
  for (uint32_t i = 0; i < n; ++i)
    lower[i] = static_cast<char>(bytes[i] >= 'A' && bytes[i] <= 'Z' ? bytes[i] + 32 : bytes[i]);
  // The buffer carries no terminating zero, so the length has to go along.
  value = f_find_lid(lower, n);
  return true;
}

}  // namespace

uint32_t f_get_basic_html_color(uint32_t index) {
  return index < 16 ? kBasicColors[index] : 0;
}

// Reverse of f_get_basic_html_color. The colour must have red in its lowest byte, and one outside
// the table gives -1.
int32_t f_match_html_color(uint32_t color) {
  for (int32_t i = 0; i < 16; ++i)
    if (kBasicColors[i] == color) return i;
  return -1;
}

int32_t f_char_to_hex(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Takes digits alone, so callers strip blanks and signs first. value is written only on success.
bool f_str_to_number(const unsigned char* bytes, uint32_t length, uint32_t& value) {
  if (length == 0) return false;
  uint64_t number = 0;
  for (uint32_t i = 0; i < length; ++i) {
    if (bytes[i] < '0' || bytes[i] > '9') return false;
    number = number * 10 + (bytes[i] - '0');
    // Tested after each digit, which keeps the 64-bit sum from overflowing however long the input
    // is. 4294967295 passes and 4294967296 fails.
    if (number > 0xFFFFFFFFu) return false;
  }
  value = static_cast<uint32_t>(number);
  return true;
}

// Narrows the caller's pointer and length without touching the bytes. Blank input ends with length
// 0.
void f_strip_blanks(const unsigned char*& bytes, uint32_t& length, bool leading, bool trailing) {
  while (leading && length > 0 && is_blank(bytes[0])) {
    ++bytes;
    --length;
  }
  while (trailing && length > 0 && is_blank(bytes[length - 1])) --length;
}

bool TagStack::get_encoded_attr_value(uint32_t code, const StrDescriptor& text, uint32_t& value) {
  const unsigned char* bytes = text.get_data();
  uint32_t n = text.get_length();
  f_strip_blanks(bytes, n, true, true);
  switch (code) {
    case HT_SPAN:
    case HT_RECINDEX:
    case HT_BORDER:
    case HT_CELLSPACING:
    case HT_CELLPADDING:
    case HT_COLSPAN:
    case HT_ROWSPAN:
    case HT_MAXLENGTH:
    case HT_HSPACE:
    case HT_VSPACE:
    case HT_LORECINDEX:
    case HT_HIRECINDEX:
    case HT_DESCENT:
    case HT_MEDIARECINDEX:
      return f_str_to_number(bytes, n, value);
    case HT_ALIGN:
      return code_keyword(bytes, n, kAlign, value);
    case HT_CHECKED:
    case HT_DISABLED:
    case HT_READONLY:
    case HT_MULTIPLE:
    case HT_SELECTED:
    case HT_INLINE:
    case HT_QLV_NU:
      // The presence of these attributes is what counts: their text is ignored, even when it is
      // empty.
      value = 1;
      return true;
    case HT_COLOR:
    case HT_BGCOLOR:
    case HT_BORDERCOLOR:
      return code_color(bytes, n, value);
    case HT_WIDTH:
    case HT_HEIGHT:
    case HT_TOPMARGIN:
    case HT_LEFTMARGIN:
    case HT_RIGHTMARGIN:
    case HT_BOTTOMMARGIN:
      return code_length(bytes, n, value);
    case HT_FILEPOS:
      return code_filepos(bytes, n, value);
    case HT_ENCODING:
    case HT_ENCTYPE:
      return code_keyword(bytes, n, kEncoding, value);
    case HT_VALIGN:
      return code_keyword(bytes, n, kValign, value);
    case HT_QLV_PAGE_ROLE:
      return code_keyword(bytes, n, kPageRole, value);
    case HT_LANG:
      return code_language(bytes, n, value);
    case HT_SHAPE:
      return code_keyword(bytes, n, kShape, value);
    case HT_METHOD:
      return code_keyword(bytes, n, kMethod, value);
    case HT_ACCESSKEY:
      // Counts bytes after stripping, so a blank or a character of several UTF-8 bytes is refused.
      if (n != 1) return false;
      value = bytes[0];
      return true;
    case HT_SIZE:
    case HT_TABINDEX:
      return code_relative_number(bytes, n, value);
    case HT_QLV_AUTO_SUBMIT:
    case HT_QLV_PERSISTENT:
      // Any word but "yes" gives false, not a coded 0.
      return code_keyword(bytes, n, kYes, value);
    case HT_INPUT_RESTRICT: {
      EHTMLAttrKeyword keyword = HTML_KW_NONE;
      if (!keyword_of(bytes, n, keyword)) return false;
      // The enum number itself is the coded value, so renumbering the keywords would change it.
      value = keyword;
      return true;
    }
    default:
      return false;
  }
}
