#include "ZTM/Foundation/RectangleUtils.h"

#include <algorithm>
#include <cstdint>

namespace ZTM {
namespace Foundation {

namespace {

// Distance along one axis from p to the span [start, start + size].
int64_t axisDistance(int start, int size, int p) {
  if (start > p) return int64_t{start} - p;
  return std::max<int64_t>(0, int64_t{p} - start - size);
}

bool inside(int64_t x, int64_t y, const Rectangle& r) {
  return r.x <= x && x <= int64_t{r.x} + r.width && r.y <= y && y <= int64_t{r.y} + r.height;
}

int clampToInt(int64_t value) {
  return static_cast<int>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

}  // namespace

unsigned int RectangleUtils::getDistance(const Rectangle& r, int px, int py) {
  const uint64_t dx = static_cast<uint64_t>(axisDistance(r.x, r.width, px));
  const uint64_t dy = static_cast<uint64_t>(axisDistance(r.y, r.height, py));
  // Each axis is below 2^33, so the squares and their sum fit in 64 bits.
  const uint64_t d = dx * dx + dy * dy;
  return d > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<unsigned int>(d);
}

unsigned int RectangleUtils::getDistance(const IArray<Rectangle>& rs, int px, int py) {
  unsigned int best = 0xFFFFFFFFu;
  for (unsigned long i = 0; i < rs.getCount(); ++i)
    best = std::min(best, getDistance(rs.getItem(i), px, py));
  return best;
}

bool RectangleUtils::contains(const Rectangle& r, int px, int py) {
  return inside(px, py, r);
}

int RectangleUtils::area(const Rectangle& r) {
  return clampToInt(int64_t{r.width} * r.height);
}

bool RectangleUtils::intersect(Rectangle& a, const Rectangle& b) {
  const int64_t left = std::max(a.x, b.x);
  const int64_t top = std::max(a.y, b.y);
  const int64_t w = std::min(int64_t{a.x} + a.width, int64_t{b.x} + b.width) - left;
  const int64_t h = std::min(int64_t{a.y} + a.height, int64_t{b.y} + b.height) - top;
  if (w <= 0 || h <= 0) return false;
  a = Rectangle(static_cast<int>(left), static_cast<int>(top), clampToInt(w), clampToInt(h));
  return true;
}

void RectangleUtils::merge(Rectangle& a, const Rectangle& b) {
  const int64_t left = std::min(a.x, b.x);
  const int64_t top = std::min(a.y, b.y);
  const int64_t right = std::max(int64_t{a.x} + a.width, int64_t{b.x} + b.width);
  const int64_t bottom = std::max(int64_t{a.y} + a.height, int64_t{b.y} + b.height);
  a = Rectangle(static_cast<int>(left), static_cast<int>(top), clampToInt(right - left),
                clampToInt(bottom - top));
}

bool RectangleUtils::contains(const Rectangle& outer, const Rectangle& inner) {
  if (inner.isEmpty()) return true;
  if (outer.isEmpty()) return false;
  return inside(inner.x, inner.y, outer) &&
         inside(int64_t{inner.x} + inner.width - 1, int64_t{inner.y} + inner.height - 1, outer);
}

}  // namespace Foundation
}  // namespace ZTM
