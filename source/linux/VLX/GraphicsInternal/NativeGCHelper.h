// Fills and RGB image drawing onto a drawing context or into a bitmap, for
// pages drawn straight onto a context instead of into a bitmap.
//
// Images are `width` × `height` pixels of `bytesPerPixel` bytes (3 or 4;
// other sizes draw nothing), in the given byte order; source rows lie
// width × bytesPerPixel + 3, rounded down to a multiple of 4, bytes apart
// and run top to bottom, or bottom to top with `bottomUp`. The caller's
// pixel memory must hold that many rows.
//
// Nothing is drawn, silently, for a null context, rectangles or images with
// a width or height below 1, or rectangles that do not overlap.
#pragma once

#include "VLX/Graphics/IBitmap.h"
#include "VLX/GraphicsInternal/NativeGraphicsContext.h"
#include "ZTM/Foundation/Rectangle.h"

namespace VLX {
namespace GraphicsInternal {

class NativeGCHelper {
 public:
  using Rectangle = ZTM::Foundation::Rectangle;

  // Fills clip ∩ rect with the opaque colour.
  void fillRectangle(Graphics::NativeGraphicsContext context, const Rectangle& clip,
                     const Rectangle& rect, unsigned char red, unsigned char green,
                     unsigned char blue) const;
  // Draws the whole image unscaled with its top-left corner at (x, y),
  // limited to clip.
  void blitRGBBuffer(Graphics::NativeGraphicsContext context, const Rectangle& clip,
                     const unsigned char* pixels, Graphics::EColorByteOrder order, int width,
                     int height, int x, int y, int bytesPerPixel, bool bottomUp) const;
  // Draws the `source` part of the image (clipped to it) scaled into dest.
  void stretchBlitRGBBuffer(Graphics::NativeGraphicsContext context, const Rectangle& dest,
                            const Rectangle& source, const unsigned char* pixels,
                            Graphics::EColorByteOrder order, int width, int height,
                            int bytesPerPixel, bool bottomUp) const;
  // The same into a bitmap: draws through a bitmap context over its pixels,
  // which then hold the context's own order (BGRX on a little-endian
  // machine), and converts the dest region to targetOrder. Nothing for a
  // bitmap without pixels.
  void stretchBlitRGBBuffer(Graphics::IBitmap& bitmap, Graphics::EColorByteOrder targetOrder,
                            const Rectangle& dest, const Rectangle& source,
                            const unsigned char* pixels, Graphics::EColorByteOrder sourceOrder,
                            int width, int height, int bytesPerPixel, bool bottomUp) const;
};

}  // namespace GraphicsInternal
}  // namespace VLX
