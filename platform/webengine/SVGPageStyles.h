// What the page's style sheets give the elements of its inline svgs: the
// SVG painting properties (fill, stroke, stop-color, ...) of the author
// rules that match each element, as the cascade orders them, and the ones
// the picture's root inherits from the page around it (a block's fill). The
// engine lays nothing out with them; they are handed to librsvg in the
// elements' style attributes, where they win over presentation attributes
// as author rules do.
#pragma once

#include <unordered_map>

#include "platform/webengine/EngineString.h"

namespace WebCore {

class Element;
class StyleResolver;

class SVGPageStyles {
 public:
  // For the pictures of the page that holds svg, whose root it is.
  explicit SVGPageStyles(const Element& svg);

  // Whether the page gives any of its pictures' elements such properties.
  bool any() const { return sheets_ || !inherited_.empty(); }

  // "name:value;..." for an element of the page's pictures (empty when
  // none): for the root, first what it inherits and does not set by an
  // attribute of its own, then what the rules give it.
  const String& declarationsFor(const Element& element);

 private:
  const Element& root_;
  StyleResolver* resolver_ = nullptr;
  bool sheets_ = false;  // some author rule declares such a property
  String inherited_;
  std::unordered_map<const Element*, String> known_;
};

}  // namespace WebCore
