// Words per second of the content SDK's word iteration over the largest
// (by text) plain book of the reading tests' corpus fixture: by lexing with
// the version-8 and version-7 rules, by a word-break map of the same words,
// ICU's word BreakIterator over the same text, and the SDK's words at book
// positions with and without ICU's splitting.
//
// The fixture's folder is SDK_BOOKS_DIR when set, else the build's own
// (made by `ctest -R tavo8sdk.convert_corpus`).
#include <benchmark/benchmark.h>
#include <unicode/brkiter.h>
#include <unicode/utext.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "Foundation/OpenFlags.h"
#include "Foundation/PalmDatabase.h"
#include "TavoFormat/EBookInMemory.h"
#include "TavoFormat/EBookPDB.h"
#include "tavo8sdk/ErrorCodes.h"
#include "tavo8sdk/Tavo8WordIterator.h"
#include "tavo8sdk/TavoFile.h"
#include "tavo8sdk/WordBreakMapWriter.h"
#include "tavo8sdk/WordMapParser.h"

namespace {

using Tavo8SDK::ManagedPtr;
using Tavo8SDK::TavoFile;

ManagedPtr<TavoFile> open_book(const std::string& path) {
  ManagedPtr<TavoFile> book;
  FilenameString name(path.c_str(), String::ENC_UTF8);
  if (TavoFile::getInstance(book, name) != Tavo8SDK::SDK_OK ||
      book->initializeContentLookup() != Tavo8SDK::SDK_OK || !book->getTextBook())
    return ManagedPtr<TavoFile>();
  return book;
}

// The fixture's plain book with the most text, opened, and its text.
struct LargestBook {
  LargestBook() {
    const char* dir = std::getenv("SDK_BOOKS_DIR");
    std::error_code ignored;
    for (const auto& entry :
         std::filesystem::directory_iterator(dir ? dir : SDK_BOOKS_BUILD_DIR, ignored)) {
      if (entry.path().extension() != ".qxj3") continue;
      ManagedPtr<TavoFile> candidate = open_book(entry.path().string());
      if (candidate.get() && candidate->getTextBook()->size() > size) {
        size = candidate->getTextBook()->size();
        file = candidate;
        name = entry.path().filename().string();
      }
    }
    if (!file.get()) return;
    // The buffers back to back: a record's buffer already holds a character
    // that the next one repeats at its start, and the next one skips it.
    EBookPDB& book = *file->getTextBook();
    for (int32_t at = 0; at < size;) {
      EBookBase::SBuffer buffer;
      if (!book.get_buffer(at, buffer, 0, false)) break;
      text.append(reinterpret_cast<const char*>(buffer.data), buffer.length);
      book.free_buffer(buffer.id);
      if (buffer.positions == 0) break;
      at = buffer.position + static_cast<int32_t>(buffer.positions);
    }
  }
  ManagedPtr<TavoFile> file;
  std::string name, text;
  int32_t size = 0;
};

LargestBook& largest() {
  static LargestBook book;
  return book;
}

// The book's text book, or null after skipping the benchmark.
EBookPDB* text_book(benchmark::State& state) {
  if (!largest().file.get()) {
    state.SkipWithError("no fixture book: run ctest -R tavo8sdk.convert_corpus");
    return nullptr;
  }
  state.SetLabel(largest().name);
  return largest().file->getTextBook();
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
  EBookPDB* book = text_book(state);
  if (!book) return;
  ZQ8WordIterator::WordIteratorPDB words(*book);
  words.setWordParserInstance(new ZQ8WordIterator::WordParser(*book, state.range(0) == 7));
  if (state.range(0) == 8) words.setBlockCacheValues(100, 100);
  walk(state, words);
}
BENCHMARK(BM_LexedWords)->Arg(8)->Arg(7)->Unit(benchmark::kMillisecond);

void BM_MappedWords(benchmark::State& state) {
  EBookPDB* book = text_book(state);
  if (!book) return;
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
  if (!text_book(state)) return;
  const std::string& text = largest().text;
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::BreakIterator> it(
      icu::BreakIterator::createWordInstance(icu::Locale::getEnglish(), status));
  UText* ut = utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status);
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

// The SDK's word iterator of the book (0: split by ICU in the book's
// language, 1: the lexed records).
void BM_SdkWords(benchmark::State& state) {
  using namespace Tavo8SDK;
  if (!text_book(state)) return;
  TavoFile& book = *largest().file;
  const auto type = state.range(0) == 0 ? WORD_ITERATOR_ICU : WORD_ITERATOR_LEXING;
  int64_t count = 0;
  for (auto _ : state) {
    ManagedPtr<IWordIterator> words;
    if (book.getWordIteratorByType(words, 0, type) != SDK_OK)
      return state.SkipWithError("no iterator");
    ManagedPtr<IWord> word;
    while (words->next(word) == SDK_OK) ++count;
  }
  state.counters["words/s"] =
      benchmark::Counter(static_cast<double>(count), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SdkWords)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Moving the lexing word iterator to the middle of a book whose text
// after its markup is one run of words N bytes long, without a tag: the
// lexer finds its footing again before the position, and the time should
// grow with N, not with its square.
void BM_GoToInMarkupFreeRun(benchmark::State& state) {
  const size_t n = static_cast<size_t>(state.range(0));
  std::string text = "<html><body><p>start</p>";
  while (text.size() < n) text += "word ";
  EBookInMemory book;
  for (size_t at = 0; at < text.size(); at += 4096) {
    const std::string piece = text.substr(at, 4096);
    if (!book.open(StrDescriptor(piece.data(), static_cast<uint32_t>(piece.size()))))
      return state.SkipWithError("the book could not be made");
  }
  ZQ8WordIterator::WordIteratorPDB words(book);
  words.setWordParserInstance(new ZQ8WordIterator::WordParser(book));
  words.setBlockCacheValues(100, 100);
  for (auto _ : state) {
    words.GoTo(static_cast<uint32_t>(text.size() / 2));
    if (!words.IsValid()) return state.SkipWithError("no word after the position");
  }
}
BENCHMARK(BM_GoToInMarkupFreeRun)
    ->Arg(16 << 10)
    ->Arg(64 << 10)
    ->Arg(256 << 10)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
