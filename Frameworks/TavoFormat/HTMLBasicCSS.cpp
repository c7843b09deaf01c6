// The built-in HTML style table kg_HTMLBasicCSS (see CSSDescription.h for
// the record). Constant data, composed at compile time from the per-tag
// actions below; dt and dd break nothing in the converter's build.
#include "TavoFormat/CSSDescription.h"
#include "TavoFormat/HTMLTagInfo.h"

namespace {

using A = CSSStaticActionsDescription;

constexpr uint8_t kBold = SCharacterContext::kBold;
constexpr uint8_t kItalic = SCharacterContext::kItalic;
constexpr uint8_t kUnderline = SCharacterContext::kUnderline;
constexpr uint8_t kStrike = SCharacterContext::kStrike;
constexpr uint32_t kOneEm = 0x10000001;
enum ELength { kLeft = 0, kIndent = 1, kRight = 2, kBefore = 3, kAfter = 4 };

#ifdef FRAMEWORK_CONVERTER
constexpr uint32_t kItemBreak = 0;
#else
constexpr uint32_t kItemBreak = 1;
#endif

constexpr A kinds(uint32_t display, uint32_t break_kind, uint32_t block_kind) {
  A a{};
  a.display = display;
  a.break_kind = break_kind;
  a.block_kind = block_kind;
  return a;
}

// Character group per field.
constexpr A character(A a) {
  a.character_action = CSS_PER_FIELD;
  return a;
}
constexpr A size(A a, uint8_t action, uint8_t value) {
  a = character(a);
  a.size_action = action;
  a.size_value = value;
  return a;
}
// Sets (or clears) style bits.
constexpr A style(A a, uint8_t bits, bool set) {
  a = character(a);
  if (bits & kBold) a.bold_action = CSS_VALUE;
  if (bits & kItalic) a.italic_action = CSS_VALUE;
  if (bits & kUnderline) a.underline_action = CSS_VALUE;
  if (bits & kStrike) a.strike_action = CSS_VALUE;
  if (set) a.style_value = static_cast<uint8_t>(a.style_value | bits);
  return a;
}
constexpr A vertical(A a, uint8_t position) {
  a = character(a);
  a.vertical_action = CSS_VALUE;
  a.style_value = static_cast<uint8_t>((a.style_value & 0x0F) | (position << 4));
  return a;
}
constexpr A face(A a, uint16_t value) {
  a = character(a);
  a.face_action = CSS_VALUE;
  a.face_value = value;
  return a;
}

// Paragraph group per field.
constexpr A length(A a, ELength which, uint8_t action, uint32_t value = 0) {
  a.paragraph_action = CSS_PER_FIELD;
  a.length_actions[which] = action;
  a.length_values[which] = value;
  return a;
}
// Indent, space before and space after from the style sheet.
constexpr A spacing(A a) {
  return length(length(length(a, kIndent, CSS_STYLE_SHEET), kBefore, CSS_STYLE_SHEET), kAfter,
                CSS_STYLE_SHEET);
}
constexpr A align(A a, uint32_t value) {
  a.paragraph_action = CSS_PER_FIELD;
  a.alignment_action = CSS_VALUE;
  a.alignment_value = value;
  return a;
}
constexpr A list(A a, uint16_t kind, uint16_t marker) {
  a.paragraph_action = CSS_PER_FIELD;
  a.list_kind_action = CSS_VALUE;
  a.marker_action = CSS_VALUE;
  a.list_style_value = static_cast<uint16_t>(kind | marker << 2);
  return a;
}
constexpr A quoted(A a) {
  return length(spacing(a), kLeft, CSS_PARENT_PLUS, kOneEm);
}
constexpr A item(A a) {
  return length(length(length(a, kIndent, CSS_VALUE, 0), kBefore, CSS_STYLE_SHEET), kAfter,
                CSS_STYLE_SHEET);
}
constexpr A from_sheet(A a) {
  a.character_action = CSS_STYLE_SHEET;
  a.paragraph_action = CSS_STYLE_SHEET;
  return a;
}
constexpr A heading(uint8_t step) {
  return spacing(vertical(style(style(size(kinds(1, 2, 2), CSS_VALUE, step), kBold, true),
                                kItalic | kUnderline | kStrike, false),
                          0));
}

}  // namespace

