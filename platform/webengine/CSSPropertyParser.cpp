/*
 * Turns the tokens of one declaration's value into longhand properties, or refuses the value
 * whole. parseCSSPropertyValue first sets aside values holding var(), then handles the CSS-wide
 * keywords, and then hands the rest to parseShorthand or consumeLonghand. A Stream passed by
 * reference is the shared state: a consumer reads one value from its current position and leaves
 * what follows, so whoever needs the value complete must check atEnd() itself. Several consumers
 * leave the stream moved on failure, so code that tries alternatives saves position() and rewinds
 * between them. Shorthand parsers append one entry per longhand to a scratch list, which reaches
 * the caller's list only on success.
 */
#include "platform/webengine/CSSPropertyParser.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "platform/webengine/CSSComponentGrammar.h"

namespace WebCore {

namespace {

using T = CSSTokenType;

// A cursor over the tokens of one value; white space between components is
// skipped by every consumer.
class Stream {
 public:
  // Leading white space goes at once, so a range holding nothing but white space is atEnd() from
  // the start.
  Stream(const CSSToken* begin, const CSSToken* end) : p_(begin), end_(end) { skip(); }
  bool atEnd() const { return p_ == end_; }
  // Needs !atEnd(): nothing here checks, and at the end p_ points past the range.
  const CSSToken& peek() const { return *p_; }
  // Also needs !atEnd(). The reference points into the token array, not into the stream, so it
  // stays good after the cursor moves on. Skipping the white space behind the token is what lets
  // atEnd() be true right after the last component.
  const CSSToken& take() {
    const CSSToken& t = *p_++;
    skip();
    return t;
  }
  const CSSToken* position() const { return p_; }
  const CSSToken* end() const { return end_; }
  // Expects a position taken from this stream, or its end. No white space is skipped here because
  // position() already lies beyond it.
  void rewind(const CSSToken* to) { p_ = to; }
  // The tokens of a function or block that starts at the current token,
  // up to its closing token (excluded); moves past the closing token.
  Stream block() {
    // The current token must be the opening one; it is stepped over without being looked at, and
    // counts as depth 1.
    const CSSToken* start = ++p_;
    int depth = 1;
    // One depth counts all kinds of bracket together. For the tokens "f( a ( b ) c ) d" it runs 1,
    // 2, 1, 0, and the walk stops on the second closing token with "d" still to come.
    while (p_ != end_) {
      const T t = p_->type;
      if (t == T::Function || t == T::LeftParen || t == T::LeftBracket || t == T::LeftBrace) {
        ++depth;
      } else if (t == T::RightParen || t == T::RightBracket || t == T::RightBrace) {
        if (--depth == 0) break;
      }
      ++p_;
    }
    const CSSToken* stop = p_;
    // A block left open runs to the end of the value, so there may be no closing token to step
    // over.
    if (p_ != end_) ++p_;
    skip();
    // The new stream covers the inside only and moves independently; this one already stands
    // behind the block, whether or not the inside is then read to its end.
    return Stream(start, stop);
  }

