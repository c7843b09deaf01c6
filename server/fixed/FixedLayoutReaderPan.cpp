// Zoom and pan of the fixed-layout reader's view, and the kept page image
// after a move: the old pixels are moved with the content and only what
// became visible is painted anew, unless most of the view did.
#include <glib.h>

#include <cstring>

#include "server/fixed/FixedLayoutReader.h"
#include "server/fixed/FixedPanelGeometry.h"
#include "server/fixed/FixedScript.h"
#include "server/imaging/GreyBmp.h"
#include "server/imaging/GreyTables.h"
#include "server/messages/FolioLensMessage.h"

namespace {

// Row stride of an 8-bit grey image: the width rounded up to 4 bytes.
int greyRowStride(int width) {
  return (width + 3) / 4 * 4;
}

}  // namespace

int FixedLayoutReader::zoomViewAt(int x, int y, double ratio) {
  runPanelScript(256, "zoomViewAt(%d, %d, %f);", x, y, ratio);
  if (ratio == 0.0) m_zoomed = false;
  return 0;
}

int FixedLayoutReader::panView(int dx, int dy) {
  runPanelScript(256, "panView(%d, %d);", dx, dy);
  preparePostPanImage();
  return 0;
}

void FixedLayoutReader::preparePostPanImage() {
  const int width = m_width, height = m_height;
  int dx = 0, dy = 0;
  if (!templateInt("getDeltaX();", dx)) dx = 0;
  if (!templateInt("getDeltaY();", dy)) dy = 0;
  if (dx == 0 && dy == 0) return;
  foliolens_message(MSG_DEBUG, __func__, "act pan x is %d and act pan y is %d", dx, dy);
  if (width <= 0 || height <= 0) return;
  int cw = 0, ch = 0;
  if (!templateInt("getScrollClientWidth();", cw)) cw = 0;
  if (!templateInt("getScrollClientHeight();", ch)) ch = 0;
  foliolens_message(MSG_DEBUG, __func__, "client rect W is %d and client rect h is %d", cw, ch);
  std::vector<cairo_rectangle_int_t> rects = fixedPostPanRects(width, height, dx, dy, cw, ch);
  // The old pixels can be moved only when the kept image has the view's
  // size; otherwise everything is painted anew.
  const int stride = greyRowStride(width);
  const bool keptFits = m_cacheImage && m_cacheImagePixels && m_cacheImageWidth == width &&
                        m_cacheImageHeight == height;
  if (!keptFits) rects.clear();
  if (rects.empty()) foliolens_message(MSG_DEBUG, __func__, "pan repaints the whole view");

  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    foliolens_message(MSG_ERROR, __func__, "Can't create the pan surface");
    cairo_surface_destroy(surface);
    return;
  }
  folioSetRenderHint(surface, kFolioHintRenderQuality, kFolioRenderFast);
  if (rects.empty()) {
    webkit_web_view_render_to_cairo_surface_full(m_webView, surface);
  } else {
    for (const cairo_rectangle_int_t& rect : rects)
      webkit_web_view_render_to_cairo_surface_rects(m_webView, surface, &rect, 1);
  }
  cairo_surface_flush(surface);
  const uint8_t* data = cairo_image_surface_get_data(surface);
  const int surfaceStride = cairo_image_surface_get_stride(surface);
  if (m_cacheImage) {
    if (rects.empty()) {
      uint8_t* bmp = nullptr;
      int32_t length = 0;
      if (folioLensImageUtility_raw32bitToBMPGray(data, width, height, surfaceStride, &bmp,
                                                  &length))
        keepImage(bmp, length, width, height);
      g_free(bmp);
    } else {
      fixedMoveKeptPixels(m_cacheImagePixels, stride, height, cw, ch, dx, dy);
      for (const cairo_rectangle_int_t& rect : rects)
        for (int row = rect.y; row < rect.y + rect.height; ++row)
          folioLensImageUtility_rgb2Grayscale(
              m_cacheImagePixels + static_cast<size_t>(row) * stride + rect.x,
              data + static_cast<size_t>(row) * surfaceStride + static_cast<size_t>(rect.x) * 4,
              rect.width, 4);
    }
  }
  m_cacheImageWidth = m_cacheImage ? width : 0;
  m_cacheImageHeight = m_cacheImage ? height : 0;
  cairo_surface_destroy(surface);
}
