// bookview vistrel-render: paints an HTML file the way the viewer library
// loads a book: the page is a reader frame's, and every sheet, image and
// font comes through the library's resource hook from a resource provider
// over the file's folder, registered under the id the document carries as
// its first-party URL. No layout hooks are registered, so the page is
// comparable with web-render's of the same file.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "BookFolder.h"
#include "FolderResourceProvider.h"
#include "Subcommands.h"
#include "Vistrel/ReaderFrame.h"
#include "Vistrel/ReaderView.h"
#include "Vistrel/ResourceProviderRegistry.h"
#include "Vistrel/TimerFlush.h"
#include "ZTM/Foundation/Buffer.h"
#include "platform/webengine/Document.h"
#include "platform/webengine/EngineLimits.h"
#include "platform/webengine/Frame.h"
#include "platform/webengine/ResourceHandle.h"

const char* const kVistrelRenderUsage =
    "vistrel-render FILE [-w W] [-h H] -o OUT.png   paints an HTML file in a W x H page box "
    "(default 600 x 800) through a reader frame whose resources come from a resource provider "
    "over FILE's folder";

namespace {

int vistrel_render_usage() {
  std::fprintf(stderr, "usage: bookview %s\n", kVistrelRenderUsage);
  return 2;
}

bool parseSize(const char* text, int& out) {
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  if (end == text || *end || value < 1 || value > 20000) return false;
  out = static_cast<int>(value);
  return true;
}

}  // namespace

int bookview_vistrel_render(int argc, char** argv) {
  std::string file, out;
  int width = 600, height = 800;
  for (int i = 1; i < argc; ++i) {
    const bool hasValue = i + 1 < argc;
    if (!std::strcmp(argv[i], "-w") && hasValue) {
      if (!parseSize(argv[++i], width)) return vistrel_render_usage();
    } else if (!std::strcmp(argv[i], "-h") && hasValue) {
      if (!parseSize(argv[++i], height)) return vistrel_render_usage();
    } else if (!std::strcmp(argv[i], "-o") && hasValue) {
      out = argv[++i];
    } else if (file.empty() && argv[i][0] != '-') {
      file = argv[i];
    } else {
      return vistrel_render_usage();
    }
  }
  if (file.empty() || out.empty()) return vistrel_render_usage();
  std::string bytes;
  if (!f_read_file(file, bytes, WebCore::kMaxWriteBytes)) {
    std::fprintf(stderr, "bookview vistrel-render: %s: cannot be read\n", file.c_str());
    return 1;
  }
  const size_t slash = file.rfind('/');
  FolderResourceProvider provider(slash == std::string::npos ? std::string("./")
                                                             : file.substr(0, slash + 1));
  addResourceProvider(&provider);
  WebCore::ResourceHandleManager::sharedInstance()->setParseCustomUrl(parseResourceTavo8);

  ReaderView view;
  WebCoreRenderingSettings settings;
  settings.width = width;
  settings.height = height;
  view.setSettings(settings);
  int status = 1;
  {
    ReaderFrame frame;
    frame.createFrame(&view, nullptr);
    frame.frame()->loader()->init();
    WebCore::Document* document = frame.frame()->document();
    WebCore::FrameView* frameView = frame.frame()->view();
    if (document && frameView) {
      document->setURL(WebCore::KURL(f_book_folder_document_url(file)));
      document->setFirstPartyForCookies(WebCore::KURL(getResourceProviderId(provider)));
      (void)document->writeUTF8(bytes);
      document->finishParsing();
      flushTimers();
      frameView->layout();
      status = f_write_view_png("vistrel-render", *frameView, width, height, out);
    }
  }
  flushTimers();
  removeResourceProvider(&provider);
  return status;
}
