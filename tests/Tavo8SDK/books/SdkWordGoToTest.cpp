// Jumps into the corpus books' words: the version-8 word iterator moved to
// every 97th book position, by lexing and (on plain books given a word map
// of their lexed words) by the map, stands on the word that the
// independent splitter tests/oracles/v8words.py finds there: the first
// word that starts at or after the position, or with the inside-word jump
// the first word that ends at or after it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "SdkBooks.h"
#include "support/ScratchFolder.h"
#include "tavo8sdk/ErrorCodes.h"
#include "tavo8sdk/Tavo8WordIterator.h"
#include "tavo8sdk/TavoFile.h"
#include "tavo8sdk/WordMapParser.h"

namespace {

using namespace Tavo8SDK;
using testsupport::quoted;

struct OracleWord {
  uint32_t start = 0, end = 0;
  std::string text;
};

std::string unescaped(const std::string& field) {
  std::string out;
  for (size_t i = 0; i < field.size(); ++i) {
    if (field[i] != '\\' || i + 1 == field.size()) {
      out += field[i];
      continue;
    }
    const char c = field[++i];
    out += c == 't' ? '\t' : c == 'n' ? '\n' : c;
  }
  return out;
}

// word POSITION END 1 TEXT lines of the oracle.
std::vector<OracleWord> oracle_words(const std::string& book) {
  const std::string oracle = std::string(ORACLES_DIR) + "/v8words.py";
  const std::string out = testsupport::run_command(quoted(PYTHON3_EXECUTABLE) + " " +
                                                   quoted(oracle) + " " + quoted(book))
                              .out;
  std::vector<OracleWord> words;
  for (const std::string& line : testsupport::split_lines(out)) {
    if (line.rfind("word\t", 0) != 0) continue;
    const size_t a = line.find('\t', 5);
    const size_t b = line.find('\t', a + 1);
    const size_t c = line.find('\t', b + 1);
    if (c == std::string::npos) continue;
    words.push_back({static_cast<uint32_t>(std::stoul(line.substr(5, a - 5))),
                     static_cast<uint32_t>(std::stoul(line.substr(a + 1, b - a - 1))),
                     unescaped(line.substr(c + 1))});
  }
  return words;
}

// A word source over the book: its map's parser with byMap (in same-word
// mode for jumps inside words, as the storage makes it), else lexing.
ZQ8WordIterator::WordIteratorPDB* word_source(TavoFile& book, bool byMap, bool same) {
  EBookPDB& text = *book.getTextBook();
  auto* source = new ZQ8WordIterator::WordIteratorPDB(text);
  source->setBlockCacheValues(100, 100);
  if (!byMap) {
    source->setWordParserInstance(new ZQ8WordIterator::WordParser(text));
    return source;
  }
  const uint32_t h = book.getWordMapRecord() - book.getRecordBase();
  auto* parser = new ZQ8WordIterator::WordMapParser(text, *book.getRecordDatabase(), h);
  EXPECT_TRUE(parser->LoadWordMapRecordStore());
  parser->SetReturnSameWordMode(same);
  source->setWordParserInstance(parser);
  return source;
}

Tavo8WordIterator* iterator(ManagedPtr<IWordIterator>& made, TavoFile& book, bool byMap,
                            bool same) {
  EXPECT_EQ(Tavo8WordIterator::getInstance(made, ManagedPtr<IBookStorage>(&book),
                                           word_source(book, byMap, same), 0, same),
            SDK_OK);
  return static_cast<Tavo8WordIterator*>(made.get());
}

std::string described(int code, const ManagedPtr<IWord>& w) {
  if (code != SDK_OK) return "code " + std::to_string(code);
  return std::to_string(w->getPosition()) + " " + std::to_string(w->getEndPosition()) + " " +
         w->get();
}

std::string described(const std::vector<OracleWord>& words, size_t k) {
  if (k == words.size()) return "code 42";
  return std::to_string(words[k].start) + " " + std::to_string(words[k].end) + " " + words[k].text;
}

// Jumps to every 97th position up to the last word, both ways, each on
// one iterator; the mismatches as "position: got / want".
std::vector<std::string> jumps_against(TavoFile& book, bool byMap,
                                       const std::vector<OracleWord>& words) {
  std::vector<std::string> wrong;
  ManagedPtr<IWordIterator> madeAfter, madeInside;
  Tavo8WordIterator* after = iterator(madeAfter, book, byMap, false);
  Tavo8WordIterator* inside = iterator(madeInside, book, byMap, true);
  if (!after || !inside) return {"no iterator"};
  size_t starting = 0, holding = 0;  // first word starting / ending at or after p
  for (uint32_t p = 0; p <= words.back().end; p += 97) {
    while (starting < words.size() && words[starting].start < p) ++starting;
    while (holding < words.size() && words[holding].end < p) ++holding;
    ManagedPtr<IWord> w;
    int code = after->gotoPosition(p);
    if (code == SDK_OK) code = after->next(w);
    std::string got = described(code, w), want = described(words, starting);
    if (got != want) wrong.push_back(std::to_string(p) + ": " + got + " / " + want);
    uint32_t offset = 0;
    code = inside->gotoPositionInsideWord(offset, p);
    if (code == SDK_OK) code = inside->next(w);
    got = described(code, w);
    want = described(words, holding);
    if (got != want) wrong.push_back(std::to_string(p) + " inside: " + got + " / " + want);
  }
  return wrong;
}

ManagedPtr<TavoFile> opened(const std::string& path) {
  ManagedPtr<TavoFile> book;
  FilenameString name(path.c_str(), String::ENC_UTF8);
  EXPECT_EQ(TavoFile::getInstance(book, name), SDK_OK);
  if (book.get()) {
    EXPECT_EQ(book->initializeContentLookup(), SDK_OK);
  }
  return book;
}

TEST(SdkWordGoTo, EveryNinetySeventhPositionLandsOnTheOraclesWord) {
  testsupport::ScratchFolder scratch("sdkwordgoto");
  std::vector<std::string> books = sdkbooks::books(".qxj3");
  const std::vector<std::string> combined = sdkbooks::books(".tavo");
  books.insert(books.end(), combined.begin(), combined.end());
  ASSERT_FALSE(books.empty());
  for (const std::string& path : books) {
    SCOPED_TRACE(path);
    const std::vector<OracleWord> words = oracle_words(path);
    if (words.empty()) continue;
    ManagedPtr<TavoFile> book = opened(path);
    ASSERT_TRUE(book.get());
    EXPECT_EQ(jumps_against(*book, false, words), std::vector<std::string>{});
    if (book->isCombined()) continue;
    // The same jumps through a word map of the lexed words.
    const std::string copy = scratch.file(std::filesystem::path(path).filename().string());
    ASSERT_NE(sdkbooks::bookdump("sdkwordmap -write " + quoted(path) + " " + quoted(copy))
                  .find("write\t0\t"),
              std::string::npos);
    ManagedPtr<TavoFile> mapped = opened(copy);
    ASSERT_TRUE(mapped.get());
    EXPECT_EQ(jumps_against(*mapped, true, words), std::vector<std::string>{});
  }
}

}  // namespace
