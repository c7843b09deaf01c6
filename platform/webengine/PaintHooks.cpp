/*
 * Routes paint decisions to up to three hooks, looked up once in the constructor and kept as plain
 * pointers. The document hook decides whether images, lines and boxes are painted, the render hook
 * moves emphasis marks, and the font hook processes vertical glyphs. A null pointer makes a method
 * return its input or true, so callers need no checks of their own; colours bypass the hooks
 * altogether.
 */
#include "platform/webengine/PaintHooks.h"

#include <cmath>

#include "platform/webengine/Document.h"
#include "platform/webengine/Frame.h"
#include "platform/webengine/InlineBox.h"
#include "platform/webengine/RenderBlock.h"
#include "platform/webengine/RenderLayerPainter.h"
#include "platform/webengine/Settings.h"
#include "platform/webengine/WebKitExtension.h"

namespace WebCore {

namespace {

// An anonymous renderer has no node of its own, so the document is then found through the render
// view's node.
Document* documentOf(const RenderObject& renderer) {
  if (renderer.node()) return renderer.node()->document();
  const RenderView* view = renderer.view();
  return view && view->node() ? view->node()->document() : nullptr;
}

bool inReaderMode(const Document& document) {
  const Frame* frame = document.frame();
  const Settings* settings = frame ? frame->settings() : nullptr;
  return settings && settings->readerMode();
}

}  // namespace

PaintHooks::PaintHooks(const RenderObject& renderer) {
  Document* document = documentOf(renderer);
  // Leaving here keeps all three pointers null, the font hook's too, though that one does not come
  // from the document.
  if (!document) return;
  if (inReaderMode(*document)) document_ = document->documentHelper();
  render_ = document->renderHelper();
  font_ = staticFontHelper();
}

Color PaintHooks::textColor(Color color) const {
  return paintTextColor(color);
}

Color PaintHooks::backgroundColor(Color color) const {
  return paintBackgroundColorOf(color);
}

bool PaintHooks::imagePrePaint(RenderObject& image, int x, int y) const {
  bool paint = true;
  if (document_) document_->RenderImagePrePaint(&image, x, y, paint);
  return paint;
}

// The hook takes the height before the top, the reverse of this method's order. What it writes to
// hasPages is dropped.
bool PaintHooks::lineBoxPrePaint(RootInlineBox& line, int logicalTop, int logicalHeight) const {
  bool paint = true, hasPages = false;
  if (document_)
    document_->RenderLineBoxListPrePaint(&line, logicalHeight, logicalTop, hasPages, paint);
  return paint;
}

bool PaintHooks::boxPrePaint(RenderObject& box, RectD& rect, PaintEdges& edges) const {
  if (!document_) return true;
  // The hook works on whole pixels: the edges are rounded, and a rectangle
  // it leaves as it was keeps its fractions.
  const int x = static_cast<int>(std::lround(rect.x)), y = static_cast<int>(std::lround(rect.y));
  // The far edge is rounded, not the width: x 10.4 and width 20.3 end at 30.7, giving 10 to 31 and
  // a width of 21, where rounding the width alone would give 20. Boxes that share an edge thus
  // still meet.
  const int w = static_cast<int>(std::lround(rect.x + rect.width)) - x;
  const int h = static_cast<int>(std::lround(rect.y + rect.height)) - y;
  int nx = x, ny = y, nw = w, nh = h;
  bool paint = true;
  const bool keepEdges = box.style().boxDecorationBreak() == EBoxDecorationBreak::Clone;
  document_->RenderBoxModelObjectPrePaint(&box, nx, ny, nw, nh, edges.top, edges.bottom, edges.left,
                                          edges.right, paint, keepEdges);
  if (nx != x || ny != y || nw != w || nh != h)
    rect = RectD{double(nx), double(ny), double(nw), double(nh)};
  return paint;
}

FloatPoint PaintHooks::emphasisMarkOrigin(const RenderCombineText* combined,
                                          const RenderStyle& style, const Font& font,
                                          FloatPoint textOrigin, const FloatRect& boxRect,
                                          FloatPoint origin) const {
  if (!render_) return origin;
  // Starts at the engine's origin, which therefore stands if neither call below changes it. The
  // second call gets the point as the first left it, so their order matters.
  FloatPoint moved = origin;
  render_->InlineTextBoxEmphasisOrigin(combined, textOrigin, boxRect, font, origin, moved);
  // The slot takes the style as the engine hands it over; the hook only
  // reads it.
  render_->InlineTextBoxPaint(const_cast<RenderStyle*>(&style), font, moved);
  return moved;
}

void PaintHooks::verticalGlyphs(cairo_t* cr, const SimpleFontData* font, cairo_glyph_t* glyphs,
                                int count) const {
  if (font_ && font && font->platformOrientationVertical())
    font_->FontGlyphsProcess(cr, font, glyphs, count);
}

}  // namespace WebCore
