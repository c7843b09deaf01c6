// An element's computed style: every property the engine knows, with
// lengths in pixels (percentages kept as such), colours resolved, and
// keywords as the index into the property's keyword list (the enums below
// follow those lists). Made by StyleResolver; copied for inheritance.
#pragma once

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/webengine/CSSPropertyNames.h"
#include "platform/webengine/CSSValue.h"
#include "platform/webengine/Color.h"

namespace WebCore {

struct Length {
  // MinContent, MaxContent and FitContent: a width from the content; a
  // box that does not size by its content takes them as auto.
  enum Type : uint8_t {
    Auto,
    Fixed,
    Percent,
    None,
    Normal,
    Number,
    MinContent,
    MaxContent,
    FitContent
  };
  Type type = Fixed;
  float value = 0;
  // Pixels added to a percentage (calc(50% - 1em)).
  float offset = 0;

  static Length fixed(float px) { return {Fixed, px}; }
  bool isAuto() const { return type == Auto || isContentSized(); }
  bool isContentSized() const { return type >= MinContent; }
  bool isFixed() const { return type == Fixed; }
  bool isPercent() const { return type == Percent; }
  // A length or percentage other than none (auto and the keywords take no
  // room of their own).
  bool isNonZero() const { return (isFixed() || isPercent()) && (value != 0 || offset != 0); }
  bool operator==(const Length&) const = default;
};

// A colour that may be currentcolor (which inherits as the keyword).
struct StyleColor {
  RGBA32 rgb = 0xFF000000;
  bool current = false;
  bool operator==(const StyleColor&) const = default;
};

// Keyword enums in the order of the keyword lists of CSSPropertyNames.h.
enum class EDisplay : uint8_t {
  Inline,
  Block,
  ListItem,
  InlineBlock,
  Table,
  InlineTable,
  TableRowGroup,
  TableHeaderGroup,
  TableFooterGroup,
  TableRow,
  TableColumnGroup,
  TableColumn,
  TableCell,
  TableCaption,
  None,
  Ruby,
  RubyText,
  Flex,
  InlineFlex,
  Grid,
  InlineGrid,
  Contents,
  FlowRoot,
  Box,
  InlineBox
};
enum class EPosition : uint8_t { Static, Relative, Absolute, Fixed, Sticky };
enum class EFloat : uint8_t { None, Left, Right };
enum class EClear : uint8_t { None, Left, Right, Both };
enum class EOverflow : uint8_t { Visible, Hidden, Scroll, Auto, Clip };
enum class EVisibility : uint8_t { Visible, Hidden, Collapse };
// What white-space-collapse and text-wrap-mode make of spaces (and tabs),
// line breaks and wrapping, by the white-space keywords that name them
// (PreLineNoWrap: preserve-breaks nowrap, which none names).
enum class EWhiteSpace : uint8_t {
  Normal,
  Pre,
  NoWrap,
  PreWrap,
  PreLine,
  BreakSpaces,
  PreLineNoWrap
};
inline bool collapsesSpaces(EWhiteSpace ws) {
  return ws == EWhiteSpace::Normal || ws == EWhiteSpace::NoWrap || ws == EWhiteSpace::PreLine ||
         ws == EWhiteSpace::PreLineNoWrap;
}
inline bool preservesNewlines(EWhiteSpace ws) {
  return ws != EWhiteSpace::Normal && ws != EWhiteSpace::NoWrap;
}
inline bool wraps(EWhiteSpace ws) {
  return ws != EWhiteSpace::NoWrap && ws != EWhiteSpace::Pre && ws != EWhiteSpace::PreLineNoWrap;
}
// Keyword indexes of white-space-collapse ("collapse preserve
// preserve-breaks break-spaces"), text-wrap-mode ("wrap nowrap") and
// text-wrap-style ("auto balance stable pretty").
constexpr int kWhiteSpacePreserve = 1, kWhiteSpacePreserveBreaks = 2, kWhiteSpaceBreakSpaces = 3;
constexpr int kTextWrapNoWrap = 1;
constexpr int kTextWrapBalance = 1;
// Keyword index of hyphens: none ("manual none auto"): soft hyphens break
// no line.
constexpr int kHyphensNone = 1;
// Keyword indexes of word-break ("normal break-all keep-all break-word"),
// line-break ("auto loose normal strict anywhere") and overflow-wrap
// ("normal break-word anywhere").
constexpr int kWordBreakAll = 1, kWordBreakKeepAll = 2, kWordBreakWord = 3;
constexpr int kLineBreakAnywhere = 4;
constexpr int kOverflowWrapBreakWord = 1, kOverflowWrapAnywhere = 2;
enum class ETextAlignValue : uint8_t {
  Start,
  End,
  Left,
  Right,
  Center,
  Justify,
  WebkitLeft,
  WebkitRight,
  WebkitCenter,
  WebkitAuto,
  MatchParent,
  InternalCenter  // a th's own: centred unless its parent's text-align is not the initial one
};
enum class EDirection : uint8_t { Ltr, Rtl };

// How much of the room a line leaves goes before its content under an
// alignment, in a block of that direction: 0 (left), 0.5 or 1 (right).
inline float alignmentShare(ETextAlignValue align, bool ltr) {
  switch (align) {
    case ETextAlignValue::Right:
    case ETextAlignValue::WebkitRight:
      return 1;
    case ETextAlignValue::Center:
    case ETextAlignValue::WebkitCenter:
      return 0.5f;
    case ETextAlignValue::Start:
    case ETextAlignValue::Justify:
    case ETextAlignValue::WebkitAuto:
    case ETextAlignValue::MatchParent:
      return ltr ? 0 : 1;
    case ETextAlignValue::End:
      return ltr ? 1 : 0;
    default:
      return 0;
  }
}
enum class EWritingMode : uint8_t { HorizontalTb, VerticalRl, VerticalLr, SidewaysRl, SidewaysLr };
enum class ETextOrientation : uint8_t { Mixed, Upright, Sideways, SidewaysRight, VerticalRight };
enum class EBorderStyle : uint8_t {
  None,
  Hidden,
  Inset,
  Groove,
  Outset,
  Ridge,
  Dotted,
  Dashed,
  Solid,
  Double
};
enum class EFontStyle : uint8_t { Normal, Italic, Oblique };
enum class ETextTransform : uint8_t { None, Capitalize, Uppercase, Lowercase };
enum class EBreakBetween : uint8_t {
  Auto,
  Avoid,
  AvoidPage,
  Page,
  Left,
  Right,
  Recto,
  Verso,
  AvoidColumn,
  Column
};
enum class EBreakInside : uint8_t { Auto, Avoid, AvoidPage, AvoidColumn };
enum class EBoxDecorationBreak : uint8_t { Slice, Clone };
enum class EListStylePosition : uint8_t { Outside, Inside };
enum class ERubyPosition : uint8_t { Over, Under, Before, After, InterCharacter };

struct FontFamilyName {
  String name;
  bool generic = false;
  bool operator==(const FontFamilyName&) const = default;
};

struct TextEmphasisMark {
  enum Fill : uint8_t { Filled, Open };
  enum Shape : uint8_t { None, Dot, Circle, DoubleCircle, Triangle, Sesame, Custom, Auto };
  Fill fill = Filled;
  Shape shape = None;
  bool fillGiven = false;
  String custom;
  bool operator==(const TextEmphasisMark&) const = default;
};

// A decoration an element draws through its own text and its
// descendants': its lines (the bits of text-decoration-line), in its
// text-decoration-style and its text-decoration-color.
struct AppliedTextDecoration {
  int lines = 0;
  uint8_t style = 0;
  RGBA32 color = 0xFF000000;
  // Its text-decoration-thickness, text-underline-offset (auto or a length
  // or percentage of 1em) and text-underline-position (keyword index).
  Length thickness{Length::Auto};
  Length underlineOffset{Length::Auto};
  uint8_t underlinePosition = 0;
  bool operator==(const AppliedTextDecoration&) const = default;
};
// Keyword indexes of text-underline-position: from-font and under ("auto
// from-font under left right").
constexpr int kUnderlineFromFont = 1, kUnderlineUnder = 2;

// The decorations in effect for an element's text, the outermost
// decorating element's first; shared between the styles that inherit them.
class AppliedTextDecorations {
 public:
  const std::vector<AppliedTextDecoration>& list() const;
  void add(const AppliedTextDecoration& decoration);
  bool operator==(const AppliedTextDecorations& other) const { return list() == other.list(); }

