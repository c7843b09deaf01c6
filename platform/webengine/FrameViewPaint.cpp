// FrameView::paint: the view's part of painting (backgrounds of the canvas
// and the scroll offset); the render tree paints through its layers.
#include <optional>

#include "platform/webengine/BackgroundPainter.h"
#include "platform/webengine/Document.h"
#include "platform/webengine/Frame.h"
#include "platform/webengine/FrameView.h"
#include "platform/webengine/GraphicsContext.h"
#include "platform/webengine/Page.h"
#include "platform/webengine/RenderBlock.h"
#include "platform/webengine/RenderLayer.h"
#include "platform/webengine/RenderLayerPainter.h"
#include "platform/webengine/SVGPainter.h"
#include "platform/webengine/SVGSVGElement.h"

namespace WebCore {

namespace {

// The canvas takes the root element's background, or the body's when the
// root has none.
Color canvasBackground(const RenderView& view) {
  const RenderObject* root = view.firstChild();
  if (!root) return Color();
  Color color(root->style().resolvedColor(CSSPropertyBackgroundColor));
  if (color.isVisible()) return color;
  for (const RenderObject* child = root->firstChild(); child; child = child->nextSibling()) {
    if (!child->node() || child->isText()) continue;
    return Color(child->style().resolvedColor(CSSPropertyBackgroundColor));
  }
  return Color();
}

// An SVG document's picture at its own size times the text zoom, its
// percentages of the view (already the zoomed page's size); false when the
// document is no SVG picture.
bool paintSVGRoot(GraphicsContext& context, const FrameView& view) {
  Document* document = view.document();
  const std::optional<SVGSVGElement> svg = SVGSVGElement::rootOf(document);
  if (!svg) return false;
  const float zoom = document->textZoomFactor() > 0 ? document->textZoomFactor() : 1;
  (void)paintSVGDocument(context, *svg->element(), zoom);
  return true;
}

ChromeClient* chromeClientOf(const Frame* frame) {
  return frame && frame->page() ? frame->page()->chromeClient() : nullptr;
}

// The view of the frame above a child frame: a child's damage is its
// parent's whole view (the chrome client knows only the main frame's
// coordinates).
FrameView* parentView(const Frame* frame) {
  const Frame* parent = frame ? frame->tree()->parent() : nullptr;
  return parent ? parent->view() : nullptr;
}

}  // namespace

void FrameView::setScrollPosition(const IntPoint& position) {
  if (position == scroll_) return;
  scroll_ = position;
  if (FrameView* parent = parentView(frame_))
    parent->repaintContentRectangle({0, 0, parent->width(), parent->height()}, true);
  else if (ChromeClient* chrome = chromeClientOf(frame_))
    chrome->invalidateContentsForSlowScroll({0, 0, width_, height_}, true);
}

void FrameView::repaintContentRectangle(const IntRect& rect, bool immediate) {
  if (FrameView* parent = parentView(frame_))
    parent->repaintContentRectangle({0, 0, parent->width(), parent->height()}, immediate);
  else if (ChromeClient* chrome = chromeClientOf(frame_))
    chrome->invalidateContentsAndWindow(rect, immediate);
}

void FrameView::paint(GraphicsContext* context, const IntRect& rect) {
  if (!context || context->paintingDisabled() || rect.width <= 0 || rect.height <= 0) return;
  if (layoutPending()) layout();
  context->save();
  context->clip(rect);
  if (!transparent_)
    context->fillRect(rect, background_.isValid() ? background_ : Color(0xFFFFFFFF));
  if (document() && SVGSVGElement::rootOf(document())) {
    context->translate(-scroll_.x, -scroll_.y);
    paintSVGRoot(*context, *this);
  } else if (renderView_) {
    Document* shown = document();
    const PaintColorScope colors(shown ? shown->renderHelper() : nullptr);
    context->fillRect(rect, paintBackgroundColorOf(canvasBackground(*renderView_)));
    context->translate(-scroll_.x, -scroll_.y);
    const IntRect dirty{rect.x + scroll_.x, rect.y + scroll_.y, rect.width, rect.height};
    if (RenderLayer* layer = renderView_->layer()) paintLayer(*context, *layer, dirty);
  }
  context->restore();
}

}  // namespace WebCore
