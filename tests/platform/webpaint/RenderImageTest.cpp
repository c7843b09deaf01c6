// Replaced elements: an img sized by its picture (through the image kit),
// its attributes and style, with its ratio kept within min and max sizes;
// SVG pictures sized in percentages (no size of their own, the viewBox's
// ratio); broken pictures (alt text, the icon, nothing); video, audio, object and
// embed boxes; a picture past the image kit's pixel limit; images in
// shrink-to-fit boxes. Pictures come from a host that answers the loads.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PaintTestSupport.h"
#include "platform/webengine/Element.h"
#include "platform/webengine/FrameView.h"
#include "platform/webengine/RenderBlock.h"
#include "platform/webengine/RenderImage.h"
#include "platform/webengine/RenderListItem.h"
#include "platform/webengine/RenderText.h"

namespace render_image_test {
namespace {

using namespace paint_test;

// A GIF header that declares 65535 x 65535 pixels (past the kit's limit).
std::string hugeGIF() {
  return std::string("GIF89a\xff\xff\xff\xff\x00\x00\x00", 13);
}

// An SVG picture whose root has those attributes.
std::string svg(const char* attributes) {
  return std::string("<svg xmlns='http://www.w3.org/2000/svg' ") + attributes +
         "><rect width='200' height='260'/></svg>";
}

struct Page {
  ImageHost host{
      {{"brevel:/book/pic.png", solidPNG(80, 60, 0x3366CC), "image/png"},
       {"brevel:/book/huge.gif", hugeGIF(), "image/gif"},
       {"brevel:/book/text.png", "not a picture", "image/png"},
       {"brevel:/book/fit.svg", svg("width='100%' height='100%' viewBox='0 0 200 260'"),
        "image/svg+xml"},
       {"brevel:/book/plain.svg", svg("width='100%' height='100%'"), "image/svg+xml"},
       {"brevel:/book/wide.svg", svg("width='100' viewBox='0 0 200 260'"), "image/svg+xml"},
       {"brevel:/book/tall.svg", svg("height='130' viewBox='0 0 200 260'"), "image/svg+xml"},
       {"brevel:/book/fixed.svg", svg("width='200' height='260'"), "image/svg+xml"},
       {"brevel:/book/tiny.svg", svg("width='100%' height='100%' viewBox='0 0 .5 .8'"),
        "image/svg+xml"},
       {"brevel:/book/empty.svg", svg("width='0' height='100%' viewBox='0 0 5 8'"),
        "image/svg+xml"}}};
  PicturePage page;
  explicit Page(const std::string& body, const char* doctype = "<!DOCTYPE html>")
      : page(doctype + std::string("<body style='margin:0;font:16px serif'>") + body, "text/html",
             600, 800, "brevel:/book/page.html") {
    page.frame()->view()->layout();
  }
  RenderObject* rendererOf(const char* id) const {
    Element* element = page.document()->getElementById(fromUTF8(id));
    RenderView* view = page.frame()->view()->renderView();
    for (RenderObject* o = view; element && o; o = o->nextInPreOrder())
      if (o->node() == element) return o;
    return nullptr;
  }
  std::vector<int> rect(const char* id) const {
    RenderObject* o = rendererOf(id);
    if (!o) return {};
    const IntRect r = o->absoluteBoundingBoxRect();
    return {r.x, r.y, r.width, r.height};
  }
};

// A page of one element with the id "t", and the size of its box.
struct SizeCase {
  const char* markup;
  int width, height;
};

void expectSize(const SizeCase& c) {
  SCOPED_TRACE(c.markup);
  const Page page(c.markup);
  const std::vector<int> r = page.rect("t");
  ASSERT_EQ(r.size(), 4u);
  EXPECT_EQ(r[2], c.width);
  EXPECT_EQ(r[3], c.height);
}

TEST(RenderImage, SizeFromThePictureTheAttributesAndTheStyle) {
  const SizeCase cases[] = {
      {"<img id=t src=pic.png>", 80, 60},
      {"<img id=t src=pic.png width=40>", 40, 30},  // one dimension keeps the ratio
      {"<img id=t src=pic.png height=30>", 40, 30},
      {"<img id=t src=pic.png width=100 height=20>", 100, 20},
      {"<img id=t src=pic.png style='min-width:120px'>", 120, 90},
      {"<img id=t src=pic.png style='min-height:120px'>", 160, 120},
      {"<img id=t src=pic.png style='max-width:40px'>", 40, 30},
      {"<img id=t src=pic.png style='max-height:30px'>", 40, 30},
      {"<img id=t src=pic.png style='max-width:40px;min-height:45px'>", 40, 45},
      {"<div style='width:200px'><img id=t src=pic.png style='width:50%'></div>", 100, 75},
      {"<div style='width:150px'><img id=t src=pic.png width=200 height=100 "
       "style='max-width:100%'></div>",
       150, 100},  // the given height stays
      {"<div style='width:200px'><img id=t src=pic.png style='height:50%'></div>", 80, 60},
      {"<img id=t src=pic.png style='padding:5px;border:2px solid'>", 94, 74},
      // Sizes given with box-sizing: border-box hold the borders and the
      // padding (Chromium's boxes).
      {"<div style='width:300px'><img id=t src=pic.png style='width:100%;padding:10px;"
       "border:3px solid;box-sizing:border-box'></div>",
       300, 232},
      {"<img id=t src=pic.png style='width:100px;height:50px;padding:5px 10px;border:2px solid;"
       "box-sizing:border-box'>",
       100, 50},
      {"<img id=t src=pic.png style='padding:5px;border:2px solid;box-sizing:border-box'>", 94, 74},
      {"<img id=t src=pic.png style='max-width:50px;padding:5px;border:2px solid;"
       "box-sizing:border-box'>",
       50, 41},
      {"<img id=t src=pic.png style='width:10px;padding:10px;box-sizing:border-box'>", 20, 20},
      {"<img id=t src=pic.png style='min-height:100px;padding:10px;box-sizing:border-box'>", 127,
       100},
      {"<img id=t src=pic.png width=99999999 height=99999999>", 4194304, 4194304},  // clamped
      // Beside a float a block picture's percentages are still of its
      // containing block (they were of the band beside the float).
      {"<div style='float:right;width:200px;height:50px'></div><div><img id=t src=pic.png "
       "style='display:block;min-width:50%'></div>",
       300, 225},
      // Broken pictures.
      {"<img id=t src=none.png>", 16, 16},       // the icon
      {"<img id=t src=text.png>", 16, 16},       // bytes that are no picture
      {"<img id=t src=huge.gif>", 16, 16},       // past the pixel limit
      {"<img id=t src=none.png alt=''>", 0, 0},  // decoration
      {"<img id=t>", 0, 0},
      {"<img id=t width=50 height=20>", 50, 20},
      // Media and plug-in boxes.
      {"<video id=t></video>", 300, 150},
      {"<video id=t width=100></video>", 100, 150},  // no ratio
      {"<audio id=t controls></audio>", 300, 54},
      {"<object id=t></object>", 300, 150},
      {"<object id=t data=x.bin width=50 height=40></object>", 50, 40},
      {"<object id=t data=pic.png></object>", 80, 60},  // a picture: an image
      {"<object id=t data=pic.png width=40></object>", 40, 30},
      {"<object id=t data=text.png></object>", 300, 150},  // bytes that are no picture
      {"<embed id=t src=x.swf>", 300, 150},
      {"<canvas id=t>not shown</canvas>", 300, 150},
      {"<canvas id=t width=100 height=40></canvas>", 100, 40},  // its bitmap's size
      {"<canvas id=t width=100 height=40 style='width:50px'></canvas>", 50, 20},  // and ratio
  };
  for (const SizeCase& c : cases) expectSize(c);
}

// aspect-ratio gives a picture its ratio, its natural width standing; with
// "auto" the picture's own ratio comes first; under box-sizing: border-box
// it is the border box's; a broken picture given one length and a ratio
// takes both. The boxes are Chromium's. (aspect-ratio was not read.)
TEST(RenderImage, AspectRatioGivesAPictureItsRatio) {
  const SizeCase cases[] = {
      {"<img id=t src=pic.png style='aspect-ratio:2'>", 80, 40},
      {"<img id=t src=pic.png style='aspect-ratio:1 / 2'>", 80, 160},
      {"<img id=t src=pic.png style='aspect-ratio:auto 2'>", 80, 60},
      {"<img id=t src=pic.png style='aspect-ratio:1;width:50px'>", 50, 50},
      {"<img id=t src=pic.png style='aspect-ratio:2;height:50px'>", 100, 50},
      {"<img id=t src=pic.png style='aspect-ratio:1;width:100px;padding:10px'>", 120, 120},
      {"<img id=t src=pic.png style='aspect-ratio:1;width:100px;padding:10px;"
       "box-sizing:border-box'>",
       100, 100},
      {"<img id=t src=pic.png style='aspect-ratio:1 / 2;max-width:50px'>", 50, 100},
      {"<img id=t src=pic.png style='aspect-ratio:0 / 1'>", 80, 60},  // none: the picture's
      {"<img id=t src=none.png style='aspect-ratio:2;width:100px'>", 100, 50},
      // The height a box's ratio gives is definite for a picture's
      // percentages, its min and max heights too.
      {"<div style='width:100px;height:50%;aspect-ratio:1 / 2'><img id=t src=pic.png "
       "style='height:100%;max-height:50%'></div>",
       133, 100},
  };
  for (const SizeCase& c : cases) expectSize(c);
}

// An SVG picture's percentage width or height gives it no size of its
// own, its viewBox a ratio: the width fills the containing block (nothing
// in a shrink-to-fit one), a given dimension sets the other; without a
// ratio a missing dimension is the default object size's.
TEST(RenderImage, AnSVGPictureSizedInPercentagesFollowsItsViewBoxRatio) {
  const SizeCase cases[] = {
      {"<img id=t src=fit.svg>", 600, 780},
      {"<div style='width:90px'><img id=t src=fit.svg></div>", 90, 117},
      {"<img id=t src=fit.svg width=60>", 60, 78},
      {"<img id=t src=fit.svg height=130>", 100, 130},
      {"<img id=t src=fit.svg width=150 height=60>", 150, 60},
      {"<div style='width:200px'><img id=t src=fit.svg style='width:50%'></div>", 100, 130},
      {"<img id=t src=fit.svg style='max-width:50px'>", 50, 65},
      {"<img id=t src=fit.svg style='max-width:300px;min-height:1000px'>", 300, 1000},
      // The fill leaves room for the margins, borders and padding.
      {"<div style='width:89px'><img id=t src=fit.svg "
       "style='margin-left:5px;border:3px solid;padding:4px'></div>",
       84, 105},
      {"<div style='writing-mode:vertical-rl;height:130px'><img id=t src=fit.svg></div>", 100, 130},
      // Shrink-to-fit: nothing to fill, a percentage of the default width.
      {"<div style='float:left'><img id=t src=fit.svg></div>", 0, 0},
      {"<div style='display:inline-block'><img id=t src=fit.svg></div>", 0, 0},
      {"<div style='float:left'><img id=t src=fit.svg style='width:50%'></div>", 150, 195},
      // A width of its own and the viewBox's ratio.
      {"<img id=t src=wide.svg>", 100, 130},
      // A height of its own and the ratio give a percentage width its base
      // in a shrink-to-fit box, as a given height does (not the default
      // object width).
      {"<img id=t src=tall.svg>", 100, 130},
      {"<div style='float:left'><img id=t src=tall.svg style='width:50%'></div>", 50, 65},
      {"<div style='float:left'><img id=t src=fit.svg style='width:50%;height:130px'></div>", 50,
       130},
      // No ratio: the default object size where the picture gives none.
      {"<img id=t src=plain.svg>", 300, 150},
      {"<img id=t src=plain.svg width=50>", 50, 150},
      {"<div style='float:left'><img id=t src=plain.svg></div>", 300, 150},
      // Lengths of its own are its size.
      {"<img id=t src=fixed.svg>", 200, 260},
      {"<img id=t src=fixed.svg width=100>", 100, 130},
      // A viewBox smaller than a pixel is only a ratio; an empty length of
      // its own is no picture (the broken icon).
      {"<div style='width:90px'><img id=t src=tiny.svg></div>", 90, 144},
      {"<img id=t src=empty.svg>", 16, 16},
  };
  for (const SizeCase& c : cases) expectSize(c);
}

// An object or embed showing an SVG picture (or a raster) is sized as an
// img showing it, by its own lengths and ratio (an object showed its
// fallback, an embed the default 300 x 150 whatever the ratio).
TEST(RenderImage, ObjectsAndEmbedsOfSVGPicturesAreSizedAsImages) {
  const SizeCase cases[] = {
      {"<object id=t data=fit.svg>fallback</object>", 600, 780},
      {"<object id=t data=wide.svg></object>", 100, 130},
      {"<object id=t data=fixed.svg width=100></object>", 100, 130},
      {"<embed id=t src=fit.svg width=60>", 60, 78},
      {"<embed id=t src=tall.svg>", 100, 130},
      {"<embed id=t src=pic.png>", 80, 60},
      {"<embed id=t src=text.png>", 300, 150},  // no picture: a plug-in's box
  };
  for (const SizeCase& c : cases) expectSize(c);
}

// An svg element in an HTML page: its width and height attributes are its
// CSS size below the author's, lengths that are no percentage its own
// size, the viewBox its ratio; with neither, the default object size. The
// sizes are Chromium's.
TEST(RenderImage, AnInlineSvgIsSizedByItsAttributesAndViewBox) {
  const SizeCase cases[] = {
      {"<svg id=t viewBox='0 0 400 100'></svg>", 600, 150},
      {"<div style='width:200px'><svg id=t viewBox='0 0 1 1'></svg></div>", 200, 200},
      {"<svg id=t width='100%' viewBox='0 0 400 100'></svg>", 600, 150},
      // A percentage height of an auto-height block is auto.
      {"<svg id=t width='100%' height='100%' viewBox='0 0 400 100'></svg>", 600, 150},
      {"<div style='height:300px'><svg id=t width='100%' height='100%' viewBox='0 0 400 100'>"
       "</svg></div>",
       600, 300},
      {"<svg id=t width='50' viewBox='0 0 100 50'></svg>", 50, 25},
      {"<svg id=t height='30' viewBox='0 0 100 50'></svg>", 60, 30},
      {"<svg id=t width='2em' height='1em' viewBox='0 0 1 1'></svg>", 32, 16},
      {"<svg id=t width='10mm' viewBox='0 0 1 1'></svg>", 38, 38},
      {"<svg id=t width='auto' height='20' viewBox='0 0 2 1'></svg>", 600, 20},
      // Neither a size nor a ratio of its own.
      {"<svg id=t></svg>", 300, 150},
      {"<svg id=t width='50'></svg>", 50, 150},
      // The author's style over the attributes, which stay its own size.
      {"<svg id=t width='50' height='40' style='width:100px'></svg>", 100, 40},
      {"<svg id=t width='50' height='40' style='width:auto'></svg>", 50, 40},
      {"<svg id=t width='50' height='40' viewBox='0 0 1 1' style='height:auto'></svg>", 50, 40},
      // A negative length is none; the fill leaves room for the edges.
      {"<svg id=t width='-5' viewBox='0 0 2 1'></svg>", 0, 0},
      {"<svg id=t style='padding:5px;border:2px solid' viewBox='0 0 2 1'></svg>", 600, 307},
      {"<div style='float:left'><svg id=t viewBox='0 0 2 1'></svg></div>", 0, 0},
  };
  for (const SizeCase& c : cases) expectSize(c);
}

TEST(RenderImage, BrokenPicturesShowTheirAltTextAndSomeElementsNothing) {
  const Page page(
      "<p><img id=inl src=none.png alt='Missing' width=60 height=40>"
      "<img id=blk src=none.png alt='Block alt' style='display:block'>"
      "<audio id=mute></audio><embed id=nosrc>"
      "<object id=fb data=x.xml><p id=inside>fallback</p></object>");
  RenderObject* inl = page.rendererOf("inl");
  ASSERT_TRUE(inl);
  // Inline: an inline block of the icon and the text, the given size not
  // used.
  EXPECT_TRUE(inl->isRenderBlock() && inl->isInline());
  ASSERT_TRUE(inl->firstChild() && inl->firstChild()->nextSibling());
  EXPECT_TRUE(inl->firstChild()->isReplaced());
  EXPECT_EQ(inl->firstChild()->nextSibling()->isText(), true);
  EXPECT_EQ(page.rect("inl")[3], page.rect("inside")[3]);  // one line of text high
  EXPECT_GT(page.rect("inl")[2], 16);
  // The icon stands at the top of the text: the line is no taller.
  const Page line("<p id=alt><img src=none.png alt='Missing'></p><p id=text>Missing</p>");
  EXPECT_EQ(line.rect("alt")[3], line.rect("text")[3]);
  RenderObject* blk = page.rendererOf("blk");
  ASSERT_TRUE(blk);
  EXPECT_TRUE(blk->isRenderBlock());
  EXPECT_EQ(page.rect("blk")[2], 600);
  EXPECT_FALSE(page.rendererOf("mute"));
  EXPECT_FALSE(page.rendererOf("nosrc"));
  // An object with content shows the content, unless its data is a
  // picture.
  RenderObject* fb = page.rendererOf("fb");
  ASSERT_TRUE(fb);
  EXPECT_FALSE(fb->isReplaced());
  EXPECT_TRUE(page.rendererOf("inside"));
  const Page picture("<object id=pic data=pic.png><p id=unused>fallback</p></object>");
  ASSERT_TRUE(picture.rendererOf("pic"));
  EXPECT_TRUE(picture.rendererOf("pic")->isReplaced());
  EXPECT_FALSE(picture.rendererOf("unused"));
}

// A broken picture's alt text is an inline block: it goes to the next line
// whole when it does not fit, wraps inside its box, and what follows goes
// on after the box. Boxes are Chromium's. (The text flowed on the line as
// an inline's, its first words beside the text before it.)
TEST(RenderImage, AltTextIsAnInlineBlockThatWrapsInside) {
  const struct {
    const char* before;
    const char* alt;
    std::vector<int> box;  // x, y, width, height of the picture's box
    int height;            // of the block
  } cases[] = {
      {"some text ", "a long alternative text that will wrap across lines", {0, 20, 200, 60}, 100},
      {"xxxxxxxxxxxxxxxx ", "wide alt", {0, 20, 79, 20}, 40},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.alt);
    const Page page(std::string("<div id=d style='width:200px;font:16px/20px \"DejaVu Sans\"'>") +
                    c.before + "<img id=t src=none.png alt='" + c.alt + "'> after</div>");
    std::vector<int> box = page.rect("t");
    ASSERT_EQ(box.size(), 4u);
    // The width to a pixel: Chromium rounds the fraction down.
    EXPECT_NEAR(box[2], c.box[2], 1);
    box[2] = c.box[2];
    EXPECT_EQ(box, c.box);
    EXPECT_EQ(page.rect("d")[3], c.height);
  }
}

// A picture without an alt attribute shows its title as alt text, and an
// empty title says it is decoration as an empty alt does; an alt, empty or
// not, comes first. The sizes are Chromium's. (The title was not used: a
// missing figure with only a title showed a bare icon.)
TEST(RenderImage, APictureWithoutAltShowsItsTitle) {
  const struct {
    const char* img;
    int width, height;  // of the picture's box
  } cases[] = {
      {"title='Common crates' src=none.png", 143, 20},
      {"title='Common crates'", 143, 20},
      {"title='Common crates' alt='Alt' src=none.png", 38, 20},
      {"title='Common crates' alt='' src=none.png", 0, 0},
      {"title='' src=none.png", 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.img);
    const Page page(std::string("<div style='font:16px/20px \"DejaVu Sans\"'><img id=t ") + c.img +
                    ">x</div>");
    const std::vector<int> box = page.rect("t");
    ASSERT_EQ(box.size(), 4u);
    // The width to a pixel: Chromium rounds the fraction down.
    EXPECT_NEAR(box[2], c.width, 1);
    EXPECT_EQ(box[3], c.height);
  }
}

// In quirks mode a broken picture with alt text and a given width and
// height keeps that size: a framed box that clips the icon and the text,
// standing on the line as an inline block does; given one of them, it is a
// square of that length. In standards mode the alt text's box takes the
// text's size. The sizes are Chromium's.
TEST(RenderImage, AQuirksModeBrokenPictureWithAltTextKeepsItsGivenSize) {
  const struct {
    const char* doctype;
    const char* img;
    bool sized;
    int width, height, line;  // the box's size when sized, the paragraph's height
  } cases[] = {
      {"", "src=none.png alt='Alt text here' width=100 height=50", true, 100, 50, 55},
      {"", "alt='No source' width=30 height=30", true, 30, 30, 35},
      {"", "src=none.png alt='Alt text here' style='width:40px;height:20px'", true, 40, 20, 25},
      {"", "src=none.png alt='Alt' width=100", true, 100, 100, 105},
      {"<!DOCTYPE html>", "src=none.png alt='Alt text here' width=100 height=50", false, 0, 0, 20},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.doctype) + c.img);
    const Page page(std::string("<p id=p style='font:16px/20px \"DejaVu Sans\"'>x<img id=t ") +
                        c.img + ">y</p>",
                    c.doctype);
    RenderObject* img = page.rendererOf("t");
    ASSERT_TRUE(img);
    // Both are inline blocks; the sized one clips what it holds.
    EXPECT_TRUE(img->isRenderBlock() && img->isInline());
    EXPECT_EQ(img->style().overflowX() == EOverflow::Hidden, c.sized);
    EXPECT_EQ(page.rect("p")[3], c.line);
    if (!c.sized) continue;
    EXPECT_EQ(page.rect("t")[2], c.width);
    EXPECT_EQ(page.rect("t")[3], c.height);
    ASSERT_TRUE(img->firstChild() && img->firstChild()->nextSibling());
    EXPECT_TRUE(img->firstChild()->isReplaced());
    EXPECT_TRUE(img->firstChild()->nextSibling()->isText());
  }
}

