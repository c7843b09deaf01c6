// Painting the render tree: each layer in CSS order (its own background
// and borders, layers of negative z-index, the normal flow's block
// decorations, then its lines, then the normal-flow and positive layers),
// translucent layers composited with their opacity, overflow clipped to
// the padding box and 2D transforms applied around the transform origin.
//
// Coordinates: the context's, with the render view's origin at (0, 0);
// the caller translates for the scroll position.
#pragma once

#include "platform/webengine/GraphicsContext.h"
#include "platform/webengine/IntRect.h"

namespace WebCore {

class RenderHelper;
class RenderLayer;

// While one lives, the paint of this thread takes the colour of every text
// and of every visible background from the render hook's colour slots
// (PreprocessTextColor, PreprocessBackgroundColor); a null hook paints the
// book's colours. Scopes nest; each restores the one before.
class PaintColorScope {
 public:
  explicit PaintColorScope(const RenderHelper* hook);
  ~PaintColorScope();
  PaintColorScope(const PaintColorScope&) = delete;
  PaintColorScope& operator=(const PaintColorScope&) = delete;

 private:
  const RenderHelper* previous_;
};

// The colours the paint uses for a text and a background of the book.
Color paintTextColor(const Color& color);
Color paintBackgroundColorOf(const Color& color);

// Paints the layer and everything stacked in it that meets dirtyRect.
void paintLayer(GraphicsContext& context, RenderLayer& layer, const IntRect& dirtyRect);

}  // namespace WebCore
