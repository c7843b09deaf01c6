// The content viewer as a window on its own Xvfb display (one for the
// program): refusals and their messages, the options the debug key file
// replaces, the window-manager title, gestures sent as touch-driver button
// events (double tap, pinch), the DU paint and the smart-flash countdown;
// the web view's load status and console signals the viewer connects, and
// content fetched from a loopback server on a thread of its own.
#include <gtest/gtest.h>
#include <libsoup/soup.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "server/settings/FolioLensSettings.h"
#include "server/viewer/FolioLensViewInfo.h"
#include "support/XvfbDisplay.h"

namespace {

constexpr int kWidth = 600, kHeight = 800;
std::string gPrinted;
std::string gScratch;
int gCloseCalls = 0;

void capturePrint(const gchar* text) {
  gPrinted += text;
}
void countClose() {
  ++gCloseCalls;
}

const char* kTable =
    "<table border=\"1\" style=\"border-collapse: collapse; font-size: 30px;\">"
    "<tr><th>Name</th><th>Value</th></tr><tr><td>alpha</td><td>1</td></tr>"
    "<tr><td>beta</td><td>22</td></tr></table>";

std::string keyFile() {
  return gScratch + "/debug.ini";
}

class Viewer : public ::testing::Test {
 protected:
  void SetUp() override {
    gPrinted.clear();
    gCloseCalls = 0;
    std::filesystem::remove(keyFile());
  }
  void TearDown() override {
    if (folioViewInfo().open) folioLensViewClose(&folioViewInfo());
    std::filesystem::remove(keyFile());
  }
  static void writeKeyFile(const std::string& text) { std::ofstream(keyFile()) << text; }

