// The order of the four bytes of each 32-bit pixel in memory, first to
// last: BGRX blue, green, red, unused; RGBX red, green, blue, unused; BGRA
// and RGBA the same with alpha in the last byte.
#pragma once

namespace VLX {
namespace Graphics {

enum EColorByteOrder : int {
  eColorByteOrderBGRX = 0,
  eColorByteOrderRGBX = 1,
  eColorByteOrderBGRA = 2,
  eColorByteOrderRGBA = 3,
};

}  // namespace Graphics
}  // namespace VLX
