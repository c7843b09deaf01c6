// Boxes that scroll their overflow: the offsets scripts read and write
// (clamped to the content), the sizes beside them, the content painted
// shifted inside the padding-box clip, and which positioned children the
// clip and the offset reach.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "PaintTestSupport.h"
#include "platform/webengine/FrameView.h"
#include "platform/webengine/ScriptController.h"
#include "platform/webengine/Settings.h"

namespace element_scroll_test {
namespace {

using namespace paint_test;
using namespace paint_test::colors;

constexpr int kSize = 200;

// A 100 x 80 scroller at (10, 10) with a 5 px border, over a 300 x 250
// block: its padding box is (15, 15) 90 x 70, red above a green lower half.
const char kScroller[] =
    "<!DOCTYPE html><body style='margin:0'>"
    "<div id=s style='position:absolute;left:10px;top:10px;width:90px;height:70px;"
    "border:5px solid #00f;overflow:hidden'>"
    "<div id=c style='width:300px'><div style='height:125px;background:#f00'></div>"
    "<div style='height:125px;background:#0f0'></div></div></div></body>";

class ScrollPage {
 public:
  explicit ScrollPage(const std::string& markup)
      : page_(markup, "text/html", kSize, kSize, "brevel:/book/text/page.html") {
    page_.frame()->settings()->setJavaScriptEnabled(true);
  }
  std::string run(const std::string& script) { return page_.runScript(script); }
  std::unique_ptr<ImageBuffer> paint() { return page_.paintView(kSize, kSize); }

 private:
  PicturePage page_;
};

TEST(ElementScroll, OffsetsAreClampedToTheContent) {
  ScrollPage page(kScroller);
  const char* s = "var s = document.getElementById('s'); ";
  EXPECT_EQ(page.run(std::string(s) + "[s.clientWidth, s.clientHeight, s.scrollWidth, "
                                      "s.scrollHeight, s.scrollLeft, s.scrollTop].join()"),
            "90,70,300,250,0,0");
  const struct {
    const char* write;
    const char* read;
  } cases[] = {
      {"s.scrollLeft = 40; s.scrollTop = 30", "40,30"},
      {"s.scrollLeft = 1000; s.scrollTop = 1000", "210,180"},  // 300 - 90, 250 - 70
      {"s.scrollLeft = -5; s.scrollTop = -1e12", "0,0"},
      {"s.scrollLeft = 12.6; s.scrollTop = '7'", "13,7"},
      {"s.scrollLeft = NaN; s.scrollTop = undefined", "0,0"},
      {"s.scrollLeft += 50; s.scrollLeft += 50", "100,0"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(page.run(std::string(s) + c.write + "; s.scrollLeft + ',' + s.scrollTop"), c.read)
        << c.write;
}

TEST(ElementScroll, TheRootAndTheBodyScrollTheView) {
  // A page 1000 px high in a view of 200: the view scrolls up to 800.
  ScrollPage page("<!DOCTYPE html><body style='margin:0'><div style='height:1000px'></div>");
  EXPECT_EQ(page.run("document.body.scrollTop = 300; document.documentElement.scrollTop"), "300");
  EXPECT_EQ(page.run("document.documentElement.scrollTop = 5000; document.body.scrollTop"), "800");
  EXPECT_EQ(page.run("document.body.scrollLeft = 40; document.body.scrollLeft"), "0");
}

TEST(ElementScroll, OnlyScrollContainersScroll) {
  // Visible and clip overflow keep 0; the content of a nested scroller
  // does not widen the outer one.
  ScrollPage page(
      "<!DOCTYPE html><body style='margin:0'>"
      "<div id=v style='width:50px;height:50px'><div style='width:400px;height:10px'></div></div>"
      "<div id=k style='width:50px;height:50px;overflow:clip'>"
      "<div style='width:400px;height:10px'></div></div>"
      "<div id=o style='width:50px;height:50px;overflow:auto'>"
      "<div id=i style='width:80px;height:20px;overflow:scroll'>"
      "<div style='width:400px;height:10px'></div></div></div></body>");
  EXPECT_EQ(page.run("var r = []; ['v', 'k', 'o', 'i'].forEach(function(id) {"
                     "  var e = document.getElementById(id); e.scrollLeft = 30;"
                     "  r.push(id + e.scrollWidth + ':' + e.scrollLeft); }); r.join(' ')"),
            "v400:0 k400:0 o80:30 i400:30");
}

TEST(ElementScroll, OffsetOutlivesADomChangeAndShrinksWithItsContent) {
  ScrollPage page(kScroller);
  page.run("var s = document.getElementById('s'); s.scrollLeft = 200; s.scrollTop = 150;");
  // A new child rebuilds the render tree: the offset stays.
  EXPECT_EQ(page.run("s.appendChild(document.createElement('p')); s.scrollLeft + ',' + "
                     "s.scrollTop"),
            "200,150");
  // Narrower content clamps it after the next layout.
  EXPECT_EQ(page.run("document.getElementById('c').style.width = '150px';"
                     "s.scrollLeft + ',' + s.scrollTop"),
            "60,150");
}

TEST(ElementScroll, ContentPaintsShiftedInsideThePaddingBox) {
  ScrollPage page(kScroller);
  std::unique_ptr<ImageBuffer> before = page.paint();
  ASSERT_TRUE(before);
  EXPECT_EQ(countPixels(*before, kRed, {15, 15, 90, 70}), 90 * 70);
  EXPECT_EQ(countPixels(*before, kRed), 90 * 70);  // clipped to the padding box
  // Scrolled by (20, 100): the green half starts 25 px below the padding
  // box's top (125 - 100); the border stays where it was.
  page.run("var s = document.getElementById('s'); s.scrollLeft = 20; s.scrollTop = 100;");
  std::unique_ptr<ImageBuffer> after = page.paint();
  ASSERT_TRUE(after);
  EXPECT_EQ(countPixels(*after, kRed, {15, 15, 90, 25}), 90 * 25);
  EXPECT_EQ(countPixels(*after, kGreen, {15, 40, 90, 45}), 90 * 45);
  EXPECT_EQ(countPixels(*after, kGreen), 90 * 45);
  EXPECT_EQ(countPixels(*after, kBlue, {10, 10, 100, 5}), 100 * 5);
  EXPECT_EQ(countPixels(*after, kBlue, {10, 85, 100, 5}), 100 * 5);
}

TEST(ElementScroll, PositionedChildrenFollowTheirContainingBlock) {
  // A 50 x 50 scroller at (0, 0), scrolled by 20 both ways, with three
  // 30 x 30 red squares placed at (40, 40) of their containing block: the
  // scroller itself (relative), the view (fixed), or an ancestor above a
  // static scroller. Only the first is clipped and moved.
  const struct {
    const char* scroller;
    const char* square;
    IntRect where;
    int inside;
  } cases[] = {
      {"position:relative", "position:absolute", {20, 20, 30, 30}, 900},
      {"position:relative", "position:fixed", {40, 40, 30, 30}, 900},
      {"", "position:absolute", {40, 40, 30, 30}, 900},
      {"position:relative;z-index:1", "position:absolute;z-index:-1", {20, 20, 30, 30}, 900},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.scroller) + " / " + c.square);
    ScrollPage page(std::string("<!DOCTYPE html><body style='margin:0'><div id=s style='") +
                    c.scroller +
                    ";width:50px;height:50px;overflow:hidden'>"
                    "<div style='width:200px;height:200px'></div><div style='" +
                    c.square +
                    ";left:40px;top:40px;width:30px;height:30px;background:#f00'>"
                    "</div></div></body>");
    page.run("var s = document.getElementById('s'); s.scrollLeft = 20; s.scrollTop = 20;");
    std::unique_ptr<ImageBuffer> bitmap = page.paint();
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(countPixels(*bitmap, kRed, c.where), c.inside);
    EXPECT_EQ(countPixels(*bitmap, kRed), c.inside);
  }
}

}  // namespace
}  // namespace element_scroll_test

