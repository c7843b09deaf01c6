// SVG pictures painted by librsvg: documents and inline svg, their images
// inlined as data: URIs through the host's loads, and nothing read behind
// the host's back.
#include <gtest/gtest.h>
#include <pthread.h>

#include <fstream>
#include <limits>
#include <string>

#include "PaintTestSupport.h"
#include "platform/webengine/Element.h"
#include "platform/webengine/FrameView.h"
#include "platform/webengine/SVGFontSizeBound.h"
#include "platform/webengine/SVGPainter.h"
#include "platform/webengine/SVGSVGElement.h"
#include "platform/webengine/SVGSheetReferences.h"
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

// The picture fills the box inside the svg element's borders and padding;
// a hidden one paints nothing.
TEST(SVGPaint, InlineSvgPaintsInsideItsBordersAndPadding) {
  for (const char* visibility : {"visible", "hidden"}) {
    SCOPED_TRACE(visibility);
    PicturePage page(std::string("<!DOCTYPE html><body style='margin:0'><svg style='visibility:") +
                         visibility +
                         ";padding:5px;border:3px solid #00f' viewBox='0 0 1 1' width='20'>"
                         "<rect width='1' height='1' fill='red'/></svg>",
                     "text/html", 60, 60, "brevel:/book/page.html");
    page.frame()->view()->layout();
    auto bitmap = page.paintView(60, 60);
    const bool shown = visibility[0] == 'v';
    EXPECT_EQ(countPixels(*bitmap, kRed), shown ? 20 * 20 : 0);
    EXPECT_EQ(countPixels(*bitmap, kRed, IntRect{8, 8, 20, 20}), shown ? 20 * 20 : 0);
  }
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

// The bound of an element's font size, in each form a size is declared:
// units and keywords against the parent's bound, the style attribute and
// the shorthand, every size a style sheet declares, CSS escapes and
// comments read as the CSS parser reads them.
TEST(SVGPaint, FontSizeBoundsTakeEveryFormOfASize) {
  SVGFontSizeBound none;
  const struct {
    const char* attribute;
    const char* style;
    double expected;
  } cases[] = {
      {"", "", 20},  // inherited
      {"12", "", 12},
      {"12px", "", 12},
      {" 3E6 ", "", 3e6},
      {"1in", "", 96},
      {"2.54cm", "", 96},
      {"75pt", "", 100},
      {"150%", "", 30},
      {"3em", "", 60},
      {"2ex", "", 40},
      {"1zz", "", 96},  // a unit not known: the largest absolute one
      {"larger", "", 24},
      {"xx-large", "", 48},
      {"1e999", "", std::numeric_limits<double>::infinity()},
      {"-5", "", 20},  // no size
      {"serif", "", 20},
      {"10", "font-size: 3000000px", 3e6},
      {"", "fill:red;FONT-SIZE:5em", 100},
      {"", "font: bold 7e6px/1 'Big 9e9', serif", 7e6},
      {"", "font-family: x; font-weight: 900", 20},
      {"", "font-s\\69ze: 4e6px", 4e6},
      {"", "font-s\\000069 ze: 4e6px", 4e6},
      {"", "font-size/* a comment */: 5e6px", 5e6},
      {"", "font-family: \\5B8B\\4F53; font-size: 6e6px", 6e6},
  };
  for (const auto& c : cases)
    EXPECT_DOUBLE_EQ(none.elementBound(20, c.attribute, c.style), c.expected)
        << c.attribute << " | " << c.style;
  // A size a style sheet declares counts for every element: it may match.
  SVGFontSizeBound sheet;
  sheet.addStyleSheet("text.a { fill: red } .b { font: italic 9E6px serif } .c{font-size:200%}");
  EXPECT_DOUBLE_EQ(sheet.elementBound(20, "10", ""), 9e6);
  SVGFontSizeBound relative;
  relative.addStyleSheet(".c{font-size:200%}");
  EXPECT_DOUBLE_EQ(relative.elementBound(20, "10", ""), 40);
}

// The references a sheet's rules declare go to the elements their last
// compound's class or id names (without case), or to every element when
// it names neither; rules inside at-rule blocks count, comments do not.
TEST(SVGPaint, SheetReferencesGoWhereTheirSelectorsKeyPoints) {
  SVGSheetReferences sheet;
  sheet.addStyleSheet(
      ".plain{fill:red} g > rect.A, .b:hover { mask: url(#m1) } #Special{clip-path:url('#c')}"
      "@media screen { [data-x] .d { filter: url(#f) } } /* .e{mask:url(#no)} */"
      "svg rect[x] {marker-start:url(#all)}");
  const struct {
    const char* classes;
    const char* id;
    std::vector<std::string> ids;
  } cases[] = {
      {"", "", {"all"}},
      {"a", "", {"m1", "all"}},
      {"x  B y", "", {"m1", "all"}},
      {"", "special", {"c", "all"}},
      {"d e plain", "", {"f", "all"}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> ids;
    sheet.idsFor(c.classes, c.id, ids);
    EXPECT_EQ(ids, c.ids) << c.classes << " #" << c.id;
  }
}

// librsvg lays text out at its size in fixed-point units: from about 1.5
// million px they overflow and it ends the process. A text, tspan or
// textPath whose size may reach the limit is left out of the markup; the
// rest of the picture paints.
TEST(SVGPaint, TextWhoseSizeMayOverflowIsLeftOut) {
  const std::string square = "<rect width='10' height='10' fill='#f00'/>";
  const struct {
    const char* content;
    bool textKept;
  } cases[] = {
      {"<text x='12' y='19' font-size='12'>A</text>", true},
      {"<text x='12' y='19' font-size='50000'>A</text>", true},
      {"<g font-size='3000000'><text x='12' y='19' font-size='10'>A</text></g>", true},
      {"<text y='9' font-size='3000000'>A</text>", false},
      {"<text y='9' style='font-size:3e6px'>A</text>", false},
      {"<text y='9' style='font: 3000000px serif'>A</text>", false},
      {"<g font-size='3000000'><text y='9'>A</text></g>", false},
      {"<g font-size='1000em'><g font-size='1000em'><text y='9'>A</text></g></g>", false},
      {"<text y='9' font-size='40000in'>A</text>", false},
      {"<text y='9' font-size='300000000%'>A</text>", false},
      {"<style>.x{font-s\\69ze:3e6px}</style><text y='9' class='y'>A</text>", false},
      {"<text y='9'><tspan font-size='3000000'>A</tspan></text>", false},
      // A use element's copy takes its sizes from the use element.
      {"<defs><text id='t' y='9'>A</text></defs><g font-size='3e6'><use href='#t'/></g>", false},
      {"<defs><g id='t'><text y='9'>A</text></g></defs><use xlink:href='#t' font-size='3e6'/>",
       false},
      {"<defs><symbol id='s'><text y='9' font-size='2em'>A</text></symbol></defs>"
       "<use href='#s' style='font-size:1e6px'/>",
       false},
      {"<defs><g id='a'><text y='9' font-size='10em'>A</text></g></defs>"
       "<defs><g id='b'><use href='#a' font-size='10em'/></g></defs>"
       "<use href='#b' font-size='100000'/>",
       false},
      {"<g id='loop' font-size='2em'><use href='#loop'/><text x='12' y='19'>A</text></g>", false},
      {"<defs><text id='t' x='12' y='19'>A</text></defs><use href='#t' font-size='20'/>"
       "<use href='#t' font-size='30'/>",
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.content);
    PicturePage page(
        "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' "
        "width='20' height='20'>" +
        square + c.content + "</svg>");
    ASSERT_TRUE(page.document()->documentElement());
    const std::string markup = serializeSVGForPainting(*page.document()->documentElement());
    EXPECT_EQ(markup.find(">A<") != std::string::npos, c.textKept) << markup;
    EXPECT_NE(markup.find("<rect"), std::string::npos);
    auto bitmap = whiteBitmap(20, 20);
    ASSERT_TRUE(
        paintSVG(*bitmap->context(), *page.document()->documentElement(), RectD{0, 0, 20, 20}));
    // A text left out leaves the square whole; one kept may cover it.
    if (c.textKept)
      EXPECT_LT(countPixels(*bitmap, kWhite), 20 * 20);
    else
      EXPECT_EQ(countPixels(*bitmap, kRed, IntRect{0, 0, 10, 10}), 100);
  }
}

// Each octave of a turbulence filter costs as much as the first and adds
// half as much: past 24 they add less than a float's precision, and a
// count of a hundred million painted for hours. A number past the limit is
// written as the limit; what is no number stays.
TEST(SVGPaint, TurbulenceOctavesPastTheLimitAreWrittenAsTheLimit) {
  const struct {
    const char* octaves;
    const char* written;
  } cases[] = {
      {"1", "1"},    {"24", "24"},          {"25", "24"},   {"100000000", "24"},
      {"1e8", "24"}, {"99999999999", "24"}, {" 30 ", "24"}, {"x", "x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.octaves);
    PicturePage page(std::string("<svg xmlns='http://www.w3.org/2000/svg' width='20' height='20'>"
                                 "<filter id='f'><feTurbulence baseFrequency='0.1' numOctaves='") +
                     c.octaves +
                     "'/></filter><rect width='20' height='20' filter='url(#f)'/></svg>");
    ASSERT_TRUE(page.document()->documentElement());
    const std::string markup = serializeSVGForPainting(*page.document()->documentElement());
    EXPECT_NE(markup.find(std::string("numOctaves=\"") + c.written + "\""), std::string::npos)
        << markup;
    auto bitmap = whiteBitmap(20, 20);
    EXPECT_TRUE(
        paintSVG(*bitmap->context(), *page.document()->documentElement(), RectD{0, 0, 20, 20}));
  }
}

std::string repeated(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

// A picture whose groups nest n deep around a red square, beside a blue
// one.
std::string nestedGroups(int n) {
  return repeated("<g>", n) + "<rect width='10' height='10' fill='#f00'/>" + repeated("</g>", n);
}

// A chain of n use elements, each copying a group that holds the next.
std::string useChain(int n) {
  std::string defs =
      "<defs><rect id='g" + std::to_string(n) + "' width='10' height='10' fill='#f00'/>";
  for (int i = n - 1; i >= 0; --i)
    defs += "<g id='g" + std::to_string(i) + "'><use href='#g" + std::to_string(i + 1) + "'/></g>";
  return defs + "</defs><use href='#g0'/>";
}

// A chain of n masks, each masking its content with the next: by
// attribute, by style attribute or by a style sheet's class rules.
enum class MaskBy { Attribute, Style, Sheet };
std::string maskChain(int n, MaskBy by) {
  std::string sheet = "<style>", out = "<defs>";
  for (int i = 0; i < n; ++i) {
    const std::string next = i + 1 < n ? "url(#m" + std::to_string(i + 1) + ")" : "none";
    const std::string own = "c" + std::to_string(i);
    sheet += "." + own + "{mask:" + next + "}";
    out += "<mask id='m" + std::to_string(i) + "'><rect width='20' height='20' fill='white' " +
           (by == MaskBy::Sheet   ? "class='" + own + "'"
            : by == MaskBy::Style ? "style='mask:" + next + "'"
                                  : "mask='" + next + "'") +
           "/></mask>";
  }
  return (by == MaskBy::Sheet ? sheet + "</style>" : "") + out +
         "</defs><rect width='10' height='10' fill='#f00' mask='url(#m0)'/>";
}

// Paints the picture into the bitmap's top left 20 x 20 on a thread of a
// 1 MiB stack, as small as a reader's may be: what librsvg is handed must
// not nest deeper than that stack holds.
bool paintOnASmallStack(ImageBuffer& bitmap, const Element& root) {
  struct Job {
    GraphicsContext* context;
    const Element* root;
    bool painted = false;
  } job{bitmap.context(), &root};
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, 1 << 20);
  pthread_t thread;
  const bool started = pthread_create(
                           &thread, &attributes,
                           [](void* argument) -> void* {
                             auto* j = static_cast<Job*>(argument);
                             j->painted = paintSVG(*j->context, *j->root, RectD{0, 0, 20, 20});
                             return nullptr;
                           },
                           &job) == 0;
  if (started) pthread_join(thread, nullptr);
  pthread_attr_destroy(&attributes);
  EXPECT_TRUE(started);
  return job.painted;
}

// librsvg recurses a few kilobytes of stack for each level it paints, and
// references nest too: a picture 250 groups deep overran the megabyte of a
// Java thread, a chain of 3,000 use elements the 8 MB of a main thread.
// What would be painted deeper than 64 levels is left out; the rest of the
// picture paints, here on a thread of a megabyte.
TEST(SVGPaint, ContentNestedTooDeepIsLeftOut) {
  const struct {
    std::string content;
    bool redKept;
  } cases[] = {
      {nestedGroups(60), true},
      {nestedGroups(70), false},
      {nestedGroups(250), false},
      {useChain(20), true},
      {useChain(3000), false},
      {maskChain(20, MaskBy::Attribute), true},
      {maskChain(20, MaskBy::Sheet), true},
      {maskChain(300, MaskBy::Attribute), false},
      {maskChain(300, MaskBy::Style), false},
      {maskChain(300, MaskBy::Sheet), false},
      // A sheet's clip path on the picture's groups, its own content of a
      // class that names none: painted.
      {"<style>.a{clip-path:url(#c)} .b{fill:#f00}</style><clipPath id='c'><rect class='b' "
       "width='10' height='10'/></clipPath><g class='a'><rect class='b' width='10' "
       "height='10'/></g>",
       true},
      {"<g id='loop'><use href='#loop'/><rect width='10' height='10' fill='#f00'/></g>", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.content.substr(0, 120));
    PicturePage page(
        "<svg xmlns='http://www.w3.org/2000/svg' width='20' height='20'>"
        "<rect x='10' width='10' height='10' fill='#00f'/>" +
        c.content + "</svg>");
    ASSERT_TRUE(page.document()->documentElement());
    auto bitmap = whiteBitmap(20, 20);
    EXPECT_TRUE(paintOnASmallStack(*bitmap, *page.document()->documentElement()));
    EXPECT_EQ(countPixels(*bitmap, kBlue, IntRect{10, 0, 10, 10}), 100);
    EXPECT_EQ(countPixels(*bitmap, kRed, IntRect{0, 0, 10, 10}), c.redKept ? 100 : 0);
  }
}

// An inline svg's references name the page's first element of their id,
// in whichever of the page's pictures it lies: a use copies what it names
// even out of a hidden sprite, while paint servers and clip paths count
// only in pictures the page lays out. Each picture is a 20 x 20 block.
TEST(SVGPaint, ReferencesResolveAcrossThePagesPictures) {
  const std::string red = "<linearGradient id='g'><stop stop-color='#f00'/></linearGradient>";
  const struct {
    const char* name;
    std::string body;
    int red, blue;
  } cases[] = {
      {"a gradient of another picture",
       "<svg>" + red + "</svg><svg><rect width='10' height='10' fill='url(#g)'/></svg>", 100, 0},
      {"a sprite's symbol in a hidden picture",
       "<svg style='display:none'><symbol id='s' viewBox='0 0 1 1'><rect width='1' height='1' "
       "fill='#f00'/></symbol></svg><svg><use href='#s' width='10' height='10'/></svg>",
       100, 0},
      {"a symbol inside a hidden block, by xlink:href",
       "<div style='display:none'><svg><symbol id='s' viewBox='0 0 1 1'><rect width='1' "
       "height='1' fill='#f00'/></symbol></svg></div><svg><use xlink:href='#s' width='10' "
       "height='10'/></svg>",
       100, 0},
      {"a gradient of a hidden picture names nothing: the fallback colour",
       "<svg style='display:none'>" + red +
           "</svg><svg><rect width='10' height='10' fill='url(#g) #00f'/></svg>",
       0, 100},
      {"of two gradients of one id the page's first wins",
       "<svg>" + red +
           "<rect width='10' height='10' fill='url(#g)'/></svg><svg><linearGradient id='g'><stop "
           "stop-color='#00f'/></linearGradient><rect width='10' height='10' "
           "fill='url(#g)'/></svg>",
       200, 0},
      {"a clip path of another picture",
       "<svg><clipPath id='c'><rect width='5' height='10'/></clipPath></svg><svg><rect width='10' "
       "height='10' fill='#f00' clip-path='url(#c)'/></svg>",
       50, 0},
      {"a group that names a gradient of a third picture, by a style",
       "<svg>" + red +
           "</svg><svg><g id='grp'><rect width='10' height='10' style='fill:url(#g)'/></g></svg>"
           "<svg><use href='#grp'/></svg>",
       200, 0},
      {"an id of its own first in the page",
       "<svg><rect id='r' width='10' height='10' fill='#00f'/><use href='#r' x='10'/></svg>"
       "<svg><rect id='r' width='10' height='10' fill='#f00'/></svg>",
       100, 200},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PicturePage page(
        "<!DOCTYPE html><body style='margin:0'><style>svg{display:block;width:20px;"
        "height:20px}</style>" +
            c.body,
        "text/html", 20, 80, "brevel:/book/page.html");
    page.frame()->view()->layout();
    const uint64_t version = page.document()->domTreeVersion();
    auto bitmap = page.paintView(20, 80);
    EXPECT_EQ(countPixels(*bitmap, kRed), c.red);
    EXPECT_EQ(countPixels(*bitmap, kBlue), c.blue);
    EXPECT_EQ(page.document()->domTreeVersion(), version);  // painting changed nothing
  }
}

// The copy keeps an id only on the page's first element of it, and a
// cycle of uses across pictures, or a chain far too long, ends.
TEST(SVGPaint, CopiesOfPicturesKeepOneElementPerIdAndEnd) {
  PicturePage page(
      "<!DOCTYPE html><body><svg><linearGradient id='g'/><g id='a'><use href='#b'/></g></svg>"
      "<svg><linearGradient id='g'/><g id='b'><use href='#a'/></g><rect id='mine'/></svg>",
      "text/html", 100, 100, "brevel:/book/page.html");
  page.frame()->view()->layout();
  const std::vector<Element*> svgs = page.document()->getElementsByTagName(u"svg");
  ASSERT_EQ(svgs.size(), 2u);
  const std::string markup = serializeSVGForPainting(*svgs[1]);
  EXPECT_EQ(markup.find("id=\"g\""), markup.rfind("id=\"g\"")) << markup;
  EXPECT_NE(markup.find("id=\"mine\""), std::string::npos);
  // The group the use names comes in (its use, a cycle, is left out).
  EXPECT_NE(markup.find("<defs><g id=\"a\">"), std::string::npos) << markup;
  auto bitmap = page.paintView(100, 100);
  // A chain of 3000 pictures, each using the next one's group.
  std::string chain = "<!DOCTYPE html><body>";
  for (int i = 0; i < 3000; ++i)
    chain += "<svg width='2' height='2'><g id='u" + std::to_string(i) + "'><use href='#u" +
             std::to_string(i + 1) + "'/></g></svg>";
  chain += "<svg><g id='u3000'><rect width='1' height='1' fill='#f00'/></g></svg>";
  PicturePage long_(chain, "text/html", 100, 100, "brevel:/book/page.html");
  long_.frame()->view()->layout();
  const std::vector<Element*> first = long_.document()->getElementsByTagName(u"svg");
  ASSERT_FALSE(first.empty());
  auto small = whiteBitmap(20, 20);
  (void)paintOnASmallStack(*small, *first[0]);
  EXPECT_EQ(countPixels(*small, kRed), 0);  // nested past what painting reaches
}

// The page's style sheets reach its inline pictures' elements: their SVG
// painting properties win over presentation attributes as author rules
// do, under the element's own style unless important, and a picture
// inherits what the blocks around it set. Each picture is 20 x 20.
TEST(SVGPaint, PageStyleSheetsStyleInlinePictures) {
  const char* rect = "<rect width='10' height='10' ";
  const struct {
    const char* name;
    std::string sheet, body;
    int red, blue;
  } cases[] = {
      {"a type selector over an attribute", "rect{fill:#f00}",
       std::string("<svg>") + rect + "fill='#00f'/></svg>", 100, 0},
      {"a class under a block's class", ".fig rect{fill:#f00}",
       std::string("<div class='fig'><svg>") + rect + "fill='#00f'/></svg></div><svg>" + rect +
           "fill='#00f'/></svg>",
       100, 100},
      {"a block's fill inherited", "",
       std::string("<div style='fill:#f00'><svg>") + rect + "/></svg></div>", 100, 0},
      {"the picture's own fill over the block's", "div{fill:#00f}",
       std::string("<div><svg fill='#f00'>") + rect + "/></svg></div>", 100, 0},
      {"the element's own style over a rule", "rect{fill:#00f}",
       std::string("<svg>") + rect + "style='fill:#f00'/></svg>", 100, 0},
      {"an important rule over the element's own style", "rect{fill:#f00 !important}",
       std::string("<svg>") + rect + "style='fill:#00f'/></svg>", 100, 0},
      {"a gradient's stop colour", "stop{stop-color:#f00}",
       "<svg><linearGradient id='g'><stop stop-color='#00f'/></linearGradient>" +
           std::string(rect) + "fill='url(#g)'/></svg>",
       100, 0},
      {"a rule's display:none", ".off{display:none}",
       std::string("<svg>") + rect +
           "class='off' fill='#f00'/><rect x='10' width='10' "
           "height='10' fill='#00f'/></svg>",
       0, 100},
      {"a stroke and its width", "line{stroke:#f00;stroke-width:2px}",
       "<svg><line x1='0' y1='5' x2='10' y2='5' stroke='#00f'/></svg>", 20, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PicturePage page(
        "<!DOCTYPE html><body style='margin:0'><style>svg{display:block;width:20px;"
        "height:20px}" +
            c.sheet + "</style>" + c.body,
        "text/html", 20, 60, "brevel:/book/page.html");
    page.frame()->view()->layout();
    auto bitmap = page.paintView(20, 60);
    EXPECT_EQ(countPixels(*bitmap, kRed), c.red);
    EXPECT_EQ(countPixels(*bitmap, kBlue), c.blue);
  }
}

// The opacity and transform of an inline svg's own style are its box's,
// painted once by the page; a picture drawn as an image keeps them.
TEST(SVGPaint, AnInlinePicturesOwnOpacityIsPaintedOnce) {
  PicturePage page(
      "<!DOCTYPE html><body style='margin:0'><svg style='display:block;width:10px;height:10px;"
      "opacity:0.5'><rect width='10' height='10' fill='#000'/></svg>",
      "text/html", 20, 20, "brevel:/book/page.html");
  page.frame()->view()->layout();
  auto bitmap = page.paintView(20, 20);
  const uint32_t grey = bitmap->pixelAt(5, 5);
  EXPECT_NEAR(static_cast<int>(grey & 0xFF), 128, 2) << std::hex << grey;
  PicturePage picture(
      "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10' style='opacity:0.5'>"
      "<rect width='10' height='10' fill='#000'/></svg>");
  auto image = whiteBitmap(10, 10);
  ASSERT_TRUE(paintSVGDocument(*image->context(), *picture.document()->documentElement(), 1));
  EXPECT_NEAR(static_cast<int>(image->pixelAt(5, 5) & 0xFF), 128, 2);
}

}  // namespace
