// The server's web view on the reader's display: settings by name, the
// signals the reader connects by name, draws queued by loads and layout,
// scripts, the DOM serialisation and painting into a cairo surface, and
// the road of sub-resource loads (only the server's own resources are
// fetched), and the engine-wide image and cache settings.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "ReaderHarness.h"
#include "platform/webengine/CachedResource.h"
#include "platform/webengine/Frame.h"
#include "platform/webengine/FrameLoader.h"
#include "platform/webengine/ImageDecoder.h"
#include "platform/webengine/ResourceHandle.h"
#include "platform/webengine/Settings.h"
#include "server/engine/FolioWebView.h"
#include "server/httpd/FolioLensHttpd.h"
#include "server/messages/MemoryHooks.h"
#include "server/messages/PreDecodeImage.h"

namespace {

using namespace readertest;

// A second view of its own (not in a window) for the calls that need no
// display; the reader's view serves the loads.
class WebView : public ::testing::Test {
 protected:
  // A new GTK widget carries a floating reference. No container takes this one, so the fixture
  // sinks it and holds the only reference it can count on until TearDown.
  void SetUp() override {
    widget_ = webkit_web_view_new();
    g_object_ref_sink(widget_);
    view_ = WEBKIT_WEB_VIEW(widget_);
  }
  // The destroy call makes GTK drop its ties to the widget, and the unref then gives back the
  // reference taken in SetUp. In the other order the destroy call could reach a widget that is
  // already freed.
  void TearDown() override {
    gtk_widget_destroy(widget_);
    g_object_unref(widget_);
  }
  // The markup is passed with its byte length. Relative links resolve against a fixed local base
  // address and not against the resource base that the reader's own view uses below.
  void load(const std::string& markup) {
    webkit_web_view_load_string(view_, markup.data(), markup.size(), nullptr, nullptr,
                                "http://127.0.0.1:1/resource/");
  }
  GtkWidget* widget_ = nullptr;
  WebKitWebView* view_ = nullptr;
};

// Each value is written by name through the settings object and read back from the main frame's
// engine settings, so a name that is accepted but not passed on to the engine would fail here.
TEST_F(WebView, SettingsByName) {
  WebKitWebSettings* settings = webkit_web_view_get_settings(view_);
  WebCore::Settings* engine = webkit_web_view_get_main_frame(view_)->settings();
  EXPECT_TRUE(webkit_web_settings_set_string(settings, "default-font-family", "serif"));
  EXPECT_EQ(engine->standardFontFamily(), "serif");
  EXPECT_TRUE(webkit_web_settings_set_int(settings, "default-font-size", 24));
  EXPECT_EQ(engine->defaultFontSize(), 24);
  EXPECT_TRUE(webkit_web_settings_set_int(settings, "default-monospace-font-size", 20));
  EXPECT_EQ(engine->defaultFixedFontSize(), 20);
  EXPECT_TRUE(webkit_web_settings_set_bool(settings, "enable-scripts", false));
  EXPECT_FALSE(engine->isJavaScriptEnabled());
  EXPECT_FALSE(webkit_web_settings_get_bool(settings, "enable-scripts"));
  // These names are checked only for being accepted; no engine value is read back for them.
  for (const char* name : {"enable-plugins", "enable-developer-extras", "enable-page-cache"})
    EXPECT_TRUE(webkit_web_settings_set_bool(settings, name, false)) << name;
  // Three refusals return false: an unknown name, a known name used with a setter of the wrong
  // type, and a null string for a setting that takes a string.
  EXPECT_FALSE(webkit_web_settings_set_bool(settings, "no-such-setting", true));
  EXPECT_FALSE(webkit_web_settings_set_int(settings, "enable-scripts", 1));
  EXPECT_FALSE(webkit_web_settings_set_string(settings, "default-font-family", nullptr));
}

TEST_F(WebView, ScriptsSerialisationAndByteLocations) {
  load("<html><body><p id='a'>one</p></body></html>");
  char* html = webkit_web_view_get_dom_html(view_);
  // The expected text is the DOM and not the source: the parser has added the empty head, and the
  // single quotes round the id have become double quotes.
  EXPECT_STREQ(html, "<html><head></head><body><p id=\"a\">one</p></body></html>");
  g_free(html);
  WebKitWebSettings* settings = webkit_web_view_get_settings(view_);
  webkit_web_settings_set_bool(settings, "enable-scripts", false);
  // With scripts off the call gives null, not an empty string, so there is nothing to free. With
  // scripts on, the result is a string that the caller frees with g_free.
  EXPECT_EQ(webkit_web_view_execute_script_return_str(view_, "1+1"), nullptr);
  webkit_web_settings_set_bool(settings, "enable-scripts", true);
  char* two = webkit_web_view_execute_script_return_str(view_, "String(1+1)");
  EXPECT_STREQ(two, "2");
  g_free(two);
  webkit_web_view_execute_script(
      view_, "document.getElementById('a').parentNode.removeChild(document.getElementById('a'));");
  // Serialising again after the script shows that it changed the same document that get_dom_html
  // reads; nothing is reloaded in between.
  html = webkit_web_view_get_dom_html(view_);
  EXPECT_STREQ(html, "<html><head></head><body></body></html>");
  g_free(html);
  webkit_web_view_set_parser_start_count(view_, 4000);
  EXPECT_EQ(webkit_web_view_get_dom_document(view_)->startCount(), 4000);
  webkit_web_view_set_zoom_level(view_, 1.5f);
  EXPECT_FLOAT_EQ(webkit_web_view_get_main_frame(view_)->textZoomFactor(), 1.5f);
  webkit_web_view_set_lineHeight_level(view_, 1.4f);
  EXPECT_FLOAT_EQ(WebCore::Frame::lineHeightLevel, 1.4f);
  // The line height level is a static member of Frame, shared by every view in the process. Left
  // at 1.4 it would change the layout in later tests, while the zoom above is read from this
  // view's own frame.
  webkit_web_view_set_lineHeight_level(view_, 1.0f);
}

TEST_F(WebView, SignalsByName) {
  int layouts = 0, clientEvents = 0;
  // The plus sign turns the captureless lambda into a plain function pointer, which G_CALLBACK
  // needs. The counter therefore travels as the handler's user data.
  g_signal_connect(widget_, "post-layout-complete",
                   G_CALLBACK(+[](WebKitWebView*, gpointer data) { ++*static_cast<int*>(data); }),
                   &layouts);
  g_signal_connect(widget_, "client-event",
                   G_CALLBACK(+[](WebKitWebView*, gpointer, gpointer data) -> gboolean {
                     ++*static_cast<int*>(data);
                     return TRUE;
                   }),
                   &clientEvents);
  load("<p>x</p>");
  // The signal is raised by calling the loader directly, so no main loop has to run. The exact
  // count of 1 also means that the load before it did not emit the signal by itself.
  webkit_web_view_get_main_frame(view_)->loader()->postLayoutComplete();
  EXPECT_EQ(layouts, 1);
  // The handler returns TRUE, and the emit call is expected to hand back a true result as well as
  // to run the handler once.
  EXPECT_TRUE(webkit_web_view_emit_client_event(view_));
  EXPECT_EQ(clientEvents, 1);
}

TEST_F(WebView, PaintsTheWholeViewIntoASurface) {
  gtk_widget_set_size_request(widget_, 50, 40);
  GtkAllocation allocation = {0, 0, 50, 40};
  // The widget sits in no window, so no parent would ever give it a size. It is allocated 50 x 40
  // by hand before the load, to match the surface it is painted into.
  gtk_widget_size_allocate(widget_, &allocation);
  load("<body style='margin:0;background:#000'><div style='height:20px;background:#fff'></div>");
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 50, 40);
  webkit_web_view_render_to_cairo_surface_full(view_, surface);
  // Cairo may hold drawing back, so the surface has to be flushed before its memory is read
  // directly.
  cairo_surface_flush(surface);
  const unsigned char* pixels = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  const auto pixel = [&](int x, int y) {
    // RGB24 keeps each pixel in 32 bits with the top 8 unused, hence the mask. Rows are stepped by
    // the stride: with 200 bytes a row, pixel (10, 5) lies at 5 * 200 + 10 * 4 = 1040.
    return *reinterpret_cast<const uint32_t*>(pixels + y * stride + x * 4) & 0xFFFFFF;
  };
  // Row 5 falls in the white block, which covers rows 0 to 19; row 30 lies below it, where the
  // black body background shows.
  EXPECT_EQ(pixel(10, 5), 0xFFFFFFu);
  EXPECT_EQ(pixel(10, 30), 0x000000u);
  cairo_surface_destroy(surface);
  EXPECT_GT(webkit_web_view_get_contents_height(view_), 0);
}