namespace element_scroll_test {
namespace {

TEST(ElementScroll, StyledBarsTakeRoomAndPaintTheirParts) {
  // Bars of 12 x 8 px: black tracks with a white inset, red thumbs, as
  // wide as the bar; a box without a bar rule or with overflow other than
  // scroll gives its bars no room.
  const std::string sheet =
      "<style>#s::-webkit-scrollbar { width: 12px; height: 8px }"
      "#s::-webkit-scrollbar-track:vertical { background: #000; border-left: 4px solid #fff }"
      "#s::-webkit-scrollbar-track:horizontal { background: #000 }"
      "#s::-webkit-scrollbar-thumb:vertical { background: #f00 }"
      "#s::-webkit-scrollbar-thumb:horizontal { background: #00f }</style>";
  ScrollPage page("<!DOCTYPE html>" + sheet +
                  "<body style='margin:0'><div id=s style='width:100px;height:80px;"
                  "overflow:scroll'><div style='width:300px;height:160px'></div></div>"
                  "<div id=o style='width:100px;height:80px;overflow:hidden'></div></body>");
  EXPECT_EQ(page.run("var s = document.getElementById('s'), o = document.getElementById('o');"
                     "[s.clientWidth, s.clientHeight, s.scrollWidth, s.scrollHeight,"
                     " o.clientWidth, o.clientHeight].join()"),
            "88,72,300,160,100,80");
  EXPECT_EQ(page.run("s.scrollTop = 1000; s.scrollLeft = 1000; s.scrollLeft + ',' + s.scrollTop"),
            "212,88");
  std::unique_ptr<ImageBuffer> bitmap = page.paint();
  ASSERT_TRUE(bitmap);
  // The vertical thumb: 72 x 72 / 160 = 32 px long at the end of its
  // track; the horizontal one 88 x 88 / 300 = 26 px at the end of its.
  EXPECT_EQ(countPixels(*bitmap, kRed, {88, 0, 12, 72}), 12 * 32);
  EXPECT_EQ(countPixels(*bitmap, kRed, {88, 40, 12, 32}), 12 * 32);
  EXPECT_EQ(countPixels(*bitmap, kBlack, {92, 0, 8, 40}), 8 * 40);
  EXPECT_EQ(countPixels(*bitmap, kWhite, {88, 0, 4, 40}), 4 * 40);
  EXPECT_EQ(countPixels(*bitmap, kBlue, {62, 72, 26, 8}), 26 * 8);
  EXPECT_EQ(countPixels(*bitmap, kBlue), 26 * 8);
}

TEST(ElementScroll, HugeBarsLeaveNoRoomAndNothingBreaks) {
  ScrollPage page(
      "<!DOCTYPE html><style>#s::-webkit-scrollbar { width: 1e30px; height: 1e9px }"
      "#s::-webkit-scrollbar-thumb:vertical { background: #f00 }</style>"
      "<body style='margin:0'><div id=s style='width:100px;height:80px;overflow:scroll'>"
      "<div style='width:300px;height:160px'>text</div></div></body>");
  EXPECT_EQ(page.run("var s = document.getElementById('s'); s.scrollTop = 50;"
                     "[s.offsetWidth, s.offsetHeight, s.clientWidth, s.clientHeight,"
                     " s.scrollTop].join()"),
            "100,80,0,0,50");
  EXPECT_TRUE(page.paint());
}

}  // namespace
}  // namespace element_scroll_test
