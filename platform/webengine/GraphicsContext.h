// The engine's drawing context over a cairo context.
//
// The context draws into the cairo context it is made on (platformContext),
// which it does not own; its own state (fill and stroke colours, stroke
// thickness and style) is saved and restored together with cairo's, so
// every save must be matched by a restore. A context made on null has
// painting disabled: every drawing call does nothing.
//
// Coordinates are those of the cairo context: pixels, origin top left, y
// growing downward, under the current transformation (getCTM).
//
// Thread safety: one thread at a time, like the cairo context.
#pragma once

#include <cairo.h>

#include <functional>
#include <vector>

#include "platform/webengine/AffineTransform.h"
#include "platform/webengine/Color.h"
#include "platform/webengine/IntPoint.h"
#include "platform/webengine/IntRect.h"

namespace WebCore {

enum StrokeStyle { NoStroke, SolidStroke, DottedStroke, DashedStroke };

// The radii of a box's four corners (horizontal, vertical), in pixels.
struct CornerRadius {
  double width = 0, height = 0;
  bool isZero() const { return width <= 0 || height <= 0; }
  friend bool operator==(const CornerRadius&, const CornerRadius&) = default;
};
struct BorderRadii {
  CornerRadius topLeft, topRight, bottomLeft, bottomRight;
  bool isZero() const {
    return topLeft.isZero() && topRight.isZero() && bottomLeft.isZero() && bottomRight.isZero();
  }
  // Scales all radii down together so that the radii along each side fit
  // in it (the rule of CSS backgrounds and borders).
  void constrain(double width, double height);
  // The radii of the edge inside borders of the given widths.
  BorderRadii shrunk(double top, double right, double bottom, double left) const;
  friend bool operator==(const BorderRadii&, const BorderRadii&) = default;
};

// A rectangle with fractional coordinates (the path of a rounded box).
struct RectD {
  double x = 0, y = 0, width = 0, height = 0;
  bool isEmpty() const { return width <= 0 || height <= 0; }
};

// Appends the outline of a rectangle with rounded corners to the current
// path (a plain rectangle when all radii are zero).
void addRoundedRectPath(cairo_t* cr, const RectD& rect, const BorderRadii& radii);

// Glyphs drawn as a face of a weight or style that their font lacks:
// outlines widened by a stroke bold pixels wide (0: as they are), and
// slanted (x moved by a quarter of the height above the origin) when
// oblique.
struct SyntheticStyle {
  double bold = 0;
  bool oblique = false;
};

// Shears what is drawn next on cr as a synthetic oblique face leans: about
// the line at y = baseline, which stays in place.
void shearObliqueAbout(cairo_t* cr, double baseline);

// A w x h alpha mask of what draw paints in opaque black, its top left at
// (x0, y0) of draw's coordinates, each of its pixels `scale` of draw's
// across; null when it cannot be made. The caller destroys it.
cairo_surface_t* paintAlphaMask(int x0, int y0, int w, int h,
                                const std::function<void(cairo_t*)>& draw, int scale = 1);

class GraphicsContext {
 public:
  explicit GraphicsContext(cairo_t* cr);
  GraphicsContext(const GraphicsContext&) = delete;
  GraphicsContext& operator=(const GraphicsContext&) = delete;

  cairo_t* platformContext() const { return cr_; }
  bool paintingDisabled() const { return cr_ == nullptr; }

  void save();
  void restore();

  void translate(double x, double y);
  void scale(double sx, double sy);
  void rotate(double radians);
  void concatCTM(const AffineTransform& transform);
  AffineTransform getCTM() const;
  void setCTM(const AffineTransform& transform);

  // Intersects the clip with the rectangle (with rounded corners).
  void clip(const IntRect& rect);
  void clipRoundedRect(const RectD& rect, const BorderRadii& radii);
  // Removes the rectangle from the clip.
  void clipOut(const IntRect& rect);

  void setFillColor(Color color) { state_.fill = color; }
  Color fillColor() const { return state_.fill; }
  void setStrokeColor(Color color) { state_.stroke = color; }
  Color strokeColor() const { return state_.stroke; }
  void setStrokeThickness(float thickness) { state_.thickness = thickness < 0 ? 0 : thickness; }
  float strokeThickness() const { return state_.thickness; }
  void setStrokeStyle(StrokeStyle style) { state_.style = style; }
  StrokeStyle strokeStyle() const { return state_.style; }
  void setShouldAntialias(bool antialias);

  // Paints what follows into a group that is composited with the opacity
  // (0 to 1) at endTransparencyLayer; the two come in pairs.
  void beginTransparencyLayer(float opacity);
  void endTransparencyLayer();

  // Fills with the colour given (an invalid or transparent colour paints
  // nothing); the fill colour of the state is not changed.
  void fillRect(const RectD& rect, Color color);
  void fillRect(const IntRect& rect, Color color) {
    fillRect(RectD{double(rect.x), double(rect.y), double(rect.width), double(rect.height)}, color);
  }
  void fillRoundedRect(const RectD& rect, const BorderRadii& radii, Color color);
  // Strokes the rectangle's outline with the stroke colour, lineWidth wide,
  // centred on the edge.
  void strokeRect(const RectD& rect, double lineWidth);

  // A line between two points in the stroke colour, thickness and style.
  // Horizontal and vertical lines of whole-pixel thickness cover whole
  // pixels; dotted and dashed lines repeat dots (or dashes three times
  // the thickness long) along it.
  void drawLine(const IntPoint& from, const IntPoint& to);
  // An underline, overline or line-through: a band of the stroke
  // thickness (at least 1 px) in the stroke colour from (x, y) to the
  // right.
  void drawLineForText(double x, double y, double width);

  // Draws the image's source rectangle scaled into dest, sampled with the
  // context's image filter, or the nearest pixel when nearest is set.
  void drawImage(cairo_surface_t* image, const RectD& dest, const RectD& source,
                 bool nearest = false);
  // The filter of the images drawn scaled in this context: bilinear unless
  // the caller that made the context asks for another (a render call's
  // quality). It holds for the whole context, not saved or restored.
  void setImageFilter(cairo_filter_t filter) { imageFilter_ = filter; }
  cairo_filter_t imageFilter() const { return imageFilter_; }

  // Draws glyphs of the font (cairo glyph ids and positions relative to
  // origin) in the fill colour. prepare, when given, runs with the font set
  // on the cairo context and the placed glyphs, just before they are shown
  // (a vertical font turns its matrix there).
  // synthetic draws them as a face of the asked weight or style that the
  // font lacks.
  using GlyphPreparer = std::function<void(cairo_t*, cairo_glyph_t*, int)>;
  void drawGlyphs(cairo_scaled_font_t* font, const cairo_glyph_t* glyphs, int count, double originX,
                  double originY, const GlyphPreparer& prepare = nullptr,
                  SyntheticStyle synthetic = {});

 private:
  struct State {
    Color fill = Color(0xFF000000);
    Color stroke = Color(0xFF000000);
    float thickness = 1;
    StrokeStyle style = SolidStroke;
  };
  void setSource(Color color);

  cairo_t* cr_;
  cairo_filter_t imageFilter_ = CAIRO_FILTER_BILINEAR;
  State state_;
  std::vector<State> stack_;
  std::vector<float> layerOpacity_;  // of the open transparency layers
};

}  // namespace WebCore
