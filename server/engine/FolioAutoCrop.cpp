#include "server/engine/FolioAutoCrop.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

FolioCropFit folioAutoCropFit(int viewWidth, int viewHeight, FolioCropBox picture,
                              int maxStretched) {
  FolioCropFit fit;
  if (viewWidth <= 0 || viewHeight <= 0 || picture.empty()) return fit;
  // Only the part of the box inside the view can be shown.
  const int left = std::max(0, picture.x), top = std::max(0, picture.y);
  const int right = std::min(viewWidth, picture.x + picture.width);
  const int bottom = std::min(viewHeight, picture.y + picture.height);
  if (right <= left || bottom <= top) return fit;
  const double width = right - left, height = bottom - top;
  const double limit = maxStretched > 100 ? maxStretched / 100.0 : 1.0;
  const double scale = std::min({viewWidth / width, viewHeight / height, limit});
  const int destWidth = std::min(viewWidth, static_cast<int>(std::lround(width * scale)));
  const int destHeight = std::min(viewHeight, static_cast<int>(std::lround(height * scale)));
  // A picture that would not grow by a whole pixel stays where it is.
  if (destWidth <= width && destHeight <= height) return fit;
  fit.crop = true;
  fit.scale = scale;
  fit.dest = {(viewWidth - destWidth) / 2, (viewHeight - destHeight) / 2, destWidth, destHeight};
  return fit;
}

namespace {

// Per channel, so that compression noise in a white margin still counts
// as margin.
constexpr int kMarginTolerance = 16;

uint32_t marginPixel(const uint8_t* pixels, int stride, int x, int y) {
  uint32_t value;
  std::memcpy(&value, pixels + static_cast<size_t>(y) * stride + static_cast<size_t>(x) * 4, 4);
  return value;
}

bool nearColour(uint32_t a, uint32_t b) {
  for (int shift = 0; shift < 24; shift += 8) {
    const int da = static_cast<int>((a >> shift) & 0xFF),
              db = static_cast<int>((b >> shift) & 0xFF);
    if (std::abs(da - db) > kMarginTolerance) return false;
  }
  return true;
}

bool uniformRow(const uint8_t* pixels, int stride, int y, int x0, int x1, uint32_t colour) {
  for (int x = x0; x < x1; ++x)
    if (!nearColour(marginPixel(pixels, stride, x, y), colour)) return false;
  return true;
}

bool uniformColumn(const uint8_t* pixels, int stride, int x, int y0, int y1, uint32_t colour) {
  for (int y = y0; y < y1; ++y)
    if (!nearColour(marginPixel(pixels, stride, x, y), colour)) return false;
  return true;
}

void trimMargins(const uint8_t* pixels, int stride, FolioCropBox& box, uint32_t colour) {
  int left = box.x, top = box.y, right = box.x + box.width, bottom = box.y + box.height;
  while (top < bottom && uniformRow(pixels, stride, top, left, right, colour)) ++top;
  while (bottom > top && uniformRow(pixels, stride, bottom - 1, left, right, colour)) --bottom;
  while (left < right && uniformColumn(pixels, stride, left, top, bottom, colour)) ++left;
  while (right > left && uniformColumn(pixels, stride, right - 1, top, bottom, colour)) --right;
  box = {left, top, right - left, bottom - top};
}

}  // namespace

FolioCropBox folioUniformMarginBox(const uint8_t* pixels, int stride, int width, int height,
                                   uint32_t* margin) {
  if (!pixels || width <= 0 || height <= 0 || stride < width * 4) return {};
  FolioCropBox box{0, 0, width, height};
  uint32_t colour = marginPixel(pixels, stride, 0, 0);
  if (margin) *margin = colour;
  trimMargins(pixels, stride, box, colour);
  return box;
}
