// bookdump v7search against the independent tests/oracles/v7search.py: on
// markup fixtures and the sample book's chapters the matches, forwards and
// backwards, whole words or not, ignoring case or not, are the same; on
// plain text they also agree with grep -ob -F.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "TavoFormat/StringChecker.h"
#include "Unicode/QLVUnicode.h"
#include "support/RunCommand.h"
#include "support/TestPaths.h"
#include "support/TestScale.h"

namespace {

namespace fs = std::filesystem;

// Runs the bookdump program as a child process and compares its printed matches with those of a
// Python script and of grep. The fixture first writes a table of character classes into a
// temporary directory, and the script reads it on each run. Queries go to the script in one batch
// per file or pattern, and its answers are read back in the same order, while bookdump is started
// once per query. Further tests compare backward with forward search over generated books and
// check the exit codes.
const std::string kBookdump = std::string(TOOLS_BIN_DIR) + "/bookdump/bookdump";
const fs::path kTests = fs::path(TEST_DATA_DIR).parent_path();
const fs::path kSamples = kTests.parent_path() / "samples" / "lantern-keeper";

using testsupport::quoted;
using testsupport::run_command;

// Holds one temporary directory shared by all tests of the suite, so its files must not clash
// between tests.
class V7SearchTool : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // mkdtemp replaces the X characters in place, so the pattern must be a writable array and not
    // a pointer to a literal.
    char pattern[] = "/tmp/v7searchXXXXXX";
    const char* made = mkdtemp(pattern);
    ASSERT_NE(made, nullptr);
    dir_ = made;
    // The character classes the oracle needs: separators, lower case,
    // ideographic characters.
    std::ofstream classes(dir_ + "/classes.txt");
    // The classes come from the same library that is under test, so the comparisons cover the
    // matching and not these tables.
    for (uint32_t c = 1; c < 0x10000; ++c) {
      const bool separator = StringChecker::is_separator(c);
      const uint32_t lower = QLVUnicode::lower_case(c);
      const bool ideographic = QLVUnicode::is_ideographic(c) || c == 0x200C;
      // Only characters that differ from the default (no separator, own lower case, not
      // ideographic) get a line. One with code 65 and lower case 97 alone would read 65 0 97 0.
      if (separator || lower != c || ideographic)
        classes << c << ' ' << separator << ' ' << lower << ' ' << ideographic << '\n';
    }
  }
  static void TearDownTestSuite() {
    std::error_code ignored;
    // The error_code overload does not throw when a removal fails, so cleaning up cannot fail the
    // run.
    fs::remove_all(dir_, ignored);
  }
  static std::string dir_;
};

std::string V7SearchTool::dir_;

TEST_F(V7SearchTool, AgreesWithTheOracleOnMarkup) {
  std::vector<std::string> files = {(kTests / "data" / "v7search" / "words.html").string(),
                                    (kTests / "data" / "v7markup" / "entities.html").string(),
                                    (kTests / "data" / "v7markup" / "structure.html").string()};
  for (const char* chapter : {"chapter1", "chapter2"}) {
    const std::string copy = dir_ + "/" + chapter + ".html";
    fs::copy_file(kSamples / (std::string(chapter) + ".xhtml"), copy,
                  fs::copy_options::overwrite_existing);
    files.push_back(copy);
  }
  // The literal with the accented letter is split because a hex escape takes in every hex digit
  // that follows; the c of cole would become part of it.
  const std::vector<std::string> patterns = {"the",
                                             "The",
                                             "ab",
                                             "ta",
                                             "\xc3\xa9"
                                             "cole",
                                             "caf",
                                             "and",
                                             "in",
                                             "e",
                                             "light",
                                             "ther"};
  const std::string oracle =
      quoted(PYTHON3_EXECUTABLE) + " " + quoted(std::string(ORACLES_DIR) + "/v7search.py");
  // Seven flag sets with eleven patterns make 77 queries per file. Neither 7 nor 11 is divisible
  // by the stride 3, which keeps the sampling even. With six flag sets, the same two would run for
  // every pattern and the other four never.
  const std::vector<std::string> flag_sets = {
      "", "-word", "-nocase", "-word -nocase", "-back", "-back -word", "-back -nocase"};
  // Under a sanitizer every third query runs: each pattern and each flag
  // set still meets every file.
  const uint32_t stride = test_scale::kSanitized ? 3 : 1;
  uint32_t query = 0;
  int compared = 0;
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    // The oracle answers every query of a file in one run.
    std::string queries;
    // One query per line, flags and pattern separated by a tab. The loops must nest as they do
    // below, since answers are matched to queries by order alone.
    for (const std::string& p : patterns)
      for (const std::string& flags : flag_sets) queries += flags + "\t" + p + "\n";
    const testsupport::CommandRun theirs = testsupport::run_with_input(
        oracle + " --batch " + quoted(dir_ + "/classes.txt") + " " + quoted(file), queries);
    ASSERT_EQ(theirs.status, 0);
    std::istringstream answers(theirs.out);
    for (const std::string& p : patterns) {
      for (const std::string& flags : flag_sets) {
        std::string expected;
        // An answer ends at a line of two dashes, so a query without matches yields an empty
        // string. It has to be read before the stride check: skipping first would leave it in the
        // stream for the next query.
        for (std::string line; std::getline(answers, line) && line != "--";)
          expected += line + "\n";
        if (query++ % stride != 0) continue;
        // The flags are not quoted, so that the shell splits a set such as -word -nocase into two
        // arguments.
        const testsupport::CommandRun ours = run_command(quoted(kBookdump) + " v7search " + flags +
                                                         " " + quoted(file) + " " + quoted(p));
        ASSERT_EQ(ours.status, 0);
        EXPECT_EQ(ours.out, expected) << "'" << p << "' " << flags;
        ++compared;
      }
    }
  }
  // Five files give 385 comparisons, or 129 with stride 3. The bound catches a run in which the
  // loops compared next to nothing.
  EXPECT_GT(compared, test_scale::kSanitized ? 100 / 3 : 100);
}

