// The document hook's pagination of the longest children's-literature
// chapter from byte 0 in a 600 x 800 page box, per page, beside one layout
// of the same chapter (the render tree built anew) per page, and beside a
// pagination after each change of text zoom (its layout included). The counter
// page_us is the time of one run divided by the chapter's pages. The book
// is read from shared/corpus/epub beside the checkout; fonts are pinned by
// tests/data/webengine/fonts.conf. Beside them, the first pagination of
// chapters of many pictures.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "hooks/DocumentHelperImpl.h"
#include "hooks/LayoutHookRegistration.h"
#include "platform/webengine/FrameView.h"
#include "support/BookCorpus.h"
#include "support/ScratchFolder.h"
#include "support/hookpage/HookPage.h"
#include "tools/bookview/BookFolder.h"

namespace {

using namespace WebCore;

// The pinned fonts and the layout hooks, once.
void setUpHooks() {
  static const bool done = [] {
    static const std::string conf = std::string(TEST_DATA_DIR) + "/webengine/fonts.conf";
    setenv("FONTCONFIG_FILE", conf.c_str(), 1);
    registerLayoutHooks();
    return true;
  }();
  (void)done;
}

struct Chapter {
  testsupport::ScratchFolder scratch{"pagination-bench"};
  std::unique_ptr<HookPage> page;
  Chapter() {
    setUpHooks();
    std::vector<std::vector<std::string>> books;
    std::string why;
    if (!testsupport::unpack_book_spines(testsupport::book_corpus_dir(), scratch.path(), books,
                                         why))
      return;
    const std::string root = scratch.path() + "/childrens-literature";
    const std::string largest = testsupport::largest_spine_document(books, root);
    std::string bytes;
    if (largest.empty() || !f_read_file(largest, bytes, 64u << 20)) return;
    page = std::make_unique<HookPage>(bytes, 600, 800, f_serve_book_root(root, largest));
  }
};

Chapter& chapter() {
  static Chapter c;
  return c;
}

enum class Run { kPagination, kLayout, kPaginationAfterZoom };

void BM_Pagination(benchmark::State& state, Run run) {
  const bool paginate = run != Run::kLayout;
  HookPage* page = chapter().page.get();
  DocumentHelperImpl* hook = page ? page->hook() : nullptr;
  if (!hook) {
    state.SkipWithError("the chapter could not be read");
    return;
  }
  hook->setIsFirstFrag(true);
  hook->paginationWithCalculate(0, true);
  const int pages = std::max(hook->pageVectorSize() - 1, 1);
  double seconds = 0;
  bool zoomed = false;
  // The engine tells the hook of its layouts; the layouts measured alone
  // leave the pagination for after the loop.
  if (!paginate) hook->deferPagination();
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    if (run == Run::kPaginationAfterZoom) {
      // A reader's change of text size: the layout it needs comes first.
      zoomed = !zoomed;
      page->view()->setTextZoomFactor(zoomed ? 1.1f : 1.0f);
    }
    if (paginate) {
      benchmark::DoNotOptimize(hook->paginationWithCalculate(0, true));
    } else {
      page->view()->setNeedsLayout();
      page->view()->layout();
    }
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  if (!paginate) hook->flushPendingPagination();
  if (zoomed) {
    page->view()->setTextZoomFactor(1.0f);
    hook->paginationWithCalculate(0, true);
  }
  state.counters["pages"] = pages;
  state.counters["page_us"] = seconds * 1e6 / static_cast<double>(state.iterations()) / pages;
}

BENCHMARK_CAPTURE(BM_Pagination, pagination, Run::kPagination)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Pagination, layout, Run::kLayout)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Pagination, pagination_after_zoom, Run::kPaginationAfterZoom)
    ->Unit(benchmark::kMillisecond);

// The first pagination of a chapter of N pictures, each larger than the
// page, which the image pre-scan fits to it (in vertical text each in a
// horizontal figure, which takes its picture's width): the time per picture
// stays flat as N grows (the scripts read every size from one layout).
void BM_FirstPaginationOfPictures(benchmark::State& state, bool vertical) {
  std::string markup = vertical ? "<html><body style='writing-mode:vertical-rl'>" : "<html><body>";
  for (int64_t i = 0; i < state.range(0); ++i) {
    const std::string picture = "<img style='width:1200px;height:900px'>";
    markup += "<p>Figure " + std::to_string(i) + "</p>" +
              (vertical ? "<figure style='writing-mode:horizontal-tb'>" + picture + "</figure>"
                        : "<p>" + picture + "</p>");
  }
  markup += "</body></html>";
  setUpHooks();
  double seconds = 0;
  for (auto _ : state) {
    HookPage page(markup, 600, 800);
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(page.hook()->paginationWithCalculate(0, true));
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  state.counters["picture_us"] =
      seconds * 1e6 / static_cast<double>(state.iterations()) / static_cast<double>(state.range(0));
}

void pictureCounts(benchmark::internal::Benchmark* b) {
  for (int n : {100, 200, 400, 1600}) b->Arg(n);
  b->Unit(benchmark::kMillisecond);
}

BENCHMARK_CAPTURE(BM_FirstPaginationOfPictures, horizontal, false)->Apply(pictureCounts);
BENCHMARK_CAPTURE(BM_FirstPaginationOfPictures, vertical_figures, true)->Apply(pictureCounts);

}  // namespace

// The page goes before the engine's process-wide tables do.
int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  chapter().page.reset();
  return 0;
}
