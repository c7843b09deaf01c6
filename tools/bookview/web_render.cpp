// bookview web-render: paints an HTML file (or an SVG picture) laid out by
// the web engine in a page box of W x H pixels, at a scroll position and
// text zoom, into a PNG of the page box's size; a -script runs in the page
// after it loaded and before it is painted. The book's files are served
// from the file's folder, or from a -root DIR (the book's top folder) that
// holds it. No layout hooks are registered.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "BookFolder.h"
#include "NumberArgs.h"
#include "Subcommands.h"
#include "WebPage.h"
#include "platform/webengine/Document.h"
#include "platform/webengine/Frame.h"
#include "platform/webengine/FrameView.h"
#include "platform/webengine/ScriptController.h"
#include "platform/webengine/Settings.h"

namespace {

int web_render_usage() {
  std::fprintf(stderr,
               "usage: bookview web-render FILE [-root DIR] [-w W] [-h H] [-scroll X,Y] [-zoom Z] "
               "[-script JS] -o OUT.png\n");
  return 2;
}

using bookview::parseNumber;

bool parseScroll(const char* text, int& x, int& y) {
  char* end = nullptr;
  const long sx = std::strtol(text, &end, 10);
  if (end == text || *end != ',') return false;
  const char* second = end + 1;
  const long sy = std::strtol(second, &end, 10);
  if (end == second || *end || sx < 0 || sy < 0 || sx > 10000000 || sy > 10000000) return false;
  x = static_cast<int>(sx), y = static_cast<int>(sy);
  return true;
}

}  // namespace

int bookview_web_render(int argc, char** argv) {
  std::string file, out, root, script;
  double width = 600, height = 800, zoom = 1;
  int scrollX = 0, scrollY = 0;
  for (int i = 1; i < argc; ++i) {
    const bool hasValue = i + 1 < argc;
    if (!std::strcmp(argv[i], "-w") && hasValue) {
      if (!parseNumber(argv[++i], 1, 20000, width)) return web_render_usage();
    } else if (!std::strcmp(argv[i], "-h") && hasValue) {
      if (!parseNumber(argv[++i], 1, 20000, height)) return web_render_usage();
    } else if (!std::strcmp(argv[i], "-zoom") && hasValue) {
      if (!parseNumber(argv[++i], 0.05, 20, zoom)) return web_render_usage();
    } else if (!std::strcmp(argv[i], "-scroll") && hasValue) {
      if (!parseScroll(argv[++i], scrollX, scrollY)) return web_render_usage();
    } else if (!std::strcmp(argv[i], "-script") && hasValue) {
      script = argv[++i];
    } else if (!std::strcmp(argv[i], "-root") && hasValue) {
      root = argv[++i];
    } else if (!std::strcmp(argv[i], "-o") && hasValue) {
      out = argv[++i];
    } else if (file.empty() && argv[i][0] != '-') {
      file = argv[i];
    } else {
      return web_render_usage();
    }
  }
  if (file.empty() || out.empty()) return web_render_usage();
  const int w = static_cast<int>(width), h = static_cast<int>(height);
  std::unique_ptr<WebPage> page = WebPage::open("web-render", file, root, w, h);
  if (!page) return 1;
  WebCore::FrameView& view = *page->view();
  view.setTextZoomFactor(static_cast<float>(zoom));
  view.setScrollPosition({scrollX, scrollY});
  view.layout();
  if (!script.empty()) {
    WebCore::Frame* frame = page->frame();
    frame->settings()->setJavaScriptEnabled(true);
    const WebCore::ScriptValue value = frame->script()->executeScript(WebCore::fromUTF8(script));
    if (value.hasNoValue() && !frame->script()->lastError().empty()) {
      std::fprintf(stderr, "bookview web-render: %s\n", frame->script()->lastError().c_str());
      return 1;
    }
    view.layout();
  }
  return f_write_view_png("web-render", view, w, h, out);
}
