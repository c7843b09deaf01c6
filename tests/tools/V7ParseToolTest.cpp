// bookdump v7parse: the book markup parser's entities do not depend on how
// the text is cut into buffers or on restarts from saved states (fixture
// markup, the sample book's chapters, and UTF-8 markup books written by the
// independent book writer), and on well-formed markup of known tags they
// agree with Python's html.parser (tests/oracles/v7markup.py).
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/RunCommand.h"
#include "support/TestPaths.h"
#include "support/TestScale.h"

namespace {

namespace fs = std::filesystem;

const std::string kBookdump = std::string(TOOLS_BIN_DIR) + "/bookdump/bookdump";
const fs::path kTests = fs::path(TEST_DATA_DIR).parent_path();
const fs::path kSamples = kTests.parent_path() / "samples" / "lantern-keeper";

using testsupport::quoted;
using testsupport::run_command;

std::string v7parse(const std::string& options, const std::string& file) {
  const testsupport::CommandRun run =
      run_command(quoted(kBookdump) + " v7parse " + options + " " + quoted(file) + " 2>/dev/null");
  EXPECT_EQ(run.status, 0) << options << " " << file;
  return run.out;
}

class V7ParseTool : public ::testing::Test {
 protected:
  // The markup fixtures, the sample chapters as .html files and the UTF-8
  // markup books of the independent writer.
  static void SetUpTestSuite() {
    char pattern[] = "/tmp/v7parseXXXXXX";
    const char* made = mkdtemp(pattern);
    ASSERT_NE(made, nullptr);
    dir_ = made;
    for (const auto& entry : fs::directory_iterator(kTests / "data" / "v7markup"))
      if (entry.path().extension() == ".html") markup_.push_back(entry.path().string());
    for (const char* chapter : {"chapter1", "chapter2", "chapter3"}) {
      const fs::path copy = fs::path(dir_) / (std::string(chapter) + ".html");
      fs::copy_file(kSamples / (std::string(chapter) + ".xhtml"), copy);
      markup_.push_back(copy.string());
    }
    const std::string writer = std::string(ORACLES_DIR) + "/book_writer_text.py";
    const std::string command =
        quoted(PYTHON3_EXECUTABLE) + " " + quoted(writer) + " --suite " + quoted(dir_ + "/books");
    ASSERT_EQ(std::system(command.c_str()), 0);
    // UTF-8 books: their text is cut into buffers by position (converted
    // text is not).
    for (const auto& entry : fs::directory_iterator(dir_ + "/books"))
      if (entry.path().extension() == ".pdb" &&
          entry.path().filename().string().find("utf8") != std::string::npos)
        books_.push_back(entry.path().string());
    ASSERT_GE(markup_.size(), 7u);
    ASSERT_GE(books_.size(), 8u);
  }
  static void TearDownTestSuite() {
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

  static std::string dir_;
  static std::vector<std::string> markup_;
  static std::vector<std::string> books_;
};

std::string V7ParseTool::dir_;
std::vector<std::string> V7ParseTool::markup_;
std::vector<std::string> V7ParseTool::books_;

// Every buffer size 1 to 64 on the markup files; on the (larger) books
// the sizes that make the most different cuts: 1, small primes, 64.
TEST_F(V7ParseTool, BufferSizesAndRestartsGiveTheSameEntities) {
  std::vector<uint32_t> all;
  for (uint32_t n = 1; n <= 64; n += test_scale::kSanitized ? 7 : 1) all.push_back(n);
  const std::vector<uint32_t> some = test_scale::kSanitized
                                         ? std::vector<uint32_t>{1, 64}
                                         : std::vector<uint32_t>{1, 2, 3, 7, 31, 64};
  for (const bool book : {false, true}) {
    for (const std::string& file : book ? books_ : markup_) {
      SCOPED_TRACE(file);
      const std::string whole = v7parse("", file);
      ASSERT_NE(whole.find("tag\t"), std::string::npos);
      EXPECT_EQ(v7parse("-restart", file), whole);
      for (uint32_t n : book ? some : all) {
        EXPECT_EQ(v7parse("-buffer " + std::to_string(n), file), whole) << n;
        // Restarts decode a text record each; the books restart at one size.
        if (!book || n == 64) {
          EXPECT_EQ(v7parse("-buffer " + std::to_string(n) + " -restart", file), whole) << n;
        }
      }
    }
  }
}

TEST_F(V7ParseTool, AgreesWithHtmlParserOnWellFormedMarkup) {
  const std::string oracle = std::string(ORACLES_DIR) + "/v7markup.py";
  const std::string python = quoted(PYTHON3_EXECUTABLE) + " " + quoted(oracle);
  for (const std::string& file : markup_) {
    SCOPED_TRACE(file);
    const testsupport::CommandRun reference = run_command(python + " " + quoted(file));
    ASSERT_EQ(reference.status, 0);
    const testsupport::CommandRun ours =
        run_command(quoted(kBookdump) + " v7parse " + quoted(file) + " | " + python + " --dump");
    ASSERT_EQ(ours.status, 0);
    EXPECT_EQ(ours.out, reference.out);
  }
}

TEST_F(V7ParseTool, PrintsEveryEntityKindWithEscapes) {
  const std::string file = dir_ + "/kinds.html";
  std::ofstream(file, std::ios::binary)
      << "<html><body zz=1><p align=\"left\" id=\"a\\b\tc\">x\\y &#10;\xe6\x97\xa5 "
         "<![CDATA[1\r2]]><br/></p>";
  EXPECT_EQ(v7parse("", file),
            "tag\t6\t1\tstart\n"
            "tag\t17\t2\tstart\n"
            "tag\t44\t31\tstart\n"
            "attr\t51\tleft\n"
            "attr\t92\ta\\\\b\\tc\n"
            "text\t47\tx\\\\y\n"
            "space\t48\n"
            "apart\t53\t \n"
            "apart\t56\t\xe6\x97\xa5\n"
            "space\t57\n"
            "cdata\t72\t1\\r2\n"
            "tag\t77\t32\tempty\n"
            "tag\t81\t31\tend\n");
}

TEST_F(V7ParseTool, UsageAndUnreadableFiles) {
  for (const char* arguments :
       {"", "-buffer", "-buffer 0 x.html", "-buffer x x.html", "-bogus x.html", "a.html b.html"}) {
    SCOPED_TRACE(arguments);
    EXPECT_EQ(run_command(quoted(kBookdump) + " v7parse " + arguments + " 2>/dev/null").status, 2);
  }
  EXPECT_EQ(
      run_command(quoted(kBookdump) + " v7parse " + quoted(dir_ + "/missing.html") + " 2>/dev/null")
          .status,
      1);
  EXPECT_EQ(
      run_command(quoted(kBookdump) + " v7parse " + quoted(dir_ + "/missing.pdb") + " 2>/dev/null")
          .status,
      1);
}

}  // namespace
