/*
 * Draws filled rectangles and raw pixel images through platform::graphics. blitRGBBuffer cuts an
 * unscaled image to the clip and hands it to the context form of stretchBlitRGBBuffer, which
 * repacks the pixels and draws them. The bitmap form wraps the bitmap's pixels in a surface, draws
 * through that same method, and then converts the drawn area to the byte order asked for. Calls
 * with unusable arguments return without drawing and without any report.
 */
#include "VLX/GraphicsInternal/NativeGCHelper.h"

#include <cstdint>
#include <new>
#include <vector>

#include "VLX/Graphics/Bitmap.h"
#include "VLX/GraphicsInternal/BitmapUtils.h"
#include "ZTM/Foundation/RectangleUtils.h"

namespace VLX {
namespace GraphicsInternal {

namespace {

using ZTM::Foundation::Rectangle;
using ZTM::Foundation::RectangleUtils;

bool hasArea(const Rectangle& r) {
  return r.width >= 1 && r.height >= 1;
}

platform::graphics::Rect toRect(const Rectangle& r) {
  return {r.x, r.y, r.width, r.height};
}

// The image as packed rows top to bottom, red, green, blue (and 0xFF for
// 4 bytes per pixel); empty when it would pass the bitmap size limit or
// no memory is left.
std::vector<unsigned char> packRGB(const unsigned char* pixels, Graphics::EColorByteOrder order,
                                   int width, int height, int bpp, bool bottomUp) {
  std::vector<unsigned char> packed;
  // The product is taken in 64 bits because two int sizes can overflow: 70000 by 70000 is
  // 4,900,000,000.
  if (int64_t{width} * height > Graphics::Bitmap::kMaxBitmapPixels) return packed;
  const size_t rowOut = static_cast<size_t>(width) * static_cast<size_t>(bpp);
  // Input rows are padded to a multiple of 4 bytes and output rows are not. Five pixels of 3 bytes
  // take 15 bytes packed but 16 in the source; at 4 bytes per pixel the two are equal.
  const size_t rowIn = (rowOut + 3) & ~size_t{3};
  const bool redFirst = isRedFirst(order);
  try {
    packed.resize(rowOut * static_cast<size_t>(height));
  } catch (const std::bad_alloc&) {
    return {};
  }
  for (int row = 0; row < height; ++row) {
    // For a bottom-up image of height 3, output row 0 is read from source row 2.
    const int sourceRow = bottomUp ? height - 1 - row : row;
    const unsigned char* in = pixels + rowIn * static_cast<size_t>(sourceRow);
    unsigned char* out = packed.data() + rowOut * static_cast<size_t>(row);
    for (int column = 0; column < width; ++column, in += bpp, out += bpp) {
      // Only red and blue can trade places. The fourth input byte is never read, so the output is
      // opaque whatever it held.
      out[0] = redFirst ? in[0] : in[2];
      out[1] = in[1];
      out[2] = redFirst ? in[2] : in[0];
      if (bpp == 4) out[3] = 0xFF;
    }
  }
  return packed;
}

}  // namespace

void NativeGCHelper::fillRectangle(Graphics::NativeGraphicsContext context, const Rectangle& clip,
                                   const Rectangle& rect, unsigned char red, unsigned char green,
                                   unsigned char blue) const {
  if (!hasArea(clip) || !hasArea(rect)) return;
  Rectangle area = rect;
  if (!RectangleUtils::intersect(area, clip)) return;
  platform::graphics::fillRect(context, toRect(area), red, green, blue);
}

void NativeGCHelper::blitRGBBuffer(Graphics::NativeGraphicsContext context, const Rectangle& clip,
                                   const unsigned char* pixels, Graphics::EColorByteOrder order,
                                   int width, int height, int x, int y, int bytesPerPixel,
                                   bool bottomUp) const {
  if (!hasArea(clip) || width < 1 || height < 1) return;
  Rectangle dest(x, y, width, height);
  if (!RectangleUtils::intersect(dest, clip) || !hasArea(dest)) return;
  // The visible part, moved into the image's own coordinates. With the image at x = 10 and a clip
  // starting at 25, dest.x is 25 and the source starts at column 15. Both rectangles have the same
  // size, so nothing is scaled.
  const Rectangle source(dest.x - x, dest.y - y, dest.width, dest.height);
  stretchBlitRGBBuffer(context, dest, source, pixels, order, width, height, bytesPerPixel,
                       bottomUp);
}

void NativeGCHelper::stretchBlitRGBBuffer(Graphics::NativeGraphicsContext context,
                                          const Rectangle& dest, const Rectangle& source,
                                          const unsigned char* pixels,
                                          Graphics::EColorByteOrder order, int width, int height,
                                          int bytesPerPixel, bool bottomUp) const {
  if (!context || !pixels || !hasArea(dest) || !hasArea(source) || width < 1 || height < 1) return;
  // packRGB relies on this check: it reads three bytes of each pixel and writes a fourth only when
  // the size is 4.
  if (bytesPerPixel != 3 && bytesPerPixel != 4) return;
  Rectangle part = source;
  if (!RectangleUtils::intersect(part, Rectangle(0, 0, width, height)) || !hasArea(part)) return;
  // The whole image is packed even when only a part is drawn, because the part is given in
  // full-image coordinates. Packed rows run top to bottom, so the source rectangle counts from the
  // top row for bottom-up input too.
  const std::vector<unsigned char> packed =
      packRGB(pixels, order, width, height, bytesPerPixel, bottomUp);
  if (packed.empty()) return;
  platform::graphics::drawImage(context, toRect(dest), packed.data(), width, height, bytesPerPixel,
                                toRect(part));
}

void NativeGCHelper::stretchBlitRGBBuffer(Graphics::IBitmap& bitmap,
                                          Graphics::EColorByteOrder targetOrder,
                                          const Rectangle& dest, const Rectangle& source,
                                          const unsigned char* pixels,
                                          Graphics::EColorByteOrder sourceOrder, int width,
                                          int height, int bytesPerPixel, bool bottomUp) const {
  if (!bitmap.getPixels() || bitmap.getWidth() < 1 || bitmap.getHeight() < 1) return;
  // Bitmap rows hold 4 bytes per pixel without padding.
  auto surface = platform::graphics::BitmapContext::over(bitmap.getPixels(), bitmap.getWidth(),
                                                         bitmap.getHeight(), bitmap.getWidth() * 4);
  if (!surface) return;
  // The bitmap is labelled with the order the surface writes, which is the order its drawn pixels
  // have when convertBitmap gets them.
  bitmap.setColorByteOrder(platform::graphics::surfaceWritesRedFirst()
                               ? Graphics::eColorByteOrderRGBX
                               : Graphics::eColorByteOrderBGRX);
  stretchBlitRGBBuffer(surface->context(), dest, source, pixels, sourceOrder, width, height,
                       bytesPerPixel, bottomUp);
  // Flushing comes before the conversion, which works on the bitmap itself and needs the finished
  // drawing there.
  surface->flush();
  convertBitmap(bitmap, targetOrder, dest.x, dest.y, dest.width, dest.height);
}

}  // namespace GraphicsInternal
}  // namespace VLX