// A picture the page scales up (a 2 x 2 checker of two colours drawn
// 40 x 40) is filtered as the surface's quality hint asks, in both render
// calls: the fast filter of animation steps keeps its two colours, the
// full-quality filter blends them, and an untagged surface gets it too.
TEST_F(WebView, ScaledPicturesTakeTheFilterOfTheQualityHint) {
  gtk_widget_set_size_request(widget_, 40, 40);
  GtkAllocation allocation = {0, 0, 40, 40};
  gtk_widget_size_allocate(widget_, &allocation);
  load(
      "<body style='margin:0'><img style='display:block;width:40px;height:40px' "
      "src='data:image/png;base64,"
      "iVBORw0KGgoAAAANSUhEUgAAAAIAAAACCAIAAAD91JpzAAAAEUlEQVR4nGP4zwAEIOI/kAAAG/ID/"
      "VxhF44AAAAASUVORK5CYII='>");
  // The surface's pixels after a render with the hint (0: none).
  auto render = [&](intptr_t quality, bool rects) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 40, 40);
    // A quality of 0 leaves the surface without any hint, which is the untagged case compared at
    // the end of the test.
    if (quality) folioSetRenderHint(surface, kFolioHintRenderQuality, quality);
    // The single rectangle covers the whole surface, so the rectangle call and the full call have
    // the same area to paint.
    const cairo_rectangle_int_t all = {0, 0, 40, 40};
    if (rects)
      webkit_web_view_render_to_cairo_surface_rects(view_, surface, &all, 1);
    else
      webkit_web_view_render_to_cairo_surface_full(view_, surface);
    cairo_surface_flush(surface);
    // The pixels are copied out row by row, 1600 values in all, because the surface's memory goes
    // away with the surface.
    std::vector<uint32_t> pixels;
    const unsigned char* data = cairo_image_surface_get_data(surface);
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 40; ++x)
        pixels.push_back(*reinterpret_cast<const uint32_t*>(
                             data + y * cairo_image_surface_get_stride(surface) + x * 4) &
                         0xFFFFFF);
    cairo_surface_destroy(surface);
    return pixels;
  };
  auto colours = [](const std::vector<uint32_t>& pixels) {
    return std::set<uint32_t>(pixels.begin(), pixels.end());
  };
  // The picture decodes in colour or in grey, as the engine-wide decoder
  // setting says: its two colours are those of a fast render.
  ASSERT_TRUE(testsupport::spinUntil(
      [&] { return colours(render(kFolioRenderFast, false)).size() == 2; }, 5))
      << "the picture never showed";
  const std::set<uint32_t> own = colours(render(kFolioRenderFast, false));
  // White would be bare page showing through. Ruling it out proves that both colours come from the
  // picture, and not one of them from a half painted view.
  EXPECT_EQ(own.count(0xFFFFFF), 0u);
  for (const bool rects : {false, true}) {
    SCOPED_TRACE(rects ? "rectangles" : "full");
    EXPECT_EQ(colours(render(kFolioRenderFast, rects)), own);
    // Blending between the two colours must yield shades that neither source pixel has, so more
    // than two distinct colours show the smooth filter at work. The untagged render is then
    // compared pixel by pixel, not just by its set of colours.
    const std::vector<uint32_t> best = render(kFolioRenderFull, rects);
    EXPECT_GT(colours(best).size(), 2u);
    EXPECT_EQ(render(0, rects), best);
  }
}

