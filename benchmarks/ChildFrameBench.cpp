// Child frames: a page whose N iframes each show a short chapter page
// (served from memory by the resource hook) loaded, laid out and painted
// at 600 x 800, and one frame's source changed and shown again (what a
// page turn of the fixed-layout template costs). The counter frame_us is
// the time per child frame. Fonts are pinned by
// tests/data/webengine/fonts.conf.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <map>
#include <memory>
#include <string>

#include "platform/webengine/CachedResource.h"
#include "platform/webengine/Document.h"
#include "platform/webengine/Element.h"
#include "platform/webengine/Frame.h"
#include "platform/webengine/FrameLoader.h"
#include "platform/webengine/FrameView.h"
#include "platform/webengine/ImageBuffer.h"
#include "platform/webengine/Page.h"
#include "platform/webengine/ScriptController.h"
#include "support/QuietLoaderClient.h"
#include "support/TestPaths.h"

namespace {

using namespace WebCore;

// A table in memory stands in for the network: setUp fills it and installs serve as the resource
// hook, the frame loader then gets its pages through that hook, and FramedPage lays out and paints
// the result. setUp has to run before the first load, because it also names the font configuration
// and switches the memory cache off. One benchmark builds a new page in each iteration; the other
// keeps a single page and changes a frame's source by script.
std::map<std::string, std::string> g_files;

// Response, data and finish are delivered in that order within the call, so the client has the
// whole body when it returns. The key is the full URL as the engine resolves it, for example
// brevel:/p0.html for src='p0.html'; a URL that is not in the table gives false.
bool serve(ResourceHandle* handle) {
  auto it = g_files.find(handle->firstRequest().url().string());
  if (it == g_files.end()) return false;
  handle->client()->didReceiveResponse(handle, ResourceResponse());
  handle->client()->didReceiveData(handle, it->second.data(), static_cast<int>(it->second.size()),
                                   0);
  handle->client()->didFinishLoading(handle, 0);
  return true;
}

using Client = testsupport::FramingLoaderClient;

std::string chapterPage(int n) {
  std::string page =
      "<body style='margin:8px;font:16px \"DejaVu Serif\"'><h2>Page " + std::to_string(n) + "</h2>";
  for (int p = 0; p < 6; ++p)
    page +=
        "<p>The frames of a picture book each show one page: a heading, a few paragraphs of "
        "text that wrap inside the frame, and a coloured box.</p>";
  return page + "<div style='height:40px;background:#9c9'></div>";
}

void setUp(int frames) {
  static const std::string conf = std::string(TEST_DATA_DIR) + "/webengine/fonts.conf";
  // Fontconfig reads this variable when it initialises, so it must be set before any text is laid
  // out; the 1 replaces a value that is already in the environment.
  setenv("FONTCONFIG_FILE", conf.c_str(), 1);
  g_files.clear();
  std::string main = "<body style='margin:0'>";
  for (int i = 0; i < frames; ++i)
    main += "<iframe id='f" + std::to_string(i) + "' src='p" + std::to_string(i) +
            ".html' style='border:0;width:300px;height:400px'></iframe>";
  g_files["brevel:/main.html"] = main;
  // One page more than there are frames: setUp(4) stores p0 to p4, the five pages that
  // BM_TurnOneFrame goes through with n % 5.
  for (int i = 0; i <= frames; ++i)
    g_files["brevel:/p" + std::to_string(i) + ".html"] = chapterPage(i);
  ResourceHandleManager::sharedInstance()->setParseCustomUrl(&serve);
  MemoryCache::shared()->setDisabled(true);
}

// The clients are handed over as raw pointers, so they are declared before the page and the frame
// and are destroyed after them. The destructor body runs before any member goes, which lets the
// frame detach while its page and client still exist.
struct FramedPage {
  Client client;
  EmptyChromeClient chrome;
  std::unique_ptr<Page> page;
  RefPtr<Frame> frame;
  std::unique_ptr<ImageBuffer> bitmap = ImageBuffer::create(600, 800);
  FramedPage() {
    PageClients clients;
    clients.chromeClient = &chrome;
    page = std::make_unique<Page>(clients);
    page->settings()->setJavaScriptEnabled(true);
    frame = Frame::create(page.get(), nullptr, &client);
    frame->createView(600, 800, Color(0xFFFFFFFF), false, ScrollbarAlwaysOff, true,
                      ScrollbarAlwaysOff, true);
    frame->loader()->init();
  }
  ~FramedPage() { frame->loader()->detachFromParent(); }
  void show() {
    frame->view()->layout();
    // The painted rectangle is fixed. Four frames of 300 x 400 about fill it; with 16, most are
    // laid out below it.
    frame->view()->paint(bitmap->context(), {0, 0, 600, 800});
  }
};

void BM_LoadLayoutAndPaintFrames(benchmark::State& state) {
  const int frames = static_cast<int>(state.range(0));
  setUp(frames);
  for (auto _ : state) {
    FramedPage page;
    page.frame->loader()->load(ResourceRequest(KURL("brevel:/main.html")));
    page.show();
    benchmark::DoNotOptimize(page.frame->tree()->childCount());
  }
  // Microseconds per child frame: the run's time over its frames.
  state.counters["frame_us"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * frames * 1e-6,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_LoadLayoutAndPaintFrames)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond);

void BM_TurnOneFrame(benchmark::State& state) {
  setUp(4);
  FramedPage page;
  page.frame->loader()->load(ResourceRequest(KURL("brevel:/main.html")));
  page.show();
  ScriptController* script = page.frame->script();
  int n = 0;
  for (auto _ : state) {
    // The first turn asks for p0, which the frame already shows; from then on each turn names a
    // different page. The closing 0 makes the script's result a number instead of the assigned
    // string.
    const std::string turn =
        "document.getElementById('f0').src = 'p" + std::to_string(n++ % 5) + ".html'; 0";
    benchmark::DoNotOptimize(script->executeScript(fromUTF8(turn)).hasNoValue());
    page.show();
  }
}
BENCHMARK(BM_TurnOneFrame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
