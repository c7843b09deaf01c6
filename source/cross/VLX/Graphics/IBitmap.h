// A 32-bit bitmap: width × height pixels of four bytes each, rows top to
// bottom without padding, in the byte order it records. The pixels may be
// absent (null) for an empty or oversized bitmap; callers check.
#pragma once

#include "VLX/Graphics/EColorByteOrder.h"

namespace VLX {
namespace Graphics {

class IBitmap {
 public:
  virtual unsigned char* getPixels() = 0;
  virtual const unsigned char* getPixels() const = 0;
  virtual int getWidth() const = 0;
  virtual int getHeight() const = 0;
  // Records the order of the pixel bytes; the pixels are not touched.
  virtual void setColorByteOrder(EColorByteOrder order) = 0;
  virtual EColorByteOrder getColorByteOrder() const = 0;
  virtual ~IBitmap() = default;
};

}  // namespace Graphics
}  // namespace VLX
