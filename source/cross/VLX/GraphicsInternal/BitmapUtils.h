// Byte-order questions and the in-place conversion of a bitmap region
// between byte orders.
#pragma once

#include "VLX/Graphics/IBitmap.h"

namespace VLX {
namespace GraphicsInternal {

// The order is RGBX or RGBA.
bool isRedFirst(Graphics::EColorByteOrder order);
// The order is BGRA or RGBA.
bool hasAlpha(Graphics::EColorByteOrder order);

// Converts the pixels of the rectangle (clipped to the bitmap) from the
// bitmap's recorded order to `target`: red and blue swap when one order
// is red-first and the other is not, and alpha bytes become 0xFF when
// `target` has alpha and the old order had none (converting to an order
// without alpha leaves them). Then `target` is recorded for the whole
// bitmap. Nothing happens, and the order stays, when the orders are equal,
// when the rectangle misses the bitmap, or when the bitmap has no pixels.
void convertBitmap(Graphics::IBitmap& bitmap, Graphics::EColorByteOrder target, int x, int y,
                   int width, int height);

}  // namespace GraphicsInternal
}  // namespace VLX
