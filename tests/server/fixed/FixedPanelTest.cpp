// The fixed-layout reader's panels without a display: the names virtual
// panels are reported by, what a pan keeps and repaints of the page image,
// the panel under a point, and the togglable regions of a laid-out page.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "hooks/WalkerSupport.h"
#include "platform/webengine/CSSStyleDeclaration.h"
#include "platform/webengine/Element.h"
#include "server/fixed/FixedActiveRegions.h"
#include "server/fixed/FixedPanelGeometry.h"

namespace {

TEST(FixedPanelNames, VirtualPanelsAreReportedByTheHalfOfThePageTheyAreOn) {
  struct Case {
    const char* name;
    bool spread, onLeft, landscape;
    const char* lock;
    const char* expected;
  } cases[] = {
      // A spread: the page's own half, whatever quarter was asked for.
      {"tr", true, true, true, "unlocked", "tl"},
      {"br", true, true, true, "unlocked", "bl"},
      {"tl", true, false, true, "unlocked", "tr"},
      {"bl", true, false, true, "unlocked", "br"},
      {"top", true, true, true, "unlocked", "bl"},
      // One page in landscape: top and bottom, unless landscape is locked.
      {"tl", false, false, true, "portrait", "top"},
      {"tr", false, false, true, "", "top"},
      {"br", false, false, true, "portrait", "bottom"},
      {"bl", false, false, true, "unlocked", "bottom"},
      {"none", false, false, true, "portrait", "none"},
      {"tl", false, false, true, "landscape", "tl"},
      // Portrait: the name as given.
      {"br", false, true, false, "portrait", "br"},
      {"top", false, false, false, "", "top"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(fixedVirtualPanelName(c.name, c.spread, c.onLeft, c.landscape, c.lock), c.expected)
        << c.name << " spread " << c.spread << " left " << c.onLeft << " lock " << c.lock;
  EXPECT_TRUE(isLeftPanel("tl") && isLeftPanel("bl") && !isLeftPanel("tr") && !isLeftPanel(""));
  EXPECT_TRUE(isRightPanel("tr") && isRightPanel("br") && !isRightPanel("top"));
  EXPECT_FALSE(isLeftPanel(nullptr) || isRightPanel(nullptr));
}

// Pixels covered by rects in a width x height view, each counted.
std::vector<int> coverage(const std::vector<cairo_rectangle_int_t>& rects, int width, int height) {
  std::vector<int> covered(static_cast<size_t>(width * height), 0);
  for (const cairo_rectangle_int_t& r : rects)
    for (int y = r.y; y < r.y + r.height; ++y)
      for (int x = r.x; x < r.x + r.width; ++x) {
        EXPECT_TRUE(x >= 0 && x < width && y >= 0 && y < height) << x << "," << y;
        if (x >= 0 && x < width && y >= 0 && y < height) ++covered[y * width + x];
      }
  return covered;
}

struct PanCase {
  int dx, dy, cw, ch;
  bool repaintAll;
};

TEST(FixedPostPan, ExposedBandsAreRepaintedAndLargeMovesRepaintAll) {
  const int W = 40, H = 30;
  const PanCase
      cases[] =
          {
              {4, 0, W, H, false},    {-4, 0, W, H, false},
              {0, 3, W, H, false},    {-5, -6, W, H, false},
              {7, -2, W, H, false},   {30, 0, W, H, false},  // exactly 75 % exposed: still moved
              {31, 0, W, H, true},                           // more than 75 %
              {-20, 20, W, H, true},                         // 1 - 20 x 10 / 1200 exposed
              {41, 0, W, H, true},  // past the client area: nothing to keep
              {0, -31, W, H, true},   {45, 35, W, H, true},
              {3, 0, 36, H, false},  // a client area narrower than the view: a bottom band
              {0, 2, W, 27, false},  // and shorter: a right band
              {-2, 1, 38, 28, false},
          };
  for (const PanCase& c : cases) {
    const auto rects = fixedPostPanRects(W, H, c.dx, c.dy, c.cw, c.ch);
    SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy << " client " << c.cw << "x" << c.ch);
    if (c.repaintAll) {
      EXPECT_TRUE(rects.empty());
      continue;
    }
    ASSERT_FALSE(rects.empty());
    const std::vector<int> covered = coverage(rects, W, H);
    const int gw = W - c.cw, gh = H - c.ch;
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        const bool kept = x >= c.dx && x < c.dx + c.cw && y >= c.dy && y < c.dy + c.ch;
        const bool band = (gw > 0 && y >= H - gw) || (gh > 0 && x >= W - gh);
        ASSERT_EQ(covered[y * W + x], !kept || band ? 1 : 0) << x << "," << y;
      }
  }
  // A move just past a small client area would leave most of the view
  // kept (rows or columns of negative length to copy): all is repainted.
  EXPECT_TRUE(fixedPostPanRects(1000, 40, 0, 13, 1000, 12).empty());
  EXPECT_TRUE(fixedPostPanRects(40, 1000, -13, 0, 12, 1000).empty());
  EXPECT_FALSE(fixedPostPanRects(1000, 40, 0, 12, 1000, 12).empty());
  EXPECT_TRUE(fixedPostPanRects(0, 30, 1, 1, 0, 30).empty());
  // A client area that the template reports empty or negative keeps nothing.
  EXPECT_TRUE(fixedPostPanRects(40, 30, 0, 1, 0, 30).empty());
  EXPECT_TRUE(fixedPostPanRects(40, 30, 1, 1, -5, -5).empty());
  EXPECT_TRUE(fixedPostPanRects(40, -1, 1, 1, 40, 30).empty());
}

// The content of a view whose content sits at (ox, oy): a grey per place.
uint8_t contentAt(int x, int y, int ox, int oy) {
  return static_cast<uint8_t>(((x - ox) * 7 + (y - oy) * 31) & 0xFF);
}

TEST(FixedPostPan, MovedImageWithRepaintedRectsEqualsAFullRenderOfTheMovedView) {
  const int W = 37, H = 23, stride = 40;  // rows padded as the grey image's
  const int moves[][2] = {{3, 0}, {0, -4}, {-6, 5}, {9, 9}, {-1, -1}, {20, -7}};
  for (const auto& m : moves) {
    const int dx = m[0], dy = m[1];
    SCOPED_TRACE(testing::Message() << dx << "," << dy);
    std::vector<uint8_t> kept(static_cast<size_t>(stride * H), 0xEE);
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) kept[y * stride + x] = contentAt(x, y, 0, 0);
    const auto rects = fixedPostPanRects(W, H, dx, dy, W, H);
    ASSERT_FALSE(rects.empty());
    fixedMoveKeptPixels(kept.data(), stride, H, W, H, dx, dy);
    for (const cairo_rectangle_int_t& r : rects)
      for (int y = r.y; y < r.y + r.height; ++y)
        for (int x = r.x; x < r.x + r.width; ++x) kept[y * stride + x] = contentAt(x, y, dx, dy);
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x)
        ASSERT_EQ(kept[y * stride + x], contentAt(x, y, dx, dy)) << x << "," << y;
    // The padding past the width is not written.
    for (int y = 0; y < H; ++y) EXPECT_EQ(kept[y * stride + W], 0xEE) << y;
  }
}

