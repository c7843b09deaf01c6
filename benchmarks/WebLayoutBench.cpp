// The web engine's layout of the longest children's-literature chapter in a
// 600-pixel column, per 800-pixel page, and the whole road to page images
// (parse, layout, the column cut into 800-pixel pages, each painted at
// 600 x 800 and encoded as PNG), beside MuPDF's `mutool draw -r 72 -W 600
// -H 800` of the same chapter (layout and drawing of every page to PNG).
// Each side also runs on a one-line file; the counter page_us is
// (chapter - one line) / pages, the cost of one page without the fixed
// start-up. chapter_again lays the chapter out again with the texts its
// layout before shaped (a document's layouts after a change of its tree).
// The book is read from shared/corpus/epub beside the checkout;
// fonts are pinned by tests/data/webengine/fonts.conf.
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <stdlib.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>

#include "CorpusChapter.h"
#include "platform/webengine/Document.h"
#include "platform/webengine/FrameView.h"
#include "platform/webengine/PageRendering.h"
#include "platform/webengine/RenderBlock.h"
#include "platform/webengine/ShapeCache.h"
#include "platform/webengine/SurfacePNG.h"

namespace {

using namespace WebCore;
using corpus_chapter::chapter;
using corpus_chapter::load;
using corpus_chapter::mutoolPages;
using corpus_chapter::mutoolSeconds;

// One layout of the whole document (the render tree built anew; every text
// shaped anew too unless warm, when the shaped texts of the layout before
// are taken, as a reader's layouts after a change take them).
double layoutSeconds(FrameView& view, bool warm = false) {
  if (!warm && view.document()) view.document()->shapeCache().clear();
  const auto start = std::chrono::steady_clock::now();
  view.setNeedsLayout();
  view.layout();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_EngineLayout(benchmark::State& state, bool whole, bool warm = false) {
  const std::string& file = whole ? chapter().file : chapter().oneLine;
  RefPtr<Document> document = load(file);
  RefPtr<Document> baseline = load(chapter().oneLine);
  if (!document || !baseline) {
    state.SkipWithError("the chapter could not be read");
    return;
  }
  FrameView view(600, 800), baseView(600, 800);
  view.setDocument(document.get());
  baseView.setDocument(baseline.get());
  view.layout();
  baseView.layout();
  double fixed = 1e9;
  for (int i = 0; i < 5; ++i) fixed = std::min(fixed, layoutSeconds(baseView));
  double total = 0;
  for (auto _ : state) total += layoutSeconds(view, warm);
  const double pages = std::max(1, view.contentsHeight() / 800);
  state.counters["pages"] = pages;
  if (whole && state.iterations())
    state.counters["page_us"] = (total / state.iterations() - fixed) / pages * 1e6;
}

// Parse, layout and every page painted and encoded as PNG; the seconds of
// one run and its page count.
double paintSeconds(const std::string& file, int& pages) {
  const auto start = std::chrono::steady_clock::now();
  RefPtr<Document> document = load(file);
  if (!document) return -1;
  FrameView view(600, 800);
  view.setDocument(document.get());
  view.layout();
  pages = std::max(1, (view.contentsHeight() + 799) / 800);
  size_t bytes = 0;
  for (int page = 0; page < pages; ++page) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 600, 800);
    (void)paintPageRect(view, IntRect{0, page * 800, 600, 800}, surface, SurfaceFit::Crop);
    bytes += encodeSurfacePNG(surface).size();
    cairo_surface_destroy(surface);
  }
  benchmark::DoNotOptimize(bytes);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_EnginePaint(benchmark::State& state, bool whole) {
  const std::string& file = whole ? chapter().file : chapter().oneLine;
  int pages = 1, onePage = 1;
  double fixed = 1e9;
  for (int i = 0; i < 3; ++i) fixed = std::min(fixed, paintSeconds(chapter().oneLine, onePage));
  if (fixed < 0 || file.empty()) {
    state.SkipWithError("the chapter could not be read");
    return;
  }
  double total = 0;
  for (auto _ : state) total += paintSeconds(file, pages);
  state.counters["pages"] = pages;
  if (whole && state.iterations())
    state.counters["page_us"] = (total / state.iterations() - fixed) / pages * 1e6;
}

void BM_MutoolDraw(benchmark::State& state, bool whole) {
  const std::string& file = whole ? chapter().file : chapter().oneLine;
  double fixed = 1e9;
  for (int i = 0; i < 3; ++i) fixed = std::min(fixed, mutoolSeconds(chapter().oneLine));
  if (fixed < 0 || file.empty()) {
    state.SkipWithError("mutool is not installed or failed");
    return;
  }
  double total = 0;
  int pages = 1;
  for (auto _ : state) {
    const double seconds = mutoolSeconds(file);
    pages = std::max(1, mutoolPages());
    if (seconds < 0) {
      state.SkipWithError("mutool failed");
      return;
    }
    total += seconds;
  }
  state.counters["pages"] = pages;
  if (whole && state.iterations())
    state.counters["page_us"] = (total / state.iterations() - fixed) / pages * 1e6;
}

// A document parsed from markup.
RefPtr<Document> parsed(const std::string& html) {
  RefPtr<Document> document = Document::create(nullptr);
  (void)document->writeUTF8(html);
  document->finishParsing();
  return document;
}

// A page of an element nested levels deep: open levels times, inner, then
// close levels times.
std::string nestedPage(const char* open, const char* inner, const char* close, int levels) {
  std::string html = "<!DOCTYPE html><html><body>";
  for (int i = 0; i < levels; ++i) html += open;
  html += inner;
  for (int i = 0; i < levels; ++i) html += close;
  return html + "</body></html>";
}

// Annotated rubies nested N deep (<ruby>a<ruby>a...<rt>r</rt></ruby>...): a
// block's preferred widths, kept while the pass lasts, are not worked out
// again at every level, so the time per level (level_us) stays flat as N
// grows.
void BM_NestedRubyLayout(benchmark::State& state) {
  const int levels = static_cast<int>(state.range(0));
  std::string html = "<!DOCTYPE html><html><body><p>";
  for (int i = 0; i < levels; ++i) html += "<ruby>a";
  for (int i = 0; i < levels; ++i) html += "<rt>r" + std::to_string(i) + "</rt></ruby>";
  html += "</p></body></html>";
  RefPtr<Document> document = parsed(html);
  FrameView view(600, 800);
  view.setDocument(document.get());
  view.layout();
  double total = 0;
  for (auto _ : state) total += layoutSeconds(view);
  if (state.iterations())
    state.counters["level_us"] = total / static_cast<double>(state.iterations()) / levels * 1e6;
}

// Tables nested N deep (<table><tr><td> N times), laid out and painted
// into one 600 x 800 page: the parser's nesting limit turns the innermost
// levels into sibling sections of one table, whose cells are found per
// section and whose column elements are known once laid out, and every row
// and cell finds the render hook through its node, not its ancestors; the
// time per level (level_us) stays about flat as N grows.
void BM_NestedTableLayoutAndPaint(benchmark::State& state) {
  const int levels = static_cast<int>(state.range(0));
  RefPtr<Document> document =
      parsed(nestedPage("<table><tr><td>", "x", "</td></tr></table>", levels));
  FrameView view(600, 800);
  view.setDocument(document.get());
  view.layout();
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 600, 800);
  double total = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    view.setNeedsLayout();
    view.layout();
    (void)paintPageRect(view, IntRect{0, 0, 600, 800}, surface, SurfaceFit::Crop);
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  cairo_surface_destroy(surface);
  if (state.iterations())
    state.counters["level_us"] = total / static_cast<double>(state.iterations()) / levels * 1e6;
}

