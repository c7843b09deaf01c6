// The element, image and error parts of the pending request, the draw
// callback's settling of the page image, and the render setting string.
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <algorithm>
#include <cstring>

#include "hooks/DocumentHelperImpl.h"
#include "platform/webengine/Document.h"
#include "platform/webengine/Frame.h"
#include "platform/webengine/FrameView.h"
#include "platform/webengine/RenderBlock.h"
#include "platform/webengine/RenderLayerPainter.h"
#include "server/imaging/GreyBmp.h"
#include "server/imaging/GreyTables.h"
#include "server/messages/DitherImages.h"
#include "server/messages/FolioLensMessage.h"
#include "server/reader/FolioLens.h"
#include "server/reader/FolioLensCallbacks.h"

namespace {

// Set when another draw came while a settle timeout waited.
int s_noExposeInBetween = 0;

// Called after each part of the request (elements, image or error) is stored. The part's data and
// ready flag must be set before the call, because the callback gets nothing but the request.
void complete(http_request_info& request) {
  if (request.onComplete) request.onComplete(&request);
}

// The surface's pixels as a colour BMP through the image library.
bool colourBmp(cairo_surface_t* surface, int width, int height, uint8_t** out, int* length) {
  const int stride = cairo_image_surface_get_stride(surface);
  const uint8_t* data = cairo_image_surface_get_data(surface);
  GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, width, height);
  if (!pixbuf || !data) return false;
  const int rowstride = gdk_pixbuf_get_rowstride(pixbuf);
  guchar* pixels = gdk_pixbuf_get_pixels(pixbuf);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const uint8_t* p = data + y * stride + x * 4;
      guchar* q = pixels + y * rowstride + x * 3;
      // A cairo RGB24 pixel is a 32-bit word, on a little-endian machine the bytes blue, green,
      // red and one unused; the pixbuf wants red, green, blue. Each side is addressed by its own
      // stride, since rows may be padded.
      q[0] = p[2], q[1] = p[1], q[2] = p[0];
    }
  gchar* buffer = nullptr;
  gsize size = 0;
  // The saver allocates the buffer through GLib. On success it passes to the caller and must be
  // released with g_free.
  const bool ok = gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &size, "bmp", nullptr, nullptr);
  g_object_unref(pixbuf);
  if (!ok) return false;
  *out = reinterpret_cast<uint8_t*>(buffer);
  *length = static_cast<int>(size);
  return true;
}

// The colour the view shows where nothing of the page is painted, on a new
// (black) surface: the view's base colour (white unless set; none for a
// transparent view) under the canvas background (the root element's, or
// the body's when the root has none), as the engine paints them.
void canvasColour(WebKitWebView* view, double rgb[3]) {
  rgb[0] = rgb[1] = rgb[2] = 1;
  WebCore::Frame* frame = webkit_web_view_get_main_frame(view);
  WebCore::FrameView* frameView = frame ? frame->view() : nullptr;
  WebCore::Document* document = webkit_web_view_get_dom_document(view);
  if (!frameView) return;
  // Lays c over the colour so far, weighted by its alpha: black with alpha 128 over white gives 1
  // * (1 - 128/255), about 0.498, in each channel. An opaque colour replaces what was there.
  auto over = [&](const WebCore::Color& c) {
    const double a = c.alpha() / 255.0;
    rgb[0] = rgb[0] * (1 - a) + c.red() / 255.0 * a;
    rgb[1] = rgb[1] * (1 - a) + c.green() / 255.0 * a;
    rgb[2] = rgb[2] * (1 - a) + c.blue() / 255.0 * a;
  };
  // White was only the answer for a view without a frame view. From here the mix starts at black,
  // the state of a new surface, so a transparent view keeps black under its canvas colour.
  rgb[0] = rgb[1] = rgb[2] = 0;
  if (!frameView->isTransparent())
    over(frameView->baseBackgroundColor().isValid() ? frameView->baseBackgroundColor()
                                                    : WebCore::Color(0xFFFFFFFF));
  const WebCore::RenderView* renderView = frameView->renderView();
  const WebCore::RenderObject* root = renderView ? renderView->firstChild() : nullptr;
  if (!root) return;
  WebCore::Color canvas(root->style().resolvedColor(WebCore::CSSPropertyBackgroundColor));
  // Runs only while the root's own background is invisible, and asks just the first child that has
  // a node and is not text.
  for (const WebCore::RenderObject* child = root->firstChild(); child && !canvas.isVisible();
       child = child->nextSibling())
    if (child->node() && !child->isText()) {
      canvas = WebCore::Color(child->style().resolvedColor(WebCore::CSSPropertyBackgroundColor));
      break;
    }
  const WebCore::PaintColorScope colours(document ? document->renderHelper() : nullptr);
  over(WebCore::paintBackgroundColorOf(canvas));
}

}  // namespace

