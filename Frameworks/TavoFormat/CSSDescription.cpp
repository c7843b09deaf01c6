/*
 * Works out how a tag changes the formatting it inherits. f_compute_new_css_description looks up
 * the tag's row in a sorted table, f_apply_css_actions copies the parent's description and lets
 * the row replace fields with fixed values or style sheet defaults, and the tag's own attributes
 * come last, so they win over the row. Flags returned beside the description tell the caller which
 * groups were touched. Descriptions share reference-counted link objects, and lengths travel as
 * 32-bit codes that f_absolutize resolves and f_cumulate_attr_coded adds.
 */
#include "TavoFormat/CSSDescription.h"

#include "TavoFormat/HTMLTagInfo.h"
#include "TavoFormat/TagDescriber.h"
#include "TavoFormat/TagStack.h"

namespace {

// The unit part of a coded length: neither bit is a plain number, one bit is percent or em, and
// both together are a case of their own that f_absolutize turns into 1.
constexpr uint32_t kUnitBits = TagStack::kFlagPercent | TagStack::kFlagEm;
constexpr uint32_t kSignedMask = TagStack::kFlagNegative | TagStack::kMagnitudeMask;
constexpr uint32_t kDefaultIndentFlag = TagStack::kFlagRelative;
constexpr uint32_t kCentered = 3;
constexpr uint32_t kBreakParagraph = 2;
constexpr uint32_t kBreakPage = 3;
constexpr uint32_t kDefaultSpaceBefore = 5;
// list_style packs the list kind into its two lowest bits and the marker into the six above. With
// 0x1A the kind is 2 and the marker bits are 0x18.
constexpr uint16_t kListKindMask = 0x0003;
constexpr uint16_t kMarkerMask = 0x00FC;
constexpr uint16_t kOrderedList = 2;

// The signed value of a coded length's sign and magnitude.
int64_t signed_of(uint32_t coded) {
  // Unit and relative bits are dropped here, so a caller that needs the unit has to keep it
  // separately. The 64-bit result leaves room for the products and sums formed from it.
  const int64_t magnitude = coded & TagStack::kMagnitudeMask;
  return (coded & TagStack::kFlagNegative) ? -magnitude : magnitude;
}

// Sign and saturated magnitude of value.
uint32_t coded_of(int64_t value) {
  const bool negative = value < 0;
  uint64_t magnitude = static_cast<uint64_t>(negative ? -value : value);
  // Saturates, because a carry out of the magnitude would spill into the flag bits. The result has
  // no unit bits; f_cumulate_attr_coded adds them again.
  if (magnitude > TagStack::kMagnitudeMask) magnitude = TagStack::kMagnitudeMask;
  return static_cast<uint32_t>(magnitude) | (negative ? TagStack::kFlagNegative : 0);
}

// Chooses the source of one group of style bits. The results for the groups are joined with "|",
// so each comes back masked to its own bits; an action other than value or sheet keeps the
// parent's.
uint8_t pick_bit(uint8_t action, uint8_t bits, uint8_t parent, uint8_t value, uint8_t sheet) {
  switch (action) {
    case CSS_VALUE:
      return value & bits;
    case CSS_STYLE_SHEET:
      return sheet & bits;
    default:
      return parent & bits;
  }
}

// Any action other than value or sheet means inherit, including the plus and minus actions, which
// callers that support them must handle before coming here.
template <typename T>
T pick(uint8_t action, T parent, T value, T sheet) {
  switch (action) {
    case CSS_VALUE:
      return value;
    case CSS_STYLE_SHEET:
      return sheet;
    default:
      return parent;
  }
}

uint32_t pick_length(uint8_t action, uint32_t parent, uint32_t value, uint32_t sheet) {
  switch (action) {
    case CSS_PARENT_PLUS:
      return f_cumulate_attr_coded(parent, value, 1);
    case CSS_PARENT_MINUS:
      return f_cumulate_attr_coded(parent, value, -1);
    default:
      return pick(action, parent, value, sheet);
  }
}

void apply_character(const SCharacterContext& parent, const SCharacterContext& sheet,
                     const CSSStaticActionsDescription& a, SCharacterContext& out) {
  // Steps are cut to 8 bits, so steps below zero wrap: 0 minus 1 becomes 255, and adding 1 to that
  // gives 0 again.
  switch (a.size_action) {
    case CSS_PARENT_PLUS:
      out.size_step = static_cast<uint8_t>(parent.size_step + a.size_value);
      break;
    case CSS_PARENT_MINUS:
      out.size_step = static_cast<uint8_t>(parent.size_step - a.size_value);
      break;
    default:
      out.size_step = pick(a.size_action, parent.size_step, a.size_value, sheet.size_step);
  }
  // The byte is put together from the five groups alone; a parent bit outside these masks does not
  // get through.
  out.style = static_cast<uint8_t>(
      pick_bit(a.bold_action, SCharacterContext::kBold, parent.style, a.style_value, sheet.style) |
      pick_bit(a.italic_action, SCharacterContext::kItalic, parent.style, a.style_value,
               sheet.style) |
      pick_bit(a.underline_action, SCharacterContext::kUnderline, parent.style, a.style_value,
               sheet.style) |
      pick_bit(a.strike_action, SCharacterContext::kStrike, parent.style, a.style_value,
               sheet.style) |
      pick_bit(a.vertical_action, SCharacterContext::kVerticalMask, parent.style, a.style_value,
               sheet.style));
  out.face = pick(a.face_action, parent.face, a.face_value, sheet.face);
  out.text_color =
      pick(a.text_color_action, parent.text_color, a.text_color_value, sheet.text_color);
  out.background_color = pick(a.background_action, parent.background_color, a.background_value,
                              sheet.background_color);
}

void apply_paragraph(const SParagraphContext& parent, const SParagraphContext& sheet,
                     const CSSStaticActionsDescription& a, SParagraphContext& out) {
  // Starts from the parent so that members not assigned below, such as list_start, are inherited.
  out = parent;
  // The three arrays run in parallel, and their order is also the index order of length_actions
  // and length_values. A change of order has to be made in all of them and in the table rows.
  uint32_t* const lengths[5] = {&out.left_margin, &out.indent, &out.right_margin, &out.space_before,
                                &out.space_after};
  const uint32_t parents[5] = {parent.left_margin, parent.indent, parent.right_margin,
                               parent.space_before, parent.space_after};
  const uint32_t sheets[5] = {sheet.left_margin, sheet.indent, sheet.right_margin,
                              sheet.space_before, sheet.space_after};
  for (int i = 0; i < 5; ++i)
    *lengths[i] = pick_length(a.length_actions[i], parents[i], a.length_values[i], sheets[i]);
  out.alignment = pick(a.alignment_action, parent.alignment, a.alignment_value, sheet.alignment);
  // Kind and marker are chosen independently. With a parent value of 0x18, a row that sets kind 2
  // and inherits the marker gives 0x1A. The high byte stays the parent's.
  const uint16_t kind =
      pick<uint16_t>(a.list_kind_action, parent.list_style & kListKindMask,
                     a.list_style_value & kListKindMask, sheet.list_style & kListKindMask);
  const uint16_t marker =
      pick<uint16_t>(a.marker_action, parent.list_style & kMarkerMask,
                     a.list_style_value & kMarkerMask, sheet.list_style & kMarkerMask);
  out.list_style = static_cast<uint16_t>((parent.list_style & 0xFF00) | kind | marker);
  // One action governs background, border colour and border bit together. Other surface bits are
  // kept, and with any other action the whole surface stays inherited.
  if (a.surface_action == CSS_VALUE || a.surface_action == CSS_STYLE_SHEET) {
    const bool value = a.surface_action == CSS_VALUE;
    out.block_background = value ? a.block_background_value : sheet.block_background;
    out.border_color = value ? a.border_color_value : sheet.border_color;
    const uint32_t border =
        (value ? a.surface_value : sheet.surface_flags) & SParagraphContext::kSurfaceBorder;
    out.surface_flags = (out.surface_flags & ~SParagraphContext::kSurfaceBorder) | border;
  }
}

// Text of a string attribute as a signed decimal number.
bool decimal_of(const StrDescriptor& text, int32_t& value) {
  const unsigned char* b = text.get_data();
  uint32_t n = text.get_length();
  f_strip_blanks(b, n, true, true);
  bool negative = false;
  if (n > 0 && (b[0] == '-' || b[0] == '+')) {
    negative = b[0] == '-';
    ++b;
    --n;
  }
  uint32_t magnitude = 0;
  // The limit keeps the negation below within 32 bits; it also refuses "-2147483648", whose
  // magnitude is one too large. value is not written on failure.
  if (!f_str_to_number(b, n, magnitude) || magnitude > 0x7FFFFFFF) return false;
  value = negative ? -static_cast<int32_t>(magnitude) : static_cast<int32_t>(magnitude);
  return true;
}

// Present (coded attributes only: every describer answers them by code).
bool has_coded_attribute(TagDescriber& describer, uint32_t code) {
  uint32_t value = 0;
  return describer.get_attr_value(code, value);
}

void inline_attributes(TagDescriber& describer, uint32_t tag, const StyleSheet& sheet,
                       CSSDescription& out, bool& character) {
  uint32_t value = 0;
  if (tag == HT_A) {
    LinkObj* link = nullptr;
    f_compute_new_link_object(describer, link);
    // Hands the reference over without adding one. A null link also takes effect: it drops the
    // link inherited from the parent, so the anchor then has none.
    out.set_link(link);
    if (link) {
      if (!describer.get_attr_value(HT_COLOR, out.character.text_color))
        out.character.text_color = sheet.link_color;
      // The underline is set or cleared outright, so a link does not keep an inherited underline
      // when the sheet or the tag asks for none.
      if (sheet.underline_links && !has_coded_attribute(describer, HT_QLV_NU))
        out.character.style |= SCharacterContext::kUnderline;
      else
        out.character.style &= static_cast<uint8_t>(~SCharacterContext::kUnderline);
      character = true;
    }
  }
  if (tag == HT_FONT && describer.get_attr_value(HT_SIZE, value)) {
    // A relative size adds its low byte modulo 256, so 0xFF is one step down. An absolute size
    // counts from 3 as step 0: size 5 gives 2 and size 1 gives 254, which is -2 in 8 bits.
    // Absolute sizes outside 1 to 7 leave the step as it was.
    if (value & TagStack::kFlagRelative)
      out.character.size_step = static_cast<uint8_t>(out.character.size_step + (value & 0xFF));
    else if (value >= 1 && value <= 7)
      out.character.size_step = static_cast<uint8_t>(value - 3);
    character = true;
  }
  if (describer.get_attr_value(HT_COLOR, value)) {
    out.character.text_color = value;
    character = true;
  }
  if (describer.get_attr_value(HT_BGCOLOR, value)) {
    out.character.background_color = value;
    character = true;
  }
}

void block_attributes(TagDescriber& describer, uint32_t tag, const StyleSheet& sheet,
                      const CSSDescription& parent, CSSDescription& out, bool& paragraph) {
  // Starts from what the row and the parent left here. Line objects come through as well, but
  // alignment, background and border attributes are read for display blocks alone.
  SParagraphContext& p = out.paragraph;
  uint32_t value = 0;
  if (describer.get_attr_value(HT_WIDTH, value)) {
    p.indent = value;
    paragraph = true;
  }
  if (describer.get_attr_value(HT_HEIGHT, value)) {
    p.space_before = (value & TagStack::kFlagNegative) ? 0 : value;
    // A line break with a height acts as a paragraph break whose space lies entirely before it.
    if (tag == HT_BR) {
      out.break_kind = kBreakParagraph;
      p.space_after = 0;
    }
    paragraph = true;
  } else if (out.break_kind == kBreakParagraph) {
    p.space_before = kDefaultSpaceBefore;
  }
  if (out.display == CSSDescription::DISPLAY_BLOCK) {
    if (describer.get_attr_value(HT_ALIGN, value)) {
      p.alignment = value;
      paragraph = true;
    }
    uint32_t background = 0;
    const bool has_background = describer.get_attr_value(HT_BGCOLOR, background);
    if (has_background) {
      p.block_background = background;
      // A colour equal to the parent's does not mark the surface as the tag's own, since nothing
      // would look different.
      if (background != parent.paragraph.block_background)
        p.surface_flags |= SParagraphContext::kSurfaceOwn;
      paragraph = true;
    }
    // A border of 0 is passed over like a missing one; it does not remove an inherited border.
    if (describer.get_attr_value(HT_BORDER, value) && value != 0) {
      p.surface_flags |= SParagraphContext::kSurfaceBorder | SParagraphContext::kSurfaceOwn;
      paragraph = true;
    }
    if (describer.get_attr_value(HT_BORDERCOLOR, value)) {
      p.border_color = value;
      paragraph = true;
    } else if (has_background) {
      // Without a border colour of its own the border gets the background at half brightness. The
      // mask removes the bit that the shift moves in from the neighbouring channel: 0xFF8040
      // becomes 0x7F4020.
      p.border_color = (background >> 1) & 0x7F7F7F;
    }
  }
  // An indent still carrying the default flag survives only on a P that is not centered. This has
  // to follow the ALIGN and WIDTH steps, because it tests the alignment and indent they may have
  // set.
  if (p.indent & kDefaultIndentFlag) {
    if (!(tag == HT_P && p.alignment != kCentered)) p.indent = 0;
  }
  // Comes after the height step, whose default spacing depends on the break kind that the row
  // gave.
  if (!sheet.no_forced_page_breaks) {
    if (tag == HT_H1) out.break_kind = kBreakPage;
    if (tag == HT_HR) {
      out.break_kind = kBreakPage;
      out.block_kind = 0;
    }
  }
  // Cleared first because the value came from the parent; otherwise content inside a list item
  // would repeat its number. An LI gets -1 unless the list is ordered and VALUE holds a number,
  // which is then cut to 16 bits.
  p.list_start = 0;
  if (tag == HT_LI) {
    p.list_start = -1;
    StrDescriptor text;
    int32_t start = 0;
    if ((p.list_style & kListKindMask) == kOrderedList &&
        describer.get_attr_value(HT_VALUE, text) && decimal_of(text, start))
      p.list_start = static_cast<int16_t>(start);
  }
}

}  // namespace