 private:
  void skip() {
    while (p_ != end_ && p_->type == T::Whitespace) ++p_;
  }
  const CSSToken* p_;
  const CSSToken* end_;
};

// A longhand's initial value as a value (a shorthand's missing parts).
CSSValue initialValue(CSSPropertyID id) {
  // The one initial text made of two parts is built as a list of two percentages, the form a
  // parsed two-value position has. Other text becomes a single identifier holding all of it, so an
  // initial value that must be a number or a list needs a branch of its own here.
  const String text = initialValueText(id);
  if (text == u"0% 0%")
    return CSSValue::list(CSSValue::List, {CSSValue::numeric(CSSValue::Percentage, 0),
                                           CSSValue::numeric(CSSValue::Percentage, 0)});
  return CSSValue::ident(text);
}

// The kind alone says which CSS-wide keyword was given; the text and the items stay as CSSValue
// sets them up.
CSSValue wideValue(CSSValue::Kind kind) {
  CSSValue v;
  v.kind = kind;
  return v;
}

String lower(std::u16string_view text) {
  return asciiLower(text);
}

// Moves the stream only on a match, so callers can try several keywords one after another without
// rewinding.
bool consumeIdent(Stream& s, std::u16string_view keyword) {
  if (!s.atEnd() && s.peek().isIdent(keyword)) {
    s.take();
    return true;
  }
  return false;
}

// Bits that widen or narrow what consumeLength takes. With none set it takes dimensions of either
// sign, a plain 0 and the math functions. kNumber is tested before kUnitless, so with both set a
// plain 5 stays a number rather than becoming 5px.
enum LengthFlags : unsigned {
  kPercent = 1,
  kNonNegative = 2,
  kAuto = 4,
  kNone = 8,
  kUnitless = 16,  // quirks-mode unitless numbers
  kNumber = 32,    // plain numbers are values of their own
};

// calc(): a sum of terms, each a length, a percentage or a number, scaled
// by numbers, reduced as it is read to one coefficient per unit (a number
// alone has the empty unit). nullopt for what is no such sum: a product of
// two lengths, a division by a length or by zero, a unit that is no length.
using CalcSum = std::map<String, double>;

// Declared ahead because the two call each other: a value in parentheses is again a sum.
std::optional<CalcSum> calcSum(Stream& s, int depth);

// Reads one operand. A failure may leave the stream anywhere inside the expression; the length
// consumers that start the reading rewind to the function token.
std::optional<CalcSum> calcValue(Stream& s, int depth) {
  // The depth grows by one for each nested parenthesis or inner calc(), so 32 levels are read and
  // a 33rd fails. This bounds the recursion, and with it the stack, for long runs of opening
  // parentheses.
  if (s.atEnd() || depth > 32) return std::nullopt;
  const CSSToken& t = s.peek();
  if (t.is(T::LeftParen) ||
      (t.is(T::Function) && (equalIgnoringASCIICase(t.text, u"calc") ||
                             equalIgnoringASCIICase(t.text, u"-webkit-calc")))) {
    Stream inner = s.block();
    std::optional<CalcSum> sum = calcSum(inner, depth + 1);
    // The nested sum must use up its block: in "(1px 2px)" the sum ends after 1px and the rest
    // makes the whole expression fail.
    if (!sum || !inner.atEnd()) return std::nullopt;
    return sum;
  }
  if (t.is(T::Number)) return CalcSum{{String(), s.take().number}};
  if (t.is(T::Percentage)) return CalcSum{{u"%", s.take().number}};
  if (t.is(T::Dimension)) {
    // The unit is lowered before it becomes a key, so 1PX and 1px add up under one entry.
    const String unit = lower(t.text);
    if (!isLengthUnit(unit)) return std::nullopt;
    return CalcSum{{unit, s.take().number}};
  }
  return std::nullopt;
}

// Tells whether a sum can act as a plain factor. Terms that cancelled out do not count against it:
// "2 + 3px - 3px" holds 2 and 0px and is the scalar 2.
bool isScalar(const CalcSum& sum) {
  for (const auto& [unit, coefficient] : sum)
    if (!unit.empty() && coefficient != 0) return false;
  return true;
}

// Multiplies and divides from left to right, scaling every entry of the sum. "2 * 3px / 4" starts
// as the number 2, becomes 6px when the length takes over as the product, and ends as 1.5px.
std::optional<CalcSum> calcProduct(Stream& s, int depth) {
  std::optional<CalcSum> product = calcValue(s, depth);
  while (product && !s.atEnd() && (s.peek().isDelim('*') || s.peek().isDelim('/'))) {
    const bool divide = s.take().isDelim('/');
    std::optional<CalcSum> factor = calcValue(s, depth);
    if (!factor) return std::nullopt;
    double scale = 0;
    if (divide || isScalar(*factor)) {
      // A divisor must be a number, even when the product so far is a length too.
      if (!isScalar(*factor)) return std::nullopt;
      // Looking up a missing entry yields 0, so a factor such as "3px - 3px" scales by 0, and as a
      // divisor it is refused just below.
      scale = (*factor)[String()];
      if (divide) {
        if (scale == 0) return std::nullopt;
        scale = 1 / scale;
      }
    } else {
      // The factor carries units here, so the product so far must be the plain number; two lengths
      // multiplied are no length.
      if (!isScalar(*product)) return std::nullopt;
      // The scale has to be read before the factor replaces the product, since the move overwrites
      // the number.
      scale = (*product)[String()];
      product = std::move(factor);
    }
    for (auto& [unit, coefficient] : *product) coefficient *= scale;
  }
  return product;
}

// Adds terms unit by unit: "10px + 5% - 2px" gives 5 for % and 8 for px. Products are read by
// calcProduct first, which gives * and / their precedence over + and -.
std::optional<CalcSum> calcSum(Stream& s, int depth) {
  std::optional<CalcSum> sum = calcProduct(s, depth);
  // Only a + or - standing as its own token continues the sum. In "1px +2px" the sign belongs to
  // the second dimension, so the loop ends there and the caller finds its block not used up.
  while (sum && !s.atEnd() && (s.peek().isDelim('+') || s.peek().isDelim('-'))) {
    const double sign = s.take().isDelim('-') ? -1 : 1;
    std::optional<CalcSum> term = calcProduct(s, depth);
    if (!term) return std::nullopt;
    // A unit not met before starts at 0. A unit whose terms cancel keeps its entry, so "1px - 1px"
    // remains a length of 0px instead of an empty sum.
    for (const auto& [unit, coefficient] : *term) (*sum)[unit] += sign * coefficient;
  }
  return sum;
}

// A calc() length: the function "calc" with one Dimension or Percentage
// per unit. A sum that holds a number, or a percentage where none is
// allowed, is no length.
std::optional<CSSValue> consumeCalcLength(Stream& s, unsigned flags) {
  // The current token must be the calc function. This position is kept because block() moves past
  // the whole function, and every refusal below has to put the stream back in front of it.
  const CSSToken* start = s.position();
  Stream inner = s.block();
  std::optional<CalcSum> sum = calcSum(inner, 0);
  if (!sum || !inner.atEnd()) return s.rewind(start), std::nullopt;
  // A sum of numbers alone is a number where one may stand, not below zero
  // where none may be.
  if ((flags & kNumber) && sum->size() == 1 && sum->begin()->first.empty()) {
    // With kNumber, as for line-height, "calc(2 * 1.5)" becomes the plain number 3. Where
    // negatives are barred, "calc(1 - 2)" is raised to 0 rather than refused, unlike a plain -1,
    // which consumeLength turns down.
    const double number = sum->begin()->second;
    // Arithmetic on large numbers can overflow to infinity, and subtracting infinities gives NaN;
    // neither may get into a value.
    if (!std::isfinite(number)) return s.rewind(start), std::nullopt;
    return CSSValue::numeric(CSSValue::Number,
                             (flags & kNonNegative) ? std::max(0.0, number) : number);
  }
  CSSValue value;
  value.kind = CSSValue::Function;
  value.text = u"calc";
  // The map is sorted by unit, so the items come in that order and not as written: "calc(1px +
  // 5%)" lists 5% first. Equal sums written differently therefore give equal items.
  for (const auto& [unit, coefficient] : *sum) {
    if (!std::isfinite(coefficient)) return s.rewind(start), std::nullopt;
    if (unit.empty()) {
      // A leftover number makes the sum no length, even when it is 0: "calc(0)" is refused where a
      // bare 0 would do, and so is "calc(2 + 3px)".
      return s.rewind(start), std::nullopt;
    } else if (unit == u"%") {
      if (!(flags & kPercent)) return s.rewind(start), std::nullopt;
      value.items.push_back(CSSValue::numeric(CSSValue::Percentage, coefficient));
    } else {
      value.items.push_back(CSSValue::numeric(CSSValue::Dimension, coefficient, unit));
    }
  }
  return value;
}

// min(), max() and clamp() of lengths (no percentages: a length made of
// them is worked out when the style is): the function with one calc()
// length per argument, clamp() taking three.
std::optional<CSSValue> consumeMathLength(Stream& s) {
  // Kept for the refusals below, since the whole function is passed over before its arguments are
  // looked at.
  const CSSToken* start = s.position();
  const String name = lower(s.peek().text);
  Stream inner = s.block();
  CSSValue value;
  value.kind = CSSValue::Function;
  value.text = name;
  while (true) {
    // Each argument is a full sum of its own, so "min(10px + 1em, 5em)" works without an inner
    // calc(). The sum ends at the comma, which is no operator. An empty argument, from "min()" or
    // a trailing comma, fails here.
    std::optional<CalcSum> sum = calcSum(inner, 0);
    if (!sum) return s.rewind(start), std::nullopt;
    // Arguments get the same shape as the result of consumeCalcLength, one dimension per unit,
    // even when there is a single term.
    CSSValue argument;
    argument.kind = CSSValue::Function;
    argument.text = u"calc";
    for (const auto& [unit, coefficient] : *sum) {
      if (!std::isfinite(coefficient) || unit.empty() || unit == u"%")
        return s.rewind(start), std::nullopt;
      argument.items.push_back(CSSValue::numeric(CSSValue::Dimension, coefficient, unit));
    }
    value.items.push_back(std::move(argument));
    if (inner.atEnd()) break;
    if (!inner.peek().is(T::Comma)) return s.rewind(start), std::nullopt;
    inner.take();
  }
  // The parser sets the bounds: exactly three arguments for clamp(), one to 64 for min() and
  // max().
  if (name == u"clamp" ? value.items.size() != 3 : value.items.size() > 64)
    return s.rewind(start), std::nullopt;
  return value;
}

bool isMathFunction(const CSSToken& t) {
  return t.is(T::Function) &&
         (equalIgnoringASCIICase(t.text, u"min") || equalIgnoringASCIICase(t.text, u"max") ||
          equalIgnoringASCIICase(t.text, u"clamp"));
}

// Reads one length as the flags allow and leaves the stream in place when there is none. The math
// functions go first because their tokens carry a name and no number, so the tests further down do
// not fit them.
std::optional<CSSValue> consumeLength(Stream& s, unsigned flags) {
  if (s.atEnd()) return std::nullopt;
  const CSSToken& t = s.peek();
  if (t.is(T::Function) &&
      (equalIgnoringASCIICase(t.text, u"calc") || equalIgnoringASCIICase(t.text, u"-webkit-calc")))
    return consumeCalcLength(s, flags);
  if (isMathFunction(t)) return consumeMathLength(s);
  if (t.is(T::Ident)) {
    // The comma expression takes the token and then returns the keyword. A keyword whose flag is
    // missing falls to the refusal below.
    if ((flags & kAuto) && t.isIdent(u"auto")) return s.take(), CSSValue::ident(u"auto");
    if ((flags & kNone) && t.isIdent(u"none")) return s.take(), CSSValue::ident(u"none");
    return std::nullopt;
  }
  // Covers every numeric token before the kinds are told apart, so -1px, -1% and a quirks-mode -1
  // are refused alike.
  if ((flags & kNonNegative) && t.number < 0 &&
      (t.is(T::Number) || t.is(T::Dimension) || t.is(T::Percentage)))
    return std::nullopt;
  if (t.is(T::Dimension)) {
    const String unit = lower(t.text);
    if (!isLengthUnit(unit)) return std::nullopt;
    return CSSValue::numeric(CSSValue::Dimension, s.take().number, unit);
  }
  if (t.is(T::Percentage) && (flags & kPercent))
    return CSSValue::numeric(CSSValue::Percentage, s.take().number);
  if (t.is(T::Number)) {
    // Tested before the zero rule so that a 0 stays a number where numbers have a meaning of their
    // own, as "line-height: 0" does.
    if (flags & kNumber) {
      CSSValue v = CSSValue::numeric(CSSValue::Number, t.number);
      v.isInteger = t.isInteger;
      s.take();
      return v;
    }
    // A bare 0 is a length in any mode and becomes 0px; other bare numbers need kUnitless, so 5
    // turns into 5px only for the quirky properties.
    if (t.number == 0 || (flags & kUnitless))
      return CSSValue::numeric(CSSValue::Dimension, s.take().number, u"px");
  }
  return std::nullopt;
}

// Reads one channel and reports through percent how it was written. The flag is left untouched
// when there is no number, so callers look at the result first.
std::optional<double> numberArgument(Stream& s, bool& percent) {
  if (s.atEnd()) return std::nullopt;
  const CSSToken& t = s.peek();
  if (t.is(T::Number)) return percent = false, s.take().number;
  if (t.is(T::Percentage)) return percent = true, s.take().number;
  return std::nullopt;
}

// Clamps before rounding, so the result fits in eight bits and can be shifted into a colour.
// Halves round up: 127.5 gives 128.
unsigned clampByte(double v) {
  return static_cast<unsigned>(std::lround(std::clamp(v, 0.0, 255.0)));
}

// Takes 3, 4, 6 or 8 hex digits without the #. The colour is written only on success, so a failed
// attempt leaves argb as it was.
bool hexColor(std::u16string_view digits, RGBA32& argb) {
  auto nibble = [](UChar c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    // Setting bit 0x20 folds A to F onto a to f, so one range test serves both cases.
    if ((c | 0x20) >= 'a' && (c | 0x20) <= 'f') return (c | 0x20) - 'a' + 10;
    return -1;
  };
  // All digits are checked up front; after this nibble() cannot return -1 and the casts below stay
  // in range.
  for (UChar c : digits)
    if (nibble(c) < 0) return false;
  unsigned v[8] = {};
  const size_t n = digits.size();
  if (n == 3 || n == 4) {
    // A short digit stands for itself doubled, and 17 does that: f is 15 and becomes 255, 8
    // becomes 136, which is 0x88.
    for (size_t i = 0; i < n; ++i) v[i] = static_cast<unsigned>(nibble(digits[i]) * 17);
    // CSS writes alpha last while the packed value keeps it in the top byte: "1234" becomes
    // 0x44112233. Without an alpha digit the colour is opaque.
    argb = ((n == 4 ? v[3] : 255u) << 24) | (v[0] << 16) | (v[1] << 8) | v[2];
    return true;
  }
  if (n == 6 || n == 8) {
    for (size_t i = 0; i < n / 2; ++i)
      v[i] = static_cast<unsigned>(nibble(digits[2 * i]) * 16 + nibble(digits[2 * i + 1]));
    argb = ((n == 8 ? v[3] : 255u) << 24) | (v[0] << 16) | (v[1] << 8) | v[2];
    return true;
  }
  return false;
}

// An angle token in degrees; nullopt for a token that is no angle.
std::optional<double> degreesOf(const CSSToken& token) {
  // Needs a unit: a plain number is not taken as an angle here, not even 0. A hue without a unit
  // is read by colorFunction through numberArgument instead.
  if (!token.is(T::Dimension)) return std::nullopt;
  return angleInDegrees(token.number, lower(token.text));
}

// Gives one channel of an HSL colour between its low level m1 and its high level m2, with h as a
// fraction of a turn. For pure red m1 is 0 and m2 is 1; red asks at h = 1/3 and gets m2, green
// asks at 0 and gets m1.
double hueToRgb(double m1, double m2, double h) {
  // Callers shift a hue in 0 to 1 by at most a third, so one correction by a whole turn brings it
  // back into range.
  if (h < 0) h += 1;
  if (h > 1) h -= 1;
  if (h * 6 < 1) return m1 + (m2 - m1) * h * 6;
  if (h * 2 < 1) return m2;
  if (h * 3 < 2) return m1 + (m2 - m1) * (2.0 / 3 - h) * 6;
  return m1;
}

// rgb(), rgba(), hsl(), hsla() in the comma form and the space form.
bool colorFunction(const String& name, Stream args, RGBA32& argb) {
  // The arguments come as a copy, so reading them moves nothing for the caller. argb is written
  // only when the whole function is valid.
  const bool hsl = name == u"hsl" || name == u"hsla";
  // Alpha starts at 1, so a colour with three channels is opaque without further steps.
  double channel[4] = {0, 0, 0, 1};
  bool percent[4] = {};
  int count = 0;
  bool commas = false, slash = false;
  while (!args.atEnd() && count < 4) {
    if (count > 0) {
      if (args.peek().is(T::Comma)) {
        // The separator after the first channel settles the form. In the comma form each later
        // channel needs its comma; in the space form a later comma fails, so "rgb(1 2, 3)" is
        // refused.
        if (count == 1) commas = true;
        if (!commas) return false;
        args.take();
      } else if (commas) {
        return false;
      } else if (count == 3) {
        // In the space form the alpha stands behind a slash, as in "rgb(1 2 3 / 50%)"; the comma
        // form gives it one more comma.
        if (!args.peek().isDelim('/')) return false;
        slash = true;
        args.take();
      }
    }
    // Only the hue may carry an angle unit. percent[0] keeps its false here, which the HSL check
    // below relies on.
    if (hsl && count == 0 && args.peek().is(T::Dimension)) {
      const std::optional<double> deg = degreesOf(args.take());
      if (!deg) return false;
      channel[count++] = *deg;
      continue;
    }
    std::optional<double> v = numberArgument(args, percent[count]);
    if (!v) return false;
    channel[count++] = *v;
  }
  // The loop ends after four channels, so whatever is left over is one too many. Fewer than three
  // channels make no colour.
  if (!args.atEnd() || count < 3 || (count == 4 && !commas && !slash)) return false;
  double alpha = channel[3];
  // A percentage alpha of 50 becomes 0.5, which then gives the byte 128.
  if (count == 4 && percent[3]) alpha /= 100;
  const unsigned a = clampByte(std::clamp(alpha, 0.0, 1.0) * 255);
  if (hsl) {
    // The hue must not be a percentage, while saturation and lightness must be.
    if (percent[0] || !percent[1] || !percent[2]) return false;
    // fmod keeps the sign of its input, so -90 degrees gives -0.25, and adding a turn makes it
    // 0.75, the same as 270 degrees.
    double h = std::fmod(channel[0], 360.0) / 360.0;
    if (h < 0) h += 1;
    const double sat = std::clamp(channel[1] / 100, 0.0, 1.0);
    const double light = std::clamp(channel[2] / 100, 0.0, 1.0);
    // The high and low channel levels lie equally far from the lightness. With saturation 0.5 and
    // lightness 0.25, m2 is 0.375 and m1 is 0.125. From lightness 0.5 up the other formula keeps
    // m2 from passing 1.
    const double m2 = light <= 0.5 ? light * (sat + 1) : light + sat - light * sat;
    const double m1 = light * 2 - m2;
    // Red, green and blue read the same curve a third of a turn apart.
    argb = (a << 24) | (clampByte(hueToRgb(m1, m2, h + 1.0 / 3) * 255) << 16) |
           (clampByte(hueToRgb(m1, m2, h) * 255) << 8) |
           clampByte(hueToRgb(m1, m2, h - 1.0 / 3) * 255);
    return true;
  }
  // The three channels are all numbers or all percentages; "rgb(10%, 20, 30)" is refused.
  if (percent[0] != percent[1] || percent[1] != percent[2]) return false;
  unsigned rgb[3];
  // 20% becomes 51 and 100% becomes 255. Channels out of range are clamped, not refused.
  for (int i = 0; i < 3; ++i) rgb[i] = clampByte(percent[i] ? channel[i] * 2.55 : channel[i]);
  argb = (a << 24) | (rgb[0] << 16) | (rgb[1] << 8) | rgb[2];
  return true;
}

// Reads one colour and moves the stream only when it finds one. Hex digits and functions give a
// packed value, names stay identifiers.
std::optional<CSSValue> consumeColor(Stream& s, bool quirks) {
  if (s.atEnd()) return std::nullopt;
  const CSSToken& t = s.peek();
  RGBA32 argb = 0;
  if (t.is(T::Hash)) {
    if (!hexColor(t.text, argb)) return std::nullopt;
    s.take();
    return CSSValue::rgba(argb);
  }
  if (t.is(T::Ident)) {
    const String name = lower(t.text);
    // Names are kept as names, in lower case; currentcolor could not be worked out here, as it
    // depends on the element. parseCSSColor looks the others up itself.
    if (name == u"currentcolor" || name == u"transparent" || namedColor(name)) {
      s.take();
      return CSSValue::ident(name);
    }
    // Quirks mode takes hex digits without the #. Names are tried first, and only lengths 3 and 6
    // count, so the forms with alpha still need the #.
    if (quirks && hexColor(t.text, argb) && (t.text.size() == 3 || t.text.size() == 6)) {
      s.take();
      return CSSValue::rgba(argb);
    }
    return std::nullopt;
  }
  if (t.is(T::Function)) {
    const String name = lower(t.text);
    // Other functions are turned away before block() is called, so there is nothing to rewind.
    if (name != u"rgb" && name != u"rgba" && name != u"hsl" && name != u"hsla") return std::nullopt;
    const CSSToken* start = s.position();
    Stream args = s.block();
    if (!colorFunction(name, args, argb)) {
      s.rewind(start);
      return std::nullopt;
    }
    return CSSValue::rgba(argb);
  }
  // Colours whose digits begin with 0 to 9 do not arrive as identifiers. A sign is excluded
  // because it is no hex digit, though a number token may carry one.
  if (quirks && (t.is(T::Number) || t.is(T::Dimension)) && t.isInteger && t.number >= 0 &&
      !t.raw.empty() && t.raw[0] != '+') {
    // "00ff00" reads as a number and a unit; quirks mode takes it as hex.
    const String digits = t.raw + (t.is(T::Dimension) ? t.text : String());
    // raw holds the digits as written, so leading zeros survive: "000080" would be lost if it were
    // rebuilt from the number 80.
    if ((digits.size() == 3 || digits.size() == 6) && hexColor(digits, argb)) {
      s.take();
      return CSSValue::rgba(argb);
    }
  }
  return std::nullopt;
}

// Any component value, kept as it is (functions with their arguments).
std::optional<CSSValue> consumeComponent(Stream& s, bool quirks);

// Commas stay in the list as items of their own, so the grouping of the arguments is not lost. ok
// is only ever cleared here; the caller sets it to true first and drops the partial list when it
// comes back false.
std::vector<CSSValue> consumeArguments(Stream args, bool quirks, bool& ok) {
  std::vector<CSSValue> items;
  while (!args.atEnd()) {
    if (args.peek().is(T::Comma)) {
      args.take();
      CSSValue comma;
      comma.kind = CSSValue::Comma;
      items.push_back(comma);
      continue;
    }
    std::optional<CSSValue> v = consumeComponent(args, quirks);
    if (!v) {
      ok = false;
      return items;
    }
    items.push_back(std::move(*v));
  }
  return items;
}

// Reads one component without knowing the property, so it judges the form and not the meaning;
// validComponentValue does the rest for longhands. A failure inside a function can leave the
// stream behind that function, so callers with alternatives rewind.
std::optional<CSSValue> consumeComponent(Stream& s, bool quirks) {
  if (s.atEnd()) return std::nullopt;
  const CSSToken& t = s.peek();
  switch (t.type) {
    case T::Ident:
      // The case is kept, since the word may be a name chosen by the author;
      // consumeComponentProperty lowers it where that is right.
      return CSSValue::ident(s.take().text);
    case T::Number: {
      CSSValue v = CSSValue::numeric(CSSValue::Number, t.number);
      v.isInteger = t.isInteger;
      s.take();
      return v;
    }
    case T::Percentage:
      return CSSValue::numeric(CSSValue::Percentage, s.take().number);
    case T::Dimension: {
      // The unit is not compared with any list, so angles and times pass as well as lengths.
      const String unit = lower(t.text);
      return CSSValue::numeric(CSSValue::Dimension, s.take().number, unit);
    }
    case T::String: {
      CSSValue v;
      v.kind = CSSValue::String;
      v.text = s.take().text;
      return v;
    }
    case T::Url: {
      CSSValue v;
      v.kind = CSSValue::Url;
      v.text = s.take().text;
      return v;
    }
    case T::Hash: {
      // A hash token counts only as a colour; a # followed by other text fails the component.
      if (std::optional<CSSValue> color = consumeColor(s, quirks)) return color;
      return std::nullopt;
    }
    case T::Delim:
      if (t.isDelim('/')) {
        s.take();
        CSSValue v;
        v.kind = CSSValue::Slash;
        return v;
      }
      // The slash is the one delimiter kept as a component, as in the two halves of a
      // shorthand-like value; any other fails.
      return std::nullopt;
    case T::Function: {
      const String name = lower(t.text);
      if (name == u"rgb" || name == u"rgba" || name == u"hsl" || name == u"hsla")
        return consumeColor(s, quirks);
      // calc(), min(), max() and clamp() of lengths, as lengths read them.
      if (name == u"calc" || name == u"-webkit-calc" || isMathFunction(t))
        return consumeLength(s, kPercent);
      if (name == u"url") {
        // url("...") with a quoted reference.
        const CSSToken* start = s.position();
        Stream args = s.block();
        // The reference must be a single string and nothing else. The result has the same form as
        // an unquoted url token, so later code sees one kind of url.
        if (args.atEnd() || !args.peek().is(T::String)) {
          s.rewind(start);
          return std::nullopt;
        }
        CSSValue v;
        v.kind = CSSValue::Url;
        v.text = args.take().text;
        if (!args.atEnd()) {
          s.rewind(start);
          return std::nullopt;
        }
        return v;
      }
      // Any other function is kept under its lower-case name with its arguments read by the same
      // rules, nested functions included.
      Stream args = s.block();
      bool ok = true;
      CSSValue v;
      v.kind = CSSValue::Function;
      v.text = name;
      v.items = consumeArguments(args, quirks, ok);
      if (!ok) return std::nullopt;
      return v;
    }
    default:
      return std::nullopt;
  }
}

// Components up to the end, a top-level comma making a comma list of
// space lists.
std::optional<CSSValue> consumeComponents(Stream& s, bool quirks) {
  // The shape follows what was written: "a" gives the bare component, "a b" a list, and "a b, c" a
  // comma list of a list and a bare component. Single components are not wrapped.
  std::vector<CSSValue> groups;
  std::vector<CSSValue> current;
  bool comma = false;
  while (!s.atEnd()) {
    if (s.peek().is(T::Comma)) {
      // An empty group means a comma at the start or two in a row.
      if (current.empty()) return std::nullopt;
      s.take();
      groups.push_back(current.size() == 1 ? current[0] : CSSValue::list(CSSValue::List, current));
      current.clear();
      comma = true;
      continue;
    }
    std::optional<CSSValue> v = consumeComponent(s, quirks);
    if (!v) return std::nullopt;
    current.push_back(std::move(*v));
  }
  // Catches an empty value and a comma at the end, which both leave the last group empty.
  if (current.empty()) return std::nullopt;
  CSSValue last = current.size() == 1 ? current[0] : CSSValue::list(CSSValue::List, current);
  if (!comma) return last;
  groups.push_back(std::move(last));
  return CSSValue::list(CSSValue::CommaList, groups);
}

// Properties that take unitless lengths in quirks mode.
bool isQuirkyProperty(CSSPropertyID id) {
  // A property missing from this table still needs units in quirks mode. Box shorthands need no
  // entry, as they are read through their longhands.
  switch (id) {
    case CSSPropertyTop:
    case CSSPropertyRight:
    case CSSPropertyBottom:
    case CSSPropertyLeft:
    case CSSPropertyWidth:
    case CSSPropertyHeight:
    case CSSPropertyMinWidth:
    case CSSPropertyMinHeight:
    case CSSPropertyMaxWidth:
    case CSSPropertyMaxHeight:
    case CSSPropertyMarginTop:
    case CSSPropertyMarginRight:
    case CSSPropertyMarginBottom:
    case CSSPropertyMarginLeft:
    case CSSPropertyPaddingTop:
    case CSSPropertyMarginBlockStart:
    case CSSPropertyMarginBlockEnd:
    case CSSPropertyMarginInlineStart:
    case CSSPropertyMarginInlineEnd:
    case CSSPropertyPaddingRight:
    case CSSPropertyPaddingBottom:
    case CSSPropertyPaddingLeft:
    case CSSPropertyBorderTopWidth:
    case CSSPropertyBorderRightWidth:
    case CSSPropertyBorderBottomWidth:
    case CSSPropertyBorderLeftWidth:
    case CSSPropertyFontSize:
    case CSSPropertyTextIndent:
    case CSSPropertyLetterSpacing:
    case CSSPropertyWordSpacing:
    case CSSPropertyVerticalAlign:
      return true;
    default:
      return false;
  }
}

bool isColorProperty(CSSPropertyID id) {
  return propertyInfo(id).grammar == CSSGrammar::Color;
}

// The result is a comma list even for a single family, so readers need not tell one from several.
std::optional<CSSValue> consumeFontFamily(Stream& s) {
  std::vector<CSSValue> families;
  while (!s.atEnd()) {
    if (s.peek().is(T::String)) {
      CSSValue v;
      v.kind = CSSValue::String;
      v.text = s.take().text;
      families.push_back(v);
    } else if (s.peek().is(T::Ident)) {
      // Identifiers up to the next comma, joined by one space.
      String name;
      int words = 0;
      bool generic = false;
      while (!s.atEnd() && s.peek().is(T::Ident)) {
        const String word = s.take().text;
        const String low = lower(word);
        // The CSS-wide keywords and default are refused anywhere in an unquoted name; such a name
        // has to be quoted.
        if (low == u"inherit" || low == u"initial" || low == u"unset" || low == u"revert" ||
            low == u"default")
          return std::nullopt;
        // A generic word counts only as the whole name: "serif" alone becomes a keyword, while
        // "Serif Pro" is an ordinary family name kept as a string with its case.
        if (words == 0 && (low == u"serif" || low == u"sans-serif" || low == u"monospace" ||
                           low == u"cursive" || low == u"fantasy" || low == u"system-ui"))
          generic = true;
        // White space was dropped by the stream, so names spaced differently in the source come
        // out the same, with one space between words.
        if (!name.empty()) name += u' ';
        name += word;
        ++words;
      }
      if (generic && words == 1)
        families.push_back(CSSValue::ident(lower(name)));
      else {
        CSSValue v;
        v.kind = CSSValue::String;
        v.text = name;
        v.isInteger = true;  // written unquoted
        families.push_back(v);
      }
    } else {
      return std::nullopt;
    }
    if (s.atEnd()) break;
    // One family per comma: a string followed by a word without a comma in between fails.
    if (!s.peek().is(T::Comma)) return std::nullopt;
    s.take();
    // A comma must be followed by another family; without this test the loop would end and accept
    // the list.
    if (s.atEnd()) return std::nullopt;
  }
  if (families.empty()) return std::nullopt;
  return CSSValue::list(CSSValue::CommaList, families);
}

// A word that is not in the table is refused at once, since no length is written as a word.
// Numeric sizes may not be negative.
std::optional<CSSValue> consumeFontSize(Stream& s, bool quirks) {
  static const std::u16string_view keywords[] = {u"xx-small", u"x-small", u"small",    u"medium",
                                                 u"large",    u"x-large", u"xx-large", u"xxx-large",
                                                 u"smaller",  u"larger"};
  if (!s.atEnd() && s.peek().is(T::Ident)) {
    const String word = lower(s.peek().text);
    for (std::u16string_view k : keywords)
      if (word == k) return s.take(), CSSValue::ident(word);
    return std::nullopt;
  }
  return consumeLength(s, kPercent | kNonNegative | (quirks ? unsigned(kUnitless) : 0u));
}

std::optional<CSSValue> consumeFontWeight(Stream& s) {
  if (s.atEnd()) return std::nullopt;
  const CSSToken& t = s.peek();
  if (t.is(T::Ident)) {
    const String word = lower(t.text);
    if (word == u"normal" || word == u"bold" || word == u"bolder" || word == u"lighter")
      return s.take(), CSSValue::ident(word);
    return std::nullopt;
  }
  // Any number from 1 to 1000 is accepted, both ends included and fractions too, so 350.5 is a
  // weight while 0 and 1001 are not.
  if (t.is(T::Number) && t.number >= 1 && t.number <= 1000) {
    CSSValue v = CSSValue::numeric(CSSValue::Number, s.take().number);
    return v;
  }
  return std::nullopt;
}

std::optional<CSSValue> consumeLineHeight(Stream& s, bool quirks) {
  if (consumeIdent(s, u"normal")) return CSSValue::ident(u"normal");
  (void)quirks;
  // A plain number is a value of its own here, the factor for the font size, so 1.5 stays a number
  // in every mode and quirks mode has nothing to add.
  return consumeLength(s, kPercent | kNonNegative | kNumber);
}

// The older names of the writing modes compute to the current ones.
std::optional<CSSValue> consumeWritingModeAlias(Stream& s) {
  static const std::pair<const char16_t*, const char16_t*> kAliases[] = {
      {u"lr", u"horizontal-tb"},    {u"lr-tb", u"horizontal-tb"}, {u"rl", u"horizontal-tb"},
      {u"rl-tb", u"horizontal-tb"}, {u"tb", u"vertical-rl"},      {u"tb-rl", u"vertical-rl"}};
  // Returns nothing for the current names and leaves the stream alone, so consumeKeyword goes on
  // to look them up in the usual way.
  if (s.atEnd() || !s.peek().is(T::Ident)) return std::nullopt;
  const String word = lower(s.peek().text);
  for (const auto& [alias, mode] : kAliases)
    if (word == alias) return s.take(), CSSValue::ident(mode);
  return std::nullopt;
}

// Handles the exceptions of single properties first, then the property's own keyword table. The
// result is in lower case, so later comparisons need not mind how it was written.
std::optional<CSSValue> consumeKeyword(Stream& s, CSSPropertyID id) {
  if (id == CSSPropertyWritingMode)
    if (auto alias = consumeWritingModeAlias(s)) return alias;
  // (distribute is the older name of inter-character.)
  if (id == CSSPropertyTextJustify && consumeIdent(s, u"distribute"))
    return CSSValue::ident(u"inter-character");
  // A list marker may be a string of its own.
  if (id == CSSPropertyListStyleType && !s.atEnd() && s.peek().is(T::String)) {
    CSSValue v;
    v.kind = CSSValue::String;
    v.text = s.take().text;
    return v;
  }
  if (s.atEnd() || !s.peek().is(T::Ident)) return std::nullopt;
  // A negative index means the property has no such keyword.
  if (keywordIndex(id, s.peek().text) < 0) return std::nullopt;
  // Needed for the oblique case only, where a bad angle is noticed after the keyword has been
  // taken.
  const CSSToken* start = s.position();
  CSSValue keyword = CSSValue::ident(lower(s.take().text));
  // Oblique may name its angle, from -90 to 90 degrees: slanted at all, it
  // is drawn oblique; at none, upright.
  if (id == CSSPropertyFontStyle && keyword.text == u"oblique" && !s.atEnd())
    if (const std::optional<double> angle = degreesOf(s.peek())) {
      // "oblique 10deg" gives plain oblique, the angle itself not being kept; "oblique 0deg" gives
      // normal, and "oblique 100deg" is refused. A next token that is no angle, such as the 12px
      // of a font shorthand, stays in the stream.
      if (*angle < -90 || *angle > 90) {
        s.rewind(start);
        return std::nullopt;
      }
      s.take();
      if (*angle == 0) return CSSValue::ident(u"normal");
    }
  return keyword;
}

std::optional<CSSValue> consumeBorderWidth(Stream& s, bool quirks) {
  if (!s.atEnd() && s.peek().is(T::Ident)) {
    const String word = lower(s.peek().text);
    if (word == u"thin" || word == u"medium" || word == u"thick")
      return s.take(), CSSValue::ident(word);
    return std::nullopt;
  }
  // There is no percentage for a border's width, so 10% fails here even though most box lengths
  // take one.
  return consumeLength(s, kNonNegative | (quirks ? unsigned(kUnitless) : 0u));
}

// Reads none, or one or more line names. Being part of a shorthand too, it stops at the first
// foreign word and leaves it, so in "underline red" the colour is still there for the next
// longhand.
std::optional<CSSValue> consumeDecorationLine(Stream& s) {
  if (consumeIdent(s, u"none")) return CSSValue::ident(u"none");
  std::vector<CSSValue> lines;
  static const std::u16string_view names[] = {u"underline", u"overline", u"line-through", u"blink"};
  while (!s.atEnd() && s.peek().is(T::Ident)) {
    const String word = lower(s.peek().text);
    if (std::find(std::begin(names), std::end(names), word) == std::end(names)) break;
    // A line named twice makes the value invalid instead of being merged.
    for (const CSSValue& seen : lines)
      if (seen.text == word) return std::nullopt;
    lines.push_back(CSSValue::ident(word));
    s.take();
  }
  if (lines.empty()) return std::nullopt;
  // Kept in the canonical order.
  std::vector<CSSValue> ordered;
  // "overline underline" and "underline overline" both give underline, then overline, so the same
  // set of lines makes the same value.
  for (std::u16string_view name : names)
    for (const CSSValue& v : lines)
      if (v.text == name) ordered.push_back(v);
  return ordered.size() == 1 ? ordered[0] : CSSValue::list(CSSValue::List, ordered);
}

std::optional<CSSValue> consumeEmphasisStyle(Stream& s) {
  if (s.atEnd()) return std::nullopt;
  if (consumeIdent(s, u"none")) return CSSValue::ident(u"none");
  if (s.peek().is(T::String)) {
    CSSValue v;
    v.kind = CSSValue::String;
    v.text = s.take().text;
    return v;
  }
  // Fill and shape may come in either order and either may be missing. An empty string marks the
  // one not seen yet.
  String fill, shape;
  while (!s.atEnd() && s.peek().is(T::Ident)) {
    const String word = lower(s.peek().text);
    if ((word == u"filled" || word == u"open") && fill.empty()) {
      fill = word;
    } else if ((word == u"dot" || word == u"circle" || word == u"double-circle" ||
                word == u"triangle" || word == u"sesame") &&
               shape.empty()) {
      shape = word;
    } else {
      // A foreign word or a second fill or shape ends the value without being taken; whether
      // something may follow is for the caller to decide.
      break;
    }
    s.take();
  }
  if (fill.empty() && shape.empty()) return std::nullopt;
  // The fill is put first whatever the order written: "dot open" becomes open, dot.
  std::vector<CSSValue> parts;
  if (!fill.empty()) parts.push_back(CSSValue::ident(fill));
  if (!shape.empty()) parts.push_back(CSSValue::ident(shape));
  return parts.size() == 1 ? parts[0] : CSSValue::list(CSSValue::List, parts);
}

std::optional<CSSValue> consumeVerticalAlign(Stream& s, bool quirks) {
  static const std::u16string_view words[] = {
      u"baseline", u"sub",         u"super",
      u"text-top", u"text-bottom", u"middle",
      u"top",      u"bottom",      u"-webkit-baseline-middle"};
  if (!s.atEnd() && s.peek().is(T::Ident)) {
    const String word = lower(s.peek().text);
    if (std::find(std::begin(words), std::end(words), word) == std::end(words)) return std::nullopt;
    return s.take(), CSSValue::ident(word);
  }
  // Lengths and percentages may be negative here, as they shift the box down as well as up.
  return consumeLength(s, kPercent | (quirks ? unsigned(kUnitless) : 0u));
}

// One radius serves both axes and stays a single value; two become a list of the horizontal and
// the vertical one. parseBorderRadius builds the same two shapes. Once a second component is there
// it must be a radius.
std::optional<CSSValue> consumeRadius(Stream& s) {
  std::optional<CSSValue> first = consumeLength(s, kPercent | kNonNegative);
  if (!first) return std::nullopt;
  if (s.atEnd()) return first;
  std::optional<CSSValue> second = consumeLength(s, kPercent | kNonNegative);
  if (!second) return std::nullopt;
  return CSSValue::list(CSSValue::List, {*first, *second});
}

// Keywords in lower case; counter names, which keep their case, left.
void lowerIdents(CSSValue& v) {
  // Walks the whole value, nested lists and function arguments included. Strings and urls are of
  // other kinds and keep their case.
  if (v.kind == CSSValue::Ident) v.text = asciiLower(v.text);
  if (v.kind == CSSValue::Function && (v.text == u"counter" || v.text == u"counters")) return;
  for (CSSValue& item : v.items) lowerIdents(item);
}

std::optional<CSSValue> consumeComponentProperty(Stream& s, CSSPropertyID id, bool quirks) {
  // Reads up to the end of the stream, so as part of a shorthand a longhand of this grammar leaves
  // nothing for the parts after it.
  std::optional<CSSValue> v = consumeComponents(s, quirks);
  if (!v) return std::nullopt;
  // Counter names are chosen by the author and differ by case, so the counter properties, and
  // cursor as well, keep their identifiers as written.
  if (id != CSSPropertyCursor && id != CSSPropertyCounterReset &&
      id != CSSPropertyCounterIncrement && id != CSSPropertyCounterSet)
    lowerIdents(*v);
  // The reading above accepts any well-formed components; what the property really allows is
  // decided here.
  return validComponentValue(id, *v, quirks) ? v : std::nullopt;
}

// min-content, max-content or fit-content (also with the -webkit- prefix),
// as the keyword without it.
std::optional<CSSValue> consumeContentSize(Stream& s) {
  // consumeIdent does not move on a mismatch, so both spellings of each keyword can be tried in
  // turn. Since the prefix is dropped, later code meets one spelling.
  for (std::u16string_view keyword : {u"min-content", u"max-content", u"fit-content"})
    if (consumeIdent(s, keyword) || consumeIdent(s, u"-webkit-" + String(keyword)))
      return CSSValue::ident(String(keyword));
  return std::nullopt;
}

// A font-stretch percentage as the keyword of the face a width selects:
// below 100% the nearest keyword width at or below it, above 100% the
// nearest at or above it (the faces a family has come in keyword widths).
std::optional<CSSValue> consumeStretchPercentage(Stream& s) {
  // Written as a negated >= so that a number that is not comparable fails together with the
  // negative ones.
  if (s.atEnd() || !s.peek().is(T::Percentage) || !(s.peek().number >= 0)) return std::nullopt;
  // The choice starts at the outermost keyword of its side, which remains when the width lies
  // beyond all of them. Exactly 100% is normal.
  const double width = s.take().number;
  // Keywords 1 to 8 run from ultra-condensed to ultra-expanded, 0 is normal.
  int chosen = width < 100 ? 1 : width == 100 ? 0 : 8;
  for (int k = 1; k <= 8; ++k) {
    const float w = fontStretchPercentage(k);
    // The widths rise with k, so below 100% the last keyword that still fits is the nearest: with
    // the standard widths, 80% passes 50%, 62.5% and 75% and ends at condensed.
    if (width < 100 && w <= width) chosen = k;
    // Above 100% the first keyword wide enough wins, as later ones are wider: 120% skips 112.5%,
    // takes 125%, and 150% does not replace it. The test for 8 lets the starting value be
    // replaced.
    if (width > 100 && w >= width && (chosen == 8 || w < fontStretchPercentage(chosen))) chosen = k;
  }
  return CSSValue::ident(String(keywordAt(CSSPropertyFontStretch, chosen)));
}

// text-indent: a length and the keywords hanging and each-line, each at
// most once and in any order; the length alone without them, else a list
// of the length and the keywords in that order.
std::optional<CSSValue> consumeTextIndent(Stream& s, bool quirks) {
  std::optional<CSSValue> length;
  bool hanging = false, eachLine = false;
  while (!s.atEnd()) {
    // Once a keyword has been seen, a second one is no longer consumed here; it falls through to
    // the length, which refuses a word, or to the final refusal.
    if (!hanging && consumeIdent(s, u"hanging")) {
      hanging = true;
    } else if (!eachLine && consumeIdent(s, u"each-line")) {
      eachLine = true;
    } else if (!length) {
      length = consumeLength(s, kPercent | (quirks ? unsigned(kUnitless) : 0u));
      if (!length) return std::nullopt;
    } else {
      return std::nullopt;
    }
  }
  // Covers two cases: a length alone is returned bare, and keywords without a length return the
  // empty optional, which refuses the value.
  if (!length || (!hanging && !eachLine)) return length;
  CSSValue list;
  list.kind = CSSValue::List;
  list.items.push_back(*length);
  if (hanging) list.items.push_back(CSSValue::ident(u"hanging"));
  if (eachLine) list.items.push_back(CSSValue::ident(u"each-line"));
  return list;
}

// One longhand value from the stream (not necessarily to its end).
std::optional<CSSValue> consumeLonghand(Stream& s, CSSPropertyID id,
                                        const CSSParserContext& context) {
  // This narrower flag allows lengths without units for the listed properties. Colours and
  // component values look at context.quirks directly, since their quirks do not depend on that
  // table.
  const bool quirks = context.quirks && isQuirkyProperty(id);
  // (A height of the content's is auto across lines, a width down them;
  // the flow-relative sizes take the keywords as the sizes they set.)
  switch (id) {
    case CSSPropertyWidth:
    case CSSPropertyMinWidth:
    case CSSPropertyMaxWidth:
    case CSSPropertyHeight:
    case CSSPropertyMinHeight:
    case CSSPropertyMaxHeight:
    case CSSPropertyInlineSize:
    case CSSPropertyMinInlineSize:
    case CSSPropertyMaxInlineSize:
    case CSSPropertyBlockSize:
    case CSSPropertyMinBlockSize:
    case CSSPropertyMaxBlockSize:
      // Tried before the grammar because the length grammars turn such words away. Anything else
      // goes on to the property's own grammar with the stream unmoved.
      if (auto size = consumeContentSize(s)) return size;
      break;
    case CSSPropertyTextIndent:
      return consumeTextIndent(s, quirks);
    default:
      break;
  }
  switch (propertyInfo(id).grammar) {
    case CSSGrammar::Keyword:
      // (A th's own alignment is the user agent's only.)
      if (id == CSSPropertyTextAlign && !context.userAgent && !s.atEnd() && s.peek().is(T::Ident) &&
          lower(s.peek().text) == u"-internal-center")
        return std::nullopt;
      return consumeKeyword(s, id);
    case CSSGrammar::Length:
      // (An outline's offset takes no percentage.)
      return consumeLength(s, (id == CSSPropertyOutlineOffset ? 0u : unsigned(kPercent)) |
                                  (quirks ? unsigned(kUnitless) : 0u));
    case CSSGrammar::LengthAuto:
      // The extra keyword has to be tried before consumeLength, which knows only auto among the
      // words allowed here.
      if (id == CSSPropertyTextDecorationThickness && consumeIdent(s, u"from-font"))
        return CSSValue::ident(u"from-font");
      if (id == CSSPropertyTextDecorationThickness || id == CSSPropertyTextUnderlineOffset)
        return consumeLength(s, kPercent | kAuto);
      return consumeLength(s, kPercent | kAuto | (quirks ? unsigned(kUnitless) : 0u));
    case CSSGrammar::LengthNN:
      return consumeLength(s, kPercent | kNonNegative | (quirks ? unsigned(kUnitless) : 0u));
    case CSSGrammar::LengthNNAuto:
      // (A column's width is a length, never a percentage.)
      if (id == CSSPropertyColumnWidth) return consumeLength(s, kNonNegative | kAuto);
      // The percentage, the auto keyword and the bar on negative values hold for every property of
      // this grammar apart from the column width handled above.
      return consumeLength(s,
                           kPercent | kNonNegative | kAuto | (quirks ? unsigned(kUnitless) : 0u));
    case CSSGrammar::LengthNNNone:
      return consumeLength(s,
                           kPercent | kNonNegative | kNone | (quirks ? unsigned(kUnitless) : 0u));
    case CSSGrammar::BorderWidth:
      return consumeBorderWidth(s, quirks);
    case CSSGrammar::Color:
      return consumeColor(s, context.quirks && isColorProperty(id));
    case CSSGrammar::FontSize:
      return consumeFontSize(s, quirks);
    case CSSGrammar::FontWeight:
      return consumeFontWeight(s);
    case CSSGrammar::FontFamily:
      return consumeFontFamily(s);
    case CSSGrammar::LineHeight:
      return consumeLineHeight(s, quirks);
    case CSSGrammar::Spacing:
      if (consumeIdent(s, u"normal")) return CSSValue::ident(u"normal");
      // (The gap between columns is a non-negative length or percentage.)
      if (id == CSSPropertyColumnGap) return consumeLength(s, kPercent | kNonNegative);
      // (Spacing between letters and words may be a percentage of the font
      // size.)
      return consumeLength(s, kPercent | (quirks ? unsigned(kUnitless) : 0u));
    case CSSGrammar::Integer: {
      if ((id == CSSPropertyZIndex || id == CSSPropertyColumnCount) && consumeIdent(s, u"auto"))
        return CSSValue::ident(u"auto");
      // The token must have been written as an integer; 2.5 is refused and not rounded.
      if (s.atEnd() || !s.peek().is(T::Number) || !s.peek().isInteger) return std::nullopt;
      // z-index alone may be zero or negative; the other integer properties start at 1.
      if (id != CSSPropertyZIndex && s.peek().number < 1) return std::nullopt;
      CSSValue v = CSSValue::numeric(CSSValue::Number, s.take().number);
      v.isInteger = true;
      return v;
    }
    case CSSGrammar::Number: {
      if (id == CSSPropertyZoom && consumeIdent(s, u"normal")) return CSSValue::ident(u"normal");
      if (s.atEnd()) return std::nullopt;
      const CSSToken& t = s.peek();
      if (id == CSSPropertyZoom && t.number < 0) return std::nullopt;
      if (t.is(T::Number)) return CSSValue::numeric(CSSValue::Number, s.take().number);
      // A percentage is kept as one and not divided by 100, so whoever reads the value has to
      // expect both kinds.
      if (t.is(T::Percentage)) return CSSValue::numeric(CSSValue::Percentage, s.take().number);
      return std::nullopt;
    }
    case CSSGrammar::VerticalAlign:
      return consumeVerticalAlign(s, quirks);
    case CSSGrammar::Radius:
      return consumeRadius(s);
    case CSSGrammar::DecorationLine:
      return consumeDecorationLine(s);
    case CSSGrammar::EmphasisStyle:
      return consumeEmphasisStyle(s);
    case CSSGrammar::Component:
      return consumeComponentProperty(s, id, context.quirks);
  }
  // Reached only for a grammar that has no case above, which then accepts nothing.
  return std::nullopt;
}

void add(std::vector<CSSProperty>& out, CSSPropertyID id, CSSValue value, bool important) {
  out.push_back({id, std::move(value), important});
}

// margin, padding, border-width/style/color: one to four values.
bool parseFourSides(CSSPropertyID shorthand, Stream& s, bool important,
                    const CSSParserContext& context, std::vector<CSSProperty>& out) {
  // The expansion below relies on the longhands being listed as top, right, bottom, left.
  const std::vector<CSSPropertyID>& sides = shorthandLonghands(shorthand);
  std::vector<CSSValue> values;
  while (!s.atEnd() && values.size() < 4) {
    // The first side's grammar reads all the values, which works because the four sides of one
    // shorthand share it.
    std::optional<CSSValue> v = consumeLonghand(s, sides[0], context);
    if (!v) return false;
    values.push_back(std::move(*v));
  }
  // The loop stops after four values, so a fifth is still in the stream and fails here.
  if (values.empty() || !s.atEnd()) return false;
  // Each step fills in one missing side and leads on to the next: the bottom copies the top, the
  // left copies the right. "1px 2px" grows to 1 2 1 and then 1 2 1 2; "1px 2px 3px" becomes 1 2 3
  // 2. std::vector allows pushing a copy of its own element.
  if (values.size() == 1) values.push_back(values[0]);
  if (values.size() == 2) values.push_back(values[0]);
  if (values.size() == 3) values.push_back(values[1]);
  for (int i = 0; i < 4; ++i) add(out, sides[i], values[i], important);
  return true;
}

// Shorthands whose longhands come in any order, each at most once; the
// ones left out take their initial value.
bool parseAnyOrder(CSSPropertyID shorthand, Stream& s, bool important,
                   const CSSParserContext& context, std::vector<CSSProperty>& out) {
  const std::vector<CSSPropertyID>& parts = shorthandLonghands(shorthand);
  // Runs parallel to parts: found[i] holds the value of parts[i] once it has been seen.
  std::vector<std::optional<CSSValue>> found(parts.size());
  while (!s.atEnd()) {
    bool matched = false;
    // The longhands are tried in table order and the first that accepts wins. For "solid 1px" the
    // width refuses solid and the style takes it, the width then takes 1px, and the colour is left
    // to its initial value.
    for (size_t i = 0; i < parts.size() && !matched; ++i) {
      // A part already set is passed over, so a second value of the same sort must fit another
      // longhand or the shorthand fails.
      if (found[i]) continue;
      const CSSToken* start = s.position();
      std::optional<CSSValue> v = consumeLonghand(s, parts[i], context);
      if (v) {
        found[i] = std::move(v);
        matched = true;
      } else {
        // A consumer may have moved the stream before giving up, and the next longhand has to
        // start from the same token.
        s.rewind(start);
      }
    }
    if (!matched) return false;
  }
  // Output follows the table and not the order written. The border shorthands count on this when
  // they pick the parts by index.
  for (size_t i = 0; i < parts.size(); ++i)
    add(out, parts[i], found[i] ? *found[i] : initialValue(parts[i]), important);
  return true;
}

// white-space: one of the keywords that name both its parts (how spaces and
// line breaks collapse, whether lines wrap), or the parts in any order, a
// part left out taking its initial value.
bool parseWhiteSpace(Stream& s, bool important, const CSSParserContext& context,
                     std::vector<CSSProperty>& out) {
  static const struct {
    const char16_t* keyword;
    const char16_t* collapse;
    const char16_t* mode;
  } kWholeValues[] = {
      {u"normal", u"collapse", u"wrap"},
      {u"pre", u"preserve", u"nowrap"},
      {u"pre-wrap", u"preserve", u"wrap"},
      {u"pre-line", u"preserve-breaks", u"wrap"},
  };
  const CSSToken* start = s.position();
  for (const auto& value : kWholeValues) {
    // The keyword must be the whole value. A value such as "nowrap", which is not in the table,
    // goes on to parseAnyOrder and is read there as one of the parts.
    if (consumeIdent(s, value.keyword) && s.atEnd()) {
      add(out, CSSPropertyWhiteSpaceCollapse, CSSValue::ident(value.collapse), important);
      add(out, CSSPropertyTextWrapMode, CSSValue::ident(value.mode), important);
      return true;
    }
    // The keyword may have been taken although more follows it, so the position is restored before
    // the next try.
    s.rewind(start);
  }
  return parseAnyOrder(CSSPropertyWhiteSpace, s, important, context, out);
}

// columns: a width and a count in either order, either of them auto (an
// auto left alone stands for whichever the other value is not).
bool parseColumns(Stream& s, bool important, const CSSParserContext& context,
                  std::vector<CSSProperty>& out) {
  std::optional<CSSValue> width, count;
  int autos = 0;
  // n counts the components read so far; the third one is refused.
  for (int n = 0; !s.atEnd(); ++n) {
    if (n == 2) return false;
    // Tested first, since both longhands would accept auto and the first tried would claim it even
    // when the width comes later, as in "auto 12em".
    if (consumeIdent(s, u"auto")) {
      ++autos;
      continue;
    }
    const CSSToken* start = s.position();
    if (!width) width = consumeLonghand(s, CSSPropertyColumnWidth, context);
    // width may have been set in an earlier turn, so only a moved stream shows that this component
    // was the width. For "3 12em" the 3 has no unit, is refused as a width and becomes the count;
    // 12em is then the width.
    if (width && s.position() != start) continue;
    s.rewind(start);
    if (count) return false;
    count = consumeLonghand(s, CSSPropertyColumnCount, context);
    if (!count) return false;
  }
  // Fails only if no component was read, since each one sets the width, the count or autos.
  if (!width && !count && autos == 0) return false;
  add(out, CSSPropertyColumnWidth, width ? *width : CSSValue::ident(u"auto"), important);
  add(out, CSSPropertyColumnCount, count ? *count : CSSValue::ident(u"auto"), important);
  return true;
}

bool parseBorderRadius(Stream& s, bool important, std::vector<CSSProperty>& out) {
  std::vector<CSSValue> horizontal, vertical;
  while (!s.atEnd() && !s.peek().isDelim('/')) {
    std::optional<CSSValue> v = consumeLength(s, kPercent | kNonNegative);
    // The count is checked after reading, so a fifth radius fails the value.
    if (!v || horizontal.size() == 4) return false;
    horizontal.push_back(*v);
  }
  if (!s.atEnd()) {
    s.take();
    while (!s.atEnd()) {
      std::optional<CSSValue> v = consumeLength(s, kPercent | kNonNegative);
      if (!v || vertical.size() == 4) return false;
      vertical.push_back(*v);
    }
    // A slash must be followed by at least one vertical radius.
    if (vertical.empty()) return false;
  }
  if (horizontal.empty()) return false;
  // The same filling as for box sides, here over the corners in the order of their longhands: the
  // third copies the first, the fourth copies the second.
  auto expand = [](std::vector<CSSValue>& v) {
    if (v.size() == 1) v.push_back(v[0]);
    if (v.size() == 2) v.push_back(v[0]);
    if (v.size() == 3) v.push_back(v[1]);
  };
  expand(horizontal);
  const std::vector<CSSPropertyID>& corners = shorthandLonghands(CSSPropertyBorderRadius);
  if (!vertical.empty()) expand(vertical);
  for (int i = 0; i < 4; ++i) {
    // A corner with equal axes is stored as one value and not as a pair, so "5px / 5px" gives the
    // same result as "5px". For "10px 20px / 5px" the first corner is the pair 10px, 5px and the
    // second 20px, 5px.
    if (vertical.empty() || vertical[i] == horizontal[i])
      add(out, corners[i], horizontal[i], important);
    else
      add(out, corners[i], CSSValue::list(CSSValue::List, {horizontal[i], vertical[i]}), important);
  }
  return true;
}

// list-style: position || image || type, where "none" stands for whichever
// of image and type is left (both when alone).
bool parseListStyle(Stream& s, bool important, const CSSParserContext& context,
                    std::vector<CSSProperty>& out) {
  std::optional<CSSValue> position, image, type;
  int nones = 0;
  while (!s.atEnd()) {
    // Counted before anything else is tried, because none could belong to the image or to the type
    // and it is not known which until the end.
    if (consumeIdent(s, u"none")) {
      ++nones;
      continue;
    }
    const CSSToken* start = s.position();
    if (!position && (position = consumeLonghand(s, CSSPropertyListStylePosition, context)))
      continue;
    s.rewind(start);
    // Images are recognised by their token, so a plain word is left for the type. The rewinds
    // before and after undo what a failed attempt has taken.
    if (!image && (s.peek().is(T::Url) || s.peek().is(T::Function)) &&
        (image = consumeComponent(s, false)))
      continue;
    s.rewind(start);
    if (!type && (type = consumeLonghand(s, CSSPropertyListStyleType, context))) continue;
    return false;
  }
  const CSSValue none = CSSValue::ident(u"none");
  // There may be no more nones than free places: "none none" is fine, while "none disc" with a url
  // has no place left and fails.
  if (nones > (image ? 0 : 1) + (type ? 0 : 1)) return false;
  // The type is served first. In "none url(a)" the none becomes the type; in "none disc" the type
  // is taken, so it becomes the image.
  if (nones && !type) type = none, --nones;
  if (nones && !image) image = none, --nones;
  add(out, CSSPropertyListStylePosition,
      position.value_or(initialValue(CSSPropertyListStylePosition)), important);
  add(out, CSSPropertyListStyleImage, image.value_or(initialValue(CSSPropertyListStyleImage)),
      important);
  add(out, CSSPropertyListStyleType, type.value_or(initialValue(CSSPropertyListStyleType)),
      important);
  return true;
}

// margin-block and friends: one or two values.
bool parseTwoSides(CSSPropertyID shorthand, Stream& s, bool important,
                   const CSSParserContext& context, std::vector<CSSProperty>& out) {
  const std::vector<CSSPropertyID>& sides = shorthandLonghands(shorthand);
  std::optional<CSSValue> first = consumeLonghand(s, sides[0], context);
  if (!first) return false;
  // One value serves both sides. A second value replaces the copy, and if it does not parse the
  // whole shorthand fails.
  std::optional<CSSValue> second = first;
  if (!s.atEnd()) second = consumeLonghand(s, sides[1], context);
  if (!second || !s.atEnd()) return false;
  add(out, sides[0], *first, important);
  add(out, sides[1], *second, important);
  return true;
}

bool parseOverflow(Stream& s, bool important, const CSSParserContext& context,
                   std::vector<CSSProperty>& out) {
  std::optional<CSSValue> x = consumeLonghand(s, CSSPropertyOverflowX, context);
  if (!x) return false;
  // A single keyword applies to both axes; with two, the first is horizontal.
  std::optional<CSSValue> y = x;
  if (!s.atEnd()) y = consumeLonghand(s, CSSPropertyOverflowY, context);
  if (!y || !s.atEnd()) return false;
  add(out, CSSPropertyOverflowX, *x, important);
  add(out, CSSPropertyOverflowY, *y, important);
  return true;
}

bool parseFont(Stream& s, bool important, const CSSParserContext& context,
               std::vector<CSSProperty>& out) {
  std::optional<CSSValue> style, variant, weight, stretch;
  // Up to four leading parts in any order come before the size. The loop ends at the first token
  // that fits none of them.
  for (int n = 0; n < 4 && !s.atEnd(); ++n) {
    // normal fits each of the four parts, so it is counted as a turn and assigned to none; parts
    // not set become normal anyway.
    if (consumeIdent(s, u"normal")) continue;
    const CSSToken* start = s.position();
    if (!style && (style = consumeLonghand(s, CSSPropertyFontStyle, context))) continue;
    s.rewind(start);
    // The shorthand's variant is small-caps alone, as in CSS 2.
    if (!variant && consumeIdent(s, u"small-caps")) {
      // The keyword was taken only to look at it, so the stream goes back and lets the longhand
      // build the value.
      s.rewind(start);
      if ((variant = consumeLonghand(s, CSSPropertyFontVariant, context))) continue;
    }
    s.rewind(start);
    if (!weight && (weight = consumeFontWeight(s))) continue;
    s.rewind(start);
    if (!stretch && (stretch = consumeLonghand(s, CSSPropertyFontStretch, context))) continue;
    s.rewind(start);
    break;
  }
  // The size and the family are required, in this order, with nothing between them but a line
  // height after a slash.
  std::optional<CSSValue> size = consumeFontSize(s, context.quirks);
  if (!size) return false;
  std::optional<CSSValue> lineHeight;
  if (!s.atEnd() && s.peek().isDelim('/')) {
    s.take();
    lineHeight = consumeLineHeight(s, context.quirks);
    if (!lineHeight) return false;
  }
  std::optional<CSSValue> family = consumeFontFamily(s);
  if (!family || !s.atEnd()) return false;
  // Parts not written are set to normal explicitly, so the shorthand overrides whatever earlier
  // declarations gave them.
  const CSSValue normal = CSSValue::ident(u"normal");
  add(out, CSSPropertyFontStyle, style.value_or(normal), important);
  add(out, CSSPropertyFontVariant, variant.value_or(normal), important);
  add(out, CSSPropertyFontWeight, weight.value_or(normal), important);
  add(out, CSSPropertyFontStretch, stretch.value_or(normal), important);
  add(out, CSSPropertyFontSize, *size, important);
  add(out, CSSPropertyLineHeight, lineHeight.value_or(normal), important);
  add(out, CSSPropertyFontFamily, *family, important);
  // The shorthand resets the font's feature longhands it cannot set.
  for (CSSPropertyID id : {CSSPropertyFontKerning, CSSPropertyFontVariantLigatures,
                           CSSPropertyFontVariantNumeric, CSSPropertyFontFeatureSettings})
    add(out, id, initialValue(id), important);
  return true;
}

// font-synthesis: none | [weight || style || small-caps], each named
// synthesis allowed and the others not.
bool parseFontSynthesis(Stream& s, bool important, std::vector<CSSProperty>& out) {
  bool weight = false, style = false, smallCaps = false;
  // With none the three flags stay false, which turns every synthesis off; the end check below
  // then refuses anything after it.
  if (!consumeIdent(s, u"none")) {
    while (!s.atEnd()) {
      // The chain stops at the first keyword that matches, so one token is taken per turn. "weight
      // style" sets two flags and gives auto, auto, none.
      bool* flag = consumeIdent(s, u"weight")       ? &weight
                   : consumeIdent(s, u"style")      ? &style
                   : consumeIdent(s, u"small-caps") ? &smallCaps
                                                    : nullptr;
      // Refuses a foreign word and a synthesis named twice.
      if (!flag || *flag) return false;
      *flag = true;
    }
    if (!weight && !style && !smallCaps) return false;
  }
  if (!s.atEnd()) return false;
  auto value = [](bool allowed) { return CSSValue::ident(allowed ? u"auto" : u"none"); };
  add(out, CSSPropertyFontSynthesisWeight, value(weight), important);
  add(out, CSSPropertyFontSynthesisStyle, value(style), important);
  add(out, CSSPropertyFontSynthesisSmallCaps, value(smallCaps), important);
  return true;
}

// An empty member means the layer did not give that part, which lets parseBackground tell it from
// a part set to its initial value. parseBackgroundLayer unpacks the members by position, so their
// order here and the names there must change together.
struct BackgroundLayerParts {
  std::optional<CSSValue> color, image, repeat, attachment, position, size, origin, clip;
};

// One background layer: color (the last layer's only), image, repeat,
// attachment, position [/ size] and the two boxes, in any order.
bool parseBackgroundLayer(Stream& s, bool last, const CSSParserContext& context,
                          BackgroundLayerParts& layer) {
  // These names refer to the members themselves, so assigning to one fills the caller's layer.
  auto& [color, image, repeat, attachment, position, size, origin, clip] = layer;
  static const std::u16string_view repeats[] = {u"repeat",    u"repeat-x", u"repeat-y",
                                                u"no-repeat", u"space",    u"round"};
  while (!s.atEnd()) {
    const CSSToken& t = s.peek();
    if (t.is(T::Ident)) {
      const String word = lower(t.text);
      if (std::find(std::begin(repeats), std::end(repeats), word) != std::end(repeats)) {
        // One word gives a bare keyword and two give a list, horizontal first; a third is refused.
        if (repeat && repeat->items.size() == 2) return false;
        CSSValue v = CSSValue::ident(word);
        repeat = repeat ? CSSValue::list(CSSValue::List, {*repeat, v}) : v;
        s.take();
        continue;
      }
      // Once there is an image, another none falls through to the colour test, which refuses it.
      if (word == u"none" && !image) {
        image = CSSValue::ident(word);
        s.take();
        continue;
      }
      if (!attachment && keywordIndex(CSSPropertyBackgroundAttachment, word) >= 0) {
        attachment = CSSValue::ident(word);
        s.take();
        continue;
      }
      // text clips only (no origin is text).
      if (word == u"text" && !clip) {
        clip = CSSValue::ident(word);
        s.take();
        continue;
      }
      // The first box is the origin and the second the clip. With text given as the clip, one box
      // may still name the origin; a further one falls through and fails as a colour.
      if (keywordIndex(CSSPropertyBackgroundOrigin, word) >= 0 && (!origin || !clip)) {
        (origin ? clip : origin) = CSSValue::ident(word);
        s.take();
        continue;
      }
      // A word that none of the tests above took is either a position keyword, handled further
      // down, or has to be a colour.
      if (std::find(std::begin(kPositionKeywords), std::end(kPositionKeywords), word) ==
          std::end(kPositionKeywords)) {
        if (color) return false;
        color = consumeColor(s, context.quirks);
        if (!color) return false;
        continue;
      }
    }
    // Looking for "gradient" inside the name covers the linear, radial, repeating and prefixed
    // forms with one test.
    if (t.is(T::Url) || (t.is(T::Function) && (lower(t.text).find(u"gradient") != String::npos ||
                                               lower(t.text) == u"url"))) {
      if (image) return false;
      image = consumeComponent(s, false);
      if (!image) return false;
      continue;
    }
    const bool colorFunction =
        t.is(T::Function) && (lower(t.text) == u"rgb" || lower(t.text) == u"rgba" ||
                              lower(t.text) == u"hsl" || lower(t.text) == u"hsla");
    // Has to come before the position, whose length reader would refuse these tokens and fail the
    // layer.
    if (t.is(T::Hash) || colorFunction) {
      if (color) return false;
      color = consumeColor(s, context.quirks);
      if (!color) return false;
      continue;
    }
    // Position: up to four lengths or position keywords.
    if (position) return false;
    // The components of a position must stand together; a later one after some other part is
    // refused as a second position.
    std::vector<CSSValue> parts;
    while (!s.atEnd() && parts.size() < 4) {
      const CSSToken& p = s.peek();
      if (p.is(T::Ident)) {
        const String word = lower(p.text);
        if (std::find(std::begin(kPositionKeywords), std::end(kPositionKeywords), word) ==
            std::end(kPositionKeywords))
          break;
        parts.push_back(CSSValue::ident(word));
        s.take();
        continue;
      }
      std::optional<CSSValue> length = consumeLength(s, kPercent);
      // What is not a length ends the position and goes back to the outer loop, so "10px red"
      // still finds its colour.
      if (!length) break;
      parts.push_back(*length);
    }
    // Nothing was recognised, so the token fits no part of a layer. This also keeps the outer loop
    // from standing still.
    if (parts.empty()) return false;
    position = parts.size() == 1 ? parts[0] : CSSValue::list(CSSValue::List, parts);
    // A size can only follow a position directly, after a slash; a slash anywhere else is an
    // unknown token and fails.
    if (!s.atEnd() && s.peek().isDelim('/')) {
      s.take();
      std::vector<CSSValue> sizes;
      while (!s.atEnd() && sizes.size() < 2) {
        if (s.peek().is(T::Ident)) {
          const String word = lower(s.peek().text);
          // Words that are no size belong to another part, such as the repeat in "0 0 / auto
          // no-repeat".
          if (word != u"auto" && word != u"cover" && word != u"contain") break;
          sizes.push_back(CSSValue::ident(word));
          s.take();
          continue;
        }
        std::optional<CSSValue> length = consumeLength(s, kPercent | kNonNegative);
        if (!length) break;
        sizes.push_back(*length);
      }
      if (sizes.empty()) return false;
      size = sizes.size() == 1 ? sizes[0] : CSSValue::list(CSSValue::List, sizes);
    }
  }
  // A colour in any layer but the last makes the whole value invalid.
  return !color || last;
}

// Background layers separated by commas, each longhand a list of the
// layers' parts when there are several; the colour is the last layer's.
bool parseBackground(Stream& s, bool important, const CSSParserContext& context,
                     std::vector<CSSProperty>& out) {
  std::vector<BackgroundLayerParts> layers;
  const CSSToken* start = s.position();
  int depth = 0;
  // Goes over the raw tokens, white space included, to find where the layers end. The depth keeps
  // commas inside rgb() or a gradient from splitting a layer.
  for (const CSSToken* t = start; t != s.end(); ++t) {
    if (t->is(T::Function) || t->is(T::LeftParen) || t->is(T::LeftBracket) || t->is(T::LeftBrace))
      ++depth;
    else if (t->is(T::RightParen) || t->is(T::RightBracket) || t->is(T::RightBrace))
      --depth;
    const bool last = t + 1 == s.end();
    if ((depth == 0 && t->is(T::Comma)) || last) {
      // A layer ends before its comma, but the final token belongs to its layer and is included.
      Stream layer(start, t->is(T::Comma) ? t : t + 1);
      // An empty layer comes from a comma at the start, two in a row, or one followed only by
      // white space.
      if (layer.atEnd()) return false;
      layers.emplace_back();
      // A layer in front of a comma is not the last one, even if that comma is the final token.
      if (!parseBackgroundLayer(layer, last && !t->is(T::Comma), context, layers.back()))
        return false;
      if (last && t->is(T::Comma)) return false;
      start = t + 1;
    }
  }
  if (layers.empty()) return false;
  // The layers were read through streams of their own; this marks the value as used up in the
  // caller's stream.
  s.rewind(s.end());
  // Each layer contributes one entry, the initial value where it gave none, so the lists of the
  // different longhands have equal length and the same index means the same layer. For a single
  // layer the bare value is used.
  auto part = [&](std::optional<CSSValue> BackgroundLayerParts::*member, CSSPropertyID id) {
    std::vector<CSSValue> parts;
    for (const BackgroundLayerParts& layer : layers) {
      const std::optional<CSSValue>& v = layer.*member;
      parts.push_back(v ? *v : initialValue(id));
    }
    return parts.size() == 1 ? parts[0] : CSSValue::list(CSSValue::CommaList, parts);
  };
  using L = BackgroundLayerParts;
  add(out, CSSPropertyBackgroundImage, part(&L::image, CSSPropertyBackgroundImage), important);
  add(out, CSSPropertyBackgroundPosition, part(&L::position, CSSPropertyBackgroundPosition),
      important);
  add(out, CSSPropertyBackgroundSize, part(&L::size, CSSPropertyBackgroundSize), important);
  add(out, CSSPropertyBackgroundRepeat, part(&L::repeat, CSSPropertyBackgroundRepeat), important);
  // The colour and the keyword longhands, which hold one value for every
  // layer, are the last layer's.
  const BackgroundLayerParts& last = layers.back();
  auto lastOr = [](const std::optional<CSSValue>& v, CSSPropertyID id) {
    return v ? *v : initialValue(id);
  };
  add(out, CSSPropertyBackgroundAttachment,
      lastOr(last.attachment, CSSPropertyBackgroundAttachment), important);
  add(out, CSSPropertyBackgroundOrigin, lastOr(last.origin, CSSPropertyBackgroundOrigin),
      important);
  // A single box sets both origin and clip, so the clip falls back to the origin before its own
  // initial value.
  add(out, CSSPropertyBackgroundClip,
      lastOr(last.clip ? last.clip : last.origin, CSSPropertyBackgroundClip), important);
  add(out, CSSPropertyBackgroundColor, lastOr(last.color, CSSPropertyBackgroundColor), important);
  return true;
}

// Picks the parser for a shorthand. On false the contents of out mean nothing;
// parseCSSPropertyValue passes a scratch list for that reason.
bool parseShorthand(CSSPropertyID id, Stream& s, bool important, const CSSParserContext& context,
                    std::vector<CSSProperty>& out) {
  if (isLegacyBreakProperty(id)) {
    // One keyword of its own, for the value of break-* it stands for.
    if (s.atEnd() || !s.peek().is(T::Ident)) return false;
    const String value = legacyBreakValue(id, lower(s.take().text));
    // An empty result stands for a keyword that has no counterpart, and the value is refused.
    if (value.empty() || !s.atEnd()) return false;
    add(out, shorthandLonghands(id)[0], CSSValue::ident(value), important);
    return true;
  }
  switch (id) {
    case CSSPropertyMargin:
    case CSSPropertyPadding:
    case CSSPropertyInset:
    case CSSPropertyBorderWidth:
    case CSSPropertyBorderStyle:
    case CSSPropertyBorderColor:
      return parseFourSides(id, s, important, context, out);
    case CSSPropertyBorder: {
      std::vector<CSSProperty> side;
      // One side is read as border-top and then copied to all four. The scratch list holds width,
      // style and colour in this order, which the index below must match.
      if (!parseAnyOrder(CSSPropertyBorderTop, s, important, context, side)) return false;
      for (int i = 0; i < 3; ++i) {
        const std::vector<CSSPropertyID>& group =
            shorthandLonghands(i == 0   ? CSSPropertyBorderWidth
                               : i == 1 ? CSSPropertyBorderStyle
                                        : CSSPropertyBorderColor);
        for (CSSPropertyID longhand : group) add(out, longhand, side[i].value, important);
      }
      // The border shorthand also clears the border image, although it has no way to set one.
      add(out, CSSPropertyBorderImage, CSSValue::ident(u"none"), important);
      return true;
    }
    case CSSPropertyBorderTop:
    case CSSPropertyBorderRight:
    case CSSPropertyBorderBottom:
    case CSSPropertyBorderLeft:
    case CSSPropertyOutline:
    case CSSPropertyListStyle:
    case CSSPropertyTextDecoration:
    case CSSPropertyTextEmphasis: {
      // list-style needs its own parser because parseAnyOrder would give a none to the first
      // longhand that accepts it.
      if (id == CSSPropertyListStyle) return parseListStyle(s, important, context, out);
      return parseAnyOrder(id, s, important, context, out);
    }
    case CSSPropertyBorderRadius:
      return parseBorderRadius(s, important, out);
    case CSSPropertyOverflow:
      return parseOverflow(s, important, context, out);
    case CSSPropertyBorderBlockStart:
    case CSSPropertyBorderBlockEnd:
    case CSSPropertyBorderInlineStart:
    case CSSPropertyBorderInlineEnd:
      return parseAnyOrder(id, s, important, context, out);
    case CSSPropertyBorderBlock:
    case CSSPropertyBorderInline: {
      // One side's value, set on both sides.
      std::vector<CSSProperty> side;
      const CSSPropertyID start =
          id == CSSPropertyBorderBlock ? CSSPropertyBorderBlockStart : CSSPropertyBorderInlineStart;
      if (!parseAnyOrder(start, s, important, context, side)) return false;
      const std::vector<CSSPropertyID>& longhands = shorthandLonghands(id);
      // The longhands list the start side's parts and then the end side's in the same order, so
      // the index wraps round: with three parts, 3 takes the width again.
      for (size_t i = 0; i < longhands.size(); ++i)
        add(out, longhands[i], side[i % side.size()].value, important);
      return true;
    }
    case CSSPropertyFont:
      return parseFont(s, important, context, out);
    case CSSPropertyFontSynthesis:
      return parseFontSynthesis(s, important, out);
    case CSSPropertyColumns:
      return parseColumns(s, important, context, out);
    case CSSPropertyColumnRule:
    case CSSPropertyTextWrap:
      return parseAnyOrder(id, s, important, context, out);
    case CSSPropertyWhiteSpace:
      return parseWhiteSpace(s, important, context, out);
    case CSSPropertyBackground:
      return parseBackground(s, important, context, out);
    default:
      // The flow-relative pairs, margin-block for one, are recognised by the property table and
      // need no case of their own. Any other id is refused.
      if (isFlowRelativePair(id)) return parseTwoSides(id, s, important, context, out);
      return false;
  }
}

// The value of -webkit-text-combine and -epub-text-combine: none |
// horizontal, which is text-combine-upright's all.
bool parseLegacyTextCombine(Stream& s, bool important, std::vector<CSSProperty>& out) {
  if (consumeIdent(s, u"none") && s.atEnd()) {
    add(out, CSSPropertyTextCombineUpright, CSSValue::ident(u"none"), important);
    return true;
  }
  if (consumeIdent(s, u"horizontal") && s.atEnd()) {
    add(out, CSSPropertyTextCombineUpright, CSSValue::ident(u"all"), important);
    return true;
  }
  return false;
}

}  // namespace

// Appends to out only when the value as a whole is valid; on false the caller's list is unchanged.
bool parseCSSPropertyValue(CSSPropertyID id, const CSSToken* begin, const CSSToken* end,
                           bool important, const CSSParserContext& context,
                           std::vector<CSSProperty>& out) {
  // Comes before everything else because the steps below look up longhands and grammar by id.
  if (id == CSSPropertyInvalid) return false;
  // A value with var() references is checked once its variables are known:
  // each longhand keeps it as written.
  if (std::any_of(begin, end, [](const CSSToken& t) {
        // The tokens are a flat sequence, so this finds var() at any nesting depth, inside calc()
        // or rgb() too.
        return t.is(CSSTokenType::Function) && equalIgnoringASCIICase(t.text, u"var");
      })) {
    // A bad string or url is no part of any value.
    if (std::any_of(begin, end, [](const CSSToken& t) {
          return t.is(CSSTokenType::BadString) || t.is(CSSTokenType::BadUrl);
        }))
      return false;
    // The text is written back from the tokens and trimmed, so white space around the value does
    // not become part of what is kept.
    String text = writeCSSTokens(begin, end);
    while (!text.empty() && text.front() == ' ') text.erase(text.begin());
    while (!text.empty() && text.back() == ' ') text.pop_back();
    // Makes a longhand go through the same loop as the parts of a shorthand.
    const std::vector<CSSPropertyID> self{id};
    for (CSSPropertyID longhand : isShorthand(id) ? shorthandLonghands(id) : self) {
      CSSValue value;
      value.kind = CSSValue::Pending;
      value.text = text;
      // number records the property that was declared and longhand the one this entry sets.
      // "margin: var(--m)" makes four entries that share the text and the number and differ in
      // longhand, so each part can be found again when the text is parsed.
      value.number = id;
      value.longhand = static_cast<unsigned short>(longhand);
      out.push_back({longhand, std::move(value), important});
    }
    return true;
  }
  Stream s(begin, end);
  // An empty value, or one of white space alone, is invalid for every property.
  if (s.atEnd() || id == CSSPropertyInvalid) return false;
  // CSS-wide keywords, alone.
  if (s.peek().is(T::Ident)) {
    const String word = lower(s.peek().text);
    // Ident serves as the mark for "no CSS-wide keyword", as it is none of the four kinds assigned
    // below.
    CSSValue::Kind wide = CSSValue::Ident;
    if (word == u"inherit") wide = CSSValue::Inherit;
    if (word == u"initial") wide = CSSValue::Initial;
    if (word == u"unset") wide = CSSValue::Unset;
    if (word == u"revert") wide = CSSValue::Revert;
    if (wide != CSSValue::Ident) {
      // Looks ahead on a copy. A CSS-wide keyword with anything after it, as in "inherit 1px", is
      // invalid, and returning here keeps the grammars below from seeing the word.
      Stream rest = s;
      rest.take();
      if (!rest.atEnd()) return false;
      if (isShorthand(id)) {
        // A shorthand passes the keyword on to each of its longhands.
        for (CSSPropertyID longhand : shorthandLonghands(id))
          add(out, longhand, wideValue(wide), important);
      } else {
        add(out, id, wideValue(wide), important);
      }
      return true;
    }
  }
  // Collects the result apart from out, so a parser that fails cannot leave part of a shorthand
  // behind.
  std::vector<CSSProperty> parsed;
  bool ok;
  if (isShorthand(id)) {
    ok = parseShorthand(id, s, important, context, parsed);
  } else {
    // font-stretch alone takes a percentage (the font shorthand's width is
    // a keyword).
    std::optional<CSSValue> v =
        id == CSSPropertyFontStretch ? consumeStretchPercentage(s) : std::nullopt;
    // The percentage reader does not move the stream when it finds none, so the keyword grammar
    // starts from the same token.
    if (!v) v = consumeLonghand(s, id, context);
    // consumeLonghand may stop early, so the end has to be checked: "width: 10px 20px" reads its
    // first length well and is still refused.
    ok = v && s.atEnd();
    if (ok) add(parsed, id, std::move(*v), important);
  }
  if (!ok) return false;
  out.insert(out.end(), parsed.begin(), parsed.end());
  return true;
}

bool parseLegacyTextCombineValue(const CSSToken* begin, const CSSToken* end, bool important,
                                 std::vector<CSSProperty>& out) {
  Stream s(begin, end);
  return parseLegacyTextCombine(s, important, out);
}

// Parses text that must be one colour and nothing more, by the strict rules without the quirks.
// argb is written only on success.
bool parseCSSColor(std::u16string_view text, RGBA32& argb) {
  std::vector<CSSToken> tokens = tokenizeCSS(text);
  // The last token is left out of the range, so this relies on the tokenizer ending its list with
  // one that is no part of the text; the list must not be empty.
  Stream s(tokens.data(), tokens.data() + tokens.size() - 1);
  std::optional<CSSValue> v = consumeColor(s, false);
  if (!v || !s.atEnd()) return false;
  // Hex digits and colour functions arrive already packed. What remains is a name, for which the
  // number still has to be found.
  if (v->kind == CSSValue::ColorValue) {
    argb = v->color;
    return true;
  }
  if (v->text == u"transparent") {
    argb = 0;
    return true;
  }
  // A name without a fixed colour of its own has no number to give and ends in the refusal below.
  if (std::optional<RGBA32> named = namedColor(v->text)) {
    argb = *named;
    return true;
  }
  return false;
}

}  // namespace WebCore
