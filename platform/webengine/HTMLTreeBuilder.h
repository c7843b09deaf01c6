// HTML parsing into the document tree, over gumbo's HTML5 tree building.
//
// Every node made here carries its source locations: x = startCount plus the
// offset of its first source byte in markup, y = of its last one (for an
// element the end tag's last byte, else its last descendant's, else its
// start tag's; an element the parser implied starts where its first
// descendant does). Text nodes get their byte maps.
//
// Nesting deeper than kMaxTreeDepth is flattened (the deeper nodes become
// children of the deepest element kept), and nodes past kMaxParsedNodes are
// left out.
#pragma once

#include <string_view>

#include "platform/webengine/Node.h"

namespace WebCore {

class Document;
class Element;

// Parses markup as a whole document into document, replacing its children.
// Returns false (the document left empty) when the parser could not run or
// the markup nests deeper than kMaxParseNesting.
bool parseHTMLDocument(Document& document, std::string_view markup, int startCount);

// Parses markup as a fragment in the context of context (null: a body
// element); the nodes belong to document. Null when the parser could not run
// or the markup nests deeper than kMaxParseNesting.
RefPtr<DocumentFragment> parseHTMLFragment(Document& document, const Element* context,
                                           std::string_view markup, int startCount);

}  // namespace WebCore
