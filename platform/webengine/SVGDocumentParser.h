// The parser of image/svg+xml documents: XML over libxml2 into the
// document's tree.
//
// The parse loads nothing (no network, no external entity or DTD) and
// substitutes only the document's internal entities, within
// kMaxSVGEntityTextBytes. Elements of the SVG
// namespace become SVG elements, those of the XHTML namespace HTML ones;
// elements of other namespaces keep their qualified name as an SVG
// element that paints nothing. Comments and processing instructions are
// left out; text and CDATA become text nodes. Content nested deeper than
// kMaxSVGDepth, and nodes past kMaxParsedNodes, are left out.
#pragma once

#include <string_view>

namespace WebCore {

class Document;

// Replaces the document's children by the tree of the XML bytes. False,
// with the document left empty, when the bytes are no well-formed XML.
bool parseSVGDocument(Document& document, std::string_view bytes);

}  // namespace WebCore
