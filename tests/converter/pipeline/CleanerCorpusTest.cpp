// The cleaner over real documents: the content documents of the sample
// books and the cleaner's fuzz seeds. Every balanced output must be closed
// in order with one </html> (checked by an independent reader built on the
// standard library's HTML parser), and cleaning an output again must give
// the same bytes and no warning.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "CleanerTestSupport.h"
#include "converter/generator/EntryFunctions.h"
#include "support/BookCorpus.h"
#include "support/RunCommand.h"
#include "support/TestPaths.h"

namespace {

using cleaner_test::MessageLog;
using cleaner_test::u8;
using cleaner_test::utf8;

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

class CleanerCorpus : public ::testing::Test {
 protected:
  void SetUp() override {
    char dir[] = "/tmp/cleaner-corpus-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    work_ = dir;
  }
  void TearDown() override {
    std::error_code ignored;
    if (!work_.empty()) std::filesystem::remove_all(work_, ignored);
  }

  // Cleans input with tag repair, writes the output under the work folder
  // for the checker, and cleans the output once more.
  void clean_and_recheck(const std::string& name, const std::string& input) {
    SCOPED_TRACE(name);
    String text = u8(input);
    {
      MessageLog log;
      if (f_clean_html_text(text, 0, 0, 0) != 0) return;  // no body
    }
    const std::string once = utf8(text);
    const std::string path = work_ + "/out" + std::to_string(outputs_.size()) + ".html";
    std::ofstream(path, std::ios::binary) << once;
    outputs_.push_back(path);
    MessageLog log;
    String again = u8(once);
    ASSERT_EQ(f_clean_html_text(again, 0, 0, 0), 0);
    EXPECT_EQ(utf8(again), once);
    EXPECT_TRUE(log.lines.empty()) << log.lines.front();
  }

  void check_outputs() {
    ASSERT_FALSE(outputs_.empty());
    std::string command = std::string(PYTHON3_EXECUTABLE) + " " + ORACLES_DIR + "/html_balance.py";
    for (const std::string& path : outputs_) command += " " + path;
    const testsupport::CommandRun run = testsupport::run_command(command);
    EXPECT_EQ(run.status, 0) << run.out;
  }

  std::string work_;
  std::vector<std::string> outputs_;
};

TEST_F(CleanerCorpus, BookDocuments) {
  std::vector<std::string> documents;
  std::string why;
  std::filesystem::create_directories(work_ + "/books");
  ASSERT_TRUE(testsupport::unpack_book_documents(testsupport::book_corpus_dir(), work_ + "/books",
                                                 documents, why))
      << why;
  for (const std::string& path : documents) clean_and_recheck(path, read_file(path));
  EXPECT_GT(outputs_.size(), 20u);
  check_outputs();
}

TEST_F(CleanerCorpus, FuzzSeeds) {
  const std::string seeds = std::string(TEST_DATA_DIR) + "/../../fuzz/corpus/cleaner";
  ASSERT_TRUE(std::filesystem::is_directory(seeds)) << seeds;
  for (const auto& entry : std::filesystem::directory_iterator(seeds)) {
    const std::string data = read_file(entry.path().string());
    if (data.empty()) continue;
    // The seeds' first byte is the fuzz target's mode byte.
    clean_and_recheck(entry.path().string(), data.substr(1));
  }
  check_outputs();
}

}  // namespace
