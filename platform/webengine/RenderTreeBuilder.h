// Builds the render tree of a document: a renderer per displayed element
// and text, generated content (::before, ::after), first-letter fragments,
// anonymous blocks around inline content that sits beside blocks.
#pragma once

#include <memory>

namespace WebCore {

class Document;
class FrameView;
class RenderView;

// The tree of the document's current styles (the renderers keep pointers
// to its nodes; the document must outlive the tree).
std::unique_ptr<RenderView> buildRenderTree(Document& document, FrameView* view);

}  // namespace WebCore
