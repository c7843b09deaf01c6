// Reads the value of one declaration against its property's grammar and
// expands shorthands into their longhands.
#pragma once

#include <vector>

#include "platform/webengine/CSSPropertyNames.h"
#include "platform/webengine/CSSTokenizer.h"
#include "platform/webengine/CSSValue.h"

namespace WebCore {

struct CSSProperty {
  CSSPropertyID id = CSSPropertyInvalid;
  CSSValue value;
  bool important = false;
};

struct CSSParserContext {
  // Quirks mode takes unitless lengths and hash-less hex colours where the
  // quirky properties allow them.
  bool quirks = false;
  // The user agent's own sheet, which may use the internal keywords.
  bool userAgent = false;
};

// Parses tokens (without the "!important" and surrounding white space) as
// the value of id and appends the longhands it sets to out. False, with out
// unchanged, when the value does not match the grammar.
bool parseCSSPropertyValue(CSSPropertyID id, const CSSToken* begin, const CSSToken* end,
                           bool important, const CSSParserContext& context,
                           std::vector<CSSProperty>& out);

// The value of the legacy text-combine names (none | horizontal), which
// sets text-combine-upright.
bool parseLegacyTextCombineValue(const CSSToken* begin, const CSSToken* end, bool important,
                                 std::vector<CSSProperty>& out);

// A colour value on its own (for presentational attributes and the
// legacy colour rules of HTML): false when text is no colour.
bool parseCSSColor(std::u16string_view text, RGBA32& argb);

}  // namespace WebCore
