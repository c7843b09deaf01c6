// The largest font size an SVG picture's text may get from librsvg, bounded
// from above without running the cascade: an element takes the larger of
// what its own font-size attribute and style attribute say (or else its
// parent's size) and of every size the picture's style sheets declare,
// since any of their rules may match it. Relative sizes count against the
// parent's bound, unknown units as the largest absolute one.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace WebCore {

inline bool isCSSSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// A character of a CSS name (ASCII letters, digits, - and _, or any byte
// of a character past ASCII).
inline bool isCSSNameChar(char c) {
  const auto u = static_cast<unsigned char>(c);
  return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || c == '-' ||
         c == '_' || u >= 0x80;
}

// CSS text as its parser reads names and units: comments left out, escapes
// resolved, and (lowerCase) ASCII letters in lower case.
std::string svgPlainCSS(std::string_view css, bool lowerCase = true);

class SVGFontSizeBound {
 public:
  // The bound of the picture's root before any declaration: above
  // librsvg's own default size.
  static constexpr double kInitial = 16;

  // Takes the font sizes that a style sheet of the picture declares.
  void addStyleSheet(std::string_view css);

  // The bound of an element whose parent's bound is parent, from its
  // font-size attribute and its style attribute (either may be empty).
  double elementBound(double parent, std::string_view attribute, std::string_view style) const;

 private:
  struct Declared {
    bool shorthand;     // font, else font-size
    std::string value;  // as declared
  };
  std::vector<Declared> sheetSizes_;
};

}  // namespace WebCore
