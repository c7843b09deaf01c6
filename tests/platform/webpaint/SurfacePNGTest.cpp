// Page images as PNG: what the encoder writes reads back (through cairo's
// own PNG reader) as the same pixels, opaque or translucent.
#include <gtest/gtest.h>

#include <string>

#include "PaintTestSupport.h"
#include "platform/webengine/SurfacePNG.h"

namespace surface_png_test {
namespace {

using namespace paint_test;
using namespace paint_test::colors;

// Encodes cairo surfaces to PNG strings in memory, then checks the bytes directly or decodes them
// and compares pixels. Reading is the cursor that decode hands to cairo, and readBytes advances it
// on each callback until the picture is complete or the bytes run out.
struct Reading {
  const std::string* bytes;
  size_t at = 0;
};

cairo_status_t readBytes(void* closure, unsigned char* data, unsigned int length) {
  auto* r = static_cast<Reading*>(closure);
  // Checked before copying, so at never passes the end of the string. The error status makes cairo
  // return a surface in an error state, which the truncation check relies on.
  if (r->at + length > r->bytes->size()) return CAIRO_STATUS_READ_ERROR;
  std::copy_n(r->bytes->data() + r->at, length, data);
  r->at += length;
  return CAIRO_STATUS_SUCCESS;
}

cairo_surface_t* decode(const std::string& png) {
  Reading reading{&png};
  return cairo_image_surface_create_from_png_stream(readBytes, &reading);
}

TEST(SurfacePNG, PixelsRoundTripThroughAPNGReader) {
  auto bitmap = whiteBitmap(37, 23);  // odd sizes: no row is padded alike
  bitmap->context()->fillRect(RectD{3, 4, 10, 5}, Color(kRed));
  bitmap->context()->fillRect(RectD{20, 10, 7, 7}, Color(0x800000FF));  // half blue
  cairo_t* cr = cairo_create(bitmap->surface());
  // Painting a transparent colour with the default OVER operator would change nothing; CLEAR sets
  // the alpha itself to 0.
  cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
  cairo_rectangle(cr, 30, 0, 7, 5);  // fully transparent
  cairo_fill(cr);
  cairo_destroy(cr);
  const std::string png = encodeSurfacePNG(bitmap->surface());
  ASSERT_GT(png.size(), 8u);
  EXPECT_EQ(png.compare(1, 3, "PNG"), 0);
  cairo_surface_t* back = decode(png);
  ASSERT_EQ(cairo_surface_status(back), CAIRO_STATUS_SUCCESS);
  ASSERT_EQ(cairo_image_surface_get_width(back), 37);
  ASSERT_EQ(cairo_image_surface_get_height(back), 23);
  auto copy = ImageBuffer::create(37, 23);
  cairo_t* into = cairo_create(copy->surface());
  // SOURCE replaces the destination, alpha included, so the cleared corner arrives as transparent
  // instead of being blended with what copy held.
  cairo_set_operator(into, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_surface(into, back, 0, 0);
  cairo_paint(into);
  cairo_destroy(into);
  cairo_surface_destroy(back);
  for (int y = 0; y < 23; ++y)
    for (int x = 0; x < 37; ++x)
      ASSERT_EQ(copy->pixelAt(x, y), bitmap->pixelAt(x, y)) << x << "," << y;
  // An opaque page is written without alpha, the same pixels.
  cairo_surface_t* page = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 16, 9);
  cairo_t* pc = cairo_create(page);
  cairo_set_source_rgb(pc, 0, 1, 0);
  cairo_paint(pc);
  cairo_destroy(pc);
  const std::string opaque = encodeSurfacePNG(page);
  cairo_surface_destroy(page);
  // Offset 25 follows 8 signature bytes, 8 of chunk length and type, 8 of width and height, and 1
  // of bit depth.
  ASSERT_GT(opaque.size(), 25u);
  EXPECT_EQ(opaque[25], 2);  // IHDR colour type: RGB
  cairo_surface_t* green = decode(opaque);
  ASSERT_EQ(cairo_surface_status(green), CAIRO_STATUS_SUCCESS);
  cairo_surface_flush(green);
  // The top byte of an RGB24 pixel is unused, so only the colour bits are compared.
  EXPECT_EQ(reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(green))[0] & 0xFFFFFF,
            0x00FF00u);
  cairo_surface_destroy(green);
}

TEST(SurfacePNG, NothingToWriteGivesNothing) {
  EXPECT_EQ(encodeSurfacePNG(nullptr), "");
  cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, 4, 4);
  EXPECT_EQ(encodeSurfacePNG(mask), "");
  cairo_surface_destroy(mask);
  // A negative width yields a surface object in an error state, not a null pointer.
  cairo_surface_t* failed = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, -3, 4);
  EXPECT_EQ(encodeSurfacePNG(failed), "");
  cairo_surface_destroy(failed);
  // A truncated picture does not read back.
  auto bitmap = whiteBitmap(8, 8);
  const std::string png = encodeSurfacePNG(bitmap->surface());
  cairo_surface_t* cut = decode(png.substr(0, png.size() / 2));
  EXPECT_NE(cairo_surface_status(cut), CAIRO_STATUS_SUCCESS);
  cairo_surface_destroy(cut);
}

}  // namespace
}  // namespace surface_png_test