void FolioLens::blankBelowPageEnd(cairo_surface_t* surface) {
  WebCore::DocumentHelperImpl* helper = documentHelper();
  // The listing stores the page end here when it had to stop short, and 0 otherwise. With 0, or
  // without a helper, the image stays as rendered.
  const int end = helper ? helper->shortPageEnd() : 0;
  if (end <= 0) return;
  const int width = cairo_image_surface_get_width(surface);
  const int height = cairo_image_surface_get_height(surface);
  // The page's end in view pixels, as the element list places it: rows
  // below it in horizontal text, columns left of it in vertical text.
  const int edge = end - m_currentPixelPosition;
  cairo_rectangle_int_t area{0, 0, width, height};
  if (isHorizontal()) {
    // With the page at pixel 1000, its end at 1500 and m_y 20, edge is 500 and blanking starts at
    // row 520; a surface 800 high loses its last 280 rows. The clamp keeps the area inside the
    // surface.
    area.y = std::clamp(m_y + edge, 0, height);
    area.height = height - area.y;
  } else {
    // Vertical text runs from right to left, so the surplus is at the left: with a logical bottom
    // of 600 and an edge of 450, the leftmost 150 columns are blanked.
    area.width = std::clamp(logicalScreenBottom() - edge, 0, width);
  }
  if (area.width <= 0 || area.height <= 0) return;
  double rgb[3];
  canvasColour(WEBKIT_WEB_VIEW(m_webView), rgb);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, rgb[0], rgb[1], rgb[2]);
  cairo_rectangle(cr, area.x, area.y, area.width, area.height);
  cairo_fill(cr);
  cairo_destroy(cr);
  foliolens_message(MSG_DEBUG, __func__, "The page ends at %d: blank from %d,%d (%dx%d)", end,
                    area.x, area.y, area.width, area.height);
}

int FolioLens::finishElementForPage(IPageElementWriter*) {
  http_request_info& r = m_pendingRequest;
  // A request already answered is left alone, unless the answer came from the cache; then the
  // parts are still produced.
  if (r.replied && !r.cache.servedFromCache) return 0;
  g_free(r.element);
  r.element = nullptr;
  r.elementLength = 0;
  if (!r.skipRendering) {
    r.element = static_cast<char*>(g_malloc(m_elementContent.size() + 1));
    std::memcpy(r.element, m_elementContent.c_str(), m_elementContent.size() + 1);
    r.elementLength = static_cast<int>(m_elementContent.size());
    // Recorded only when a list is really handed over. A skipped request is marked ready with a
    // null element and length 0, and leaves the last sent range standing.
    m_sentRangeStart = m_pageRangeStart;
    m_sentRangeEnd = m_pageRangeEnd;
  }
  foliolens_message(MSG_DEBUG, __func__, "HTTP REQUEST: ELEMENT OBTAINED");
  r.elementReady = 1;
  complete(r);
  return 0;
}

void FolioLens::prepareResponseOnError(int code) {
  http_request_info& r = m_pendingRequest;
  g_free(r.errorText);
  // Code 3 gives "ErrorCode: 3" with length 12, the terminator not counted. Once errorSet is 1,
  // finishImageForPage returns at once and the settle timeout no longer asks for elements.
  r.errorText = g_strdup_printf("ErrorCode: %d", code);
  r.errorLength = static_cast<int>(std::strlen(r.errorText));
  r.errorSet = 1;
  complete(r);
}