// A broken picture given only a width or only a height: in quirks mode a
// square of that length, whatever its alt; in standards mode no size of its
// own, the icon's (no alt), nothing (an empty alt) or its alt text's. The
// sizes are Chromium's. (The one length was kept and the other taken from
// the icon or the text: a 100 x 16 box, or an empty alt 0 wide and 50 high.)
TEST(RenderImage, ABrokenPictureGivenOneLengthIsASquareOnlyInQuirksMode) {
  const struct {
    const char* img;
    int quirksWidth, quirksHeight, standardsWidth, standardsHeight;
  } cases[] = {
      {"width=100", 100, 100, 16, 16},
      {"height=50", 50, 50, 16, 16},
      {"style='width:10px'", 10, 10, 16, 16},
      {"alt='' width=100", 100, 100, 0, 0},
      {"alt='' style='height:50px'", 50, 50, 0, 0},
      {"alt='alt text' height=50", 50, 50, 74, 20},
      {"title='alt text' style='width:100px'", 100, 100, 74, 20},
      {"width=100 height=50", 100, 50, 100, 50},
      {"alt='' width=100 height=50", 100, 50, 100, 50},
  };
  for (const auto& c : cases) {
    for (const bool quirks : {true, false}) {
      SCOPED_TRACE(std::string(c.img) + (quirks ? " quirks" : " standards"));
      const Page page(std::string("<p style='font:16px/20px serif'>x <img id=t src=none.png ") +
                          c.img + "> y</p>",
                      quirks ? "" : "<!DOCTYPE html>");
      const std::vector<int> box = page.rect("t");
      ASSERT_EQ(box.size(), 4u);
      EXPECT_EQ(box[2], quirks ? c.quirksWidth : c.standardsWidth);
      EXPECT_EQ(box[3], quirks ? c.quirksHeight : c.standardsHeight);
    }
  }
  // A picture with an empty alt is decoration, but one given a box of its
  // own shows the broken icon in it, as browsers draw it (it was blank).
  for (const char* doctype : {"", "<!DOCTYPE html>"}) {
    const Page page(
        "<p>x <img id=boxed src=none.png alt='' width=40 height=30> <img id=bare src=none.png "
        "alt=''></p>",
        doctype);
    RenderObject* boxed = page.rendererOf("boxed");
    RenderObject* bare = page.rendererOf("bare");
    ASSERT_TRUE(boxed && boxed->isReplaced() && bare && bare->isReplaced()) << doctype;
    EXPECT_TRUE(static_cast<RenderImage*>(boxed)->showsBrokenIcon()) << doctype;
    EXPECT_FALSE(static_cast<RenderImage*>(bare)->showsBrokenIcon()) << doctype;
  }
}

