// The largest font size an SVG picture's text may get from librsvg, bounded
// from above without running the cascade: an element takes the larger of
// what its own font-size attribute and style attribute say (or else its
// parent's size) and of every size the picture's style sheets declare,
// since any of their rules may match it. Relative sizes count against the
// parent's bound, unknown units as the largest absolute one. The text is
// read as CSS tokens, but leniently: librsvg takes values, unitless sizes
// among them, that the engine's own property parser refuses.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/webengine/CSSTokenizer.h"

namespace WebCore {

// The value tokens of each declaration of a property named in CSS tokens:
// up to the next semicolon or brace (EndOfFile not included).
struct CSSTokenRange {
  const CSSToken* begin;
  const CSSToken* end;
};
std::vector<CSSTokenRange> declarationValues(const std::vector<CSSToken>& tokens,
                                             std::u16string_view property);

class SVGFontSizeBound {
 public:
  // The bound of the picture's root before any declaration: above
  // librsvg's own default size.
  static constexpr double kInitial = 16;

  // Takes the font sizes that a style sheet of the picture declares (UTF-8).
  void addStyleSheet(std::string_view css);

  // The bound of an element whose parent's bound is parent, from its
  // font-size attribute and its style attribute (UTF-8; either may be
  // empty).
  double elementBound(double parent, std::string_view attribute, std::string_view style) const;

 private:
  struct Declared {
    bool shorthand;  // font, else font-size
    std::vector<CSSToken> value;
  };
  std::vector<Declared> sheetSizes_;
};

}  // namespace WebCore
