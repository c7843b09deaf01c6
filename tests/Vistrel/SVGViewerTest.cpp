// The SVG viewer: the XML pre-check and the size probe, the framework's
// image sniffing through the installed probe, the view's scale and zoom,
// and both render forms with windows that reach past the buffer or the
// painted image.
#include <cairo.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "VLX/GraphicsInternal/ImageBuffer.h"
#include "Vistrel/ResourceProviderRegistry.h"
#include "Vistrel/SVGImageInfo.h"
#include "Vistrel/SVGViewer.h"
#include "VistrelTestSupport.h"
#include "ZTM/Foundation/Buffer.h"
#include "platform/webengine/Frame.h"
#include "platform/webengine/FrameView.h"
#include "platform/webengine/ImageBuffer.h"

namespace svg_viewer_test {
namespace {

// The pointer borrows the string's storage and carries no length, so the string must outlive its
// use and the caller passes size() alongside.
const unsigned char* bytesOf(const std::string& text) {
  return reinterpret_cast<const unsigned char*>(text.data());
}

// The sizes go into the attributes verbatim, which lets cases pass units, percentages or a
// negative number. The extra text lands inside the start tag right after the height's closing
// quote, and the body is not checked, so a case can break the XML on purpose.
std::string svg(const std::string& width, const std::string& height,
                const std::string& body = std::string(), const std::string& extra = std::string()) {
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + width + "\" height=\"" + height +
         "\"" + extra + ">" + body + "</svg>";
}

// The two outputs show how far the probe got. A row that keeps 7 was refused before any size was
// written; a row with -1 passed the check of its first bytes, but the parsed document gave no svg
// root. Both return false, so the sizes are what tells the two refusals apart.
TEST(SVGProperties, SizesAndRefusals) {
  struct Case {
    const char* name;
    std::string bytes;
    bool isSVG;
    int width, height;  // 7 means untouched
  };
  const Case cases[] = {
      {"four bytes", "<svg", false, 7, 7},
      {"not XML", "hello, world", false, 7, 7},
      {"XML whose root is no svg", "<html><body/></html>", false, -1, -1},
      {"svg outside the SVG namespace", "<svg width=\"5\" height=\"5\"/>", false, -1, -1},
      {"10.7 user units", svg("10.7", "20.2"), true, 10, 20},
      {"pixel units", svg("30px", "40px"), true, 30, 40},
      {"a percentage root: the engine's relative value", svg("50%", "100%"), true, 150, 150},
      {"no sizes: the whole view", "<svg xmlns=\"http://www.w3.org/2000/svg\"/>", true, 300, 150},
      {"broken within the first read", svg("5", "5", "<rect", ""), false, 7, 7},
      // Only the start is checked: a fault far into the bytes passes the
      // check and leaves no svg root.
      {"a well-formed start, broken far later",
       svg("5", "5", "<g>" + std::string(100000, ' ') + "<rect"), false, -1, -1},
      {"an external DTD is not loaded",
       "<!DOCTYPE svg SYSTEM \"/nonexistent/dtd\">" + svg("12", "13"), true, 12, 13},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Set anew for each row, since a 7 left over or overwritten by the previous row would make the
    // untouched check meaningless.
    int width = 7, height = 7;
    EXPECT_EQ(readSVGImageProperties(bytesOf(c.bytes), int(c.bytes.size()), width, height, nullptr),
              c.isSVG);
    EXPECT_EQ(width, c.width);
    EXPECT_EQ(height, c.height);
  }
  // A null pointer is refused even though the length claims 100 bytes, and the outputs stay as
  // they were.
  int width = 7, height = 7;
  EXPECT_FALSE(readSVGImageProperties(nullptr, 100, width, height, nullptr));
  EXPECT_EQ(width, 7);
}

// Width and height differ, so a reader that swapped them would fail here.
TEST(SVGProperties, TheFrameworkSniffsSVGThroughTheLibrary) {
  const std::string bytes = svg("21", "34");
  std::unique_ptr<VLX::GraphicsInternal::ImageBuffer> image(
      VLX::GraphicsInternal::ImageBuffer::createImageBuffer(
          new ZTM::Foundation::Buffer(bytesOf(bytes), bytes.size()), nullptr));
  ASSERT_TRUE(image);
  EXPECT_EQ(image->getType(), VLX::Graphics::IImageBuffer::kTypeSVG);
  EXPECT_EQ(image->getWidth(), 21);
  EXPECT_EQ(image->getHeight(), 34);
}

// Creating a viewer with a provider puts that provider in the registry, and destroying the viewer
// takes it out again. The test counts the entry on both sides of the viewer's life.
TEST(SVGProperties, TheProviderAnswersWhileTheImageLives) {
  std::unique_ptr<WebCore::ImageBuffer> pixel = WebCore::ImageBuffer::create(1, 1);
  // The colour is alpha, red, green, blue from the high byte down: opaque blue.
  pixel->clear(WebCore::Color(0xFF0000FF));
  vistrel_test::TableProvider provider;
  provider.resources["brevel:/images/dot.png"] = pixel->toPNG();
  const std::string bytes =
      svg("10", "10", "<image href=\"brevel:/images/dot.png\" width=\"10\" height=\"10\"/>");
  std::unique_ptr<SVGViewer> viewer(
      SVGViewer::create(bytesOf(bytes), int(bytes.size()), &provider));
  ASSERT_TRUE(viewer);
  EXPECT_EQ(getResourceProviderMap().count(getResourceProviderId(provider)), 1u);
  // The buffer starts as zeros, so a blue byte of 255 must have been painted. A white background
  // would also give 255 there, which is why the red byte is checked to be 0 as well.
  std::vector<unsigned char> buffer(10 * 10 * 4, 0);
  VLX::Graphics::EColorByteOrder order;
  ASSERT_TRUE(viewer->render(buffer.data(), 10, 10, 0, 0, 10, 10, 0, 0, 10, 10, order));
  EXPECT_FALSE(provider.asked.empty());
  EXPECT_EQ(buffer[0], 0);
  EXPECT_EQ(buffer[2], 255) << "the provider's blue dot is drawn";
  // The viewer has to be gone before the second count, as the entry lasts as long as it does.
  viewer.reset();
  EXPECT_EQ(getResourceProviderMap().count(getResourceProviderId(provider)), 0u);
}

TEST(SVGViewerCreate, RefusesWhatIsNoSVGImage) {
  for (const std::string& bytes :
       {std::string("<svg"), std::string("<root/>"), std::string("not xml at all")})
    EXPECT_EQ(SVGViewer::create(bytesOf(bytes), int(bytes.size()), nullptr), nullptr) << bytes;
  // This one is well-formed SVG in the right namespace, so it is the negative width that must be
  // refused.
  const std::string negative = svg("-4", "5");
  EXPECT_EQ(SVGViewer::create(bytesOf(negative), int(negative.size()), nullptr), nullptr);
}

// An image of 40 x 30 user units, viewed at several scales.
TEST(SVGViewResize, ScalesTheViewAndZoomsByTheSmallerFactor) {
  // Each axis scales by target over reference. In the first row the factors are 200/100 = 2 and
  // 100/100 = 1, so 40 x 30 becomes 80 x 30 and the zoom is the smaller factor, 1. In the second
  // they are 20/40 = 0.5 and 60/30 = 2, giving 20 x 60 at zoom 0.5. Refused rows have a zero
  // reference, a negative target, or a result too large for an int (40 x 2000000000); their zeros
  // are never compared.
  struct Case {
    int referenceWidth, referenceHeight, targetWidth, targetHeight;
    bool ok;
    int viewWidth, viewHeight;
    float zoom;
  };
  const Case cases[] = {
      {100, 100, 200, 100, true, 80, 30, 1.0f},
      {40, 30, 20, 60, true, 20, 60, 0.5f},
      {80, 80, 3, 5, true, 2, 2, 0.0375f},  // 40 x 0.0375 = 1.5 rounds away to 2
      {0, 100, 200, 100, false, 0, 0, 0},
      {100, 0, 200, 100, false, 0, 0, 0},
      {1, 1, -5, 5, false, 0, 0, 0},
      {1, 1, 2000000000, 1, false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.referenceWidth << "x" << c.referenceHeight << " -> "
                                    << c.targetWidth << "x" << c.targetHeight);
    const std::string bytes = svg("40", "30");
    SVGImageInfo* info = new SVGImageInfo(bytesOf(bytes), int(bytes.size()), nullptr);
    SVGView view(info);
    // Drops the reference that came with new. The reads through info further down rely on the view
    // still holding its own, so info must not be used once the view is gone.
    info->deref();
    ASSERT_EQ(view.resizeView(c.referenceWidth, c.referenceHeight, c.targetWidth, c.targetHeight),
              c.ok);
    if (!c.ok) continue;
    EXPECT_EQ(info->frameView()->width(), c.viewWidth);
    EXPECT_EQ(info->frameView()->height(), c.viewHeight);
    EXPECT_FLOAT_EQ(info->mainFrame()->textZoomFactor(), c.zoom);
    // Sizes stay those of the image, whatever the view became.
    EXPECT_EQ(info->getWidth(), 40);
  }
}

// Four of these bytes in a row mark a pixel nobody wrote. A painted pixel cannot look like that,
// because its fourth byte is 0.
constexpr unsigned char kSentinel = 0xAB;

// A 40 x 40 image: red left half, blue right half.
const std::string& halves() {
  // Built once and kept until exit, so a viewer made from these bytes never outlives them.
  static const std::string bytes =
      svg("40", "40",
          "<rect x=\"0\" y=\"0\" width=\"20\" height=\"40\" fill=\"#ff0000\"/>"
          "<rect x=\"20\" y=\"0\" width=\"20\" height=\"40\" fill=\"#0000ff\"/>");
  return bytes;
}

struct Pixels {
  int width, height;
  std::vector<unsigned char> bytes;
  // The factors are widened before they are multiplied, and nothing is added as slack, so the
  // first byte past the last row is already out of bounds.
  Pixels(int w, int h) : width(w), height(h), bytes(size_t(w) * size_t(h) * 4, kSentinel) {}
  // 'r', 'b', 'w' (white), '.' (untouched) or '?'.
  char at(int x, int y) const {
    // Rows are packed without padding: in a buffer 100 wide, pixel (10, 10) starts at byte (10 *
    // 100 + 10) * 4 = 4040.
    const unsigned char* p = &bytes[(size_t(y) * width + x) * 4];
    if (p[0] == kSentinel && p[1] == kSentinel && p[2] == kSentinel && p[3] == kSentinel)
      return '.';
    // The unused fourth byte has to come out as 0; anything else is reported as '?' and fails
    // whichever probe reads it.
    if (p[3] != 0) return '?';
    if (p[0] == 255 && p[1] == 0 && p[2] == 0) return 'r';
    if (p[0] == 0 && p[1] == 0 && p[2] == 255) return 'b';
    if (p[0] == 255 && p[1] == 255 && p[2] == 255) return 'w';
    return '?';
  }
};

// Windows of the doubled image (80 x 80 painted) into a 100 x 100 buffer
// that is exactly as large as it says, so that any write past it is a
// sanitizer fault; probes say which pixels show what.
TEST(SVGBufferRender, WindowsAreCutToTheBufferAndToThePaintedImage) {
  struct Probe {
    int x, y;
    char expect;
  };
  struct Case {
    const char* name;
    int sourceX, sourceY, destX, destY;
    std::vector<Probe> probes;
  };
  // A 40-unit source drawn 80 wide doubles the image, so red covers painted columns 0 to 39 and
  // blue 40 to 79. At destination 10 the colours meet at column 50 and end before 90. At -50 the
  // buffer starts at painted column 50, already blue, and the image ends before 30. A source x of
  // 30 skips 60 painted columns and leaves 20. A source of -10 shifts the image 20 pixels in.
  const Case cases[] = {
      {"whole image at (10, 10)",
       0,
       0,
       10,
       10,
       {{10, 10, 'r'}, {49, 89, 'r'}, {50, 10, 'b'}, {89, 89, 'b'}, {9, 10, '.'}, {90, 90, '.'}}},
      {"a window ending past the buffer's edge",
       0,
       0,
       60,
       60,
       {{60, 60, 'r'}, {99, 99, 'r'}, {59, 60, '.'}}},
      {"negative destination", 0, 0, -50, -50, {{0, 0, 'b'}, {29, 29, 'b'}, {30, 30, '.'}}},
      {"source window past the painted image",
       30,
       0,
       0,
       0,
       {{0, 0, 'b'}, {19, 79, 'b'}, {20, 0, '.'}, {79, 0, '.'}}},
      {"negative source", -10, -10, 0, 0, {{19, 19, '.'}, {20, 20, 'r'}, {79, 79, 'b'}}},
      {"destination wholly past the buffer", 0, 0, 100, 0, {{99, 0, '.'}}},
  };
  SVGViewer* raw = SVGViewer::create(bytesOf(halves()), int(halves().size()), nullptr);
  ASSERT_TRUE(raw);
  // One viewer serves every case in turn, so a render whose window leaked into the next one would
  // show up here.
  std::unique_ptr<SVGViewer> viewer(raw);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Pixels buffer(100, 100);
    // Starts as a different order from the one expected, so that finding RGBX afterwards proves
    // the render set it.
    VLX::Graphics::EColorByteOrder order = VLX::Graphics::eColorByteOrderBGRA;
    ASSERT_TRUE(viewer->render(buffer.bytes.data(), 100, 100, c.sourceX, c.sourceY, 40, 40, c.destX,
                               c.destY, 80, 80, order));
    EXPECT_EQ(order, VLX::Graphics::eColorByteOrderRGBX);
    for (const Probe& p : c.probes) EXPECT_EQ(buffer.at(p.x, p.y), p.expect) << p.x << "," << p.y;
  }
  Pixels buffer(10, 10);
  VLX::Graphics::EColorByteOrder order = VLX::Graphics::eColorByteOrderBGRA;
  // An empty source window (width 0) is refused, and so is a null buffer below; neither may write
  // a pixel.
  EXPECT_FALSE(viewer->render(buffer.bytes.data(), 10, 10, 0, 0, 0, 40, 0, 0, 10, 10, order));
  EXPECT_EQ(order, VLX::Graphics::eColorByteOrderBGRA) << "a refused render leaves order alone";
  EXPECT_FALSE(viewer->render(nullptr, 10, 10, 0, 0, 40, 40, 0, 0, 10, 10, order));
  EXPECT_EQ(buffer.at(0, 0), '.');
}

TEST(SVGContextRender, DrawsTheWindowAtTheDestinationOnly) {
  std::unique_ptr<SVGViewer> viewer(
      SVGViewer::create(bytesOf(halves()), int(halves().size()), nullptr));
  ASSERT_TRUE(viewer);
  // The surface is painted green first, a colour the image lacks, so any pixel the render leaves
  // alone can be recognised.
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 100, 100);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, 0, 1, 0);
  cairo_paint(cr);
  // The right half of the image (from x = 20 units) at (10, 5), doubled,
  // reaching 40 px past the painted image.
  ASSERT_TRUE(viewer->render(cr, 20, 0, 40, 40, 10, 5, 80, 80));
  // A source height of 0 is refused, and the pixel checks below also show that the call drew
  // nothing.
  EXPECT_FALSE(viewer->render(cr, 0, 0, 40, 0, 0, 0, 80, 80));
  // Cairo may hold drawing back, so the surface is flushed before its pixels are read directly.
  cairo_surface_flush(surface);
  auto pixel = [&](int x, int y) { return vistrel_test::surfacePixel(surface, x, y); };
  // Source x 20 is painted column 40, which leaves 40 of the 80 columns: blue runs from x = 10 to
  // 49. All 80 rows exist, so it runs from y = 5 to 84, and row 85 is green again.
  EXPECT_EQ(pixel(9, 5), 0x00FF00u) << "left of the destination";
  EXPECT_EQ(pixel(10, 5), 0x0000FFu);
  EXPECT_EQ(pixel(49, 84), 0x0000FFu);
  EXPECT_EQ(pixel(50, 5), 0x00FF00u) << "past the painted image the context keeps its pixels";
  EXPECT_EQ(pixel(10, 85), 0x00FF00u);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}

}  // namespace
}  // namespace svg_viewer_test