TEST(FixedPostPan, MovesThatKeepNothingLeaveThePixels) {
  const int stride = 8, rows = 4;
  std::vector<uint8_t> pixels(stride * rows);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i);
  const std::vector<uint8_t> before = pixels;
  const int moves[][4] = {{8, 0, 8, 4}, {0, -4, 8, 4}, {-9, 0, 8, 4}, {1, 1, 0, 4}, {1, 1, 8, -3}};
  for (const auto& m : moves) {
    fixedMoveKeptPixels(pixels.data(), stride, rows, m[2], m[3], m[0], m[1]);
    EXPECT_EQ(pixels, before) << m[0] << "," << m[1];
  }
  // A client area larger than the image is clamped to it.
  fixedMoveKeptPixels(pixels.data(), stride, rows, 1000, 1000, 1, 0);
  EXPECT_EQ(pixels[1], before[0]);
  EXPECT_EQ(pixels[stride * rows - 1], before[stride * rows - 2]);
  fixedMoveKeptPixels(nullptr, stride, rows, stride, rows, 1, 1);
}

std::vector<std::unique_ptr<TogglableElement>> regionList(
    const std::vector<std::vector<int>>& boxes) {
  std::vector<std::unique_ptr<TogglableElement>> list;
  for (const auto& b : boxes)
    list.push_back(
        std::make_unique<TogglableElement>("s", "t", b[0], b[1], b[2], b[3], b[4], 0, 0, false));
  return list;
}

