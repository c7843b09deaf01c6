// The pre-paint hooks: what the engine paints on the current page. Each
// reads the page vectors and currentPage_; with no pages they leave the
// engine's decision as it is. T(i) below is getTopOfRenderedPage(i): the
// current page shows the rows from T(currentPage_ - 1) to T(currentPage_),
// or to the short end the host set above T(currentPage_); below that end
// only the view's background shows.
#include <algorithm>

#include "hooks/ContentTransform.h"
#include "hooks/DocumentHelperImpl.h"
#include "hooks/WhiteSpace.h"
#include "platform/webengine/FrameView.h"
#include "platform/webengine/InlineBox.h"
#include "platform/webengine/RenderBlock.h"
#include "platform/webengine/RenderText.h"

namespace WebCore {

namespace {

bool collapsibleBlank(const InlineTextBox* box) {
  const auto* text = static_cast<const RenderText*>(box->renderer());
  const EWhiteSpace mode = text->style().whiteSpace();
  if (mode == EWhiteSpace::Pre || mode == EWhiteSpace::PreWrap || mode == EWhiteSpace::BreakSpaces)
    return false;
  const String& shown = text->text();
  const unsigned start = std::min<unsigned>(box->start(), shown.size());
  const unsigned length = std::min<unsigned>(box->len(), shown.size() - start);
#ifdef LAYOUT_HOOKS_VIEWER
  // The viewer counts every Unicode white space as blank.
  return isWhiteSpace(shown.data() + start, length);
#else
  for (unsigned i = start; i < start + length; ++i)
    if (shown[i] != ' ' && shown[i] != '\t' && shown[i] != '\n') return false;
  return true;
#endif
}

}  // namespace

bool DocumentHelperImpl::paintedPageEnd(int& end) const {
  const bool lastPage = onLastPage();
  if (shortPageEnd_ > 0 && (lastPage || shortPageEnd_ < getTopOfRenderedPage(currentPage_))) {
    end = shortPageEnd_;
    return true;
  }
  end = getTopOfRenderedPage(currentPage_);
  return !lastPage;
}

void DocumentHelperImpl::RenderImagePrePaint(RenderObject* image, int&, int&, bool& paint) {
  if (pageTops_.empty() || !image) return;
  int top = 0, bottom = 0;
  logicalSpanOf(image, top, bottom);
  int clipped = 0;
  if (checkImageParentOverflow(image, clipped)) bottom = clipped;
  int end = 0;
  const bool bounded = paintedPageEnd(end);
  paint = !(bounded && end < bottom) &&
          (marginDwellerSize_ <= 0 || getTopOfRenderedPage(currentPage_ - 1) < bottom);
}

void DocumentHelperImpl::getInlineFlowBoxGeometry(InlineFlowBox* flow, int& height, int& top,
                                                  bool& empty) {
  bool lineEmpty = true, any = false;
  int spanTop = 0, spanBottom = 0;
  auto widen = [&](int t, int b) {
    spanTop = any ? std::min(spanTop, t) : t;
    spanBottom = any ? std::max(spanBottom, b) : b;
    any = true;
    lineEmpty = false;
  };
  for (InlineBox* child : flow->children()) {
    RenderObject* renderer = child->renderer();
    if (!renderer) continue;
    int t = 0, b = 0;
    if (child->isInlineFlowBox()) {
      int h = -1, nestedTop = 0;
      bool nestedEmpty = true;
      getInlineFlowBoxGeometry(static_cast<InlineFlowBox*>(child), h, nestedTop, nestedEmpty);
      if (h >= 0) widen(nestedTop, nestedTop + h);
      if (!nestedEmpty) lineEmpty = false;
    } else if (child->isInlineTextBox()) {
      int h = 0;
      if (checkForRubyText(renderer, t, h)) {
        widen(t, t + h);
      } else if (!collapsibleBlank(static_cast<InlineTextBox*>(child))) {
        getInlineTextPosition(static_cast<InlineTextBox*>(child), t, b);
        widen(t, b);
      }
    } else if (renderer->isReplaced() || (vertical_ && isValidFigureNode(renderer->node()))) {
      if (logicalSpanOf(renderer, t, b)) widen(t, b);
    } else if (int h = 0; lookForContainingRubyRun(renderer) && checkForRubyText(renderer, t, h)) {
      widen(t, t + h);
    } else if (!renderer->isRenderBlock()) {
      lineEmpty = false;
    }
  }
  if (any) {
    top = spanTop;
    height = spanBottom - spanTop;
  }
  empty = !flow->children().empty() && lineEmpty;
}

void DocumentHelperImpl::RenderLineBoxListPrePaint(InlineFlowBox* box, int logicalHeight,
                                                   int logicalTop, bool& hasPages, bool& paint) {
  hasPages = !pageTops_.empty();
  if (logicalHeight == -1 || !hasPages || !box) return;
  int height = logicalHeight, top = logicalTop;
  bool empty = false;
  Node* node = box->renderer() ? box->renderer()->node() : nullptr;
  Node* figure = vertical_ ? getContainingFigure(node) : nullptr;
  RenderObject* figureRenderer = rendererOf(figure);
  if (figureRenderer && figureRenderer->style().isHorizontalWritingMode()) {
    int bottom = 0;
    logicalSpanOf(figureRenderer, top, bottom);
    height = figureRenderer->absoluteBoundingBoxRect().width;
  } else {
    getInlineFlowBoxGeometry(box, height, top, empty);
  }
  int end = 0;
  const bool bounded = paintedPageEnd(end);
  paint = ((marginDwellerSize_ <= 0 || top >= getTopOfRenderedPage(currentPage_ - 1)) &&
           (!bounded || top + height <= end)) ||
          empty;
}

void DocumentHelperImpl::RenderBoxModelObjectPrePaint(RenderObject* renderer, int& x, int& y,
                                                      int& width, int& height, bool& top,
                                                      bool& bottom, bool& left, bool& right,
                                                      bool& paint, bool keepEdges) {
  if (pageTops_.empty()) return;
  const ContentTransform content =
      renderer && !vertical_ ? ContentTransform(*renderer) : ContentTransform();
  const IntRect shown = content.shown({x, y, width, height});
  AffineTransform back;
  if (!content.transforms() || !withinDocument(*renderer, shown) ||
      !content.fromLaidOut().inverse(back)) {
    prePaintBox(x, y, width, height, top, bottom, left, right, paint, keepEdges);
    return;
  }
  // Cut where it shows, as its lines were paginated.
  int sx = shown.x, sy = shown.y, sw = shown.width, sh = shown.height;
  bool t = top, b = bottom, l = left, r = right;
  prePaintBox(sx, sy, sw, sh, t, b, l, r, paint, keepEdges);
  // Turned or skewed, a cut of it is no rectangle of its own: it is painted
  // whole (the page's clip cuts it) on the pages its box as shown reaches.
  if (!content.keepsAxes()) return;
  // Moved or scaled along the page's axes: the cut is carried back to where
  // layout put it (saturated as the engine's rectangles are: a scale near
  // zero carries a cut far away).
  top = t, bottom = b, left = l, right = r;
  if (sx == shown.x && sy == shown.y && sw == shown.width && sh == shown.height) return;
  const LogicalRect laid = boundsOfMappedRect(back, {float(sx), float(sy), float(sw), float(sh)});
  const IntRect cut = roundedIntRect(laid.x, laid.y, laid.width, laid.height);
  x = cut.x, y = cut.y, width = cut.width, height = cut.height;
}

void DocumentHelperImpl::prePaintBox(int& x, int& y, int& width, int& height, bool& top,
                                     bool& bottom, bool& left, bool& right, bool& paint,
                                     bool keepEdges) {
  const int current = currentPage_;
  const int spanStart = vertical_ ? pageWidth_ - x - width : y;
  const int spanEnd = vertical_ ? pageWidth_ - x : y + height;
  // The last page ends at its last line, and what follows that line (a
  // trailing box, the frame of an image) is painted on it, as its lines and
  // images are.
  if ((!onLastPage() && spanStart >= getTopOfRenderedPage(current)) ||
      spanEnd <= getTopOfRenderedPage(current - 1)) {
    paint = false;
    return;
  }
  if (current < 1 || current >= pageVectorSize()) return;
  const int pageTop = pageTops_[current - 1];
  if (current > 1 && spanStart < pageTop) {
    if (vertical_) {
      width = spanEnd - pageTop;
    } else {
      height -= pageTop - y;
      y = pageTop;
    }
    if (!keepEdges) (vertical_ ? right : top) = false;
  }
  if (current < pageVectorSize() - 1 && spanEnd > getTopOfRenderedPage(current)) {
    const int from = std::max(pageTop, spanStart);
    if (!keepEdges) (vertical_ ? left : bottom) = false;
    if (vertical_) {
      width = pageTop + pageWidth_ - from;
      x = -pageTop;
    } else if (!keepEdges) {
      height = pageTops_[current] - from;
    } else {
      const int pageHeight = logicalPageHeight(false);
      y = from;
      height = pageHeight * current - std::max(spanStart, pageHeight * (current - 1));
    }
  }
  // Content after a forced break on this page that runs past its end
  // belongs to the next page.
  for (int p : forcedPageBreaks_)
    if (p > pageTop && p < pageTops_[current] && spanStart >= p &&
        spanEnd > getTopOfRenderedPage(current))
      paint = false;
  if (paint && shortPageEnd_ > 0)
    paint = clipToShortPageEnd(x, y, width, height, bottom, left, keepEdges);
}

bool DocumentHelperImpl::clipToShortPageEnd(int& x, int& y, int& width, int& height, bool& bottom,
                                            bool& left, bool keepEdges) const {
  int end = 0;
  if (!paintedPageEnd(end) || end != shortPageEnd_) return true;
  // The rectangle as it stands after the page-end cut above: its logical
  // span ends at the short end at most.
  if (vertical_) {
    const int edge = pageWidth_ - end;
    if (x >= edge) return true;
    if (x + width <= edge) return false;
    width = x + width - edge;
    x = edge;
  } else {
    if (y + height <= end) return true;
    if (y >= end) return false;
    height = end - y;
  }
  if (!keepEdges) (vertical_ ? left : bottom) = false;
  return true;
}

}  // namespace WebCore