// ---- Descriptions ---------------------------------------------------------

CSSDescription::CSSDescription(const CSSDescription& other)
    : display(other.display),
      break_kind(other.break_kind),
      block_kind(other.block_kind),
      character(other.character),
      paragraph(other.paragraph),
      table_background(other.table_background),
      link_(other.link_) {
  // The copy is one more holder of the same link object and needs its own reference, since both
  // destructors release.
  if (link_) link_->add_ref();
}

CSSDescription& CSSDescription::operator=(const CSSDescription& other) {
  if (this == &other) return *this;
  share_link(other.link_);
  display = other.display;
  break_kind = other.break_kind;
  block_kind = other.block_kind;
  character = other.character;
  paragraph = other.paragraph;
  table_background = other.table_background;
  return *this;
}

CSSDescription::~CSSDescription() {
  if (link_) link_->release();
}

void CSSDescription::set_link(LinkObj* link) {
  // Takes over the caller's reference. Passing the link already held, without an extra reference,
  // would release it while keeping the pointer; share_link is the way to hold a link that someone
  // else owns.
  if (link_) link_->release();
  link_ = link;
}

void CSSDescription::share_link(LinkObj* link) {
  // Adding before set_link releases keeps the count above zero when link is the object already
  // held.
  if (link) link->add_ref();
  set_link(link);
}

