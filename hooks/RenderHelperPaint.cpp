// The render hook's paint slots over the engine's objects: emphasis origins,
// decoration heights and the aligned drawing of decorations on the
// engine's graphics context.
#include <cairo.h>

#include <cmath>

#include "hooks/RenderHelperImpl.h"
#include "platform/webengine/Document.h"
#include "platform/webengine/Element.h"
#include "platform/webengine/Font.h"
#include "platform/webengine/GraphicsContext.h"
#include "platform/webengine/InlineBox.h"
#include "platform/webengine/RenderBlock.h"

namespace WebCore {

namespace {

// Decorations drawn on the engine's context: horizontal lines as text
// decoration bands, vertical ones as bands of the stroke thickness to the
// right of the line.
class ContextCanvas final : public DecorationCanvas {
 public:
  // The canvas keeps a reference only, so the context must outlive it; the slots below create one
  // on the stack for a single call.
  explicit ContextCanvas(GraphicsContext& context) : context_(context) {}
  cairo_matrix_t transform() const override {
    cairo_matrix_t m;
    cairo_get_matrix(context_.platformContext(), &m);
    return m;
  }
  void setTransform(const cairo_matrix_t& m) override {
    cairo_set_matrix(context_.platformContext(), &m);
  }
  void save() override { context_.save(); }
  void restore() override { context_.restore(); }
  void drawLine(DecorationPoint from, DecorationPoint to) override {
    // Equality is exact, and a line of no length takes this branch. The ends may come in either
    // order: from x 30 to x 10 draws from 10 with a length of 20.
    if (from.y == to.y) {
      const float left = std::fmin(from.x, to.x);
      context_.drawLineForText(left, from.y, std::fabs(to.x - from.x));
    } else if (from.x == to.x) {
      // The band is never thinner than one unit, even at a stroke thickness of zero. It is a
      // filled rectangle, so the stroke colour has to be passed as its fill.
      const double thickness = std::max(1.0f, context_.strokeThickness());
      context_.fillRect(RectD{from.x, std::fmin(from.y, to.y), thickness, std::fabs(to.y - from.y)},
                        context_.strokeColor());
    } else {
      // Slanted lines are drawn between whole-number points, so each end is rounded to the
      // nearest.
      context_.drawLine(
          IntPoint{static_cast<int>(std::lround(from.x)), static_cast<int>(std::lround(from.y))},
          IntPoint{static_cast<int>(std::lround(to.x)), static_cast<int>(std::lround(to.y))});
    }
  }