  VIEW_INFO* openPainted(const char* content, const char* type, FOLIOLENS_VIEWER_OPT* options) {
    VIEW_INFO* view = folioLensViewOpen(content, type, options);
    if (!view) return nullptr;
    testsupport::spinUntil([&] { return view->lastPaintTime > 0; }, 10);
    return view;
  }
  // Lets the window's pending paints happen, until it has not painted for
  // longer than the 20 ms after a paint in which the viewer ignores a tap
  // (under load a paint could fall between two taps a test sends).
  static void settle(const VIEW_INFO& view) {
    for (int i = 0; i < 200 && folioViewNowMs() - view.lastPaintTime <= 40; ++i)
      testsupport::spinFor(0.025);
  }
  static std::string title() {
    const gchar* t = gtk_window_get_title(GTK_WINDOW(folioViewInfo().mainWindow));
    return t ? t : "";
  }
  static void button(GdkEventType type, int button, int x, int y, guint32 time) {
    GtkWidget* window = folioViewInfo().mainWindow;
    GdkEvent* event = gdk_event_new(type);
    event->button.window = GDK_WINDOW(g_object_ref(window->window));
    event->button.button = button;
    event->button.x = x, event->button.y = y;
    event->button.time = time;
    gtk_widget_event(window, event);
    gdk_event_free(event);
  }
};

TEST_F(Viewer, RefusalsAndTheirMessages) {
  struct Case {
    const char* content;
    const char* type;
    const char* message;
  } cases[] = {
      {nullptr, "string", "Both inputContent and type needs to be valid.\n"},
      {"<p>x</p>", nullptr, "Both inputContent and type needs to be valid.\n"},
      {"", "string", "Failed to obtain content or content is empty. (URL: )\n"},
      {"", "frame", "Failed to obtain content or content is empty. (URL: )\n"},
      {"<p>x</p>", "movie", "Failed to obtain content or content is empty. (URL: <p>x</p>)\n"},
      {"/no/such/picture.png", "image",
       "Failed to obtain content or content is empty. (URL: /no/such/picture.png)\n"},
      {"http://127.0.0.1:1/none", "uri",
       "Failed to obtain content or content is empty. (URL: http://127.0.0.1:1/none)\n"},
  };
  for (const Case& c : cases) {
    gPrinted.clear();
    EXPECT_EQ(folioLensViewOpen(c.content, c.type, nullptr), nullptr) << c.message;
    EXPECT_EQ(gPrinted, c.message);
    EXPECT_FALSE(folioViewInfo().open);
  }
  gPrinted.clear();
  folioLensViewClose(nullptr);
  folioLensViewClose(&folioViewInfo());
  EXPECT_EQ(gPrinted, "Invalid viewer parameter\nInvalid viewer parameter\n");
}

TEST_F(Viewer, SecondOpenIsRefusedAndTheFirstStays) {
  VIEW_INFO* view = openPainted(kTable, "string", nullptr);
  ASSERT_NE(view, nullptr);
  EXPECT_DOUBLE_EQ(view->minFitZoom, 7.0 / 24.0);
  EXPECT_EQ(title(),
            "id=org.foliolens.server.viewer;whole_screen=1;orientation=3;flash_on_hide=3;"
            "draw_mode=0;sensitive_mode=-2");
  gPrinted.clear();
  EXPECT_EQ(folioLensViewOpen("<p>other</p>", "string", nullptr), nullptr);
  EXPECT_EQ(gPrinted, "Only one viewer can be opened\n");
  EXPECT_TRUE(view->open);
  ASSERT_NE(view->grey, nullptr);
  EXPECT_EQ(view->greyWidth, kWidth);
  EXPECT_EQ(view->greyHeight, kHeight);
  // The table's text and rules are dark pixels in the cached picture.
  int dark = 0;
  for (int i = 0; i < kWidth * kHeight; ++i) dark += view->grey[i] < 128;
  EXPECT_GT(dark, 200);
  gPrinted.clear();
  folioLensViewClose(view);
  EXPECT_FALSE(view->open);
  EXPECT_EQ(view->grey, nullptr);
  folioLensViewClose(view);
  EXPECT_EQ(gPrinted, "Invalid viewer parameter\n");
}

TEST_F(Viewer, KeyFileReplacesOptions) {
  struct Case {
    const char* keys;
    int callerSmartFlash, callerFastDither;
    int smartFlash, fastDither, safeDraw;
  } cases[] = {
      // No file: the caller's choices.
      {nullptr, 1, 1, 1, 1, 0},
      // Without "smart_flash" the caller's choice stays; without
      // "fast_dither" it is turned off.
      {"[viewer]\nsafe_draw=true\n", 1, 1, 1, 0, 1},
      {"[viewer]\nsmart_flash=false\nfast_dither=true\n", 1, 0, 0, 1, 0},
      {"[viewer]\nsmart_flash=true\n", 0, 0, 1, 0, 0},
  };
  for (const Case& c : cases) {
    if (c.keys) writeKeyFile(c.keys);
    FOLIOLENS_VIEWER_OPT options;
    options.smartFlash = c.callerSmartFlash;
    options.fastDither = c.callerFastDither;
    VIEW_INFO* view = folioLensViewOpen("<img src=\"x.png\" />", "string", &options);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->options.smartFlash, c.smartFlash) << (c.keys ? c.keys : "none");
    EXPECT_EQ(view->options.fastDither, c.fastDither) << (c.keys ? c.keys : "none");
    EXPECT_EQ(view->options.safeDraw, c.safeDraw) << (c.keys ? c.keys : "none");
    EXPECT_EQ(view->options.baseUri, nullptr);
    EXPECT_DOUBLE_EQ(view->minFitZoom, 0);  // picture content
    folioLensViewClose(view);
    std::filesystem::remove(keyFile());
  }
}

TEST_F(Viewer, DoubleTapClosesThroughTheCallbackOnce) {
  FOLIOLENS_VIEWER_OPT options;
  options.closeCallback = countClose;
  VIEW_INFO* view = openPainted(kTable, "string", &options);
  ASSERT_NE(view, nullptr);
  settle(*view);
  button(GDK_BUTTON_PRESS, 1, 100, 100, 1000);
  button(GDK_BUTTON_RELEASE, 1, 100, 100, 1010);
  EXPECT_EQ(gCloseCalls, 0);
  // Far from the first: two single taps.
  settle(*view);
  button(GDK_BUTTON_PRESS, 1, 300, 300, 1100);
  button(GDK_BUTTON_RELEASE, 1, 300, 300, 1110);
  EXPECT_EQ(gCloseCalls, 0);
  settle(*view);
  button(GDK_BUTTON_PRESS, 1, 305, 300, 1200);
  button(GDK_BUTTON_RELEASE, 1, 305, 300, 1210);
  EXPECT_EQ(gCloseCalls, 1);
  // The callback is forgotten once called.
  settle(*view);
  button(GDK_BUTTON_PRESS, 1, 305, 300, 1300);
  button(GDK_BUTTON_RELEASE, 1, 305, 300, 1310);
  EXPECT_EQ(gCloseCalls, 1);
}

