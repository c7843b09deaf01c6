/*
 * Turns parsed values into text and answers small questions about colours, units and numbers.
 * serializeCSSValue() walks the value tree by recursion: names, strings and units go to the
 * tokenizer's serializers, which escape them, while numbers and colours go through
 * formatCSSNumber() and serializeColor() here. The functions keep no state between calls, and the
 * unit tests compare exactly, so they need lower-case units.
 */
#include "platform/webengine/CSSValue.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "platform/webengine/CSSTokenizer.h"

namespace WebCore {

namespace {

// rgb carries no alpha of its own; namedColor() adds it.
struct NamedColor {
  std::u16string_view name;
  RGBA32 rgb;
};
// Must stay sorted by name, in lower case, because namedColor() searches it by halving.
const NamedColor kNamedColors[] = {
#include "platform/webengine/CSSColorNames.inc"
};

// Widens byte by byte, which is right for ASCII alone; the callers pass digits, signs and the
// like.
String ascii(const std::string& text) {
  return String(text.begin(), text.end());
}

}  // namespace

std::optional<RGBA32> namedColor(std::u16string_view name) {
  // Turns long input away before the lower-case copy is made. A table name longer than this limit
  // could not be found.
  if (name.size() > 24) return std::nullopt;
  const String lower = asciiLower(name);
  const NamedColor* end = std::end(kNamedColors);
  const NamedColor* found =
      std::lower_bound(std::begin(kNamedColors), end, lower,
                       [](const NamedColor& entry, const String& key) { return entry.name < key; });
  // The search yields the first entry not less than the name, which may be a different colour or
  // the end of the table.
  if (found == end || found->name != lower) return std::nullopt;
  return 0xFF000000u | found->rgb;
}

// The pointers lead into value, which must outlive them and keep its items unchanged. An empty
// list of the asked kind gives an empty vector.
std::vector<const CSSValue*> partsOf(const CSSValue& value, CSSValue::Kind kind) {
  std::vector<const CSSValue*> parts;
  if (value.kind == kind)
    for (const CSSValue& item : value.items) parts.push_back(&item);
  else
    parts.push_back(&value);
  return parts;
}

std::optional<double> angleInDegrees(double number, std::u16string_view unit) {
  if (unit == u"deg") return number;
  if (unit == u"rad") return number * 180 / M_PI;
  // 100grad is a right angle, 90 degrees, like 0.25turn.
  if (unit == u"grad") return number * 0.9;
  if (unit == u"turn") return number * 360;
  return std::nullopt;
}

bool isLengthUnit(std::u16string_view unit) {
  static const std::u16string_view units[] = {u"px", u"em", u"ex",   u"ch",   u"rem",
                                              u"vw", u"vh", u"vmin", u"vmax", u"cm",
                                              u"mm", u"q",  u"in",   u"pt",   u"pc"};
  return std::find(std::begin(units), std::end(units), unit) != std::end(units);
}

String formatCSSNumber(double number) {
  if (!std::isfinite(number)) return u"0";
  if (number == 0) return u"0";
  char buffer[64];
  const double magnitude = std::fabs(number);
  if (magnitude >= 1e-6 && magnitude < 1e21) {
    // Six significant digits, written without exponent.
    const int digits = static_cast<int>(std::floor(std::log10(magnitude))) + 1;
    // digits counts the places before the decimal point, and the decimals fill up to six: 18.66666
    // has 2, so 4 decimals give "18.6667". At 1234567 no decimals are left and all seven digits
    // are written.
    const int decimals = std::clamp(6 - digits, 0, 12);
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, number);
    std::string text = buffer;
    // Zeros are cut only behind a decimal point; without this test "100" would shrink to "1".
    if (text.find('.') != std::string::npos) {
      while (text.back() == '0') text.pop_back();
      if (text.back() == '.') text.pop_back();
    }
    if (text == "-0") text = "0";
    return ascii(text);
  }
  // Very large and very small magnitudes take an exponent: 1e21 is written "1e+21".
  std::snprintf(buffer, sizeof buffer, "%.6g", number);
  return ascii(buffer);
}

String serializeColor(RGBA32 argb) {
  const unsigned a = argb >> 24, r = (argb >> 16) & 255, g = (argb >> 8) & 255, b = argb & 255;
  std::string out;
  if (a == 255) {
    out = "rgb(" + std::to_string(r) + ", " + std::to_string(g) + ", " + std::to_string(b) + ")";
  } else {
    // The alpha as the smallest decimal that reads back to the same byte.
    double alpha = a / 255.0;
    // Alpha byte 128 is 0.50196; one place gives 0.5, and 0.5 * 255 rounds back to 128, so "0.5"
    // is written. Byte 127 needs all three, "0.498". Three places suffice, as rounding there
    // shifts the byte by less than 0.13.
    for (int places = 1; places <= 3; ++places) {
      const double scale = std::pow(10.0, places);
      const double rounded = std::round(alpha * scale) / scale;
      if (static_cast<unsigned>(std::lround(rounded * 255)) == a) {
        alpha = rounded;
        break;
      }
    }
    out = "rgba(" + std::to_string(r) + ", " + std::to_string(g) + ", " + std::to_string(b) + ", " +
          toUTF8(formatCSSNumber(alpha)) + ")";
  }
  return ascii(out);
}

