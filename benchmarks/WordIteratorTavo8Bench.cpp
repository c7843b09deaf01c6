// Words per second of the version-8 binding's word iterator over the
// largest (by text) plain book of the reading tests' corpus fixture: forwards and
// backwards through the whole book, and jumps to random positions, beside
// the content SDK's own forward-only iterator that it reads in blocks.
//
// The fixture's folder is SDK_BOOKS_DIR when set, else the build's own
// (made by `ctest -R tavo8sdk.convert_corpus`).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "VLX/ReaderInternal/BrevelDocumentBuilderWebCore.h"
#include "VLX/ReaderInternal/PositionData.h"
#include "VLX/ReaderInternal/PositionUtils.h"

namespace {

using VLX::Reader::IBrevelDocument;
using VLX::Reader::IWordIterator;

// Opens the candidates one by one and keeps the one with the highest last position id. The path
// stays beside the open document because BM_SdkForward opens the same file again through the SDK.
// With no usable book, document stays null, which the benchmarks test before they use either
// field.
struct Book {
  Book() {
    const char* dir = std::getenv("SDK_BOOKS_DIR");
    // Starts below zero so that even a book whose last position is 0 is taken; a kept book
    // therefore has a last position of at least 0.
    long long largest = -1;
    // With an error code passed, a folder that cannot be opened gives an empty loop instead of an
    // exception.
    std::error_code ignored;
    for (const auto& entry :
         std::filesystem::directory_iterator(dir ? dir : SDK_BENCH_BOOKS_DIR, ignored)) {
      if (entry.path().extension() != ".qxj3") continue;
      VLX::Reader::EDocumentErrorType error = VLX::Reader::kDocumentErrorCannotOpen;
      std::unique_ptr<IBrevelDocument> opened(
          VLX::ReaderInternal::BrevelDocumentBuilderWebCore().createBrevelDocument(
              entry.path().c_str(), error));
      if (!opened) continue;
      const long long size = opened->getDocumentInfo().getMaxPositionId().getData().getInt64();
      if (size <= largest) continue;
      largest = size;
      path = entry.path().string();
      document = std::move(opened);
    }
  }
  std::string path;
  std::unique_ptr<IBrevelDocument> document;
};

// The folder is scanned once, on the first call, and every benchmark then shares the open book.
// Callers make that call before their timing loop, so the scan is not measured.
Book& book() {
  static Book opened;
  return opened;
}

// On null the benchmark is already marked as skipped and the caller only has to return. The
// iterator is created without a valid position, so callers place it before reading.
std::unique_ptr<IWordIterator> iterator(benchmark::State& state) {
  if (!book().document) {
    state.SkipWithError("no corpus book: run ctest -R tavo8sdk.convert_corpus first");
    return nullptr;
  }
  std::unique_ptr<IWordIterator> it(
      book().document->createWordIterator(VLX::Reader::kInvalidPositionId));
  if (!it) state.SkipWithError("the book gives no word iterator");
  return it;
}

void BM_Forward(benchmark::State& state) {
  std::unique_ptr<IWordIterator> it = iterator(state);
  if (!it) return;
  long long words = 0;
  for (auto _ : state)
    for (it->first(); !it->isNull(); it->next()) ++words;
  // The count runs over all iterations and kIsRate divides it by the measured time: 3 passes of
  // 50,000 words in 0.5 seconds give 300,000 words/s.
  state.counters["words/s"] =
      benchmark::Counter(static_cast<double>(words), benchmark::Counter::kIsRate);
}

void BM_Backward(benchmark::State& state) {
  std::unique_ptr<IWordIterator> it = iterator(state);
  if (!it) return;
  long long words = 0;
  for (auto _ : state)
    for (it->last(); !it->isNull(); it->previous()) ++words;
  state.counters["words/s"] =
      benchmark::Counter(static_cast<double>(words), benchmark::Counter::kIsRate);
}

void BM_RandomJumps(benchmark::State& state) {
  std::unique_ptr<IWordIterator> it = iterator(state);
  if (!it) return;
  const long long last = book().document->getDocumentInfo().getMaxPositionId().getData().getInt64();
  // The fixed seed gives every run the same sequence of jumps.
  std::mt19937 random(8);
  for (auto _ : state) {
    // The remainder by last + 1 keeps the target within 0 to last inclusive: with last = 9, a draw
    // of 27 goes to position 7.
    it->gotoPositionId(VLX::ReaderInternal::PositionUtils::createPosition(random() % (last + 1)));
    benchmark::DoNotOptimize(it->isNull());
  }
}

void BM_SdkForward(benchmark::State& state) {
  if (!book().document) {
    state.SkipWithError("no corpus book: run ctest -R tavo8sdk.convert_corpus first");
    return;
  }
  Tavo8SDK::ManagedPtr<Tavo8SDK::IBookManager> manager;
  Tavo8SDK::ManagedPtr<Tavo8SDK::IContentProvider> content;
  if (Tavo8SDK::BookManagerFactory::getBookManager(manager, book().path.c_str()) != 0 ||
      manager->getContentProvider(content) != 0) {
    state.SkipWithError("the SDK does not open the book");
    return;
  }
  long long words = 0;
  for (auto _ : state) {
    // A pass cannot be rewound on a forward-only iterator, so each one gets a new iterator, whose
    // creation is timed too; BM_Forward reuses its own.
    Tavo8SDK::ManagedPtr<Tavo8SDK::IWordIterator> sdk;
    if (content->getWordIterator(sdk, 0, true) != 0) break;
    sdk->gotoPosition(0);
    Tavo8SDK::ManagedPtr<Tavo8SDK::IWord> word;
    while (sdk->hasNext() && sdk->next(word) == 0) ++words;
  }
  state.counters["words/s"] =
      benchmark::Counter(static_cast<double>(words), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_Forward)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Backward)->Unit(benchmark::kMillisecond);
// Microseconds here, since an iteration is one jump and not a pass through the book.
BENCHMARK(BM_RandomJumps)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SdkForward)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
