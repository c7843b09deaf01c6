// The document hook's pagination of the longest children's-literature
// chapter from byte 0 in a 600 x 800 page box, per page, beside one layout
// of the same chapter (the render tree built anew) per page, and beside a
// pagination after each change of text zoom (its layout included). The counter
// page_us is the time of one run divided by the chapter's pages. The book
// is read from shared/corpus/epub beside the checkout; fonts are pinned by
// tests/data/webengine/fonts.conf.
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

struct Chapter {
  testsupport::ScratchFolder scratch{"pagination-bench"};
  std::unique_ptr<HookPage> page;
  Chapter() {
    static const std::string conf = std::string(TEST_DATA_DIR) + "/webengine/fonts.conf";
    setenv("FONTCONFIG_FILE", conf.c_str(), 1);
    std::vector<std::vector<std::string>> books;
    std::string why;
    if (!testsupport::unpack_book_spines(testsupport::book_corpus_dir(), scratch.path(), books,
                                         why))
      return;
    const std::string root = scratch.path() + "/childrens-literature";
    const std::string largest = testsupport::largest_spine_document(books, root);
    std::string bytes;
    if (largest.empty() || !f_read_file(largest, bytes, 64u << 20)) return;
    registerLayoutHooks();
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
