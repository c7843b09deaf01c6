// The viewer's arithmetic: the rectangles a pan leaves to render (and when
// the whole view renders instead), the shift of the cached grey picture,
// the swipe rule, pinch steps and limits of the formatted ratio, double
// taps, the draw-mode choice and the countdown squares.
#include <glib.h>
#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <vector>

#include "server/viewer/FolioLensViewMath.h"
#include "server/viewer/Tesselkit.h"

using namespace folioview;

namespace {

int64_t pack(int high, int low) {
  return (int64_t(uint16_t(high)) << 16) | uint16_t(low);
}
int64_t packClose(int left, int top, int side) {
  return (left << 20) | (top << 8) | side;
}

int64_t area(const std::vector<cairo_rectangle_int_t>& rects) {
  int64_t sum = 0;
  for (const auto& r : rects) sum += int64_t(r.width) * r.height;
  return sum;
}

bool covers(const std::vector<cairo_rectangle_int_t>& rects, int x, int y) {
  for (const auto& r : rects)
    if (x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height) return true;
  return false;
}

TEST(ViewerPanRects, StripsThatScrolledInAndTheCloseButton) {
  // 600 x 800 window, client 588 x 788 (scroll bars), close box 30 px at
  // (540, 20); content moved 40 px left (scrolled right).
  const auto rects =
      changedRectsAfterPan(600, 800, pack(-40, 0), pack(588, 788), packClose(540, 20, 30));
  ASSERT_TRUE(rects.has_value());
  EXPECT_TRUE(covers(*rects, 560, 400));   // scrolled in on the right
  EXPECT_TRUE(covers(*rects, 595, 10));    // right strip beyond the client
  EXPECT_TRUE(covers(*rects, 10, 795));    // bottom strip
  EXPECT_TRUE(covers(*rects, 545, 25));    // the close button's box
  EXPECT_FALSE(covers(*rects, 100, 400));  // kept, shifted
  EXPECT_FALSE(covers(*rects, 520, 400));
  // Kept: the client area moved by 40 (less the close box's moved copy);
  // the close box itself overlaps the kept part by 8 columns.
  EXPECT_EQ(area(*rects), 600 * 800 - (548 * 788 - 30 * 30) + 8 * 30);
}

TEST(ViewerPanRects, WholeViewInsteadOfRects) {
  const int w = 1000, h = 1000;
  struct Case {
    const char* what;
    std::optional<int64_t> pan, client, close;
    bool whole;
  } cases[] = {
      {"pan failed", std::nullopt, pack(w, h), packClose(0, 0, 0), true},
      {"client size failed", pack(0, -100), std::nullopt, packClose(0, 0, 0), true},
      {"close box failed", pack(0, -100), pack(w, h), std::nullopt, true},
      // 750 rows out of 1000 scrolled in: exactly 75 % is still partial.
      {"75 %", pack(0, -750), pack(w, h), packClose(0, 0, 0), false},
      {"76 %", pack(0, -760), pack(w, h), packClose(0, 0, 0), true},
      {"move past the area", pack(0, -1200), pack(w, h), packClose(0, 0, 0), true},
      {"small move", pack(10, 0), pack(w, h), packClose(0, 0, 0), false},
  };
  for (const Case& c : cases) {
    const auto rects = changedRectsAfterPan(w, h, c.pan, c.client, c.close);
    EXPECT_EQ(!rects.has_value(), c.whole) << c.what;
  }
  const auto quarter = changedRectsAfterPan(w, h, pack(0, -250), pack(w, h), packClose(0, 0, 0));
  ASSERT_TRUE(quarter);
  EXPECT_EQ(area(*quarter), 250 * 1000);
}

TEST(ViewerPanRects, PackedValues) {
  EXPECT_EQ(unpackPair(pack(-3, 7)).high, -3);
  EXPECT_EQ(unpackPair(pack(-3, 7)).low, 7);
  EXPECT_EQ(unpackPair(pack(12, -1)).low, -1);
  const cairo_rectangle_int_t close = unpackCloseRect(packClose(1000, 40, 29));
  EXPECT_EQ(close.x, 1000);
  EXPECT_EQ(close.y, 40);
  EXPECT_EQ(close.width, 29);
  EXPECT_EQ(close.height, 29);
}

// A picture whose byte is a function of its place, so moves can be checked.
std::vector<uint8_t> pattern(int w, int h) {
  std::vector<uint8_t> p(size_t(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) p[size_t(y) * w + x] = uint8_t(x * 7 + y * 13);
  return p;
}

TEST(ViewerGreyShift, MovesTheClientAreaInEveryDirection) {
  const int w = 23, h = 17, cw = 20, ch = 15;
  for (int dx : {-5, 0, 4})
    for (int dy : {-6, 0, 3}) {
      std::vector<uint8_t> p = pattern(w, h);
      const std::vector<uint8_t> before = p;
      ASSERT_TRUE(shiftGreyPicture(p.data(), w, h, cw, ch, dx, dy));
      for (int y = 0; y < ch; ++y)
        for (int x = 0; x < cw; ++x) {
          const int sx = x - dx, sy = y - dy;
          if (sx < 0 || sy < 0 || sx >= cw || sy >= ch) continue;
          ASSERT_EQ(p[size_t(y) * w + x], before[size_t(sy) * w + sx])
              << dx << "," << dy << " at " << x << "," << y;
        }
      // Outside the client area nothing changes.
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          if (x >= cw || y >= ch) {
            ASSERT_EQ(p[size_t(y) * w + x], before[size_t(y) * w + x]);
          }
        }
    }
}

TEST(ViewerGreyShift, MoveAsLargeAsTheAreaIsRefused) {
  // Such a move used to copy rows of negative length; now the caller
  // renders the whole view.
  const int w = 16, h = 16;
  std::vector<uint8_t> p = pattern(w, h);
  const std::vector<uint8_t> before = p;
  for (auto [dx, dy] : {std::pair{16, 0}, {-16, 0}, {0, 20}, {0, -16}, {40, 40}})
    EXPECT_FALSE(shiftGreyPicture(p.data(), w, h, w, h, dx, dy)) << dx << "," << dy;
  EXPECT_FALSE(shiftGreyPicture(p.data(), w, h, w + 1, h, 1, 0));
  EXPECT_FALSE(shiftGreyPicture(nullptr, w, h, w, h, 1, 0));
  EXPECT_EQ(p, before);
}

TEST(ViewerSwipe, AxisRuleAndScale) {
  struct Case {
    int dx, dy, wantX, wantY;
  } cases[] = {
      {30, 10, 30, 0},   // more than twice: horizontal only
      {20, 10, 20, 10},  // exactly twice: both
      {4, 10, 0, 10},    // below half: vertical only
      {5, 10, 5, 10},    // exactly half: both
      {-30, 0, -30, 0},  // no vertical part: unchanged
      {0, -8, 0, -8},
  };
  for (const Case& c : cases) {
    int dx = c.dx, dy = c.dy;
    swipeAxisRule(dx, dy);
    EXPECT_EQ(dx, c.wantX) << c.dx << "," << c.dy;
    EXPECT_EQ(dy, c.wantY) << c.dx << "," << c.dy;
  }
  int dx = 101, dy = -3;
  scalePanDelta(dx, dy, 600, 800);
  EXPECT_EQ(dx, 151);
  EXPECT_EQ(dy, -4);
  dx = 1000, dy = -1000;
  scalePanDelta(dx, dy, 600, 800);
  EXPECT_EQ(dx, 420);
  EXPECT_EQ(dy, -560);
}

TEST(ViewerPinch, StartStepsAndRatio) {
  const PinchStart start = pinchStart(600, 800, 330, 410, 300, 400);
  EXPECT_EQ(start.step, 40);  // trunc(1000) / 25
  // a = 2*30 + 40 = 100, b = 2*10 + 40 = 60: trunc(sqrt(13600)) = 116
  EXPECT_EQ(start.distance, 116);
  int distance = start.distance;
  double pending = 1.0, total = 1.0;
  ASSERT_TRUE(pinchStep(8, start.step, distance, pending, total));
  EXPECT_EQ(distance, 156);
  EXPECT_DOUBLE_EQ(pending, 156.0 / 116.0);
  ASSERT_TRUE(pinchStep(7, start.step, distance, pending, total));
  EXPECT_EQ(distance, 116);
  EXPECT_NEAR(pending, 1.0, 1e-12);
  EXPECT_DOUBLE_EQ(total, pending);
  // Closing stops once the step reaches the distance.
  distance = 40;
  EXPECT_FALSE(pinchStep(7, 40, distance, pending, total));
  EXPECT_EQ(distance, 40);
  EXPECT_FALSE(pinchStep(1, 40, distance, pending, total));
}

TEST(ViewerPinch, RatioFormatsWithOneDecimal) {
  EXPECT_EQ(formatRatio(1.04), "1.0");
  EXPECT_EQ(formatRatio(0.96), "1.0");
  EXPECT_EQ(formatRatio(1.06), "1.1");
  EXPECT_EQ(formatRatio(0.5), "0.5");
  EXPECT_EQ(formatFitCall(7.0 / 24.0), "fitLoadedContent(0.291667);");
  EXPECT_EQ(formatFitCall(0), "fitLoadedContent(0.000000);");
}

TEST(ViewerTaps, DoubleTapNeedsTimeAndDistance) {
  // dpi 166: trunc(0.4 x 166) = 66.
  struct Case {
    int64_t ms;
    int dx, dy;
    bool doubleTap;
  } cases[] = {{249, 0, 0, true},    {250, 0, 0, false},     {100, 40, 25, true},
               {100, 40, 26, false}, {100, -33, -33, false}, {-5, 0, 0, false}};
  for (const Case& c : cases)
    EXPECT_EQ(isDoubleTap(c.ms, c.dx, c.dy, 166), c.doubleTap)
        << c.ms << " " << c.dx << "," << c.dy;
  EXPECT_EQ(dpiPixels(166, 0.2), 33);
  EXPECT_EQ(dpiPixels(166, 0.25), 41);
}

TEST(ViewerDrawMode, SmartFlashGoesDuWhileMovingAndFlashesBack) {
  DrawModeMemory memory;
  // First paint: a flash request, nothing moved.
  DrawModeDecision d = decideDrawMode(memory, true, true, false, false);
  EXPECT_FALSE(d.duMode);
  EXPECT_EQ(d.drawMode, 0);
  EXPECT_TRUE(d.wasFlashRequest);
  // A pan changed the content: DU.
  d = decideDrawMode(memory, true, false, true, true);
  EXPECT_TRUE(d.duMode);
  EXPECT_EQ(d.drawMode, kDuDrawMode);
  EXPECT_FALSE(d.forceFullRender);
  // Repaint without change after a DU paint stays DU.
  d = decideDrawMode(memory, true, false, false, false);
  EXPECT_TRUE(d.duMode);
  // The countdown's flash request leaves DU mode with a full render.
  d = decideDrawMode(memory, true, true, false, false);
  EXPECT_FALSE(d.duMode);
  EXPECT_TRUE(d.forceFullRender);
  EXPECT_EQ(d.drawMode, 0);
  EXPECT_FALSE(d.sensitiveMode.has_value());
  // Settled and unchanged: stays out of DU mode.
  d = decideDrawMode(memory, true, false, false, false);
  EXPECT_FALSE(d.duMode);
}

TEST(ViewerDrawMode, WithoutSmartFlashDuFollowsTheGesture) {
  DrawModeMemory memory;
  DrawModeDecision d = decideDrawMode(memory, false, false, false, false);
  EXPECT_FALSE(d.drawMode.has_value());
  EXPECT_EQ(d.sensitiveMode, kSensitiveDefault);
  d = decideDrawMode(memory, false, false, false, true);
  EXPECT_TRUE(d.duMode);
  EXPECT_EQ(d.drawMode, kDuDrawMode);
  EXPECT_EQ(d.sensitiveMode, kSensitiveDefault);
  d = decideDrawMode(memory, false, false, true, true);
  EXPECT_FALSE(d.drawMode.has_value());
  EXPECT_EQ(d.sensitiveMode, kSensitiveDefault);
  d = decideDrawMode(memory, false, false, true, false);
  EXPECT_FALSE(d.duMode);
  EXPECT_EQ(d.drawMode, 0);
  EXPECT_TRUE(d.forceFullRender);
  d = decideDrawMode(memory, false, false, true, false);
  EXPECT_EQ(d.sensitiveMode, kSensitiveFlashNext);
}

TEST(ViewerCountdown, FourSquaresThenTheFlash) {
  // dpi 166: c = 16, h = 83; window 600 x 800.
  const int c = 16, h = 83, w = 600, ht = 800;
  const cairo_rectangle_int_t want[] = {{w - (c + 1) - h, ht - (c + 1) - h, c, c},
                                        {w - (c + 1) - h, ht - h, c, c},
                                        {w - h, ht - h, c, c},
                                        {w - h, ht - (c + 1) - h, c, c}};
  int count = kCountdownStart;
  std::vector<cairo_rectangle_int_t> boxes;
  for (int tick = 1; tick <= 8; ++tick) {
    const CountdownTick t = countdownTick(count, w, ht, 166);
    EXPECT_FALSE(t.flash) << tick;
    EXPECT_EQ(t.box.has_value(), tick >= 5) << tick;
    if (t.box) boxes.push_back(*t.box);
  }
  ASSERT_EQ(boxes.size(), 4u);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(boxes[i].x, want[i].x) << i;
    EXPECT_EQ(boxes[i].y, want[i].y) << i;
    EXPECT_EQ(boxes[i].width, c);
  }
  EXPECT_TRUE(countdownTick(count, w, ht, 166).flash);
}

TEST(Tesselkit, DescribesTheHandleAsText) {
  TesselkitName* name = tesselkit_new_application_name();
  ASSERT_NE(name, nullptr);
  ASSERT_EQ(tesselkit_add_id(name, "org.example.viewer"), 0);
  tesselkit_add_whole_screen_app(name, 1);
  tesselkit_add_orientation(name, 12);
  tesselkit_add_flash_on_hide(name, 3);
  tesselkit_set_draw_mode(name, 3);
  tesselkit_set_sensitive_mode(name, -2, 1);
  char* text = tesselkit_to_string(name);
  EXPECT_STREQ(text,
               "id=org.example.viewer;whole_screen=1;orientation=12;flash_on_hide=3;"
               "draw_mode=3;sensitive_mode=-2");
  g_free(text);
  tesselkit_free_name(name);
  EXPECT_EQ(tesselkit_to_string(nullptr), nullptr);
  EXPECT_EQ(tesselkit_add_id(nullptr, "x"), -1);
  EXPECT_EQ(tesselkit_set_draw_mode(nullptr, 3), -1);
}

}  // namespace
