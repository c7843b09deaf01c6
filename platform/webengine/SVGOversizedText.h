// The text elements of an SVG picture whose font size may pass the limit
// librsvg lays out safely (kMaxSVGFontSize): in the tree, or in each copy
// that a use element makes of the content it names, which takes its sizes
// from the use element.
#pragma once

#include <cstddef>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/webengine/EngineString.h"
#include "platform/webengine/SVGFontSizeBound.h"

namespace WebCore {

class Element;

// Whether librsvg is handed the element: an SVG element that is not a
// foreignObject and whose name has no prefix.
bool isPaintedSVGElement(const Element& element);

class SVGOversizedText {
 public:
  explicit SVGOversizedText(const Element& root);

  // Whether a text, tspan or textPath element is to be left out.
  bool contains(const Element& element) const;

 private:
  void collect(const Element& element);
  void visit(const Element& element, double parent, int uses);
  // One visit or copy of the budget; false (and every text left out) once
  // it is spent.
  bool spend();

  SVGFontSizeBound fonts_;
  std::unordered_multimap<String, const Element*> ids_;
  // The largest parent size each element was visited with: a visit with no
  // larger one finds nothing new.
  std::unordered_map<const Element*, double> visited_;
  std::unordered_set<const Element*> oversized_;
  // The content that use elements copy, still to walk.
  struct Copy {
    const Element* element;
    double parent;
    int uses;
  };
  std::vector<Copy> copies_;
  size_t elements_ = 0;
  size_t budget_ = 0;
  bool exhausted_ = false;  // every text is left out
};

}  // namespace WebCore
