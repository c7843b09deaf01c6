// An SVG length: a number and its unit, as an attribute such as width="10mm"
// gives it.
#pragma once

#include <string_view>

namespace WebCore {

class SVGLength {
 public:
  enum Unit { Unknown, Number, Percentage, Ems, Exs, Px, Cm, Mm, In, Pt, Pc };

  SVGLength() = default;
  SVGLength(float value, Unit unit) : value_(value), unit_(unit) {}
  // The length of a text ("10", "10.7px", " 50% "); false (and the length
  // unchanged) for anything else, a number that is not finite included.
  bool setValueAsString(std::u16string_view text);

  Unit unitType() const { return unit_; }
  float valueInSpecifiedUnits() const { return value_; }
  // A percentage as a fraction (50% is 0.5); 0 for other units.
  float valueAsPercentage() const { return unit_ == Percentage ? value_ / 100 : 0; }
  // The length in user units (CSS pixels): percentages of viewportLength,
  // em and ex of fontSize (ex taken as half an em).
  float value(float viewportLength, float fontSize = 16) const;

 private:
  float value_ = 0;
  Unit unit_ = Number;
};

}  // namespace WebCore