int FolioLens::finishImageForPage(GtkWidget* view) {
  http_request_info& r = m_pendingRequest;
  // Several draws can each queue a settle timeout for one request, so this may be reached
  // repeatedly. The image is made once, and not at all after an error.
  if ((r.replied && !r.cache.servedFromCache) || r.errorSet || r.imageReady || r.image) return 0;
  if (r.skipRendering) {
    foliolens_message(MSG_DEBUG, __func__, "##### Rendering Skipped as requested #####");
    r.imageReady = 1;
    complete(r);
    return 0;
  }
  const int width = view->allocation.width, height = view->allocation.height;
  foliolens_message(MSG_DEBUG, __func__, "Widget Size: %d x %d", width, height);
  double start = now();
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  uint8_t* bmp = nullptr;
  int length = 0;
  // If the surface or the conversion fails, bmp stays null and length 0. The image part is still
  // marked ready and reported below, so the request does not wait for it.
  if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
    folioSetRenderHint(surface, kFolioHintRenderQuality, kFolioRenderFull);
    webkit_web_view_render_to_cairo_surface_full(WEBKIT_WEB_VIEW(view), surface);
    // The blanking must follow the rendering, which would paint over it, and precede the flush.
    // The flush completes pending cairo drawing before the pixels are read directly.
    blankBelowPageEnd(surface);
    cairo_surface_flush(surface);
    r.profile.tCairoRender += now() - start;
    foliolens_message(MSG_DEBUG, __func__, "SURFACE: %p -> %dx%d (stride: %d)",
                      static_cast<void*>(surface), width, height,
                      cairo_image_surface_get_stride(surface));
    start = now();
    if (r.useColor) {
      colourBmp(surface, width, height, &bmp, &length);
    } else if (folioLensImageUtility_raw32bitToBMPGray(
                   cairo_image_surface_get_data(surface), width, height,
                   cairo_image_surface_get_stride(surface), &bmp, &length)) {
      // Rows of an 8-bit BMP are padded to a multiple of 4 bytes: a width of 601 gives a stride of
      // 604.
      const int stride = (width + 3) & ~3;
      const bool darker = shouldMakeTextDarker();
      if (darker)
        folioLensImageUtility_EinkMapping(bmp + kGreyBmpPixelOffset, stride * height,
                                          GRAYSCALE_LUT_DARKER);
      // Needs the element list in r.element, so the element part has to be made before the image.
      // The packing to 4 bits comes last, because the mapping above addresses one byte per pixel.
      dither4BitOnImages(bmp, length, width, height, r.element, r.elementLength, !darker);
      if (r.fourBitImage) length = folioLensImageUtility_BMPInPlace8BitTo4Bit(bmp, length);
    }
    r.profile.tImageProcess += now() - start;
  }
  cairo_surface_destroy(surface);
  foliolens_message(MSG_DEBUG, __func__, "HTTP REQUEST: IMAGE OBTAINED");
  r.image = bmp;
  r.imageLength = length;
  r.imageReady = 1;
  complete(r);
  return 0;
}

gboolean FolioLens::handleLastExposeEvent(gpointer data) {
  int* cell = static_cast<int*>(data);
  FolioLens* reader = s_folioLens;
  if (!reader) return FALSE;
  // Goes ahead when no GTK events are pending, or on a later try (the cell is 1) even if some are,
  // so steady traffic cannot hold the image back for good. Pagination must be armed in either
  // case; until then the timeout is queued again.
  if ((!gtk_events_pending() || *cell) && reader->m_paginationArmed) {
    http_request_info& r = reader->m_pendingRequest;
    if (!r.errorSet && !r.elementReady) {
      foliolens_message(MSG_DEBUG, __func__,
                        "\n\t\t!!! Trigger a valid page elements since nothing changed !!!\n");
      // No layout signal has produced the elements, for instance because nothing changed, so the
      // signal's work is started by hand before the image is made.
      reader->handlePaginationReady();
    }
    reader->finishImageForPage(reader->m_webView);
  } else {
    *cell = 1;
    // GLib takes the priority first and the delay second: low priority 300, 10 milliseconds.
    // Returning FALSE ends the current timeout, so this new one is the only repeat.
    g_timeout_add_full(300, 10, handleLastExposeEvent, cell, nullptr);
  }
  return FALSE;
}

gboolean FolioLens::onDraw(GtkWidget* widget) {
  foliolens_message(MSG_DEBUG, __func__, "Widget Size: %d x %d", widget->allocation.width,
                    widget->allocation.height);
  // Draws are ignored until the widget has the height the reader laid out for; only the height is
  // compared.
  if (widget->allocation.height != m_h || onBackground) return TRUE;
  WebKitWebView* view = WEBKIT_WEB_VIEW(widget);
  WebKitDOMDocument* document = webkit_web_view_get_dom_document(view);
  if (document && webkit_dom_document_get_data(view, document, "DISCARD_THIS_DOM")) {
    foliolens_message(MSG_DEBUG, __func__, "\n SKIP THIS DUE TO DOM IS OLD ONE\n");
    // The view still shows the outgoing document. Another draw is queued so that the check runs
    // again once the new one is in place.
    gtk_widget_queue_draw(widget);
    return TRUE;
  }
  updateHelper();
  // This draw only serves to insert the fragment. No settle timeout is queued, so no page image is
  // made from it.
  if (m_pendingFragment.get()) {
    insertFirstFragmentOnDraw(widget);
    return TRUE;
  }
  s_noExposeInBetween = 0;
  m_bookShown = true;
  // Priority 190 with no delay: it runs after GTK's redraws (120) but before default idle work
  // (200).
  g_timeout_add_full(190, 0, handleLastExposeEvent, &s_noExposeInBetween, nullptr);
  return TRUE;
}

const char* FolioLens::getRenderSettingStr() {
  // The text lives in a member buffer: the next call overwrites it, and anything beyond 127
  // characters is cut off. The fs field carries the zoom level, not a pixel size.
  g_snprintf(m_renderSettingStr, sizeof m_renderSettingStr,
             "p=%d;w=%d;h=%d;ml=%d;mr=%d;fs=%.5f;ff=%s;lh=%d", getCurrentPosition(), m_w, m_h,
             m_marginLeft, m_marginRight, m_zoomLevel, m_fontFamily, m_lineSpacing);
  return m_renderSettingStr;
}
