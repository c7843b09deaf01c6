// An image buffer over the bytes of a book image: recognises BMP, GIF,
// JPEG and PNG by their headers and reads their pixel size; bytes that no
// header test recognises are offered to the SVG reader last.
//
// The SVG reader belongs to the viewer library above the framework: it
// installs itself in the seam (SVGReaderSeam.h) when it is loaded.
// Without one, nothing is SVG.
//
// Header tests (offsets in bytes; every field is read inside the bytes):
//
//   format  signature                          size fields
//   PNG     89 'PNG' 0D 0A 1A 0A, 'IHDR' at 12  width u32 BE at 16, height
//           (at least 24 bytes)                 u32 BE at 20
//   BMP     'BM' (at least 26 bytes)            width i32 LE at 18, height
//                                               i32 LE at 22 (as stored)
//   GIF     'GIF' (at least 10 bytes)           width u16 LE at 6, height
//                                               u16 LE at 8
//   JPEG    FF D8 FF En: an APPn segment first  the first frame header
//           (at least 6 bytes)                  (SOFn, not C4 C8 CC) met in
//                                               the segment walk: height u16
//                                               BE at +5, width at +7
//
// A buffer shorter than 4 bytes runs no header test.
#pragma once

#include "VLX/Graphics/IImageBuffer.h"
#include "VLX/GraphicsInternal/SVGReaderSeam.h"

namespace VLX {
namespace Reader {
class IResourceProvider;
}

namespace GraphicsInternal {

class ImageBuffer : public virtual Graphics::IImageBuffer {
 public:
  // Takes ownership of `data` (may be null); type and sizes 0 until
  // readProperties runs.
  explicit ImageBuffer(ZTM::Foundation::IBuffer* data);
  ImageBuffer(const ImageBuffer&) = delete;
  ImageBuffer& operator=(const ImageBuffer&) = delete;
  ~ImageBuffer() override;

  // A recognised image buffer over `data`, owned by the caller; null for
  // null or empty data and for bytes that are not a recognised image. The
  // caller gives up `data` in every case (it is deleted on failure).
  // `provider` (may be null) resolves the resources an SVG image names.
  static ImageBuffer* createImageBuffer(ZTM::Foundation::IBuffer* data,
                                        const Reader::IResourceProvider* provider);

  // Recognises the bytes (see the table above); false and type 0 when they
  // are no image this framework knows.
  bool readProperties(const Reader::IResourceProvider* provider);

  ZTM::Foundation::IBuffer* getData() const override { return data_; }
  int getType() const override { return type_; }
  int getWidth() const override { return width_; }
  int getHeight() const override { return height_; }

 private:
  ZTM::Foundation::IBuffer* data_;
  int type_;
  int width_;
  int height_;
};

}  // namespace GraphicsInternal
}  // namespace VLX
