// Opening each converted corpus book through the content SDK's public
// interface (BookManagerFactory::getBookManager, a content provider and
// the book's word iterator) and reading its first 2,000 words, beside a
// plain PDBFile open that fetches record 0 and the records of the same
// indexes (fragments, skeletons, table of contents, guide, naming) with
// their data records (and the SDK's opening alone, without words, and
// with the words taken by extractWords). The
// SDK's open and read should stay within three times the plain listing.
// The floor adds to the plain listing the least that any reader of those
// words must do: decoding the text records they lie in. Where the floor
// alone is more than three times the listing, so is every reader. The ICU
// floor adds to it ICU's word-break iterator for the book's language run
// once over the plain text of those words: for text that ICU splits with
// its dictionaries (Japanese, Chinese, Thai) no reader can know the words
// without that run.
//
// The books are those of the tests' sdk_books fixture: set SDK_BOOKS_DIR
// or run the fixture first (ctest -R convert_corpus) so that the build's
// sdk-books folder holds them.
#include <benchmark/benchmark.h>
#include <unicode/brkiter.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Foundation/Language.h"
#include "Foundation/OpenFlags.h"
#include "Foundation/PalmDocCompression.h"
#include "System/PDBFile.h"
#include "TavoFormat/TrailingEntries.h"
#include "tavo8sdk/BookManager.h"
#include "tavo8sdk/ContentProvider.h"
#include "tavo8sdk/ErrorCodes.h"
#include "tavo8sdk/TavoFile.h"
#include "tavo8sdk/WordBreakRules.h"

