// An integer pixel rectangle: origin top-left, x and y of its top-left
// corner, width and height. A value; copies are independent.
#pragma once

namespace ZTM {
namespace Foundation {

class Rectangle {
 public:
  Rectangle() : x(0), y(0), width(0), height(0) {}
  Rectangle(int x_, int y_, int width_, int height_)
      : x(x_), y(y_), width(width_), height(height_) {}
  virtual ~Rectangle() = default;
  Rectangle(const Rectangle&) = default;
  Rectangle& operator=(const Rectangle&) = default;

  bool operator==(const Rectangle& other) const {
    return x == other.x && y == other.y && width == other.width && height == other.height;
  }
  bool operator!=(const Rectangle& other) const { return !(*this == other); }

  // True when width and height are both 0 (one of them 0, or negative sizes,
  // are not empty).
  bool isEmpty() const { return width == 0 && height == 0; }
  void zero() { x = y = width = height = 0; }

  int x;
  int y;
  int width;
  int height;
};

}  // namespace Foundation
}  // namespace ZTM