TEST(RenderImage, PicturesInShrinkToFitBoxesAndBlockPictures) {
  const Page page(
      "<div id=fl style='float:left'><img id=half src=pic.png style='width:50%'></div>"
      "<div id=ib style='display:inline-block'><img src=pic.png> <img src=pic.png></div>"
      "<img id=centred src=pic.png style='display:block;margin:0 auto'>"
      "<img id=right src=pic.png style='display:block;margin-left:auto'>");
  struct Case {
    const char* id;
    std::vector<int> rect;
  } cases[] = {
      {"fl", {0, 0, 80, -1}},    // the picture's own width, not its percentage
      {"half", {0, 0, 40, 30}},  // then half of it
      {"centred", {260, -1, 80, 60}},
      {"right", {520, -1, 80, 60}},
  };
  for (const Case& c : cases) {
    const std::vector<int> r = page.rect(c.id);
    ASSERT_EQ(r.size(), 4u) << c.id;
    for (size_t k = 0; k < 4; ++k) {
      if (c.rect[k] >= 0) {
        EXPECT_EQ(r[k], c.rect[k]) << c.id << " field " << k;
      }
    }
  }
  EXPECT_GT(page.rect("ib")[2], 160);  // both pictures and the space between on one line
}

// Pictures in generated content stand between its texts at their own size
// (the box's size is the box's), from the sheet's folder; one that does not
// load, or is no picture, shows nothing. They were left out.
TEST(RenderImage, GeneratedContentPicturesStandBetweenItsTexts) {
  ImageHost host{{{"brevel:/book/pic.png", solidPNG(80, 60, 0x3366CC), "image/png"},
                  {"brevel:/book/text.png", "not a picture", "image/png"},
                  {"brevel:/book/css/s.css",
                   "#p::before{content:'a' url(../pic.png) 'b' url(../none.png) url(../text.png) "
                   "'c';width:10px;height:10px}",
                   "text/css"}}};
  PicturePage page(
      "<!DOCTYPE html><link rel=stylesheet href=css/s.css>"
      "<body style='margin:0;font:16px serif'><p id=p style='margin:0'>x</p>",
      "text/html", 600, 800, "brevel:/book/page.html");
  page.frame()->view()->layout();
  Element* p = page.document()->getElementById(u"p");
  RenderObject* block = nullptr;
  for (RenderObject* o = page.frame()->view()->renderView(); o; o = o->nextInPreOrder())
    if (o->node() == p) block = o;
  ASSERT_TRUE(block);
  RenderObject* before = block->firstChild();
  ASSERT_TRUE(before && !before->node());
  std::vector<std::string> parts;
  IntRect picture;
  for (RenderObject* c = before->firstChild(); c; c = c->nextSibling()) {
    if (c->isText()) parts.push_back(toUTF8(static_cast<RenderText*>(c)->text()));
    if (!c->isReplaced()) continue;
    parts.push_back("picture");
    picture = c->absoluteBoundingBoxRect();
  }
  EXPECT_EQ(parts, (std::vector<std::string>{"a", "picture", "bc"}));
  EXPECT_EQ(picture.width, 80);
  EXPECT_EQ(picture.height, 60);
  EXPECT_GE(block->absoluteBoundingBoxRect().height, 60);  // the line holds it
  std::unique_ptr<ImageBuffer> bitmap = page.paintView(200, 100);
  ASSERT_TRUE(bitmap);
  // Inside its edges (it stands at a fraction of a pixel after the text).
  const IntRect inner{picture.x + 1, picture.y + 1, 78, 58};
  EXPECT_EQ(countPixels(*bitmap, 0xFF3366CC, inner), 78 * 58);
}

