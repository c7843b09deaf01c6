/*
 * Paints a page rectangle into a cairo surface and dumps the render tree as text. Painting stacks
 * an optional scale and a translation on a fresh cairo context, then hands the view the same
 * rectangle in scrolled coordinates, so the view's scroll position is read but not set. The dump
 * brings layout up to date first, then walks the renderers in pre-order.
 */
#include "platform/webengine/PageRendering.h"

#include <algorithm>

#include "platform/webengine/Element.h"
#include "platform/webengine/FrameView.h"
#include "platform/webengine/GraphicsContext.h"
#include "platform/webengine/RenderBlock.h"

namespace WebCore {

bool paintPageRect(FrameView& view, const IntRect& pageRect, cairo_surface_t* surface,
                   SurfaceFit fit) {
  if (!surface || cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) return false;
  if (pageRect.width <= 0 || pageRect.height <= 0) return false;
  cairo_t* cr = cairo_create(surface);
  if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) {
    cairo_destroy(cr);
    return false;
  }
  {
    // The inner scope ends the GraphicsContext before cairo_destroy releases the cr it was built
    // on.
    GraphicsContext context(cr);
    if (fit == SurfaceFit::ScaleToFit &&
        cairo_surface_get_type(surface) == CAIRO_SURFACE_TYPE_IMAGE) {
      const double sx = double(cairo_image_surface_get_width(surface)) / pageRect.width;
      const double sy = double(cairo_image_surface_get_height(surface)) / pageRect.height;
      // The smaller factor keeps both axes inside: a 600x800 rectangle on a 300x200 image gives
      // 0.5 and 0.25, so it paints at 0.25 as 150x200.
      const double s = std::min(sx, sy);
      if (s > 0) context.scale(s, s);
    }
    // The view paints its rectangles at the scroll position: move the page
    // rectangle to where that puts it.
    const IntPoint scroll = view.scrollPosition();
    // With the page scrolled to 300, a rectangle at y 1000 is painted by the view at 700, and the
    // shift of -700 brings it to the surface's top. Coming after the scale, the shift counts in
    // page units.
    context.translate(-(pageRect.x - scroll.x), -(pageRect.y - scroll.y));
    view.paint(&context, IntRect{pageRect.x - scroll.x, pageRect.y - scroll.y, pageRect.width,
                                 pageRect.height});
  }
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  return true;
}

namespace {

void appendNode(std::string& out, const RenderObject& o) {
  const Node* node = o.node();
  if (!node || o.isRenderView()) return;
  if (node->isTextNode()) {
    out += " {#text}";
  } else if (node->isElementNode()) {
    std::string tag = toUTF8(static_cast<const Element*>(node)->localName());
    // Only ASCII letters change, so the bytes of multi-byte UTF-8 characters pass through intact.
    std::transform(tag.begin(), tag.end(), tag.begin(),
                   [](unsigned char c) { return c >= 'a' && c <= 'z' ? char(c - 32) : char(c); });
    out += " {" + tag + "}";
  }
}

}  // namespace

std::string renderTreeAsText(FrameView& view) {
  if (view.layoutPending()) view.layout();
  RenderView* root = view.renderView();
  std::string out;
  if (!root) return out;
  for (RenderObject* o = root; o; o = o->nextInPreOrder(root)) {
    int depth = 0;
    for (const RenderObject* p = o->parent(); p; p = p->parent()) ++depth;
    out.append(2 * static_cast<size_t>(depth), ' ');
    out += o->renderName();
    appendNode(out, *o);
    IntRect r = o->absoluteBoundingBoxRect();
    if (o->isRenderView()) {
      // (A size past an int's range saturates.)
      const IntRect content = enclosingIntRect(0, 0, root->width(), root->height());
      r = {0, 0, std::max(view.width(), content.width), std::max(view.height(), content.height)};
    }
    out += " at (" + std::to_string(r.x) + "," + std::to_string(r.y) + ") size " +
           std::to_string(r.width) + "x" + std::to_string(r.height) + "\n";
  }
  return out;
}

}  // namespace WebCore
