// FrameView::paint: the render tree of a small page painted into a bitmap,
// checked by its pixels (the painters themselves are checked on their own).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "PaintTestSupport.h"
#include "platform/webengine/FrameView.h"

namespace frameview_paint_test {
namespace {

using namespace paint_test;

constexpr int kSize = 200;

// The page painted at the scroll position into a white bitmap.
std::unique_ptr<ImageBuffer> paintPage(const std::string& markup, IntPoint scroll = {}) {
  PicturePage page(
      "<!DOCTYPE html><html><head><style>body{margin:0;font:16px 'DejaVu Sans'}"
      "</style></head><body>" +
          markup + "</body></html>",
      "text/html", kSize, kSize, "brevel:/book/page.html");
  std::unique_ptr<ImageBuffer> bitmap = whiteBitmap(kSize, kSize);
  FrameView* view = page.frame()->view();
  if (!bitmap || !view) return nullptr;
  view->setScrollPosition(scroll);
  view->paint(bitmap->context(), {0, 0, kSize, kSize});
  return bitmap;
}

struct PixelCase {
  const char* what;
  const char* markup;
  int x, y;
  uint32_t argb;
};

TEST(FrameViewPaint, PaintsEachFeatureWhereLayoutPutIt) {
  const PixelCase cases[] = {
      {"block background", "<div style='height:50px;background:#f00'></div>", 100, 25,
       colors::kRed},
      {"below the block", "<div style='height:50px;background:#f00'></div>", 100, 60,
       colors::kWhite},
      {"border", "<div style='height:50px;border:10px solid #00f'></div>", 5, 30, colors::kBlue},
      {"inside the border", "<div style='height:50px;border:10px solid #00f'></div>", 30, 30,
       colors::kWhite},
      {"root background fills the canvas", "<style>html{background:#0f0}</style><p>x</p>", 190, 190,
       colors::kGreen},
      {"body background fills the canvas", "<style>body{background:#0f0}</style><p>x</p>", 190, 190,
       colors::kGreen},
      {"positioned box above a later block",
       "<div style='position:absolute;top:0;left:0;width:50px;height:50px;background:#0f0;"
       "z-index:1'></div><div style='height:50px;background:#f00'></div>",
       25, 25, colors::kGreen},
      {"negative z-index below the flow",
       "<div style='position:relative;z-index:0'><div style='position:absolute;top:0;left:0;"
       "width:50px;height:50px;background:#0f0;z-index:-1'></div><div style='height:50px;"
       "background:#f00'></div></div>",
       25, 25, colors::kRed},
      // z-index counts for positioned boxes alone: a translucent or
      // transformed box stands at level 0 in document order whatever its
      // z-index (a translucent one with a z-index painted over a later
      // positioned box), as in Chromium.
      {"a z-index on a translucent box that is not positioned",
       "<div style='height:50px;opacity:0.99;z-index:3'><div style='height:100px;"
       "background:#f00'></div></div><div style='position:relative;height:50px;"
       "background:#0f0'></div>",
       25, 75, colors::kGreen},
      {"a z-index on a transformed box that is not positioned",
       "<div style='height:50px;transform:translate(0,0);z-index:3'><div style='height:100px;"
       "background:#f00'></div></div><div style='position:relative;height:50px;"
       "background:#0f0'></div>",
       25, 75, colors::kGreen},
      {"a transformed box above the flow",
       "<div style='height:50px;transform:translate(0,0)'><div style='height:100px;"
       "background:#0f0'></div></div><div style='height:50px;background:#f00'></div>",
       25, 75, colors::kGreen},
      // A box of auto z-index leaves the positioned boxes inside it to the
      // stacking context around it (they were stacked within the box), and
      // a clip of a block between still holds them.
      {"a z-index inside a positioned box of auto z-index",
       "<div style='position:relative'><div style='position:absolute;top:0;left:0;width:50px;"
       "height:50px;background:#0f0;z-index:5'></div></div><div style='position:relative;"
       "z-index:2;height:50px;background:#f00'></div>",
       25, 25, colors::kGreen},
      {"a positioned box inside a block that clips",
       "<div style='overflow:hidden;height:20px'><div style='position:relative;z-index:1;"
       "height:100px;background:#f00'></div></div>",
       100, 50, colors::kWhite},
      // The painting order of CSS: a float over the backgrounds of the
      // blocks after it, an inline-block whole over the background of the
      // inline round it, and its own blocks over its background (they were
      // painted under it).
      {"a float over a later block's background",
       "<div><span style='float:left;width:50px;height:60px;background:#0f0'></span>x</div>"
       "<div style='height:40px;background:#f00'></div>",
       25, 40, colors::kGreen},
      {"an inline-block over its inline's background",
       "<span style='background:#f00;padding:20px 0'><span style='display:inline-block;"
       "width:40px;height:20px;background:#0f0'></span></span>",
       20, 10, colors::kGreen},
      {"an inline-block's blocks over its background",
       "<div style='display:inline-block;background:#f00;padding:10px'><div style='"
       "background:#0f0;width:50px;height:30px'></div></div>",
       30, 20, colors::kGreen},
      {"overflow clipped to the padding box",
       "<div style='height:20px;overflow:hidden'><div style='height:100px;background:#f00'>"
       "</div></div>",
       100, 50, colors::kWhite},
      {"inside the clip",
       "<div style='height:20px;overflow:hidden'><div style='height:100px;background:#f00'>"
       "</div></div>",
       100, 10, colors::kRed},
      // A block that clips paints in the flow: a later one's background
      // goes under an earlier block's inline-block (it painted over it,
      // last); rounded corners round the clip; an inline-block that clips
      // inside one still paints.
      {"an earlier inline-block over a later block that clips",
       "<div style='height:10px'><span style='display:inline-block;width:50px;height:60px;"
       "background:#0f0'></span></div><div style='overflow:hidden;height:40px;"
       "background:#f00'></div>",
       25, 30, colors::kGreen},
      {"a rounded clip cuts its content's corner",
       "<div style='width:100px;height:100px;border-radius:50px;overflow:hidden'>"
       "<div style='height:100px;background:#f00'></div></div>",
       5, 5, colors::kWhite},
      {"inside a rounded clip",
       "<div style='width:100px;height:100px;border-radius:50px;overflow:hidden'>"
       "<div style='height:100px;background:#f00'></div></div>",
       50, 50, colors::kRed},
      {"an inline-block that clips inside a block that clips",
       "<div style='overflow:hidden;height:50px'><span style='display:inline-block;"
       "overflow:hidden;width:40px;height:40px;background:#0f0'></span></div>",
       20, 20, colors::kGreen},
      // An outline rounds its corners where the box does (it was square).
      {"a rounded box's outline at its corner",
       "<div style='margin:20px;width:100px;height:100px;border-radius:50px;"
       "outline:10px solid #f00'></div>",
       12, 12, colors::kWhite},
      {"a rounded box's outline along its side",
       "<div style='margin:20px;width:100px;height:100px;border-radius:50px;"
       "outline:10px solid #f00'></div>",
       70, 15, colors::kRed},
      {"rotated a quarter turn",
       "<div style='margin:80px 0 0 0;width:200px;height:40px;background:#f00;"
       "transform:rotate(90deg)'></div>",
       10, 100, colors::kWhite},
      {"rotated box's centre",
       "<div style='margin:80px 0 0 0;width:200px;height:40px;"
       "background:#f00;transform:rotate(90deg)'></div>",
       100, 150, colors::kRed},
      {"inline svg",
       "<svg xmlns='http://www.w3.org/2000/svg' width='100' height='100'><rect width='100' "
       "height='100' fill='#00f'/></svg>",
       50, 50, colors::kBlue},
      {"inline box background",
       "<span style='background:#f00;font-size:40px;line-height:1'>MMMM</span>", 2, 20,
       colors::kRed},
      {"invisible block", "<div style='height:50px;background:#f00;visibility:hidden'></div>", 100,
       25, colors::kWhite},
      // Bullets: 5 px squares (two thirds of the 15 px ascent, halved), 7 px
      // below the line's ascent; an outside one 18 px left of the content.
      {"outside disc", "<ul style='margin:0;padding-left:40px;color:#f00'><li>x</li></ul>", 25, 9,
       colors::kRed},
      {"inside square",
       "<ul style='margin:0;padding:0;list-style:square inside;color:#00f'><li>"
       "</li></ul>",
       3, 9, colors::kBlue},
      // Collapsed borders: a row's border drawn by its cells, centred on
      // the cells' edges; the table's own border lost to the wider one.
      {"collapsed row border",
       "<table style='border-collapse:collapse;border:2px solid #00f'><tr style='border:10px "
       "solid #f00'><td style='padding:0'><div style='width:50px;height:20px'></div></td></tr>"
       "</table>",
       30, 2, colors::kRed},
      {"inside the collapsed cell",
       "<table style='border-collapse:collapse'><tr style='border:10px solid #f00'><td "
       "style='padding:0'><div style='width:50px;height:20px'></div></td></tr></table>",
       30, 20, colors::kWhite},
      {"no marker",
       "<ul style='margin:0;padding-left:40px;color:#f00;list-style:none'><li>x</li>"
       "</ul>",
       25, 9, colors::kWhite},
  };
  for (const PixelCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<ImageBuffer> bitmap = paintPage(c.markup);
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(bitmap->pixelAt(c.x, c.y), c.argb) << std::hex << bitmap->pixelAt(c.x, c.y);
  }
}

TEST(FrameViewPaint, CounterMarkersEndAtTheContentEdge) {
  // Content from 60 to 140; the texts stand at its far ends.
  std::unique_ptr<ImageBuffer> bitmap = paintPage(
      "<ol style='margin:0;padding:0 60px;line-height:20px'><li>x</li>"
      "<li dir=rtl>x</li></ol>");
  ASSERT_TRUE(bitmap);
  auto ink = [&](const IntRect& r) {
    return r.width * r.height - countPixels(*bitmap, colors::kWhite, r);
  };
  EXPECT_GT(ink({30, 0, 30, 20}), 10);  // "1. " just left of the content
  EXPECT_EQ(ink({0, 0, 30, 20}), 0);
  EXPECT_EQ(ink({140, 0, 60, 20}), 0);
  // A right-to-left item's marker stands right of its content.
  EXPECT_GT(ink({140, 20, 30, 20}), 10);
  EXPECT_EQ(ink({0, 20, 60, 20}), 0);
}

TEST(FrameViewPaint, ARightToLeftItemsBulletMirrorsALeftToRightOnes) {
  // Content from 60 to 140: the bullet stands as far right of it in a
  // right-to-left item as left of it in a left-to-right one, as browsers
  // place it.
  std::unique_ptr<ImageBuffer> bitmap = paintPage(
      "<ul style='margin:0;padding:0 60px;line-height:20px;font:17px serif'><li>x</li>"
      "<li dir=rtl>x</li></ul>");
  ASSERT_TRUE(bitmap);
  // The first and last columns with ink in a band of the page.
  auto inkColumns = [&](int x0, int x1, int y) {
    int first = -1, last = -1;
    for (int x = x0; x < x1; ++x)
      if (countPixels(*bitmap, colors::kWhite, {x, y, 1, 20}) < 20) {
        if (first < 0) first = x;
        last = x;
      }
    return std::pair<int, int>{first, last};
  };
  const auto [ltrFirst, ltrLast] = inkColumns(0, 60, 0);
  const auto [rtlFirst, rtlLast] = inkColumns(140, kSize, 20);
  ASSERT_GE(ltrFirst, 0);
  ASSERT_GE(rtlFirst, 0);
  EXPECT_EQ(rtlFirst - 140, 60 - 1 - ltrLast);
  EXPECT_EQ(rtlLast - rtlFirst, ltrLast - ltrFirst);
}

TEST(FrameViewPaint, OpacityBlendsTheLayerOverWhatIsBelow) {
  std::unique_ptr<ImageBuffer> bitmap =
      paintPage("<div style='height:50px;background:#000;opacity:0.5'></div>");
  ASSERT_TRUE(bitmap);
  const uint32_t pixel = bitmap->pixelAt(100, 25);
  const int grey = pixel & 0xFF;
  EXPECT_NEAR(grey, 128, 2) << std::hex << pixel;
  EXPECT_EQ(pixel >> 24, 0xFFu);
}

TEST(FrameViewPaint, TextLeavesInkOnlyInItsLine) {
  std::unique_ptr<ImageBuffer> bitmap =
      paintPage("<p style='margin:0;line-height:20px;color:#000'>Hamburgefonstiv</p>");
  ASSERT_TRUE(bitmap);
  EXPECT_LT(countPixels(*bitmap, colors::kWhite, {0, 0, kSize, 20}), kSize * 20 - 50);
  EXPECT_EQ(countPixels(*bitmap, colors::kWhite, {0, 22, kSize, kSize - 22}), kSize * (kSize - 22));
  // An underline in the text colour below the baseline: a reddish band
  // under letters without descenders.
  std::unique_ptr<ImageBuffer> underlined = paintPage(
      "<p style='margin:0;line-height:20px;color:#f00;text-decoration:underline'>MMMMMM</p>");
  ASSERT_TRUE(underlined);
  int reddish = 0, bottom = 0;
  for (int y = 0; y < 22; ++y)
    for (int x = 0; x < kSize; ++x) {
      const uint32_t p = underlined->pixelAt(x, y);
      if (((p >> 16) & 0xFF) > 200 && ((p >> 8) & 0xFF) < 150)
        ++reddish, bottom = std::max(bottom, y);
    }
  EXPECT_GT(reddish, 50);
  // Capitals end at the baseline (near 15 px); the band lies below it.
  EXPECT_GE(bottom, 16);
}

TEST(FrameViewPaint, PaintsAtTheScrollPosition) {
  const char* markup =
      "<div style='height:300px'></div><div style='height:50px;background:#f00'>"
      "</div>";
  std::unique_ptr<ImageBuffer> top = paintPage(markup);
  ASSERT_TRUE(top);
  EXPECT_EQ(countPixels(*top, colors::kRed), 0);
  std::unique_ptr<ImageBuffer> scrolled = paintPage(markup, {0, 250});
  ASSERT_TRUE(scrolled);
  EXPECT_EQ(scrolled->pixelAt(100, 75), colors::kRed);
  EXPECT_EQ(scrolled->pixelAt(100, 45), colors::kWhite);
}

TEST(FrameViewPaint, NothingToPaintOrNowhereToPaintIsHarmless) {
  PicturePage page("<p>x</p>", "text/html", kSize, kSize, "brevel:/book/page.html");
  FrameView* view = page.frame()->view();
  ASSERT_TRUE(view);
  view->paint(nullptr, {0, 0, kSize, kSize});
  GraphicsContext disabled(nullptr);
  view->paint(&disabled, {0, 0, kSize, kSize});
  std::unique_ptr<ImageBuffer> bitmap = whiteBitmap(10, 10);
  view->paint(bitmap->context(), {0, 0, 0, 0});
  EXPECT_EQ(countPixels(*bitmap, colors::kWhite), 100);
  // Deeply nested boxes and a broken picture paint without harm.
  std::string deep;
  for (int i = 0; i < 3000; ++i) deep += "<div style='opacity:0.99;border:1px solid red'>";
  EXPECT_TRUE(paintPage(deep + "<svg xmlns='http://www.w3.org/2000/svg'><rect width='oops"));
}

}  // namespace
}  // namespace frameview_paint_test

