// The computed style of one open element, as the version-7 output
// understands it: fonts, colours, text, box, list and page-break
// properties, most kept as the strings version-7 presentational HTML
// expects (font sizes 1 to 7 or relative, lengths in pixels, em or
// percent). CSSParser::apply_to_tag builds one per element from the
// declarations that apply to it, in precedence order; write_html turns it
// into version-7 markup; the version-7 builder reads its fields.
//
// Ownership: a style belongs to the tag-style stack of its engine.
// Thread safety: one thread.
#pragma once

#include <cstdint>
#include <string>

#include "Unicode/String.h"
#include "converter/css/CSSRule.h"

class XmlParser;

// Units of a length read by f_css_parse_length.
enum class CssUnit : int32_t { kNone, kPixels, kEm, kRem, kPercent };

// Kinds of f_css_to_html_value.
enum class CssValueKind : int32_t { kLength = 1, kLineHeight = 2, kFontSize = 3, kBorderWidth = 4 };

// Reads value as a number and an optional unit word after it (blanks
// between them allowed): px as pixels; pt, pc, in, cm and mm converted to
// pixels; em and m as em, ex and x as half as many em; rem; %. A number
// without unit gives kNone. False for an empty value, a value that does
// not start with a number, or another unit. The unit is read up to the
// next blank, whatever its length; a number beyond the range of a 32-bit
// integer is clamped to it.
[[nodiscard]] bool f_css_parse_length(const String& value, float& number, CssUnit& unit);
// Converts a CSS value into the form the version-7 markup uses (see
// CSSTagStyle); out is emptied first (labelled UTF-8) and stays empty when
// the value does not convert (false) or converts to nothing.
bool f_css_to_html_value(const String& value, String& out, CssValueKind kind);
// True when the value holds "courier" or "monospace", ASCII case ignored.
bool f_is_monospace_font(const String& family);

class CSSTagStyle {
 public:
  // The four markup strings are labelled with encoding; the other strings
  // start empty.
  explicit CSSTagStyle(int32_t encoding);
  CSSTagStyle(const CSSTagStyle&) = delete;
  CSSTagStyle& operator=(const CSSTagStyle&) = delete;

  // Applies one declaration through the handlers (fonts, colour and
  // background, text, box, display and lists); false when no handler knows
  // the property or accepts the value. Property and keywords compare
  // ignoring ASCII case.
  bool apply(const CSSDeclaration& declaration);

  // Writes the style into the element as version-7 markup: presentational
  // attributes on the element, and the four markup strings; removes the
  // element's style and class attributes. mode bit 0: no font faces, no tt
  // for monospace fonts.
  void write_html(XmlParser& parser, uint32_t node, int32_t mode);

  // Page-break values (page_break_before, page_break_after).
  enum PageBreak : int32_t {
    kAuto = 0,
    kAlways = 1,
    kAvoid = 2,
    kLeft = 3,
    kRight = 4,
    kInherit = 5
  };
  // Display values.
  enum Display : int32_t {
    kBlock = 0,
    kInline = 1,
    kListItem = 2,
    kPageHead = 3,
    kPageFoot = 4,
    kNone = 5
  };
  // True for a page break of always, left or right.
  static bool breaks(int32_t page_break) {
    return page_break == kAlways || page_break == kLeft || page_break == kRight;
  }

  // Fields, in the record's order; enumerations as the comments give them
  // (default first).
  String font_family;
  int32_t font_style = 0;    // 0 normal, 1 italic or oblique
  int32_t font_variant = 0;  // 0 normal, 1 smallcaps
  int32_t font_weight = 0;   // 0 normal, 1 bold
  String font_size;          // "1"-"7", "+1", "-2", ...
  String color;
  String background_color;
  String background_image;
  int32_t background_repeat = 0;      // 0 repeat, 1 repeat-x, 2 repeat-y, 3 no-repeat
  int32_t background_attachment = 0;  // 0 scroll, 1 fixed
  String background_position;
  String background_size;
  String background_image_path;  // "nrvn-bg-image-abs-path"
  String word_spacing;
  String letter_spacing;
  int32_t text_decoration = 0;  // 0 none, 1 underline, 2 overline, 3 line-through, 4 blink
  String vertical_align;
  int32_t text_transform = 3;  // 3 none, 0 capitalize, 1 uppercase, 2 lowercase
  String text_align;
  String text_indent;
  String line_height;
  String margin_top;
  String margin_right;
  String margin_bottom;
  String margin_left;
  String border_style;
  String border_width;  // "0" or "1"
  String width;
  String height;
  int32_t float_side = 2;    // 2 none, 0 left, 1 right
  int32_t clear = 2;         // 2 none, 0 left, 1 right, 3 both
  int32_t border_sides = 0;  // 0x10 all, 1 top, 2 left, 4 bottom, 8 right
  int32_t display = kBlock;
  int32_t white_space = 0;      // 0 normal, 1 pre, 2 nowrap
  int32_t list_style_type = 0;  // 0 disc, 1 circle, 2 square, 3 decimal, 4 lower-roman,
                                // 5 upper-roman, 6 lower-alpha, 7 upper-alpha, 8 none
  String list_style_image;
  int32_t list_style_position = 1;  // 1 outside, 0 inside
  int32_t page_break_before = kAuto;
  int32_t page_break_after = kAuto;
  String markup_before_start;
  String markup_after_start;
  String markup_before_end;
  String markup_after_end;
  String tag_name;

 private:
  bool apply_font(const std::string& property, const String& value, const std::string& text);
  bool apply_colour(const std::string& property, const String& value, const std::string& text);
  bool apply_text(const std::string& property, const String& value, const std::string& text);
  bool apply_box(const std::string& property, const String& value, const std::string& text);
  bool apply_display(const std::string& property, const String& value, const std::string& text);
};
