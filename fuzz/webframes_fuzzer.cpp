// libFuzzer target for child frames: the input is a set of documents
// separated by lines "--frame--"; the first is "brevel:/0.html", the next
// "brevel:/1.html" and so on, each served by the host's hook (any other URL
// fails to load). The first is loaded into a page whose host makes a child
// frame for every iframe; the page is laid out, painted into a small
// bitmap, a script walks every child document through contentDocument and
// points frames at other documents, and the page is shown again.
// Any crash, sanitizer report or unbounded run is a fault: frame depth and
// count are limited (EngineLimits.h), and a document that frames itself or
// a document above it gets no frame.
//
// Run with a memory cap and a time limit, e.g.
//   webframes_fuzzer -malloc_limit_mb=1024 -rss_limit_mb=2048 -timeout=10 fuzz/corpus/webframes
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/webengine/CachedResource.h"
#include "platform/webengine/Document.h"
#include "platform/webengine/Element.h"
#include "platform/webengine/EngineLimits.h"
#include "platform/webengine/FontCache.h"
#include "platform/webengine/Frame.h"
#include "platform/webengine/FrameLoader.h"
#include "platform/webengine/FrameView.h"
#include "platform/webengine/ImageBuffer.h"
#include "platform/webengine/Page.h"
#include "platform/webengine/ScriptController.h"
#include "support/QuietLoaderClient.h"

namespace {

using namespace WebCore;

std::vector<std::string> g_documents;

bool serve(ResourceHandle* handle) {
  const std::string& url = handle->firstRequest().url().string();
  const std::string_view prefix = "brevel:/";
  size_t index = 0;
  bool found = url.compare(0, prefix.size(), prefix) == 0 && url.size() > prefix.size();
  for (size_t i = prefix.size(); found && i < url.size() && url[i] != '.'; ++i) {
    found = url[i] >= '0' && url[i] <= '9' && index < 1000;
    index = index * 10 + static_cast<size_t>(url[i] - '0');
  }
  if (!found || index >= g_documents.size()) {
    handle->client()->didFail(handle, ResourceError("fuzz", 1, url, "no such document"));
    return false;
  }
  const std::string& bytes = g_documents[index];
  handle->client()->didReceiveResponse(handle, ResourceResponse());
  handle->client()->didReceiveData(handle, bytes.data(), static_cast<int>(bytes.size()), 0);
  handle->client()->didFinishLoading(handle, 0);
  return true;
}

using Client = testsupport::FramingLoaderClient;

// The page's frames must stay within the limits.
void checkTree(Frame* frame, int depth) {
  if (depth > kMaxFrameDepth) __builtin_trap();
  for (size_t i = 0; i < frame->tree()->childCount(); ++i)
    checkTree(frame->tree()->child(i), depth + 1);
}

const char kWalk[] =
    "var n = 0;"
    "function walk(d, depth) {"
    "  var frames = d.getElementsByTagName('iframe');"
    "  for (var i = 0; i < frames.length && depth < 12; i++) {"
    "    var c = frames[i].contentDocument; if (c) { n++; walk(c, depth + 1); }"
    "    var w = frames[i].contentWindow; if (w && w.parent && w.top) n++;"
    "  }"
    "}"
    "walk(document, 0);"
    // Turn each frame of the page to another document, as page turns do.
    "var all = document.getElementsByTagName('iframe');"
    "for (var i = 0; i < all.length && i < 8; i++) {"
    "  all[i].onload = function() { n++; };"
    "  all[i].src = ((i + n) % 4) + '.html';"
    "}"
    "n";

}  // namespace

extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const int released = std::atexit([] { FontCache::release(); });
  (void)released;
  std::string_view input(reinterpret_cast<const char*>(data), size);
  g_documents.clear();
  for (size_t start = 0;;) {
    const size_t split = input.find("\n--frame--\n", start);
    g_documents.emplace_back(input.substr(start, split - start));
    if (split == std::string_view::npos) break;
    start = split + 11;
  }
  ResourceHandleManager::sharedInstance()->setParseCustomUrl(&serve);
  MemoryCache::shared()->setDisabled(true);
  {
    Client client;
    EmptyChromeClient chrome;
    PageClients clients;
    clients.chromeClient = &chrome;
    Page page(clients);
    page.settings()->setJavaScriptEnabled(true);
    RefPtr<Frame> frame = Frame::create(&page, nullptr, &client);
    frame->createView(160, 200, Color(0xFFFFFFFF), false, ScrollbarAlwaysOff, true,
                      ScrollbarAlwaysOff, true);
    frame->loader()->init();
    (void)frame->loader()->load(ResourceRequest(KURL("brevel:/0.html")));
    checkTree(frame.get(), 0);
    if (frame->tree()->descendantCount() > kMaxFramesPerPage) __builtin_trap();
    frame->view()->layout();
    if (std::unique_ptr<ImageBuffer> bitmap = ImageBuffer::create(160, 200))
      frame->view()->paint(bitmap->context(), {0, 0, 160, 200});
    frame->script()->setHeapLimit(8u << 20);
    (void)frame->script()->executeScript(fromUTF8(kWalk));
    checkTree(frame.get(), 0);
    frame->view()->layout();
    if (std::unique_ptr<ImageBuffer> bitmap = ImageBuffer::create(160, 200))
      frame->view()->paint(bitmap->context(), {0, 0, 160, 200});
    frame->loader()->detachFromParent();
  }
  ResourceHandleManager::sharedInstance()->setParseCustomUrl(nullptr);
  MemoryCache::shared()->setDisabled(false);
  return 0;
}