// True means the surfaces differ. Border colours count only when both sides have a border, so two
// unbordered paragraphs with different border colours compare as alike.
bool SParagraphContext::compare_surface(const SParagraphContext& other) const {
  if (block_background != other.block_background) return true;
  const bool bordered = (surface_flags & kSurfaceBorder) != 0;
  if (bordered != ((other.surface_flags & kSurfaceBorder) != 0)) return true;
  return bordered && border_color != other.border_color;
}

StyleSheet::StyleSheet() {
  defaults.display = CSSDescription::DISPLAY_BLOCK;
  defaults.character.text_color = 0x000000;
  defaults.character.background_color = 0xFFFFFF;
  defaults.character.style = SCharacterContext::kVerticalNormal;
  defaults.paragraph.indent = 0x50000002;
  defaults.paragraph.list_style = 0x18;
  defaults.paragraph.block_background = CSSDescription::kTransparent;
  defaults.table_background = CSSDescription::kTransparent;
}

// ---- Table and computation ------------------------------------------------

bool f_get_basic_html_description(uint32_t tag, const CSSStaticActionsDescription*& actions) {
  // Binary search over the half-open range from lo to hi. It relies on the rows standing in
  // ascending tag order; a row out of order can become impossible to find. actions then points
  // into the table itself and is left alone when the tag has no row.
  uint32_t lo = 0;
  uint32_t hi = kHTMLBasicCSSRows;
  while (lo < hi) {
    const uint32_t mid = (lo + hi) / 2;
    if (kg_HTMLBasicCSS[mid].tag < tag) {
      lo = mid + 1;
    } else if (kg_HTMLBasicCSS[mid].tag > tag) {
      hi = mid;
    } else {
      actions = &kg_HTMLBasicCSS[mid].actions;
      return true;
    }
  }
  return false;
}

