// What of an SVG picture librsvg is not handed, so that painting it stays
// within what librsvg does safely:
// - text elements whose font size may pass kMaxSVGFontSize, in the tree or
//   in a copy that a use element makes of the content it names (which
//   takes its sizes from the use element);
// - elements that librsvg would paint nested deeper than
//   kMaxSVGPaintNesting, counting the content that references bring in
//   (use and feImage copies, masks, clip paths, filters, markers and
//   patterns named by url(#id) or href="#id", in attributes or by the rules
//   of the picture's style sheets): librsvg recurses a few
//   kilobytes of stack for each level.
#pragma once

#include <cstddef>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/webengine/EngineString.h"
#include "platform/webengine/SVGFontSizeBound.h"
#include "platform/webengine/SVGSheetReferences.h"

namespace WebCore {

class Element;

// Whether librsvg is handed the element: an SVG element that is not a
// foreignObject and whose name has no prefix.
bool isPaintedSVGElement(const Element& element);

class SVGPaintLimits {
 public:
  explicit SVGPaintLimits(const Element& root);

  // Whether the element, at depth below the picture's root (0), is left
  // out, and with it everything under it.
  bool leavesOut(const Element& element, int depth) const;

 private:
  void collect(const Element& element);
  std::vector<const Element*> references(const Element& element) const;
  void measureHeights(const Element& root);
  int height(const Element* element) const;
  void visit(const Element& element, double parent, int uses);
  // One visit or copy of the budget; false (and every text left out) once
  // it is spent.
  bool spend();

  SVGFontSizeBound fonts_;
  SVGSheetReferences sheets_;
  // The first and the last element of each id (librsvg takes one of them).
  std::unordered_map<String, std::pair<const Element*, const Element*>> ids_;
  std::vector<const Element*> named(const String& id) const;
  // The nesting each element's content reaches below it, references
  // included (kMaxSVGPaintNesting + 1 standing for more).
  std::unordered_map<const Element*, int> heights_;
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