TEST(FixedPanelHit, PointsGiveTheRegionsPlaceInOrdinalOrder) {
  // Ordinals 2, 4, 7, 9 (sorted): the third region is number 3, not 7.
  const auto list = regionList(
      {{2, 0, 0, 100, 50}, {4, 100, 0, 100, 50}, {7, 0, 50, 200, 50}, {9, 150, 40, 50, 30}});
  struct Case {
    int x, y, ox, oy, expected;
  } cases[] = {
      {10, 60, 0, 0, 3},  {199, 99, 0, 0, 3},       {160, 45, 0, 0, 2},  // first match wins
      {0, 0, 0, 0, 1},    {100, 0, 0, 0, 2},        {200, 10, 0, 0, 0},  // right edge excluded
      {10, 100, 0, 0, 0}, {15, 70, 10, 20, 3},      {5, 10, 10, 0, 0},
      {-1, -1, 0, 0, 0},  {2147483647, 5, 0, 0, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(fixedPanelNumberAt(list, c.x, c.y, c.ox, c.oy), c.expected)
        << c.x << "," << c.y << " offset " << c.ox << "," << c.oy;
  EXPECT_EQ(fixedPanelNumberAt({}, 1, 1, 0, 0), 0);
  // A box near the end of the int range does not wrap round.
  const auto far = regionList({{1, 2147483600, 2147483600, 100, 100}});
  EXPECT_EQ(fixedPanelNumberAt(far, 0, 0, 100, 100), 0);
}

// A magnifiable region: an anchor placed by style.
std::string region(const char* style, const char* json) {
  return std::string(
             "<div><a class=\"app-nrvn-magnify\" style=\"position:absolute;display:block;") +
         style + "\" data-app-nrvn-magnify='" + json + "'></a></div>";
}

// A comic page: three magnifiable regions given out of ordinal order (and
// the extra ones), a region whose target is missing, an empty target and a
// filled one.
std::string comicPage(const std::string& extra = "") {
  return "<html><body style=\"margin:0\">" +
         region("left:0;top:0;width:300px;height:200px",
                R"({"targetId":"t5","sourceId":"s5","ordinal":5})") +
         region("left:300px;top:0;width:300px;height:200px",
                R"({"targetId":"t2","sourceId":"s2","ordinal":2})") +
         region("left:10px;top:220px;width:580px;height:100px",
                R"({"targetId":"t9","sourceId":"s9","ordinal":9})") +
         extra +
         region("left:0;top:400px;width:50px;height:50px",
                R"({"targetId":"gone","sourceId":"s5","ordinal":1})") +
         "<div id=\"s5\"><img src=\"a.png\" alt=\"\"/>Five</div>"
         "<div id=\"s2\">Two</div><div id=\"s9\">Nine</div>"
         "<div id=\"t5\" style=\"display:none\"> \n </div>"
         "<div id=\"t2\" style=\"display:none\"><p>Big two</p></div>"
         "<div id=\"t9\" style=\"display:none\"></div></body></html>";
}

class FixedRegions : public walker_test::WithHooks<::testing::Test> {};

std::string displayOf(WebCore::Element* element) {
  return WebCore::toUTF8(element->style()->getPropertyValue(u"display"));
}

TEST_F(FixedRegions, RegionsAreReadSortedWithTheBoxesOfTheirElements) {
  // A region placed by a transform, shown where it stands.
  walker_test::WalkedPage page = walker_test::layOutPage(
      comicPage(region("left:0;top:500px;width:100px;height:50px;"
                       "transform:translate(20px,-30px) scale(2);transform-origin:0 0",
                       R"({"targetId":"t2","sourceId":"s2","ordinal":4})")),
      "en");
  std::vector<std::unique_ptr<TogglableElement>> list;
  loadActiveRegions(page.frame.get(), list, page.options.get());
  ASSERT_EQ(list.size(), 4u);  // the region without a target is left out
  struct Expected {
    const char* source;
    const char* target;
    int ordinal, x, y, width, height;
  } expected[] = {{"s2", "t2", 2, 300, 0, 300, 200},
                  {"s2", "t2", 4, 20, 470, 200, 100},
                  {"s5", "t5", 5, 0, 0, 300, 200},
                  {"s9", "t9", 9, 10, 220, 580, 100}};
  for (size_t i = 0; i < list.size(); ++i) {
    const TogglableElement& e = *list[i];
    EXPECT_EQ(e.sourceId, expected[i].source);
    EXPECT_EQ(e.targetId, expected[i].target);
    EXPECT_EQ(e.ordinal, expected[i].ordinal);
    EXPECT_EQ(e.x, expected[i].x) << i;
    EXPECT_EQ(e.y, expected[i].y) << i;
    EXPECT_EQ(e.width, expected[i].width) << i;
    EXPECT_EQ(e.height, expected[i].height) << i;
    EXPECT_FALSE(e.magnified);
    // The element at the region's start is its anchor.
    WebCore::Node* at = findElementByPosition(page.document(), e.start);
    ASSERT_NE(at, nullptr);
    EXPECT_EQ(at->nodeName(), u"A");
    EXPECT_GT(e.end, e.start);
  }
  EXPECT_EQ(fixedPanelNumberAt(list, 20, 250, 0, 0), 4);
  EXPECT_EQ(fixedPanelNumberAt(list, 100, 500, 0, 0), 2);
  EXPECT_EQ(findElementByPosition(page.document(), -5), nullptr);
  EXPECT_EQ(findElementByPosition(nullptr, 0), nullptr);
  // A frame without regions reads as an empty list.
  walker_test::WalkedPage plain = walker_test::layOutPage("<p>No panels</p>", "en");
  std::vector<std::unique_ptr<TogglableElement>> none;
  loadActiveRegions(plain.frame.get(), none, plain.options.get());
  EXPECT_TRUE(none.empty());
}

TEST_F(FixedRegions, ToggleShowsTheTargetGivenTheSourceOnceAndRestores) {
  walker_test::WalkedPage page = walker_test::layOutPage(comicPage(), "en");
  std::vector<std::unique_ptr<TogglableElement>> list;
  loadActiveRegions(page.frame.get(), list, page.options.get());
  ASSERT_EQ(list.size(), 3u);
  WebCore::Document* doc = page.document();
  WebCore::Element* t5 = doc->getElementById(u"t5");
  WebCore::Element* t2 = doc->getElementById(u"t2");
  WebCore::Element* s5 = doc->getElementById(u"s5");
  const TogglableElement& five = *list[1];
  auto* anchor = static_cast<WebCore::Element*>(findElementByPosition(doc, five.start));

  // The blank target gets the source's markup.
  toggle(page.frame.get(), "s5", "t5", five.start, false);
  EXPECT_EQ(displayOf(t5), "block");
  EXPECT_EQ(displayOf(anchor), "none");
  EXPECT_EQ(t5->innerHTML(), s5->innerHTML());
  // Its nodes take their byte locations from the source's picture.
  EXPECT_EQ(doc->startCount(), s5->firstChild()->location().x);

  toggle(page.frame.get(), "s5", "t5", five.start, true);
  EXPECT_EQ(displayOf(t5), "none");
  EXPECT_EQ(displayOf(anchor), "block");
  // A second magnification finds the target filled: no second copy.
  toggle(page.frame.get(), "s5", "t5", five.start, false);
  EXPECT_EQ(t5->innerHTML(), s5->innerHTML());

  // A target with content of its own keeps it.
  const TogglableElement& two = *list[0];
  toggle(page.frame.get(), "s2", "t2", two.start, false);
  EXPECT_EQ(WebCore::toUTF8(t2->innerHTML()), "<p>Big two</p>");
  EXPECT_EQ(displayOf(t2), "block");

  // A missing target or position changes nothing.
  const std::string before = WebCore::toUTF8(doc->documentElement()->outerHTML());
  toggle(page.frame.get(), "s9", "nothing", list[2]->start, false);
  toggle(page.frame.get(), "s9", "t9", -1, false);
  toggle(nullptr, "s9", "t9", list[2]->start, false);
  EXPECT_EQ(WebCore::toUTF8(doc->documentElement()->outerHTML()), before);
}

}  // namespace
