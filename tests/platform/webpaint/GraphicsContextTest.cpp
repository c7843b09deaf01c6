// The drawing context over cairo: transformations, state, clips, fills,
// lines, layers, images and glyphs, checked on the pixels they leave.
#include <gtest/gtest.h>

#include <cmath>

#include "PaintTestSupport.h"
#include "platform/webengine/GraphicsContext.h"

namespace {

using namespace WebCore;
using namespace paint_test::colors;
using paint_test::countPixels;
using paint_test::whiteBitmap;

// Works through one save and restore: the transforms and drawing state are changed in between, and
// at the end both must be back at the values a new context starts with.
TEST(GraphicsContext, TransformsAreTheCairoMatrixAndRestoreWithState) {
  auto bitmap = whiteBitmap(10, 10);
  GraphicsContext& gc = *bitmap->context();
  EXPECT_EQ(gc.platformContext() != nullptr, true);
  EXPECT_EQ(gc.getCTM(), AffineTransform{});
  gc.save();
  gc.setFillColor(Color(kRed));
  gc.setStrokeThickness(3);
  gc.setStrokeStyle(DashedStroke);
  gc.translate(5, 7);
  gc.scale(2, 3);
  // A later call works inside the space of the earlier one, so the scale leaves the translation
  // alone: 5 and 7 stay as they are. Scaling first would have given 10 and 21.
  EXPECT_EQ(gc.getCTM(), (AffineTransform{2, 0, 0, 3, 5, 7}));
  // Read from cairo itself, so that a matrix kept only on the context's side would not pass.
  cairo_matrix_t m;
  cairo_get_matrix(gc.platformContext(), &m);
  EXPECT_EQ(m.xx, 2);
  EXPECT_EQ(m.y0, 7);
  // A singular scale or matrix would break cairo for good: both are
  // ignored.
  gc.scale(0, 1);
  // The determinant is 1*1 - 1*1 = 0, though no entry is zero, so a check for zero scales alone
  // would miss it.
  gc.concatCTM(AffineTransform{1, 1, 1, 1, 0, 0});
  gc.setCTM(AffineTransform{0, 0, 0, 0, 0, 0});
  EXPECT_EQ(gc.getCTM(), (AffineTransform{2, 0, 0, 3, 5, 7}));
  // A cairo context keeps its first error and ignores drawing from then on, so the status shows
  // that no singular matrix reached it.
  EXPECT_EQ(cairo_status(gc.platformContext()), CAIRO_STATUS_SUCCESS);
  gc.concatCTM(AffineTransform{1, 0, 0, 1, 1, 1});
  // The step of (1, 1) is taken in scaled units: 5 + 2*1 = 7 and 7 + 3*1 = 10.
  EXPECT_EQ(gc.getCTM(), (AffineTransform{2, 0, 0, 3, 7, 10}));
  gc.restore();
  EXPECT_EQ(gc.getCTM(), AffineTransform{});
  // The starting state: opaque black fill, a solid stroke one unit thick.
  EXPECT_EQ(gc.fillColor(), Color(0xFF000000));
  EXPECT_EQ(gc.strokeThickness(), 1);
  EXPECT_EQ(gc.strokeStyle(), SolidStroke);
  // A restore without a save changes nothing.
  gc.translate(1, 0);
  gc.restore();
  EXPECT_EQ(gc.getCTM().e, 1);
}

TEST(GraphicsContext, FillsHonourClipsAndSkipInvisibleColours) {
  auto bitmap = whiteBitmap(20, 20);
  GraphicsContext& gc = *bitmap->context();
  gc.fillRect(IntRect{0, 0, 20, 20}, Color());            // invalid: nothing
  gc.fillRect(IntRect{0, 0, 20, 20}, Color(0x00FF0000));  // transparent: nothing
  EXPECT_EQ(countPixels(*bitmap, kWhite), 400);
  gc.save();
  gc.clip(IntRect{5, 5, 10, 10});
  // Clips intersect. The first leaves x and y from 5 to 14, and this one takes away x from 5 to 9,
  // so a strip 5 wide and 10 high is left: the 50 red pixels counted below.
  gc.clipOut(IntRect{5, 5, 5, 10});
  gc.fillRect(IntRect{0, 0, 20, 20}, Color(kRed));
  gc.restore();
  EXPECT_EQ(countPixels(*bitmap, kRed), 50);
  EXPECT_EQ(countPixels(*bitmap, kRed, IntRect{10, 5, 5, 10}), 50);
  // The clip went with the restore.
  gc.fillRect(IntRect{0, 0, 2, 2}, Color(kBlue));
  EXPECT_EQ(countPixels(*bitmap, kBlue), 4);
  // Half-transparent red over white.
  gc.fillRect(IntRect{18, 18, 2, 2}, Color(0x80FF0000));
  // Alpha 0x80 is 128 of 255, so white's blue channel keeps 255 - 128 = 127, while red is full in
  // both colours and stays 255.
  EXPECT_NEAR(static_cast<int>(bitmap->pixelAt(19, 19) & 0xFF), 127, 2);
  EXPECT_EQ(bitmap->pixelAt(19, 19) >> 16 & 0xFF, 0xFFu);
}

TEST(GraphicsContext, RoundedFillsAndClipsLeaveTheCornersOut) {
  auto bitmap = whiteBitmap(40, 40);
  GraphicsContext& gc = *bitmap->context();
  BorderRadii radii;
  // Only two opposite corners are rounded, so mixing up corners would show at the square ones.
  radii.topLeft = radii.bottomRight = {10, 10};
  gc.fillRoundedRect(RectD{0, 0, 40, 40}, radii, Color(kRed));
  // The pixel lies wholly outside the curve: even its inner corner (1, 1) is about 12.7 from the
  // centre (10, 10), beyond the radius 10. No antialiasing can tint it, and the exact comparison
  // holds.
  EXPECT_EQ(bitmap->pixelAt(0, 0), kWhite);
  EXPECT_EQ(bitmap->pixelAt(39, 39), kWhite);
  EXPECT_EQ(bitmap->pixelAt(39, 0), kRed);  // square corners stay
  EXPECT_EQ(bitmap->pixelAt(0, 39), kRed);
  EXPECT_EQ(bitmap->pixelAt(5, 5), kRed);  // inside the curve
  gc.save();
  // Radii of half the side turn the clip into a circle. The corner pixel checked after the fill
  // keeps its red from the earlier one.
  gc.clipRoundedRect(RectD{0, 0, 40, 40}, BorderRadii{{20, 20}, {20, 20}, {20, 20}, {20, 20}});
  gc.fillRect(IntRect{0, 0, 40, 40}, Color(kBlue));
  gc.restore();
  EXPECT_EQ(bitmap->pixelAt(20, 20), kBlue);
  EXPECT_EQ(bitmap->pixelAt(39, 0), kRed);  // outside the circle
}

TEST(GraphicsContext, RadiiThatOverflowTheirSideScaleDownTogether) {
  BorderRadii radii{{60, 10}, {60, 10}, {0, 0}, {0, 0}};
  // The top radii need 60 + 60 = 120 of a side of 100, so the factor is 100/120. It applies to the
  // heights too, although the vertical sides have room, which keeps the shape of each curve.
  radii.constrain(100, 100);
  EXPECT_DOUBLE_EQ(radii.topLeft.width, 50);
  EXPECT_DOUBLE_EQ(radii.topLeft.height, 10 * 100.0 / 120);
  // The corners are listed top left, top right, bottom left, bottom right. Width and height each
  // lose 5 and stop at zero separately, so {3, 8} becomes {0, 3}.
  const BorderRadii inner = BorderRadii{{10, 10}, {4, 4}, {0, 0}, {3, 8}}.shrunk(5, 5, 5, 5);
  EXPECT_EQ(inner.topLeft, (CornerRadius{5, 5}));
  EXPECT_EQ(inner.topRight, (CornerRadius{0, 0}));
  EXPECT_EQ(inner.bottomRight, (CornerRadius{0, 3}));
}

TEST(GraphicsContext, LinesCoverWholePixelsInTheirStyle) {
  auto bitmap = whiteBitmap(40, 10);
  GraphicsContext& gc = *bitmap->context();
  gc.setStrokeColor(Color(kRed));
  gc.drawLine(IntPoint{0, 2}, IntPoint{40, 2});
  // A stroke centred on y = 2 would half cover rows 1 and 2 and leave no pure red. The line has to
  // be moved onto whole pixels to fill row 2.
  EXPECT_EQ(countPixels(*bitmap, kRed, IntRect{0, 2, 40, 1}), 40);
  EXPECT_EQ(countPixels(*bitmap, kRed), 40);
  // Dashes three times the thickness long, with gaps as long.
  gc.setStrokeStyle(DashedStroke);
  gc.setStrokeThickness(2);
  gc.setStrokeColor(Color(kBlue));
  gc.drawLine(IntPoint{0, 6}, IntPoint{24, 6});
  // Thickness 2 round y = 6 covers rows 5 and 6. Dashes are 3*2 = 6 long, so x from 0 to 5 is
  // painted, 6 to 11 is bare and 12 to 17 is painted, each dash holding 6*2 = 12 pixels.
  EXPECT_EQ(countPixels(*bitmap, kBlue, IntRect{0, 5, 6, 2}), 12);
  EXPECT_EQ(countPixels(*bitmap, kBlue, IntRect{6, 5, 6, 2}), 0);
  EXPECT_EQ(countPixels(*bitmap, kBlue, IntRect{12, 5, 6, 2}), 12);
  gc.setStrokeStyle(NoStroke);
  gc.drawLine(IntPoint{0, 9}, IntPoint{40, 9});
  EXPECT_EQ(countPixels(*bitmap, kBlue, IntRect{0, 9, 40, 1}), 0);
  // Text lines: a band of the thickness, at least one pixel.
  gc.setStrokeThickness(0);
  // The stroke style is still NoStroke here, so a text line depends on the stroke's colour and
  // thickness but not on its style.
  gc.drawLineForText(30, 0, 10);
  EXPECT_EQ(countPixels(*bitmap, kBlue, IntRect{30, 0, 10, 2}), 10);
}

TEST(GraphicsContext, TransparencyLayersCompositeWithTheirOpacity) {
  auto bitmap = whiteBitmap(10, 10);
  GraphicsContext& gc = *bitmap->context();
  gc.beginTransparencyLayer(0.5f);
  // Two overlapping opaque fills inside one layer blend as one.
  gc.fillRect(IntRect{0, 0, 10, 10}, Color(kRed));
  // Blended one by one, the two fills would leave the left half with about 64 in blue instead of
  // 127. Equal halves show that opacity is applied once, to the finished layer.
  gc.fillRect(IntRect{0, 0, 5, 10}, Color(kRed));
  gc.endTransparencyLayer();
  const uint32_t left = bitmap->pixelAt(2, 2), right = bitmap->pixelAt(7, 2);
  EXPECT_EQ(left, right);
  EXPECT_NEAR(static_cast<int>(left & 0xFF), 127, 2);
  gc.endTransparencyLayer();  // unmatched: nothing
  EXPECT_EQ(gc.getCTM(), AffineTransform{});
}

TEST(GraphicsContext, ImagesScaleIntoTheirDestination) {
  auto image = ImageBuffer::create(2, 2);
  image->clear(Color(kBlue));
  image->context()->fillRect(IntRect{0, 0, 1, 1}, Color(kRed));
  auto bitmap = whiteBitmap(10, 10);
  GraphicsContext& gc = *bitmap->context();
  gc.drawImage(image->surface(), RectD{2, 2, 4, 4}, RectD{0, 0, 2, 2}, true);
  // Each source pixel becomes a 2 by 2 block of pure colour. Blending between neighbours would
  // break these exact counts.
  EXPECT_EQ(countPixels(*bitmap, kRed, IntRect{2, 2, 2, 2}), 4);
  EXPECT_EQ(countPixels(*bitmap, kBlue, IntRect{4, 2, 2, 4}), 8);
  EXPECT_EQ(countPixels(*bitmap, kWhite), 100 - 16);
  // Only the source rectangle: the red pixel alone fills the destination.
  gc.drawImage(image->surface(), RectD{6, 6, 3, 3}, RectD{0, 0, 1, 1});
  // The source pixel has blue neighbours in the image, so nine pure red pixels also show that
  // sampling stays within the source rectangle.
  EXPECT_EQ(countPixels(*bitmap, kRed, IntRect{6, 6, 3, 3}), 9);
  gc.drawImage(nullptr, RectD{0, 0, 10, 10}, RectD{0, 0, 1, 1});
  // The two pictures cover 16 + 9 = 25 pixels, and the null surface adds nothing.
  EXPECT_EQ(countPixels(*bitmap, kWhite), 100 - 25);
}

// Scaled images are sampled with the context's filter: bilinear by
// default, blending the source pixels; a fast filter set by the context's
// maker keeps the source colours only.
TEST(GraphicsContext, ScaledImagesTakeTheContextsFilter) {
  auto image = ImageBuffer::create(2, 2);
  image->clear(Color(kBlue));
  image->context()->fillRect(IntRect{0, 0, 1, 1}, Color(kRed));
  struct Case {
    const char* name;
    // When false, the filter is not set and the next field is only the value expected.
    bool set;
    cairo_filter_t filter;
    bool blends;
  } cases[] = {
      {"default", false, CAIRO_FILTER_BILINEAR, true},
      {"fast", true, CAIRO_FILTER_FAST, false},
      {"best", true, CAIRO_FILTER_BEST, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto bitmap = whiteBitmap(20, 20);
    GraphicsContext& gc = *bitmap->context();
    EXPECT_EQ(gc.imageFilter(), CAIRO_FILTER_BILINEAR);
    if (c.set) gc.setImageFilter(c.filter);
    // The filter has to survive a save and restore, since drawing code wraps its work in them.
    gc.save();
    gc.restore();
    EXPECT_EQ(gc.imageFilter(), c.filter);
    gc.drawImage(image->surface(), RectD{0, 0, 20, 20}, RectD{0, 0, 2, 2});
    const int pure = countPixels(*bitmap, kRed) + countPixels(*bitmap, kBlue);
    // All 20*20 = 400 pixels are pure red or blue unless some were blended.
    EXPECT_EQ(pure < 400, c.blends) << pure;
    // A destination of the source's size is copied whatever the filter.
    gc.drawImage(image->surface(), RectD{0, 0, 2, 2}, RectD{0, 0, 2, 2});
    EXPECT_EQ(bitmap->pixelAt(0, 0), kRed);
    // This pixel lay in the red quarter of the enlarged picture, so blue here comes from the
    // second drawing.
    EXPECT_EQ(bitmap->pixelAt(1, 1), kBlue);
  }
}

TEST(GraphicsContext, GlyphsDrawInTheFillColour) {
  auto bitmap = whiteBitmap(60, 40);
  GraphicsContext& gc = *bitmap->context();
  cairo_font_face_t* face =
      cairo_toy_font_face_create("DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
  cairo_matrix_t size, identity;
  cairo_matrix_init_scale(&size, 30, 30);
  cairo_matrix_init_identity(&identity);
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_scaled_font_t* font = cairo_scaled_font_create(face, &size, &identity, options);
  cairo_glyph_t* glyphs = nullptr;
  int count = 0;
  // The glyphs are laid out from (0, 0), and drawGlyphs shifts them to a baseline at y = 32. As
  // glyphs starts null, cairo allocates the array, which is why cairo_glyph_free releases it
  // below.
  ASSERT_EQ(cairo_scaled_font_text_to_glyphs(font, 0, 0, "HH", 2, &glyphs, &count, nullptr, nullptr,
                                             nullptr),
            CAIRO_STATUS_SUCCESS);
  gc.setFillColor(Color(kRed));
  gc.drawGlyphs(font, glyphs, count, 5, 32);
  EXPECT_GT(countPixels(*bitmap, kRed), 100);
  // Nothing above the cap height nor left of the origin.
  EXPECT_EQ(countPixels(*bitmap, kRed, IntRect{0, 0, 60, 5}), 0);
  EXPECT_EQ(countPixels(*bitmap, kRed, IntRect{0, 0, 5, 40}), 0);
  cairo_glyph_free(glyphs);
  cairo_scaled_font_destroy(font);
  cairo_font_options_destroy(options);
  cairo_font_face_destroy(face);
}

TEST(GraphicsContext, AContextWithoutCairoPaintsNothing) {
  GraphicsContext gc(nullptr);
  EXPECT_TRUE(gc.paintingDisabled());
  // With a null cairo context every call here has to return without reaching cairo, layers and
  // state changes included.
  gc.save();
  gc.translate(3, 3);
  gc.clip(IntRect{0, 0, 1, 1});
  gc.fillRect(IntRect{0, 0, 5, 5}, Color(kRed));
  gc.drawLine(IntPoint{0, 0}, IntPoint{5, 5});
  gc.beginTransparencyLayer(0.3f);
  gc.endTransparencyLayer();
  gc.restore();
  EXPECT_EQ(gc.getCTM(), AffineTransform{});
}

TEST(ImageBuffer, RefusesSizesItCannotHoldAndEncodesPNG) {
  EXPECT_EQ(ImageBuffer::create(0, 10), nullptr);
  EXPECT_EQ(ImageBuffer::create(10, -1), nullptr);
  // Each side is 32768, which makes 2^30 pixels, or 4 GiB at four bytes each.
  EXPECT_EQ(ImageBuffer::create(1 << 15, 1 << 15), nullptr);
  auto bitmap = ImageBuffer::create(3, 2);
  ASSERT_NE(bitmap, nullptr);
  EXPECT_EQ(cairo_image_surface_get_format(bitmap->surface()), CAIRO_FORMAT_ARGB32);
  EXPECT_EQ(bitmap->pixelAt(0, 0), 0u);  // starts transparent
  // A read outside gives 0, the same as a transparent pixel, so the value alone does not tell them
  // apart.
  EXPECT_EQ(bitmap->pixelAt(3, 0), 0u);  // outside
  bitmap->clear(Color(0xFF102030));
  EXPECT_EQ(bitmap->pixelAt(2, 1), 0xFF102030u);
  const std::string png = bitmap->toPNG();
  // Ends the test on an empty or cut-off result before substr is used; a PNG starts with an
  // eight-byte signature.
  ASSERT_GT(png.size(), 8u);
  // The signature's first byte is not a letter, so the name starts at index 1.
  EXPECT_EQ(png.substr(1, 3), "PNG");
}

}  // namespace
