// The computed style of an element of a version-7 book (CSSDescription),
// the style sheet it is computed against, the built-in HTML style table
// (kg_HTMLBasicCSS) and the computation itself.
//
// A description is derived from the parent's, the style sheet's defaults
// and the tag's row of the style table, then the tag's presentational
// attributes are applied (f_compute_new_css_description). Tags without a
// row take the parent's description unchanged.
//
// Coded lengths (margins, indent, spacing) are those of TagStack.h:
// magnitude in bits 0-27, 0x10000000 em, 0x20000000 percentage, 0x40000000
// relative (default), 0x80000000 sign. f_absolutize resolves them.
//
// Ownership: a description holds one use of its link object (copying a
// description adds one, destroying releases one).
// Thread safety: none for descriptions; the style table is constant.
#pragma once

#include <cstdint>

#include "TavoFormat/LinkObj.h"

class TagDescriber;

// The character fields of a description.
struct SCharacterContext {
  static constexpr uint8_t kBold = 0x01;
  static constexpr uint8_t kItalic = 0x02;
  static constexpr uint8_t kUnderline = 0x04;
  static constexpr uint8_t kStrike = 0x08;
  static constexpr uint8_t kVerticalMask = 0xF0;
  static constexpr uint8_t kVerticalNormal = 0x30;
  static constexpr uint8_t kVerticalSuperscript = 0x60;
  static constexpr uint8_t kVerticalSubscript = 0x70;

  uint8_t size_step = 0;
  uint8_t style = kVerticalNormal;
  uint16_t face = 0;
  uint32_t text_color = 0;
  uint32_t background_color = 0;
  uint16_t language = 0;
};

// The paragraph fields of a description.
struct SParagraphContext {
  static constexpr uint32_t kSurfaceBorder = 0x02;
  static constexpr uint32_t kSurfaceOwn = 0x04;

  uint32_t left_margin = 0;
  uint32_t indent = 0;
  uint32_t right_margin = 0;
  uint32_t space_before = 0;
  uint32_t space_after = 0;
  uint32_t alignment = 0;
  uint16_t list_style = 0;
  int16_t list_start = 0;
  uint32_t surface_flags = 0;
  uint32_t block_background = 0;
  uint32_t border_color = 0;

  // True when the two differ in surface: block background, border flag, or
  // both bordered with different border colours.
  bool compare_surface(const SParagraphContext& other) const;
};

class CSSDescription {
 public:
  // Display kinds.
  enum EDisplay : uint32_t {
    DISPLAY_INLINE = 0,
    DISPLAY_BLOCK = 1,
    DISPLAY_LINE_OBJECT = 2,
    DISPLAY_TABLE = 3,
    DISPLAY_ROW = 7,
    DISPLAY_CELL = 8,
    DISPLAY_SECTION = 9,
  };
  static constexpr uint32_t kTransparent = 0xFFFFFFFFu;

  CSSDescription() = default;
  CSSDescription(const CSSDescription& other);
  CSSDescription& operator=(const CSSDescription& other);
  ~CSSDescription();

  LinkObj* get_link() const { return link_; }
  // Takes one use of link (may be null) in place of the current one.
  void set_link(LinkObj* link);
  // Shares other's link (one more use).
  void share_link(LinkObj* link);

  uint32_t display = DISPLAY_BLOCK;
  uint32_t break_kind = 0;
  uint32_t block_kind = 0;
  SCharacterContext character;
  SParagraphContext paragraph;
  uint32_t table_background = kTransparent;

 private:
  LinkObj* link_ = nullptr;
};

// The style sheet as the description computation reads it.
struct StyleSheet {
  StyleSheet();
  CSSDescription defaults;
  uint32_t link_color = 0xFF0000;  // blue
  bool underline_links = true;
  bool no_forced_page_breaks = false;
};