 private:
  std::shared_ptr<const std::vector<AppliedTextDecoration>> list_;
};

class RenderStyle {
 public:
  RenderStyle();
  // The initial style of a root element, with the default font size.
  static std::shared_ptr<RenderStyle> createInitial(float defaultFontSize);
  // A style that inherits the inherited properties of parent.
  static std::shared_ptr<RenderStyle> createInheriting(const RenderStyle& parent);
  // Every value the same (custom properties: the same shared set).
  bool operator==(const RenderStyle&) const = default;

  // Generic access by property.
  int keyword(CSSPropertyID id) const;
  void setKeyword(CSSPropertyID id, int index);
  const Length& length(CSSPropertyID id) const;
  void setLength(CSSPropertyID id, Length length);
  const StyleColor& styleColor(CSSPropertyID id) const;
  void setStyleColor(CSSPropertyID id, StyleColor color);
  // A colour property resolved (currentcolor is the color property).
  RGBA32 resolvedColor(CSSPropertyID id) const;
  // Component properties (content, transforms, shadows, backgrounds,
  // counters, quotes, cursor): the computed components, or nullptr when the
  // property has its initial value.
  const CSSValue* component(CSSPropertyID id) const;
  void setComponent(CSSPropertyID id, const CSSValue* value);
  // Copies one property from another style (inherit).
  void copyProperty(CSSPropertyID id, const RenderStyle& from);
  // Copies the value of another property of the same kind (a side of a
  // box turned into another side).
  void copyPropertyFrom(CSSPropertyID id, const RenderStyle& from, CSSPropertyID fromId);
  // Sets one property to its initial value.
  void resetProperty(CSSPropertyID id);