TEST(RenderImage, AListStyleImageIsTheMarkerWhenItLoads) {
  // pic.png is 80 x 60; the items' content starts 40 px in.
  struct Case {
    const char* style;
    bool picture;      // else the list-style-type shows
    int x;             // the picture's
    const char* text;  // the marker text
  } cases[] = {
      {"list-style-image:url(pic.png)", true, 40 - 7 - 80, ""},  // outside: 7 px off the content
      {"list-style-image:url(pic.png);list-style-position:inside", true, 40, ""},
      {"list-style-image:url(none.png)", false, 0, "\u2022 "},
      {"list-style-image:url(text.png);list-style-type:decimal", false, 0, "1. "},
      {"list-style-image:none", false, 0, "\u2022 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    const Page page(std::string("<ul style='margin:0;") + c.style + "'><li id=li>item</li></ul>");
    auto* item = static_cast<RenderListItem*>(page.rendererOf("li"));
    ASSERT_TRUE(item && item->isListItem());
    EXPECT_EQ(toUTF8(item->markerText()), c.text);
    RenderObject* first = item->firstChild();
    EXPECT_EQ(first && first->isReplaced(), c.picture);
    if (!c.picture || !first) continue;
    const IntRect r = first->absoluteBoundingBoxRect();
    EXPECT_EQ(r.x, c.x);
    EXPECT_EQ(r.width, 80);
    EXPECT_GE(page.rect("li")[3], 60);  // the first line holds the picture
  }
}

// An outside picture marker stands beside the first line of an item whose
// text is in a paragraph, as a text marker does (it was a line of its own
// above the paragraph); an inside one stays at the item's start.
TEST(RenderImage, AnOutsidePictureMarkerStandsBesideTheFirstParagraphsLine) {
  struct Case {
    const char* content;
    bool outside;
  } cases[] = {
      {"<p id=p style='margin:0'>item</p>", true},
      {"\n  <p id=p style='margin:0'>item</p>\n", true},  // white space before it
      {"<div><p id=p style='margin:0'>item</p></div>", true},
      {"<p id=p style='margin:0'>item</p>", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.content) + (c.outside ? " outside" : " inside"));
    const Page page(std::string("<ul style='margin:0;list-style-image:url(pic.png)") +
                    (c.outside ? "" : ";list-style-position:inside") + "'><li id=li>" + c.content +
                    "</li></ul>");
    RenderObject* item = page.rendererOf("li");
    ASSERT_TRUE(item && item->isListItem());
    RenderObject* picture = nullptr;
    for (RenderObject* o = item->firstChild(); o && !picture; o = o->nextInPreOrder(item))
      if (o->isReplaced()) picture = o;
    ASSERT_TRUE(picture);
    const IntRect r = picture->absoluteBoundingBoxRect();
    const std::vector<int> li = page.rect("li"), p = page.rect("p");
    EXPECT_EQ(r.x, c.outside ? 40 - 7 - 80 : 40);
    if (c.outside) {
      EXPECT_EQ(p[1], li[1]);       // no line above the paragraph
      EXPECT_GE(p[3], 60);          // its first line holds the picture
      EXPECT_LT(r.y, p[1] + p[3]);  // beside it
    } else {
      EXPECT_GE(p[1], li[1] + 60);  // the marker's line comes first
    }
  }
}

