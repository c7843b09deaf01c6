#include "server/fixed/FixedPanelGeometry.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "server/messages/FolioLensMessage.h"

namespace {

bool panelIs(const char* name, const char* a, const char* b) {
  return name && (std::strcmp(name, a) == 0 || std::strcmp(name, b) == 0);
}

// Share of the view that must be repainted above which the whole view is.
constexpr long long kRepaintAllPercent = 75;

}  // namespace

bool isLeftPanel(const char* name) {
  return panelIs(name, "tl", "bl");
}

bool isRightPanel(const char* name) {
  return panelIs(name, "tr", "br");
}

std::string fixedVirtualPanelName(const char* name, bool spreadShown, bool onLeftPage,
                                  bool landscape, const char* lock) {
  const std::string given = name ? name : "";
  const bool top = panelIs(name, "tl", "tr");
  if (spreadShown) {
    if (onLeftPage) return top ? "tl" : "bl";
    return top ? "tr" : "br";
  }
  if (landscape && std::strcmp(lock ? lock : "", "landscape") != 0) {
    if (top) return "top";
    if (panelIs(name, "bl", "br")) return "bottom";
  }
  return given;
}

std::vector<cairo_rectangle_int_t> fixedPostPanRects(int width, int height, int dx, int dy, int cw,
                                                     int ch) {
  std::vector<cairo_rectangle_int_t> rects;
  if (width <= 0 || height <= 0) return rects;
  // A move past the client area keeps nothing of the old content.
  if (std::abs(static_cast<long long>(dx)) > cw || std::abs(static_cast<long long>(dy)) > ch)
    return rects;
  const cairo_rectangle_int_t view = {0, 0, width, height};
  cairo_region_t* region = cairo_region_create_rectangle(&view);
  if (cairo_region_status(region) != CAIRO_STATUS_SUCCESS) {
    cairo_region_destroy(region);
    return rects;
  }
  const cairo_rectangle_int_t moved = {dx, dy, cw, ch};
  cairo_region_subtract_rectangle(region, &moved);
  // The width difference sets the bottom band's height, the height
  // difference the right band's width.
  const int gw = width - cw, gh = height - ch;
  if (gw > 0) {
    const cairo_rectangle_int_t band = {0, height - gw, width, gw};
    cairo_region_union_rectangle(region, &band);
  }
  if (gh > 0) {
    const cairo_rectangle_int_t band = {width - gh, 0, gh, height};
    cairo_region_union_rectangle(region, &band);
  }
  // Bands taller or wider than the view stay inside it.
  cairo_region_intersect_rectangle(region, &view);
  long long area = 0;
  const int count = cairo_region_num_rectangles(region);
  for (int i = 0; i < count; ++i) {
    cairo_rectangle_int_t r;
    cairo_region_get_rectangle(region, i, &r);
    foliolens_message(MSG_DEBUG, "preparePostPanImage", "[Rect %d]: %d,%d %dx%d", i, r.x, r.y,
                      r.width, r.height);
    area += static_cast<long long>(r.width) * r.height;
    rects.push_back(r);
  }
  cairo_region_destroy(region);
  if (area * 100 / (static_cast<long long>(width) * height) > kRepaintAllPercent) rects.clear();
  return rects;
}

void fixedMoveKeptPixels(uint8_t* pixels, int stride, int rows, int cw, int ch, int dx, int dy) {
  if (!pixels || stride <= 0 || rows <= 0) return;
  cw = std::min(cw, stride);
  ch = std::min(ch, rows);
  const long long span = static_cast<long long>(cw) - std::abs(static_cast<long long>(dx));
  const long long count = static_cast<long long>(ch) - std::abs(static_cast<long long>(dy));
  if (span <= 0 || count <= 0) return;
  const int fromX = std::max(0, -dx), toX = std::max(0, dx);
  const int fromY = std::max(0, -dy), toY = std::max(0, dy);
  auto copyRow = [&](long long i) {
    std::memmove(pixels + (toY + i) * stride + toX, pixels + (fromY + i) * stride + fromX,
                 static_cast<size_t>(span));
  };
  // The areas overlap: rows go top down when content moves up, else
  // bottom up, so that no row is read after it was overwritten.
  if (dy < 0) {
    for (long long i = 0; i < count; ++i) copyRow(i);
  } else {
    for (long long i = count - 1; i >= 0; --i) copyRow(i);
  }
}