TEST_F(V7SearchTool, PlainTextAgreesWithGrepAndTheOracle) {
  const std::string file = (kTests / "data" / "v7search" / "plain.txt").string();
  const std::string oracle =
      quoted(PYTHON3_EXECUTABLE) + " " + quoted(std::string(ORACLES_DIR) + "/v7search.py");
  for (const std::string p : {"the", "THE", "e",
                              "\xc3\xa9"
                              "cole",
                              "the-the", "end"}) {
    SCOPED_TRACE(p);
    // grep -ob -F: byte offsets of every match.
    const testsupport::CommandRun grep =
        run_command("grep -ob -F " + quoted(p) + " " + quoted(file) + " | cut -d: -f1");
    std::istringstream offsets(grep.out);
    std::string expected;
    // bookdump prints start and end, so the end is rebuilt from the pattern's length in bytes: the
    // at offset 10 becomes 10 13.
    for (std::string line; std::getline(offsets, line);)
      expected += line + " " + std::to_string(std::stoul(line) + p.size()) + "\n";
    const testsupport::CommandRun ours =
        run_command(quoted(kBookdump) + " v7search " + quoted(file) + " " + quoted(p));
    EXPECT_EQ(ours.out, expected);
    // The empty flag set is missing because grep has already covered the plain forward search.
    const std::vector<std::string> flag_sets = {"-word", "-nocase", "-word -nocase", "-back",
                                                "-back -word"};
    std::string queries;
    for (const std::string& flags : flag_sets) queries += flags + "\t" + p + "\n";
    const testsupport::CommandRun theirs = testsupport::run_with_input(
        oracle + " --batch " + quoted(dir_ + "/classes.txt") + " " + quoted(file), queries);
    std::istringstream answers(theirs.out);
    for (const std::string& flags : flag_sets) {
      std::string answer;
      for (std::string line; std::getline(answers, line) && line != "--";) answer += line + "\n";
      const testsupport::CommandRun mine = run_command(quoted(kBookdump) + " v7search " + flags +
                                                       " " + quoted(file) + " " + quoted(p));
      EXPECT_EQ(mine.out, answer) << flags;
    }
  }
}

// Books of text records: backwards gives the forward matches' starts in
// reverse order.
TEST_F(V7SearchTool, BackwardsMatchesForwardsOverBookRecords) {
  const std::string books = dir_ + "/books";
  const std::string command = quoted(PYTHON3_EXECUTABLE) + " " +
                              quoted(std::string(ORACLES_DIR) + "/book_writer_text.py") +
                              " --suite " + quoted(books);
  ASSERT_EQ(std::system(command.c_str()), 0);
  // Under a sanitizer one pattern of the three runs on each book, in turn.
  const uint32_t stride = test_scale::kSanitized ? 3 : 1;
  uint32_t book = 0;
  int checked = 0;
  for (const auto& entry : fs::directory_iterator(books)) {
    // Other files written by the suite are skipped, so only books with utf8 in their names are
    // searched.
    if (entry.path().extension() != ".pdb" ||
        entry.path().filename().string().find("utf8") == std::string::npos)
      continue;
    const std::string file = entry.path().string();
    // Starts one further for each book, so that with stride 3 exactly one pattern runs: book 0
    // takes text, book 1 the third pattern, book 2 caf. Directory order is unspecified, so which
    // file gets which pattern may vary.
    uint32_t pattern = book++;
    for (const char* p : {"text", "caf",
                          "\xc3\xbc"
                          "ber"}) {
      if (pattern++ % stride != 0) continue;
      for (const char* word : {"", "-word "}) {
        SCOPED_TRACE(file + " " + p + " " + word);
        const std::string base = quoted(kBookdump) + " v7search " + word;
        const testsupport::CommandRun forward = run_command(base + quoted(file) + " " + quoted(p));
        const testsupport::CommandRun backward =
            run_command(base + "-back " + quoted(file) + " " + quoted(p));
        ASSERT_EQ(forward.status, 0);
        std::vector<std::string> starts;
        std::istringstream lines(forward.out);
        // Forward lines hold start and end, backward lines only the start. Inserting at the front
        // reverses the order: 10 14 and 30 34 become 30, then 10.
        for (std::string line; std::getline(lines, line);)
          starts.insert(starts.begin(), line.substr(0, line.find(' ')));
        std::string expected;
        for (const std::string& s : starts) expected += s + "\n";
        EXPECT_EQ(backward.out, expected);
        // Two empty results also agree, so only searches with matches count towards the minimum
        // below.
        if (!starts.empty()) ++checked;
      }
    }
  }
  EXPECT_GT(checked, test_scale::kSanitized ? 12 / 3 : 12);
}

TEST_F(V7SearchTool, UsageAndUnreadableFiles) {
  // Status 2 stands for wrong usage: no arguments, no pattern, an unknown flag, an empty pattern,
  // too many arguments.
  for (const char* arguments : {"", "x.html", "-bogus x.html the", "x.html ''", "a b c"}) {
    EXPECT_EQ(run_command(quoted(kBookdump) + " v7search " + arguments + " 2>/dev/null").status, 2)
        << arguments;
  }
  // The command line is well formed here and only the file is missing, which gives status 1
  // instead of 2.
  EXPECT_EQ(run_command(quoted(kBookdump) + " v7search " + quoted(dir_ + "/none.html") +
                        " the 2>/dev/null")
                .status,
            1);
}

}  // namespace
