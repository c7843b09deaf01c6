// bookdump xmltext against xmllint --xpath 'string(/)': the text content of
// the markup fixtures and of the content documents of the sample books
// must come out byte for byte the same.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/BookCorpus.h"
#include "support/RunCommand.h"
#include "support/TestPaths.h"

namespace {

const std::string kBookdump = std::string(TOOLS_BIN_DIR) + "/bookdump/bookdump";
const std::string kFixtures = std::string(TEST_DATA_DIR) + "/xml";

using RunResult = testsupport::CommandRun;
using testsupport::quoted;
using testsupport::tool_available;

RunResult run(const std::string& command) {
  return testsupport::run_command(command);
}

// Compares both tools on one file. A file whose text this build cannot
// convert to UTF-8 is noted and left out (its code page has no converter in
// this variant of the framework).
void compare_with_xmllint(const std::string& path, int& compared,
                          std::vector<std::string>& left_out) {
  const RunResult reference = run("xmllint --xpath 'string(/)' " + quoted(path) + " 2>/dev/null");
  ASSERT_EQ(reference.status, 0) << path;
  const RunResult ours = run(quoted(kBookdump) + " xmltext " + quoted(path) + " 2>/dev/null");
  if (ours.status == 1) {
    const RunResult message =
        run(quoted(kBookdump) + " xmltext " + quoted(path) + " 2>&1 >/dev/null");
    if (message.out.find("cannot convert") != std::string::npos) {
      left_out.push_back(path);
      return;
    }
  }
  EXPECT_EQ(ours.status, 0) << path;
  EXPECT_EQ(ours.out, reference.out) << path;
  ++compared;
}

void report_left_out(const std::vector<std::string>& left_out) {
  for (const std::string& path : left_out)
    std::printf("note: %s left out: its code page cannot be converted by this build\n",
                path.c_str());
}

TEST(XmlTextTool, MatchesXmllintOnFixtures) {
  if (!tool_available("xmllint")) GTEST_SKIP() << "xmllint is not installed";
  int compared = 0;
  std::vector<std::string> left_out;
  for (const auto& entry : std::filesystem::directory_iterator(kFixtures)) {
    if (entry.path().extension() != ".xhtml") continue;
    compare_with_xmllint(entry.path().string(), compared, left_out);
  }
  report_left_out(left_out);
  EXPECT_GE(compared, 3);  // basic, crlf and utf16 at least
}

TEST(XmlTextTool, MatchesXmllintOnSampleBooks) {
  if (!tool_available("xmllint")) GTEST_SKIP() << "xmllint is not installed";
  const std::string corpus = testsupport::book_corpus_dir();
  char dir_template[] = "/tmp/xmltextbooksXXXXXX";
  const char* dir = mkdtemp(dir_template);
  ASSERT_NE(dir, nullptr);
  std::vector<std::string> documents;
  std::string why;
  if (!testsupport::unpack_book_documents(corpus, dir, documents, why)) {
    std::filesystem::remove_all(dir);
    FAIL() << why;
  }
  int compared = 0;
  std::vector<std::string> left_out;
  for (const std::string& path : documents) compare_with_xmllint(path, compared, left_out);
  report_left_out(left_out);
  EXPECT_EQ(compared, static_cast<int>(documents.size()));
  std::filesystem::remove_all(dir);
}

TEST(XmlTextTool, UsageAndUnreadableFiles) {
  EXPECT_EQ(run(quoted(kBookdump) + " xmltext 2>/dev/null").status, 2);
  EXPECT_EQ(run(quoted(kBookdump) + " xmltext a b 2>/dev/null").status, 2);
  const RunResult missing = run(quoted(kBookdump) + " xmltext /nonexistent/x.xhtml 2>/dev/null");
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.out, "");
}

}  // namespace
