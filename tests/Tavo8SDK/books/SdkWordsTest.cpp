// The corpus books' words through bookdump: lexed words equal those of the
// independent splitter tests/oracles/v8words.py; version-7 walks forwards equal
// walks backwards reversed; a plain book given a word map of its lexed words
// holds the map that tests/oracles/v8book.py decodes and yields by the map
// the words of lexing; the range and exact forms cut them.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Foundation/Memory.h"
#include "SdkBooks.h"
#include "support/ScratchFolder.h"
#include "tavo8sdk/ErrorCodes.h"
#include "tavo8sdk/Tavo8WordIterator.h"
#include "tavo8sdk/TavoFile.h"

namespace {

using testsupport::quoted;
using testsupport::split_lines;

// Lines that begin with the kind, without it and with the fields kept.
std::vector<std::string> lines_of(const std::string& text, const std::string& kind,
                                  bool dropLeading = false) {
  std::vector<std::string> out;
  for (const std::string& line : split_lines(text)) {
    if (line.rfind(kind + "\t", 0) != 0) continue;
    std::string rest = line.substr(kind.size() + 1);
    if (dropLeading) {
      // POSITION END LEADING TEXT: the leading-space flag differs by source.
      const size_t a = rest.find('\t');
      const size_t b = rest.find('\t', a + 1);
      const size_t c = rest.find('\t', b + 1);
      if (c != std::string::npos) rest = rest.substr(0, b) + rest.substr(c);
    }
    out.push_back(rest);
  }
  return out;
}

TEST(SdkWords, Version7WalksBackwardsAsForwards) {
  const std::vector<std::string> books = sdkbooks::books(".tavo");
  ASSERT_FALSE(books.empty());
  for (const std::string& book : books) {
    SCOPED_TRACE(book);
    const std::string out = sdkbooks::bookdump("sdkv7words " + quoted(book));
    std::vector<std::string> back = lines_of(out, "back");
    std::reverse(back.begin(), back.end());
    EXPECT_EQ(lines_of(out, "word"), back);
    EXPECT_NE(out.find("result\t0"), std::string::npos);
  }
}

TEST(SdkWords, LexedWordsEqualTheOracle) {
  std::vector<std::string> books = sdkbooks::books(".qxj3");
  const std::vector<std::string> combined = sdkbooks::books(".tavo");
  books.insert(books.end(), combined.begin(), combined.end());
  ASSERT_FALSE(books.empty());
  const std::string oracle = std::string(ORACLES_DIR) + "/v8words.py";
  for (const std::string& book : books) {
    SCOPED_TRACE(book);
    const std::string want = testsupport::run_command(quoted(PYTHON3_EXECUTABLE) + " " +
                                                      quoted(oracle) + " " + quoted(book))
                                 .out;
    EXPECT_EQ(sdkbooks::bookdump("sdkwords -lex " + quoted(book)), want);
  }
}

TEST(SdkWords, MapOfLexedWordsGivesTheLexedWords) {
  testsupport::ScratchFolder scratch("sdkwords");
  const std::vector<std::string> books = sdkbooks::books(".qxj3");
  ASSERT_FALSE(books.empty());
  for (const std::string& book : books) {
    SCOPED_TRACE(book);
    const std::string name = std::filesystem::path(book).filename().string();
    const std::string copy = scratch.file(name);
    const std::string wrote =
        sdkbooks::bookdump("sdkwordmap -write " + quoted(book) + " " + quoted(copy));
    const std::vector<std::string> lexed =
        lines_of(sdkbooks::bookdump("sdkwords -lex " + quoted(copy)), "word", true);
    if (lexed.empty()) {
      EXPECT_NE(wrote.find("write\t212"), std::string::npos);  // nothing to map
      continue;
    }
    ASSERT_NE(wrote.find("write\t0\t"), std::string::npos) << wrote;
    // The map's records as the independent reader decodes them.
    const std::string map = sdkbooks::bookdump("sdkwordmap " + quoted(copy));
    EXPECT_EQ(map, sdkbooks::oracle("wordmap " + quoted(copy)));
    EXPECT_GE(lines_of(map, "entry").size(), lexed.size());
    const std::vector<std::string> mapped =
        lines_of(sdkbooks::bookdump("sdkwords -map " + quoted(copy)), "word", true);
    EXPECT_EQ(mapped, lexed);
  }
}

TEST(SdkWords, RangesAndExactContent) {
  const std::vector<std::string> books = sdkbooks::books(".qxj3");
  for (const std::string& book : books) {
    if (book.find("trees") == std::string::npos) continue;
    const std::vector<std::string> all =
        lines_of(sdkbooks::bookdump("sdkwords -lex " + quoted(book)), "word");
    ASSERT_GT(all.size(), 20u);
    // From the middle of the tenth word to the middle of the twentieth.
    const auto field = [](const std::string& line, int i) {
      size_t at = 0;
      for (int k = 0; k < i; ++k) at = line.find('\t', at) + 1;
      return line.substr(at, line.find('\t', at) - at);
    };
    const uint32_t a = std::stoul(field(all[10], 0)) + 1;
    const uint32_t b = std::stoul(field(all[20], 0)) + 1;
    const std::vector<std::string> cut =
        lines_of(sdkbooks::bookdump("sdkwords -lex -range " + std::to_string(a) + " " +
                                    std::to_string(b) + " " + quoted(book)),
                 "word");
    ASSERT_EQ(cut.size(), 11u);
    EXPECT_EQ(field(cut.front(), 3), field(all[10], 3).substr(1));
    EXPECT_EQ(field(cut.back(), 3), field(all[20], 3).substr(0, 2));
    const std::string exact = sdkbooks::bookdump("sdkwords -lex -exact " + std::to_string(a) + " " +
                                                 std::to_string(b) + " " + quoted(book));
    EXPECT_NE(exact.find("exact\t0\t"), std::string::npos) << exact;
    const std::string reversed = sdkbooks::bookdump("sdkwords -lex -exact " + std::to_string(b) +
                                                    " " + std::to_string(a) + " " + quoted(book));
    EXPECT_NE(reversed.find("result\t66"), std::string::npos) << reversed;
  }
}

// Fields of a word line: POSITION END LEADING TEXT.
struct WordLine {
  uint32_t start = 0, end = 0;
  bool leading = false;
  std::string text;
};

std::vector<WordLine> word_lines(const std::string& out) {
  std::vector<WordLine> words;
  for (const std::string& line : lines_of(out, "word")) {
    const size_t a = line.find('\t');
    const size_t b = line.find('\t', a + 1);
    const size_t c = line.find('\t', b + 1);
    if (c == std::string::npos) continue;
    words.push_back({static_cast<uint32_t>(std::stoul(line.substr(0, a))),
                     static_cast<uint32_t>(std::stoul(line.substr(a + 1, b - a - 1))),
                     line[b + 1] == '1', line.substr(c + 1)});
  }
  return words;
}

TEST(SdkWords, IcuWordsRebuildTheLexedRecords) {
  struct Case {
    const char* name;
    bool moreWords;  // text without spaces splits into more words
  } cases[] = {{"kusamakura-preview", true}, {"regime-anticancer-arabic", false}};
  for (const Case& c : cases) {
    const std::string book = sdkbooks::books_dir() + "/" + c.name + ".qxj3";
    SCOPED_TRACE(book);
    const std::string icuOut = sdkbooks::bookdump("sdkwords -icu " + quoted(book));
    EXPECT_NE(icuOut.find("result\t0"), std::string::npos) << icuOut.substr(0, 200);
    const std::vector<WordLine> records =
        word_lines(sdkbooks::bookdump("sdkwords -lex " + quoted(book)));
    const std::vector<WordLine> icu = word_lines(icuOut);
    ASSERT_FALSE(records.empty());
    size_t k = 0;
    for (const WordLine& record : records) {
      std::string joined;
      bool first = true;
      for (; k < icu.size() && icu[k].start <= record.end; ++k) {
        EXPECT_GE(icu[k].start, record.start) << icu[k].text;
        EXPECT_LE(icu[k].end, record.end) << icu[k].text;
        EXPECT_EQ(icu[k].leading, first && record.leading) << icu[k].text;
        EXPECT_EQ(icu[k].text.find("\xC2\xAD"), std::string::npos);
        joined += icu[k].text;
        first = false;
      }
      ASSERT_EQ(joined, record.text) << "record at " << record.start;
    }
    EXPECT_EQ(k, icu.size());
    if (c.moreWords) {
      EXPECT_GT(icu.size(), records.size() * 5 / 4);
    }
  }
}

// The kind of word iterator the storage makes for a book, with the text of
// its first word.
struct Made {
  int code = -1;
  int type = -1;
  std::string first;
};

Made made_by(Tavo8SDK::TavoFile& book, int kind) {
  using namespace Tavo8SDK;
  Made m;
  ManagedPtr<IWordIterator> words;
  if (kind < 0) {
    m.code = book.getWordIterator(words, 0, false);
  } else if (kind == 9) {
    ManagedPtr<Tavo8WordIterator> plain;
    m.code = book.getTavo8WordIterator(plain, 0, false);
    if (m.code == SDK_OK) words = plain.get();
  } else {
    m.code = book.getWordIteratorByType(words, 0, static_cast<WordIteratorType>(kind));
  }
  ManagedPtr<IWord> word;
  if (m.code == SDK_OK) {
    m.type = words->getWordIteratorType();
    if (words->next(word) == SDK_OK) m.first = word->get();
  }
  return m;
}

TEST(SdkWords, TheStorageChoosesTheWordIterator) {
  using namespace Tavo8SDK;
  testsupport::ScratchFolder scratch("sdkwordkinds");
  const std::string source = sdkbooks::books_dir() + "/kusamakura-preview.qxj3";
  const std::string english = scratch.file("english.qxj3");
  ASSERT_TRUE(sdkbooks::edit_book(source, english, "set32:v8:92:0"));
  // Without an EXTH block the book record, and with it the language, is
  // missing: the plain iterator falls back to the lexed records.
  const std::string bare = scratch.file("bare.qxj3");
  ASSERT_TRUE(sdkbooks::edit_book(source, bare, "clear32:v8:128:0x40"));
  const std::vector<WordLine> icu =
      word_lines(sdkbooks::bookdump("sdkwords -icu " + quoted(source)));
  const std::vector<WordLine> lexed =
      word_lines(sdkbooks::bookdump("sdkwords -lex " + quoted(source)));
  ASSERT_FALSE(icu.empty());
  ASSERT_FALSE(lexed.empty());
  struct Case {
    std::string path;
    int kind;  // -1 the plain iterator, 9 the lexing one with its own type
    int code, type;
    std::string first;
  } cases[] = {
      {source, -1, SDK_OK, 0, icu[0].text},
      {source, WORD_ITERATOR_ICU, SDK_OK, 0, icu[0].text},
      {source, WORD_ITERATOR_LEXING, SDK_OK, 1, lexed[0].text},
      {source, 9, SDK_OK, 1, lexed[0].text},
      {source, 5, SDK_NO_MEMORY, -1, ""},
      {english, -1, SDK_OK, 0, ""},  // language 0: an ICU iterator in English
      {bare, -1, SDK_OK, 1, lexed[0].text},
      {bare, WORD_ITERATOR_ICU, SDK_NO_EXTH_BLOCK, -1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path + " kind " + std::to_string(c.kind));
    ManagedPtr<TavoFile> book;
    FilenameString name(c.path.c_str(), String::ENC_UTF8);
    ASSERT_EQ(TavoFile::getInstance(book, name), SDK_OK);
    EXPECT_EQ(made_by(*book, c.kind).code, c.kind == 5 ? SDK_NO_MEMORY : SDK_NO_DATABASE);
    ASSERT_EQ(book->initializeContentLookup(), SDK_OK);
    const Made m = made_by(*book, c.kind);
    EXPECT_EQ(m.code, c.code);
    EXPECT_EQ(m.type, c.type);
    if (!c.first.empty()) {
      EXPECT_EQ(m.first, c.first);
    }
  }
}

// The texts of the first count words of a kind, as bookdump gives them.
std::vector<std::string> sdkwords_first(const std::string& path, const char* kind, size_t count) {
  std::vector<std::string> out;
  for (const WordLine& w :
       word_lines(sdkbooks::bookdump(std::string("sdkwords ") + kind + " " + quoted(path))))
    if (out.size() < count) out.push_back(w.text);
  return out;
}

// Opening a book and reading its first words through the plain word
// iterator while the Nth allocation fails, N = 0, 1, ..., until a run meets
// no injected failure: each step answers 0, 2 or a lower layer's code, the
// out-pointer stays empty on failure, and nothing leaks (the sanitizer
// build checks).
TEST(SdkWordsMemory, WordIteratorsFailCleanlyAtEveryAllocation) {
  using namespace Tavo8SDK;
  const std::string path = sdkbooks::books_dir() + "/kusamakura-preview.qxj3";
  std::vector<std::string> want, lexed;
  for (long n = 0;; ++n) {
    SCOPED_TRACE(n);
    const long before = f_injected_failures();
    int made = -1;
    bool emptyOnFailure = true;
    std::vector<std::string> got;
    {
      FilenameString name(path.c_str(), String::ENC_UTF8);
      AllocationFailureScope fail(n);
      ManagedPtr<TavoFile> book;
      if (TavoFile::getInstance(book, name) == SDK_OK &&
          book->initializeContentLookup() == SDK_OK) {
        ManagedPtr<IWordIterator> words;
        made = book->getWordIterator(words, 0, false);
        emptyOnFailure = made == SDK_OK || words.get() == nullptr;
        ManagedPtr<IWord> word;
        while (made == SDK_OK && got.size() < 40 && words->next(word) == SDK_OK)
          got.push_back(word->get());
      }
    }
    EXPECT_TRUE(emptyOnFailure);
    // The words read before a failure are the book's first words, by ICU or
    // (when the ICU iterator could not be made) by lexing: none is skipped
    // or left without its text.
    if (want.empty()) {
      want = sdkwords_first(path, "-icu", 40);
      lexed = sdkwords_first(path, "-lex", 40);
    }
    ASSERT_LE(got.size(), want.size());
    const auto prefix = [&](const std::vector<std::string>& of) {
      return std::equal(got.begin(), got.end(), of.begin());
    };
    EXPECT_TRUE(prefix(want) || prefix(lexed)) << testing::PrintToString(got);
    if (f_injected_failures() == before) {
      ASSERT_EQ(made, SDK_OK);
      EXPECT_EQ(got, want);
      EXPECT_GT(n, 10);
      return;
    }
    EXPECT_TRUE(made == -1 || made == SDK_OK || made == SDK_NO_MEMORY || made == SDK_RECORD_MISSING)
        << made;
    ASSERT_LT(n, 20000);
  }
}

}  // namespace