TEST_F(Viewer, TapOnTheCloseButtonCloses) {
  FOLIOLENS_VIEWER_OPT options;
  options.closeCallback = countClose;
  VIEW_INFO* view = openPainted(kTable, "string", &options);
  ASSERT_NE(view, nullptr);
  // The box sits 0.35 inch (CSS inches) from the top and right edges and
  // is 0.3 inch square.
  const auto packed = folioViewRunIntScript("getCloseButtonRect();");
  ASSERT_TRUE(packed);
  const cairo_rectangle_int_t close = folioview::unpackCloseRect(*packed);
  EXPECT_NEAR(close.x, kWidth - 34 - 29, 2);
  EXPECT_NEAR(close.y, 34, 2);
  EXPECT_NEAR(close.width, 29, 1);
  const auto client = folioViewRunIntScript("getScrollClientSize();");
  ASSERT_TRUE(client);
  EXPECT_EQ(folioview::unpackPair(*client).high, kWidth);
  EXPECT_EQ(folioview::unpackPair(*client).low, kHeight);
  testsupport::spinFor(0.05);
  // On the box's edge is outside it.
  button(GDK_BUTTON_PRESS, 1, close.x, close.y + 5, 5000);
  button(GDK_BUTTON_RELEASE, 1, close.x, close.y + 5, 5000);
  EXPECT_EQ(gCloseCalls, 0);
  testsupport::spinFor(0.03);
  const int cx = close.x + close.width / 2, cy = close.y + close.width / 2;
  // The icon (a data: address) is painted: a black disc between the
  // cross's arms.
  ASSERT_NE(view->grey, nullptr);
  EXPECT_LT(view->grey[size_t(cy - close.width / 4) * kWidth + cx], 64);
  EXPECT_GT(view->grey[size_t(cy + 40) * kWidth + cx], 192);
  button(GDK_BUTTON_PRESS, 1, cx, cy, 6000);
  button(GDK_BUTTON_RELEASE, 1, cx, cy, 6000);
  EXPECT_EQ(gCloseCalls, 1);
}

TEST_F(Viewer, PinchPaintsInDuModeAndTheCountdownFlashes) {
  FOLIOLENS_VIEWER_OPT options;
  options.smartFlash = 1;
  VIEW_INFO* view = openPainted(kTable, "string", &options);
  ASSERT_NE(view, nullptr);
  ASSERT_NE(title().find("draw_mode=0"), std::string::npos) << title();
  EXPECT_FALSE(view->flashRequested);
  button(GDK_BUTTON_PRESS, 1, 300, 400, 2000);
  button(GDK_BUTTON_PRESS, 2, 330, 410, 2001);
  button(GDK_BUTTON_PRESS, 8, 330, 410, 2002);
  ASSERT_EQ(view->gestureMode, kGesturePinch);
  EXPECT_EQ(view->pinchDistance, 116);
  button(GDK_BUTTON_RELEASE, 8, 330, 410, 2003);
  EXPECT_DOUBLE_EQ(view->pendingZoom, 156.0 / 116.0);
  button(GDK_BUTTON_RELEASE, 2, 330, 410, 2004);
  button(GDK_BUTTON_RELEASE, 1, 300, 400, 2005);
  EXPECT_TRUE(view->zoomChanged);
  ASSERT_TRUE(testsupport::spinUntil([&] { return view->countdownTimer != 0; }, 5));
  EXPECT_NE(title().find("draw_mode=3"), std::string::npos) << title();
  EXPECT_TRUE(view->lastDrawWasDu);
  EXPECT_DOUBLE_EQ(view->pendingZoom, 1.0);
  // A finger down holds the countdown.
  button(GDK_BUTTON_PRESS, 1, 10, 10, 3000);
  const int held = view->countdown;
  testsupport::spinFor(0.4);
  EXPECT_EQ(view->countdown, held);
  view->fingersDown = 0;
  // The fifth to eighth ticks draw the squares of a 2 x 2 block near the
  // bottom-right corner; the ninth flashes.
  ASSERT_TRUE(testsupport::spinUntil([&] { return view->countdown == 1; }, 5));
  ASSERT_TRUE(testsupport::spinUntil([&] { return !view->countdownBoxPending; }, 1));
  gdk_display_sync(gdk_display_get_default());
  GdkPixbuf* shot = gdk_pixbuf_get_from_drawable(nullptr, view->mainWindow->window, nullptr, 0, 0,
                                                 0, 0, kWidth, kHeight);
  ASSERT_NE(shot, nullptr);
  auto red = [&](int x, int y) {
    return gdk_pixbuf_get_pixels(
        shot)[y * gdk_pixbuf_get_rowstride(shot) + x * gdk_pixbuf_get_n_channels(shot)];
  };
  const int c = folioview::dpiPixels(view->dpi, 0.1), h = folioview::dpiPixels(view->dpi, 0.5);
  const int nearX = kWidth - (c + 1) - h, farX = kWidth - h;
  const int nearY = kHeight - (c + 1) - h, farY = kHeight - h;
  for (auto [x, y] : {std::pair{nearX, nearY}, {nearX, farY}, {farX, farY}, {farX, nearY}}) {
    EXPECT_LT(red(x + c / 2, y + c / 2), 64) << x << "," << y;  // filled
    EXPECT_GT(red(x + 1, y + 1), 192) << x << "," << y;         // the 2-pixel inset
  }
  EXPECT_GT(red(nearX - 4, nearY - 4), 192);
  g_object_unref(shot);
  ASSERT_TRUE(testsupport::spinUntil([&] { return view->countdownTimer == 0; }, 2));
  EXPECT_TRUE(view->flashRequested || !view->lastDrawWasDu);
  ASSERT_TRUE(testsupport::spinUntil([&] { return !view->lastDrawWasDu; }, 5));
  EXPECT_NE(title().find("draw_mode=0"), std::string::npos) << title();
}

