// An RGB colour. Stream form: 4 bytes, red, green, blue and a fourth byte
// (0 when written).
#pragma once

#include <iosfwd>

namespace VLX {
namespace Graphics {

class IColor {
 public:
  virtual unsigned char getRed() const = 0;
  virtual unsigned char getGreen() const = 0;
  virtual unsigned char getBlue() const = 0;
  // Both answer true whatever the stream state; callers check the stream.
  virtual bool serialize(std::ostream& out) const = 0;
  virtual bool deserialize(std::istream& in) = 0;
  virtual bool operator==(const IColor& other) const = 0;
  virtual bool operator!=(const IColor& other) const = 0;
  virtual ~IColor() = default;
};

}  // namespace Graphics
}  // namespace VLX