  // Typed accessors for layout.
  EDisplay display() const { return static_cast<EDisplay>(keyword(CSSPropertyDisplay)); }
  EPosition position() const { return static_cast<EPosition>(keyword(CSSPropertyPosition)); }
  EFloat floating() const { return static_cast<EFloat>(keyword(CSSPropertyFloat)); }
  EClear clear() const { return static_cast<EClear>(keyword(CSSPropertyClear)); }
  EOverflow overflowX() const { return static_cast<EOverflow>(keyword(CSSPropertyOverflowX)); }
  EOverflow overflowY() const { return static_cast<EOverflow>(keyword(CSSPropertyOverflowY)); }
  // Overflow other than visible on either axis (the box clips).
  bool hasOverflowClip() const {
    return overflowX() != EOverflow::Visible || overflowY() != EOverflow::Visible;
  }
  // Overflow hidden, scroll or auto on either axis (clip alone is no
  // scroll container).
  static bool scrolls(EOverflow o) { return o != EOverflow::Visible && o != EOverflow::Clip; }
  bool isScrollContainer() const { return scrolls(overflowX()) || scrolls(overflowY()); }
  EVisibility visibility() const {
    return static_cast<EVisibility>(keyword(CSSPropertyVisibility));
  }
  EWhiteSpace whiteSpace() const {
    const bool nowrap = keyword(CSSPropertyTextWrapMode) == kTextWrapNoWrap;
    switch (keyword(CSSPropertyWhiteSpaceCollapse)) {
      case kWhiteSpacePreserve:
        return nowrap ? EWhiteSpace::Pre : EWhiteSpace::PreWrap;
      case kWhiteSpacePreserveBreaks:
        return nowrap ? EWhiteSpace::PreLineNoWrap : EWhiteSpace::PreLine;
      case kWhiteSpaceBreakSpaces:
        // Kept spaces that break nothing: as pre.
        return nowrap ? EWhiteSpace::Pre : EWhiteSpace::BreakSpaces;
      default:
        return nowrap ? EWhiteSpace::NoWrap : EWhiteSpace::Normal;
    }
  }
  // Whether the block balances its lines (text-wrap: balance).
  bool balancesLines() const { return keyword(CSSPropertyTextWrapStyle) == kTextWrapBalance; }
  ETextAlignValue textAlign() const {
    return static_cast<ETextAlignValue>(keyword(CSSPropertyTextAlign));
  }
  EDirection direction() const { return static_cast<EDirection>(keyword(CSSPropertyDirection)); }
  EWritingMode writingMode() const {
    return static_cast<EWritingMode>(keyword(CSSPropertyWritingMode));
  }
  bool isHorizontalWritingMode() const { return writingMode() == EWritingMode::HorizontalTb; }
  ETextOrientation textOrientation() const {
    return static_cast<ETextOrientation>(keyword(CSSPropertyTextOrientation));
  }
  // Whether lines of this style align their boxes on central baselines, as
  // vertical text does unless it is set sideways.
  bool usesCentralBaseline() const {
    return !isHorizontalWritingMode() && textOrientation() != ETextOrientation::Sideways &&
           textOrientation() != ETextOrientation::SidewaysRight;
  }
  bool textCombineAll() const { return keyword(CSSPropertyTextCombineUpright) == 1; }
  ERubyPosition rubyPosition() const {
    return static_cast<ERubyPosition>(keyword(CSSPropertyRubyPosition));
  }
  EFontStyle fontStyle() const { return static_cast<EFontStyle>(keyword(CSSPropertyFontStyle)); }
  // font-variant-caps: 0 normal, 1 small-caps, 2 all-small-caps, 3
  // petite-caps, 4 all-petite-caps, 5 unicase, 6 titling-caps.
  // Small capitals drawn from capitals at a smaller size (none where
  // font-synthesis forbids it: the font's own small capitals or none);
  // petite capitals are drawn as small ones, titling capitals as normal
  // letters.
  bool smallCaps() const {
    const int caps = keyword(CSSPropertyFontVariant);
    return caps >= 1 && caps <= 4 && keyword(CSSPropertyFontSynthesisSmallCaps) == 0;
  }
  // Capitals too are drawn small (all-small-caps, all-petite-caps).
  bool allSmallCaps() const {
    return smallCaps() &&
           (keyword(CSSPropertyFontVariant) == 2 || keyword(CSSPropertyFontVariant) == 4);
  }
  // Capitals (and digits and signs) drawn small, lower-case letters as
  // they are (unicase).
  bool unicase() const {
    return keyword(CSSPropertyFontVariant) == 5 && keyword(CSSPropertyFontSynthesisSmallCaps) == 0;
  }
  // text-indent's keywords: the indent goes on every line but those it
  // would go on (hanging), and on each line after a forced break too
  // (each-line).
  bool textIndentHanging() const { return textIndentHas(u"hanging"); }
  bool textIndentEachLine() const { return textIndentHas(u"each-line"); }
  ETextTransform textTransform() const {
    return static_cast<ETextTransform>(keyword(CSSPropertyTextTransform));
  }
  EBreakBetween breakBefore() const {
    return static_cast<EBreakBetween>(keyword(CSSPropertyBreakBefore));
  }
  EBreakBetween breakAfter() const {
    return static_cast<EBreakBetween>(keyword(CSSPropertyBreakAfter));
  }
  EBreakInside breakInside() const {
    return static_cast<EBreakInside>(keyword(CSSPropertyBreakInside));
  }
  EBoxDecorationBreak boxDecorationBreak() const {
    return static_cast<EBoxDecorationBreak>(keyword(CSSPropertyBoxDecorationBreak));
  }
  EBorderStyle borderStyle(CSSPropertyID sideStyle) const {
    return static_cast<EBorderStyle>(keyword(sideStyle));
  }
  EListStylePosition listStylePosition() const {
    return static_cast<EListStylePosition>(keyword(CSSPropertyListStylePosition));
  }
  // -nrvn-text-emphasis-align: 0 none, 1 half, 2 full.
  int textEmphasisAlign() const { return keyword(CSSPropertyTextEmphasisAlign); }