TEST(RenderImage, IntrinsicSizeComesFromTheImageKit) {
  int w = 0, h = 0;
  EXPECT_TRUE(imageIntrinsicSize(solidPNG(7, 3, 0), w, h));
  EXPECT_EQ(w, 7);
  EXPECT_EQ(h, 3);
  const std::string png = solidPNG(7, 3, 0);
  for (size_t cut : {size_t{0}, size_t{8}, size_t{20}})
    EXPECT_FALSE(imageIntrinsicSize(png.substr(0, cut), w, h)) << cut;
  EXPECT_FALSE(imageIntrinsicSize(hugeGIF(), w, h));
}

// object-fit and object-position place an 80 x 60 picture inside its
// content box as Chromium does, and a picture larger than the box shows
// only inside it: the blue pixels of each page are the rectangle given.
// A picture paints in its line (it painted after the page's flow, over a
// later inline-block) and rounded corners clip it (it stayed square).
TEST(RenderImage, APicturePaintsInItsLineWithinItsRoundedCorners) {
  ImageHost host{{{"brevel:/book/pic.png", solidPNG(80, 60, 0x0000FF), "image/png"}}};
  const struct {
    const char* markup;
    int x, y;
    uint32_t argb;
  } cases[] = {
      {"<div style='height:10px'><img src=pic.png style='vertical-align:top'></div>"
       "<span style='display:inline-block;width:50px;height:50px;background:#0f0'></span>",
       25, 30, colors::kGreen},
      {"<img src=pic.png style='display:block;width:100px;height:100px;border-radius:50px'>", 4, 4,
       colors::kWhite},
      {"<img src=pic.png style='display:block;width:100px;height:100px;border-radius:50px'>", 50,
       50, 0xFF0000FF},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.markup);
    PicturePage page(std::string("<!DOCTYPE html><body style='margin:0'>") + c.markup, "text/html",
                     200, 200, "brevel:/book/page.html");
    page.frame()->view()->layout();
    std::unique_ptr<ImageBuffer> bitmap = page.paintView(200, 200);
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(bitmap->pixelAt(c.x, c.y), c.argb);
  }
}

