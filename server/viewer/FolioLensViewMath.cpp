#include "server/viewer/FolioLensViewMath.h"

#include <locale.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace folioview {

int dpiPixels(double dpi, double fraction) {
  return static_cast<int>(fraction * dpi);
}

bool isDoubleTap(int64_t msSincePrevious, int dx, int dy, double dpi) {
  return msSincePrevious >= 0 && msSincePrevious <= 249 &&
         std::abs(dx) + std::abs(dy) < dpiPixels(dpi, 0.4);
}

PinchStart pinchStart(int w, int h, int x, int y, int pressX, int pressY) {
  PinchStart start;
  start.step = static_cast<int>(std::sqrt(double(w) * w + double(h) * h)) / 25;
  const double a = 2.0 * std::abs(x - pressX) + start.step;
  const double b = 2.0 * std::abs(y - pressY) + start.step;
  start.distance = static_cast<int>(std::sqrt(a * a + b * b));
  return start;
}

bool pinchStep(int button, int step, int& distance, double& pending, double& total) {
  if (distance <= 0) return false;
  if (button == 8) {
    const double ratio = double(distance + step) / distance;
    pending *= ratio, total *= ratio;
    distance += step;
    return true;
  }
  if (button == 7 && step < distance) {
    const double ratio = double(distance - step) / distance;
    pending *= ratio, total *= ratio;
    distance -= step;
    return true;
  }
  return false;
}

void swipeAxisRule(int& dx, int& dy) {
  if (dy == 0) return;
  const double slope = std::fabs(double(dx)) / std::fabs(double(dy));
  if (slope > 2)
    dy = 0;
  else if (slope < 0.5)
    dx = 0;
}

void scalePanDelta(int& dx, int& dy, int windowWidth, int windowHeight) {
  dx = static_cast<int>(dx * 1.5);
  dy = static_cast<int>(dy * 1.5);
  const int limitX = static_cast<int>(0.7 * windowWidth);
  const int limitY = static_cast<int>(0.7 * windowHeight);
  dx = dx > limitX ? limitX : dx < -limitX ? -limitX : dx;
  dy = dy > limitY ? limitY : dy < -limitY ? -limitY : dy;
}

namespace {

// printf under the POSIX numeric locale of this thread only, so the
// process's locale is never changed under another thread.
std::string formatPosix(const char* format, double value) {
  locale_t posix = newlocale(LC_NUMERIC_MASK, "POSIX", static_cast<locale_t>(0));
  locale_t previous = posix ? uselocale(posix) : static_cast<locale_t>(0);
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, format, value);
  if (posix) {
    uselocale(previous);
    freelocale(posix);
  }
  return buffer;
}

}  // namespace

std::string formatRatio(double ratio) {
  return formatPosix("%.1f", ratio);
}

std::string formatFitCall(double minZoom) {
  return formatPosix("fitLoadedContent(%.6f);", minZoom);
}

PackedPair unpackPair(int64_t value) {
  const uint32_t bits = static_cast<uint32_t>(value);
  return {static_cast<int16_t>(bits >> 16), static_cast<int16_t>(bits & 0xFFFF)};
}

cairo_rectangle_int_t unpackCloseRect(int64_t value) {
  const uint32_t bits = static_cast<uint32_t>(value);
  const int side = static_cast<int>(bits & 0xFF);
  return {static_cast<int>(bits >> 20), static_cast<int>((bits >> 8) & 0xFFF), side, side};
}

