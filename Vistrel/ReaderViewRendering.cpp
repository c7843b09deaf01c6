// The reader view's page painting: onto a caller's cairo context or into a
// caller's 32-bit pixel buffer, column by column, with everything that is
// not content (margins, gaps, missing columns, the strip right of the
// columns) in the settings' background colour; and the fixed-layout test
// whether content reaches past the page.
//
// Buffer invariant: nothing is written outside bufferWidth x bufferHeight
// pixels, whatever the margins, column gap or view size; a fill or copy is
// cut to the part inside the buffer.
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "Vistrel/PixelRows.h"
#include "Vistrel/ReaderFrame.h"
#include "Vistrel/ReaderView.h"
#include "Vistrel/TimerFlush.h"
#include "hooks/RenderTreeAsBElementImpl.h"
#include "platform/webengine/Frame.h"
#include "platform/webengine/FrameView.h"
#include "platform/webengine/GraphicsContext.h"

namespace {

// The main frame's view, or null.
WebCore::FrameView* renderingFrameView(ReaderFrame* frame) {
  WebCore::Frame* main = frame ? frame->frame() : nullptr;
  return main ? main->view() : nullptr;
}

// Writes colour into the part of the rectangle inside the buffer.
void fillBufferRect(unsigned char* buffer, long long x, long long y, long long width,
                    long long height, int bufferWidth, int bufferHeight, uint32_t colour) {
  if (!buffer) return;
  const ClippedSpan columns = clipSpan(x, width, bufferWidth);
  const ClippedSpan rows = clipSpan(y, height, bufferHeight);
  if (columns.length == 0 || rows.length == 0) return;
  const size_t rowBytes = 4 * static_cast<size_t>(bufferWidth);
  for (int row = rows.start; row < rows.start + rows.length; ++row) {
    unsigned char* out =
        buffer + rowBytes * static_cast<size_t>(row) + 4 * static_cast<size_t>(columns.start);
    for (int i = 0; i < columns.length; ++i)
      std::memcpy(out + 4 * static_cast<size_t>(i), &colour, 4);
  }
}

// One column's picture: a W x H native cairo bitmap the view paints into.
class RenderColumnBitmap {
 public:
  RenderColumnBitmap(int width, int height)
      : surface_(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height)) {}
  ~RenderColumnBitmap() { cairo_surface_destroy(surface_); }
  RenderColumnBitmap(const RenderColumnBitmap&) = delete;
  RenderColumnBitmap& operator=(const RenderColumnBitmap&) = delete;

  bool ok() const { return cairo_surface_status(surface_) == CAIRO_STATUS_SUCCESS; }
  void paint(WebCore::FrameView& view, int width, int height) {
    cairo_t* cr = cairo_create(surface_);
    {
      WebCore::GraphicsContext context(cr);
      view.paint(&context, WebCore::IntRect{0, 0, width, height});
    }
    cairo_destroy(cr);
    cairo_surface_flush(surface_);
  }
  const unsigned char* row(int index) const {
    return cairo_image_surface_get_data(surface_) +
           static_cast<size_t>(cairo_image_surface_get_stride(surface_)) *
               static_cast<size_t>(index);
  }

 private:
  cairo_surface_t* surface_;
};

}  // namespace

void ReaderView::drawRectangle(VLX::Graphics::NativeGraphicsContext context, int x, int y,
                               int width, int height) {
  if (!context || width <= 0 || height <= 0) return;
  WebCore::GraphicsContext engine(context);
  engine.save();
  const WebCoreColor& c = settings.backgroundColor;
  engine.fillRect(WebCore::IntRect{x, y, width, height},
                  WebCore::Color(0xFF000000u | (uint32_t(c.red) << 16) | (uint32_t(c.green) << 8) |
                                 uint32_t(c.blue)));
  engine.restore();
}

void ReaderView::drawRectangle(unsigned char* buffer, int x, int y, int width, int height,
                               int bufferWidth, int bufferHeight, uint32_t colour) {
  fillBufferRect(buffer, x, y, width, height, bufferWidth, bufferHeight, colour);
}

bool ReaderView::render(VLX::Graphics::NativeGraphicsContext context, int left, int top, int x,
                        int y, int width, int height, bool drawMargins) {
  WebCore::FrameView* view = renderingFrameView(frame);
  if (!view || !context) return true;
  view->updateLayoutAndStyleIfNeededRecursive();
  const int W = view->width(), H = view->height();
  if (drawMargins) {
    drawRectangle(context, x, y, width, top);
    drawRectangle(context, x, y + height - top, width, top);
    drawRectangle(context, x, y + top, left, height - 2 * top);
    drawRectangle(context, x + width - left, y + top, left, height - 2 * top);
    if (width - 2 * left - 2 * W > 0)
      drawRectangle(context, x + left + W, y + top, width - 2 * left - 2 * W, height - 2 * top);
  }
  (void)getDocumentHelperImpl();  // pushes the column count into the hook
  const int columns = settings.columnCount, gap = settings.spaceBetweenColumns;
  WebCore::GraphicsContext engine(context);
  bool painting = true;
  int painted = 0;
  for (int i = 0;; ++i) {
    if (painting) {
      const double dx = double(gap + W) * i + left - x, dy = double(top) - y;
      // The view paints within its own frame (W x H from (x, y)), as a
      // window's view would: the rest of the page keeps its fills.
      engine.save();
      engine.translate(dx, dy);
      engine.clip(WebCore::IntRect{x, y, W, H});
      view->paint(&engine, WebCore::IntRect{x, y, width, height});
      engine.restore();
      ++painted;
    } else {
      drawRectangle(context, left + (gap + W) * i, top, W, H);
    }
    if (i + 2 > columns) {
      const int rest = settings.width - W * columns - (columns - 1) * gap;
      if (columns >= 2 && rest > 0)
        drawRectangle(context, left + settings.width - rest, top, rest, H);
      break;
    }
    drawRectangle(context, left + W * (i + 1) + gap * i, top, gap, H);
    if (painting && gotoNextColumn()) painting = false;
  }
  returnToTopPage(painted);
  flushTimers();
  return true;
}

