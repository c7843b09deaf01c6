#include "platform/webengine/ScriptLayoutMetrics.h"

#include <algorithm>
#include <cmath>

#include "platform/webengine/Document.h"
#include "platform/webengine/Element.h"
#include "platform/webengine/Frame.h"
#include "platform/webengine/FrameView.h"
#include "platform/webengine/RenderBlock.h"

namespace WebCore {

int layoutMetricOf(Element* element, LayoutMetric metric) {
  Document* document = element ? element->document() : nullptr;
  FrameView* view = document && document->frame() ? document->frame()->view() : nullptr;
  if (!view) return 0;
  view->layout();
  RenderObject* root = view->renderView();
  RenderObject* renderer = nullptr;
  for (RenderObject* o = root; o && !renderer; o = o->nextInPreOrder())
    if (o->node() == element) renderer = o;
  if (!renderer) return 0;
  const bool viewport = element == document->documentElement() || element == document->body();
  const IntRect box = renderer->absoluteBoundingBoxRect();
  BoxEdges borders;
  if (renderer->isBoxModelObject())
    borders = static_cast<RenderBoxModelObject*>(renderer)->borders();
  const int clientWidth = std::max(0, box.width - static_cast<int>(borders.left + borders.right));
  const int clientHeight = std::max(0, box.height - static_cast<int>(borders.top + borders.bottom));
  switch (metric) {
    case LayoutMetric::OffsetWidth:
      return box.width;
    case LayoutMetric::OffsetHeight:
      return box.height;
    case LayoutMetric::OffsetTop:
      return box.y;
    case LayoutMetric::OffsetLeft:
      return box.x;
    case LayoutMetric::ClientWidth:
      return renderer->isRenderInline() ? 0 : clientWidth;
    case LayoutMetric::ClientHeight:
      return renderer->isRenderInline() ? 0 : clientHeight;
    case LayoutMetric::ScrollWidth:
    case LayoutMetric::ScrollHeight: {
      // The client extent, or as far as the content reaches beyond it.
      const bool wide = metric == LayoutMetric::ScrollWidth;
      int extent = wide ? clientWidth : clientHeight;
      for (RenderObject* o = renderer->firstChild(); o; o = o->nextInPreOrder(renderer)) {
        const IntRect r = o->absoluteBoundingBoxRect();
        if (r.width <= 0 && r.height <= 0) continue;
        extent = std::max(extent, wide ? r.x + r.width - box.x : r.y + r.height - box.y);
      }
      if (viewport) extent = std::max(extent, wide ? view->width() : view->height());
      return extent;
    }
    case LayoutMetric::ScrollTop:
      return viewport ? view->scrollPosition().y : 0;
    case LayoutMetric::ScrollLeft:
      return viewport ? view->scrollPosition().x : 0;
  }
  return 0;
}

}  // namespace WebCore
