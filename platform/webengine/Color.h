// An engine colour: a 32-bit ARGB value (0xAARRGGBB, not premultiplied) and
// whether it is set.
#pragma once

#include <cstdint>

namespace WebCore {

using RGBA32 = uint32_t;

class Color {
 public:
  Color() = default;
  explicit Color(RGBA32 rgb) : rgb_(rgb), valid_(true) {}
  RGBA32 rgb() const { return rgb_; }
  bool isValid() const { return valid_; }
  int alpha() const { return static_cast<int>(rgb_ >> 24); }
  int red() const { return static_cast<int>((rgb_ >> 16) & 0xFF); }
  int green() const { return static_cast<int>((rgb_ >> 8) & 0xFF); }
  int blue() const { return static_cast<int>(rgb_ & 0xFF); }
  // Painted, not fully transparent.
  bool isVisible() const { return valid_ && alpha() != 0; }
  friend bool operator==(const Color&, const Color&) = default;

 private:
  RGBA32 rgb_ = 0;
  bool valid_ = false;
};

}  // namespace WebCore
