// The style properties the engine knows: longhands (each with its grammar,
// whether it inherits and, for keyword properties, its keywords with the
// initial one first) and the shorthands that expand into them. Names with
// the "-webkit-" and "-epub-" prefixes are aliases of the same properties.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/webengine/EngineString.h"

namespace WebCore {

// How a longhand's value is read (CSSPropertyParser) and computed
// (StyleBuilder).
enum class CSSGrammar : uint8_t {
  // The only grammar whose keywords column is split into a list, so keywordIndex and keywordAt
  // find words for these longhands alone. The first word doubles as the initial value.
  Keyword,       // one of the keywords
  // Negative values belong to this grammar, as its users text-indent and outline-offset need.
  Length,        // <length-percentage>
  // Used by the margins and the offsets, physical and flow-relative, and by the thickness and
  // offset of text decoration lines. The word auto is part of the grammar, so these rows leave the
  // keywords column empty.
  LengthAuto,    // <length-percentage> | auto
  // Used by the paddings, which have neither auto nor negative values.
  LengthNN,      // non-negative <length-percentage>
  // Used by width and height, their minimums, the flow-relative counterparts of these, and
  // column-width.
  LengthNNAuto,  // non-negative <length-percentage> | auto
  // Used by the maximum sizes, where none means that there is no limit.
  LengthNNNone,  // non-negative <length-percentage> | none
  // Shared by the border sides, outline-width and column-rule-width. initialValueText gives
  // "medium" for this grammar.
  BorderWidth,   // thin | medium | thick | non-negative <length>
  // initialValueText separates background-color from the other users of this grammar, since its
  // initial value is transparent.
  Color,         // <color>, initial currentcolor unless the row says black
  // Used by font-size alone; initialValueText gives "medium".
  FontSize,
  // Used by font-weight alone; initialValueText gives "normal".
  FontWeight,
  // Used by font-family alone, whose value is a list of names and so cannot be reduced to a
  // keyword index.
  FontFamily,
  // Used by line-height alone. The font shorthand sets it too, and initialValueText gives "normal"
  // for it.
  LineHeight,
  // Used by letter-spacing, word-spacing and column-gap; initialValueText gives "normal" for the
  // three.
  Spacing,         // normal | <length>
  // The rows of z-index and column-count carry "auto" in the keywords column, those of orphans and
  // widows nothing. The word is not entered in the keyword lists, so keywordIndex gives -1 for it;
  // read it from the row through propertyInfo.
  Integer,         // <integer> | auto (z-index) or plain integer
  // Taking a percentage as a fraction means that 50% and 0.5 are the same value.
  Number,          // <number> or percentage as fraction (opacity, zoom)
  // Used by vertical-align alone. Its keywords are not in the row, so keywordIndex does not find
  // them.
  VerticalAlign,   // keywords | <length-percentage>
  // Used by the corner radii. Two values are the horizontal and the vertical radius of the corner.
  Radius,          // one or two non-negative <length-percentage>
  // Used by text-decoration-line alone. Several lines can be combined, which a single keyword
  // index could not express; initialValueText gives "none".
  DecorationLine,  // none | [underline || overline || line-through || blink]
  // Used by text-emphasis-style alone. It mixes words with a free string, so it is not a Keyword
  // row; initialValueText gives "none".
  EmphasisStyle,   // none | [filled | open] || [dot | circle | ...] | <string>
  // Covers properties whose values share no common shape. The grammar therefore says nothing about
  // the initial value, and initialValueText looks at the id for some of them.
  Component,       // kept as parsed component values (content, transforms, ...)
};

// One row per longhand: identifier, CSS name, whether it inherits, grammar, keywords. The list is
// expanded once into enumerators and once into the info table, so a row's position is its id in
// both. The rows from MarginBlockStart to MaxBlockSize must stay together and in their order,
// since ids in that range are computed by addition and tested as a range. In a Keyword row the
// initial keyword stands first, and the order of font-stretch must also match the table in
// fontStretchPercentage. New rows fit most easily outside that range.
#define WEBCORE_LONGHANDS(X)                                                                      \
  X(Display, "display", false, Keyword,                                                           \
    "inline block list-item inline-block table inline-table table-row-group "                     \
    "table-header-group table-footer-group table-row table-column-group table-column "            \
    "table-cell table-caption none ruby ruby-text flex inline-flex grid inline-grid contents "    \
    "flow-root -webkit-box -webkit-inline-box")                                                   \
  X(Position, "position", false, Keyword, "static relative absolute fixed sticky")                \
  X(Float, "float", false, Keyword, "none left right inline-start inline-end")                    \
  X(Clear, "clear", false, Keyword, "none left right both inline-start inline-end")               \
  X(ZIndex, "z-index", false, Integer, "auto")                                                    \
  X(Top, "top", false, LengthAuto, "")                                                            \
  X(Right, "right", false, LengthAuto, "")                                                        \
  X(Bottom, "bottom", false, LengthAuto, "")                                                      \
  X(Left, "left", false, LengthAuto, "")                                                          \
  X(Width, "width", false, LengthNNAuto, "")                                                      \
  X(Height, "height", false, LengthNNAuto, "")                                                    \
  X(MinWidth, "min-width", false, LengthNNAuto, "")                                               \
  X(MinHeight, "min-height", false, LengthNNAuto, "")                                             \
  X(MaxWidth, "max-width", false, LengthNNNone, "")                                               \
  X(MaxHeight, "max-height", false, LengthNNNone, "")                                             \
  X(BoxSizing, "box-sizing", false, Keyword, "content-box border-box")                            \
  X(MarginTop, "margin-top", false, LengthAuto, "")                                               \
  X(MarginRight, "margin-right", false, LengthAuto, "")                                           \
  X(MarginBottom, "margin-bottom", false, LengthAuto, "")                                         \
  X(MarginLeft, "margin-left", false, LengthAuto, "")                                             \
  X(PaddingTop, "padding-top", false, LengthNN, "")                                               \
  X(PaddingRight, "padding-right", false, LengthNN, "")                                           \
  X(PaddingBottom, "padding-bottom", false, LengthNN, "")                                         \
  X(PaddingLeft, "padding-left", false, LengthNN, "")                                             \
  X(BorderTopWidth, "border-top-width", false, BorderWidth, "")                                   \
  X(BorderRightWidth, "border-right-width", false, BorderWidth, "")                               \
  X(BorderBottomWidth, "border-bottom-width", false, BorderWidth, "")                             \
  X(BorderLeftWidth, "border-left-width", false, BorderWidth, "")                                 \
  X(BorderTopStyle, "border-top-style", false, Keyword, kBorderStyles)                            \
  X(BorderRightStyle, "border-right-style", false, Keyword, kBorderStyles)                        \
  X(BorderBottomStyle, "border-bottom-style", false, Keyword, kBorderStyles)                      \
  X(BorderLeftStyle, "border-left-style", false, Keyword, kBorderStyles)                          \
  X(BorderTopColor, "border-top-color", false, Color, "")                                         \
  X(BorderRightColor, "border-right-color", false, Color, "")                                     \
  X(BorderBottomColor, "border-bottom-color", false, Color, "")                                   \
  X(BorderLeftColor, "border-left-color", false, Color, "")                                       \
  X(BorderTopLeftRadius, "border-top-left-radius", false, Radius, "")                             \
  X(BorderTopRightRadius, "border-top-right-radius", false, Radius, "")                           \
  X(BorderBottomRightRadius, "border-bottom-right-radius", false, Radius, "")                     \
  X(BorderBottomLeftRadius, "border-bottom-left-radius", false, Radius, "")                       \
  X(OutlineWidth, "outline-width", false, BorderWidth, "")                                        \
  X(OutlineStyle, "outline-style", false, Keyword, "none auto " kBorderStylesAfterNone)           \
  X(OutlineColor, "outline-color", false, Color, "")                                              \
  X(OutlineOffset, "outline-offset", false, Length, "")                                           \
  X(OverflowX, "overflow-x", false, Keyword, "visible hidden scroll auto clip")                   \
  X(OverflowY, "overflow-y", false, Keyword, "visible hidden scroll auto clip")                   \
  X(Visibility, "visibility", true, Keyword, "visible hidden collapse")                           \
  X(Opacity, "opacity", false, Number, "")                                                        \
  X(Zoom, "zoom", false, Number, "")                                                              \
  X(ListStyleType, "list-style-type", true, Keyword,                                              \
    "disc circle square decimal decimal-leading-zero lower-roman upper-roman lower-greek "        \
    "lower-alpha lower-latin upper-alpha upper-latin armenian georgian hiragana katakana "        \
    "hiragana-iroha katakana-iroha cjk-ideographic none hebrew lower-armenian upper-armenian "    \
    "disclosure-open disclosure-closed arabic-indic persian devanagari bengali gurmukhi "         \
    "gujarati oriya tamil telugu kannada malayalam thai lao tibetan myanmar khmer cambodian "     \
    "mongolian cjk-decimal cjk-earthly-branch cjk-heavenly-stem simp-chinese-informal "           \
    "simp-chinese-formal trad-chinese-informal trad-chinese-formal japanese-informal "            \
    "japanese-formal korean-hangul-formal korean-hanja-informal korean-hanja-formal "             \
    "ethiopic-numeric")                                                                           \
  X(ListStylePosition, "list-style-position", true, Keyword, "outside inside")                    \
  X(ListStyleImage, "list-style-image", true, Component, "")                                      \
  X(TableLayout, "table-layout", false, Keyword, "auto fixed")                                    \
  X(BorderCollapse, "border-collapse", true, Keyword, "separate collapse")                        \
  X(BorderSpacing, "border-spacing", true, Component, "")                                         \
  X(CaptionSide, "caption-side", true, Keyword, "top bottom")                                     \
  X(EmptyCells, "empty-cells", true, Keyword, "show hide")                                        \
  X(TextAlign, "text-align", true, Keyword,                                                       \
    "start end left right center justify -webkit-left -webkit-right -webkit-center "              \
    "-webkit-auto match-parent -internal-center")                                                 \
  X(TextAlignLast, "text-align-last", true, Keyword, "auto start end left right center justify")  \
  X(TextJustify, "text-justify", true, Keyword, "auto none inter-word inter-character")           \
  X(TextIndent, "text-indent", true, Length, "")                                                  \
  X(LineHeight, "line-height", true, LineHeight, "")                                              \
  X(WhiteSpaceCollapse, "white-space-collapse", true, Keyword,                                    \
    "collapse preserve preserve-breaks break-spaces")                                             \
  X(TextWrapMode, "text-wrap-mode", true, Keyword, "wrap nowrap")                                 \
  X(TextWrapStyle, "text-wrap-style", true, Keyword, "auto balance stable pretty")                \
  X(LetterSpacing, "letter-spacing", true, Spacing, "")                                           \
  X(WordSpacing, "word-spacing", true, Spacing, "")                                               \
  X(WordBreak, "word-break", true, Keyword, "normal break-all keep-all break-word")               \
  X(OverflowWrap, "overflow-wrap", true, Keyword, "normal break-word anywhere")                   \
  X(LineBreak, "line-break", true, Keyword, "auto loose normal strict anywhere")                  \
  X(Hyphens, "hyphens", true, Keyword, "manual none auto")                                        \
  X(TextTransform, "text-transform", true, Keyword, "none capitalize uppercase lowercase")        \
  X(TextDecorationLine, "text-decoration-line", false, DecorationLine, "")                        \
  X(TextDecorationStyle, "text-decoration-style", false, Keyword,                                 \
    "solid double dotted dashed wavy")                                                            \
  X(TextDecorationColor, "text-decoration-color", false, Color, "")                               \
  X(TextDecorationThickness, "text-decoration-thickness", false, LengthAuto, "")                  \
  X(TextUnderlineOffset, "text-underline-offset", true, LengthAuto, "")                           \
  X(TextUnderlinePosition, "text-underline-position", true, Keyword,                              \
    "auto from-font under left right")                                                            \
  X(TextShadow, "text-shadow", true, Component, "")                                               \
  X(BoxShadow, "box-shadow", false, Component, "")                                                \
  X(VerticalAlign, "vertical-align", false, VerticalAlign, "")                                    \
  X(Direction, "direction", true, Keyword, "ltr rtl")                                             \
  X(UnicodeBidi, "unicode-bidi", false, Keyword,                                                  \
    "normal embed bidi-override isolate isolate-override plaintext")                              \
  X(WritingMode, "writing-mode", true, Keyword,                                                   \
    "horizontal-tb vertical-rl vertical-lr sideways-rl sideways-lr")                              \
  X(TextOrientation, "text-orientation", true, Keyword,                                           \
    "mixed upright sideways sideways-right vertical-right")                                       \
  X(TextCombineUpright, "text-combine-upright", true, Keyword, "none all")                        \
  X(RubyPosition, "ruby-position", true, Keyword, "over under before after inter-character")      \
  X(TextEmphasisStyle, "text-emphasis-style", true, EmphasisStyle, "")                            \
  X(TextEmphasisColor, "text-emphasis-color", true, Color, "")                                    \
  X(TextEmphasisPosition, "text-emphasis-position", true, Component, "")                          \
  X(TextEmphasisAlign, "-nrvn-text-emphasis-align", true, Keyword, "none half full")              \
  X(BreakBefore, "break-before", false, Keyword,                                                  \
    "auto avoid avoid-page page left right recto verso avoid-column column")                      \
  X(BreakAfter, "break-after", false, Keyword,                                                    \
    "auto avoid avoid-page page left right recto verso avoid-column column")                      \
  X(BreakInside, "break-inside", false, Keyword, "auto avoid avoid-page avoid-column")            \
  X(Orphans, "orphans", true, Integer, "")                                                        \
  X(Widows, "widows", true, Integer, "")                                                          \
  X(BoxDecorationBreak, "box-decoration-break", false, Keyword, "slice clone")                    \
  X(BackgroundColor, "background-color", false, Color, "")                                        \
  X(BackgroundImage, "background-image", false, Component, "")                                    \
  X(BackgroundRepeat, "background-repeat", false, Component, "")                                  \
  X(BackgroundPosition, "background-position", false, Component, "")                              \
  X(BackgroundSize, "background-size", false, Component, "")                                      \
  X(BackgroundAttachment, "background-attachment", false, Keyword, "scroll fixed local")          \
  X(BackgroundClip, "background-clip", false, Keyword, "border-box padding-box content-box text") \
  X(BackgroundOrigin, "background-origin", false, Keyword, "padding-box border-box content-box")  \
  X(Content, "content", false, Component, "")                                                     \
  X(Quotes, "quotes", true, Component, "")                                                        \
  X(TabSize, "tab-size", true, Component, "")                                                     \
  X(CounterReset, "counter-reset", false, Component, "")                                          \
  X(CounterIncrement, "counter-increment", false, Component, "")                                  \
  X(CounterSet, "counter-set", false, Component, "")                                              \
  X(Transform, "transform", false, Component, "")                                                 \
  X(TransformOrigin, "transform-origin", false, Component, "")                                    \
  X(Color, "color", true, Color, "")                                                              \
  X(FontFamily, "font-family", true, FontFamily, "")                                              \
  X(FontSize, "font-size", true, FontSize, "")                                                    \
  X(FontStyle, "font-style", true, Keyword, "normal italic oblique")                              \
  X(FontWeight, "font-weight", true, FontWeight, "")                                              \
  X(FontVariant, "font-variant", true, Keyword,                                                   \
    "normal small-caps all-small-caps petite-caps all-petite-caps unicase titling-caps")          \
  X(FontStretch, "font-stretch", true, Keyword,                                                   \
    "normal ultra-condensed extra-condensed condensed semi-condensed semi-expanded expanded "     \
    "extra-expanded ultra-expanded")                                                              \
  X(Cursor, "cursor", true, Component, "")                                                        \
  X(BorderImage, "border-image", false, Component, "")                                            \
  X(MarginBlockStart, "margin-block-start", false, LengthAuto, "")                                \
  X(MarginBlockEnd, "margin-block-end", false, LengthAuto, "")                                    \
  X(MarginInlineStart, "margin-inline-start", false, LengthAuto, "")                              \
  X(MarginInlineEnd, "margin-inline-end", false, LengthAuto, "")                                  \
  X(PaddingBlockStart, "padding-block-start", false, LengthNN, "")                                \
  X(PaddingBlockEnd, "padding-block-end", false, LengthNN, "")                                    \
  X(PaddingInlineStart, "padding-inline-start", false, LengthNN, "")                              \
  X(PaddingInlineEnd, "padding-inline-end", false, LengthNN, "")                                  \
  X(BorderBlockStartWidth, "border-block-start-width", false, BorderWidth, "")                    \
  X(BorderBlockEndWidth, "border-block-end-width", false, BorderWidth, "")                        \
  X(BorderInlineStartWidth, "border-inline-start-width", false, BorderWidth, "")                  \
  X(BorderInlineEndWidth, "border-inline-end-width", false, BorderWidth, "")                      \
  X(BorderBlockStartStyle, "border-block-start-style", false, Keyword, kBorderStyles)             \
  X(BorderBlockEndStyle, "border-block-end-style", false, Keyword, kBorderStyles)                 \
  X(BorderInlineStartStyle, "border-inline-start-style", false, Keyword, kBorderStyles)           \
  X(BorderInlineEndStyle, "border-inline-end-style", false, Keyword, kBorderStyles)               \
  X(BorderBlockStartColor, "border-block-start-color", false, Color, "")                          \
  X(BorderBlockEndColor, "border-block-end-color", false, Color, "")                              \
  X(BorderInlineStartColor, "border-inline-start-color", false, Color, "")                        \
  X(BorderInlineEndColor, "border-inline-end-color", false, Color, "")                            \
  X(InsetBlockStart, "inset-block-start", false, LengthAuto, "")                                  \
  X(InsetBlockEnd, "inset-block-end", false, LengthAuto, "")                                      \
  X(InsetInlineStart, "inset-inline-start", false, LengthAuto, "")                                \
  X(InsetInlineEnd, "inset-inline-end", false, LengthAuto, "")                                    \
  X(InlineSize, "inline-size", false, LengthNNAuto, "")                                           \
  X(BlockSize, "block-size", false, LengthNNAuto, "")                                             \
  X(MinInlineSize, "min-inline-size", false, LengthNNAuto, "")                                    \
  X(MinBlockSize, "min-block-size", false, LengthNNAuto, "")                                      \
  X(MaxInlineSize, "max-inline-size", false, LengthNNNone, "")                                    \
  X(MaxBlockSize, "max-block-size", false, LengthNNNone, "")                                      \
  X(ObjectFit, "object-fit", false, Keyword, "fill contain cover none scale-down")                \
  X(ObjectPosition, "object-position", false, Component, "")                                      \
  X(FontKerning, "font-kerning", true, Keyword, "auto normal none")                               \
  X(FontVariantLigatures, "font-variant-ligatures", true, Component, "")                          \
  X(FontVariantNumeric, "font-variant-numeric", true, Component, "")                              \
  X(FontFeatureSettings, "font-feature-settings", true, Component, "")                            \
  X(FontSynthesisWeight, "font-synthesis-weight", true, Keyword, "auto none")                     \
  X(FontSynthesisStyle, "font-synthesis-style", true, Keyword, "auto none")                       \
  X(FontSynthesisSmallCaps, "font-synthesis-small-caps", true, Keyword, "auto none")              \
  X(ColumnCount, "column-count", false, Integer, "auto")                                          \
  X(ColumnWidth, "column-width", false, LengthNNAuto, "")                                         \
  X(ColumnGap, "column-gap", false, Spacing, "")                                                  \
  X(ColumnRuleWidth, "column-rule-width", false, BorderWidth, "")                                 \
  X(ColumnRuleStyle, "column-rule-style", false, Keyword, kBorderStyles)                          \
  X(ColumnRuleColor, "column-rule-color", false, Color, "")                                       \
  X(ColumnFill, "column-fill", false, Keyword, "balance auto")                                    \
  X(ColumnSpan, "column-span", false, Keyword, "none all")                                        \
  X(TextRendering, "text-rendering", true, Keyword,                                               \
    "auto optimizespeed optimizelegibility geometricprecision")                                   \
  X(ImageOrientation, "image-orientation", true, Keyword, "from-image none")                      \
  X(AspectRatio, "aspect-ratio", false, Component, "")

// A macro and not a constant, so that it can stand in a row as a string literal. It may be defined
// after the row list because macros are expanded where the list is used, not where it is written.
// The position of a word is its keyword index: none is 0, hidden 1, solid 8.
#define kBorderStyles "none hidden inset groove outset ridge dotted dashed solid double"
// outline-style puts "none auto " in front of this, and the compiler joins the adjacent literals.
// Hidden is thereby replaced by auto at index 1, and the styles after it keep the same indices as
// in kBorderStyles: inset is 2 and solid is 8 in both lists. A change to one list needs the same
// change in the other to keep that true.
#define kBorderStylesAfterNone "inset groove outset ridge dotted dashed solid double"

// Ids run without gaps: 0 for invalid, then the longhands in row order, then the shorthands, then
// the count. The enum is unscoped, so an id converts to int and can index the tables directly; the
// way back from int needs a cast. Inserting an entry renumbers those after it, so ids should not
// be kept outside the running program.
enum CSSPropertyID : uint16_t {
  // Zero is reserved, so a zero-initialised id means no property, and a test for zero is enough to
  // tell whether a lookup succeeded.
  CSSPropertyInvalid = 0,
// Uses just the first column and pastes it onto the prefix: the row MarginTop yields
// CSSPropertyMarginTop. The other columns are ignored here.
#define WEBCORE_PROPERTY_ID(id, name, inherited, grammar, keywords) CSSProperty##id,
  // Expands to one enumerator per row. Display directly follows CSSPropertyInvalid and so gets 1.
  WEBCORE_LONGHANDS(WEBCORE_PROPERTY_ID)
#undef WEBCORE_PROPERTY_ID
  // Shorthands.
  CSSPropertyMargin,
  // From here on the order is repeated in the shorthand name array in CSSPropertyNames.cpp. A new
  // shorthand needs an entry at the same place in both, and a list of longhands, without which
  // shorthandLonghands returns nothing for it.
  CSSPropertyPadding,
  // Expands to the widths, styles and colours of the four sides and to border-image, so setting
  // border also resets an image set earlier.
  CSSPropertyBorder,
  // The shorthands of a single side cover its width, style and colour, in that order, and leave
  // border-image alone.
  CSSPropertyBorderTop,
  CSSPropertyBorderRight,
  CSSPropertyBorderBottom,
  CSSPropertyBorderLeft,
  // These three cut the other way, one aspect across the four sides, listed top, right, bottom,
  // left. The list of border is built from theirs.
  CSSPropertyBorderWidth,
  CSSPropertyBorderStyle,
  CSSPropertyBorderColor,
  // Its longhands go clockwise from the top left corner: top left, top right, bottom right, bottom
  // left.
  CSSPropertyBorderRadius,
  // Covers colour, style and width. outline-offset is a separate longhand that this shorthand does
  // not touch.
  CSSPropertyOutline,
  // Horizontal first: overflow-x, then overflow-y.
  CSSPropertyOverflow,
  CSSPropertyListStyle,
  // Covers line, style, colour and thickness; the underline's offset and position stay separate.
  CSSPropertyTextDecoration,
  // Covers style and colour. text-emphasis-position is not part of it and keeps its value when the
  // shorthand is set.
  CSSPropertyTextEmphasis,
  // Expands to eight longhands, with background-color last.
  CSSPropertyBackground,
  // Expands to eleven longhands. Besides the parts that are usually written, it takes in
  // line-height, font-kerning, the ligature and numeric variants and font-feature-settings, so
  // setting font affects these as well.
  CSSPropertyFont,
  CSSPropertyMarginBlock,
  CSSPropertyMarginInline,
  CSSPropertyPaddingBlock,
  CSSPropertyPaddingInline,
  // The four flow-relative sides keep the order block-start, block-end, inline-start, inline-end,
  // as the longhand rows do. Their lists are filled by adding 0 to 3 to the block-start width,
  // style and colour.
  CSSPropertyBorderBlockStart,
  CSSPropertyBorderBlockEnd,
  CSSPropertyBorderInlineStart,
  CSSPropertyBorderInlineEnd,
  // Six longhands: width, style and colour of the start side, then the same for the end side.
  CSSPropertyBorderBlock,
  CSSPropertyBorderInline,
  // This and the five after it set one aspect on the two sides of an axis, start before end, and
  // count as flow-relative pairs in isFlowRelativePair.
  CSSPropertyBorderBlockWidth,
  CSSPropertyBorderBlockStyle,
  CSSPropertyBorderBlockColor,
  CSSPropertyBorderInlineWidth,
  CSSPropertyBorderInlineStyle,
  CSSPropertyBorderInlineColor,
  CSSPropertyInsetBlock,
  CSSPropertyInsetInline,
  // Despite its name, this one sets the physical top, right, bottom and left, not the
  // flow-relative insets.
  CSSPropertyInset,
  CSSPropertyFontSynthesis,
  // Lists column-width before column-count.
  CSSPropertyColumns,
  CSSPropertyColumnRule,
  // Shares text-wrap-mode with text-wrap, so whichever of the two shorthands is set later decides
  // whether lines wrap.
  CSSPropertyWhiteSpace,
  // Covers text-wrap-mode and text-wrap-style, and leaves white-space-collapse alone.
  CSSPropertyTextWrap,
  // The older names of break-before, break-after and break-inside, each
  // with its own values.
  CSSPropertyPageBreakBefore,
  // Like its neighbours it has one longhand, here break-after. These are shorthands and not plain
  // aliases because their keywords have to be translated.
  CSSPropertyPageBreakAfter,
  CSSPropertyPageBreakInside,
  // Sets the same break-before as page-break-before, but "always" means a column break here and a
  // page break there. The prefix is part of the canonical name, and there is no unprefixed form.
  CSSPropertyWebkitColumnBreakBefore,
  CSSPropertyWebkitColumnBreakAfter,
  CSSPropertyWebkitColumnBreakInside,
  // One past the last id, so it must stay at the end. It sizes the tables indexed by property id
  // and bounds the range checks.
  CSSPropertyCount,
};

// The border between the two halves of the enum. It names the first shorthand, so an entry put
// before margin must come with a change here.
constexpr int kFirstShorthand = CSSPropertyMargin;
// Includes the unused id 0, so it is one more than the number of longhands. That lets it serve
// directly as the size of an array indexed by id.
constexpr int kLonghandCount = kFirstShorthand;  // ids 1 .. kLonghandCount - 1

// A row of the longhand table. Rows are filled by position from the macro's columns, so the fields
// must keep this order. The strings are literals and need no owner.
struct CSSPropertyInfo {
  // The canonical name in plain ASCII. It is widened once for the lookup tables, and
  // getPropertyName returns that wide form.
  const char* name;
  // Whether an element without a value of its own takes its parent's, as for color, or the initial
  // one, as for display.
  bool inherited;
  // Decides whether the keywords column is split into a keyword list.
  CSSGrammar grammar;
  // Empty for most other grammars, and not null, so it can be read without a check.
  const char* keywords;  // Keyword grammar: space-separated, initial first
};

// Longhands only.
const CSSPropertyInfo& propertyInfo(CSSPropertyID id);
// The flow-relative longhands (margin-block-start, ..., max-block-size):
// they set a physical property chosen by the element's writing mode and
// direction. The sides come in groups of four (block-start, block-end,
// inline-start, inline-end): margins, paddings, border widths, styles and
// colours, offsets; the sizes in pairs (inline, block): sizes, minimum
// sizes, maximum sizes.
inline bool isLogicalProperty(CSSPropertyID id) {
  // A range test that depends on the order of the rows: 24 sides followed by 6 sizes lie between
  // these two ends. A physical property placed among them would be taken for a flow-relative one.
  // Shorthands such as margin-block lie outside the range and give false.
  return id >= CSSPropertyMarginBlockStart && id <= CSSPropertyMaxBlockSize;
}
// The physical sides of a group of properties, top, right, bottom, left.
struct PhysicalSides {
  // The order of the CSS four-value notation. The groups below are filled by position, so it must
  // not change without them.
  CSSPropertyID top, right, bottom, left;
};
// The groups of sides: margins, paddings, border widths, border styles,
// border colours, offsets (the order of the flow-relative longhands'
// groups).
constexpr PhysicalSides kPhysicalSideGroups[] = {
    {CSSPropertyMarginTop, CSSPropertyMarginRight, CSSPropertyMarginBottom, CSSPropertyMarginLeft},
    {CSSPropertyPaddingTop, CSSPropertyPaddingRight, CSSPropertyPaddingBottom,
     CSSPropertyPaddingLeft},
    {CSSPropertyBorderTopWidth, CSSPropertyBorderRightWidth, CSSPropertyBorderBottomWidth,
     CSSPropertyBorderLeftWidth},
    {CSSPropertyBorderTopStyle, CSSPropertyBorderRightStyle, CSSPropertyBorderBottomStyle,
     CSSPropertyBorderLeftStyle},
    {CSSPropertyBorderTopColor, CSSPropertyBorderRightColor, CSSPropertyBorderBottomColor,
     CSSPropertyBorderLeftColor},
    {CSSPropertyTop, CSSPropertyRight, CSSPropertyBottom, CSSPropertyLeft},
};
// Four rows for each of the six groups are 24 ids, which lets a side be located by arithmetic.
// inset-inline-start is 22 after margin-block-start: 22 / 4 is group 5, the offsets, and 22 % 4 is
// place 2, inline-start. The check covers the number of rows, not their order.
static_assert(CSSPropertyInsetInlineEnd - CSSPropertyMarginBlockStart + 1 == 4 * 6,
              "a group of four flow-relative longhands for each side group");
// The physical sizes, width and height: sizes, minimum and maximum sizes
// (the order of the flow-relative size pairs).
struct PhysicalSizes {
  // Width comes first, matching inline-size before block-size in the flow-relative pairs as they
  // fall in horizontal writing. In vertical writing the inline size is the height.
  CSSPropertyID width, height;
};
// Indexed by pair: an offset from inline-size divided by 2. min-block-size is 3 after inline-size,
// so it belongs to pair 1, the minimum sizes, as the second of its pair.
constexpr PhysicalSizes kPhysicalSizePairs[] = {
    {CSSPropertyWidth, CSSPropertyHeight},
    {CSSPropertyMinWidth, CSSPropertyMinHeight},
    {CSSPropertyMaxWidth, CSSPropertyMaxHeight},
};
// The first half makes sure that nothing stands between the sides and the sizes, so together they
// form the one range that isLogicalProperty tests. The second half requires three pairs, 6 ids.
static_assert(CSSPropertyInlineSize == CSSPropertyInsetInlineEnd + 1 &&
                  CSSPropertyMaxBlockSize - CSSPropertyInlineSize + 1 == 2 * 3,
              "a pair of flow-relative sizes for each size pair, after the sides");
// The two-value shorthands of a pair of flow-relative longhands
// (margin-block, ..., border-inline-color).
inline bool isFlowRelativePair(CSSPropertyID id) {
  // Written as a list because these ids are not contiguous: the shorthands of whole sides and of
  // border-block and border-inline stand among them.
  switch (id) {
    case CSSPropertyMarginBlock:
    case CSSPropertyMarginInline:
    case CSSPropertyPaddingBlock:
    case CSSPropertyPaddingInline:
    case CSSPropertyBorderBlockWidth:
    case CSSPropertyBorderBlockStyle:
    case CSSPropertyBorderBlockColor:
    case CSSPropertyBorderInlineWidth:
    case CSSPropertyBorderInlineStyle:
    case CSSPropertyBorderInlineColor:
    case CSSPropertyInsetBlock:
    case CSSPropertyInsetInline:
      return true;
    // This includes border-block and border-inline, which have six longhands, and inset, which has
    // four physical ones.
    default:
      return false;
  }
}
// False for CSSPropertyInvalid and CSSPropertyCount as well as for longhands, so a false answer
// does not prove that the id is a longhand.
bool isShorthand(CSSPropertyID id);
// The canonical name ("margin-left"); empty for an invalid id.
std::u16string_view getPropertyName(CSSPropertyID id);
// The id of a property name, with or without the -webkit- or -epub- prefix
// where the engine knows it under that name, ASCII case-insensitive;
// CSSPropertyInvalid when unknown. A camel-cased script name ("marginLeft",
// "WebkitTransform", "cssFloat") is accepted when fromScript is set.
CSSPropertyID cssPropertyID(std::u16string_view name, bool fromScript = false);
// The longhands a shorthand sets, in order.
const std::vector<CSSPropertyID>& shorthandLonghands(CSSPropertyID id);

// The initial value of a longhand as a shorthand sets it for the parts it
// leaves out ("medium", "currentcolor", ...).
String initialValueText(CSSPropertyID id);

// The width a font-stretch keyword stands for, as a percentage (keyword
// index: normal, then ultra-condensed to ultra-expanded); 100 for another.
float fontStretchPercentage(int keyword);

// font-synthesis as its longhands' keywords (auto or none) write it: the
// syntheses allowed ("weight small-caps"), or none.
String fontSynthesisText(std::u16string_view weight, std::u16string_view style,
                         std::u16string_view smallCaps);

// white-space as its longhands' keywords write it: the keyword that names
// both where one does ("pre"), else both ("preserve-breaks nowrap").
String whiteSpaceText(std::u16string_view collapse, std::u16string_view mode);
// text-wrap as its longhands' keywords write it: the style alone where lines
// wrap and it is not auto, the mode alone where it is auto, else both.
String textWrapText(std::u16string_view mode, std::u16string_view style);

// The older break properties (page-break-*, -webkit-column-break-*), each
// a name of one break-* longhand with keywords of its own: the value of the
// longhand a keyword of theirs sets (empty when it is none of theirs), and
// the keyword that writes a value of the longhand (empty where none does).
bool isLegacyBreakProperty(CSSPropertyID id);
// For page-break-after, "always" gives "page" and "left" gives "left". An empty result means that
// the keyword is not valid for that property, as with "left" for page-break-inside. Keywords are
// compared exactly, so pass them in lower case.
String legacyBreakValue(CSSPropertyID legacy, std::u16string_view keyword);
// Undoes legacyBreakValue for the same property: "page" becomes "always" again for
// page-break-after. The property matters, because "page" has no keyword in
// -webkit-column-break-after and gives an empty string there.
String legacyBreakText(CSSPropertyID legacy, std::u16string_view value);

// Keyword index of a keyword property (-1 when not one of its keywords).
int keywordIndex(CSSPropertyID id, std::u16string_view keyword);
// The keyword of an index (empty when out of range).
std::u16string_view keywordAt(CSSPropertyID id, int index);

// Every name a script may use for a property: the canonical and prefixed
// names and their camel-cased forms, for the style object's accessors.
std::vector<std::pair<String, CSSPropertyID>> scriptPropertyNames();

}  // namespace WebCore
