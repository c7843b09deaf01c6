// CSS font matching among the faces that @font-face rules declare for a
// family: the traits of each rule's face (weight and width ranges, slant,
// unicode ranges) and the choice of the faces that draw a style.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include "platform/webengine/EngineString.h"

namespace WebCore {

struct FontFaceDescriptors;

struct FontFaceTraits {
  int weightMin = 400, weightMax = 400;
  // Italic or oblique (matching takes the two alike, as browsers do).
  bool italic = false;
  float stretchMin = 100, stretchMax = 100;           // percentages
  std::vector<std::pair<unsigned, unsigned>> ranges;  // empty: every character

  bool covers(unsigned character) const;
  // The same weight, slant and width (the unicode ranges aside): faces so
  // alike make one family face that draws each character with the last of
  // them that covers it.
  bool sameStyle(const FontFaceTraits& other) const;
  bool operator==(const FontFaceTraits&) const = default;
};

// The traits of an @font-face rule's descriptors; a descriptor that does
// not read takes its initial value.
FontFaceTraits fontFaceTraits(const FontFaceDescriptors& descriptors);

// The percentage of a width as Pango counts them (0 ultra-condensed to 8
// ultra-expanded, 4 normal).
float stretchPercentage(int pangoStretch);

// The faces, of those declared for one family (in declaration order), that
// CSS font matching chooses for a weight, slant and width: the width
// nearest first (narrower ones first at or below 100%, wider above), then
// the slant, then the weight (from 400 to 500 the heavier ones up to 500
// first, then the lighter, then those above 500; below 400 the lighter
// first; above 500 the heavier), the first declared of styles that match
// as well; every face of the chosen one's style, the last declared first.
// Empty for no faces.
std::vector<size_t> matchFontFaces(const std::vector<const FontFaceTraits*>& faces, int weight,
                                   bool italic, float stretch);

}  // namespace WebCore