void f_apply_css_actions(const StyleSheet& sheet, const CSSDescription& parent,
                         const CSSStaticActionsDescription& actions, CSSDescription& out,
                         bool& breaks, bool& character, bool& paragraph) {
  const CSSDescription& defaults = sheet.defaults;
  // Copies everything, the shared link included, so what the row does not mention is inherited.
  // out and parent must be different objects, as parent is still read after out has been changed.
  out = parent;
  out.display = actions.display;
  out.break_kind = actions.break_kind;
  out.block_kind = actions.block_kind;
  breaks = actions.break_kind != 0 || actions.block_kind != 0;
  // Set when the row takes the group from the sheet or field by field, even if the resulting
  // values equal the parent's.
  character =
      actions.character_action == CSS_STYLE_SHEET || actions.character_action == CSS_PER_FIELD;
  paragraph =
      actions.paragraph_action == CSS_STYLE_SHEET || actions.paragraph_action == CSS_PER_FIELD;
  if (actions.character_action == CSS_STYLE_SHEET) {
    out.character = defaults.character;
    // Going back to the sheet's character defaults also replaces the inherited link with the one
    // in the defaults, or with none.
    out.share_link(defaults.get_link());
  } else if (actions.character_action == CSS_PER_FIELD) {
    apply_character(parent.character, defaults.character, actions, out.character);
  }
  if (actions.paragraph_action == CSS_STYLE_SHEET)
    out.paragraph = defaults.paragraph;
  else if (actions.paragraph_action == CSS_PER_FIELD)
    apply_paragraph(parent.paragraph, defaults.paragraph, actions, out.paragraph);
  // This mark belongs to a single element, so it must not pass from parent to child;
  // block_attributes sets it again where it applies.
  out.paragraph.surface_flags &= ~SParagraphContext::kSurfaceOwn;
  // Restores the language after a reset to the sheet's defaults, since language follows the
  // document structure and not the style row.
  out.character.language = parent.character.language;
  out.table_background = pick(actions.table_background_action, parent.table_background,
                              actions.table_background_value, defaults.table_background);
}

