/*
 * Fits a nested frame's view to the content box of its element: layout resizes the view to that
 * box, and painting later clips and shifts to the same box.
 */
#include "platform/webengine/RenderIFrame.h"

#include <algorithm>

#include "platform/webengine/Element.h"
#include "platform/webengine/Frame.h"
#include "platform/webengine/FrameView.h"
#include "platform/webengine/SubframeLoader.h"

namespace WebCore {

RenderIFrame::RenderIFrame(Element* element, std::shared_ptr<const RenderStyle> style)
    : RenderReplaced(element, std::move(style), 300, 150) {
  // The 300 by 150 default is no shape to preserve: a width of 600 should not imply a height of
  // 300.
  setHasIntrinsicRatio(false);
}

Frame* RenderIFrame::contentFrame() const {
  const Element* element = toElement(node());
  return element ? WebCore::contentFrame(*element) : nullptr;
}

IntRect RenderIFrame::absoluteContentBox() const {
  const FloatPoint origin = localToAbsolute();
  const BoxEdges b = borders(), p = paddingBox();
  // Edges can exceed the box: width 10 with 8 of border on both sides gives -6, held at 0.
  return roundedIntRect(origin.x + b.left + p.left, origin.y + b.top + p.top,
                        std::max(0.0f, width() - b.left - b.right - p.left - p.right),
                        std::max(0.0f, height() - b.top - b.bottom - p.top - p.bottom));
}

void RenderIFrame::layoutContentFrame() const {
  Frame* frame = contentFrame();
  FrameView* view = frame ? frame->view() : nullptr;
  if (!view) return;
  const IntRect box = absoluteContentBox();
  view->resize(box.width, box.height);
  view->layout();
}

void RenderIFrame::paintContentFrame(GraphicsContext& context) const {
  if (style().visibility() != EVisibility::Visible) return;
  Frame* frame = contentFrame();
  FrameView* view = frame ? frame->view() : nullptr;
  const IntRect box = absoluteContentBox();
  if (!view || box.width <= 0 || box.height <= 0) return;
  context.save();
  // The clip precedes the translation because box is in the outer coordinates; afterwards it would
  // be shifted twice.
  context.clip(box);
  context.translate(box.x, box.y);
  view->paint(&context,
              {0, 0, std::min(box.width, view->width()), std::min(box.height, view->height())});
  context.restore();
}

// Needs the outer tree laid out already, as the content boxes derive from its sizes and positions.
void layoutContentFrames(RenderObject& root) {
  for (RenderObject* o = &root; o; o = o->nextInPreOrder(&root))
    if (const auto* frame = dynamic_cast<const RenderIFrame*>(o)) frame->layoutContentFrame();
}

}  // namespace WebCore