// Lists nested N deep (<ul><li> N times), styled and laid out: the user
// agent's rules for nested lists (ul ul ul, ol ul, ...) stop looking up the
// ancestors once no further ancestor can match, instead of trying every
// combination of them, so the time per level (level_us) grows only with the
// walk up to the root.
void BM_NestedListStyleAndLayout(benchmark::State& state) {
  const int levels = static_cast<int>(state.range(0));
  RefPtr<Document> document = parsed(nestedPage("<ul><li>item", "", "</li></ul>", levels));
  FrameView view(600, 800);
  view.setDocument(document.get());
  view.layout();
  double total = 0;
  for (auto _ : state) {
    document->styleChanged();  // every element styled again
    total += layoutSeconds(view);
  }
  if (state.iterations())
    state.counters["level_us"] = total / static_cast<double>(state.iterations()) / levels * 1e6;
}

BENCHMARK(BM_NestedTableLayoutAndPaint)
    ->Arg(400)
    ->Arg(800)
    ->Arg(1600)
    ->Arg(3200)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NestedListStyleAndLayout)->Arg(150)->Arg(300)->Arg(600)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NestedRubyLayout)
    ->Arg(100)
    ->Arg(200)
    ->Arg(400)
    ->Arg(800)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_EngineLayout, chapter, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_EngineLayout, chapter_again, true, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_EngineLayout, one_line, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_EnginePaint, chapter, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_EnginePaint, one_line, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MutoolDraw, chapter, true)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_MutoolDraw, one_line, false)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
