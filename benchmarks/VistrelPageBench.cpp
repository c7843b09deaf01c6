// The viewer library's page loop over the converted children's-literature
// book (the sdk_books fixture's, in the build folder): a page turn
// (nextPage) and a buffer render at 600 x 800, per page, from the book's
// start to its end and round again; beside MuPDF's `mutool draw -r 72 -W
// 600 -H 800` of the book's longest chapter, whose page_us counter is its
// cost per page without the fixed start-up (as WebLayoutBench measures it).
// Fonts are pinned by tests/data/webengine/fonts.conf.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "CorpusChapter.h"
#include "Vistrel/SdkFragmentLoader.h"
#include "Vistrel/Vistrel.h"
#include "Vistrel/WebCoreDOMUpdater.h"

namespace {

// The viewer over the book at its first page, or null.
std::unique_ptr<Vistrel> openBook(std::string& why) {
  (void)corpus_chapter::chapter();  // pins the fonts
  Tavo8SDK::ManagedPtr<Tavo8SDK::IContentProvider> content;
  const std::string book = std::string(SDK_BENCH_BOOKS_DIR) + "/childrens-literature.tavo";
  if (!vistrel_test::SdkFragmentLoader::openBook(book.c_str(), content, why)) return nullptr;
  WebCoreRenderingSettings settings;
  settings.width = 600;
  settings.height = 800;
  settings.fontSize = 16;
  settings.columnCount = 1;
  std::unique_ptr<Vistrel> viewer(Vistrel::create(settings, false, "en"));
  if (!viewer) {
    why = "the viewer cannot start";
    return nullptr;
  }
  auto* updater = dynamic_cast<WebCoreDOMUpdater*>(viewer->createDOMUpdater());
  viewer->setFragmentLoader(new vistrel_test::SdkFragmentLoader(updater, content));
  if (!viewer->gotoFirstPage()) {
    why = "the book has no first page";
    return nullptr;
  }
  return viewer;
}

// The viewer at the book's first page, or null with the benchmark skipped.
std::unique_ptr<Vistrel> openOrSkip(benchmark::State& state) {
  std::string why;
  std::unique_ptr<Vistrel> viewer = openBook(why);
  if (!viewer) state.SkipWithError(why.c_str());
  return viewer;
}

void BM_VistrelNextPageAndRender(benchmark::State& state) {
  std::unique_ptr<Vistrel> viewer = openOrSkip(state);
  if (!viewer) return;
  std::vector<unsigned char> pixels(600 * 800 * 4);
  VLX::Graphics::EColorByteOrder order;
  long pages = 0, rounds = 0;
  for (auto _ : state) {
    viewer->render(pixels.data(), 0, 0, 600, 800, true, order);
    benchmark::DoNotOptimize(pixels.data());
    bool notFirst = false;
    if (!viewer->nextPage(notFirst)) {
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

void BM_VistrelRenderOnly(benchmark::State& state) {
  std::unique_ptr<Vistrel> viewer = openOrSkip(state);
  if (!viewer) return;
  std::vector<unsigned char> pixels(600 * 800 * 4);
  VLX::Graphics::EColorByteOrder order;
  for (auto _ : state) {
    viewer->render(pixels.data(), 0, 0, 600, 800, true, order);
    benchmark::DoNotOptimize(pixels.data());
  }
}

void BM_MutoolDrawPerPage(benchmark::State& state) {
  const corpus_chapter::Chapter& chapter = corpus_chapter::chapter();
  double fixed = 1e9;
  for (int i = 0; i < 3; ++i)
    fixed = std::min(fixed, corpus_chapter::mutoolSeconds(chapter.oneLine));
  if (fixed < 0 || chapter.file.empty()) {
    state.SkipWithError("mutool is not installed or failed");
    return;
  }
  double total = 0;
  int pages = 0;
  for (auto _ : state) {
    const double seconds = corpus_chapter::mutoolSeconds(chapter.file);
    if (seconds < 0) {
      state.SkipWithError("mutool failed");
      return;
    }
    total += seconds;
    pages = corpus_chapter::mutoolPages();
  }
  state.counters["pages"] = pages;
  if (state.iterations() && pages > 0)
    state.counters["page_us"] = (total / double(state.iterations()) - fixed) / pages * 1e6;
}

BENCHMARK(BM_VistrelNextPageAndRender)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_VistrelRenderOnly)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MutoolDrawPerPage)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
