// The render-tree walker over the skeletons tomeforge wrote: for each book
// of the sdk_books fixture, the skeleton holding the most fragment text is
// assembled with its fragments (bookdump srvassemble), laid out and walked
// (bookview hooks-elements), and the source bytes of every text record
// spell its text (tests/oracles/element_bytes.py, one run for all books).
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>

#include "SdkBooks.h"
#include "support/ScratchFolder.h"

namespace {

using testsupport::quoted;

// The position of the first fragment of the skeleton whose fragments hold
// the most text, from bookdump sdkskel's listing; -1 without fragments.
long richestSkeletonStart(const std::string& listing) {
  std::map<long, long> textOf, firstOf;
  std::istringstream in(listing);
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    std::string kind;
    long id = 0, position = 0, skeleton = 0, scope = 0, length = 0;
    if (!(fields >> kind) || kind != "frag") continue;
    if (!(fields >> id >> position >> skeleton >> scope >> length)) continue;
    textOf[skeleton] += length;
    if (!firstOf.count(skeleton)) firstOf[skeleton] = position;
  }
  long best = -1, most = -1;
  for (const auto& [skeleton, text] : textOf)
    if (text > most) most = text, best = firstOf[skeleton];
  return best;
}

TEST(SkeletonElements, SourceBytesOfAssembledSkeletonsSpellTheirRecords) {
  const std::vector<std::string> books = sdkbooks::books(".qxj3");
  ASSERT_FALSE(books.empty()) << "no books in " << sdkbooks::books_dir();
  testsupport::ScratchFolder scratch("skeleton-elements");
  const std::string bookview =
      "FONTCONFIG_FILE=" + quoted(std::string(TEST_DATA_DIR) + "/webengine/fonts.conf") + " " +
      quoted(std::string(TOOLS_BIN_DIR) + "/bookview/bookview");
  std::string args;
  for (size_t i = 0; i < books.size(); ++i) {
    const long start = richestSkeletonStart(sdkbooks::bookdump("sdkskel " + quoted(books[i])));
    ASSERT_GE(start, 0) << books[i];
    const std::string page = scratch.path() + "/" + std::to_string(i) + ".html";
    const std::string elements = page + ".el";
    const std::string assembled = sdkbooks::bookdump(
        "srvassemble " + quoted(books[i]) + " " + std::to_string(start) + " 0 > " + quoted(page));
    const std::string lang = books[i].find("kusamakura") != std::string::npos ? "ja" : "en";
    const testsupport::CommandRun walk = testsupport::run_command(
        bookview + " hooks-elements " + quoted(page) + " -lang " + lang + " > " + quoted(elements));
    ASSERT_EQ(walk.status, 0) << books[i];
    args += " " + quoted(page) + " " + quoted(elements);
  }
  const testsupport::CommandRun run =
      testsupport::run_command(quoted(PYTHON3_EXECUTABLE) + " " +
                               quoted(std::string(ORACLES_DIR) + "/element_bytes.py") + args);
  EXPECT_EQ(run.status, 0) << run.out;
  ASSERT_EQ(run.out.rfind("checked ", 0), 0u) << run.out;
  EXPECT_GT(std::stol(run.out.substr(8)), 1000) << run.out;
}

}  // namespace
