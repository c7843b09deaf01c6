// Bitmap contexts and image drawing over cairo.
//
// A context is a cairo drawing context (coordinates in pixels, origin top
// left, y growing downward); this header names the type without including
// cairo. Bitmap contexts draw into memory the caller owns, 4 bytes per
// pixel in the surface's native order: the 32-bit value 0x00RRGGBB, which
// lies in memory as blue, green, red, unused on a little-endian machine
// (surfaceWritesRedFirst() tells).
//
// Failure: a context that cannot be made is null; drawing with a null
// context, empty rectangles or an image the surface cannot hold draws
// nothing. Nothing throws.
//
// Thread safety: a context is used by one thread at a time.
#pragma once

#include <memory>

struct _cairo;
struct _cairo_surface;

namespace platform {
namespace graphics {

using Context = _cairo*;

// Whether bitmap contexts lay a pixel out red first in memory (false on a
// little-endian machine: blue, green, red, unused).
bool surfaceWritesRedFirst();

// A drawing context over caller memory: width × height pixels, `stride`
// bytes from one row to the next (at least width × 4, a multiple of 4).
class BitmapContext {
 public:
  // Null when the sizes are not positive, the stride does not fit or the
  // surface cannot be made. The memory must outlive the context.
  static std::unique_ptr<BitmapContext> over(unsigned char* pixels, int width, int height,
                                             int stride);
  ~BitmapContext();
  BitmapContext(const BitmapContext&) = delete;
  BitmapContext& operator=(const BitmapContext&) = delete;

  Context context() const { return context_; }
  // Writes what was drawn into the memory (the destructor does it too).
  void flush();

 private:
  BitmapContext(_cairo_surface* surface, Context context);
  _cairo_surface* surface_;
  Context context_;
};

struct Rect {
  int x, y, width, height;
};

// Fills the rectangle with the opaque colour, keeping the context's state.
void fillRect(Context context, const Rect& rect, unsigned char red, unsigned char green,
              unsigned char blue);

// Draws an image scaled into `dest`, keeping the context's state. The
// image is `width` × `height` pixels of `bytesPerPixel` (3 or 4) bytes,
// packed rows top to bottom, each pixel red, green, blue (and an unused
// byte). `source` (inside the image) is the part drawn; pixels are taken
// without interpolation.
void drawImage(Context context, const Rect& dest, const unsigned char* image, int width, int height,
               int bytesPerPixel, const Rect& source);

}  // namespace graphics
}  // namespace platform