TEST(WebViewDraw, LoadsQueueADrawOfTheReadersView) {
  // The reader handles every expose itself, so the draws are counted by an
  // emission hook, which runs before any handler.
  int exposes = 0;
  const guint signal = g_signal_lookup("expose_event", GTK_TYPE_WIDGET);
  const gulong id = g_signal_add_emission_hook(
      signal, 0,
      +[](GSignalInvocationHint*, guint, const GValue* values, gpointer data) -> gboolean {
        // An emission hook belongs to the signal and not to one widget, so it also runs for the
        // window and any other widget. The first value is the emitting instance, and only the
        // reader's view is counted.
        if (g_value_get_object(&values[0]) == static_cast<gpointer>(reader->getWebView()))
          ++*static_cast<int*>(data);
        // Returning TRUE keeps the hook installed; FALSE would remove it after the first expose of
        // any widget.
        return TRUE;
      },
      &exposes, nullptr);
  // Draws still queued from start-up or an earlier test are let through first and the count is
  // then reset, so that what is counted afterwards follows from the load.
  testsupport::spinFor(0.1);
  exposes = 0;
  const std::string markup = "<p>drawn</p>";
  webkit_web_view_load_string(reader->webKitWebView(), markup.data(), markup.size(), nullptr,
                              nullptr, folioLensHttpd_getResourceBaseURI());
  EXPECT_TRUE(testsupport::spinUntil([&] { return exposes > 0; }, 5));
  // The hook writes to a local variable, so it must be gone before the test returns.
  g_signal_remove_emission_hook(signal, id);
}

