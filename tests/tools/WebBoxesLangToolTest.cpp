// bookview web-boxes -lang on the kusamakura preview's longest chapter,
// laid out vertically by its own style sheets with Japanese options: no
// column starts with a character the Japanese rules keep from a line start
// nor ends with one they keep from a line end (tests/oracles/
// language_rules.py --check-lines, reading the boxes and the DOM's text).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/BookCorpus.h"
#include "support/RunCommand.h"
#include "support/ScratchFolder.h"
#include "support/TestPaths.h"

namespace webboxeslang_test {
namespace {

using testsupport::quoted;
using testsupport::run_command;

std::string bookview() {
  return "FONTCONFIG_FILE=" + quoted(std::string(TEST_DATA_DIR) + "/webengine/fonts.conf") + " " +
         quoted(std::string(TOOLS_BIN_DIR) + "/bookview/bookview");
}

TEST(WebBoxesLang, JapaneseVerticalChapterKeepsTheLineStartAndEndRules) {
  testsupport::ScratchFolder scratch("webboxes-lang");
  std::vector<std::vector<std::string>> books;
  std::string why;
  ASSERT_TRUE(
      testsupport::unpack_book_spines(testsupport::book_corpus_dir(), scratch.path(), books, why))
      << why;
  const std::string root = scratch.path() + "/kusamakura-preview";
  const std::string chapter = testsupport::largest_spine_document(books, root);
  ASSERT_FALSE(chapter.empty());
  const std::string boxes = scratch.path() + "/boxes.txt", dom = scratch.path() + "/dom.txt";
  ASSERT_EQ(run_command(bookview() + " web-boxes " + quoted(chapter) + " -root " + quoted(root) +
                        " -lang ja > " + quoted(boxes))
                .status,
            0);
  ASSERT_EQ(run_command(bookview() + " web-dom " + quoted(chapter) + " > " + quoted(dom)).status,
            0);
  const testsupport::CommandRun check = run_command(
      quoted(PYTHON3_EXECUTABLE) + " " + quoted(std::string(ORACLES_DIR) + "/language_rules.py") +
      " --check-lines japanese " + quoted(boxes) + " " + quoted(dom));
  EXPECT_EQ(check.status, 0) << check.out;
  // The chapter is several hundred columns long: a layout that lost it
  // would pass vacuously.
  EXPECT_EQ(check.out.rfind("checked ", 0), 0u) << check.out;
  EXPECT_GT(std::stoi(check.out.substr(8)), 100) << check.out;
}

}  // namespace
}  // namespace webboxeslang_test
