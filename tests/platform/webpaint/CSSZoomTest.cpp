// The zoom property: a used scale of the element's lengths, fonts and
// pictures and of its subtree's, which multiplies down the tree; scripts
// read the lengths before it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "PaintTestSupport.h"
#include "platform/webengine/FrameView.h"
#include "platform/webengine/RenderBlock.h"
#include "platform/webengine/ScriptController.h"
#include "platform/webengine/Settings.h"

namespace css_zoom_test {
namespace {

using namespace paint_test;
using namespace paint_test::colors;

constexpr int kSize = 300;

class ZoomPage {
 public:
  explicit ZoomPage(const std::string& body, std::vector<ImageHost::File> files = {})
      : host_(std::move(files)),
        page_("<!DOCTYPE html><body style='margin:0;font-size:10px'>" + body + "</body>",
              "text/html", kSize, kSize, "brevel:/book/text/page.html") {
    page_.frame()->settings()->setJavaScriptEnabled(true);
    page_.frame()->view()->layout();
  }
  // x, y, width and height of the element's box ({-1} without one).
  std::vector<int> rect(const char* id) const {
    Element* element = page_.document()->getElementById(fromUTF8(id));
    for (RenderObject* o = page_.frame()->view()->renderView(); o; o = o->nextInPreOrder())
      if (element && o->node() == element) {
        const IntRect r = o->absoluteBoundingBoxRect();
        return {r.x, r.y, r.width, r.height};
      }
    return {-1};
  }
  float fontSize(const char* id) const {
    Element* element = page_.document()->getElementById(fromUTF8(id));
    for (RenderObject* o = page_.frame()->view()->renderView(); o; o = o->nextInPreOrder())
      if (element && o->node() == element) return o->style().fontSize();
    return -1;
  }
  std::string run(const std::string& script) { return page_.runScript(script); }
  std::unique_ptr<ImageBuffer> paint() { return page_.paintView(kSize, kSize); }