TEST(WebViewLoads, OnlyUrisUnderTheResourceBaseAreFetched) {
  // The reader's handler sends an outside URI to about:blank; a handler
  // connected after it sees what is left, and nothing is fetched for it.
  struct Seen {
    std::vector<std::string> uris;
  } seen;
  int decreases = 0;
  GtkWidget* view = reader->getWebView();
  // Connecting after the default stage makes this handler run behind the reader's, so the URI it
  // records is the one the reader has already rewritten.
  const gulong watch = g_signal_connect_after(
      view, "resource-request-starting",
      G_CALLBACK(+[](WebKitWebView*, gpointer, gpointer, WebKitNetworkRequest* request, gpointer,
                     gpointer data) {
        static_cast<Seen*>(data)->uris.push_back(webkit_network_request_get_uri(request));
      }),
      &seen);
  const gulong count = g_signal_connect(
      view, "web-resource-count-decrease",
      G_CALLBACK(+[](WebKitWebView*, gpointer data) { ++*static_cast<int*>(data); }), &decreases);
  // The first link lies outside the resource base and the second is a resource name of the
  // server's own. The second is expected under the base with its colons as %3A and the slash in
  // its value as %2F, while the question mark and equals sign stay as they are.
  const std::string markup =
      "<link rel=stylesheet href='http://example.invalid/a.css'>"
      "<link rel=stylesheet href='brevel:flow:9999?mime=text/css'><p>x</p>";
  webkit_web_view_load_string(reader->webKitWebView(), markup.data(), markup.size(), nullptr,
                              nullptr, folioLensHttpd_getResourceBaseURI());
  // Each load's end is announced on a later turn of the main loop.
  testsupport::spinUntil([&] { return decreases >= 2; }, 5);
  // Both handlers point at locals of this test. They are disconnected before the ASSERT below,
  // which returns from the function at once when it fails.
  g_signal_handler_disconnect(view, watch);
  g_signal_handler_disconnect(view, count);
  ASSERT_EQ(seen.uris.size(), 2u);
  EXPECT_EQ(seen.uris[0], "about:blank");
  EXPECT_EQ(seen.uris[1], std::string(folioLensHttpd_getResourceBaseURI()) +
                              "brevel%3Aflow%3A9999?mime=text%2Fcss");
  // The link sent to about:blank counts down like the other one, so two links give exactly two
  // decreases. A missing one would leave the reader waiting for a resource that never ends.
  EXPECT_EQ(decreases, 2);
  EXPECT_TRUE(reader->resourceLoaded());
}