TEST_F(Viewer, WebViewIsKeptUnlessTheScreenSizeChanged) {
  VIEW_INFO* view = openPainted(kTable, "string", nullptr);
  ASSERT_NE(view, nullptr);
  FolioWebView* first = view->webView;
  GtkWidget* hidden = view->hiddenWindow;
  folioLensViewClose(view);
  view = openPainted(kTable, "string", nullptr);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->webView, first);
  EXPECT_EQ(view->hiddenWindow, hidden);
  EXPECT_TRUE(view->webViewSizeReady);
  folioLensViewClose(view);
  // The hidden window no longer has the screen's size (as after a change
  // of the screen's): the next viewer builds both anew.
  gtk_window_unfullscreen(GTK_WINDOW(hidden));
  gtk_window_resize(GTK_WINDOW(hidden), kWidth / 2, kHeight / 2);
  ASSERT_TRUE(testsupport::spinUntil([&] { return hidden->allocation.width == kWidth / 2; }, 5));
  g_object_add_weak_pointer(G_OBJECT(hidden), reinterpret_cast<gpointer*>(&hidden));
  view = openPainted(kTable, "string", nullptr);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(hidden, nullptr);  // destroyed
  EXPECT_NE(view->hiddenWindow, nullptr);
  EXPECT_GT(view->lastPaintTime, 0);
}

TEST_F(Viewer, ZoomStaysWithinItsLimits) {
  VIEW_INFO* view = openPainted(kTable, "string", nullptr);
  ASSERT_NE(view, nullptr);
  auto run = [&](const char* script) {
    char* result = webkit_web_view_execute_script_return_str(view->webView, script);
    std::string text = result ? result : "";
    g_free(result);
    return text;
  };
  const double fit = std::stod(run("fitZoom"));
  const double maxZoom = std::max(3.0, fit);
  run("zoomViewAt(10, 10, 9.0);");
  EXPECT_NEAR(std::stod(run("currentZoom()")), maxZoom, 1e-6);
  run("zoomViewAt(10, 10, 0.01);");
  EXPECT_NEAR(std::stod(run("currentZoom()")), 0.6 * fit, 1e-6);
  EXPECT_EQ(run("clickAt(-5, -5)"), "0");
}

