#include "Vistrel/PixelRows.h"

#include <algorithm>
#include <cstring>

void copyNativeRowToRGBX(const unsigned char* src, unsigned char* dst, int count) {
  for (int i = 0; i < count; ++i) {
    uint32_t word;
    std::memcpy(&word, src + 4 * static_cast<size_t>(i), 4);
    unsigned char* out = dst + 4 * static_cast<size_t>(i);
    out[0] = static_cast<unsigned char>(word >> 16);
    out[1] = static_cast<unsigned char>(word >> 8);
    out[2] = static_cast<unsigned char>(word);
    out[3] = 0;
  }
}

ClippedSpan clipSpan(long long from, long long count, long long limit) {
  if (count <= 0 || limit <= 0) return {0, 0};
  const long long begin = std::max(from, 0LL);
  const long long end = std::min(from + count, limit);
  if (end <= begin) return {0, 0};
  return {static_cast<int>(begin), static_cast<int>(end - begin)};
}
