// The render-tree walk of the longest children's-literature chapter laid
// out in a 600-pixel column, per 800-pixel page it holds, beside the paint
// of one 600 x 800 page of the same layout (the walk should cost less
// than a page's paint). Counters: pages, and walk_per_page or
// paint_per_page, the time of one page.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <memory>
#include <vector>

#include "CorpusChapter.h"
#include "hooks/LanguageOptions.h"
#include "hooks/LayoutHookRegistration.h"
#include "hooks/RenderTreeAsBElementImpl.h"
#include "platform/webengine/Frame.h"
#include "platform/webengine/FrameView.h"
#include "platform/webengine/GraphicsContext.h"

namespace {

using namespace WebCore;

// Loads and lays out the chapter once, on the first call of laid, and both benchmarks then work on
// that one layout: the first walks its render tree, the second paints it page by page. The layout
// hooks are registered before the document is loaded, and the page size is set before layout runs.
// If the chapter can't be read, frame stays null and both benchmarks skip. The options are
// declared before the frame because the document is given a raw pointer to them.
struct LaidChapter {
  std::unique_ptr<LanguageOptions> options{LanguageOptions::getOptionsFor("en")};
  RefPtr<Frame> frame;
  int pages = 1;

  LaidChapter() {
    (void)registerLayoutHooks();
    RefPtr<Document> document = corpus_chapter::load(corpus_chapter::chapter().file);
    if (!document) return;
    document->setLanguageOptions(options.get());
    frame = Frame::create(nullptr, nullptr, nullptr);
    frame->setPageWidth(600);
    frame->setPageHeight(800);
    frame->setDocument(document);
    frame->createView(600, 800, Color(0xFFFFFFFF), false, ScrollbarAlwaysOff, true,
                      ScrollbarAlwaysOff, true);
    frame->view()->layout();
    // The division drops a last partial page: a height of 2000 counts as 2 pages. The lower bound
    // of 1 covers chapters shorter than a page and keeps the modulo in BM_PaintOnePage from
    // dividing by zero.
    pages = std::max(1, frame->view()->contentsHeight() / 800);
  }
};

LaidChapter& laid() {
  static LaidChapter l;
  return l;
}

void BM_WalkPerPage(benchmark::State& state) {
  LaidChapter& c = laid();
  if (!c.frame) {
    state.SkipWithError("the chapter could not be read");
    return;
  }
  size_t records = 0;
  for (auto _ : state) {
    // Both vectors start empty in each pass, so the cost of growing them is part of the walk's
    // time.
    std::vector<BElement> elements;
    std::vector<ActiveRegion> regions;
    RenderTreeAsBElementImpl().belementRepresentation(c.frame.get(), elements, regions,
                                                      c.options.get(), false, 0);
    records = elements.size();
    benchmark::DoNotOptimize(elements.data());
  }
  state.counters["pages"] = c.pages;
  state.counters["records"] = static_cast<double>(records);
  // One walk covers the whole chapter, so the passes are multiplied by the pages: 10 walks of 50
  // pages in 1 s give 0.002 s per page.
  state.counters["walk_per_page"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * c.pages,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_PaintOnePage(benchmark::State& state) {
  LaidChapter& c = laid();
  if (!c.frame) {
    state.SkipWithError("the chapter could not be read");
    return;
  }
  std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface(
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 600, 800), cairo_surface_destroy);
  std::unique_ptr<cairo_t, decltype(&cairo_destroy)> cr(cairo_create(surface.get()), cairo_destroy);
  FrameView* view = c.frame->view();
  int page = 0;
  for (auto _ : state) {
    // Scrolling brings the next page under the same painted rectangle; with 3 pages the offsets
    // run 0, 800, 1600 and back to 0, so the result is an average over the pages. The shared view
    // stays at the last offset when the benchmark ends.
    view->setScrollPosition({0, (page++ % c.pages) * 800});
    GraphicsContext context(cr.get());
    view->paint(&context, {0, 0, 600, 800});
  }
  cairo_surface_flush(surface.get());
  state.counters["pages"] = c.pages;
  // Each iteration paints a single page, so there is no factor for the pages here.
  state.counters["paint_per_page"] =
      benchmark::Counter(static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_WalkPerPage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintOnePage)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
