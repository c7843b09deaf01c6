// A colour as one 32-bit value: red in the low byte, then green, then blue
// (red + green * 256 + blue * 65536).
//
// No failure. Thread safety: none; a value is used by one thread at a time.
#pragma once

#include <cstdint>

class QLVColor {
 public:
  QLVColor() = default;

  // Stores and returns the value made of the low 8 bits of each component.
  uint32_t set_rgb(uint32_t red, uint32_t green, uint32_t blue) {
    value_ = (red & 0xFFu) | (green & 0xFFu) << 8 | (blue & 0xFFu) << 16;
    return value_;
  }

  uint32_t get_value() const { return value_; }

 private:
  uint32_t value_ = 0;
};
