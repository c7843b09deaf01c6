#include "VLX/GraphicsInternal/BitmapUtils.h"

#include <cstddef>
#include <utility>

#include "ZTM/Foundation/Rectangle.h"
#include "ZTM/Foundation/RectangleUtils.h"

namespace VLX {
namespace GraphicsInternal {

using Graphics::EColorByteOrder;

bool isRedFirst(EColorByteOrder order) {
  return order == Graphics::eColorByteOrderRGBX || order == Graphics::eColorByteOrderRGBA;
}

bool hasAlpha(EColorByteOrder order) {
  return order == Graphics::eColorByteOrderBGRA || order == Graphics::eColorByteOrderRGBA;
}

void convertBitmap(Graphics::IBitmap& bitmap, EColorByteOrder target, int x, int y, int width,
                   int height) {
  const EColorByteOrder current = bitmap.getColorByteOrder();
  if (current == target) return;
  unsigned char* pixels = bitmap.getPixels();
  if (!pixels) return;
  ZTM::Foundation::Rectangle area(x, y, width, height);
  const ZTM::Foundation::Rectangle whole(0, 0, bitmap.getWidth(), bitmap.getHeight());
  if (!ZTM::Foundation::RectangleUtils::intersect(area, whole) || area.width <= 0 ||
      area.height <= 0)
    return;
  const bool addAlpha = hasAlpha(target) && !hasAlpha(current);
  const bool swap = isRedFirst(current) != isRedFirst(target);
  const size_t stride = static_cast<size_t>(bitmap.getWidth()) * 4;
  for (int row = area.y; row < area.y + area.height; ++row) {
    unsigned char* p = pixels + stride * static_cast<size_t>(row) + static_cast<size_t>(area.x) * 4;
    for (int column = 0; column < area.width; ++column, p += 4) {
      if (swap) std::swap(p[0], p[2]);
      if (addAlpha) p[3] = 0xFF;
    }
  }
  bitmap.setColorByteOrder(target);
}

}  // namespace GraphicsInternal
}  // namespace VLX
