// The bytes of a book image with its recognised format and pixel size.
#pragma once

#include "ZTM/Foundation/IBuffer.h"

namespace VLX {
namespace Graphics {

class IImageBuffer {
 public:
  // Image types.
  static constexpr int kTypeUnknown = 0;
  static constexpr int kTypeBMP = 1;
  static constexpr int kTypeGIF = 2;
  static constexpr int kTypeJPEG = 3;
  static constexpr int kTypeSVG = 4;
  static constexpr int kTypePNG = 5;

  // The image bytes, owned by the image buffer.
  virtual ZTM::Foundation::IBuffer* getData() const = 0;
  virtual int getType() const = 0;
  virtual int getWidth() const = 0;
  virtual int getHeight() const = 0;
  virtual ~IImageBuffer() = default;
};

}  // namespace Graphics
}  // namespace VLX
