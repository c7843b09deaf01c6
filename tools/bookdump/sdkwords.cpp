// bookdump sdkwords and sdkwordmap: the content SDK's words of a version-8
// book (by its word-break map or by lexing) and the map's entries.
//
//   sdkwords [-log LEVEL] [-map|-lex|-icu] [-same] [-range A B|-exact A B] FILE [POSITION]
//     word POSITION END LEADING TEXT per word from POSITION (default 0);
//     -icu: the lexed records split by ICU in the book's language;
//     -range: the words cut to [A, B]; -exact: exact CODE START END TEXT.
//   sdkwordmap [-log LEVEL] FILE
//     map N FLAGS MASK, then entry START END LAST LEADING per map entry.
//   sdkv7words FILE
//     word START END OFFSETS TEXT per word of a version-7 book (or the
//     version-7 front of a combined file; OFFSETS p:t,...), then back lines
//     walking from the end.
//   sdkwordmap [-log LEVEL] -write FILE OUT
//     copies a plain book to OUT and gives the copy a map of its lexed
//     words: write CODE RECORDS.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "SdkSupport.h"
#include "Subcommands.h"
#include "TavoFormat/EBookPDB.h"
#include "tavo8sdk/ErrorCodes.h"
#include "tavo8sdk/MappedMMPDBFile.h"
#include "tavo8sdk/Tavo8WordIterator.h"
#include "tavo8sdk/WordBreakMapWriter.h"
#include "tavo8sdk/WordMapParser.h"

using namespace Tavo8SDK;
using namespace sdktool;

namespace {

constexpr uint32_t kNone = 0xFFFFFFFFu;

// The map's header record in the book's record view: record numbers of the
// map count from the file's start, the view from the book's part.
uint32_t map_record(TavoFile& book) {
  const uint32_t h = book.getWordMapRecord();
  if (h == kNone) return kNone;
  const uint32_t base = book.getRecordBase();
  return h >= base ? h - base : kNone;
}

// The word source: the map's parser (when asked for or, by default, when
// the book has a map that loads), else the lexing parser.
ZQ8WordIterator::WordIteratorPDB* make_source(TavoFile& book, int mode, bool same) {
  EBookPDB& text = *book.getTextBook();
  auto* source = new ZQ8WordIterator::WordIteratorPDB(text);
  source->setBlockCacheValues(100, 100);
  const uint32_t h = map_record(book);
  if (mode != 'l' && h != kNone) {
    auto* parser = new ZQ8WordIterator::WordMapParser(text, *book.getRecordDatabase(), h);
    if (parser->LoadWordMapRecordStore()) {
      parser->SetReturnSameWordMode(same);
      source->setWordParserInstance(parser);
      return source;
    }
    delete parser;
  }
  if (mode == 'm') {
    delete source;
    return nullptr;
  }
  source->setWordParserInstance(new ZQ8WordIterator::WordParser(text));
  return source;
}

void put_word(IWord& w) {
  const char* text = w.get();
  put_line("word\t" + std::to_string(w.getPosition()) + "\t" + std::to_string(w.getEndPosition()) +
           "\t" + (w.hasLeadingSpace() ? "1" : "0") + "\t" +
           field(text ? text : "", text ? std::strlen(text) : 0));
}

// Copies a plain book and writes a map of its lexed words into the copy.
int write_map(const char* from, const char* to, uint32_t& records) {
  records = 0;
  ManagedPtr<TavoFile> book;
  if (!open_book(from, book)) return -1;
  if (book->isCombined()) return SDK_NOT_SUPPORTED;
  int result = book->initializeContentLookup();
  if (result != SDK_OK) return result;
  const std::vector<ZQ8WordIterator::WordPieces> words =
      ZQ8WordIterator::collect_word_pieces(*book->getTextBook());
  {
    std::ifstream in(from, std::ios::binary);
    std::ofstream out(to, std::ios::binary | std::ios::trunc);
    out << in.rdbuf();
    if (!in || !out) return SDK_CANNOT_OPEN_BOOK;
  }
  EOpenError error = OPEN_OK;
  std::unique_ptr<PalmDatabase> db =
      PalmDatabase::access_database(to, OPEN_READ_WRITE | OPEN_EXISTING, 0, 0, &error);
  if (!db) return SDK_CANNOT_OPEN_BOOK;
  WordBreakMapWriter writer(*db);
  result = writer.initialize();
  for (size_t w = 0; result == 0 && w < words.size(); ++w) {
    const ZQ8WordIterator::WordPieces& pieces = words[w];
    const uint32_t base = pieces.front().first;
    std::vector<WordBreakMapWriter::PositionEntry> entries;
    for (size_t i = 0; i < pieces.size(); ++i) {
      entries.push_back({pieces[i].first - base, false, true});
      entries.push_back({pieces[i].first + pieces[i].second - base, true, i + 1 == pieces.size()});
    }
    result = writer.push_to_map(base, entries);
  }
  if (result == 0) result = writer.write_final_map_records();
  records = writer.get_record_added_count();
  if (result == 0 && !db->save()) result = SDK_CANNOT_OPEN_BOOK;
  return result;
}

}  // namespace

