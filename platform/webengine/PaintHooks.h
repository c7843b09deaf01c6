// The paint points of the layout hooks: where the painter asks the
// document hook whether an image, a line or a box is on the current page,
// lets the render hook draw decorations and place emphasis marks, and lets
// the font hook turn a vertical font's glyphs; colours come through the
// paint's colour scope (PaintColorScope, set by FrameView::paint). Each
// call answers with the engine's own behaviour when no hook is registered;
// the document hook is asked only in reader mode.
//
// A PaintHooks is made once per painted layer from the document of its
// renderer; it does not own the hooks (the document does). Engine thread.
#pragma once

#include <cairo.h>

#include "platform/webengine/Color.h"
#include "platform/webengine/GraphicsContext.h"
#include "platform/webengine/HookInterfaces.h"
#include "platform/webengine/IntRect.h"
#include "platform/webengine/RenderObject.h"

namespace WebCore {

class Document;
class Font;
class InlineTextBox;
class RootInlineBox;

// Which edges of a box its decorations draw (a split inline leaves out the
// sides its other parts hold; a box cut by a page edge may lose one too).
struct PaintEdges {
  bool top = true, bottom = true, left = true, right = true;
};

class PaintHooks {
 public:
  // The hooks of the renderer's document (none for a renderer outside one).
  explicit PaintHooks(const RenderObject& renderer);

  // Whether the image goes on the page; (x, y) is where it is painted.
  bool imagePrePaint(RenderObject& image, int x, int y) const;
  // Whether the root line box goes on the page; top and height are the
  // line's, in the coordinates of the painted page.
  bool lineBoxPrePaint(RootInlineBox& line, int logicalTop, int logicalHeight) const;
  // Whether the box's decorations are painted; the hook may move the
  // rectangle to the part that lies on the page and clear edges it cuts
  // (keeping them when the style clones decorations at breaks).
  bool boxPrePaint(RenderObject& box, RectD& rect, PaintEdges& edges) const;

  // The colours of a text and a background of the book, as the paint's
  // colour scope gives them (PaintColorScope).
  Color textColor(Color color) const;
  Color backgroundColor(Color color) const;

  // Where an emphasis mark of a text box is drawn: the engine's origin,
  // moved by the render hook (a combined text's own origin, the style's
  // emphasis alignment). combined: the box's text-combine text, or null.
  FloatPoint emphasisMarkOrigin(const RenderCombineText* combined, const RenderStyle& style,
                                const Font& font, FloatPoint textOrigin, const FloatRect& boxRect,
                                FloatPoint origin) const;

  // The render hook that draws decorations, or null (the engine draws).
  RenderHelper* renderHelper() const { return render_; }
  // Lets the font hook set a vertical font's matrix on cr before the
  // glyphs are shown; nothing for a horizontal font or without a hook.
  void verticalGlyphs(cairo_t* cr, const SimpleFontData* font, cairo_glyph_t* glyphs,
                      int count) const;
  // Whether a font hook turns vertical glyphs (else the painter does).
  bool hasFontHook() const { return font_ != nullptr; }

 private:
  DocumentHelper* document_ = nullptr;
  RenderHelper* render_ = nullptr;
  FontHelper* font_ = nullptr;
};

}  // namespace WebCore