namespace {

using namespace Tavo8SDK;

constexpr uint32_t kWords = 2000;

std::string books_dir() {
  const char* dir = std::getenv("SDK_BOOKS_DIR");
  return dir ? dir : SDK_BENCH_BOOKS_DIR;
}

// The absolute numbers of record 0, the version-8 header record and every
// record of the book's navigation and content indexes.
std::vector<uint16_t> index_records(const std::string& path) {
  std::vector<uint16_t> out = {0};
  ManagedPtr<TavoFile> book;
  FilenameString name(path.c_str(), String::ENC_UTF8);
  if (TavoFile::getInstance(book, name) != SDK_OK) return out;
  const uint32_t base = book->getRecordBase();
  out.push_back(static_cast<uint16_t>(base));
  for (TavoFile::Record0Field field :
       {TavoFile::kFragmentIndex, TavoFile::kSkeletonIndex, TavoFile::kTocIndex,
        TavoFile::kGuideIndex, TavoFile::kNamingIndex}) {
    const uint16_t record = book->getHeaderRecordNumber(field);
    if (record == 0xFFFF) continue;
    PalmRecord* indx = book->getRecordDatabase()->GetRecord(record);
    const uint32_t data = indx ? BookBytes(indx->Lock(), indx->GetSize()).u32(24) : 0;
    if (indx) book->getRecordDatabase()->ReleaseRecord(indx, false);
    for (uint32_t r = 0; r <= data && r < 64; ++r)
      out.push_back(static_cast<uint16_t>(base + record + r));
  }
  return out;
}

// The text records (absolute numbers) that hold the book's first kWords
// words as the public interface reads them, with what decoding them needs.
struct TextRecords {
  std::vector<uint16_t> records;
  uint32_t flags = 0;
  int32_t encoding = 0;
  bool palmdoc = false;
};

// The end of the book's first kWords words as the public interface reads
// them; 0 when it cannot read them.
uint32_t words_end(const std::string& path) {
  ManagedPtr<IBookManager> manager;
  ManagedPtr<IContentProvider> content;
  ManagedPtr<IWordIterator> iterator;
  if (BookManagerFactory::getBookManager(manager, path.c_str()) != SDK_OK ||
      manager->getContentProvider(content) != SDK_OK ||
      content->getWordIterator(iterator, 0, false) != SDK_OK)
    return 0;
  uint32_t end = 0;
  ManagedPtr<IWord> word;
  for (uint32_t n = 0; n < kWords && iterator->hasNext() && iterator->next(word) == SDK_OK; ++n)
    end = std::max(end, word->getEndPosition());
  return end;
}

TextRecords text_records(const std::string& path) {
  TextRecords out;
  const uint32_t end = words_end(path);
  ManagedPtr<TavoFile> book;
  FilenameString name(path.c_str(), String::ENC_UTF8);
  if (TavoFile::getInstance(book, name) != SDK_OK || book->initializeContentLookup() != SDK_OK ||
      !book->getTextBook())
    return out;
  const EBookPDB& text = *book->getTextBook();
  out.flags = text.get_extra_data_flags();
  out.encoding = text.get_encoding();
  out.palmdoc = text.get_compression() == EBookPDB::COMPRESSION_PALMDOC;
  const uint32_t size = std::max<uint32_t>(text.get_text_record_size(), 1);
  const uint32_t count = std::min<uint32_t>(end / size + 1, text.get_text_record_count());
  for (uint32_t r = 1; r <= count; ++r)
    out.records.push_back(static_cast<uint16_t>(book->getRecordBase() + r));
  return out;
}

void BM_PublicInterface(benchmark::State& state, const std::string& path) {
  int64_t words = 0;
  for (auto _ : state) {
    ManagedPtr<IBookManager> manager;
    if (BookManagerFactory::getBookManager(manager, path.c_str()) != SDK_OK) {
      state.SkipWithError("book does not open");
      return;
    }
    ManagedPtr<IContentProvider> content;
    ManagedPtr<IWordIterator> iterator;
    if (manager->getContentProvider(content) != SDK_OK ||
        content->getWordIterator(iterator, 0, false) != SDK_OK)
      continue;
    ManagedPtr<IWord> word;
    for (uint32_t n = 0; n < kWords && iterator->hasNext() && iterator->next(word) == SDK_OK; ++n)
      benchmark::DoNotOptimize(word->get());
    ++words;
  }
  state.counters["books"] =
      benchmark::Counter(static_cast<double>(words), benchmark::Counter::kIsRate);
}

// The same words taken by extractWords, which reads them with the lexing
// iterator and joins them into one text.
void BM_ExtractWords(benchmark::State& state, const std::string& path) {
  for (auto _ : state) {
    ManagedPtr<IBookManager> manager;
    ManagedPtr<IContentProvider> content;
    if (BookManagerFactory::getBookManager(manager, path.c_str()) != SDK_OK ||
        manager->getContentProvider(content) != SDK_OK) {
      state.SkipWithError("book does not open");
      return;
    }
    ManagedPtr<IParsedContent> text;
    if (content->extractWords(text, 0, kWords) == SDK_OK) benchmark::DoNotOptimize(text.get());
  }
}

// The opening alone: the manager and a content provider (the content
// lookup), without words.
void BM_OpenOnly(benchmark::State& state, const std::string& path) {
  for (auto _ : state) {
    ManagedPtr<IBookManager> manager;
    ManagedPtr<IContentProvider> content;
    if (BookManagerFactory::getBookManager(manager, path.c_str()) != SDK_OK ||
        manager->getContentProvider(content) != SDK_OK) {
      state.SkipWithError("book does not open");
      return;
    }
    benchmark::DoNotOptimize(content.get());
  }
}

// The book opened as a plain record database with the records fetched;
// null when it does not open.
std::unique_ptr<PDBFile> open_listing(const std::string& path,
                                      const std::vector<uint16_t>& records) {
  std::unique_ptr<PDBFile> file =
      PDBFile::OpenDatabase(path.c_str(), OPEN_READ_EXISTING, PDB_RECORDS_FROM_FLAGS);
  if (!file) return nullptr;
  for (uint16_t r : records) {
    PalmRecord* record = file->GetRecord(r);
    if (!record) continue;
    benchmark::DoNotOptimize(record->Lock());
    file->ReleaseRecord(record, false);
  }
  return file;
}

void BM_PlainPDBFile(benchmark::State& state, const std::string& path) {
  const std::vector<uint16_t> records = index_records(path);
  for (auto _ : state) {
    if (!open_listing(path, records)) {
      state.SkipWithError("book does not open");
      return;
    }
  }
  state.counters["records"] = static_cast<double>(records.size());
}

// Each of the words' text records decoded with its trailing entries left
// out.
void decode_text(PDBFile& file, const TextRecords& text, std::vector<unsigned char>& decoded) {
  for (uint16_t r : text.records) {
    PalmRecord* record = file.GetRecord(r);
    if (!record) continue;
    const auto* bytes = static_cast<const unsigned char*>(record->Lock());
    uint32_t count = 0;
    const uint32_t trailing =
        f_get_trailing_space(bytes, record->GetSize(), text.flags, text.encoding, count);
    uint32_t length = 0;
    if (trailing <= record->GetSize())
      benchmark::DoNotOptimize(f_palmdoc_decompress(
          bytes, record->GetSize() - trailing, decoded.data(), kPalmDocMaxDecodedSize, length));
    benchmark::DoNotOptimize(decoded.data());
    file.ReleaseRecord(record, false);
  }
}

// The plain listing, then the words' text records decoded, then `more`,
// in each iteration.
template <typename More>
void run_text_floor(benchmark::State& state, const std::string& path, More more) {
  const std::vector<uint16_t> records = index_records(path);
  const TextRecords text = text_records(path);
  if (!text.palmdoc || text.records.empty()) {
    state.SkipWithError("no words in PalmDOC text records");
    return;
  }
  std::vector<unsigned char> decoded(kPalmDocMaxDecodedSize);
  for (auto _ : state) {
    std::unique_ptr<PDBFile> file = open_listing(path, records);
    if (!file) {
      state.SkipWithError("book does not open");
      return;
    }
    decode_text(*file, text, decoded);
    more();
  }
  state.counters["text records"] = static_cast<double>(text.records.size());
}

void BM_PlainTextFloor(benchmark::State& state, const std::string& path) {
  run_text_floor(state, path, [] {});
}

// The plain text of the book's first kWords words (without markup) and the
// ISO 639 code of the book's language, as the public interface's word
// iterator takes it.
struct WordText {
  icu::UnicodeString text;
  std::string language;
};

WordText word_text(const std::string& path) {
  WordText out;
  const uint32_t end = words_end(path);
  ManagedPtr<IBookManager> manager;
  ManagedPtr<IContentProvider> content;
  ManagedPtr<IParsedContent> words;
  if (end == 0 || BookManagerFactory::getBookManager(manager, path.c_str()) != SDK_OK ||
      manager->getContentProvider(content) != SDK_OK ||
      content->extractExactContent(words, 0, end) != SDK_OK || !words.get())
    return out;
  out.text = icu::UnicodeString::fromUTF8(
      icu::StringPiece(words->getContent(), static_cast<int32_t>(words->getContentLength())));
  ManagedPtr<TavoFile> book;
  FilenameString name(path.c_str(), String::ENC_UTF8);
  BookDetails details;
  if (TavoFile::getInstance(book, name) != SDK_OK || book->getBookMetaData(details) != SDK_OK)
    return out;
  uint32_t lcid = details.contentLanguage;
  if (lcid == 0 || lcid == 0xFFFFFFFFu) lcid = 9;
  uint32_t length = 0;
  const char* tag = f_get_iso639_language_string(lcid & 0xFFFF, length);
  if (tag) out.language.assign(tag, length);
  return out;
}

// The text floor, then ICU's word-break iterator over all the words'
// plain text at once (cheaper than the record by record that the word
// iterator does).
void BM_PlainIcuFloor(benchmark::State& state, const std::string& path) {
  const WordText words = word_text(path);
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::BreakIterator> breaks(newWordBreakIterator(words.language.c_str(), status));
  if (words.text.isEmpty() || !breaks) {
    state.SkipWithError("no words to split");
    return;
  }
  int64_t boundaries = 0;
  run_text_floor(state, path, [&] {
    breaks->setText(words.text);
    while (breaks->next() != icu::BreakIterator::DONE) ++boundaries;
  });
  benchmark::DoNotOptimize(boundaries);
  state.SetLabel(words.language);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> books;
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(books_dir(), ignored)) {
    const std::string suffix = entry.path().extension().string();
    if (suffix == ".qxj3" || suffix == ".tavo") books.push_back(entry.path().string());
  }
  std::sort(books.begin(), books.end());
  for (const std::string& book : books) {
    const std::string name = std::filesystem::path(book).filename().string();
    benchmark::RegisterBenchmark(("SdkOpen/" + name).c_str(), BM_PublicInterface, book);
    benchmark::RegisterBenchmark(("SdkExtractWords/" + name).c_str(), BM_ExtractWords, book);
    benchmark::RegisterBenchmark(("SdkOpenOnly/" + name).c_str(), BM_OpenOnly, book);
    benchmark::RegisterBenchmark(("PDBFileOpen/" + name).c_str(), BM_PlainPDBFile, book);
    benchmark::RegisterBenchmark(("PDBFileTextFloor/" + name).c_str(), BM_PlainTextFloor, book);
    benchmark::RegisterBenchmark(("PDBFileIcuFloor/" + name).c_str(), BM_PlainIcuFloor, book);
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return books.empty() ? 1 : 0;
}