// A grid of numbers larger than the screen once zoomed in: texture on
// every part of the picture, so that a shift shows.
std::string numberGrid() {
  std::string grid = "<table style=\"border-collapse: collapse; font-size: 30px;\">";
  for (int row = 0; row < 14; ++row) {
    grid += "<tr>";
    for (int column = 0; column < 8; ++column)
      grid += "<td style=\"border: 2px solid black; padding: 4px 9px;\">" +
              std::to_string(row * 8 + column + 10) + "</td>";
    grid += "</tr>";
  }
  return grid + "</table>";
}

class ViewerPan : public Viewer {
 protected:
  // Opens the grid and zooms in about the top-left corner, as a pinch would.
  VIEW_INFO* openZoomedGrid(bool smartFlash) {
    FOLIOLENS_VIEWER_OPT options;
    options.smartFlash = smartFlash;
    grid_ = numberGrid();
    VIEW_INFO* view = openPainted(grid_.c_str(), "string", &options);
    if (!view) return nullptr;
    view->pinchX = view->pinchY = 0;
    view->pendingZoom = 3.0;
    view->zoomChanged = true;
    folioViewRedraw();
    testsupport::spinUntil([&] { return !view->zoomChanged; }, 5);
    settle(view);
    return view;
  }
  // Paints until the pan and the swipe are done, then has the full-quality
  // paint the countdown would bring come at once (as a tap brings it).
  static void settle(VIEW_INFO* view) {
    testsupport::spinUntil(
        [&] { return !view->swipe && view->panDeltaX == 0 && view->panDeltaY == 0; }, 5);
    if (view->lastDrawWasDu) {
      folioViewStopCountdown();
      view->flashRequested = true;
      folioViewRedraw();
      testsupport::spinUntil([&] { return !view->lastDrawWasDu; }, 5);
    }
  }
  // The scroll offset of the viewer's page (the open viewer's).
  static std::pair<int, int> scroll() {
    const auto left = folioViewRunIntScript("byId('divScroll').scrollLeft;");
    const auto top = folioViewRunIntScript("byId('divScroll').scrollTop;");
    return {left.value_or(-1), top.value_or(-1)};
  }
  static double number(VIEW_INFO* view, const char* script) {
    char* result = webkit_web_view_execute_script_return_str(view->webView, script);
    const double value = result ? std::atof(result) : -1;
    g_free(result);
    return value;
  }
  static std::vector<uint8_t> grey(VIEW_INFO* view) {
    return {view->grey.get(), view->grey.get() + size_t(view->greyWidth) * view->greyHeight};
  }
  static void motion(int x, int y, guint32 time) {
    GtkWidget* window = folioViewInfo().mainWindow;
    GdkEvent* event = gdk_event_new(GDK_MOTION_NOTIFY);
    event->motion.window = GDK_WINDOW(g_object_ref(window->window));
    event->motion.x = x, event->motion.y = y;
    event->motion.time = time;
    gtk_widget_event(window, event);
    gdk_event_free(event);
  }
  // A finger drawn from (x0, y0) to (x1, y1) and lifted after lift ms; with
  // paint, the motion is painted before the finger is lifted.
  static void drag(int x0, int y0, int x1, int y1, guint32 time, int lift, bool paint) {
    button(GDK_BUTTON_PRESS, 1, x0, y0, time);
    motion(x1, y1, time + 10);
    if (paint)
      testsupport::spinUntil(
          [] { return folioViewInfo().panDeltaX == 0 && folioViewInfo().panDeltaY == 0; }, 5);
    button(GDK_BUTTON_RELEASE, 1, x1, y1, time + 10 + lift);
  }

  std::string grid_;
};

