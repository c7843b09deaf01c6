// Paints a laid-out frame view into a PNG (web-render's and the viewer's
// render subcommands).
#include <cairo.h>

#include <cstdio>
#include <memory>
#include <string>

#include "BookFolder.h"
#include "platform/webengine/FrameView.h"
#include "platform/webengine/GraphicsContext.h"

// Returns 0, or 1 after a message that names the subcommand; w and h are both the bitmap's size
// and the painted rectangle, which starts at the view's origin.
int f_write_view_png(const char* command, WebCore::FrameView& view, int w, int h,
                     const std::string& out) {
  std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface(
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h), cairo_surface_destroy);
  // Declared after the surface, so it is destroyed first. A context made on a failed surface
  // carries that error, so one status check covers both.
  std::unique_ptr<cairo_t, decltype(&cairo_destroy)> cr(cairo_create(surface.get()), cairo_destroy);
  if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS) {
    std::fprintf(stderr, "bookview %s: cannot make a %d x %d bitmap\n", command, w, h);
    return 1;
  }
  {
    WebCore::GraphicsContext context(cr.get());
    view.paint(&context, {0, 0, w, h});
  }
  // Completes pending drawing before the pixels are read.
  cairo_surface_flush(surface.get());
  if (cairo_surface_write_to_png(surface.get(), out.c_str()) != CAIRO_STATUS_SUCCESS) {
    std::fprintf(stderr, "bookview %s: %s: cannot write the PNG\n", command, out.c_str());
    return 1;
  }
  return 0;
}
