// The computed style record: its property handlers and the conversions of
// CSS values into the forms the version-7 markup uses.
#include "converter/css/CSSTagStyle.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "converter/css/CssStrings.h"

using css_internal::equals_nocase;
using css_internal::find_nocase;
using css_internal::trim_blanks;
using css_internal::utf8;

namespace {

// Value of a keyword in a list (ASCII case ignored), or -1.
int32_t keyword(std::string_view value, std::initializer_list<const char*> words) {
  // The position in the list is the result, and many handlers store it directly: reordering the
  // words of a list changes what the stored numbers mean.
  int32_t n = 0;
  for (const char* w : words) {
    if (equals_nocase(value, w)) return n;
    ++n;
  }
  return -1;
}

// The folded property against a lower-case name.
template <size_t N>
bool is(const std::string& property, const char (&name)[N]) {
  // N counts the literal's terminating zero, hence N - 1. The sizes are compared first, so "font"
  // does not match "font-size" and no byte past the property is read.
  return property.size() == N - 1 &&
         std::char_traits<char>::compare(property.data(), name, N - 1) == 0;
}

String copy_of(const String& value) {
  String out(value);
  out.select_all();
  return out;
}

// "-" for a negative number, then its absolute value plus 0.5, cut to an
// integer.
std::string rounded(double number) {
  // Clamped before the cast below, because converting a double that int64_t cannot hold is
  // undefined.
  if (number > INT32_MAX) number = INT32_MAX;
  if (number < INT32_MIN) number = INT32_MIN;
  const double magnitude = std::fabs(number) + 0.5;
  // The sign is split off first, so halves round away from zero: 2.5 gives "3" and -2.5 gives
  // "-3".
  const int64_t whole = static_cast<int64_t>(magnitude);
  return (number < 0 ? "-" : "") + std::to_string(whole);
}

bool is_blank_byte(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

}  // namespace

// number and unit are written only on success; after false both still hold what the caller put
// there.
bool f_css_parse_length(const String& value, float& number, CssUnit& unit) {
  const std::string text = utf8(value);
  if (text.empty()) return false;
  // The number as the C library reads "%f": leading blanks, a sign,
  // digits, a fraction, an exponent.
  const char* begin = text.c_str();
  char* end = nullptr;
  errno = 0;
  double read = std::strtod(begin, &end);
  // NaN has to be refused here: each comparison with it is false, so the clamps below would let it
  // through. Infinity passes and is clamped.
  if (end == begin || std::isnan(read)) return false;
  // Beyond the range of a 32-bit integer: clamped, so that rounding later
  // stays defined.
  if (read > INT32_MAX) read = INT32_MAX;
  if (read < INT32_MIN) read = INT32_MIN;
  // The unit: the run of non-blank characters after blanks.
  const char* p = end;
  while (*p != 0 && is_blank_byte(*p)) ++p;
  const char* word_end = p;
  while (*word_end != 0 && !is_blank_byte(*word_end)) ++word_end;
  // Only the first word after the number is looked at: "12px solid" reads as 12 pixels and the
  // rest is ignored.
  const std::string_view word(p, static_cast<size_t>(word_end - p));
  double n = read;
  if (word.empty()) {
    unit = CssUnit::kNone;
  } else if (equals_nocase(word, "px")) {
    unit = CssUnit::kPixels;
  } else if (equals_nocase(word, "pt")) {
    unit = CssUnit::kPixels;
    // Absolute units all become pixels at 96 to the inch: 12pt gives 16, 1pc gives 16 and 2.54cm
    // gives 96.
    n = read * 4.0 / 3.0;
  } else if (equals_nocase(word, "pc")) {
    unit = CssUnit::kPixels;
    n = read * 16.0;
  } else if (equals_nocase(word, "in")) {
    unit = CssUnit::kPixels;
    n = read * 96.0;
  } else if (equals_nocase(word, "cm")) {
    unit = CssUnit::kPixels;
    n = read * 96.0 / 2.54;
  } else if (equals_nocase(word, "mm")) {
    unit = CssUnit::kPixels;
    n = read * 96.0 / 25.4;
  } else if (equals_nocase(word, "em") || equals_nocase(word, "m")) {
    unit = CssUnit::kEm;
  } else if (equals_nocase(word, "ex") || equals_nocase(word, "x")) {
    unit = CssUnit::kEm;
    // An ex counts as half an em, so 3ex gives 1.5 with unit kEm.
    n = read * 0.5;
  } else if (equals_nocase(word, "rem")) {
    unit = CssUnit::kRem;
  } else if (word == "%") {
    // The number stays as written, 50 for "50%"; dividing by 100 is left to the caller.
    unit = CssUnit::kPercent;
  } else {
    return false;
  }
  // The unit's factor can carry a clamped number out of range again, as when 2147483647 inches are
  // multiplied by 96.
  if (n > INT32_MAX) n = INT32_MAX;
  if (n < INT32_MIN) n = INT32_MIN;
  number = static_cast<float>(n);
  return true;
}

// out is emptied before value is read, so the two must not be the same String. After false, out is
// empty and no longer has its former text. A true result does not promise text either: a relative
// font size close to 1 gives none.
bool f_css_to_html_value(const String& value, String& out, CssValueKind kind) {
  out.empty();
  out.reset();
  out.set_encoding(String::ENC_UTF8);
  const std::string text(trim_blanks(utf8(value)));
  std::string result;
  auto give = [&out](const std::string& s) {
    out = css_internal::from_utf8(s);
    return true;
  };
  if (kind == CssValueKind::kFontSize) {
    // The index found here picks the entry of kSizes, so the two lists must stay in step: "medium"
    // is index 3 and gives "4".
    const int32_t k = keyword(text, {"xx-large", "x-large", "large", "medium", "small", "x-small",
                                     "xx-small", "larger", "smaller"});
    static const char* const kSizes[] = {"7", "6", "5", "4", "3", "2", "1", "+1", "-1"};
    if (k >= 0) return give(kSizes[k]);
  }
  // Border widths come down to "1" or "0", so the three named widths all give "1".
  if (kind == CssValueKind::kBorderWidth && keyword(text, {"thin", "medium", "thick"}) >= 0)
    return give("1");
  float number = 0;
  CssUnit unit = CssUnit::kNone;
  if (!f_css_parse_length(css_internal::from_utf8(text), number, unit)) return false;
  double n = number;
  // A float cannot hold every 32-bit integer: clamped again after it.
  if (n > INT32_MAX) n = INT32_MAX;
  if (n < INT32_MIN) n = INT32_MIN;
  if (unit == CssUnit::kNone) {
    // A line height without a unit is a multiple of the font size, so 1.2 becomes 120 percent. For
    // the other kinds a bare number means pixels.
    if (kind == CssValueKind::kLineHeight) {
      unit = CssUnit::kPercent;
      n *= 100.0;
    } else {
      unit = CssUnit::kPixels;
    }
  }
  switch (kind) {
    case CssValueKind::kLength:
    case CssValueKind::kLineHeight:
      // An em is the same multiple for a line height, so 1.5em leaves as "150%" and the "em" form
      // below is reached by kLength alone.
      if (kind == CssValueKind::kLineHeight && unit == CssUnit::kEm) {
        unit = CssUnit::kPercent;
        n *= 100.0;
      }
      // The fraction is rounded away in each form; pixels carry no suffix: 12pt gives "16" and
      // 33.6% gives "34%".
      if (unit == CssUnit::kEm) return give(rounded(n) + "em");
      if (unit == CssUnit::kPercent) return give(rounded(n) + "%");
      return give(rounded(n));
    case CssValueKind::kBorderWidth:
      if (unit == CssUnit::kPercent || unit == CssUnit::kRem) return false;
      // However thin, a positive width is a border: 0.2px gives "1". Zero and negative widths give
      // "0".
      return give(n > 0 ? "1" : "0");
    case CssValueKind::kFontSize:
      // Percentages join the em scale here, so that one set of limits serves both: 150% becomes
      // 1.5 and ends as "+2".
      if (unit == CssUnit::kPercent) {
        unit = CssUnit::kEm;
        n *= 0.01;
      }
      if (unit == CssUnit::kPixels) {
        // Absolute sizes map to the steps 1 to 7, and each limit belongs to the next step: 12pt is
        // 16 pixels and gives "3", while 17 pixels gives "4".
        return give(n < 11.5   ? "1"
                    : n < 14.5 ? "2"
                    : n < 17   ? "3"
                    : n < 21   ? "4"
                    : n < 28   ? "5"
                    : n < 40   ? "6"
                               : "7");
      }
      // The tests run from the outer limits inwards, and that order matters: 0.5 would also pass
      // the test for "-1" if it came first. 0.8em gives "-1", 1.2em gives "+1" and 2em gives "+3".
      if (n < 0.52) return give("-3");
      if (n < 0.67) return give("-2");
      if (n < 0.88) return give("-1");
      if (n > 1.93) return give("+3");
      if (n > 1.48) return give("+2");
      if (n > 1.14) return give("+1");
      // From 0.88 to 1.14 the size counts as unchanged. A rem refers to the root element's size,
      // not the parent's, so it is still written as "+0"; an em or percent size leaves out empty.
      if (unit == CssUnit::kRem) return give("+0");
      return true;
  }
  return false;
}

// A substring search, ASCII case ignored, so "Courier New" and a list such as "Arial, monospace"
// both count, wherever the name stands.
bool f_is_monospace_font(const String& family) {
  const std::string text = utf8(family);
  return find_nocase(text, "courier") != std::string::npos ||
         find_nocase(text, "monospace") != std::string::npos;
}

// The markup strings get their encoding here because apply and its handlers do not touch them.
CSSTagStyle::CSSTagStyle(int32_t encoding) {
  for (String* markup :
       {&markup_before_start, &markup_after_start, &markup_before_end, &markup_after_end})
    markup->set_encoding(encoding);
}

// Tries the handler groups in turn until one returns true. False means that no group knows the
// property, or that its keyword is not in the list, in which case the field keeps its earlier
// value. A length that cannot be read still returns true. Fields are overwritten, so declarations
// have to be applied in ascending precedence for the last one to win.
bool CSSTagStyle::apply(const CSSDeclaration& declaration) {
  // The property folded and the value trimmed once, in UTF-8, for every
  // handler.
  std::string property = utf8(declaration.property);
  // is() compares bytes exactly, so without this "Font-Size" would match no handler.
  for (char& c : property) c = css_internal::ascii_lower(c);
  const std::string text(trim_blanks(utf8(declaration.value)));
  // Handlers get both forms: value for fields that keep the declaration as written, text for
  // matching keywords.
  const String& value = declaration.value;
  return apply_font(property, value, text) || apply_colour(property, value, text) ||
         apply_text(property, value, text) || apply_box(property, value, text) ||
         apply_display(property, value, text);
}

bool CSSTagStyle::apply_font(const std::string& property, const String& value,
                             const std::string& text) {
  if (is(property, "font")) return true;
  if (is(property, "font-family")) {
    // Of a quoted value only the first name is kept, without its quotes: "'Times New Roman',
    // serif" gives Times New Roman. Without a closing quote everything after the opening one is
    // taken, which may be nothing.
    if (!text.empty() && (text[0] == '"' || text[0] == '\'')) {
      const size_t close = text.find(text[0], 1);
      font_family = css_internal::from_utf8(
          text.substr(1, close == std::string::npos ? std::string::npos : close - 1));
    } else {
      // An unquoted value is kept whole, with every family it lists.
      font_family = copy_of(value);
    }
    return true;
  }
  if (is(property, "font-style")) {
    const int32_t k = keyword(text, {"normal", "italic", "oblique"});
    if (k < 0) return false;
    // Italic and oblique share the value 1.
    font_style = k == 0 ? 0 : 1;
    return true;
  }
  if (is(property, "font-variant")) {
    const int32_t k = keyword(text, {"normal", "smallcaps"});
    if (k < 0) return false;
    font_variant = k;
    return true;
  }
  if (is(property, "font-weight")) {
    // Weights are reduced to 0 and 1, with the border between 400 and 500. The numbers are matched
    // as words, so 450 is in neither list and leaves font_weight as it was.
    if (keyword(text, {"normal", "lighter", "100", "200", "300", "400"}) >= 0) {
      font_weight = 0;
      return true;
    }
    if (keyword(text, {"bold", "bolder", "500", "600", "700", "800", "900"}) >= 0) {
      font_weight = 1;
      return true;
    }
    return false;
  }
  if (is(property, "font-size")) {
    // The result is not tested: a size that cannot be read counts as handled and leaves font_size
    // empty, so an earlier size does not survive it.
    f_css_to_html_value(value, font_size, CssValueKind::kFontSize);
    return true;
  }
  return false;
}

bool CSSTagStyle::apply_colour(const std::string& property, const String& value,
                               const std::string& text) {
  struct Stored {
    const char* name;
    String CSSTagStyle::*field;
  };
  static const Stored kStored[] = {
      {"color", &CSSTagStyle::color},
      {"background-color", &CSSTagStyle::background_color},
      {"background-image", &CSSTagStyle::background_image},
      {"nrvn-bg-image-abs-path", &CSSTagStyle::background_image_path},
      {"background-position", &CSSTagStyle::background_position},
      {"background-size", &CSSTagStyle::background_size},
  };
  for (const Stored& s : kStored) {
    // is() needs the length of a literal, and s.name is only a pointer, hence the other
    // comparison.
    if (equals_nocase(property, s.name)) {
      this->*s.field = copy_of(value);
      return true;
    }
  }
  if (is(property, "background-repeat")) {
    const int32_t k = keyword(text, {"repeat", "repeat-x", "repeat-y", "no-repeat"});
    if (k < 0) return false;
    background_repeat = k;
    return true;
  }
  if (is(property, "background-attachement")) {
    const int32_t k = keyword(text, {"scroll", "fixed"});
    if (k < 0) return false;
    background_attachment = k;
    return true;
  }
  if (is(property, "background")) {
    // An image takes precedence over a colour: "#fff url(a.png)" sets background_image, to the
    // whole value, and leaves background_color alone.
    if (find_nocase(text, "url(") != std::string::npos)
      background_image = copy_of(value);
    else if (text.find('#') != std::string::npos)
      background_color = copy_of(value);
    return true;
  }
  return false;
}

bool CSSTagStyle::apply_text(const std::string& property, const String& value,
                             const std::string& text) {
  if (is(property, "word-spacing")) {
    word_spacing = copy_of(value);
    return true;
  }
  if (is(property, "letter-spacing")) {
    letter_spacing = copy_of(value);
    return true;
  }
  if (is(property, "vertical-align")) {
    vertical_align = copy_of(value);
    return true;
  }
  if (is(property, "text-align")) {
    text_align = copy_of(value);
    return true;
  }
  if (is(property, "text-decoration")) {
    const int32_t k = keyword(text, {"none", "underline", "overline", "line-through", "blink"});
    if (k < 0) return false;
    text_decoration = k;
    return true;
  }
  if (is(property, "text-transform")) {
    // "none" is 3 here, whereas for text-decoration it is 0.
    const int32_t k = keyword(text, {"capitalize", "uppercase", "lowercase", "none"});
    if (k < 0) return false;
    text_transform = k;
    return true;
  }
  if (is(property, "text-indent")) {
    f_css_to_html_value(value, text_indent, CssValueKind::kLength);
    return true;
  }
  if (is(property, "line-height")) {
    f_css_to_html_value(value, line_height, CssValueKind::kLineHeight);
    return true;
  }
  return false;
}

bool CSSTagStyle::apply_box(const std::string& property, const String& value,
                            const std::string& trimmed) {
  // In this handler text is the untrimmed value; the trimmed form is used further down for
  // keywords.
  const std::string text = utf8(value);
  // The non-empty pieces of the value split at single blanks.
  auto tokens = [&text]() {
    std::vector<std::string> out;
    size_t start = 0;
    // Runs one step past the last byte, so that the final piece is taken without a blank after it.
    // Runs of blanks give no empty pieces, which the look at token[0] below relies on.
    for (size_t i = 0; i <= text.size(); ++i) {
      if (i == text.size() || text[i] == ' ') {
        if (i > start) out.push_back(text.substr(start, i - start));
        start = i + 1;
      }
    }
    return out;
  };
  auto length = [](const std::string& token, String& field) {
    f_css_to_html_value(css_internal::from_utf8(token), field, CssValueKind::kLength);
  };
  if (is(property, "margin")) {
    const std::vector<std::string> t = tokens();
    if (t.empty()) return true;
    // Missing sides are filled in as CSS does: "1px 2px" gives 1 for top and bottom and 2 for
    // right and left; with "1px 2px 3px" the left side takes the 2 of the right. Pieces after the
    // fourth are ignored.
    const std::string& top = t[0];
    const std::string& right = t.size() > 1 ? t[1] : t[0];
    const std::string& bottom = t.size() > 2 ? t[2] : t[0];
    const std::string& left = t.size() > 3 ? t[3] : right;
    length(top, margin_top);
    length(right, margin_right);
    length(bottom, margin_bottom);
    length(left, margin_left);
    return true;
  }
  struct Side {
    const char* name;
    String CSSTagStyle::*field;
  };
  static const Side kMargins[] = {{"margin-top", &CSSTagStyle::margin_top},
                                  {"margin-right", &CSSTagStyle::margin_right},
                                  {"margin-bottom", &CSSTagStyle::margin_bottom},
                                  {"margin-left", &CSSTagStyle::margin_left}};
  for (const Side& s : kMargins) {
    if (equals_nocase(property, s.name)) {
      length(text, this->*s.field);
      return true;
    }
  }
  if (is(property, "border-style")) {
    border_style = copy_of(value);
    // The same bit as for the "border" shorthand, since this property names no single side.
    border_sides |= 0x10;
    return true;
  }
  if (is(property, "border-width")) {
    f_css_to_html_value(value, border_width, CssValueKind::kBorderWidth);
    border_sides |= 0x10;
    return true;
  }
  // Bits for border_sides: 0x10 for the whole border, the lower four for single sides. The
  // handlers only add bits, and "border: none" adds one too, so border_style has to be read along
  // with them.
  static const std::pair<const char*, int32_t> kBorders[] = {{"border", 0x10},
                                                             {"border-top", 1},
                                                             {"border-left", 2},
                                                             {"border-bottom", 4},
                                                             {"border-right", 8}};
  // The side properties share one border_style and one border_width, and only the bit tells them
  // apart: "border-top" followed by "border-left" gives sides 3 with the style and width last
  // written.
  for (const auto& [name, bit] : kBorders) {
    if (!equals_nocase(property, name)) continue;
    border_sides |= bit;
    for (const std::string& token : tokens()) {
      // Pieces are told apart by their form, so their order does not matter. "1px solid red" gives
      // width "1" and style solid, and the colour is passed over.
      if (keyword(token, {"none", "dotted", "dashed", "solid", "double", "groove", "ridge", "inset",
                          "outset"}) >= 0) {
        border_style = css_internal::from_utf8(token);
      } else if (token[0] >= '0' && token[0] <= '9') {
        f_css_to_html_value(css_internal::from_utf8(token), border_width,
                            CssValueKind::kBorderWidth);
      }
    }
    return true;
  }
  if (is(property, "width")) {
    // Percentages stay relative and absolute units become pixels: "50%" stays "50%", "2in" gives
    // "192".
    length(text, width);
    return true;
  }
  if (is(property, "height")) {
    length(text, height);
    return true;
  }
  const std::string& word = trimmed;
  if (is(property, "float")) {
    const int32_t k = keyword(word, {"left", "right", "none"});
    if (k < 0) return false;
    float_side = k;
    return true;
  }
  if (is(property, "clear")) {
    // The first three words stand in the same order as for float, so left, right and none have the
    // same numbers in both fields.
    const int32_t k = keyword(word, {"left", "right", "none", "both"});
    if (k < 0) return false;
    clear = k;
    return true;
  }
  return false;
}

bool CSSTagStyle::apply_display(const std::string& property, const String& value,
                                const std::string& text) {
  // Writes the field only once the word is found, so an unknown word returns false and leaves an
  // earlier value in force.
  auto set = [&text](int32_t& field, std::initializer_list<const char*> words) {
    const int32_t k = keyword(text, words);
    if (k < 0) return false;
    field = k;
    return true;
  };
  if (is(property, "display"))
    return set(display, {"block", "inline", "list-item", "oeb-page-head", "oeb-page-foot", "none"});
  if (is(property, "white-space")) return set(white_space, {"normal", "pre", "nowrap"});
  if (is(property, "list-style-type"))
    return set(list_style_type, {"disc", "circle", "square", "decimal", "lower-roman",
                                 "upper-roman", "lower-alpha", "upper-alpha", "none"});
  if (is(property, "list-style-position")) {
    const int32_t k = keyword(text, {"inside", "outside"});
    if (k < 0) return false;
    list_style_position = k;
    return true;
  }
  if (is(property, "page-break-before"))
    return set(page_break_before, {"auto", "always", "avoid", "left", "right", "inherit"});
  // The same words in the same order as for page-break-before, so that a number means the same in
  // both fields.
  if (is(property, "page-break-after"))
    return set(page_break_after, {"auto", "always", "avoid", "left", "right", "inherit"});
  if (is(property, "list-style-image")) {
    // Kept as written, including any "url(" around the address.
    list_style_image = copy_of(value);
    return true;
  }
  // The last group, so this false is what apply returns for a property that no handler knows.
  return false;
}