// The bounds are tested before the cast because converting an out-of-range double to int is
// undefined. Within them the fraction is dropped towards zero: -1.9 gives -1.
int clampedInt(double number) {
  if (std::isnan(number)) return 0;
  if (number >= 2147483647.0) return 2147483647;
  if (number <= -2147483648.0) return -2147483647 - 1;
  return static_cast<int>(number);
}

String serializeCSSValue(const CSSValue& value) {
  switch (value.kind) {
    case CSSValue::Ident:
      return serializeIdentifier(value.text);
    case CSSValue::Number:
      // An integer is written with all its digits: the exponent form of a
      // large one would read back as a number that is not an integer, which
      // integer properties refuse.
      if (value.isInteger && std::isfinite(value.number) && std::fabs(value.number) >= 1e21) {
        // The largest double has 309 digits before the point, so sign and terminator fit as well.
        char digits[400];
        std::snprintf(digits, sizeof digits, "%.0f", value.number);
        return ascii(digits);
      }
      return formatCSSNumber(value.number);
    case CSSValue::Percentage:
      return formatCSSNumber(value.number) + u"%";
    case CSSValue::Dimension:
      // The unit follows the digits directly, so it needs serializeUnit() to keep an "e5" from
      // reading as an exponent.
      return formatCSSNumber(value.number) + serializeUnit(value.text);
    case CSSValue::String:
      return serializeString(value.text);
    case CSSValue::Url:
      return u"url(" + serializeString(value.text) + u")";
    case CSSValue::ColorValue:
      return serializeColor(value.color);
    case CSSValue::Function: {
      // A calc() length: its terms' sum.
      if (value.text == u"calc") {
        String out = u"calc(";
        for (size_t i = 0; i < value.items.size(); ++i) {
          // A copy, since the sign of a later term moves into the operator: 10px and -2em give
          // "calc(10px - 2em)". The first term keeps its own sign.
          CSSValue term = value.items[i];
          if (i > 0) {
            out += term.number < 0 ? u" - " : u" + ";
            term.number = std::fabs(term.number);
          }
          out += serializeCSSValue(term);
        }
        // A sum without terms is written as zero, "calc(0px)".
        return out + (value.items.empty() ? u"0px)" : u")");
      }
      // min(), max() and clamp(): their lengths between commas, a length of
      // one term as that term.
      if (value.text == u"min" || value.text == u"max" || value.text == u"clamp") {
        String out = value.text + u"(";
        for (size_t i = 0; i < value.items.size(); ++i) {
          const CSSValue& argument = value.items[i];
          if (i > 0) out += u", ";
          // An argument of several terms keeps its calc(): "min(10px, calc(50% + 2px))".
          const bool single = argument.kind == CSSValue::Function && argument.text == u"calc" &&
                              argument.items.size() == 1;
          out += serializeCSSValue(single ? argument.items[0] : argument);
        }
        return out + u")";
      }
      String out = serializeIdentifier(value.text) + u"(";
      // Set once an item has been written and reset by a comma, so the space after a comma is not
      // doubled: "f(a, b c)".
      bool space = false;
      for (const CSSValue& item : value.items) {
        if (item.kind == CSSValue::Comma) {
          out += u", ";
          space = false;
          continue;
        }
        if (space) out += u' ';
        out += serializeCSSValue(item);
        space = true;
      }
      return out + u")";
    }
    case CSSValue::List:
    case CSSValue::CommaList: {
      String out;
      for (const CSSValue& item : value.items) {
        // Nested lists each use their own separator, so a comma list of space lists reads "a b, c
        // d".
        if (!out.empty()) out += value.kind == CSSValue::List ? u" " : u", ";
        out += serializeCSSValue(item);
      }
      return out;
    }
    case CSSValue::Slash:
      return u"/";
    case CSSValue::Comma:
      return u",";
    case CSSValue::Inherit:
      return u"inherit";
    case CSSValue::Initial:
      return u"initial";
    case CSSValue::Unset:
      return u"unset";
    case CSSValue::Revert:
      return u"revert";
    case CSSValue::Pending:
      return value.text;
  }
  // Reached only by a kind outside the enumeration, as the switch handles each of its values.
  return {};
}

}  // namespace WebCore