bool ReaderView::render(unsigned char* buffer, int marginH, int marginV, int bufferWidth,
                        int bufferHeight, bool drawMargins,
                        VLX::Graphics::EColorByteOrder& byteOrder) {
  byteOrder = VLX::Graphics::eColorByteOrderRGBX;
  WebCore::FrameView* view = renderingFrameView(frame);
  if (!view || !buffer || bufferWidth <= 0 || bufferHeight <= 0) return true;
  view->updateLayoutAndStyleIfNeededRecursive();
  const int W = view->width(), H = view->height();
  const int c = std::min(W, bufferWidth), r = std::min(H, bufferHeight);
  VLX::Graphics::EColorByteOrder order = VLX::Graphics::eColorByteOrderRGBX;
  const uint32_t colour = settings.backgroundColor.asUint(order);
  const long long mh = marginH, mv = marginV, bw = bufferWidth, bh = bufferHeight;
  auto fill = [&](long long fx, long long fy, long long fw, long long fh) {
    fillBufferRect(buffer, fx, fy, fw, fh, bufferWidth, bufferHeight, colour);
  };
  if (drawMargins) {
    fill(0, 0, bw, mv);
    fill(0, bh - mv, bw, mv);
    fill(0, mv, mh, bh - 2 * mv);
    fill(bw - mh, mv, mh, bh - 2 * mv);
    if (bw - 2LL * W - 2 * mh > 0) fill(mh + W, mv, bw - 2 * mh - 2LL * W, bh - 2 * mv);
  }
  (void)getDocumentHelperImpl();  // pushes the column count into the hook
  const long long columns = settings.columnCount, gap = settings.spaceBetweenColumns;
  const size_t rowBytes = 4 * static_cast<size_t>(bufferWidth);
  // The copy's destination rows lie inside the buffer; row j of the
  // column (cairo surfaces are top-down) goes to row marginV + j.
  const ClippedSpan rows = clipSpan(mv, r, bh);
  bool painting = W > 0 && H > 0;
  int painted = 0;
  for (long long i = 0;; ++i) {
    if (painting) {
      RenderColumnBitmap bitmap(W, H);
      if (bitmap.ok()) {
        bitmap.paint(*view, W, H);
        const long long x0 = mh + (gap + c) * i;
        const ClippedSpan cols = clipSpan(x0, c, bw);
        for (int row = rows.start; cols.length > 0 && row < rows.start + rows.length; ++row) {
          const int j = row - marginV;
          copyNativeRowToRGBX(
              bitmap.row(j) + 4 * static_cast<size_t>(cols.start - x0),
              buffer + rowBytes * static_cast<size_t>(row) + 4 * static_cast<size_t>(cols.start),
              cols.length);
        }
        ++painted;
      } else {
        painting = false;
      }
    }
    if (!painting) fill(mh + (gap + W) * i, mv, c, r);
    if (i + 2 > columns) break;
    fill(mh + W * (i + 1) + gap * i, mv, gap, r);
    if (painting && gotoNextColumn()) painting = false;
  }
  const long long rest = settings.width - columns * W - (columns - 1) * gap;
  if (columns >= 2 && rest > 0) fill(mh + settings.width - rest, mv, rest, r);
  returnToTopPage(painted);
  flushTimers();
  return true;
}

bool ReaderView::checkContentClipped() {
  if (!fixedLayout) return false;
  WebCore::Frame* main = frame ? frame->frame() : nullptr;
  WebCore::FrameView* view = main ? main->view() : nullptr;
  if (!view) return false;
  if (view->layoutPending()) view->layout();
  // A scale that is not positive would divide by zero: the page is then
  // taken at its settings' size.
  const double scale = settings.scale > 0 ? settings.scale : 1.0;
  const long long uw = static_cast<long long>(std::ceil(settings.width / scale));
  const long long uh = static_cast<long long>(std::ceil(settings.height / scale));
  std::vector<WebCore::BElement> elements;
  WebCore::RenderTreeAsBElementImpl().belementRepresentation(main, elements, languageOptions, false,
                                                             1);
  for (const WebCore::BElement& e : elements) {
    if (e.x() < 0 || e.y() < 0 || static_cast<long long>(e.x()) + e.width() >= uw ||
        static_cast<long long>(e.y()) + e.height() >= uh)
      return true;
  }
  return false;
}

void ReaderView::forceResourceReload() {
  forgetElementWalk();
  if (fragmentLoader) (void)fragmentLoader->reloadResources();
  repaginate(anchorByteLocation, true);
}
