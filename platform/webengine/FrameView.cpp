/*
 * Decides whether a document needs new boxes or just a new layout, and runs it. layoutPending
 * compares what the last layout saved (tree version, font generation, page size, zoom) with the
 * present state. layout then accepts changes that leave the styles alone, rebuilds the render
 * tree, or lays the old tree out again. After that it clamps scroll offsets, lays out child
 * frames, asks for a repaint and tells the document hook. The index from nodes to renderers is
 * filled on demand and dropped before the tree changes.
 */
#include "platform/webengine/FrameView.h"

#include <algorithm>
#include <cstdlib>

#include "platform/webengine/CachedResource.h"
#include "platform/webengine/Document.h"
#include "platform/webengine/Element.h"
#include "platform/webengine/FontCache.h"
#include "platform/webengine/Frame.h"
#include "platform/webengine/FrameLoader.h"
#include "platform/webengine/HookInterfaces.h"
#include "platform/webengine/Page.h"
#include "platform/webengine/RenderBlock.h"
#include "platform/webengine/RenderIFrame.h"
#include "platform/webengine/RenderTreeBuilder.h"
#include "platform/webengine/ScrollableArea.h"
#include "platform/webengine/Settings.h"
#include "platform/webengine/ShapeCache.h"
#include "platform/webengine/StyleResolver.h"