  float fontSize() const { return fontSize_; }
  // Sets the size, and the size that relative sizes build on.
  void setFontSize(float px) { fontSize_ = specifiedFontSize_ = px; }
  // The size before the smallest size fonts are set in raised it: the
  // children's relative font sizes build on it.
  float specifiedFontSize() const { return specifiedFontSize_; }
  void raiseFontSizeTo(float px) { fontSize_ = std::max(fontSize_, px); }
  // The font-size keyword the size came from (1 xx-small .. 8 xxx-large),
  // 0 when it came from a length; it follows inheritance so that a change
  // to or from monospace picks the other default size.
  int fontSizeKeyword() const { return fontSizeKeyword_; }
  void setFontSizeKeyword(int keyword) { fontSizeKeyword_ = keyword; }
  // Whether the size came from a keyword through em or percent steps: a
  // change to or from monospace then scales it by the default sizes' ratio.
  bool fontSizeFromKeyword() const { return fontSizeFromKeyword_; }
  void setFontSizeFromKeyword(bool derived) { fontSizeFromKeyword_ = derived; }
  int fontWeight() const { return fontWeight_; }
  void setFontWeight(int weight) { fontWeight_ = weight; }
  const std::vector<FontFamilyName>& fontFamily() const { return fontFamily_; }
  void setFontFamily(std::vector<FontFamilyName> families) { fontFamily_ = std::move(families); }
  bool isMonospace() const {
    return fontFamily_.size() == 1 && fontFamily_[0].generic && fontFamily_[0].name == u"monospace";
  }
  RGBA32 color() const { return styleColor(CSSPropertyColor).rgb; }
  // Normal, Fixed (px), Percent or Number.
  const Length& lineHeight() const { return length(CSSPropertyLineHeight); }
  // The line height in percent when the cascade gave it as a percentage
  // (it computes to pixels), else -1.
  float lineHeightPercent() const { return lineHeightPercent_; }
  void setLineHeightPercent(float percent) { lineHeightPercent_ = percent; }