// Engine-wide image settings over resources a hook of the test answers:
// "brevel:embed:0001" a PNG, "brevel:embed:0003" bytes that are no image.
class EngineImages : public ::testing::Test {
 protected:
  // Answers a request on the spot: the client gets all the bytes in one call and then the end of
  // the load. URLs are matched by prefix because the PNG's URL carries a mime query; every other
  // URL gets the text that is no image.
  static bool serve(WebCore::ResourceHandle* handle) {
    const std::string url = handle->firstRequest().url().string();
    std::string bytes = "not an image";
    if (url.rfind("brevel:embed:0001", 0) == 0) {
      cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 2, 2);
      bytes.clear();
      // Cairo may deliver the PNG in several pieces, so the callback appends each one to the
      // string.
      cairo_surface_write_to_png_stream(
          s,
          [](void* out, const unsigned char* data, unsigned length) {
            static_cast<std::string*>(out)->append(reinterpret_cast<const char*>(data), length);
            return CAIRO_STATUS_SUCCESS;
          },
          &bytes);
      cairo_surface_destroy(s);
    }
    handle->client()->didReceiveData(handle, bytes.data(), static_cast<int>(bytes.size()), 0);
    handle->client()->didFinishLoading(handle, 0);
    return true;
  }
  // The hook, the guid and the cache belong to the whole process. The first two are saved here and
  // put back in TearDown, and the test hook must be in place before the loads below ask for their
  // data.
  void SetUp() override {
    savedHook_ = WebCore::ResourceHandleManager::sharedInstance()->parseCustomUrl();
    savedGuid_ = webkit_get_brevel_resource_guid();
    webkit_set_brevel_resource_guid("enginetest");
    WebCore::ResourceHandleManager::sharedInstance()->setParseCustomUrl(serve);
    WebCore::MemoryCache* cache = WebCore::MemoryCache::shared();
    for (const char* url : {"brevel:embed:0001?mime=image/png", "brevel:embed:0003"}) {
      // The cache takes ownership of the resource and gives back a plain pointer. The handle
      // registered on it marks it as in use, and each one must be unregistered exactly once.
      WebCore::CachedResource* r = cache->add(std::make_unique<WebCore::CachedResource>(
          WebCore::KURL(url), WebCore::CachedResource::ImageResource));
      r->registerHandle();
      r->load(WebCore::ResourceRequest(WebCore::KURL(url)));
      held_.push_back(r);
    }
  }
  void TearDown() override {
    // A test that has dropped the handles itself also empties held_, so this loop then has nothing
    // to do and no handle is dropped twice.
    for (WebCore::CachedResource* r : held_) r->unregisterHandle();
    // As the reader set them at startup.
    webkit_set_image_frame_can_allocate_more_memory_func(canAllocateMoreMemory);
    webkit_set_live_image_resource_should_prune_func(preDecodeImage_shouldPruneCallBackFunc);
    webkit_set_cache_property(31457280, 7864320, 15728640, 60.0, 0);
    webkit_set_image_decoder_grayscale_mode(1);
    webkit_set_brevel_resource_guid(savedGuid_.c_str());
    WebCore::ResourceHandleManager::sharedInstance()->setParseCustomUrl(savedHook_);
  }
  WebCore::ParseCustomUrlFunction savedHook_ = nullptr;
  std::string savedGuid_;
  // Borrowed pointers to resources owned by the cache; each entry stands for one registered handle
  // still to be dropped.
  std::vector<WebCore::CachedResource*> held_;
};

