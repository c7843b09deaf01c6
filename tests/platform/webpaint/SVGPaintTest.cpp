// SVG pictures painted by librsvg: documents and inline svg, their images
// inlined as data: URIs through the host's loads, and nothing read behind
// the host's back.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "PaintTestSupport.h"
#include "platform/webengine/Element.h"
#include "platform/webengine/FrameView.h"
#include "platform/webengine/SVGPainter.h"
#include "platform/webengine/SVGSVGElement.h"
#include "support/ScratchFolder.h"

namespace {

using namespace WebCore;
using namespace paint_test::colors;
using paint_test::countPixels;
using paint_test::ImageHost;
using paint_test::PicturePage;
using paint_test::whiteBitmap;

const char kSquares[] =
    "<svg xmlns='http://www.w3.org/2000/svg' width='40' height='20'>"
    "<rect width='20' height='20' fill='#f00'/><rect x='20' width='20' height='20' "
    "fill='#00f'/></svg>";

TEST(SVGPaint, DocumentPaintsAtItsSizeTimesZoom) {
  PicturePage page(kSquares);
  const Element* root = page.document()->documentElement();
  ASSERT_TRUE(root);
  for (float zoom : {1.0f, 2.0f, 0.5f}) {
    SCOPED_TRACE(zoom);
    auto bitmap = whiteBitmap(100, 50);
    ASSERT_TRUE(paintSVGDocument(*bitmap->context(), *root, zoom));
    const int side = static_cast<int>(20 * zoom);
    EXPECT_EQ(countPixels(*bitmap, kRed), side * side);
    EXPECT_EQ(countPixels(*bitmap, kBlue, IntRect{side, 0, side, side}), side * side);
    EXPECT_EQ(countPixels(*bitmap, kWhite), 100 * 50 - 2 * side * side);
  }
  auto bitmap = whiteBitmap(10, 10);
  EXPECT_FALSE(paintSVGDocument(*bitmap->context(), *root, 0));
}

TEST(SVGPaint, PercentagesFillTheViewAndTheViewBoxMapsIntoIt) {
  PicturePage page(
      "<svg xmlns='http://www.w3.org/2000/svg' width='100%' height='100%' viewBox='0 0 10 10'>"
      "<rect width='5' height='10' fill='red'/></svg>",
      "image/svg+xml", 60, 60);
  auto bitmap = whiteBitmap(60, 60);
  ASSERT_TRUE(paintSVGDocument(*bitmap->context(), *page.document()->documentElement(), 1));
  EXPECT_EQ(countPixels(*bitmap, kRed), 30 * 60);
  EXPECT_EQ(countPixels(*bitmap, kRed, IntRect{0, 0, 30, 60}), 30 * 60);
}

TEST(SVGPaint, TheFrameViewPaintsAnSVGDocumentAtItsScrollPosition) {
  PicturePage page(
      "<svg xmlns='http://www.w3.org/2000/svg' width='100%' height='100%' viewBox='0 0 10 10'>"
      "<rect width='5' height='10' fill='red'/></svg>",
      "image/svg+xml", 60, 60);
  FrameView* view = page.frame()->view();
  auto bitmap = whiteBitmap(60, 60);
  view->paint(bitmap->context(), {0, 0, 60, 60});
  EXPECT_EQ(countPixels(*bitmap, kRed, IntRect{0, 0, 30, 60}), 30 * 60);
  EXPECT_EQ(countPixels(*bitmap, kRed), 30 * 60);
  view->setScrollPosition({10, 0});
  auto scrolled = whiteBitmap(60, 60);
  view->paint(scrolled->context(), {0, 0, 60, 60});
  EXPECT_EQ(countPixels(*scrolled, kRed), 20 * 60);
}

TEST(SVGPaint, ImagesComeThroughTheHostAsDataURIs) {
  ImageHost host(
      {{"brevel:/book/images/red.png", paint_test::solidPNG(4, 4, 0xFF0000), ""},
       {"brevel:/book/art/blue.png", paint_test::solidPNG(4, 4, 0x0000FF), "image/png"}});
  PicturePage page(
      "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' "
      "width='30' height='10'><image xlink:href='red.png' width='10' height='10'/>"
      "<image href='../art/blue.png' x='10' width='10' height='10'/>"
      "<image href='missing.png' x='20' width='10' height='10'/></svg>");
  const Element* root = page.document()->documentElement();
  ASSERT_TRUE(root);
  const std::string markup = serializeSVGForPainting(*root);
  EXPECT_NE(markup.find("xlink:href=\"data:image/png;base64,iVBOR"), std::string::npos);
  EXPECT_NE(markup.find("href=\"data:image/png;base64,"), std::string::npos);
  EXPECT_EQ(markup.find("missing.png"), std::string::npos);  // a failed load loses its reference
  EXPECT_EQ(markup.find("red.png"), std::string::npos);
  const auto& seen = ImageHost::seen();
  EXPECT_NE(std::find(seen.begin(), seen.end(), "brevel:/book/images/red.png"), seen.end());
  EXPECT_NE(std::find(seen.begin(), seen.end(), "brevel:/book/art/blue.png"), seen.end());
  auto bitmap = whiteBitmap(30, 10);
  ASSERT_TRUE(paintSVGDocument(*bitmap->context(), *root, 1));
  EXPECT_EQ(countPixels(*bitmap, kRed, IntRect{0, 0, 10, 10}), 100);
  EXPECT_EQ(countPixels(*bitmap, kBlue, IntRect{10, 0, 10, 10}), 100);
  EXPECT_EQ(countPixels(*bitmap, kWhite, IntRect{20, 0, 10, 10}), 100);
}

// librsvg gets no base file: a picture that names a real file by path or
// file: URL shows nothing of it when the host does not answer.
TEST(SVGPaint, LibrsvgReadsNoFileOfItsOwn) {
  testsupport::ScratchFolder folder("webpaint-svg");
  const std::string png = folder.file("red.png");
  std::ofstream(png, std::ios::binary) << paint_test::solidPNG(4, 4, 0xFF0000);
  const std::string other = folder.file("other.svg");
  std::ofstream(other) << "<svg xmlns='http://www.w3.org/2000/svg' id='x'>"
                          "<rect id='r' width='10' height='10' fill='red'/></svg>";
  ImageHost host({});
  PicturePage page(
      "<svg xmlns='http://www.w3.org/2000/svg' "
      "xmlns:xlink='http://www.w3.org/1999/xlink' width='30' height='10'>"
      "<image xlink:href='file://" +
          png +
          "' width='10' height='10'/>"
          "<image href='" +
          png +
          "' x='10' width='10' height='10'/>"
          "<use href='file://" +
          other + "#r' x='20'/></svg>",
      "image/svg+xml", 0, 0, "file://" + folder.file("picture.svg"));
  auto bitmap = whiteBitmap(30, 10);
  (void)paintSVGDocument(*bitmap->context(), *page.document()->documentElement(), 1);
  EXPECT_EQ(countPixels(*bitmap, kRed), 0);
}

TEST(SVGPaint, InlineSvgOfAnHTMLDocumentPaintsIntoItsBox) {
  PicturePage page(
      "<p>before<svg viewBox='0 0 2 1' xmlns:ed='urn:e'><rect width='1' height='1' fill='red'/>"
      "<ed:meta/><foreignObject><p>html</p></foreignObject></svg>",
      "text/html");
  std::vector<Element*> found = page.document()->getElementsByTagName(u"svg");
  ASSERT_EQ(found.size(), 1u);
  const std::string markup = serializeSVGForPainting(*found[0]);
  EXPECT_EQ(markup.find("foreignObject"), std::string::npos) << markup;
  EXPECT_EQ(markup.find("html"), std::string::npos);
  EXPECT_EQ(markup.find("ed:"), std::string::npos);
  auto bitmap = whiteBitmap(80, 60);
  ASSERT_TRUE(paintSVG(*bitmap->context(), *found[0], RectD{10, 10, 40, 20}));
  EXPECT_EQ(countPixels(*bitmap, kRed), 20 * 20);
  EXPECT_EQ(countPixels(*bitmap, kRed, IntRect{10, 10, 20, 20}), 400);
  // Not an svg element, an empty box, a context without cairo: nothing.
  EXPECT_FALSE(paintSVG(*bitmap->context(), *page.document()->body(), RectD{0, 0, 5, 5}));
  EXPECT_FALSE(paintSVG(*bitmap->context(), *found[0], RectD{0, 0, 0, 5}));
  GraphicsContext none(nullptr);
  EXPECT_FALSE(paintSVG(none, *found[0], RectD{0, 0, 5, 5}));
}

TEST(SVGPaint, MarkupIsEscapedAndStaysOneWellFormedPicture) {
  PicturePage page(
      "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'>"
      "<text id='a&quot;b&lt;'>x &amp; &lt;y&gt;</text></svg>");
  const std::string markup = serializeSVGForPainting(*page.document()->documentElement());
  EXPECT_EQ(
      markup,
      "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
      "width=\"10\" height=\"10\"><text id=\"a&quot;b&lt;\">x &amp; &lt;y&gt;</text></svg>");
  // The serialisation reads back as the same picture.
  PicturePage again(markup);
  EXPECT_EQ(serializeSVGForPainting(*again.document()->documentElement()), markup);
}

}  // namespace