  // The computed custom properties (inherited, their var() references
  // substituted), shared between the styles that inherit them unchanged;
  // null when there are none.
  using CustomProperties = std::map<String, String>;
  const std::shared_ptr<const CustomProperties>& customProperties() const {
    return customProperties_;
  }
  void setCustomProperties(std::shared_ptr<const CustomProperties> properties) {
    customProperties_ = std::move(properties);
  }
  // Whether a box that positioning made a block was inline-level before:
  // its static position is then on its line, not below it.
  bool originalDisplayInline() const { return originalDisplayInline_; }
  void setOriginalDisplayInline(bool inlineLevel) { originalDisplayInline_ = inlineLevel; }
  bool hasAutoZIndex() const { return zIndexAuto_; }
  int zIndex() const { return zIndex_; }
  void setZIndex(bool autoIndex, int index) { zIndexAuto_ = autoIndex, zIndex_ = index; }
  int orphans() const { return orphans_; }
  int widows() const { return widows_; }
  void setOrphans(int n) { orphans_ = n; }
  void setWidows(int n) { widows_ = n; }
  // The number of columns asked for; 0 for auto.
  int columnCount() const { return columnCount_; }
  void setColumnCount(int n) { columnCount_ = n; }
  // A transform other than none.
  bool hasTransform() const;
  // The ratio of width to height that aspect-ratio gives, 0 for none (auto,
  // or a ratio of a zero or infinite part); withAuto: "auto" stands with it
  // (a natural ratio of replaced content comes first).
  float aspectRatio(bool* withAuto = nullptr) const;
  float opacity() const { return opacity_; }
  void setOpacity(float opacity) { opacity_ = opacity; }
  // The element's own zoom factor and the product down the tree.
  float zoom() const { return zoom_; }
  void setZoom(float zoom) { zoom_ = zoom; }
  float effectiveZoom() const { return effectiveZoom_; }
  void setEffectiveZoom(float zoom) { effectiveZoom_ = zoom; }
  // The content's language (inherited): the lang or xml:lang of the
  // element or the nearest above that has one, lower case; empty for none.
  const std::string& locale() const { return locale_; }
  void setLocale(std::string locale) { locale_ = std::move(locale); }

