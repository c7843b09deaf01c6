// bookview vistrel-elements over pages of the converted corpus books (the
// sdk_books fixture) laid out at 600 x 800, one column, no margins, font
// size 16, fonts pinned by tests/data/webengine/fonts.conf: every text
// element (type 0) lies within the page, and its source bytes spell its
// text (tests/oracles/element_bytes.py, one run over every page, against
// each page's skeleton assembled whole by bookdump srvassemble and placed
// at the skeleton's start).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "support/RunCommand.h"
#include "support/ScratchFolder.h"
#include "support/TestPaths.h"

namespace vistrel_elements_oracle_test {
namespace {

using testsupport::quoted;
using testsupport::run_command;
using testsupport::split_fields;
using testsupport::split_lines;

constexpr int kWidth = 600, kHeight = 800;

std::string env() {
  return "FONTCONFIG_FILE=" + quoted(std::string(TEST_DATA_DIR) + "/webengine/fonts.conf") + " ";
}

std::string tool(const char* name) {
  return env() + quoted(std::string(TOOLS_BIN_DIR) + "/" + name + "/" + name);
}

struct Skeleton {
  long long start = 0;        // its first byte location
  std::string firstFragment;  // the position of its first fragment
};

// The book's skeletons by start, from bookdump sdkskel.
std::vector<Skeleton> skeletonsOf(const std::string& book) {
  const testsupport::CommandRun listed = run_command(tool("bookdump") + " sdkskel " + quoted(book));
  std::map<std::string, Skeleton> byId;
  for (const std::string& line : split_lines(listed.out)) {
    const std::vector<std::string> f = split_fields(line);
    if (f.size() > 2 && f[0] == "skel") byId[f[1]].start = std::atoll(f[2].c_str());
    if (f.size() > 3 && f[0] == "frag" && byId[f[3]].firstFragment.empty())
      byId[f[3]].firstFragment = f[2];
  }
  std::vector<Skeleton> out;
  for (const auto& entry : byId) out.push_back(entry.second);
  std::sort(out.begin(), out.end(),
            [](const Skeleton& a, const Skeleton& b) { return a.start < b.start; });
  return out;
}

struct Book {
  const char* name;
  bool vertical;
  std::vector<int> pages;
  int columns = 1;
};

TEST(VistrelElementsOracle, TextElementsLieOnThePageAndSpellTheirBytes) {
  const char* books = std::getenv("SDK_BOOKS_DIR");
  ASSERT_TRUE(books && *books) << "SDK_BOOKS_DIR names the converted books";
  const Book corpus[] = {
      {"childrens-literature", false, {1, 4}},
      {"wasteland", false, {2, 3}},
      {"kusamakura-preview", true, {5, 6}},
      {"regime-anticancer-arabic", false, {3, 4}},
      // Two columns of 290 px and a 20 px gap fill the same 600 px.
      {"wasteland", false, {2}, 2},
  };
  const std::string settings =
      " width=600 height=800 horizontalMargin=0 verticalMargin=0 fontSize=16 "
      "spaceBetweenColumns=20 columnCount=";
  testsupport::ScratchFolder scratch("vistrel-elements-oracle");
  std::string oracleArgs;
  for (const Book& b : corpus) {
    const std::string book = std::string(books) + "/" + b.name + ".qxj3";
    SCOPED_TRACE(book);
    const std::vector<Skeleton> skeletons = skeletonsOf(book);
    ASSERT_FALSE(skeletons.empty());
    for (int page : b.pages) {
      SCOPED_TRACE("page " + std::to_string(page));
      const std::string listing = scratch.file(std::string(b.name) + "-" + std::to_string(page) +
                                               "-" + std::to_string(b.columns));
      const testsupport::CommandRun run =
          run_command(tool("bookview") + " vistrel-elements " + quoted(book) + settings +
                      std::to_string(b.columns) + " -page " + std::to_string(page) + " > " +
                      quoted(listing + ".el"));
      ASSERT_EQ(run.status, 0);
      std::ifstream in(listing + ".el");
      int texts = 0, minX = 1 << 30, maxRight = 0, secondColumn = 0;
      long long first = -1;
      for (std::string line; std::getline(in, line);) {
        const std::vector<std::string> f = split_fields(line);
        ASSERT_GE(f.size(), 13u) << line;
        ASSERT_EQ(f[0], "element") << line;
        if (f[1] != "0") continue;
        const int x = std::atoi(f[2].c_str()), y = std::atoi(f[3].c_str());
        const int w = std::atoi(f[4].c_str()), h = std::atoi(f[5].c_str());
        EXPECT_GE(x, 0) << line;
        EXPECT_GE(y, 0) << line;
        EXPECT_GT(w, 0) << line;
        EXPECT_GT(h, 0) << line;
        EXPECT_LE(y + h, kHeight) << line;
        // Vertical pages stand side by side along x: a page spans at most
        // its width.
        if (!b.vertical) {
          EXPECT_LE(x + w, kWidth) << line;
        }
        secondColumn += x >= 310;
        minX = std::min(minX, x);
        maxRight = std::max(maxRight, x + w);
        if (first < 0) first = std::atoll(f[8].c_str());
        ++texts;
      }
      EXPECT_GT(texts, 10);
      if (b.columns == 2) {
        EXPECT_GT(secondColumn, 10);
      }
      EXPECT_LE(maxRight - minX, kWidth);
      // The skeleton the page's text comes from, assembled whole and placed
      // at its start so that offsets in the file are byte locations.
      const Skeleton* holder = nullptr;
      for (const Skeleton& s : skeletons)
        if (s.start <= first) holder = &s;
      ASSERT_NE(holder, nullptr);
      const testsupport::CommandRun assembled = run_command(
          tool("bookdump") + " srvassemble " + quoted(book) + " " + holder->firstFragment + " 0");
      ASSERT_EQ(assembled.status, 0);
      std::ofstream(listing + ".txt", std::ios::binary)
          << std::string(static_cast<size_t>(holder->start), ' ') << assembled.out;
      oracleArgs += " " + quoted(listing + ".txt") + " " + quoted(listing + ".el");
    }
  }
  const testsupport::CommandRun checked =
      run_command(quoted(PYTHON3_EXECUTABLE) + " " +
                  quoted(std::string(ORACLES_DIR) + "/element_bytes.py") + oracleArgs);
  EXPECT_EQ(checked.status, 0) << checked.out;
  EXPECT_NE(checked.out.find("checked "), std::string::npos) << checked.out;
}

// The speech breakers of the document loaded for a page: in position
// order, each a paragraph, a heading or a list item, numbered within its
// ordered list.
TEST(VistrelElementsOracle, SpeechBreakersAreListedInOrder) {
  const char* books = std::getenv("SDK_BOOKS_DIR");
  ASSERT_TRUE(books && *books);
  const std::string book = std::string(books) + "/childrens-literature.qxj3";
  const testsupport::CommandRun run =
      run_command(tool("bookview") + " vistrel-speech " + quoted(book) + " width=600 height=800");
  ASSERT_EQ(run.status, 0);
  long long lastStart = -1;
  int numbered = 0;
  bool third = false;
  for (const std::string& line : split_lines(run.out)) {
    const std::vector<std::string> f = split_fields(line);
    ASSERT_EQ(f.size(), 4u) << line;
    EXPECT_EQ(f[0], "speech");
    const long long start = std::atoll(f[1].c_str()), end = std::atoll(f[2].c_str());
    EXPECT_LE(start, end) << line;
    EXPECT_GE(start, lastStart) << line;
    lastStart = start;
    const std::string& src = f[3];
    const bool tag = src == "p" || src == "li" ||
                     (src.size() == 2 && src[0] == 'h' && src[1] >= '1' && src[1] <= '6');
    const bool number = src.rfind("li=", 0) == 0 && src.size() > 3 &&
                        src.find_first_not_of("0123456789", 3) == std::string::npos;
    EXPECT_TRUE(tag || number) << line;
    numbered += number;
    third = third || src == "li=3";
  }
  EXPECT_GT(numbered, 0);
  EXPECT_TRUE(third);
}

TEST(VistrelElementsOracle, BadArgumentsAreRefused) {
  const char* books = std::getenv("SDK_BOOKS_DIR");
  ASSERT_TRUE(books && *books);
  const std::string book = quoted(std::string(books) + "/wasteland.qxj3");
  struct Case {
    std::string args;
    int status;
  } cases[] = {
      {"", 2},
      {book + " -page 0", 2},
      {book + " width=0", 2},
      {quoted(std::string(books) + "/no-such-book.qxj3"), 1},
      {book + " -page 100000", 1},
  };
  for (const Case& c : cases) {
    const testsupport::CommandRun run =
        run_command(tool("bookview") + " vistrel-elements " + c.args + " 2>&1");
    EXPECT_EQ(run.status, c.status) << c.args << ": " << run.out;
    EXPECT_NE(run.out.find("bookview vistrel-elements: "), std::string::npos) << run.out;
  }
}

}  // namespace
}  // namespace vistrel_elements_oracle_test