int bookdump_sdkwords(int argc, char** argv) {
  const char* use =
      "sdkwords [-log LEVEL] [-map|-lex|-icu] [-same] [-range A B|-exact A B] FILE [POSITION]";
  if (!take_log_option(argc, argv)) return usage(use);
  int mode = 0;
  bool same = false;
  char cut = 0;
  uint32_t a = 0, b = 0;
  while (argc > 0 && argv[0][0] == '-') {
    const std::string option = argv[0];
    if (option == "-map" || option == "-lex" || option == "-icu") {
      mode = option[1];
    } else if (option == "-same") {
      same = true;
    } else if ((option == "-range" || option == "-exact") && argc >= 3 && number(argv[1], a) &&
               number(argv[2], b)) {
      cut = option[1];
      argc -= 2;
      argv += 2;
    } else {
      return usage(use);
    }
    --argc;
    ++argv;
  }
  uint32_t position = cut ? a : 0;
  if (argc < 1 || argc > 2 || (argc == 2 && !number(argv[1], position))) return usage(use);
  if (mode == 'i' && (cut || same)) return usage(use);
  ManagedPtr<TavoFile> book;
  if (!open_book(argv[0], book)) return 0;
  int result = book->initializeContentLookup();
  if (result == SDK_OK && mode == 'i') {
    ManagedPtr<IWordIterator> words;
    result = book->getWordIteratorByType(words, position, WORD_ITERATOR_ICU);
    ManagedPtr<IWord> w;
    if (result == SDK_OK)
      while (words->next(w) == SDK_OK) put_word(*w);
  } else if (result == SDK_OK) {
    ZQ8WordIterator::WordIteratorPDB* source = make_source(*book, mode, same);
    ManagedPtr<IWordIterator> words;
    result = source ? Tavo8WordIterator::getInstance(words, ManagedPtr<IBookStorage>(book), source,
                                                     position, same || cut)
                    : SDK_NOT_SUPPORTED;
    auto* iterator = static_cast<Tavo8WordIterator*>(words.get());
    if (result == SDK_OK && cut == 'e') {
      ManagedPtr<IParsedContent> content;
      result = iterator->extractExactContent(content, a, b);
      const char* text = result == SDK_OK ? content->getContent() : "";
      put_line("exact\t" + std::to_string(result) + "\t" + std::to_string(a) + "\t" +
               std::to_string(b) + "\t" + field(text, std::strlen(text)));
    } else if (result == SDK_OK) {
      ManagedPtr<IWord> w;
      while ((cut ? iterator->next(w, a, b) : iterator->next(w)) == SDK_OK) put_word(*w);
    }
  }
  std::printf("result\t%d\n", result);
  return 0;
}

int bookdump_sdkwordmap(int argc, char** argv) {
  const char* use = "sdkwordmap [-log LEVEL] [-write FILE OUT | FILE]";
  if (!take_log_option(argc, argv)) return usage(use);
  if (argc == 3 && std::strcmp(argv[0], "-write") == 0) {
    uint32_t records = 0;
    const int result = write_map(argv[1], argv[2], records);
    if (result >= 0) std::printf("write\t%d\t%u\n", result, records);
    return 0;
  }
  if (argc != 1) return usage(use);
  ManagedPtr<TavoFile> book;
  if (!open_book(argv[0], book)) return 0;
  const uint32_t h = map_record(*book);
  int result = h == kNone ? SDK_NOT_SUPPORTED : SDK_OK;
  if (result == SDK_OK) {
    WordBreakMapReader reader(*book->getRecordDatabase(), h);
    if (!reader.load_word_map_store()) {
      result = SDK_RECORD_MISSING;
    } else {
      std::printf("map\t%u\t%u\t%u\n", reader.getRecordCount(), reader.getFlags(),
                  reader.getMask());
      WordBreakMapReader::Word e;
      if (reader.go_to_map_position(0))
        while (reader.get_next_word_entry(e))
          std::printf("entry\t%u\t%u\t%d\t%d\n", e.startPosition, e.endPosition,
                      e.lastPiece ? 1 : 0, e.leadingSpace ? 1 : 0);
    }
  }
  std::printf("result\t%d\n", result);
  return 0;
}

// ---- version 7 -------------------------------------------------------------

namespace {

void put_v7_word(const char* kind, ZQ8WordIterator::Word& w) {
  std::string offsets;
  for (size_t i = 0; i < w.positionOffsets.size(); ++i) {
    if (i) offsets += ",";
    offsets += std::to_string(w.positionOffsets[i]) + ":" + std::to_string(w.textOffsets[i]);
  }
  put_line(std::string(kind) + "\t" + std::to_string(w.startPosition) + "\t" +
           std::to_string(w.endPosition) + "\t" + offsets + "\t" +
           field(w.text.data(), w.text.size()));
}

}  // namespace

int bookdump_sdkv7words(int argc, char** argv) {
  if (argc != 1) return usage("sdkv7words FILE");
  EOpenError error = OPEN_OK;
  std::unique_ptr<PalmDatabase> db =
      PalmDatabase::access_database(argv[0], OPEN_READ | OPEN_EXISTING, 0, 0, &error);
  EBookPDB book;
  if (!db || book.open(db.release(), true, 1252) != OPEN_OK) {
    std::printf("result\t%d\n", SDK_CANNOT_OPEN_BOOK);
    return 0;
  }
  {
    Version7WordIterator words(book);
    for (words.GoTo(0); words.IsValid(); words.Next()) put_v7_word("word", words.GetItem());
    words.GoTo(static_cast<uint32_t>(std::max(book.size(), 0)));
    for (words.Previous(); words.IsValid(); words.Previous()) put_v7_word("back", words.GetItem());
  }
  book.close();
  std::printf("result\t%d\n", SDK_OK);
  return 0;
}