  // vertical-align: a keyword (index into the list below) or a length.
  // 0 baseline, 1 sub, 2 super, 3 text-top, 4 text-bottom, 5 middle, 6 top,
  // 7 bottom, 8 -webkit-baseline-middle, 9 a length.
  int verticalAlign() const { return verticalAlign_; }
  const Length& verticalAlignLength() const { return verticalAlignLength_; }
  void setVerticalAlign(int keyword, Length length = {}) {
    verticalAlign_ = keyword, verticalAlignLength_ = length;
  }
  // Corner radii: horizontal and vertical.
  std::pair<Length, Length> borderRadius(CSSPropertyID corner) const;
  void setBorderRadius(CSSPropertyID corner, Length h, Length v);
  // Decoration bits: 1 underline, 2 overline, 4 line-through, 8 blink.
  int textDecorationLine() const { return decorationLine_; }
  void setTextDecorationLine(int bits) { decorationLine_ = bits; }
  // The decorations in effect: the element's own and its ancestors'.
  int textDecorationsInEffect() const { return decorationsInEffect_; }
  void setTextDecorationsInEffect(int bits) { decorationsInEffect_ = bits; }
  // Each decoration in effect with its style and colour.
  const AppliedTextDecorations& appliedTextDecorations() const { return appliedDecorations_; }
  void setAppliedTextDecorations(AppliedTextDecorations decorations) {
    appliedDecorations_ = std::move(decorations);
  }
  const TextEmphasisMark& textEmphasisMark() const { return emphasis_; }
  // The text of the emphasis mark drawn over each character (empty for
  // none): each shape's filled or open character, or the custom string.
  String textEmphasisMarkString() const;
  // Whether text-emphasis-position puts the marks under the text ("under",
  // or "left" in vertical text) rather than over it (above, or right).
  bool textEmphasisUnder() const;
  void setTextEmphasisMark(TextEmphasisMark mark) { emphasis_ = std::move(mark); }
  // Border width in px after the style rule (0 when the style is none or
  // hidden).
  float borderWidth(CSSPropertyID sideWidth) const;
  // A table's border spacing across (or, vertical, down) in whole pixels,
  // toward zero, as browsers keep it.
  float borderSpacing(bool vertical) const;

 private:
  bool textIndentHas(std::u16string_view keyword) const;
  std::vector<uint8_t> keywords_;
  std::vector<Length> lengths_;
  std::vector<StyleColor> colors_;
  std::map<CSSPropertyID, CSSValue> components_;
  float fontSize_ = 16, specifiedFontSize_ = 16;
  float lineHeightPercent_ = -1;
  int fontSizeKeyword_ = 4;
  bool fontSizeFromKeyword_ = false;
  int fontWeight_ = 400;
  std::vector<FontFamilyName> fontFamily_;
  bool zIndexAuto_ = true;
  bool originalDisplayInline_ = false;
  std::shared_ptr<const CustomProperties> customProperties_;
  int zIndex_ = 0;
  int orphans_ = 2, widows_ = 2;
  int columnCount_ = 0;
  float opacity_ = 1, zoom_ = 1, effectiveZoom_ = 1;
  std::string locale_;
  int verticalAlign_ = 0;
  Length verticalAlignLength_;
  Length radii_[4][2];
  int decorationLine_ = 0, decorationsInEffect_ = 0;
  AppliedTextDecorations appliedDecorations_;
  TextEmphasisMark emphasis_;
};

}  // namespace WebCore
