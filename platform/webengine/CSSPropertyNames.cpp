/*
 * Answers questions about style properties from tables indexed by property id: their names, their
 * keywords, the longhands of a shorthand, and the text in which some shorthands are written. The
 * first lookup that needs names or keywords builds one Names object, which later calls share
 * read-only. cssPropertyID turns a name into an id, and that id then leads to grammar, keywords or
 * longhands, or back to text. Ids outside a function's range get an empty or default answer.
 * Enumerators, rows and name arrays are tied together by position alone, so their orders must
 * agree.
 */
#include "platform/webengine/CSSPropertyNames.h"

#include <iterator>
#include <map>
#include <span>

namespace WebCore {

namespace {

// Row 0 is a placeholder for CSSPropertyInvalid, so a longhand's id is its index without any
// subtraction: display has id 1 and sits in row 1. propertyInfo also returns row 0 for ids that
// are not longhands.
const CSSPropertyInfo kLonghands[] = {{"", false, CSSGrammar::Keyword, ""},
#define WEBCORE_PROPERTY_INFO(id, name, inherited, grammar, keywords) \
  {name, inherited, CSSGrammar::grammar, keywords},
                                      WEBCORE_LONGHANDS(WEBCORE_PROPERTY_INFO)
#undef WEBCORE_PROPERTY_INFO
};
// kLonghandCount counts the placeholder too, so this fails to compile if the first entry is
// dropped or the enum and the table stop growing together.
static_assert(sizeof(kLonghands) / sizeof(kLonghands[0]) == kLonghandCount);

// Indexed by id - kFirstShorthand, so the order has to be that of the shorthand enumerators. Entry
// 0 is margin, entry 2 is border.
const char* const kShorthandNames[] = {
    "margin",
    "padding",
    "border",
    "border-top",
    "border-right",
    "border-bottom",
    "border-left",
    "border-width",
    "border-style",
    "border-color",
    "border-radius",
    "outline",
    "overflow",
    "list-style",
    "text-decoration",
    "text-emphasis",
    "background",
    "font",
    "margin-block",
    "margin-inline",
    "padding-block",
    "padding-inline",
    "border-block-start",
    "border-block-end",
    "border-inline-start",
    "border-inline-end",
    "border-block",
    "border-inline",
    "border-block-width",
    "border-block-style",
    "border-block-color",
    "border-inline-width",
    "border-inline-style",
    "border-inline-color",
    "inset-block",
    "inset-inline",
    "inset",
    "font-synthesis",
    "columns",
    "column-rule",
    "white-space",
    "text-wrap",
    "page-break-before",
    "page-break-after",
    "page-break-inside",
    "-webkit-column-break-before",
    "-webkit-column-break-after",
    "-webkit-column-break-inside",
};
// This compares lengths alone. Two names swapped here still compile, and each shorthand would then
// answer to the other's name.
static_assert(sizeof(kShorthandNames) / sizeof(kShorthandNames[0]) ==
              CSSPropertyCount - kFirstShorthand);

// Properties also known under "-webkit-NAME" / "-epub-NAME".
const CSSPropertyID kWebkitAliased[] = {
    CSSPropertyWritingMode,
    CSSPropertyTextOrientation,
    CSSPropertyTextEmphasisStyle,
    CSSPropertyTextEmphasisColor,
    CSSPropertyTextEmphasisPosition,
    CSSPropertyTextEmphasis,
    CSSPropertyRubyPosition,
    CSSPropertyTransform,
    CSSPropertyTransformOrigin,
    CSSPropertyBoxDecorationBreak,
    CSSPropertyBorderRadius,
    CSSPropertyBorderTopLeftRadius,
    CSSPropertyBorderTopRightRadius,
    CSSPropertyBorderBottomRightRadius,
    CSSPropertyBorderBottomLeftRadius,
    CSSPropertyBoxShadow,
    CSSPropertyHyphens,
    CSSPropertyLineBreak,
    CSSPropertyBoxSizing,
    CSSPropertyColumnCount,
    CSSPropertyColumnWidth,
    CSSPropertyColumnGap,
    CSSPropertyColumnRuleWidth,
    CSSPropertyColumnRuleStyle,
    CSSPropertyColumnRuleColor,
    CSSPropertyColumnSpan,
    CSSPropertyColumns,
    CSSPropertyColumnRule,
};
// A separate list because the two prefixes cover different sets: word-break and text-transform
// have an -epub- alias here and no -webkit- one, while transform has the reverse.
const CSSPropertyID kEpubAliased[] = {
    CSSPropertyWritingMode,
    CSSPropertyTextOrientation,
    CSSPropertyTextEmphasisStyle,
    CSSPropertyTextEmphasisColor,
    CSSPropertyTextEmphasisPosition,
    CSSPropertyTextEmphasis,
    CSSPropertyHyphens,
    CSSPropertyLineBreak,
    CSSPropertyWordBreak,
    CSSPropertyTextTransform,
    CSSPropertyRubyPosition,
};

// Widens character by character, which is right for the plain ASCII literals of the tables; it
// does not decode UTF-8. The text must be non-null and zero-terminated.
String ascii(const char* text) {
  String out;
  while (*text) out.push_back(static_cast<UChar>(*text++));
  return out;
}

// The lookup tables derived from the static rows. They are filled once in the constructor and
// reached through names() as const, so references and views into them stay valid while the program
// runs.
struct Names {
  // Indexed by property id, longhands and shorthands alike; entry 0 stays empty.
  std::vector<String> canonical;
  // Holds canonical names and aliases together, so several keys can lead to one id. Keys are lower
  // case, which is why cssPropertyID lowers or dashes its input before searching.
  std::map<String, CSSPropertyID> byName;
  // Indexed by longhand id, then by keyword index. The list is empty for a longhand whose grammar
  // is not Keyword, even if its row has text in the keywords column, as z-index does.
  std::vector<std::vector<String>> keywords;
  // Indexed by property id across the whole range. A longhand's own entry stays empty.
  std::vector<std::vector<CSSPropertyID>> longhands;

