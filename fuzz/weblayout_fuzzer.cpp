// libFuzzer target for the web engine's layout: the input is markup, and
// the bytes after a line "--style--" a style sheet that the document
// applies; the first byte picks the page width. The document is laid out
// twice (once after a resize) and every box must come out finite. Any
// crash or sanitizer report is a fault; the layout limits (EngineLimits.h)
// keep the time bounded.
//
// Run with a memory cap and a time limit, e.g.
//   weblayout_fuzzer -malloc_limit_mb=512 -rss_limit_mb=2048 -timeout=10 fuzz/corpus/weblayout
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/webengine/Document.h"
#include "platform/webengine/FontCache.h"
#include "platform/webengine/FrameView.h"
#include "platform/webengine/RenderBlock.h"
#include "platform/webengine/RenderText.h"

namespace {

using namespace WebCore;

void checkBoxes(RenderView* root) {
  if (!root) return;
  for (RenderObject* o = root; o; o = o->nextInPreOrder(root)) {
    const IntRect r = o->absoluteBoundingBoxRect();
    if (r.width < 0 || r.height < 0) __builtin_trap();
    if (!o->isText()) continue;
    for (InlineTextBox* b = static_cast<RenderText*>(o)->firstTextBox(); b; b = b->nextTextBox())
      if (!std::isfinite(b->x()) || !std::isfinite(b->y()) || !std::isfinite(b->logicalWidth()))
        __builtin_trap();
  }
}

}  // namespace

// Fontconfig's process-wide configuration and caches live until exit.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Fonts live for the process; they are let go before the leak check.
  static const int released = std::atexit([] { FontCache::release(); });
  (void)released;
  if (size == 0) return 0;
  const int width = 50 + data[0] * 4;
  std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);
  std::string markup(input);
  const size_t split = input.find("\n--style--\n");
  if (split != std::string_view::npos)
    markup = "<style>" + std::string(input.substr(split + 11)) + "</style>" +
             std::string(input.substr(0, split));
  RefPtr<Document> document = Document::create(nullptr, KURL("brevel:/fuzz.html"));
  if (!document->writeUTF8(markup)) return 0;
  document->finishParsing();
  FrameView view(width, 800);
  view.setDocument(document.get());
  view.layout();
  checkBoxes(view.renderView());
  view.resize(width / 2 + 1, 600);
  view.layout();
  checkBoxes(view.renderView());
  return 0;
}