// A predicate that refuses every allocation, whatever the real state of memory.
bool memoryShort() {
  return false;
}

// The ids are looked up without the query, so "brevel:embed:0001" finds the resource loaded with
// "?mime=image/png" after it. A null predicate sets no limit, and an empty or null id gives false.
TEST_F(EngineImages, DecodeByIdDecodesTheLoadedImageOfThatId) {
  struct Case {
    const char* id;
    WebKitMemoryPredicate canAllocate;
    bool decoded;
  } cases[] = {
      {"brevel:embed:0001", canAllocateMoreMemory, true},
      {"brevel:embed:0001", nullptr, true},
      {"brevel:embed:0001", memoryShort, false},            // memory short: not decoded
      {"brevel:embed:0002", canAllocateMoreMemory, false},  // not loaded
      {"brevel:embed:0003", canAllocateMoreMemory, false},  // no image
      {"", canAllocateMoreMemory, false},
      {nullptr, canAllocateMoreMemory, false},
  };
  for (const Case& c : cases) {
    // The cases share the same loaded resources and run in order. The third is refused although
    // the same image decoded in the two before it, so an earlier success does not bypass the
    // predicate.
    webkit_set_image_frame_can_allocate_more_memory_func(c.canAllocate);
    EXPECT_EQ(webkit_decode_bitmap_image_with_id(c.id), c.decoded) << (c.id ? c.id : "null");
  }
}

// Filled by the predicate below, which is a plain function pointer and cannot capture a local of
// the test.
std::vector<std::string> askedIds;
// True lets the engine drop the image and false keeps it, so only 0001 is protected. Ids outside
// this fixture's prefix are not recorded, since the shared cache may also hold images of other
// tests.
bool keepEmbed0001(const char* id) {
  if (std::string(id).rfind("brevel:embed:000", 0) == 0) askedIds.push_back(id);
  return std::string(id) != "brevel:embed:0001";
}

TEST_F(EngineImages, CacheLimitsPruneAndGreyReachTheEngine) {
  webkit_set_live_image_resource_should_prune_func(keepEmbed0001);
  // The handles are dropped first so that the images are no longer in use. Clearing held_ keeps
  // TearDown from dropping them again, and clearing askedIds leaves only the questions raised by
  // the new limits.
  for (WebCore::CachedResource* r : held_) r->unregisterHandle();
  held_.clear();
  askedIds.clear();
  // Room for nothing: the engine asks about each image, by its listed id,
  // and keeps the one the reader wants.
  webkit_set_cache_property(0, 0, 0, 60.0, 0);
  // Each image is asked about once, in the order they were added, and by its id without the query.
  EXPECT_EQ(askedIds, (std::vector<std::string>{"brevel:embed:0001", "brevel:embed:0003"}));
  EXPECT_EQ(WebCore::MemoryCache::shared()->capacity(), 0u);
  // The protected image outlives a capacity of zero and can still be decoded, while the other one
  // has left the cache.
  EXPECT_TRUE(webkit_decode_bitmap_image_with_id("brevel:embed:0001"));
  EXPECT_TRUE(WebCore::MemoryCache::shared()->resourcesWithURLPrefix("brevel:embed:0003").empty());
  webkit_set_live_image_resource_should_prune_func(nullptr);
  // The limits are the same as before, yet setting them prunes again. With no predicate left to
  // object, 0001 goes as well.
  webkit_set_cache_property(0, 0, 0, 60.0, 0);
  EXPECT_FALSE(webkit_decode_bitmap_image_with_id("brevel:embed:0001"));

  for (int mode : {0, 1}) {
    webkit_set_image_decoder_grayscale_mode(mode);
    EXPECT_EQ(WebCore::imageDecoderGrayscale(), mode == 1);
  }
}

}  // namespace