  // The order of the steps matters: canonical names come first, since byName and the prefixed
  // aliases are made from them, and the side shorthands of border come before border itself.
  Names() {
    // Sized up front because the loops and the set helper below assign by index and do not append.
    canonical.resize(CSSPropertyCount);
    keywords.resize(kLonghandCount);
    longhands.resize(CSSPropertyCount);
    for (int id = 1; id < kLonghandCount; ++id) {
      canonical[id] = ascii(kLonghands[id].name);
      if (kLonghands[id].grammar == CSSGrammar::Keyword) {
        String word;
        // Splits at spaces and treats the terminating zero as one more separator, so the last word
        // is stored too: "slice clone" gives slice at index 0 and clone at index 1.
        for (const char* p = kLonghands[id].keywords;; ++p) {
          if (*p == ' ' || !*p) {
            // The check drops empty words, so an empty list or two spaces in a row add no keyword
            // and shift no index.
            if (!word.empty()) keywords[id].push_back(word);
            word.clear();
            if (!*p) break;
          } else {
            word.push_back(static_cast<UChar>(*p));
          }
        }
      }
    }
    // Shorthand ids start at kFirstShorthand while their names start at 0, hence the subtraction.
    for (int id = kFirstShorthand; id < CSSPropertyCount; ++id)
      canonical[id] = ascii(kShorthandNames[id - kFirstShorthand]);
    // Starts at 1 to keep the empty name of CSSPropertyInvalid out of the map.
    for (int id = 1; id < CSSPropertyCount; ++id)
      byName[canonical[id]] = static_cast<CSSPropertyID>(id);
    // The alias maps to the same id as the plain name, so the prefix is not remembered: looking up
    // "-webkit-transform" and asking for the name of the result gives "transform".
    for (CSSPropertyID id : kWebkitAliased) byName[u"-webkit-" + canonical[id]] = id;
    for (CSSPropertyID id : kEpubAliased) byName[u"-epub-" + canonical[id]] = id;
    // From here on come aliases that adding a prefix cannot produce, because the old name differs
    // from the canonical one in more than its prefix.
    byName[u"word-wrap"] = CSSPropertyOverflowWrap;
    // The older names say before and after for the block axis, and start and end for the inline
    // axis.
    byName[u"-webkit-margin-before"] = CSSPropertyMarginBlockStart;
    byName[u"-webkit-margin-after"] = CSSPropertyMarginBlockEnd;
    byName[u"-webkit-margin-start"] = CSSPropertyMarginInlineStart;
    byName[u"-webkit-margin-end"] = CSSPropertyMarginInlineEnd;
    byName[u"-webkit-padding-before"] = CSSPropertyPaddingBlockStart;
    byName[u"-webkit-padding-after"] = CSSPropertyPaddingBlockEnd;
    byName[u"-webkit-padding-start"] = CSSPropertyPaddingInlineStart;
    byName[u"-webkit-padding-end"] = CSSPropertyPaddingInlineEnd;
    // Three older spellings lead to text-combine-upright, whose canonical name is already in the
    // map.
    byName[u"-webkit-text-combine"] = CSSPropertyTextCombineUpright;
    byName[u"-epub-text-combine"] = CSSPropertyTextCombineUpright;
    byName[u"-epub-text-combine-horizontal"] = CSSPropertyTextCombineUpright;
    // font-variant holds the capitals' variant alone, which its longhand
    // names too.
    byName[u"font-variant-caps"] = CSSPropertyFontVariant;

    // Stores the list in the order given, which is the order shorthandLonghands hands to its
    // callers.
    auto set = [&](CSSPropertyID shorthand, std::vector<CSSPropertyID> ids) {
      longhands[shorthand] = std::move(ids);
    };
    set(CSSPropertyMargin, {CSSPropertyMarginTop, CSSPropertyMarginRight, CSSPropertyMarginBottom,
                            CSSPropertyMarginLeft});
    set(CSSPropertyPadding, {CSSPropertyPaddingTop, CSSPropertyPaddingRight,
                             CSSPropertyPaddingBottom, CSSPropertyPaddingLeft});
    set(CSSPropertyBorderWidth, {CSSPropertyBorderTopWidth, CSSPropertyBorderRightWidth,
                                 CSSPropertyBorderBottomWidth, CSSPropertyBorderLeftWidth});
    set(CSSPropertyBorderStyle, {CSSPropertyBorderTopStyle, CSSPropertyBorderRightStyle,
                                 CSSPropertyBorderBottomStyle, CSSPropertyBorderLeftStyle});
    set(CSSPropertyBorderColor, {CSSPropertyBorderTopColor, CSSPropertyBorderRightColor,
                                 CSSPropertyBorderBottomColor, CSSPropertyBorderLeftColor});
    set(CSSPropertyBorderTop,
        {CSSPropertyBorderTopWidth, CSSPropertyBorderTopStyle, CSSPropertyBorderTopColor});
    set(CSSPropertyBorderRight,
        {CSSPropertyBorderRightWidth, CSSPropertyBorderRightStyle, CSSPropertyBorderRightColor});
    set(CSSPropertyBorderBottom,
        {CSSPropertyBorderBottomWidth, CSSPropertyBorderBottomStyle, CSSPropertyBorderBottomColor});
    set(CSSPropertyBorderLeft,
        {CSSPropertyBorderLeftWidth, CSSPropertyBorderLeftStyle, CSSPropertyBorderLeftColor});
    // Collected from the three lists set above, so these must already be filled. The result is
    // four widths, four styles, four colours and then border-image, 13 longhands in all.
    std::vector<CSSPropertyID> border;
    for (CSSPropertyID side :
         {CSSPropertyBorderWidth, CSSPropertyBorderStyle, CSSPropertyBorderColor})
      for (CSSPropertyID id : longhands[side]) border.push_back(id);
    // border-image belongs to border although it is not a per-side value, so it is added after the
    // sides.
    border.push_back(CSSPropertyBorderImage);
    set(CSSPropertyBorder, border);
    set(CSSPropertyBorderRadius,
        {CSSPropertyBorderTopLeftRadius, CSSPropertyBorderTopRightRadius,
         CSSPropertyBorderBottomRightRadius, CSSPropertyBorderBottomLeftRadius});
    set(CSSPropertyOutline,
        {CSSPropertyOutlineColor, CSSPropertyOutlineStyle, CSSPropertyOutlineWidth});
    set(CSSPropertyOverflow, {CSSPropertyOverflowX, CSSPropertyOverflowY});
    set(CSSPropertyListStyle,
        {CSSPropertyListStylePosition, CSSPropertyListStyleImage, CSSPropertyListStyleType});
    set(CSSPropertyTextDecoration,
        {CSSPropertyTextDecorationLine, CSSPropertyTextDecorationStyle,
         CSSPropertyTextDecorationColor, CSSPropertyTextDecorationThickness});
    set(CSSPropertyTextEmphasis, {CSSPropertyTextEmphasisStyle, CSSPropertyTextEmphasisColor});
    set(CSSPropertyBackground,
        {CSSPropertyBackgroundImage, CSSPropertyBackgroundPosition, CSSPropertyBackgroundSize,
         CSSPropertyBackgroundRepeat, CSSPropertyBackgroundAttachment, CSSPropertyBackgroundOrigin,
         CSSPropertyBackgroundClip, CSSPropertyBackgroundColor});
    set(CSSPropertyFont,
        {CSSPropertyFontStyle, CSSPropertyFontVariant, CSSPropertyFontWeight,
         CSSPropertyFontStretch, CSSPropertyFontSize, CSSPropertyLineHeight, CSSPropertyFontFamily,
         CSSPropertyFontKerning, CSSPropertyFontVariantLigatures, CSSPropertyFontVariantNumeric,
         CSSPropertyFontFeatureSettings});
    set(CSSPropertyFontSynthesis, {CSSPropertyFontSynthesisWeight, CSSPropertyFontSynthesisStyle,
                                   CSSPropertyFontSynthesisSmallCaps});
    set(CSSPropertyColumns, {CSSPropertyColumnWidth, CSSPropertyColumnCount});
    set(CSSPropertyWhiteSpace, {CSSPropertyWhiteSpaceCollapse, CSSPropertyTextWrapMode});
    set(CSSPropertyTextWrap, {CSSPropertyTextWrapMode, CSSPropertyTextWrapStyle});
    set(CSSPropertyPageBreakBefore, {CSSPropertyBreakBefore});
    set(CSSPropertyPageBreakAfter, {CSSPropertyBreakAfter});
    set(CSSPropertyPageBreakInside, {CSSPropertyBreakInside});
    set(CSSPropertyWebkitColumnBreakBefore, {CSSPropertyBreakBefore});
    set(CSSPropertyWebkitColumnBreakAfter, {CSSPropertyBreakAfter});
    set(CSSPropertyWebkitColumnBreakInside, {CSSPropertyBreakInside});
    set(CSSPropertyColumnRule,
        {CSSPropertyColumnRuleWidth, CSSPropertyColumnRuleStyle, CSSPropertyColumnRuleColor});
    set(CSSPropertyMarginBlock, {CSSPropertyMarginBlockStart, CSSPropertyMarginBlockEnd});
    set(CSSPropertyMarginInline, {CSSPropertyMarginInlineStart, CSSPropertyMarginInlineEnd});
    set(CSSPropertyPaddingBlock, {CSSPropertyPaddingBlockStart, CSSPropertyPaddingBlockEnd});
    set(CSSPropertyPaddingInline, {CSSPropertyPaddingInlineStart, CSSPropertyPaddingInlineEnd});
    set(CSSPropertyInsetBlock, {CSSPropertyInsetBlockStart, CSSPropertyInsetBlockEnd});
    set(CSSPropertyInsetInline, {CSSPropertyInsetInlineStart, CSSPropertyInsetInlineEnd});
    set(CSSPropertyInset, {CSSPropertyTop, CSSPropertyRight, CSSPropertyBottom, CSSPropertyLeft});
    // The flow-relative borders: a side's width, style and colour, as
    // border-top's.
    const CSSPropertyID sides[] = {CSSPropertyBorderBlockStart, CSSPropertyBorderBlockEnd,
                                   CSSPropertyBorderInlineStart, CSSPropertyBorderInlineEnd};
    // Adding side to the block-start id relies on the four sides being consecutive rows in the
    // same order as the sides array. For side 2, BorderBlockStartWidth + 2 is
    // BorderInlineStartWidth, which goes to border-inline-start.
    for (int side = 0; side < 4; ++side)
      set(sides[side], {static_cast<CSSPropertyID>(CSSPropertyBorderBlockStartWidth + side),
                        static_cast<CSSPropertyID>(CSSPropertyBorderBlockStartStyle + side),
                        static_cast<CSSPropertyID>(CSSPropertyBorderBlockStartColor + side)});
    set(CSSPropertyBorderBlock, {CSSPropertyBorderBlockStartWidth, CSSPropertyBorderBlockStartStyle,
                                 CSSPropertyBorderBlockStartColor, CSSPropertyBorderBlockEndWidth,
                                 CSSPropertyBorderBlockEndStyle, CSSPropertyBorderBlockEndColor});
    set(CSSPropertyBorderInline,
        {CSSPropertyBorderInlineStartWidth, CSSPropertyBorderInlineStartStyle,
         CSSPropertyBorderInlineStartColor, CSSPropertyBorderInlineEndWidth,
         CSSPropertyBorderInlineEndStyle, CSSPropertyBorderInlineEndColor});
    set(CSSPropertyBorderBlockWidth,
        {CSSPropertyBorderBlockStartWidth, CSSPropertyBorderBlockEndWidth});
    set(CSSPropertyBorderBlockStyle,
        {CSSPropertyBorderBlockStartStyle, CSSPropertyBorderBlockEndStyle});
    set(CSSPropertyBorderBlockColor,
        {CSSPropertyBorderBlockStartColor, CSSPropertyBorderBlockEndColor});
    set(CSSPropertyBorderInlineWidth,
        {CSSPropertyBorderInlineStartWidth, CSSPropertyBorderInlineEndWidth});
    set(CSSPropertyBorderInlineStyle,
        {CSSPropertyBorderInlineStartStyle, CSSPropertyBorderInlineEndStyle});
    set(CSSPropertyBorderInlineColor,
        {CSSPropertyBorderInlineStartColor, CSSPropertyBorderInlineEndColor});
  }
};

// The table is a function-local static, so it is built on first use, once, even if several threads
// arrive together, and independently of the order in which other globals are initialised.
const Names& names() {
  static const Names table;
  return table;
}

// Drops hyphens and capitalises the ASCII letter after one: "margin-left" becomes "marginLeft". A
// leading hyphen therefore capitalises the first letter.
String camelCase(std::u16string_view name) {
  String out;
  bool upper = false;
  for (UChar c : name) {
    if (c == '-') {
      upper = true;
      continue;
    }
    // In ASCII a capital is 32 below its small letter, so 'l' (108) becomes 'L' (76). Other
    // characters pass unchanged.
    out.push_back(upper && c >= 'a' && c <= 'z' ? static_cast<UChar>(c - 32) : c);
    upper = false;
  }
  return out;
}

}  // namespace

// Shorthands and invalid ids fall back to row 0, so the reference is valid for any id. That row
// reads as a Keyword property without keywords, so a caller that must tell the cases apart has to
// check the id first.
const CSSPropertyInfo& propertyInfo(CSSPropertyID id) {
  return kLonghands[id > 0 && id < kLonghandCount ? id : 0];
}

bool isShorthand(CSSPropertyID id) {
  // Works as a plain range test because shorthands fill the end of the enum, up to
  // CSSPropertyCount, which is itself excluded.
  return id >= kFirstShorthand && id < CSSPropertyCount;
}

std::u16string_view getPropertyName(CSSPropertyID id) {
  // The enum is unsigned, so the first test amounts to id == CSSPropertyInvalid.
  if (id <= 0 || id >= CSSPropertyCount) return {};
  return names().canonical[id];
}

// Brings the name into the lower-case, hyphenated form of the map's keys, then does a single
// lookup. An unknown name is an ordinary result, not an error.
CSSPropertyID cssPropertyID(std::u16string_view name, bool fromScript) {
  // The length limit comes before any copying, so an overlong name costs no allocation. The known
  // names are far shorter.
  if (name.empty() || name.size() > 64) return CSSPropertyInvalid;
  const Names& table = names();
  String key;
  // A script name that contains a hyphen, such as "margin-left", takes the style sheet path below
  // and is matched without regard to case. One without a hyphen is case-sensitive, since its
  // capitals mark word starts.
  if (fromScript && name.find(u'-') == std::u16string_view::npos) {
    // "marginLeft" -> "margin-left"; a leading capital ("WebkitTransform")
    // or "webkit" prefix marks a prefixed name.
    if (name == u"cssFloat") return CSSPropertyFloat;
    String dashed;
    for (size_t i = 0; i < name.size(); ++i) {
      const UChar c = name[i];
      // A leading capital also yields a hyphen, so "WebkitTransform" becomes "-webkit-transform"
      // with no further step. It also makes "MarginLeft" into "-margin-left", which is not a known
      // name.
      if (c >= 'A' && c <= 'Z') {
        dashed.push_back('-');
        dashed.push_back(static_cast<UChar>(c + 32));
      } else {
        dashed.push_back(c);
      }
    }
    // Searching backwards from position 0 tests for a prefix without scanning the rest.
    // "webkitTransform" has become "webkit-transform" by now and still lacks its leading hyphen.
    if (dashed.rfind(u"webkit-", 0) == 0 || dashed.rfind(u"epub-", 0) == 0)
      dashed.insert(dashed.begin(), u'-');
    key = dashed;
  } else {
    key = asciiLower(name);
  }
  auto found = table.byName.find(key);
  return found == table.byName.end() ? CSSPropertyInvalid : found->second;
}

// Returns a reference into the shared table, or to a static empty list for an id out of range. A
// longhand also gives an empty list, not a list of itself.
const std::vector<CSSPropertyID>& shorthandLonghands(CSSPropertyID id) {
  static const std::vector<CSSPropertyID> none;
  return id > 0 && id < CSSPropertyCount ? names().longhands[id] : none;
}

// Searches the property's list in order, ignoring ASCII case. A longhand with another grammar has
// an empty list and so gives -1. The index depends on the order of the row, so it changes if
// keywords are reordered.
int keywordIndex(CSSPropertyID id, std::u16string_view keyword) {
  if (id <= 0 || id >= kLonghandCount) return -1;
  const std::vector<String>& words = names().keywords[id];
  for (size_t i = 0; i < words.size(); ++i)
    if (equalIgnoringASCIICase(words[i], keyword)) return static_cast<int>(i);
  return -1;
}

// The inverse of keywordIndex. The view points into the shared table and needs no copy to stay
// valid. Index 0 gives the initial keyword.
std::u16string_view keywordAt(CSSPropertyID id, int index) {
  if (id <= 0 || id >= kLonghandCount || index < 0) return {};
  const std::vector<String>& words = names().keywords[id];
  return static_cast<size_t>(index) < words.size() ? std::u16string_view(words[index])
                                                   : std::u16string_view();
}

float fontStretchPercentage(int keyword) {
  // The order must match the keywords of the font-stretch row: index 0 is normal at 100, index 1
  // ultra-condensed at 50, index 8 ultra-expanded at 200.
  static constexpr float kPercentages[] = {100, 50, 62.5, 75, 87.5, 112.5, 125, 150, 200};
  // Also covers the -1 that keywordIndex gives for an unknown word, which then counts as normal
  // width.
  return keyword >= 0 && keyword < static_cast<int>(std::size(kPercentages)) ? kPercentages[keyword]
                                                                             : 100;
}

// Appends the name of each part whose keyword is auto, with a space before any but the first:
// auto, none, auto gives "weight small-caps". The comparison is exact, so the keywords must arrive
// in lower case.
String fontSynthesisText(std::u16string_view weight, std::u16string_view style,
                         std::u16string_view smallCaps) {
  String text;
  for (auto [value, name] : {std::pair{weight, u"weight"}, std::pair{style, u"style"},
                             std::pair{smallCaps, u"small-caps"}})
    if (value == u"auto") text += (text.empty() ? u"" : u" ") + String(name);
  return text.empty() ? String(u"none") : text;
}

// Compares exactly, so it expects lower-case keywords. Collapse and preserve have a single word
// for either mode; preserve-breaks and break-spaces have one only where lines wrap.
String whiteSpaceText(std::u16string_view collapse, std::u16string_view mode) {
  const bool wraps = mode == u"wrap";
  if (collapse == u"collapse") return wraps ? u"normal" : u"nowrap";
  if (collapse == u"preserve") return wraps ? u"pre-wrap" : u"pre";
  if (collapse == u"preserve-breaks" && wraps) return u"pre-line";
  if (collapse == u"break-spaces" && wraps) return u"break-spaces";
  // Reached when no single keyword says the same: break-spaces with nowrap is written
  // "break-spaces nowrap".
  return String(collapse) + u" " + String(mode);
}

// Leaves out whichever part is implied: wrap with balance gives "balance", nowrap with auto gives
// "nowrap", and nowrap with balance gives "nowrap balance".
String textWrapText(std::u16string_view mode, std::u16string_view style) {
  if (style == u"auto") return String(mode);
  return mode == u"wrap" ? String(style) : String(mode) + u" " + String(style);
}

namespace {

// The keywords of an older break property and the values they stand for.
struct LegacyBreakKeyword {
  // The word as written in the older property.
  const char16_t* keyword;
  // The matching keyword of the break-* longhand.
  const char16_t* value;
};

// The one place that ties an older property to its keywords; the three functions after it work
// from this result. The arrays are static, so the returned span outlives the call.
std::span<const LegacyBreakKeyword> legacyBreakKeywords(CSSPropertyID legacy) {
  static const LegacyBreakKeyword kPage[] = {
      {u"auto", u"auto"}, {u"always", u"page"}, {u"avoid", u"avoid"},
      {u"left", u"left"}, {u"right", u"right"},
  };
  // Here always means a column break, where the page properties turn it into page. There is no
  // left or right.
  static const LegacyBreakKeyword kColumn[] = {
      {u"auto", u"auto"}, {u"always", u"column"}, {u"avoid", u"avoid"}};
  static const LegacyBreakKeyword kInside[] = {{u"auto", u"auto"}, {u"avoid", u"avoid"}};
  switch (legacy) {
    case CSSPropertyPageBreakBefore:
    case CSSPropertyPageBreakAfter:
      return kPage;
    case CSSPropertyWebkitColumnBreakBefore:
    case CSSPropertyWebkitColumnBreakAfter:
      return kColumn;
    case CSSPropertyPageBreakInside:
    case CSSPropertyWebkitColumnBreakInside:
      return kInside;
    // An empty span marks any other property, and isLegacyBreakProperty relies on that.
    default:
      return {};
  }
}

}  // namespace

bool isLegacyBreakProperty(CSSPropertyID id) {
  return !legacyBreakKeywords(id).empty();
}

// For page-break-before, "always" gives "page"; for -webkit-column-break-before it gives "column".
// The match is exact, so the keyword must be in lower case.
String legacyBreakValue(CSSPropertyID legacy, std::u16string_view keyword) {
  for (const LegacyBreakKeyword& k : legacyBreakKeywords(legacy))
    if (keyword == k.keyword) return k.value;
  return {};
}

// Reads the same pairs backwards. A longhand value such as "recto" has no older keyword and gives
// an empty string, so the older property cannot express it.
String legacyBreakText(CSSPropertyID legacy, std::u16string_view value) {
  for (const LegacyBreakKeyword& k : legacyBreakKeywords(legacy))
    if (value == k.value) return k.keyword;
  return {};
}

// Decides by grammar first, and by id where one grammar covers properties with different initial
// values.
String initialValueText(CSSPropertyID id) {
  switch (propertyInfo(id).grammar) {
    case CSSGrammar::Keyword:
      // The first keyword of a row is its initial value, so background-origin gives "padding-box".
      // Shorthands and invalid ids also arrive here through the placeholder row, and keywordAt
      // answers them with an empty string.
      return String(keywordAt(id, 0));
    case CSSGrammar::BorderWidth:
      return u"medium";
    case CSSGrammar::Color:
      // background-color differs from the other colours because an unset background must let what
      // is behind it show through.
      return id == CSSPropertyBackgroundColor ? u"transparent" : u"currentcolor";
    case CSSGrammar::LineHeight:
    case CSSGrammar::FontWeight:
    case CSSGrammar::Spacing:
      return u"normal";
    case CSSGrammar::FontSize:
      return u"medium";
    case CSSGrammar::DecorationLine:
    case CSSGrammar::EmphasisStyle:
      return u"none";
    default:
      break;
  }
  // The properties named below have the Component grammar, which does not by itself imply an
  // initial value.
  switch (id) {
    case CSSPropertyBackgroundPosition:
      return u"0% 0%";
    case CSSPropertyObjectPosition:
      return u"50% 50%";
    case CSSPropertyFontVariantLigatures:
    case CSSPropertyFontVariantNumeric:
    case CSSPropertyFontFeatureSettings:
      return u"normal";
    case CSSPropertyBackgroundSize:
    case CSSPropertyAspectRatio:
      return u"auto";
    case CSSPropertyBackgroundRepeat:
      return u"repeat";
    default:
      return u"none";
  }
}

// Walks the sorted name map, so aliases appear beside canonical names and several entries may
// carry one id. A name without a hyphen, such as "color", is listed once by the loop.
std::vector<std::pair<String, CSSPropertyID>> scriptPropertyNames() {
  std::vector<std::pair<String, CSSPropertyID>> out;
  for (const auto& [name, id] : names().byName) {
    out.push_back({camelCase(name), id});
    if (name[0] == '-') {
      // "-webkit-transform" is also "WebkitTransform".
      String capital = camelCase(name.substr(1));
      capital[0] = static_cast<UChar>(capital[0] - 32);
      out.push_back({capital, id});
    }
    if (name.find(u'-') != String::npos) out.push_back({name, id});
  }
  // float has a script name that camel-casing cannot produce, so it is added by hand;
  // cssPropertyID has the matching special case.
  out.push_back({u"cssFloat", CSSPropertyFloat});
  return out;
}

}  // namespace WebCore