bool f_compute_new_css_description(TagDescriber& describer, const StyleSheet& sheet,
                                   const CSSDescription& parent, CSSDescription& out, bool& breaks,
                                   bool& character, bool& paragraph, bool& table_background) {
  breaks = character = paragraph = table_background = false;
  bool closing = false;
  bool empty = false;
  const uint32_t tag = describer.get_tag(closing, empty);
  const CSSStaticActionsDescription* actions = nullptr;
  if (!f_get_basic_html_description(tag, actions)) {
    // A tag without a row changes nothing: out equals the parent, the flags stay false, and the
    // false result tells the caller so.
    out = parent;
    return false;
  }
  f_apply_css_actions(sheet, parent, *actions, out, breaks, character, paragraph);
  uint32_t value = 0;
  switch (out.display) {
    case CSSDescription::DISPLAY_INLINE:
      inline_attributes(describer, tag, sheet, out, character);
      break;
    case CSSDescription::DISPLAY_BLOCK:
    case CSSDescription::DISPLAY_LINE_OBJECT:
      block_attributes(describer, tag, sheet, parent, out, paragraph);
      break;
    case CSSDescription::DISPLAY_ROW:
    case CSSDescription::DISPLAY_CELL:
      // Rows and cells read their alignment and then share the background step with sections. The
      // colour goes to table_background there, not to the paragraph's block background.
      if (describer.get_attr_value(HT_ALIGN, value)) {
        out.paragraph.alignment = value;
        paragraph = true;
      }
      [[fallthrough]];
    case CSSDescription::DISPLAY_SECTION:
      if (describer.get_attr_value(HT_BGCOLOR, value)) {
        out.table_background = value;
        table_background = true;
      }
      break;
    default:
      break;
  }
  if (describer.get_attr_value(HT_LANG, value))
    out.character.language = static_cast<uint16_t>(value);
  StrDescriptor title;
  StrDescriptor name;
  const bool has_title = describer.get_attr_value(HT_TITLE, title);
  const bool has_name = describer.get_attr_value(HT_NAME, name);
  // A title is enough to create a link object, while a name alone is recorded only when a link is
  // already present.
  if (has_title || (has_name && out.get_link())) {
    // The description's own link object: a new one, or a copy of the one it
    // shares with its parent.
    LinkObj* link = out.get_link();
    // Writing texts into an object shared with the parent would change the parent's title too, so
    // a copy is made first. A link that inline_attributes has just obtained for an anchor differs
    // from the parent's and is written directly.
    if (!link || link == parent.get_link()) {
      LinkObj* own = f_make<LinkObj>().release();
      // If the copy fails, the new object is dropped and out keeps the shared link; title and name
      // are then not recorded, and the function still returns true.
      if (own && link && !own->copy(*link)) {
        own->release();
        own = nullptr;
      }
      if (own) out.set_link(own);
      link = own;
    }
    if (link) {
      if (has_title) link->texts[1] = title;
      if (has_name) link->texts[2] = name;
    }
  }
  return true;
}

