// The viewer's painting: the expose handler of the visible window, the
// smart-flash countdown and the focus handler.
//
// Each paint applies what the gestures left (a pan delta, swipe steps, a
// pinch ratio) through the page's script, renders the web view into a
// 32-bit surface (all of it, or after a pan only the strips that scrolled
// in, the rest of the cached grey picture being shifted), keeps the grey
// picture, and paints a dithered copy of it. DU mode (fast monochrome
// updates) runs while the content moves; a full-quality paint with a flash
// follows when the countdown runs out.
#include <gtk/gtk.h>  // before the imaging headers: their rectangle type defers to it

#include <cstring>

#include "server/imaging/ErrorDiffusion.h"
#include "server/imaging/OrderedDither.h"
#include "server/viewer/FolioLensViewInfo.h"

using namespace folioview;

namespace {

DrawModeMemory gDrawMode;
bool gContentChanged = false;
int gDrawSequence = 0;

#define PAINT_DEBUG(...)                        \
  do {                                          \
    if (folioViewDebug()) g_print(__VA_ARGS__); \
  } while (0)

void convertRect(VIEW_INFO& v, cairo_surface_t* surface, const cairo_rectangle_int_t& r) {
  cairo_surface_flush(surface);
  const uint8_t* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  const int x0 = r.x < 0 ? 0 : r.x, y0 = r.y < 0 ? 0 : r.y;
  const int x1 = r.x + r.width > v.greyWidth ? v.greyWidth : r.x + r.width;
  const int y1 = r.y + r.height > v.greyHeight ? v.greyHeight : r.y + r.height;
  for (int y = y0; y < y1 && x1 > x0; ++y)
    folioLensImageUtility_rgb2Grayscale(v.grey.get() + size_t(y) * v.greyWidth + x0,
                                        data + size_t(y) * stride + size_t(x0) * 4, x1 - x0, 4);
}

// Renders the web view into the cached grey picture; false when the
// picture could not be allocated.
bool render(VIEW_INFO& v, int width, int height, bool du) {
  if (size_t(v.greyWidth) * v.greyHeight != size_t(width) * height || !v.grey) {
    v.grey.reset(static_cast<uint8_t*>(g_try_malloc(size_t(width) * height)));
    v.haveChangedRects = false;
    if (!v.grey) {
      v.greyWidth = v.greyHeight = 0;
      g_print("\33[31m[%.3f] %28s(): Can't allocate memory\33[0m\n", folioViewElapsed(), "render");
      return false;
    }
  } else if (v.greyWidth != width) {
    v.haveChangedRects = false;
  }
  v.greyWidth = width, v.greyHeight = height;
  bool partial = v.haveChangedRects && shiftGreyPicture(v.grey.get(), width, height, v.clientWidth,
                                                        v.clientHeight, v.shiftX, v.shiftY);
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  const bool fullQuality = v.options.slowScale || !du;
  folioSetRenderHint(surface, kFolioHintRenderQuality,
                     fullQuality ? kFolioRenderFull : kFolioRenderFast);
  if (partial) {
    webkit_web_view_render_to_cairo_surface_rects(v.webView, surface, v.changedRects.data(),
                                                  int(v.changedRects.size()));
    for (const cairo_rectangle_int_t& r : v.changedRects) convertRect(v, surface, r);
  } else {
    webkit_web_view_render_to_cairo_surface_full(v.webView, surface);
    convertRect(v, surface, {0, 0, width, height});
  }
  cairo_surface_destroy(surface);
  v.haveChangedRects = false;
  v.changedRects.clear();
  return true;
}

void paintGrey(VIEW_INFO& v, GtkWidget* widget, bool du) {
  const size_t bytes = size_t(v.greyWidth) * v.greyHeight;
  FolioGreyBuffer copy(static_cast<uint8_t*>(g_try_malloc(bytes)));
  const uint8_t* shown = v.grey.get();
  if (copy) {
    std::memcpy(copy.get(), v.grey.get(), bytes);
    if (!du)
      folioLensImageUtility_ditherSierraLite4bitWithEinkMapping(
          copy.get(), v.greyWidth, v.greyHeight, GRAYSCALE_LUT_CONTRAST);
    else if (v.options.fastDither)
      folioLensImageUtility_ditherBayerWithEinkMapping(copy.get(), v.greyWidth, v.greyHeight,
                                                       GRAYSCALE_LUT_CONTRAST);
    else
      folioLensImageUtility_ditherSierraLiteWithEinkMapping(copy.get(), v.greyWidth, v.greyHeight,
                                                            GRAYSCALE_LUT_CONTRAST);
    shown = copy.get();
  }
  gdk_draw_gray_image(widget->window, widget->style->fg_gc[GTK_STATE_NORMAL], 0, 0, v.greyWidth,
                      v.greyHeight, GDK_RGB_DITHER_NONE, const_cast<uint8_t*>(shown), v.greyWidth);
  v.lastPaintTime = folioViewNowMs();
}

// Step 3: the pan delta through panView, with the rectangles it leaves to
// render and the swipe's next step.
void applyPan(VIEW_INFO& v, int width, int height) {
  if (v.panDeltaX == 0 && v.panDeltaY == 0) {
    v.swipe = false;
    return;
  }
  int dx = v.panDeltaX, dy = v.panDeltaY;
  if (v.swipe) swipeAxisRule(dx, dy);
  const int usedX = dx, usedY = dy;
  scalePanDelta(dx, dy, width, height);
  gchar* call = g_strdup_printf("panView(%d, %d);", dx, dy);
  const std::optional<int64_t> moved = folioViewRunIntScript(call);
  g_free(call);
  if (moved && *moved != 0) {
    gContentChanged = true;
    if (!v.options.safeDraw) {
      const auto client = folioViewRunIntScript("getScrollClientSize();");
      const auto rects = changedRectsAfterPan(width, height, moved, client,
                                              folioViewRunIntScript("getCloseButtonRect();"));
      v.haveChangedRects = rects.has_value();
      if (rects) {
        v.changedRects = *rects;
        const PackedPair shift = unpackPair(*moved), size = unpackPair(*client);
        v.shiftX = shift.high, v.shiftY = shift.low;
        v.clientWidth = size.high, v.clientHeight = size.low;
      }
    }
  }
  if (gContentChanged && v.options.smartFlash && v.swipe && v.swipeSteps > 0) {
    v.panDeltaX = usedX / 3;
    v.panDeltaY = usedY / 3;
    --v.swipeSteps;
    folioViewRedraw();
  } else {
    v.swipe = false;
    v.panDeltaX = v.panDeltaY = 0;
  }
}

void applyPinch(VIEW_INFO& v) {
  const std::string ratio = formatRatio(v.pendingZoom);
  if (ratio != "1.0") {
    gchar* call = g_strdup_printf("zoomViewAt(%d, %d, %s);", v.pinchX, v.pinchY, ratio.c_str());
    webkit_web_view_execute_script(v.webView, call);
    g_free(call);
    gContentChanged = true;
    v.pendingZoom = 1.0;
  }
  v.zoomChanged = false;
}

gboolean countdownFired(gpointer) {
  VIEW_INFO& v = folioViewInfo();
  if (v.fingersDown > 0) return G_SOURCE_CONTINUE;
  const CountdownTick tick = countdownTick(v.countdown, v.greyWidth ? v.greyWidth : v.screenWidth,
                                           v.greyHeight ? v.greyHeight : v.screenHeight, v.dpi);
  if (tick.flash) {
    v.flashRequested = true;
    v.countdownTimer = 0;
    folioViewRedraw();
    return G_SOURCE_REMOVE;
  }
  if (tick.box && v.mainWindow) {
    gtk_widget_queue_draw_area(v.mainWindow, tick.box->x, tick.box->y, tick.box->width,
                               tick.box->height);
    v.countdownBoxPending = true;
  }
  return G_SOURCE_CONTINUE;
}

// Step 2: a pending countdown square is filled and ends the paint.
bool paintCountdownBox(VIEW_INFO& v, GtkWidget* widget, const GdkRectangle& area) {
  if (!v.options.smartFlash) return false;
  const int c = dpiPixels(v.dpi, 0.1);
  if (v.countdownBoxPending && !v.flashRequested && area.width == c && area.height == c) {
    gdk_draw_rectangle(widget->window, widget->style->fg_gc[GTK_STATE_NORMAL], TRUE, area.x + 2,
                       area.y + 2, c - 4, c - 4);
    v.countdownBoxPending = false;
    return true;
  }
  v.countdownBoxPending = false;
  return false;
}

}  // namespace