TEST_F(ViewerPan, APanShiftsThePictureByTheAppliedDelta) {
  VIEW_INFO* view = openZoomedGrid(true);
  ASSERT_NE(view, nullptr);
  const auto [left0, top0] = scroll();
  EXPECT_EQ(left0, 0);
  EXPECT_EQ(top0, 0);
  const std::vector<uint8_t> before = grey(view);
  // 40 px left and 30 px up, painted while the finger is down, lifted
  // after 500 ms: a pan of 1.5 x the motion.
  drag(300, 400, 260, 370, 10000, 500, true);
  const auto [left1, top1] = scroll();
  EXPECT_EQ(left1 - left0, 60);
  EXPECT_EQ(top1 - top0, 45);
  EXPECT_TRUE(view->lastDrawWasDu);
  const std::vector<uint8_t> shifted = grey(view);
  // The kept part of the client area is the old picture moved by the
  // delta; the close button's box and the scroll bars are painted anew.
  const int64_t close = folioViewRunIntScript("getCloseButtonRect();").value_or(0);
  const int cx = int(close >> 20), cy = int((close >> 8) & 0xFFF), cw = int(close & 0xFF);
  const int64_t client = folioViewRunIntScript("getScrollClientSize();").value_or(0);
  const int clientWidth = int(client >> 16), clientHeight = int(client & 0xFFFF);
  EXPECT_LT(clientWidth, view->greyWidth);  // the bars take room
  const int w = view->greyWidth, h = view->greyHeight;
  int moved = 0, differing = 0;
  for (int y = 0; y + 45 < clientHeight; ++y)
    for (int x = 0; x + 60 < clientWidth; ++x) {
      const bool nearClose =
          x + 60 >= cx - 2 && x <= cx + cw + 2 && y + 45 >= cy - 2 && y <= cy + cw + 2;
      if (nearClose) continue;
      ++moved;
      differing += shifted[size_t(y) * w + x] != before[size_t(y + 45) * w + x + 60];
    }
  EXPECT_GT(moved, w * h / 2);
  EXPECT_EQ(differing, 0);
  // The strips rendered after the shift equal a full render at the same
  // place: the countdown's full-quality paint renders the whole view.
  settle(view);
  EXPECT_EQ(scroll(), std::make_pair(left1, top1));
  const std::vector<uint8_t> full = grey(view);
  ASSERT_EQ(full.size(), shifted.size());
  int unlike = 0;
  for (size_t i = 0; i < full.size(); ++i) unlike += std::abs(full[i] - shifted[i]) > 8;
  EXPECT_LE(unlike, int(full.size() / 1000)) << unlike;
}

TEST_F(ViewerPan, ASwipePaintsThreeMoreStepsOnlyWithSmartFlash) {
  // 90 px to the left and 10 down, lifted within 119 ms of the start: a
  // swipe along x only (|dx| > 2 |dy|), each step a third of the last:
  // 1.5 x (90, 30, 10, 3) truncated.
  const struct {
    bool smartFlash;
    int moved;
  } cases[] = {{true, 135 + 45 + 15 + 4}, {false, 135}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.smartFlash ? "smart flash" : "no smart flash");
    VIEW_INFO* view = openZoomedGrid(c.smartFlash);
    ASSERT_NE(view, nullptr);
    const auto [left0, top0] = scroll();
    drag(400, 300, 310, 310, 20000, 50, false);
    ASSERT_TRUE(view->swipe);
    settle(view);
    const auto [left1, top1] = scroll();
    EXPECT_EQ(left1 - left0, c.moved);
    EXPECT_EQ(top1, top0);
    folioLensViewClose(view);
  }
}

TEST_F(ViewerPan, ZoomViewAtKeepsThePointUnderThePinch) {
  // Zoomed in about a point, the content under it stays there: the scroll
  // offset grows by the point's distance times the ratio less one.
  VIEW_INFO* view = openZoomedGrid(false);
  ASSERT_NE(view, nullptr);
  webkit_web_view_execute_script(view->webView,
                                 "byId('divScroll').scrollLeft = 300;"
                                 "byId('divScroll').scrollTop = 300;");
  const double zoom = number(view, "currentZoom()");
  view->pinchX = 200, view->pinchY = 100;
  view->pendingZoom = 0.8;
  view->zoomChanged = true;
  folioViewRedraw();
  ASSERT_TRUE(testsupport::spinUntil([&] { return !view->zoomChanged; }, 5));
  const double ratio = number(view, "currentZoom()") / zoom;
  EXPECT_NEAR(ratio, 0.8, 1e-4);
  const auto [left, top] = scroll();
  EXPECT_NEAR(left, (300 + 200) * 0.8 - 200, 1.0);
  EXPECT_NEAR(top, (300 + 100) * 0.8 - 100, 1.0);
}

