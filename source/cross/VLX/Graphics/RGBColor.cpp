#include "VLX/Graphics/RGBColor.h"

#include <istream>
#include <ostream>

namespace VLX {
namespace Graphics {

RGBColor::RGBColor(unsigned char red, unsigned char green, unsigned char blue)
    : red_(red), green_(green), blue_(blue), unused_(0) {}

RGBColor::RGBColor(const IColor& other)
    : red_(other.getRed()), green_(other.getGreen()), blue_(other.getBlue()), unused_(0) {}

RGBColor::RGBColor(const RGBColor& other) : RGBColor(static_cast<const IColor&>(other)) {}

RGBColor& RGBColor::operator=(const IColor& other) {
  red_ = other.getRed();
  green_ = other.getGreen();
  blue_ = other.getBlue();
  return *this;
}

RGBColor& RGBColor::operator=(const RGBColor& other) {
  return *this = static_cast<const IColor&>(other);
}

bool RGBColor::serialize(std::ostream& out) const {
  const char bytes[4] = {static_cast<char>(red_), static_cast<char>(green_),
                         static_cast<char>(blue_), 0};
  out.write(bytes, 4);
  return true;
}

bool RGBColor::deserialize(std::istream& in) {
  char bytes[4];
  if (in.read(bytes, 4)) {
    red_ = static_cast<unsigned char>(bytes[0]);
    green_ = static_cast<unsigned char>(bytes[1]);
    blue_ = static_cast<unsigned char>(bytes[2]);
    unused_ = static_cast<unsigned char>(bytes[3]);
  }
  return true;
}

bool RGBColor::operator==(const IColor& other) const {
  return red_ == other.getRed() && green_ == other.getGreen() && blue_ == other.getBlue();
}

bool RGBColor::operator!=(const IColor& other) const {
  return !(*this == other);
}

unsigned int RGBColor::asUint32(EColorByteOrder order) const {
  const unsigned int r = red_, g = green_, b = blue_;
  switch (order) {
    case eColorByteOrderBGRX:
      return r << 16 | g << 8 | b;
    case eColorByteOrderRGBX:
      return b << 16 | g << 8 | r;
    case eColorByteOrderBGRA:
      return 0xFF000000u | r << 16 | g << 8 | b;
    case eColorByteOrderRGBA:
      return 0xFF000000u | b << 16 | g << 8 | r;
  }
  return 0;
}

}  // namespace Graphics
}  // namespace VLX