DrawModeMemory& folioViewDrawModeMemory() {
  return gDrawMode;
}

void folioViewStopCountdown() {
  VIEW_INFO& v = folioViewInfo();
  if (v.countdownTimer) g_source_remove(v.countdownTimer);
  v.countdownTimer = 0;
}

gboolean folioViewExpose(GtkWidget* widget, GdkEventExpose* event, gpointer) {
  VIEW_INFO& v = folioViewInfo();
  if (!v.open || !widget->window) return FALSE;
  if (!v.pageLoaded || !v.webViewSizeReady) {
    PAINT_DEBUG("Page not loaded or webView size not ready. [pageLoaded:%d; webViewSizeReady:%d]\n",
                v.pageLoaded, v.webViewSizeReady);
    return FALSE;
  }
  const GtkAllocation& web = GTK_WIDGET(v.webView)->allocation;
  const GtkAllocation& win = widget->allocation;
  bool mayPaint = true;
  if (web.width != win.width || web.height != win.height) {
    PAINT_DEBUG("WebView/Window Size Mismatch %d:%d %d:%d\n", web.width, web.height, win.width,
                win.height);
    mayPaint = size_t(web.width) * web.height == size_t(win.width) * win.height;
  }
  if (paintCountdownBox(v, widget, event->area)) return TRUE;
  ++gDrawSequence;
  if (v.gestureMode == kGesturePan || v.swipe) applyPan(v, win.width, win.height);
  if (v.gestureMode == kGesturePinch || v.zoomChanged) applyPinch(v);

  const bool flashRequest = v.flashRequested;
  const DrawModeDecision mode = decideDrawMode(gDrawMode, v.options.smartFlash, v.flashRequested,
                                               gContentChanged, v.gestureMode != kGestureNone);
  if (mode.drawMode) tesselkit_set_draw_mode(v.wmName, *mode.drawMode);
  if (mode.sensitiveMode) {
    tesselkit_set_sensitive_mode(v.wmName, *mode.sensitiveMode, 1);
    PAINT_DEBUG("[%d] %s\n", gDrawSequence,
                *mode.sensitiveMode == kSensitiveDefault ? "SENSITIVE_DEFAULT_VALUE"
                                                         : "SENSITIVITY_FLASH_NEXT_UPDATE");
  }
  if (v.options.smartFlash) v.flashRequested = false;
  v.lastDrawWasDu = mode.duMode;

  const bool sizeChanged = v.greyWidth != web.width || v.greyHeight != web.height;
  bool painted = true;
  if (gContentChanged || mode.forceFullRender || !v.grey || sizeChanged) {
    if (mode.forceFullRender) v.haveChangedRects = false;
    painted = render(v, web.width, web.height, mode.duMode);
  }
  gContentChanged = false;
  if (painted && mayPaint) paintGrey(v, widget, mode.duMode);
  folioViewUpdateTitle();
  if (v.options.smartFlash) {
    folioViewStopCountdown();
    if (mode.duMode && !flashRequest) {
      v.countdown = kCountdownStart;
      v.countdownTimer = g_timeout_add(kCountdownTickMs, countdownFired, nullptr);
    }
  }
  return TRUE;
}

gboolean folioViewFocusOut(GtkWidget*, GdkEventFocus*, gpointer) {
  VIEW_INFO& v = folioViewInfo();
  if (v.open && v.options.smartFlash) {
    v.flashRequested = true;
    folioViewStopCountdown();
  }
  return FALSE;
}
