// Counter styles: how a counter's value is shown in each list-style-type
// (decimal and the other scripts' digits, roman, alphabetic, additive, the
// Chinese, Japanese and Korean numbers and the Ethiopic ones), for list
// markers and counter() in generated content.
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
  kArabicIndic = 25,
  kPersian = 26,
  kDevanagari = 27,
  kBengali = 28,
  kGurmukhi = 29,
  kGujarati = 30,
  kOriya = 31,
  kTamil = 32,
  kTelugu = 33,
  kKannada = 34,
  kMalayalam = 35,
  kThai = 36,
  kLao = 37,
  kTibetan = 38,
  kMyanmar = 39,
  kKhmer = 40,
  kCambodian = 41,
  kMongolian = 42,
  kCjkDecimal = 43,
  kCjkEarthlyBranch = 44,
  kCjkHeavenlyStem = 45,
  kSimpChineseInformal = 46,
  kSimpChineseFormal = 47,
  kTradChineseInformal = 48,
  kTradChineseFormal = 49,
  kJapaneseInformal = 50,
  kJapaneseFormal = 51,
  kKoreanHangulFormal = 52,
  kKoreanHanjaInformal = 53,
  kKoreanHanjaFormal = 54,
  kEthiopicNumeric = 55,
};
}  // namespace list_style_type

// A counter's value as a list-style-type shows it, without the marker's
// suffix: "•" for a disc, "3", "c", "iii", "二十一"; values a style cannot
// show fall back to decimal (to cjk-decimal for the East Asian styles);
// empty for none.
String counterRepresentation(int value, int listStyleType);
// What a list marker of a counter style puts after the counter: ". ", an
// ideographic comma for the Japanese and Chinese styles, ", " for the
// Korean ones.
String counterSuffix(int listStyleType);

}  // namespace WebCore
