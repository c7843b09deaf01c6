// The references of an svg element inside a page resolve across the page,
// as the page's ids do: url(#id) and href="#id" name the page's first
// element of that id, in this svg or in another one. librsvg sees only
// the markup it is handed, so a picture whose references lead out of it
// (a gradient, clip path, marker or pattern another svg defines, a use of
// a symbol a hidden sprite holds) or whose ids an earlier element of the
// page already takes is painted from a copy of it: there an id stays only
// on the page's first element of that id, and what the references name
// outside (with what that names in turn) is appended in a defs.
//
// The copy is also made where the page's style sheets give the picture's
// elements SVG painting properties (SVGPageStyles.h): each copied element
// carries them in its style attribute.
//
// A use copies what it names wherever it lies; the other references (paint
// servers, clip paths, masks, filters, markers, text paths, a gradient's
// template) name only content of an svg the page lays out (none inside a
// display:none subtree), as such content has no box to paint from.
#pragma once

#include "platform/webengine/Document.h"
#include "platform/webengine/Element.h"
#include "platform/webengine/RefPtr.h"

namespace WebCore {

// The copy lives in a document of its own, so that making it changes
// nothing of the page's; the images it names still load through the page.
struct SVGPageCopy {
  RefPtr<Document> scratch;
  RefPtr<Element> root;
};

// The copy of the svg to paint; an empty root when the svg's references
// all resolve inside it and the page styles none of it (it is then painted
// as it is).
SVGPageCopy svgWithPageReferences(const Element& svg);

}  // namespace WebCore