TEST(RenderImage, ObjectFitAndPositionPlaceThePictureInItsContentBox) {
  const struct {
    const char* style;
    IntRect ink;
    const char* source = "pic.png";
  } cases[] = {
      {"width:100px;height:100px", {0, 0, 100, 100}},  // fill
      // Filling the box, moved by object-position's lengths and cut at its
      // content edge (it stayed in place).
      {"width:100px;height:100px;object-position:20px 30px", {20, 30, 80, 70}},
      {"width:100px;height:100px;object-position:right 5px top 10px", {0, 10, 95, 90}},
      {"width:100px;height:100px;object-position:right bottom", {0, 0, 100, 100}},
      {"width:100px;height:100px;object-fit:contain", {0, 13, 100, 75}},
      {"width:100px;height:100px;object-fit:cover", {0, 0, 100, 100}},
      {"width:100px;height:100px;object-fit:none", {10, 20, 80, 60}},
      {"width:100px;height:100px;object-fit:scale-down", {10, 20, 80, 60}},
      {"width:40px;height:40px;object-fit:scale-down", {0, 5, 40, 30}},
      {"width:100px;height:100px;object-fit:none;object-position:right bottom", {20, 40, 80, 60}},
      {"width:100px;height:100px;object-fit:none;object-position:left 5px bottom 10%",
       {5, 36, 80, 60}},
      {"width:100px;height:100px;object-fit:contain;object-position:0 0", {0, 0, 100, 75}},
      // Larger than the box: cut at its content edge.
      {"width:100px;height:40px;object-fit:cover;object-position:top", {0, 0, 100, 40}},
      {"width:60px;height:60px;object-fit:none;object-position:20px 30px", {20, 30, 40, 30}},
      {"width:100px;height:100px;padding:10px;box-sizing:border-box;object-fit:none;"
       "object-position:left top",
       {10, 10, 80, 60}},
      // Values object-position does not take leave it centred.
      {"width:100px;height:100px;object-fit:none;object-position:left 5px top", {10, 20, 80, 60}},
      {"width:100px;height:100px;object-fit:bogus", {0, 0, 100, 100}},
      // SVG pictures: by their size, or by their viewBox's ratio alone.
      {"width:100px;height:100px;object-fit:none", {10, 20, 80, 60}, "sized.svg"},
      {"width:100px;height:100px;object-fit:contain", {0, 13, 100, 75}, "sized.svg"},
      {"width:100px;height:100px;object-fit:contain", {0, 13, 100, 75}, "ratio.svg"},
      {"width:100px;height:50px;object-fit:cover;object-position:top",
       {0, 0, 100, 50},
       "ratio.svg"},
  };
  const std::string rect = "<rect width='80' height='60' fill='#00f'/></svg>";
  ImageHost host{
      {{"brevel:/book/pic.png", solidPNG(80, 60, 0x0000FF), "image/png"},
       {"brevel:/book/sized.svg",
        "<svg xmlns='http://www.w3.org/2000/svg' width='80' height='60'>" + rect, "image/svg+xml"},
       {"brevel:/book/ratio.svg",
        "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 80 60'>" + rect, "image/svg+xml"}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.source) + " " + c.style);
    PicturePage page(std::string("<!DOCTYPE html><body style='margin:0'><img src=") + c.source +
                         " style='display:block;" + c.style + "'>",
                     "text/html", 200, 200, "brevel:/book/page.html");
    page.frame()->view()->layout();
    std::unique_ptr<ImageBuffer> bitmap = page.paintView(200, 200);
    ASSERT_TRUE(bitmap);
    int left = 200, top = 200, right = -1, bottom = -1;
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 200; ++x)
        if (bitmap->pixelAt(x, y) != colors::kWhite)
          left = std::min(left, x), top = std::min(top, y), right = std::max(right, x),
          bottom = std::max(bottom, y);
    EXPECT_EQ(left, c.ink.x);
    EXPECT_EQ(top, c.ink.y);
    EXPECT_EQ(right - left + 1, c.ink.width);
    EXPECT_EQ(bottom - top + 1, c.ink.height);
    EXPECT_EQ(countPixels(*bitmap, colors::kBlue), c.ink.width * c.ink.height);
  }
}

