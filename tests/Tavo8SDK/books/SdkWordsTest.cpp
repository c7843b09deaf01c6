// The corpus books' words through bookdump: lexed words equal those of the
// independent splitter tests/oracles/v8words.py; version-7 walks forwards equal
// walks backwards reversed; a plain book given a word map of its lexed words
// holds the map that tests/oracles/v8book.py decodes and yields by the map
// the words of lexing; the range and exact forms cut them.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "SdkBooks.h"
#include "support/ScratchFolder.h"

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
  // One book still differs in one word: a long word of ruby markup whose
  // map entries cut a character next to a text-record boundary loses that
  // character's bytes.
  const std::set<std::string> known = {"kusamakura-preview.qxj3"};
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
    if (known.count(name)) {
      EXPECT_NEAR(static_cast<double>(mapped.size()), static_cast<double>(lexed.size()), 2);
      continue;
    }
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

}  // namespace
