/*
 * Parses an SVG length into a number and a unit, and resolves it on request. Relative units stay
 * unresolved until value() is given the viewport length and font size.
 */
#include "platform/webengine/SVGLength.h"

#include <cmath>
#include <cstdlib>
#include <string>

namespace WebCore {

namespace {

bool isSpace(char16_t c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

}  // namespace

// value_ and unit_ change only once the whole text is accepted; a false return keeps the old
// length.
bool SVGLength::setValueAsString(std::u16string_view text) {
  while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
  // The number: sign, digits, fraction, exponent (ASCII only).
  std::string number;
  size_t i = 0;
  auto digits = [&]() {
    size_t n = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++n)
      number += static_cast<char>(text[i]);
    return n;
  };
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) number += static_cast<char>(text[i++]);
  size_t count = digits();
  if (i < text.size() && text[i] == '.') {
    number += '.';
    ++i;
    count += digits();
  }
  // Digits may stand on either side of the point: ".5" and "5." pass, "+." does not.
  if (count == 0) return false;
  // An e starts an exponent only if digits follow: "1e3px" is 1000 px, but "2em" is 2 with unit
  // em.
  if (i + 1 < text.size() && (text[i] == 'e' || text[i] == 'E') &&
      ((text[i + 1] >= '0' && text[i + 1] <= '9') ||
       ((text[i + 1] == '+' || text[i + 1] == '-') && i + 2 < text.size() && text[i + 2] >= '0' &&
        text[i + 2] <= '9'))) {
    number += 'e';
    ++i;
    if (text[i] == '+' || text[i] == '-') number += static_cast<char>(text[i++]);
    digits();
  }
  const std::u16string_view unit = text.substr(i);
  static constexpr struct {
    std::u16string_view name;
    Unit unit;
  } kUnits[] = {{u"", Number}, {u"%", Percentage}, {u"em", Ems}, {u"ex", Exs}, {u"px", Px},
                {u"cm", Cm},   {u"mm", Mm},        {u"in", In},  {u"pt", Pt},  {u"pc", Pc}};
  for (const auto& known : kUnits) {
    if (unit != known.name) continue;
    const float value = std::strtof(number.c_str(), nullptr);
    // A number too large for float, such as 1e99, becomes infinite and is refused.
    if (!std::isfinite(value)) return false;
    value_ = value;
    unit_ = known.unit;
    return true;
  }
  return false;
}

float SVGLength::value(float viewportLength, float fontSize) const {
  switch (unit_) {
    case Percentage:
      return value_ * viewportLength / 100;
    case Ems:
      return value_ * fontSize;
    // An ex is taken as half the font size: 2ex at size 16 gives 16.
    case Exs:
      return value_ * fontSize / 2;
    case Cm:
      return value_ * 96 / 2.54f;
    case Mm:
      return value_ * 96 / 25.4f;
    case In:
      return value_ * 96;
    case Pt:
      return value_ * 96 / 72;
    case Pc:
      return value_ * 16;
    default:
      return value_;
  }
}

}  // namespace WebCore
