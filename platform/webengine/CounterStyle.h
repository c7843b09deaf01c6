// Counter styles: how a counter's value is shown in each list-style-type
// (decimal, roman, alphabetic, additive and the Chinese informal numbers),
// for list markers and counter() in generated content.
#pragma once

#include "platform/webengine/EngineString.h"

namespace WebCore {

// Keyword indexes of list-style-type (the order of its keyword list).
namespace list_style_type {
enum : int {
  kDisc = 0,
  kCircle = 1,
  kSquare = 2,
  kDecimal = 3,
  kDecimalLeadingZero = 4,
  kLowerRoman = 5,
  kUpperRoman = 6,
  kLowerGreek = 7,
  kLowerAlpha = 8,
  kLowerLatin = 9,
  kUpperAlpha = 10,
  kUpperLatin = 11,
  kArmenian = 12,
  kGeorgian = 13,
  kHiragana = 14,
  kKatakana = 15,
  kHiraganaIroha = 16,
  kKatakanaIroha = 17,
  kCjkIdeographic = 18,
  kNone = 19,
  kHebrew = 20,
  kLowerArmenian = 21,
  kUpperArmenian = 22,
  kDisclosureOpen = 23,
  kDisclosureClosed = 24,
};
}  // namespace list_style_type

// A counter's value as a list-style-type shows it, without the marker's
// suffix: "•" for a disc, "3", "c", "iii", "二十一"; values a style cannot
// show fall back to decimal; empty for none.
String counterRepresentation(int value, int listStyleType);
// What a list marker of a counter style puts after the counter: ". ", or
// an ideographic comma for the Japanese and Chinese styles.
String counterSuffix(int listStyleType);

}  // namespace WebCore