// A loopback HTTP server on a thread of its own, so that the viewer's
// synchronous fetch on the main thread gets its answer.
class LoopbackServer {
 public:
  LoopbackServer() {
    thread_ = g_thread_new("viewer-http", run, this);
    g_mutex_lock(&lock_);
    while (port_ == 0) g_cond_wait(&ready_, &lock_);
    g_mutex_unlock(&lock_);
  }
  ~LoopbackServer() {
    g_main_context_invoke(
        context_,
        [](gpointer loop) -> gboolean {
          return g_main_loop_quit(static_cast<GMainLoop*>(loop)), FALSE;
        },
        loop_);
    g_thread_join(thread_);
  }
  std::string url(const char* path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }

 private:
  static void answer(SoupServer*, SoupMessage* message, const char* path, GHashTable*,
                     SoupClientContext*, gpointer) {
    if (std::string(path) == "/table") {
      soup_message_set_status(message, SOUP_STATUS_OK);
      soup_message_set_response(message, "text/html", SOUP_MEMORY_STATIC, kTable,
                                std::strlen(kTable));
    } else if (std::string(path) == "/empty") {
      soup_message_set_status(message, SOUP_STATUS_OK);
    } else {
      soup_message_set_status(message, SOUP_STATUS_NOT_FOUND);
      soup_message_set_response(message, "text/html", SOUP_MEMORY_STATIC, "<p>gone</p>", 11);
    }
  }
  static gpointer run(gpointer data) {
    auto* self = static_cast<LoopbackServer*>(data);
    self->context_ = g_main_context_new();
    g_main_context_push_thread_default(self->context_);
    self->loop_ = g_main_loop_new(self->context_, FALSE);
    SoupServer* server = soup_server_new(nullptr, nullptr);
    soup_server_add_handler(server, nullptr, answer, nullptr, nullptr);
    soup_server_listen_local(server, 0, SOUP_SERVER_LISTEN_IPV4_ONLY, nullptr);
    GSList* uris = soup_server_get_uris(server);
    g_mutex_lock(&self->lock_);
    self->port_ = uris ? soup_uri_get_port(static_cast<SoupURI*>(uris->data)) : -1;
    g_cond_signal(&self->ready_);
    g_mutex_unlock(&self->lock_);
    g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(soup_uri_free));
    g_main_loop_run(self->loop_);
    g_object_unref(server);
    g_main_loop_unref(self->loop_);
    g_main_context_pop_thread_default(self->context_);
    g_main_context_unref(self->context_);
    return nullptr;
  }
  GThread* thread_ = nullptr;
  GMainContext* context_ = nullptr;
  GMainLoop* loop_ = nullptr;
  GMutex lock_{};
  GCond ready_{};
  int port_ = 0;
};

TEST_F(Viewer, UriContentIsTheBodyOfASuccessfulFetch) {
  LoopbackServer server;
  struct Case {
    const char* path;
    bool opens;
  } cases[] = {{"/table", true}, {"/empty", false}, {"/missing", false}};
  for (const Case& c : cases) {
    const std::string url = server.url(c.path);
    gPrinted.clear();
    VIEW_INFO* view = openPainted(url.c_str(), "uri", nullptr);
    EXPECT_EQ(view != nullptr, c.opens) << c.path;
    if (!view) {
      EXPECT_EQ(gPrinted, "Failed to obtain content or content is empty. (URL: " + url + ")\n");
      continue;
    }
    // The fetched table is the page's content, fitted and painted.
    char* text = webkit_web_view_execute_script_return_str(
        view->webView,
        "document.getElementById('divZoom').getElementsByTagName('td')[3].textContent");
    EXPECT_STREQ(text, "22");
    g_free(text);
    EXPECT_TRUE(view->pageLoaded);
    EXPECT_DOUBLE_EQ(view->minFitZoom, 7.0 / 24.0);
    int dark = 0;
    for (int i = 0; i < kWidth * kHeight; ++i) dark += view->grey[i] < 128;
    EXPECT_GT(dark, 200);
    folioLensViewClose(view);
  }
}

