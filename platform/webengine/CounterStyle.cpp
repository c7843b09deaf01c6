#include "platform/webengine/CounterStyle.h"

#include <unicode/uchar.h>

#include <string>
#include <vector>

namespace WebCore {

namespace {

String decimal(int n) {
  return fromUTF8(std::to_string(n));
}

// Bijective numbering over an alphabet (a..z, aa..): only for ordinals
// from 1.
String alphabetic(int n, std::u16string_view letters) {
  const auto count = static_cast<long long>(letters.size());
  String out;
  for (long long v = n; v > 0; v = (v - 1) / count)
    out.insert(out.begin(), letters[static_cast<size_t>((v - 1) % count)]);
  return out;
}

// Roman numerals of 1 to 3999.
String roman(int n, bool upper) {
  static const struct {
    int value;
    const char* text;
  } kDigits[] = {{1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"},
                 {90, "xc"},  {50, "l"},   {40, "xl"}, {10, "x"},   {9, "ix"},
                 {5, "v"},    {4, "iv"},   {1, "i"}};
  std::string out;
  for (const auto& d : kDigits)
    for (; n >= d.value; n -= d.value) out += d.text;
  if (upper)
    for (char& c : out) c = static_cast<char>(c - 'a' + 'A');
  return fromUTF8(out);
}

struct Weight {
  int value;
  const char16_t* symbol;
};

// An additive system: the symbols of the greatest weights that sum to the
// value, each as often as it fits. Empty past the last symbol's reach.
template <size_t N>
String additive(int n, const Weight (&weights)[N], int last) {
  if (n < 1 || n > last) return {};
  String out;
  for (const Weight& w : weights)
    for (; n >= w.value; n -= w.value) out += w.symbol;
  return out;
}

const Weight kUpperArmenianWeights[] = {
    {9000, u"Ք"}, {8000, u"Փ"}, {7000, u"Ւ"}, {6000, u"Ց"}, {5000, u"Ր"}, {4000, u"Տ"},
    {3000, u"Վ"}, {2000, u"Ս"}, {1000, u"Ռ"}, {900, u"Ջ"},  {800, u"Պ"},  {700, u"Չ"},
    {600, u"Ո"},  {500, u"Շ"},  {400, u"Ն"},  {300, u"Յ"},  {200, u"Մ"},  {100, u"Ճ"},
    {90, u"Ղ"},   {80, u"Ձ"},   {70, u"Հ"},   {60, u"Կ"},   {50, u"Ծ"},   {40, u"Խ"},
    {30, u"Լ"},   {20, u"Ի"},   {10, u"Ժ"},   {9, u"Թ"},    {8, u"Ը"},    {7, u"Է"},
    {6, u"Զ"},    {5, u"Ե"},    {4, u"Դ"},    {3, u"Գ"},    {2, u"Բ"},    {1, u"Ա"}};
const Weight kGeorgianWeights[] = {
    {10000, u"ჵ"}, {9000, u"ჰ"}, {8000, u"ჯ"}, {7000, u"ჴ"}, {6000, u"ხ"}, {5000, u"ჭ"},
    {4000, u"წ"},  {3000, u"ძ"}, {2000, u"ც"}, {1000, u"ჩ"}, {900, u"შ"},  {800, u"ყ"},
    {700, u"ღ"},   {600, u"ქ"},  {500, u"ფ"},  {400, u"ჳ"},  {300, u"ტ"},  {200, u"ს"},
    {100, u"რ"},   {90, u"ჟ"},   {80, u"პ"},   {70, u"ო"},   {60, u"ჲ"},   {50, u"ნ"},
    {40, u"მ"},    {30, u"ლ"},   {20, u"კ"},   {10, u"ი"},   {9, u"თ"},    {8, u"ჱ"},
    {7, u"ზ"},     {6, u"ვ"},    {5, u"ე"},    {4, u"დ"},    {3, u"გ"},    {2, u"ბ"},
    {1, u"ა"}};
// Fifteen and sixteen are written nine and six, nine and seven, not as
// the letters of a divine name.
const Weight kHebrewWeights[] = {
    {10000, u"י׳"}, {9000, u"ט׳"}, {8000, u"ח׳"}, {7000, u"ז׳"}, {6000, u"ו׳"}, {5000, u"ה׳"},
    {4000, u"ד׳"},  {3000, u"ג׳"}, {2000, u"ב׳"}, {1000, u"א׳"}, {400, u"ת"},   {300, u"ש"},
    {200, u"ר"},    {100, u"ק"},   {90, u"צ"},    {80, u"פ"},    {70, u"ע"},    {60, u"ס"},
    {50, u"נ"},     {40, u"מ"},    {30, u"ל"},    {20, u"כ"},    {19, u"יט"},   {18, u"יח"},
    {17, u"יז"},    {16, u"טז"},   {15, u"טו"},   {10, u"י"},    {9, u"ט"},     {8, u"ח"},
    {7, u"ז"},      {6, u"ו"},     {5, u"ה"},     {4, u"ד"},     {3, u"ג"},     {2, u"ב"},
    {1, u"א"}};

constexpr std::u16string_view kHiraganaLetters =
    u"あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほまみむめもやゆよらりるれろわゐゑ"
    u"をん";
constexpr std::u16string_view kKatakanaLetters =
    u"アイウエオカキクケコサシスセソタチツテトナニヌネノハヒフヘホマミムメモヤユヨラリルレロワヰヱ"
    u"ヲン";
constexpr std::u16string_view kHiraganaIrohaLetters =
    u"いろはにほへとちりぬるをわかよたれそつねならむうゐのおくやまけふこえてあさきゆめみしゑひもせ"
    u"す";
constexpr std::u16string_view kKatakanaIrohaLetters =
    u"イロハニホヘトチリヌルヲワカヨタレソツネナラムウヰノオクヤマケフコエテアサキユメミシヱヒモセ"
    u"ス";

// Positional digits of a script (ten symbols from zero), with a minus sign
// before negative values.
String numeric(int n, std::u16string_view digits) {
  const std::string ascii = std::to_string(n);
  String out;
  for (char c : ascii) out += c == '-' ? u'-' : digits[static_cast<size_t>(c - '0')];
  return out;
}

// Ideographic digits for values from 0; decimal below.
String cjkDecimal(int n) {
  return n >= 0 ? numeric(n, u"〇一二三四五六七八九") : decimal(n);
}

// The Chinese, Japanese and Korean numbers of -9999 to 9999: each digit
// with its place (ten, hundred, thousand), a symbol of its own for zero and
// a word before negative values. The Chinese styles write one zero for a
// run of zeros between digits (none at the end), and their informal ones
// ten to nineteen without the leading one; the Japanese and Korean ones
// are additive, skipping zeros, and their informal ones write a thousand,
// hundred or ten without its one. Out of reach: ideographic digits.
struct EastAsianNumbers {
  int type;
  const char16_t* digits;  // zero to nine
  const char16_t* places;  // ten, hundred, thousand
  const char16_t* negative;
  const char16_t* suffix;
  bool chinese;   // zeros between digits
  bool informal;  // ones dropped before places
};
constexpr EastAsianNumbers kEastAsianNumbers[] = {
    {list_style_type::kCjkIdeographic, u"零一二三四五六七八九", u"十百千", u"負", u"\u3001", true,
     true},
    {list_style_type::kTradChineseInformal, u"零一二三四五六七八九", u"十百千", u"負", u"\u3001",
     true, true},
    {list_style_type::kTradChineseFormal, u"零壹貳參肆伍陸柒捌玖", u"拾佰仟", u"負", u"\u3001",
     true, false},
    {list_style_type::kSimpChineseInformal, u"零一二三四五六七八九", u"十百千", u"负", u"\u3001",
     true, true},
    {list_style_type::kSimpChineseFormal, u"零壹贰叁肆伍陆柒捌玖", u"拾佰仟", u"负", u"\u3001",
     true, false},
    {list_style_type::kJapaneseInformal, u"〇一二三四五六七八九", u"十百千", u"マイナス", u"\u3001",
     false, true},
    {list_style_type::kJapaneseFormal, u"零壱弐参四伍六七八九", u"拾百阡", u"マイナス", u"\u3001",
     false, false},
    {list_style_type::kKoreanHanjaInformal, u"零一二三四五六七八九", u"十百千", u"마이너스 ", u", ",
     false, true},
    {list_style_type::kKoreanHanjaFormal, u"零壹貳參四五六七八九", u"拾百仟", u"마이너스 ", u", ",
     false, false},
    {list_style_type::kKoreanHangulFormal, u"영일이삼사오육칠팔구", u"십백천", u"마이너스 ", u", ",
     false, false},
};

const EastAsianNumbers* eastAsianNumbers(int type) {
  for (const EastAsianNumbers& style : kEastAsianNumbers)
    if (style.type == type) return &style;
  return nullptr;
}

String eastAsian(int n, const EastAsianNumbers& style) {
  if (n < -9999 || n > 9999) return {};
  if (n == 0) return String(1, style.digits[0]);
  String out;
  if (n < 0) out += style.negative, n = -n;
  const int digits[4] = {n / 1000, n / 100 % 10, n / 10 % 10, n % 10};
  bool any = false, zero = false;
  for (int place = 0; place < 4; ++place) {
    const int d = digits[place];
    if (d == 0) {
      zero = any && style.chinese;
      continue;
    }
    if (zero) out += style.digits[0], zero = false;
    const bool dropOne =
        style.informal && d == 1 && place < 3 && (!style.chinese || (place == 2 && n < 20));
    if (!dropOne) out += style.digits[d];
    if (place < 3) out += style.places[2 - place];
    any = true;
  }
  return out;
}

// Ethiopic numbers from 1: pairs of decimal digits from the least
// significant, each as its tens' and units' signs, a pair of value one
// without them where it is the most significant or of odd index; after a
// pair of odd index (not zero) the hundred sign, after one of even index
// but the first the ten thousand sign.
String ethiopic(int n) {
  if (n < 1) return {};
  if (n == 1) return u"\u1369";
  std::vector<int> groups;
  for (int v = n; v > 0; v /= 100) groups.push_back(v % 100);
  String out;
  for (size_t i = groups.size(); i-- > 0;) {
    const int g = groups[i];
    const bool odd = i % 2 == 1;
    if (!(g == 0 || (g == 1 && (i + 1 == groups.size() || odd)))) {
      if (g / 10) out += static_cast<char16_t>(0x1371 + g / 10);
      if (g % 10) out += static_cast<char16_t>(0x1368 + g % 10);
    }
    if (odd && g != 0) out += u'\u137B';
    if (!odd && i > 0) out += u'\u137C';
  }
  return out;
}

}  // namespace

// The scripts' positional digits, zero to nine.
constexpr struct {
  int type;
  const char16_t* digits;
} kDigitSets[] = {
    {list_style_type::kArabicIndic, u"٠١٢٣٤٥٦٧٨٩"}, {list_style_type::kPersian, u"۰۱۲۳۴۵۶۷۸۹"},
    {list_style_type::kDevanagari, u"०१२३४५६७८९"},  {list_style_type::kBengali, u"০১২৩৪৫৬৭৮৯"},
    {list_style_type::kGurmukhi, u"੦੧੨੩੪੫੬੭੮੯"},    {list_style_type::kGujarati, u"૦૧૨૩૪૫૬૭૮૯"},
    {list_style_type::kOriya, u"୦୧୨୩୪୫୬୭୮୯"},       {list_style_type::kTamil, u"௦௧௨௩௪௫௬௭௮௯"},
    {list_style_type::kTelugu, u"౦౧౨౩౪౫౬౭౮౯"},      {list_style_type::kKannada, u"೦೧೨೩೪೫೬೭೮೯"},
    {list_style_type::kMalayalam, u"൦൧൨൩൪൫൬൭൮൯"},   {list_style_type::kThai, u"๐๑๒๓๔๕๖๗๘๙"},
    {list_style_type::kLao, u"໐໑໒໓໔໕໖໗໘໙"},         {list_style_type::kTibetan, u"༠༡༢༣༤༥༦༧༨༩"},
    {list_style_type::kMyanmar, u"၀၁၂၃၄၅၆၇၈၉"},     {list_style_type::kKhmer, u"០១២៣៤៥៦៧៨៩"},
    {list_style_type::kCambodian, u"០១២៣៤៥៦៧៨៩"},   {list_style_type::kMongolian, u"᠐᠑᠒᠓᠔᠕᠖᠗᠘᠙"},
};

String counterRepresentation(int value, int type) {
  using namespace list_style_type;
  for (const auto& set : kDigitSets)
    if (set.type == type) return numeric(value, set.digits);
  if (const EastAsianNumbers* style = eastAsianNumbers(type)) {
    String out = eastAsian(value, *style);
    return out.empty() ? cjkDecimal(value) : out;
  }
  String out;
  switch (type) {
    case kDisc:
      return u"\u2022";
    case kCircle:
      return u"\u25E6";
    case kSquare:
      return u"\u25A0";
    case kDisclosureOpen:
      return u"\u25BE";
    case kDisclosureClosed:
      return u"\u25B8";
    case kNone:
      return {};
    case kDecimalLeadingZero:
      if (value >= 0 && value < 10) return u"0" + decimal(value);
      break;
    case kLowerRoman:
    case kUpperRoman:
      if (value >= 1 && value <= 3999) return roman(value, type == kUpperRoman);
      break;
    case kLowerAlpha:
    case kLowerLatin:
      if (value >= 1) return alphabetic(value, u"abcdefghijklmnopqrstuvwxyz");
      break;
    case kUpperAlpha:
    case kUpperLatin:
      if (value >= 1) return alphabetic(value, u"ABCDEFGHIJKLMNOPQRSTUVWXYZ");
      break;
    case kLowerGreek:
      // The 24 letters without the final sigma.
      if (value >= 1) return alphabetic(value, u"αβγδεζηθικλμνξοπρστυφχψω");
      break;
    case kHiragana:
      if (value >= 1) return alphabetic(value, kHiraganaLetters);
      break;
    case kKatakana:
      if (value >= 1) return alphabetic(value, kKatakanaLetters);
      break;
    case kHiraganaIroha:
      if (value >= 1) return alphabetic(value, kHiraganaIrohaLetters);
      break;
    case kKatakanaIroha:
      if (value >= 1) return alphabetic(value, kKatakanaIrohaLetters);
      break;
    case kArmenian:
    case kUpperArmenian:
      out = additive(value, kUpperArmenianWeights, 9999);
      break;
    case kLowerArmenian:
      // The small letters of the same numerals.
      out = additive(value, kUpperArmenianWeights, 9999);
      for (UChar& c : out) c = static_cast<UChar>(u_tolower(c));
      break;
    case kGeorgian:
      out = additive(value, kGeorgianWeights, 19999);
      break;
    case kHebrew:
      out = additive(value, kHebrewWeights, 10999);
      break;
    case kCjkEarthlyBranch:
      // Fixed: one symbol each for 1 to 12.
      if (value >= 1 && value <= 12) out = String(1, u"子丑寅卯辰巳午未申酉戌亥"[value - 1]);
      break;
    case kCjkHeavenlyStem:
      if (value >= 1 && value <= 10) out = String(1, u"甲乙丙丁戊己庚辛壬癸"[value - 1]);
      break;
    case kEthiopicNumeric:
      out = ethiopic(value);
      break;
    case kCjkDecimal:
      return cjkDecimal(value);
    default:
      break;
  }
  if (!out.empty()) return out;
  // The East Asian styles fall back to their decimal digits.
  return type == kCjkEarthlyBranch || type == kCjkHeavenlyStem ? cjkDecimal(value) : decimal(value);
}

String counterSuffix(int type) {
  using namespace list_style_type;
  if (const EastAsianNumbers* style = eastAsianNumbers(type)) return style->suffix;
  switch (type) {
    case kHiragana:
    case kKatakana:
    case kHiraganaIroha:
    case kKatakanaIroha:
    case kCjkDecimal:
    case kCjkEarthlyBranch:
    case kCjkHeavenlyStem:
      return u"\u3001";
    case kEthiopicNumeric:
      return u"/ ";
    case kDisclosureOpen:
    case kDisclosureClosed:
      return u" ";
    default:
      return u". ";
  }
}

}  // namespace WebCore
