// A parsed property value: the component values of a declaration, checked
// against the property's grammar, as a small tree.
#pragma once

#include <optional>
#include <vector>

#include "platform/webengine/Color.h"
#include "platform/webengine/EngineString.h"

namespace WebCore {

struct CSSValue {
  enum Kind : unsigned char {
    Ident,       // text: lower case for keywords, as written for names
    Number,      // number (isInteger when written as one)
    Percentage,  // number
    Dimension,   // number and unit (text, lower case)
    String,      // text
    Url,         // text: the URL as written
    ColorValue,  // color (ARGB)
    Function,    // text: the name, lower case; items: the arguments
    List,        // items, separated by spaces
    CommaList,   // items, separated by commas
    Slash,       // a "/" between items of a list
    Comma,       // a "," between the arguments of a function
    Inherit,
    Initial,
    Unset,
    Revert,  // the value of the cascade's earlier origin (from the author's, the user agent's)
    // A value with var() references, read when the element's style is
    // computed: text the value as written, number the property it was
    // written for (a shorthand, or the longhand itself), longhand the
    // longhand it stands in for.
    Pending,
  };

  Kind kind = Ident;
  bool isInteger = false;
  unsigned short longhand = 0;
  double number = 0;
  RGBA32 color = 0;
  WebCore::String text;
  std::vector<CSSValue> items;

  static CSSValue ident(WebCore::String keyword) {
    CSSValue v;
    v.text = std::move(keyword);
    return v;
  }
  static CSSValue numeric(Kind kind, double number, WebCore::String unit = {}) {
    CSSValue v;
    v.kind = kind;
    v.number = number;
    v.text = std::move(unit);
    return v;
  }
  static CSSValue rgba(RGBA32 argb) {
    CSSValue v;
    v.kind = ColorValue;
    v.color = argb;
    return v;
  }
  static CSSValue list(Kind kind, std::vector<CSSValue> items) {
    CSSValue v;
    v.kind = kind;
    v.items = std::move(items);
    return v;
  }

  bool isIdent(std::u16string_view keyword) const { return kind == Ident && text == keyword; }
  bool isCSSWide() const {
    return kind == Inherit || kind == Initial || kind == Unset || kind == Revert;
  }
  bool operator==(const CSSValue&) const = default;
};

// The specified value as the style object writes it back ("1.5em",
// "rgb(0, 0, 255)", "\"text\"").
String serializeCSSValue(const CSSValue& value);
// A number of a value as an int: cut to the range an int holds (CSS
// integers past it mean its end), 0 for NaN.
int clampedInt(double number);
// A number as the style objects print one: at most six significant digits,
// no exponent for ordinary magnitudes, no trailing zeros ("18.6667", "0.5").
String formatCSSNumber(double number);
// "rgb(r, g, b)", or "rgba(r, g, b, a)" when not opaque.
String serializeColor(RGBA32 argb);

// A named colour (ASCII case-insensitive), without "transparent" and
// "currentcolor".
std::optional<RGBA32> namedColor(std::u16string_view name);

// Whether unit is a length unit the engine knows (lower case).
bool isLengthUnit(std::u16string_view unit);

// A number of an angle unit (deg, rad, grad, turn; lower case) in degrees;
// nullopt for another unit.
std::optional<double> angleInDegrees(double number, std::u16string_view unit);

// The items of a value of kind (a space- or comma-separated list), or the
// value alone.
std::vector<const CSSValue*> partsOf(const CSSValue& value, CSSValue::Kind kind = CSSValue::List);

}  // namespace WebCore