std::optional<std::vector<cairo_rectangle_int_t>> changedRectsAfterPan(
    int width, int height, std::optional<int64_t> pan, std::optional<int64_t> clientSize,
    std::optional<int64_t> closeRect) {
  if (!pan || !clientSize || !closeRect || width <= 0 || height <= 0) return std::nullopt;
  const PackedPair shift = unpackPair(*pan);
  const PackedPair client = unpackPair(*clientSize);
  const cairo_rectangle_int_t close = unpackCloseRect(*closeRect);
  const cairo_rectangle_int_t whole = {0, 0, width, height};
  const cairo_rectangle_int_t clientRect = {0, 0, client.high, client.low};

  cairo_region_t* kept = cairo_region_create_rectangle(&clientRect);
  cairo_region_subtract_rectangle(kept, &close);
  cairo_region_translate(kept, shift.high, shift.low);
  cairo_region_t* changed = cairo_region_create_rectangle(&whole);
  cairo_region_subtract(changed, kept);
  cairo_region_union_rectangle(changed, &close);
  if (height - client.low > 0) {
    const cairo_rectangle_int_t bottom = {0, client.low, width, height - client.low};
    cairo_region_union_rectangle(changed, &bottom);
  }
  if (width - client.high > 0) {
    const cairo_rectangle_int_t right = {client.high, 0, width - client.high, height};
    cairo_region_union_rectangle(changed, &right);
  }
  cairo_region_intersect_rectangle(changed, &whole);

  std::vector<cairo_rectangle_int_t> rects;
  int64_t area = 0;
  const bool ok = cairo_region_status(changed) == CAIRO_STATUS_SUCCESS &&
                  cairo_region_status(kept) == CAIRO_STATUS_SUCCESS;
  for (int i = 0, n = ok ? cairo_region_num_rectangles(changed) : 0; i < n; ++i) {
    cairo_rectangle_int_t r;
    cairo_region_get_rectangle(changed, i, &r);
    rects.push_back(r);
    area += int64_t(r.width) * r.height;
  }
  cairo_region_destroy(changed);
  cairo_region_destroy(kept);
  if (!ok || area * 4 > int64_t(width) * height * 3) return std::nullopt;
  return rects;
}

bool shiftGreyPicture(uint8_t* pixels, int width, int height, int clientWidth, int clientHeight,
                      int dx, int dy) {
  if (!pixels || width <= 0 || height <= 0 || clientWidth <= 0 || clientHeight <= 0 ||
      clientWidth > width || clientHeight > height)
    return false;
  // A move as large as the area keeps nothing: there is no row to copy.
  if (std::abs(dx) >= clientWidth || std::abs(dy) >= clientHeight) return false;
  const int span = clientWidth - std::abs(dx);
  const int srcX = dx < 0 ? -dx : 0;
  const int dstX = dx > 0 ? dx : 0;
  const int rows = clientHeight - std::abs(dy);
  // Moving down copies from the bottom up, moving up (or sideways) from the
  // top down, so that no row is overwritten before it has moved.
  for (int i = 0; i < rows; ++i) {
    const int dstRow = dy > 0 ? clientHeight - 1 - i : i;
    const int srcRow = dstRow - dy;
    std::memmove(pixels + size_t(dstRow) * width + dstX, pixels + size_t(srcRow) * width + srcX,
                 span);
  }
  return true;
}

DrawModeDecision decideDrawMode(DrawModeMemory& memory, bool smartFlash, bool flashRequested,
                                bool contentChanged, bool gestureActive) {
  DrawModeDecision decision;
  const bool wasDu = memory.duMode;
  bool du = wasDu;
  if (smartFlash) {
    if (memory.lastWasDu || contentChanged) du = !flashRequested;
    decision.forceFullRender = wasDu && !du;
    decision.drawMode = du ? kDuDrawMode : 0;
    decision.wasFlashRequest = flashRequested;
    memory.drawModeChanged = du != wasDu;
    memory.lastWasDu = du;
  } else {
    du = gestureActive;
    memory.drawModeChanged = du != wasDu;
    if (memory.drawModeChanged) {
      decision.drawMode = du ? kDuDrawMode : 0;
      decision.sensitiveMode = kSensitiveDefault;
      decision.forceFullRender = wasDu && !du;
    } else {
      decision.sensitiveMode = du || !contentChanged ? kSensitiveDefault : kSensitiveFlashNext;
    }
    memory.lastWasDu = du;
  }
  memory.duMode = du;
  decision.duMode = du;
  return decision;
}

CountdownTick countdownTick(int& count, int width, int height, double dpi) {
  CountdownTick tick;
  --count;
  if (count < 1) {
    tick.flash = true;
    return tick;
  }
  if (count > 4) return tick;
  const int c = dpiPixels(dpi, 0.1);
  const int h = dpiPixels(dpi, 0.5);
  const int nearX = width - (c + 1) - h, farX = width - h;
  const int nearY = height - (c + 1) - h, farY = height - h;
  switch ((count - 1) % 4) {
    case 3:
      tick.box = cairo_rectangle_int_t{nearX, nearY, c, c};
      break;
    case 2:
      tick.box = cairo_rectangle_int_t{nearX, farY, c, c};
      break;
    case 1:
      tick.box = cairo_rectangle_int_t{farX, farY, c, c};
      break;
    default:
      tick.box = cairo_rectangle_int_t{farX, nearY, c, c};
      break;
  }
  return tick;
}

}  // namespace folioview
