// libFuzzer target for the web engine's painting: the input is markup, the
// bytes after a line "--style--" a style sheet the document applies and
// the bytes after a line "--svg--" a picture the host serves as "p.svg"
// and, as a raster, as "p.jpg" (a fixed PNG serves as "p.png"); the first
// byte picks the page width, the second whether the layout hooks are
// registered. The page is laid out, painted into a small bitmap cropped and
// scaled to fit, scrolled and painted again, and its render tree dumped.
// Any crash or sanitizer report is a fault.
//
// Run with a memory cap and a time limit, e.g.
//   webpaint_fuzzer -malloc_limit_mb=1024 -rss_limit_mb=2048 -timeout=10 fuzz/corpus/webpaint
#include <cairo.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "hooks/FontHelperImpl.h"
#include "hooks/LayoutHookRegistration.h"
#include "platform/webengine/CachedResource.h"
#include "platform/webengine/Document.h"
#include "platform/webengine/FontCache.h"
#include "platform/webengine/Frame.h"
#include "platform/webengine/FrameLoader.h"
#include "platform/webengine/FrameView.h"
#include "platform/webengine/ImageBuffer.h"
#include "platform/webengine/Page.h"
#include "platform/webengine/PageRendering.h"
#include "platform/webengine/WebKitExtension.h"
#include "support/QuietLoaderClient.h"

namespace {

using namespace WebCore;

std::string picture;  // the SVG bytes of the current input

const std::string& tinyPNG() {
  static const std::string png = [] {
    std::unique_ptr<ImageBuffer> two = ImageBuffer::create(2, 2);
    two->clear(Color(0xFF336699));
    return two->toPNG();
  }();
  return png;
}

bool answer(ResourceHandle* handle) {
  const std::string url = handle->firstRequest().url().string();
  const bool svg = url == "brevel:/fuzz/p.svg", png = url == "brevel:/fuzz/p.png",
             jpg = url == "brevel:/fuzz/p.jpg";
  if (!svg && !png && !jpg) {
    handle->client()->didFail(handle, ResourceError("brevel", 1, url, "not in the book"));
    return false;
  }
  const std::string& bytes = svg || jpg ? picture : tinyPNG();
  ResourceResponse response;
  response.setMimeType(svg ? "image/svg+xml" : jpg ? "image/jpeg" : "image/png");
  handle->client()->didReceiveResponse(handle, response);
  handle->client()->didReceiveData(handle, bytes.data(), static_cast<int>(bytes.size()), 0);
  handle->client()->didFinishLoading(handle, 0);
  return true;
}

using Client = testsupport::QuietLoaderClient;

void paintInto(FrameView& view, int width) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, 120);
  (void)paintPageRect(view, IntRect{0, 0, width, 120}, surface, SurfaceFit::Crop);
  (void)paintPageRect(view, IntRect{0, 0, width, 480}, surface, SurfaceFit::ScaleToFit);
  cairo_surface_destroy(surface);
}

}  // namespace

// Fontconfig's and librsvg's process-wide configuration and caches live
// until exit.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const int released = std::atexit([] { FontCache::release(); });
  (void)released;
  if (size < 2) return 0;
  const int width = 20 + data[0];
  const bool hooks = data[1] & 1;
  std::string_view input(reinterpret_cast<const char*>(data + 2), size - 2);
  picture.clear();
  const size_t svgAt = input.find("\n--svg--\n");
  if (svgAt != std::string_view::npos) {
    picture = std::string(input.substr(svgAt + 9));
    input = input.substr(0, svgAt);
  }
  std::string markup(input);
  const size_t styleAt = input.find("\n--style--\n");
  if (styleAt != std::string_view::npos)
    markup = "<style>" + std::string(input.substr(styleAt + 11)) + "</style>" +
             std::string(input.substr(0, styleAt));
  WebKitExtensionRegistry::Release();
  if (hooks) (void)registerLayoutHooks();
  ResourceHandleManager::sharedInstance()->setParseCustomUrl(&answer);
  MemoryCache::shared()->setDisabled(true);
  {
    EmptyChromeClient chrome;
    PageClients clients;
    clients.chromeClient = &chrome;
    Client client;
    auto page = std::make_unique<Page>(clients);
    Frame* frame = Frame::create(page.get(), nullptr, &client).get();
    frame->loader()->init();
    frame->createView(width, 120, Color(0xFFFFFFFF), false, ScrollbarAlwaysOff, true,
                      ScrollbarAlwaysOff, true);
    frame->settings()->setReaderMode(hooks);
    DocumentWriter* writer = frame->loader()->writer();
    writer->setMIMEType("text/html");
    writer->begin(KURL("brevel:/fuzz/page.html"));
    writer->addData(markup.data(), markup.size());
    writer->end();
    FrameView& view = *frame->view();
    paintInto(view, width);
    view.setScrollPosition({3, 100});
    paintInto(view, width);
    (void)renderTreeAsText(view);
    frame->loader()->detachFromParent();
  }
  WebKitExtensionRegistry::Release();
  WebKitExtensionProvider<FontHelper, FontHelperImpl>::Instance()->SetStaticExtensionImpl(nullptr);
  ResourceHandleManager::sharedInstance()->setParseCustomUrl(nullptr);
  return 0;
}