namespace WebCore {

FrameView::FrameView(int width, int height) : width_(width), height_(height) {}

FrameView::~FrameView() = default;

Document* FrameView::document() const {
  if (frame_ && frame_->document()) return frame_->document();
  return document_;
}

// A frame page size of zero or less counts as not set, separately for each side: a 600 by 0 page
// in an 800 by 400 view is laid out as 600 by 400.
int FrameView::pageWidth() const {
  return frame_ && frame_->pageWidth() > 0 ? frame_->pageWidth() : width_;
}

int FrameView::pageHeight() const {
  return frame_ && frame_->pageHeight() > 0 ? frame_->pageHeight() : height_;
}

bool FrameView::layoutPending() const {
  Document* doc = document();
  if (!doc) return false;
  // The test for a missing tree must stay ahead of the last one, which dereferences renderView_.
  return forced_ || !renderView_ || builtVersion_ != doc->domTreeVersion() ||
         fontGeneration_ != FontCache::singleton().generation() || laidOutWidth_ != pageWidth() ||
         laidOutHeight_ != pageHeight() || laidOutZoom_ != doc->textZoomFactor() ||
         renderView_->needsLayout();
}

void FrameView::layout() {
  Document* doc = document();
  if (!doc || !layoutPending()) return;
  if (frame_ && frame_->settings()) FontCache::singleton().setSettings(*frame_->settings());
  // Comes before the font generation is compared below, so that a face which moves it counts in
  // this layout.
  registerFontFaces(*doc);
  if (renderView_ && !forced_ && builtVersion_ != doc->domTreeVersion() &&
      fontGeneration_ == FontCache::singleton().generation() && changesLeaveStyles(*doc)) {
    // The boxes are taken as current for the new version without a rebuild. Layout still goes on
    // when the page size, the zoom or the tree's own flag asks for it.
    builtVersion_ = doc->domTreeVersion();
    if (!layoutPending()) return;
  }
  // The index holds plain pointers into the tree, so it must go before the renderers do.
  firstRenderersIndexed_ = false;
  firstRenderers_.clear();
  if (!renderView_ || forced_ || builtVersion_ != doc->domTreeVersion() ||
      fontGeneration_ != FontCache::singleton().generation()) {
    renderView_.reset();
    renderView_ = buildRenderTree(*doc, this);
    ++treeGeneration_;
    builtVersion_ = doc->domTreeVersion();
    fontGeneration_ = FontCache::singleton().generation();
  }
  // Has to be worked out before the saved values are overwritten. The width starts at -1, so a
  // first layout is not reported as a page change.
  const bool pageChanged =
      laidOutWidth_ >= 0 && (laidOutWidth_ != pageWidth() || laidOutHeight_ != pageHeight() ||
                             laidOutZoom_ != doc->textZoomFactor());
  laidOutWidth_ = pageWidth();
  laidOutHeight_ = pageHeight();
  laidOutZoom_ = doc->textZoomFactor();
  {
    ShapeCache::Scope shapes(doc->shapeCache());
    renderView_->layout(laidOutWidth_, laidOutHeight_);
  }
  clampScrollOffsets(*renderView_);
  // Cleared before the child frames and the hook run, since a layout they start here would
  // otherwise rebuild the tree again.
  forced_ = false;
  layoutChildFrames();
  repaintContentRectangle({0, 0, width_, height_}, false);
  tellDocumentHook(*doc, pageChanged);
}

bool FrameView::changesLeaveStyles(Document& document) {
  std::vector<Document::AttributeChange> changes;
  // An empty list cannot explain why the version moved, so it also leads to a rebuild.
  if (!document.attributeChangesSince(builtVersion_, changes) || changes.empty()) return false;
  // Only a hook that was made can have run the scripts that keep its
  // attributes.
  const DocumentHelper* hook = document.madeDocumentHelper();
  StyleResolver& resolver = document.styleResolver();
  std::vector<const Element*> restyled;
  for (const Document::AttributeChange& change : changes) {
    const String name = asciiLower(change.name);
    const bool style = name == u"style";
    if (!style && !(hook && hook->isBookkeepingAttribute(name))) return false;
    // A rule such as [style] could match differently after the change, and then comparing only the
    // changed element would not be enough.
    if (resolver.selectorsTestAttribute(name)) return false;
    // Ten writes to one element's style need one comparison, as only the final style counts.
    if (style && std::find(restyled.begin(), restyled.end(), change.element) == restyled.end())
      restyled.push_back(change.element);
  }
  for (const Element* element : restyled) {
    // The element's first box, which holds the style it was drawn with.
    const RenderObject* box = firstRendererOf(element);
    const std::shared_ptr<const RenderStyle> now = resolver.styleForElement(element);
    // Styles are compared by value, so a property set and then put back passes. An element without
    // a box fails, since its new style might give it one.
    if (!box || !now || !(*now == box->style())) return false;
  }
  return true;
}

void FrameView::tellDocumentHook(Document& document, bool pageChanged) {
  if (tellingHook_ || !frame_ || !frame_->settings() || !frame_->settings()->readerMode()) return;
  DocumentHelper* hook = document.documentHelper();
  if (!hook) return;
  // The hook paginates, which may run scripts and lay out again: those
  // layouts are the hook's own.
  tellingHook_ = true;
  hook->PreProcess();
  if (pageChanged) hook->Process();
  // Lowered before the loader is told, so a layout started from postLayoutComplete reaches the
  // hook again.
  tellingHook_ = false;
  if (frame_->loader()) frame_->loader()->postLayoutComplete();
}

void FrameView::updateLayoutAndStyleIfNeededRecursive() {
  layout();
  // layout returns early when this document is up to date, yet a child frame may still have a
  // layout pending.
  layoutChildFrames();
}

void FrameView::layoutChildFrames() {
  if (renderView_ && frame_ && frame_->tree()->childCount()) layoutContentFrames(*renderView_);
}

void FrameView::registerFontFaces(Document& document) {
  // The faces of the document's @font-face rules that have loaded, and
  // which ones failed (a face still loading counts for neither; one whose
  // sources name no file is left to the font configuration).
  FontCache& cache = FontCache::singleton();
  for (const FontFaceSource& face : document.styleResolver().fontFaces()) {
    if (!face.descriptors || !face.resource) continue;
    const CachedResource::Status status = face.resource->status();
    if (status != CachedResource::Cached && status != CachedResource::LoadError) continue;
    const FontFaceDescriptors& d = *face.descriptors;
    const FontFaceTraits traits = fontFaceTraits(d);
    // A face per source and rule.
    const std::string key = face.resource->url().string() + "#" + toUTF8(d.text);
    // A file that loaded but that the cache does not accept is declared failed, just like one that
    // did not load.
    if (status == CachedResource::LoadError ||
        !cache.addCustomFace(key, d.family, face.resource->data(), traits))
      cache.declareFailedFace(key, d.family, traits);
  }
}

// The saved version and sizes stay as they are; the missing tree is enough to make the next layout
// build one.
void FrameView::clearRenderTree() {
  firstRenderersIndexed_ = false;
  firstRenderers_.clear();
  renderView_.reset();
}

RenderObject* FrameView::firstRendererOf(const Node* node) {
  if (!renderView_ || !node) return nullptr;
  if (!firstRenderersIndexed_) {
    // emplace keeps the entry already there, so walking in pre-order leaves each node with its
    // first renderer. Renderers without a node are passed over.
    for (RenderObject* o = renderView_.get(); o; o = o->nextInPreOrder())
      if (o->node()) firstRenderers_.emplace(o->node(), o);
    firstRenderersIndexed_ = true;
  }
  auto found = firstRenderers_.find(node);
  return found == firstRenderers_.end() ? nullptr : found->second;
}

void FrameView::resize(int width, int height) {
  if (width == width_ && height == height_) return;
  width_ = width;
  height_ = height;
  // Marks the tree itself, so a layout follows even when the frame's own page size hides the new
  // view size from layoutPending.
  if (renderView_) renderView_->setNeedsLayout(true);
}

void FrameView::setTextZoomFactor(float factor) {
  if (frame_)
    frame_->setTextZoomFactor(factor);
  else if (document_)
    document_->setTextZoomFactor(factor);
}

int FrameView::contentsHeight() const {
  return renderView_ ? static_cast<int>(renderView_->physicalHeight()) : 0;
}

int FrameView::contentsWidth() const {
  return renderView_ ? static_cast<int>(renderView_->physicalWidth()) : 0;
}

}  // namespace WebCore