// clang-format off
const SHTMLBasicCSSRow kg_HTMLBasicCSS[kHTMLBasicCSSRows] = {
    {HT_H1, heading(4)},
    {HT_H2, heading(3)},
    {HT_H3, heading(2)},
    {HT_H4, heading(1)},
    {HT_H5, heading(0)},
    {HT_H6, heading(0)},
    {HT_BIG, size(kinds(0, 0, 0), CSS_PARENT_PLUS, 1)},
    {HT_SMALL, size(kinds(0, 0, 0), CSS_PARENT_MINUS, 1)},
    {HT_U, style(kinds(0, 0, 0), kUnderline, true)},
    {HT_I, style(kinds(0, 0, 0), kItalic, true)},
    {HT_BOLD, style(kinds(0, 0, 0), kBold, true)},
    {HT_B, style(kinds(0, 0, 0), kBold, true)},
    {HT_STRONG, style(kinds(0, 0, 0), kBold, true)},
    {HT_S, style(kinds(0, 0, 0), kStrike, true)},
    {HT_STRIKE, style(kinds(0, 0, 0), kStrike, true)},
    {HT_CODE, face(kinds(0, 0, 0), 2)},
    {HT_SAMP, face(kinds(0, 0, 0), 2)},
    {HT_KBD, face(kinds(0, 0, 0), 2)},
    {HT_CITE, style(kinds(0, 0, 0), kItalic, true)},
    {HT_VAR, style(kinds(0, 0, 0), kItalic, true)},
    {HT_EM, style(kinds(0, 0, 0), kItalic, true)},
    {HT_DFN, style(kinds(0, 0, 0), kBold, true)},
    {HT_TT, face(kinds(0, 0, 0), 2)},
    {HT_P, spacing(kinds(1, 2, 2))},
    {HT_BR, kinds(2, 1, 0)},
    {HT_HR, kinds(2, 1, 1)},
    {HT_BLOCKQUOTE, quoted(kinds(1, 1, 2))},
    {HT_CENTER, align(spacing(kinds(1, 2, 2)), 3)},
    {HT_DIV, spacing(kinds(1, 1, 2))},
    {HT_SPAN, kinds(0, 0, 0)},
    {HT_UL, list(quoted(kinds(1, 1, 2)), 1, 1)},
    {HT_OL, list(quoted(kinds(1, 1, 2)), 2, 0)},
    {HT_LI, item(kinds(1, 1, 1))},
    {HT_DL, spacing(kinds(1, 1, 2))},
    {HT_DT, style(length(item(kinds(1, kItemBreak, 1)), kLeft, CSS_PARENT_PLUS, kOneEm), kBold, true)},
    {HT_DD, length(item(kinds(1, kItemBreak, 1)), kLeft, CSS_PARENT_PLUS, kOneEm)},
    {HT_TABLE, from_sheet(kinds(3, 1, 4))},
    {HT_TR, kinds(7, 0, 5)},
    {HT_TD, kinds(8, 0, 6)},
    {HT_TH, style(kinds(8, 0, 6), kBold, true)},
    {HT_A, kinds(0, 0, 0)},
    {HT_SUB, vertical(size(kinds(0, 0, 0), CSS_PARENT_MINUS, 1), 7)},
    {HT_SUP, vertical(size(kinds(0, 0, 0), CSS_PARENT_MINUS, 1), 6)},
    {HT_QLV_PAGEBREAK, kinds(2, 3, 0)},
    {HT_QLV_SECTION, kinds(9, 3, 3)},
    {HT_FONT, kinds(0, 0, 0)},
    {HT_QLV_NU, style(kinds(0, 0, 0), kUnderline, false)},
    {HT_QLV_FRAMESET, kinds(9, 3, 3)},
};
// clang-format on
