#include "platform/webengine/SVGFontSizeBound.h"

#include <unicode/utf8.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace WebCore {

namespace {

constexpr double kInfinite = std::numeric_limits<double>::infinity();
// The factor of the largest absolute unit (in), taken for a unit not known.
constexpr double kLargestUnit = 96;
// The largest size keyword (xxx-large) of a 16 px medium.
constexpr double kLargestKeyword = 48;

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

char lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

void appendUTF8(std::string& out, unsigned long c, bool lowerCase) {
  if (c == 0 || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
  if (c < 0x80) {
    out += lowerCase ? lower(static_cast<char>(c)) : static_cast<char>(c);
    return;
  }
  char bytes[U8_MAX_LENGTH];
  int32_t length = 0;
  U8_APPEND_UNSAFE(bytes, length, static_cast<UChar32>(c));
  out.append(bytes, static_cast<size_t>(length));
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && isCSSSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && isCSSSpace(text.back())) text.remove_suffix(1);
  return text;
}

// The size (px) one value of font-size gives against the parent's size;
// negative when it gives none (a value that is not a size).
double sizeOf(std::string_view value, double parent) {
  value = trimmed(value.substr(0, value.find('!')));
  if (value.empty()) return -1;
  if (value == "inherit" || value == "smaller") return parent;
  if (value == "larger") return parent * 1.2;
  for (const char* keyword :
       {"xx-small", "x-small", "small", "medium", "large", "x-large", "xx-large", "xxx-large"})
    if (value == keyword) return kLargestKeyword;
  const char first = value.front();
  if (!((first >= '0' && first <= '9') || first == '.' || first == '+' || first == '-')) return -1;
  const std::string text(value);
  char* end = nullptr;
  const double number = std::strtod(text.c_str(), &end);
  if (end == text.c_str()) return -1;
  if (!std::isfinite(number)) return kInfinite;
  if (number < 0) return -1;
  const std::string_view unit = trimmed(std::string_view(end));
  double factor = std::max(kLargestUnit, parent);
  if (unit.empty() || unit == "px")
    factor = 1;
  else if (unit == "pt")
    factor = 96.0 / 72;
  else if (unit == "pc")
    factor = 16;
  else if (unit == "in")
    factor = 96;
  else if (unit == "cm")
    factor = 96 / 2.54;
  else if (unit == "mm")
    factor = 96 / 25.4;
  else if (unit == "q")
    factor = 96 / 101.6;
  else if (unit == "em" || unit == "ex" || unit == "ch")
    factor = parent;
  else if (unit == "%")
    factor = parent / 100;
  return number * factor;
}

// The largest size any word of a font shorthand gives (its size, and its
// line height, which is no larger a risk); quoted family names are skipped.
double shorthandSizeOf(std::string_view value, double parent) {
  double size = -1;
  size_t i = 0;
  while (i < value.size()) {
    const char c = value[i];
    if (c == '"' || c == '\'') {
      const size_t close = value.find(c, i + 1);
      i = close == std::string_view::npos ? value.size() : close + 1;
      continue;
    }
    if (isCSSSpace(c) || c == '/' || c == ',') {
      ++i;
      continue;
    }
    size_t end = i;
    while (end < value.size() && !isCSSSpace(value[end]) && value[end] != '/' &&
           value[end] != ',' && value[end] != '"' && value[end] != '\'')
      ++end;
    size = std::max(size, sizeOf(value.substr(i, end - i), parent));
    i = end;
  }
  return size;
}

struct Declaration {
  bool shorthand;
  std::string_view value;
};

// The font-size and font declarations of plain CSS text (declarations of a
// style attribute, or the rules of a sheet), in order.
std::vector<Declaration> fontDeclarations(std::string_view css) {
  std::vector<Declaration> out;
  for (size_t at = css.find("font"); at != std::string_view::npos; at = css.find("font", at + 1)) {
    if (at > 0 && isCSSNameChar(css[at - 1])) continue;
    size_t i = at + 4;
    bool shorthand = true;
    if (css.compare(i, 5, "-size") == 0) shorthand = false, i += 5;
    if (i < css.size() && isCSSNameChar(css[i])) continue;
    while (i < css.size() && isCSSSpace(css[i])) ++i;
    if (i >= css.size() || css[i] != ':') continue;
    const size_t from = i + 1;
    const size_t to = std::min(css.find_first_of(";{}", from), css.size());
    out.push_back({shorthand, css.substr(from, to - from)});
  }
  return out;
}

double declarationSize(const Declaration& declaration, double parent) {
  return declaration.shorthand ? shorthandSizeOf(declaration.value, parent)
                               : sizeOf(declaration.value, parent);
}

}  // namespace

std::string svgPlainCSS(std::string_view css, bool lowerCase) {
  std::string out;
  out.reserve(css.size());
  for (size_t i = 0; i < css.size();) {
    if (css[i] == '/' && i + 1 < css.size() && css[i + 1] == '*') {
      const size_t end = css.find("*/", i + 2);
      i = end == std::string_view::npos ? css.size() : end + 2;
      out += ' ';
    } else if (css[i] == '\\' && i + 1 < css.size()) {
      size_t j = i + 1;
      unsigned long c = 0;
      int digits = 0;
      for (; j < css.size() && digits < 6 && hexValue(css[j]) >= 0; ++j, ++digits)
        c = c * 16 + static_cast<unsigned long>(hexValue(css[j]));
      if (digits) {
        if (j < css.size() && isCSSSpace(css[j])) ++j;
        appendUTF8(out, c, lowerCase);
        i = j;
      } else {
        out += lowerCase ? lower(css[i + 1]) : css[i + 1];
        i += 2;
      }
    } else {
      out += lowerCase ? lower(css[i]) : css[i];
      ++i;
    }
  }
  return out;
}

void SVGFontSizeBound::addStyleSheet(std::string_view css) {
  const std::string plain = svgPlainCSS(css);
  for (const Declaration& d : fontDeclarations(plain))
    sheetSizes_.push_back({d.shorthand, std::string(d.value)});
}

double SVGFontSizeBound::elementBound(double parent, std::string_view attribute,
                                      std::string_view style) const {
  double own = -1;
  if (!attribute.empty()) own = sizeOf(svgPlainCSS(attribute), parent);
  if (!style.empty()) {
    const std::string plain = svgPlainCSS(style);
    for (const Declaration& d : fontDeclarations(plain))
      own = std::max(own, declarationSize(d, parent));
  }
  double bound = own >= 0 ? own : parent;
  for (const Declared& d : sheetSizes_)
    bound = std::max(bound, declarationSize({d.shorthand, d.value}, parent));
  return bound;
}

}  // namespace WebCore