// One row of the built-in style table: the action record (100 bytes).
//   offset size field
//   0      1    character group action: 0 parent, 4 style sheet, 5 per field
//   1      1    paragraph group action: the same codes
//   2      1    size step: 0 parent, 1 parent + value, 2 parent - value,
//               3 value, 4 style sheet
//   3-6    4x1  bold, italic, underline, strike: 0 parent, 3 value, 4 sheet
//   7      1    vertical position (style bits 4-7): the same codes
//   8-10   3x1  face, text colour, background colour: the same codes
//   11-15  5x1  left margin, indent, right margin, space before, space
//               after: 0 parent, 1 parent + value, 2 parent - value, 3
//               value, 4 sheet
//   16     1    alignment: 0 parent, 3 value, 4 sheet
//   17, 18 2x1  list kind (bits 0-1), marker style (bits 2-7)
//   19     1    not read
//   20     1    block background, border colour and border flag together
//   21     1    table background
//   22     2    zero
//   24     4    display kind        28  4  break kind     32  4  block kind
//   36     1    size step value     37  1  style bits     38  2  face
//   40     4    text colour value   44  4  background colour value
//   48     8    zero
//   56     20   five coded length values
//   76     4    alignment value
//   80     2    list style value    82  2  list counter value (not read)
//   84     4    surface flag value (bit 1)
//   88     4    block background    92  4  border colour   96  4  table bg
struct CSSStaticActionsDescription {
  uint8_t character_action;
  uint8_t paragraph_action;
  uint8_t size_action;
  uint8_t bold_action;
  uint8_t italic_action;
  uint8_t underline_action;
  uint8_t strike_action;
  uint8_t vertical_action;
  uint8_t face_action;
  uint8_t text_color_action;
  uint8_t background_action;
  uint8_t length_actions[5];
  uint8_t alignment_action;
  uint8_t list_kind_action;
  uint8_t marker_action;
  uint8_t unused;
  uint8_t surface_action;
  uint8_t table_background_action;
  uint16_t zero;
  uint32_t display;
  uint32_t break_kind;
  uint32_t block_kind;
  uint8_t size_value;
  uint8_t style_value;
  uint16_t face_value;
  uint32_t text_color_value;
  uint32_t background_value;
  uint32_t zero2[2];
  uint32_t length_values[5];
  uint32_t alignment_value;
  uint16_t list_style_value;
  uint16_t list_counter_value;
  uint32_t surface_value;
  uint32_t block_background_value;
  uint32_t border_color_value;
  uint32_t table_background_value;
};
static_assert(sizeof(CSSStaticActionsDescription) == 100, "style table records are 100 bytes");

struct SHTMLBasicCSSRow {
  uint32_t tag;
  CSSStaticActionsDescription actions;
};

// The 48 rows in ascending tag code order.
inline constexpr uint32_t kHTMLBasicCSSRows = 48;
extern const SHTMLBasicCSSRow kg_HTMLBasicCSS[kHTMLBasicCSSRows];

// Actions of group fields.
enum ECSSAction : uint8_t {
  CSS_PARENT = 0,
  CSS_PARENT_PLUS = 1,
  CSS_PARENT_MINUS = 2,
  CSS_VALUE = 3,
  CSS_STYLE_SHEET = 4,
  CSS_PER_FIELD = 5,
};

// The row of tag (binary search); false when it has none.
bool f_get_basic_html_description(uint32_t tag, const CSSStaticActionsDescription*& actions);
// Applies a row: out gets the row's kinds and the groups as its actions
// say, the parent's language, surface bit 2 cleared. breaks: the row's
// break or block kind is not 0; character / paragraph: that group was set.
void f_apply_css_actions(const StyleSheet& sheet, const CSSDescription& parent,
                         const CSSStaticActionsDescription& actions, CSSDescription& out,
                         bool& breaks, bool& character, bool& paragraph);
// The description of the describer's tag under parent. Flags: the tag
// breaks the line; the character part, the paragraph part, a table
// background were set. False (parent copied, flags false) when the tag has
// no row.
bool f_compute_new_css_description(TagDescriber& describer, const StyleSheet& sheet,
                                   const CSSDescription& parent, CSSDescription& out, bool& breaks,
                                   bool& character, bool& paragraph, bool& table_background);
// An absolute value of a coded length: percentage of reference, multiple
// of em, 1 with both unit bits, else the value without its relative flag.
// Computed on the 28-bit magnitude in 64 bits (saturating); the sign bit
// is kept.
uint32_t f_absolutize(uint32_t value, uint32_t em, uint32_t reference);
// a + factor * b when both have the same unit bits (saturating, sign kept),
// else a when its magnitude or sign is not 0, else b.
uint32_t f_cumulate_attr_coded(uint32_t a, uint32_t b, int32_t factor);