 private:
  ImageHost host_;
  PicturePage page_;
};

TEST(CSSZoom, LengthsFontsAndPicturesScaleAndZoomsMultiply) {
  ZoomPage page(
      "<div id=z style='zoom:2'>"
      "<div id=box style='width:50px;height:10px;padding:5px;border:1px solid;margin-left:1em'>"
      "</div><div id=half style='width:50%;height:4px'></div>"
      "<div id=deep style='zoom:1.5;width:10px;height:10px'></div>"
      "<div id=small style='zoom:0.5'><div id=inner style='height:1em'></div></div>"
      "<img id=pic src='brevel:/book/p.png'><div id=ems style='font-size:2em;height:1em'></div>"
      "</div>",
      {{"brevel:/book/p.png", solidPNG(20, 10, 0xff0000), "image/png"}});
  const struct {
    const char* id;
    std::vector<int> rect;
  } cases[] = {
      // 50 (10) + 2 x 5 + 2 x 1, doubled; the 1em margin is 10 px zoomed.
      {"box", {20, 0, 124, 44}},   {"half", {0, 44, 150, 8}},  // a percentage of the unzoomed width
      {"deep", {0, 52, 30, 30}},                               // 2 x 1.5
      {"small", {0, 82, 300, 10}}, {"inner", {0, 82, 300, 10}},  // 1em of 10 px at a zoom of 1
  };
  for (const auto& c : cases) EXPECT_EQ(page.rect(c.id), c.rect) << c.id;
  EXPECT_FLOAT_EQ(page.fontSize("z"), 20);
  EXPECT_FLOAT_EQ(page.fontSize("small"), 10);
  EXPECT_FLOAT_EQ(page.fontSize("ems"), 40);  // 2em of the parent's 10 px, zoomed
  const std::vector<int> picture = page.rect("pic");
  ASSERT_EQ(picture.size(), 4u);
  EXPECT_EQ(picture[2], 40);
  EXPECT_EQ(picture[3], 20);
}

TEST(CSSZoom, ScriptsReadLengthsBeforeTheZoom) {
  ZoomPage page(
      "<div id=z style='zoom:2;width:60px;height:30px;overflow:hidden;font-size:12px'>"
      "<div style='width:150px;height:40px'></div></div>"
      "<div id=m style='zoom:1.5;border-top:solid'></div>");
  EXPECT_EQ(page.run("var z = document.getElementById('z'); [z.offsetWidth, z.offsetHeight, "
                     "z.clientWidth, z.scrollWidth, z.scrollHeight].join()"),
            "60,30,60,150,40");
  EXPECT_EQ(page.run("var s = getComputedStyle(z); [s.width, s.height, s.fontSize].join()"),
            "60px,30px,12px");
  // Widths snap to whole pixels once zoomed, the initial medium too:
  // 3 x 1.5 = 4.5 draws 4 px, read back as 4 / 1.5.
  EXPECT_EQ(page.run("var m = getComputedStyle(document.getElementById('m'));"
                     "[m.outlineWidth, m.borderTopWidth].join()"),
            "2.66667px,2.66667px");
  // An offset written and read in unzoomed pixels moves the content twice
  // as far on the screen.
  EXPECT_EQ(page.run("z.scrollLeft = 40; z.scrollLeft"), "40");
  EXPECT_EQ(page.run("z.scrollLeft = 500; z.scrollLeft"), "90");
}

TEST(CSSZoom, PicturesGiveTheirRenderedSizeBeforeTheZoom) {
  // Rendered: the content box; not rendered: the attribute, else the
  // picture's own size.
  ZoomPage page(
      "<div style='zoom:2'><img id=p src='brevel:/book/p.png' style='width:30px;padding:3px'>"
      "<img id=n src='brevel:/book/p.png' style='display:none'>"
      "<img id=a src='brevel:/book/p.png' width=7 style='display:none'></div>",
      {{"brevel:/book/p.png", solidPNG(20, 10, 0xff0000), "image/png"}});
  EXPECT_EQ(page.run("function e(id) { return document.getElementById(id); }"
                     "[e('p').width, e('p').height, e('n').width, e('n').height, e('a').width]"
                     ".join()"),
            "30,15,20,10,7");
}

TEST(CSSZoom, ExtremeZoomsAreHeldAtTheLimits) {
  // Zooms multiplied far past the limits: the used zoom stops at 1024 (and
  // 1/1024), layout, paint and scripts go on with finite lengths.
  ZoomPage page(
      "<div style='zoom:1e30'><div style='zoom:1000'><div id=big style='zoom:1000;"
      "width:1px;height:1px;overflow:hidden'>text<img src='brevel:/book/p.png'></div></div></div>"
      "<div style='zoom:0.000001'><div id=small style='zoom:0.001;width:2048px;height:10px'>"
      "tiny</div></div>",
      {{"brevel:/book/p.png", solidPNG(20, 10, 0xff0000), "image/png"}});
  EXPECT_EQ(page.rect("big"), (std::vector<int>{0, 0, 1024, 1024}));
  EXPECT_EQ(page.rect("small"), (std::vector<int>{0, 1024, 2, 0}));
  EXPECT_EQ(page.run("var b = document.getElementById('big'), s = document.getElementById('small');"
                     "b.scrollLeft = 1e9; [b.offsetWidth, b.clientWidth, s.offsetWidth,"
                     " getComputedStyle(s).width].join()"),
            "1,1,2048,2048px");
  EXPECT_TRUE(page.paint());
}

TEST(CSSZoom, PaintShowsTheScaledBoxes) {
  ZoomPage page(
      "<div style='zoom:3'><div style='width:10px;height:10px;background:#f00;"
      "border-left:1px solid #00f'></div></div>");
  std::unique_ptr<ImageBuffer> bitmap = page.paint();
  ASSERT_TRUE(bitmap);
  EXPECT_EQ(countPixels(*bitmap, kBlue, {0, 0, 3, 30}), 90);
  EXPECT_EQ(countPixels(*bitmap, kRed, {3, 0, 30, 30}), 900);
  EXPECT_EQ(countPixels(*bitmap, kRed), 900);
}

}  // namespace
}  // namespace css_zoom_test