namespace frameview_paint_test {
namespace {

struct RecordingChrome : ChromeClient {
  struct Call {
    bool scroll;
    IntRect rect;
    bool immediate;
  };
  std::vector<Call> calls;
  void invalidateContentsAndWindow(const IntRect& rect, bool immediate) override {
    calls.push_back({false, rect, immediate});
  }
  void invalidateContentsForSlowScroll(const IntRect& rect, bool immediate) override {
    calls.push_back({true, rect, immediate});
  }
  void chromeDestroyed() override {}
};

TEST(FrameViewPaint, InvalidatesThroughTheChromeClient) {
  RecordingChrome chrome;
  PageClients clients;
  clients.chromeClient = &chrome;
  auto page = std::make_unique<Page>(clients);
  QuietLoaderClient loader;
  Frame* frame = Frame::create(page.get(), nullptr, &loader).get();
  frame->loader()->init();
  frame->createView(100, 80, Color(0xFFFFFFFF), false, ScrollbarAlwaysOff, true, ScrollbarAlwaysOff,
                    true);
  DocumentWriter* writer = frame->loader()->writer();
  writer->setMIMEType("text/html");
  writer->begin(KURL("brevel:/book/page.html"));
  const std::string markup = "<div style='height:500px'>x</div>";
  writer->addData(markup.data(), markup.size());
  writer->end();
  FrameView* view = frame->view();
  ASSERT_TRUE(view);
  // Layout damage comes later (immediate false).
  chrome.calls.clear();
  view->setNeedsLayout();
  view->layout();
  ASSERT_FALSE(chrome.calls.empty());
  EXPECT_FALSE(chrome.calls.back().scroll);
  EXPECT_FALSE(chrome.calls.back().immediate);
  // A scroll asks for the whole view at once; the same position again asks
  // nothing.
  chrome.calls.clear();
  view->setScrollPosition({0, 40});
  ASSERT_EQ(chrome.calls.size(), 1u);
  EXPECT_TRUE(chrome.calls[0].scroll);
  EXPECT_TRUE(chrome.calls[0].immediate);
  EXPECT_EQ(chrome.calls[0].rect.width, 100);
  EXPECT_EQ(chrome.calls[0].rect.height, 80);
  view->setScrollPosition({0, 40});
  EXPECT_EQ(chrome.calls.size(), 1u);
  // A repaint of the render view is immediate, with its rectangle.
  view->repaintContentRectangle({10, 20, 30, 40}, true);
  ASSERT_EQ(chrome.calls.size(), 2u);
  const IntRect asked = chrome.calls[1].rect;
  EXPECT_EQ(asked.x, 10);
  EXPECT_EQ(asked.y, 20);
  EXPECT_EQ(asked.width, 30);
  EXPECT_EQ(asked.height, 40);
  EXPECT_TRUE(chrome.calls[1].immediate);
  frame->loader()->detachFromParent();
  page.reset();
}

}  // namespace
}  // namespace frameview_paint_test