// The two web-view signals on a view of its own: the load status steps
// through a load, and scripts' console calls reach the handlers.
TEST(WebViewSignals, LoadStatusAndConsoleMessages) {
  GtkWidget* widget = webkit_web_view_new();
  g_object_ref_sink(widget);
  WebKitWebView* view = WEBKIT_WEB_VIEW(widget);
  EXPECT_EQ(webkit_web_view_get_load_status(view), WEBKIT_LOAD_FINISHED);
  std::vector<int> statuses;
  g_signal_connect(view, "notify::load-status",
                   G_CALLBACK(+[](GObject* object, GParamSpec*, gpointer data) {
                     static_cast<std::vector<int>*>(data)->push_back(
                         webkit_web_view_get_load_status(WEBKIT_WEB_VIEW(object)));
                   }),
                   &statuses);
  struct Message {
    std::string text, source;
    int line;
  };
  std::vector<Message> messages;
  // The first handler declines, so the second one hears each message too.
  auto record = +[](WebKitWebView*, const gchar* text, gint line, const gchar* source,
                    gpointer data) -> gboolean {
    static_cast<std::vector<Message>*>(data)->push_back({text, source, line});
    return FALSE;
  };
  g_signal_connect(view, "console-message", G_CALLBACK(record), &messages);
  g_signal_connect(view, "console-message", G_CALLBACK(record), &messages);
  const std::string page = "<p id='a'>one</p>";
  for (int round = 0; round < 2; ++round) {
    statuses.clear();
    messages.clear();
    webkit_web_view_load_string(view, page.data(), page.size(), nullptr, nullptr,
                                "http://127.0.0.1:1/page.html");
    EXPECT_EQ(statuses, (std::vector<int>{WEBKIT_LOAD_PROVISIONAL, WEBKIT_LOAD_COMMITTED,
                                          WEBKIT_LOAD_FINISHED}));
    char* result = webkit_web_view_execute_script_return_str(
        view, "console.log('seen', 2, null, document.getElementById('a').textContent); 'kept'");
    EXPECT_STREQ(result, "kept");
    g_free(result);
    webkit_web_view_execute_script(view, "console.error(); console.warn('w');");
    ASSERT_EQ(messages.size(), 6u) << "round " << round;
    EXPECT_EQ(messages[0].text, "seen 2 null one");
    EXPECT_EQ(messages[0].source, "http://127.0.0.1:1/page.html");
    EXPECT_EQ(messages[0].line, 0);
    EXPECT_EQ(messages[1].text, "seen 2 null one");
    EXPECT_EQ(messages[2].text, "");
    EXPECT_EQ(messages[4].text, "w");
  }
  // A handler that handles a message stops the emission.
  messages.clear();
  g_signal_connect(view, "console-message",
                   G_CALLBACK(+[](WebKitWebView*, const gchar*, gint, const gchar*,
                                  gpointer) -> gboolean { return TRUE; }),
                   nullptr);
  g_signal_handlers_disconnect_by_data(view, &messages);
  g_signal_connect_after(view, "console-message", G_CALLBACK(record), &messages);
  webkit_web_view_execute_script(view, "console.log('x');");
  EXPECT_TRUE(messages.empty());
  gtk_widget_destroy(widget);
  g_object_unref(widget);
}

TEST_F(Viewer, PageConsoleMessagesArePrinted) {
  VIEW_INFO* view = openPainted(kTable, "string", nullptr);
  ASSERT_NE(view, nullptr);
  gPrinted.clear();
  webkit_web_view_execute_script(view->webView, "console.log('from the page', 7);");
  EXPECT_NE(gPrinted.find("]        webViewConsoleMessage(): from the page 7\n"), std::string::npos)
      << gPrinted;
  EXPECT_EQ(gPrinted.rfind("[", 0), 0u);
  // The blank page loaded at close is not taken for the viewer's.
  folioLensViewClose(view);
  EXPECT_FALSE(view->open);
  EXPECT_EQ(view->grey, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  testsupport::XvfbDisplay display(kWidth, kHeight);
  if (!display.ok()) {
    std::fprintf(stderr, "no Xvfb display could be started\n");
    return 1;
  }
  if (!gtk_init_check(&argc, &argv)) {
    std::fprintf(stderr, "Failed to initialize gtk\n");
    return 1;
  }
  char pattern[] = "/tmp/foliolens-viewer-XXXXXX";
  if (!mkdtemp(pattern)) return 1;
  gScratch = pattern;
  folioLensSettings().debugKeyFile = keyFile();
  g_set_print_handler(capturePrint);
  const int result = RUN_ALL_TESTS();
  std::error_code ignored;
  std::filesystem::remove_all(gScratch, ignored);
  return result;
}
