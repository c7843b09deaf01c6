// The version-8 viewer's page loop over the converted children's-literature
// book (the sdk_books fixture's, in the build folder) at 600 x 800: per
// iteration one page rendered into a bitmap and one turn (with the next
// page prepared first, as a reader does), from the first page to the last
// and round again; beside MuPDF's `mutool draw -r 72 -W 600 -H 800` of the
// source EPUB, whose page_us counter is its cost per page without the
// fixed start-up. Fonts are pinned by tests/data/webengine/fonts.conf.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>

#include "CorpusChapter.h"
#include "VLX/Graphics/Bitmap.h"
#include "VLX/Reader/RenderingSettings.h"
#include "VLX/ReaderInternal/BrevelDocumentBuilderWebCore.h"
#include "VLX/ReaderInternal/PageViewerVistrel.h"

namespace {

void BM_ViewerWebCoreTurnAndRender(benchmark::State& state) {
  (void)corpus_chapter::chapter();  // pins the fonts
  VLX::ReaderInternal::PageViewerFactoryVistrel::install();
  const std::string book = std::string(SDK_BENCH_BOOKS_DIR) + "/childrens-literature.tavo";
  VLX::Reader::EDocumentErrorType error = VLX::Reader::kDocumentErrorNone;
  std::unique_ptr<VLX::Reader::IBrevelDocument> document(
      VLX::ReaderInternal::BrevelDocumentBuilderWebCore().createBrevelDocument(book.c_str(),
                                                                               error));
  VLX::Reader::RenderingSettings settings;
  settings.setWidth(600);
  settings.setHeight(800);
  std::unique_ptr<VLX::Reader::IDocumentViewer> viewer(
      document ? document->createViewer(settings, nullptr, true) : nullptr);
  if (!viewer || !viewer->getCurrentPage()) {
    state.SkipWithError("the book or its viewer cannot be opened");
    return;
  }
  VLX::Graphics::Bitmap bitmap(600, 800);
  long pages = 0, rounds = 0;
  for (auto _ : state) {
    viewer->getCurrentPage()->render(bitmap, VLX::Graphics::eColorByteOrderBGRX, 0, 0, 1);
    benchmark::DoNotOptimize(bitmap.getPixels());
    viewer->getNextPage();
    if (!viewer->nextPage()) {
      state.PauseTiming();
      viewer->gotoFirstPage();
      ++rounds;
      state.ResumeTiming();
    }
    ++pages;
  }
  // One iteration is one page: the time per iteration is the time per page.
  state.counters["book_rounds"] = double(rounds);
  state.counters["pages"] = double(pages);
}

void BM_MutoolDrawEpubPerPage(benchmark::State& state) {
  const std::string epub = std::string(CORPUS_DIR) + "/epub/childrens-literature.epub";
  double fixed = 1e9;
  for (int i = 0; i < 3; ++i)
    fixed = std::min(fixed, corpus_chapter::mutoolSeconds(corpus_chapter::chapter().oneLine));
  if (fixed < 0) {
    state.SkipWithError("mutool is not installed or failed");
    return;
  }
  double total = 0;
  int pages = 0;
  for (auto _ : state) {
    const double seconds = corpus_chapter::mutoolSeconds(epub);
    if (seconds < 0) {
      state.SkipWithError("mutool failed on the EPUB");
      return;
    }
    total += seconds;
    pages = corpus_chapter::mutoolPages();
  }
  state.counters["pages"] = pages;
  if (state.iterations() && pages > 0)
    state.counters["page_us"] = (total / double(state.iterations()) - fixed) / pages * 1e6;
}

BENCHMARK(BM_ViewerWebCoreTurnAndRender)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MutoolDrawEpubPerPage)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
