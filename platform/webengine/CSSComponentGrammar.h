// The grammars of the properties whose values are read as plain components
// (lists of idents, numbers, dimensions, strings and functions): whether a
// value so read is one the property allows. A value that is not drops the
// declaration, as any value a property does not know.
#pragma once

#include <string_view>

#include "platform/webengine/CSSPropertyNames.h"
#include "platform/webengine/CSSValue.h"

namespace WebCore {

// The keywords of a position (background-position, object-position).
constexpr std::u16string_view kPositionKeywords[] = {u"left", u"right", u"top", u"bottom",
                                                     u"center"};

// quirks: a quirks mode page, where positions may be unitless numbers.
bool validComponentValue(CSSPropertyID id, const CSSValue& v, bool quirks);

}  // namespace WebCore