// An SVG picture's rounded background tiles are placed by their size before
// rounding, as a raster picture's are (Chromium's pixels: they were placed
// by the rounded size, a third of a tile off).
TEST(RenderImage, RoundedTilesOfAnSvgBackgroundArePlacedAsARasterPicturesAre) {
  ImageHost host{{{"brevel:/book/sq.svg",
                   "<svg xmlns='http://www.w3.org/2000/svg' width='50' height='50'>"
                   "<rect width='50' height='50' fill='#00f'/>"
                   "<rect width='10' height='10' fill='#f00'/></svg>",
                   "image/svg+xml"}}};
  // Tiles of 50 x 37.5 (two rounded into 75 px), placed as 50 x 50 ones at
  // the bottom: one from 75 - 50 = 25, its red corner there and 37.5 below,
  // none at the top.
  PicturePage page(
      "<!DOCTYPE html><body style='margin:0'><div style='width:100px;height:75px;"
      "background:url(sq.svg) 0 100% / 50% round'></div>",
      "text/html", 200, 200, "brevel:/book/page.html");
  page.frame()->view()->layout();
  std::unique_ptr<ImageBuffer> bitmap = page.paintView(200, 200);
  ASSERT_TRUE(bitmap);
  EXPECT_EQ(bitmap->pixelAt(5, 28), 0xFFFF0000u);
  EXPECT_EQ(bitmap->pixelAt(5, 65), 0xFFFF0000u);
  EXPECT_EQ(bitmap->pixelAt(5, 3), 0xFF0000FFu);
}

}  // namespace
}  // namespace render_image_test
