// An engine colour: a 32-bit ARGB value and whether it is set.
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
  friend bool operator==(const Color&, const Color&) = default;

 private:
  RGBA32 rgb_ = 0;
  bool valid_ = false;
};

}  // namespace WebCore