uint32_t f_absolutize(uint32_t value, uint32_t em, uint32_t reference) {
  const uint32_t units = value & kUnitBits;
  if (units == kUnitBits) return 1;
  const int64_t number = signed_of(value);
  // Percentages use reference and em lengths use em. The 64-bit product avoids overflow before the
  // division, which drops the fraction: 50 percent of 301 gives 150, and 2 em with em 16 gives 32.
  if (units == TagStack::kFlagPercent) return coded_of(int64_t{reference} * number / 100);
  if (units == TagStack::kFlagEm) return coded_of(number * int64_t{em});
  // A plain number keeps its sign and magnitude and loses just the relative mark.
  return value & ~TagStack::kFlagRelative;
}

uint32_t f_cumulate_attr_coded(uint32_t a, uint32_t b, int32_t factor) {
  // Lengths of the same unit are added with their signs: 4 and 10 with factor -1 give a negative 6
  // in that unit. The relative mark of both operands is lost.
  if ((a & kUnitBits) == (b & kUnitBits))
    return (a & kUnitBits) | coded_of(signed_of(a) + int64_t{factor} * signed_of(b));
  // Different units cannot be summed without a reference length, so a is kept unless its sign and
  // magnitude bits are clear, in which case b is returned as it stands.
  return (a & kSignedMask) != 0 ? a : b;
}
