// The server's fragment assembly and pure-text weights: a skeleton of 200
// sibling anchors with one fragment each (about 100 KB of markup), the
// weight of a 100 KB fragment, and the same fragments put one by one into
// a live engine document as the fragment window does.
#include <benchmark/benchmark.h>
#include <glib.h>

#include <string>

#include "platform/webengine/Document.h"
#include "server/fragloader/FragAssemble.h"
#include "server/fragloader/FragLoader.h"
#include "server/messages/FolioLensMessage.h"
#include "support/FragmentFakes.h"

namespace {

using Tavo8SDK::ManagedPtr;

// Builds a fake book whose skeleton has 200 empty divs, each the target of one fragment, for the
// two benchmarks that assemble it: one joins the pieces as text, the other inserts them into a
// parsed document. The weight benchmark needs no book and measures a string of its own. The book
// is made before the timed loops, and place is called once the skeleton and fragments are all in.
ManagedPtr<fragfakes::FakeBook> bigBook() {
  ManagedPtr<fragfakes::FakeBook> book(new fragfakes::FakeBook);
  std::string skeleton = "<html><head></head><body aid=\"0\">";
  for (int i = 0; i < 200; ++i) skeleton += "<div aid=\"A" + std::to_string(i) + "\"></div>";
  book->skeletons[0] = skeleton + "</body></html>";
  const std::string paragraph =
      "<p>The quick brown fox jumps over the lazy dog &nbsp; \xE3\x81\x82\xE3\x81\x84 again "
      "and again until the line is long enough.</p>";
  for (int i = 0; i < 200; ++i) {
    std::string content;
    // Four paragraphs of 111 bytes make 444 bytes per fragment, or 88,800 for the 200 fragments.
    for (int k = 0; k < 4; ++k) content += paragraph;
    // The path picks the div by its aid, A7 for fragment 7; the body's aid of 0 has no letter and
    // so can't be matched by mistake.
    book->fragments.push_back({0, "//*[@aid='A" + std::to_string(i) + "']", 1, content});
  }
  book->place();
  return book;
}

void BM_AssembleSkeleton(benchmark::State& state) {
  foliolens_message_set_level(0);
  ManagedPtr<fragfakes::FakeBook> book = bigBook();
  FragmentList list;
  for (size_t i = 0; i < book->fragments.size(); ++i) list.push_back(book->fragment(i));
  size_t bytes = 0;
  for (auto _ : state) {
    char* text = fragLoader_getAssembleHTML(list, book, false, true);
    // The rate is based on the assembled output, so its length is taken in each pass, inside the
    // timed loop.
    bytes += std::strlen(text);
    // The returned text belongs to the caller and is released in every pass; otherwise each
    // iteration would leave a copy behind.
    g_free(text);
  }
  state.SetBytesProcessed(static_cast<int64_t>(bytes));
}
BENCHMARK(BM_AssembleSkeleton);

void BM_PureTextWeight(benchmark::State& state) {
  std::string markup;
  // Only whole paragraphs are added, so the text ends just past 100,000 bytes and never inside a
  // tag or an entity.
  while (markup.size() < 100000)
    markup += "<p class='x'>Text &amp; more text, <img src='a.png'/> \xE3\x81\x82&nbsp;end.</p>";
  for (auto _ : state) {
    int paragraphs = 0;
    benchmark::DoNotOptimize(
        getPureTextLengthInHTML(markup.data(), static_cast<long>(markup.size()), 0, &paragraphs));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * markup.size()));
}
BENCHMARK(BM_PureTextWeight);

void BM_WindowInsertions(benchmark::State& state) {
  foliolens_message_set_level(0);
  ManagedPtr<fragfakes::FakeBook> book = bigBook();
  for (auto _ : state) {
    // Insertion changes the document, so each pass starts from a new one; parsing the skeleton is
    // therefore part of the measured time.
    WebCore::RefPtr<WebCore::Document> document = WebCore::Document::create(nullptr);
    (void)document->writeUTF8(book->skeletons[0]);
    document->finishParsing();
    FRAG_LISTS lists;
    for (size_t i = 0; i < book->fragments.size(); ++i)
      fragLoader_insertFrag(nullptr, document.get(), book->fragment(i), &lists, 0, false);
    benchmark::DoNotOptimize(lists.window.size());
    // The inserted fragments are released while the document still exists, and this too is timed.
    fragLoader_removeAllFrag(&lists);
  }
}
BENCHMARK(BM_WindowInsertions);

}  // namespace

BENCHMARK_MAIN();
