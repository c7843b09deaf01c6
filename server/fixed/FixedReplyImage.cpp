/*
 * Dithers the pixel rows found at the end of a BMP buffer, and keeps cached copies of reply
 * buffers through replaceBuffer, which reuses the old allocation while the length stays the same.
 */
#include "server/fixed/FixedReplyImage.h"

#include <glib.h>

#include <algorithm>
#include <cstdint>

#include "server/imaging/BlockCopy.h"
#include "server/imaging/OrderedDither.h"
#include "server/imaging/Sharpen.h"
#include "server/settings/FolioLensSettings.h"

void dither8bitbmpInPlace(uint8_t* bmp, int length, int width, int height, int mode, int x, int y,
                          int w, int h, bool bottomBand, bool rightBand, bool sharpen) {
  if ((mode != 1 && mode != 4) || !bmp || width <= 0 || height <= 0 || length <= 0) return;
  // Rows are padded to 4 bytes: width 10 gives 12. The 64-bit type keeps width + 3 and the product
  // below from overflowing.
  const int64_t stride = (int64_t{width} + 3) / 4 * 4;
  if (stride * height > length || stride > INT32_MAX) return;
  // Bytes beyond the pixel rows are taken to lie in front of them: 12 * 5 = 60 pixel bytes in a
  // 100-byte buffer start at offset 40.
  uint8_t* pixels = bmp + (length - stride * height);
  cairo_rectangle_int_t rect;
  rect.x = std::clamp(x, 0, width - 1);
  rect.y = std::clamp(y, 0, height - 1);
  // A positive size is cut at the image edge (x 90, w 30, width 100 gives 10); zero or less passes
  // through unchanged.
  rect.width = w > 0 ? std::min(w, width - rect.x) : w;
  rect.height = h > 0 ? std::min(h, height - rect.y) : h;
  const int32_t rowLength = static_cast<int32_t>(stride);
  const Tavo8Config& config = globalTavo8Config();
  if (mode == 1) {
    folioLensImageUtility_ditherBayerEx(pixels, rowLength, height, rect, bottomBand, rightBand);
    return;
  }
  // Sharpening needs the full grey range, so it runs before dithering reduces the levels.
  if (sharpen)
    folioLensImageUtility_SharpenOptimized(pixels, width, height, rowLength,
                                           static_cast<int32_t>(config.sharpenRadius),
                                           static_cast<float>(config.sharpenStrength), 4);
  if (config.darker)
    folioLensImageUtility_ditherBayer4bitWithEinkMappingEx(
        pixels, rowLength, height, GRAYSCALE_LUT_DARKER, rect, bottomBand, rightBand);
  else if (config.dither)
    folioLensImageUtility_ditherBayer4bitEx(pixels, rowLength, height, rect);
}

namespace {

void* replaceBuffer(const void* source, int sourceLength, void* target, int& targetLength) {
  const int length = source && sourceLength > 0 ? sourceLength : 0;
  if (length != targetLength || !target) {
    // The old target goes before the copy, so source must not point into it when the lengths
    // differ.
    g_free(target);
    target = length ? g_malloc(static_cast<size_t>(length)) : nullptr;
    targetLength = length;
  }
  if (length) memcpyPrefetch(target, source, static_cast<size_t>(length));
  return target;
}

}  // namespace

void updateCacheBuffer(const void* source, int sourceLength, uint8_t*& target, int& targetLength) {
  target = static_cast<uint8_t*>(replaceBuffer(source, sourceLength, target, targetLength));
}

void updateCacheBuffer(const void* source, int sourceLength, char*& target, int& targetLength) {
  target = static_cast<char*>(replaceBuffer(source, sourceLength, target, targetLength));
}