 private:
  GraphicsContext& context_;
};

// The box needs a renderer; callers check for it first. A box on the first line may have another
// font there, and so another decoration height.
const RenderStyle& boxStyle(const InlineBox& box) {
  return box.isFirstLineStyle() ? box.renderer()->firstLineStyle() : box.renderer()->style();
}

// The body's font size, read from the nearest renderer of the body above
// the box (the box's own when it lies outside the body).
float bodyFontSize(const InlineBox& box, const Document* document) {
  const Element* body = document ? document->body() : nullptr;
  // Without a body the loop finds nothing and the box's own size is used. Taking the body's size
  // gives boxes of different font sizes on one line the same threshold.
  for (const RenderObject* o = box.renderer(); o; o = o->parent())
    if (body && o->node() == body) return o->style().fontSize();
  return box.renderer()->style().fontSize();
}

// The next box on the line continues the decoration: same bits in effect
// and the same writing mode. Only a box that paints its decorations (text
// with characters, an image) can continue one; a pending line left for a
// line break or an empty box would never be drawn.
bool shouldDeferDecorationDrawing(const InlineBox& box, ETextDecoration decoration) {
  // The last box on a line has no next one, so its decoration is not deferred.
  const InlineBox* next = box.nextOnLine();
  if (!next || !next->renderer()) return false;
  const bool paintsDecorations =
      next->isInlineTextBox()
          ? static_cast<const InlineTextBox*>(next)->len() > 0 && !next->renderer()->isBR()
          : next->renderer()->isReplaced();
  if (!paintsDecorations) return false;
  const RenderStyle& mine = box.renderer()->style();
  const RenderStyle& theirs = next->renderer()->style();
  // Only the bit being drawn counts: a neighbour that is underlined does not continue an overline.
  return (theirs.textDecorationsInEffect() & decoration) &&
         theirs.writingMode() == mine.writingMode();
}

}  // namespace

void RenderHelperImpl::InlineTextBoxEmphasisOrigin(const RenderCombineText* combined,
                                                   const FloatPoint& textOrigin,
                                                   const FloatRect& boxRect, const Font& font,
                                                   const FloatPoint& emphasisOrigin,
                                                   FloatPoint& result) {
  if (!combined) {
    result = emphasisOrigin;
    return;
  }
  const DecorationPoint at = combinedEmphasisOrigin({textOrigin.x, textOrigin.y},
                                                    static_cast<float>(font.fontMetrics().ascent),
                                                    boxRect.width, boxRect.height);
  result = {at.x, at.y};
}

void RenderHelperImpl::InlineTextBoxPaint(RenderStyle* style, const Font& font,
                                          FloatPoint& emphasisOrigin) {
  if (!style) return;
  // Only the x coordinate is passed by reference, so the mark's y position does not change here,
  // in vertical text either.
  alignEmphasisOrigin(
      style->textEmphasisAlign(), style->textEmphasisMark().shape == TextEmphasisMark::Dot,
      style->isHorizontalWritingMode(), font.fontMetrics().xHeight, emphasisOrigin.x);
}

// Only height is written, and only when the answer is true; width and origin stay as the caller
// set them.
bool RenderHelperImpl::RenderTextDecorationProcess(const InlineTextBox* box, int& height,
                                                   float& width, FloatPoint& origin) {
  (void)width, (void)origin;
  if (!box || !box->renderer() || !box->renderer()->isText()) return false;
  const RenderStyle& style = boxStyle(*box);
  const Font font(FontDescription::fromStyle(style));
  const SimpleFontData* primary = font.primaryFont();
  // A font without primary data passes a CJK width of zero, which makes decorationHeight fall back
  // to the font's height in vertical text.
  return decorationHeight(options(), style.isHorizontalWritingMode(),
                          static_cast<float>(font.fontMetrics().height()),
                          primary ? primary->getCJKWidth() : 0, height);
}

bool RenderHelperImpl::RenderTextDecorationCheck(const InlineTextBox* box) {
  if (!box || !box->renderer()) return false;
  // Unlike RenderTextDecorationProcess, which also gives a height for vertical text, this holds
  // for horizontal text alone.
  return options().textDecorationAtHeight() && boxStyle(*box).isHorizontalWritingMode();
}

void RenderHelperImpl::RenderImageDecorationProcess(RenderBox* box, GraphicsContext* context,
                                                    const FloatPoint& origin) {
  if (!box || !context || context->paintingDisabled()) return;
  ContextCanvas canvas(*context);
  // Under other transforms the image gets no decoration from this slot. Like the other early
  // returns, this one comes before the context is saved, so there is nothing to restore.
  if (!isScaledIdentityOrTranslationOrVerticalRotation(canvas.transform())) return;
  const RenderStyle& style = box->style();
  const int decorations = style.textDecorationsInEffect();
  if (!decorations) return;
  const Color color(style.resolvedColor(CSSPropertyTextDecorationColor));
  const BoxEdges b = box->borders(), p = box->paddingBox();
  const float w = box->contentWidth();
  // Borders and padding come off the full height to leave the content's: 100 high with borders of
  // 1 and padding of 4 on each side gives 90.
  const float h = box->height() - b.top - b.bottom - p.top - p.bottom;
  const bool horizontal = style.isHorizontalWritingMode();
  // The cast holds only for replaced boxes, so isReplaced has to be asked first.
  const InlineBox* wrapper =
      box->isReplaced() ? static_cast<RenderReplaced*>(box)->inlineBoxWrapper() : nullptr;
  context->save();
  context->setStrokeThickness(1.0f);
  context->setStrokeStyle(SolidStroke);
  // Each decoration in effect goes out as a call of its own, because RenderAlignedDecoration draws
  // just one bit at a time.
  for (const ETextDecoration d : {UNDERLINE, OVERLINE, LINE_THROUGH}) {
    if (!(decorations & d)) continue;
    context->setStrokeColor(color);
    const ImageDecoration at = imageDecoration(d, horizontal, {origin.x, origin.y}, w, h);
    // Without an inline box there are no neighbours to merge with, so the line is drawn at once
    // and no pending line is touched.
    if (!wrapper) {
      canvas.drawLine(at.start, {at.start.x + at.size.width, at.start.y + at.size.height});
      continue;
    }
    RenderAlignedDecoration(wrapper, context, FloatPoint{at.start.x, at.start.y},
                            FloatSize{at.size.width, at.size.height}, d);
  }
  // Puts back the stroke thickness, style and colour that were set for the decorations.
  context->restore();
}

void RenderHelperImpl::RenderAlignedDecoration(const InlineBox* box, GraphicsContext* context,
                                               const FloatPoint& start, const FloatSize& size,
                                               ETextDecoration decoration) {
  if (!box || !box->renderer() || !context || context->paintingDisabled()) return;
  // Null when none of the three bits is set; otherwise the address also tells below which
  // decoration was picked.
  DecorationLine* line = pendingLine(decoration);
  if (!line) return;
  // The one decoration drawn (the first of the bits, as the line is).
  const ETextDecoration drawn = line == &underline_  ? UNDERLINE
                                : line == &overline_ ? OVERLINE
                                                     : LINE_THROUGH;
  ContextCanvas canvas(*context);
  // Deferral is decided on the drawn bit and not on the whole set passed in. For a box with
  // underline and overline, a neighbour with only an overline must not hold back the underline, as
  // it would not continue it.
  handleAlignedDecoration(canvas, {start.x, start.y}, {size.width, size.height}, *line, drawn,
                          box->renderer()->style().isHorizontalWritingMode(),
                          decorationThreshold(bodyFontSize(*box, document_)),
                          shouldDeferDecorationDrawing(*box, drawn));
}

}  // namespace WebCore
