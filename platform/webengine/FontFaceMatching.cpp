/*
 * Turns the text of @font-face descriptors into weight, slant and width traits, then picks which
 * of a family's declared faces draw a requested style. Parsing goes from words to single values to
 * ordered ranges, and a weight or width that fails to parse leaves the default trait in place.
 * Matching ranks faces by how far their traits lie from the request and returns indices into the
 * caller's list. No state is kept between calls; FontCache::customFaces drops failed faces only
 * after the choice is made here.
 */
#include "platform/webengine/FontFaceMatching.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <tuple>

#include "platform/webengine/CSSPropertyNames.h"
#include "platform/webengine/CSSStyleSheet.h"

namespace WebCore {

namespace {

// The space-separated words of a descriptor, in lower case.
std::vector<std::string> wordsOf(const String& text) {
  std::vector<std::string> words;
  std::string word;
  // The added space ends the last word, so no flush is needed after the loop.
  for (char c : toUTF8(asciiLower(text)) + " ") {
    if (c == ' ' || c == '\t' || c == '\n') {
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else {
      word.push_back(c);
    }
  }
  return words;
}

// A number with an optional unit suffix ("700", "75%", "10deg").
std::optional<double> numberOf(const std::string& word, const char* unit) {
  const size_t length = std::char_traits<char>::length(unit);
  // A bare unit such as "%" is refused here, as is an empty word.
  if (word.size() <= length || word.compare(word.size() - length, length, unit) != 0)
    return std::nullopt;
  const std::string digits = word.substr(0, word.size() - length);
  char* end = nullptr;
  const double value = std::strtod(digits.c_str(), &end);
  // The whole text before the unit must be read, so "75x%" fails; strtod also accepts "inf" and
  // "nan", which the finite check refuses.
  if (end != digits.c_str() + digits.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::optional<double> weightOf(const std::string& word) {
  if (word == "normal") return 400;
  if (word == "bold") return 700;
  std::optional<double> n = numberOf(word, "");
  if (n && *n >= 1 && *n <= 1000) return n;
  return std::nullopt;
}

std::optional<double> stretchOf(const std::string& word) {
  if (const int keyword = keywordIndex(CSSPropertyFontStretch, fromUTF8(word)); keyword >= 0)
    return fontStretchPercentage(keyword);
  std::optional<double> n = numberOf(word, "%");
  if (n && *n >= 0) return n;
  return std::nullopt;
}

// One value or a range of two of a descriptor, the range's ends in order.
template <typename Read>
std::optional<std::pair<double, double>> rangeOf(const String& text, Read read) {
  const std::vector<std::string> words = wordsOf(text);
  if (words.empty() || words.size() > 2) return std::nullopt;
  std::optional<double> low = read(words[0]);
  std::optional<double> high = words.size() == 2 ? read(words[1]) : low;
  if (!low || !high) return std::nullopt;
  // "700 400" gives 400 to 700; a single value gives a range with equal ends.
  return std::pair{std::min(*low, *high), std::max(*low, *high)};
}

// How far a value lies from a face's range, in the order CSS font matching
// prefers faces (lower first): the class of the face (within the range,
// then the side the rule tries first, then the other) and the distance.
using Distance = std::pair<int, double>;

// At a desired 100, a face at 50 gives {1, 50} and beats one at 110 with {2, 10}, because the
// class is compared before the distance.
Distance stretchDistance(float desired, float low, float high) {
  if (low <= desired && desired <= high) return {0, 0};
  const bool narrower = high < desired;
  if (desired <= 100) return narrower ? Distance{1, desired - high} : Distance{2, low - desired};
  return narrower ? Distance{2, desired - high} : Distance{1, low - desired};
}

// For a desired 450, a face at 500 gives {1, 50}, one at 400 {2, 50} and one at 600 {3, 150}.
// Below 400 lighter faces come first, above 500 heavier ones: for 700, a face at 900 beats one at
// 600.
Distance weightDistance(int desired, int low, int high) {
  if (low <= desired && desired <= high) return {0, 0};
  const bool lighter = high < desired;
  if (desired >= 400 && desired <= 500) {
    if (!lighter && low <= 500) return {1, low - desired};
    if (lighter) return {2, desired - high};
    return {3, low - desired};
  }
  if (desired < 400) return lighter ? Distance{1, desired - high} : Distance{2, low - desired};
  return lighter ? Distance{2, desired - high} : Distance{1, low - desired};
}

}  // namespace

// No ranges means every character; both ends of a range are included.
bool FontFaceTraits::covers(unsigned character) const {
  if (ranges.empty()) return true;
  return std::any_of(ranges.begin(), ranges.end(), [&](const auto& range) {
    return range.first <= character && character <= range.second;
  });
}

// Leaves the unicode ranges out, so that faces splitting one style by characters are chosen
// together.
bool FontFaceTraits::sameStyle(const FontFaceTraits& other) const {
  return weightMin == other.weightMin && weightMax == other.weightMax && italic == other.italic &&
         stretchMin == other.stretchMin && stretchMax == other.stretchMax;
}

FontFaceTraits fontFaceTraits(const FontFaceDescriptors& descriptors) {
  FontFaceTraits traits;
  if (auto weight = rangeOf(descriptors.weight, weightOf)) {
    traits.weightMin = static_cast<int>(std::lround(weight->first));
    traits.weightMax = static_cast<int>(std::lround(weight->second));
  }
  if (auto stretch = rangeOf(descriptors.stretch, stretchOf)) {
    traits.stretchMin = static_cast<float>(stretch->first);
    traits.stretchMax = static_cast<float>(stretch->second);
  }
  // italic, or oblique at an angle other than none.
  const std::vector<std::string> style = wordsOf(descriptors.style);
  if (!style.empty() && (style[0] == "italic" || style[0] == "oblique")) {
    traits.italic = true;
    if (style[0] == "oblique" && style.size() >= 2) {
      // Only angles that all read as zero undo the slant: "oblique 0deg 10deg" stays italic, and
      // so does an angle that can't be read.
      std::optional<double> low = numberOf(style[1], "deg");
      std::optional<double> high = style.size() == 3 ? numberOf(style[2], "deg") : low;
      if (low && high && *low == 0 && *high == 0) traits.italic = false;
    }
  }
  traits.ranges = descriptors.unicodeRanges;
  return traits;
}

float stretchPercentage(int pangoStretch) {
  // Pango counts without normal between semi-condensed and semi-expanded.
  if (pangoStretch < 0 || pangoStretch > 8 || pangoStretch == 4) return 100;
  // Pango's 0 to 3 become keyword indices 1 to 4, while 5 to 8 keep their number.
  return fontStretchPercentage(pangoStretch < 4 ? pangoStretch + 1 : pangoStretch);
}

std::vector<size_t> matchFontFaces(const std::vector<const FontFaceTraits*>& faces, int weight,
                                   bool italic, float stretch) {
  if (faces.empty()) return {};
  auto rank = [&](const FontFaceTraits& f) {
    // Compared left to right: width decides first, then slant, and weight only between faces equal
    // in both.
    return std::tuple(stretchDistance(stretch, f.stretchMin, f.stretchMax), f.italic != italic,
                      weightDistance(weight, f.weightMin, f.weightMax));
  };
  // Of faces of different styles that match as well, the first declared.
  size_t best = 0;
  for (size_t i = 1; i < faces.size(); ++i)
    if (rank(*faces[i]) < rank(*faces[best])) best = i;
  std::vector<size_t> chosen;
  // Walks backwards so that the last declared face of the style is tried first.
  for (size_t i = faces.size(); i-- > 0;)
    if (faces[i]->sameStyle(*faces[best])) chosen.push_back(i);
  return chosen;
}

}  // namespace WebCore
