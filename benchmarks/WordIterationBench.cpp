// Words per second of the content SDK's word iteration over book markup
// (the benchmark book of BookMarkup.h, cut to 2 MB): by lexing with the
// version-8 and version-7 rules, by a word-break map of the same words,
// ICU's word BreakIterator over the same bytes, and the SDK's version-8
// words at book positions with and without ICU's splitting.
#include <benchmark/benchmark.h>
#include <unicode/brkiter.h>
#include <unicode/utext.h>

#include <memory>
#include <string>

#include "BookMarkup.h"
#include "Foundation/OpenFlags.h"
#include "Foundation/PalmDatabase.h"
#include "Foundation/StrDescriptor.h"
#include "TavoFormat/EBookInMemory.h"
#include "tavo8sdk/ErrorCodes.h"
#include "tavo8sdk/Tavo8ICUWordIterator.h"
#include "tavo8sdk/TavoFileInMemory.h"
#include "tavo8sdk/WordBreakMapWriter.h"
#include "tavo8sdk/WordMapParser.h"

namespace {

constexpr size_t kTextBytes = 2u << 20;

const std::string& text() {
  static const std::string t = book_markup::document().substr(0, kTextBytes);
  return t;
}

// The text as a book in pieces of 4096 bytes, like text records.
std::unique_ptr<EBookInMemory> make_book() {
  auto book = std::make_unique<EBookInMemory>();
  const std::string& t = text();
  for (size_t at = 0; at < t.size(); at += 4096) {
    const std::string piece = t.substr(at, 4096);
    (void)book->open(StrDescriptor(piece.data(), static_cast<uint32_t>(piece.size())));
  }
  return book;
}

// A scratch database holding a map of the book's lexed words.
std::unique_ptr<PalmDatabase> make_map(EBookBase& book) {
  std::unique_ptr<PalmDatabase> db = PalmDatabase::access_database(
      nullptr, OPEN_SCRATCH_WRITABLE, f_four_char_code("TAVO"), f_four_char_code("BOOK"), nullptr);
  std::string r0(280, '\0');
  auto put = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) r0[at + i] = static_cast<char>(v >> (24 - 8 * i));
  };
  put(20, 264);
  put(208, 1);
  put(264, ~0u);
  for (uint16_t i = 0; i < 2; ++i) {
    const std::string bytes = i == 0 ? r0 : std::string("flis");
    PalmRecord* record = db->NewRecord(i, static_cast<uint32_t>(bytes.size()));
    (void)record->Write(0, bytes.data(), static_cast<uint32_t>(bytes.size()));
    db->ReleaseRecord(record, true);
  }
  Tavo8SDK::WordBreakMapWriter writer(*db);
  (void)writer.initialize();
  for (const auto& pieces : ZQ8WordIterator::collect_word_pieces(book)) {
    const uint32_t base = pieces.front().first;
    std::vector<Tavo8SDK::WordBreakMapWriter::PositionEntry> entries;
    for (size_t i = 0; i < pieces.size(); ++i) {
      entries.push_back({pieces[i].first - base, false, true});
      entries.push_back({pieces[i].first + pieces[i].second - base, true, i + 1 == pieces.size()});
    }
    (void)writer.push_to_map(base, entries);
  }
  (void)writer.write_final_map_records();
  return db;
}

void walk(benchmark::State& state, ZQ8WordIterator::WordIteratorPDB& words) {
  int64_t count = 0;
  for (auto _ : state) {
    for (words.GoTo(0); words.IsValid(); words.Next()) ++count;
  }
  state.counters["words/s"] =
      benchmark::Counter(static_cast<double>(count), benchmark::Counter::kIsRate);
}

void BM_LexedWords(benchmark::State& state) {
  auto book = make_book();
  ZQ8WordIterator::WordIteratorPDB words(*book);
  words.setWordParserInstance(new ZQ8WordIterator::WordParser(*book, state.range(0) == 7));
  if (state.range(0) == 8) words.setBlockCacheValues(100, 100);
  walk(state, words);
}
BENCHMARK(BM_LexedWords)->Arg(8)->Arg(7)->Unit(benchmark::kMillisecond);

void BM_MappedWords(benchmark::State& state) {
  auto book = make_book();
  auto db = make_map(*book);
  ZQ8WordIterator::WordIteratorPDB words(*book);
  auto* parser = new ZQ8WordIterator::WordMapParser(*book, *db, 1);
  if (!parser->LoadWordMapRecordStore()) state.SkipWithError("map did not load");
  words.setWordParserInstance(parser);
  words.setBlockCacheValues(100, 100);
  walk(state, words);
}
BENCHMARK(BM_MappedWords)->Unit(benchmark::kMillisecond);

void BM_IcuWordBreak(benchmark::State& state) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::BreakIterator> it(
      icu::BreakIterator::createWordInstance(icu::Locale::getEnglish(), status));
  UText* ut = utext_openUTF8(nullptr, text().data(), static_cast<int64_t>(text().size()), &status);
  if (U_FAILURE(status)) state.SkipWithError("ICU failed");
  it->setText(ut, status);
  int64_t count = 0;
  for (auto _ : state) {
    for (int32_t p = it->first(); p != icu::BreakIterator::DONE; p = it->next())
      if (it->getRuleStatus() != UBRK_WORD_NONE) ++count;
  }
  utext_close(ut);
  state.counters["words/s"] =
      benchmark::Counter(static_cast<double>(count), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_IcuWordBreak)->Unit(benchmark::kMillisecond);

// The book as one fragment of an empty skeleton, read by the SDK's word
// iterator (0: split by ICU in English, 1: the lexed records).
void BM_SdkWords(benchmark::State& state) {
  using namespace Tavo8SDK;
  auto book = make_book();
  ManagedPtr<TavoFileInMemory> memory;
  if (TavoFileInMemory::getInstance(memory) != SDK_OK) return state.SkipWithError("no book");
  memory->clear();
  SkeletonMetaData skeleton;
  skeleton.id = 0;
  skeleton.start = 0;
  skeleton.length = 0;
  skeleton.fragmentCount = 1;
  (void)memory->addSkeleton(skeleton, UTF8EncodedString("", String::ENC_UTF8));
  FragmentMetaData fragment;
  fragment.id = 0;
  fragment.position = 0;
  fragment.skeletonId = 0;
  fragment.scopeStart = 0;
  fragment.scopeLength = static_cast<uint32_t>(text().size());
  (void)memory->addFragment(fragment, UTF8EncodedString("", String::ENC_UTF8));
  int64_t count = 0;
  for (auto _ : state) {
    auto* source = new ZQ8WordIterator::WordIteratorPDB(*book);
    source->setWordParserInstance(new ZQ8WordIterator::WordParser(*book));
    source->setBlockCacheValues(100, 100);
    ManagedPtr<IWordIterator> words;
    const ManagedPtr<IBookStorage> storage(memory.get());
    const int made = state.range(0) == 0
                         ? Tavo8ICUWordIterator::getInstance(
                               words, storage, source, UTF8EncodedString("en", String::ENC_UTF8), 0)
                         : Tavo8WordIterator::getInstance(words, storage, source, 0, false);
    if (made != SDK_OK) return state.SkipWithError("no iterator");
    ManagedPtr<IWord> word;
    while (words->next(word) == SDK_OK) ++count;
  }
  memory->clear();
  state.counters["words/s"] =
      benchmark::Counter(static_cast<double>(count), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SdkWords)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
