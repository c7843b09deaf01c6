/*
 * Turns an in-memory cairo surface into PNG bytes held in a string. The entry point checks the
 * surface and makes the libpng structs and a one-row buffer, then the write loop converts and
 * hands over one row at a time, so no second full image is held. libpng passes its output to a
 * callback that appends to the result string. Errors come back by long jump as a false return.
 */
#include "platform/webengine/SurfacePNG.h"

#include <png.h>

#include <csetjmp>
#include <cstdint>
#include <cstring>
#include <vector>

namespace WebCore {

namespace {

// Light compression: white pages compress almost as well as at the
// default level in a fraction of the time.
constexpr int kCompressionLevel = 2;

void appendBytes(png_structp png, png_bytep data, png_size_t length) {
  static_cast<std::string*>(png_get_io_ptr(png))
      ->append(reinterpret_cast<const char*>(data), length);
}

// A null flush callback would make libpng use its default one, which treats the io pointer as a
// FILE*; here it is a string.
void noFlush(png_structp) {}

// One row of the surface as PNG samples.
void convertRow(const unsigned char* in, int width, bool alpha, png_byte* out) {
  for (int x = 0; x < width; ++x) {
    uint32_t word;
    // Cairo stores a pixel as a native-endian 32-bit word, so the shifts below hold on either byte
    // order.
    std::memcpy(&word, in + 4 * x, 4);
    const uint32_t a = alpha ? word >> 24 : 255;
    uint32_t r = (word >> 16) & 0xFF, g = (word >> 8) & 0xFF, b = word & 0xFF;
    if (alpha && a != 255) {
      // Adding a / 2 rounds to nearest: r = 64 at a = 128 gives (16320 + 64) / 128 = 128. Zero
      // alpha gives 0 instead of dividing by zero. Premultiplied colour never exceeds alpha, so
      // the result stays within 255.
      r = a ? (r * 255 + a / 2) / a : 0;
      g = a ? (g * 255 + a / 2) / a : 0;
      b = a ? (b * 255 + a / 2) / a : 0;
    }
    png_byte* p = out + (alpha ? 4 : 3) * x;
    p[0] = static_cast<png_byte>(r), p[1] = static_cast<png_byte>(g),
    p[2] = static_cast<png_byte>(b);
    if (alpha) p[3] = static_cast<png_byte>(a);
  }
}

// Writes the rows with libpng; false when libpng reports an error (it
// long-jumps back here, so nothing with a destructor lives in this frame
// between setjmp and the end).
bool writeRows(png_structp png, png_infop info, const unsigned char* data, int stride, int width,
               int height, bool alpha, png_byte* row, std::string* out) {
  // Must come before the other libpng calls here, since their errors jump to this point.
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_write_fn(png, out, appendBytes, noFlush);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
  png_set_compression_level(png, kCompressionLevel);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) {
    // Rows are stride bytes apart, which may be more than 4 * width; the cast keeps the offset out
    // of int arithmetic.
    convertRow(data + static_cast<size_t>(y) * stride, width, alpha, row);
    png_write_row(png, row);
  }
  png_write_end(png, info);
  return true;
}

}  // namespace

std::string encodeSurfacePNG(cairo_surface_t* surface) {
  std::string out;
  if (!surface || cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS ||
      cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE)
    return out;
  const cairo_format_t format = cairo_image_surface_get_format(surface);
  if (format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_RGB24) return out;
  // Pending drawing must reach the pixels before they are read.
  cairo_surface_flush(surface);
  const int width = cairo_image_surface_get_width(surface);
  const int height = cairo_image_surface_get_height(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  if (width <= 0 || height <= 0 || !data) return out;
  const bool alpha = format == CAIRO_FORMAT_ARGB32;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // Owned here, outside the function that is jumped back into, so it is freed on failure too.
  std::vector<png_byte> row(static_cast<size_t>(width) * (alpha ? 4 : 3));
  const bool written = info && writeRows(png, info, data, cairo_image_surface_get_stride(surface),
                                         width, height, alpha, row.data(), &out);
  png_destroy_write_struct(&png, info ? &info : nullptr);
  // A failed write may leave part of a PNG behind.
  if (!written) out.clear();
  return out;
}

}  // namespace WebCore
