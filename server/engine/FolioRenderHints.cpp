#include "server/engine/FolioRenderHints.h"

#include "server/engine/FolioAutoCrop.h"

// Full quality is cairo's good filter: pictures scaled down are averaged
// over the pixels they cover, those scaled up sampled bilinearly, at a
// fraction of the best filter's cost on a page-sized picture.
cairo_filter_t folioRenderHintFilter(cairo_surface_t* surface) {
  return folioRenderHint(surface, kFolioHintRenderQuality) == kFolioRenderFast ? CAIRO_FILTER_FAST
                                                                               : CAIRO_FILTER_GOOD;
}

namespace {

// A copy of the picture's pixels, the source of the enlarged paint (the
// target is overwritten while it is read).
cairo_surface_t* copyCropSource(cairo_surface_t* surface, const FolioCropBox& box) {
  cairo_surface_t* copy = cairo_image_surface_create(CAIRO_FORMAT_RGB24, box.width, box.height);
  if (cairo_surface_status(copy) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(copy);
    return nullptr;
  }
  cairo_t* cr = cairo_create(copy);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_surface(cr, surface, -box.x, -box.y);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_flush(copy);
  return copy;
}

}  // namespace

bool folioApplyAutoCrop(cairo_surface_t* surface, int maxStretched) {
  if (!surface || cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS ||
      cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE)
    return false;
  const cairo_format_t format = cairo_image_surface_get_format(surface);
  if (format != CAIRO_FORMAT_RGB24 && format != CAIRO_FORMAT_ARGB32) return false;
  cairo_surface_flush(surface);
  const int width = cairo_image_surface_get_width(surface);
  const int height = cairo_image_surface_get_height(surface);
  uint32_t margin = 0;
  const FolioCropBox box =
      folioUniformMarginBox(cairo_image_surface_get_data(surface),
                            cairo_image_surface_get_stride(surface), width, height, &margin);
  const FolioCropFit fit = folioAutoCropFit(width, height, box, maxStretched);
  if (!fit.crop) return false;
  cairo_surface_t* source = copyCropSource(surface, box);
  if (!source) return false;
  cairo_t* cr = cairo_create(surface);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_rgb(cr, ((margin >> 16) & 0xFF) / 255.0, ((margin >> 8) & 0xFF) / 255.0,
                       (margin & 0xFF) / 255.0);
  cairo_paint(cr);
  cairo_rectangle(cr, fit.dest.x, fit.dest.y, fit.dest.width, fit.dest.height);
  cairo_clip(cr);
  cairo_translate(cr, fit.dest.x, fit.dest.y);
  cairo_scale(cr, static_cast<double>(fit.dest.width) / box.width,
              static_cast<double>(fit.dest.height) / box.height);
  cairo_set_source_surface(cr, source, 0, 0);
  cairo_pattern_t* pattern = cairo_get_source(cr);
  // Padding keeps the edge pixels from fading into nothing under the filter.
  cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
  cairo_pattern_set_filter(pattern, folioRenderHintFilter(surface));
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_destroy(source);
  cairo_surface_mark_dirty(surface);
  return true;
}
