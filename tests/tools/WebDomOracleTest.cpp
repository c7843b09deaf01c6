// bookview web-dom against independent readers: headless Chromium's DOM
// (tests/oracles/chromium_page.py) for the serialisation, and a check of
// every node's byte locations and map from the bytes alone
// (tests/oracles/html_locations.py). Inputs: the HTML5 fixtures of
// tests/data/webengine, corpus chapters (../shared/corpus/epub; a missing
// corpus fails the test), and the skeletons and fragments the converter's
// pipeline cuts from them, each counted from its position in the book.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/BookCorpus.h"
#include "support/RunCommand.h"
#include "support/ScratchFolder.h"
#include "support/TestPaths.h"

namespace {

using testsupport::quoted;
using testsupport::run_command;

std::string bookview() {
  // Callers append the subcommand and its arguments with a leading space, so this is the start of
  // a shell command line, not a bare path.
  return quoted(std::string(TOOLS_BIN_DIR) + "/bookview/bookview");
}
std::string oracle(const char* name) {
  return quoted(PYTHON3_EXECUTABLE) + " " + quoted(std::string(ORACLES_DIR) + "/" + name);
}

std::vector<std::string> fixtures() {
  std::vector<std::string> files;
  for (const auto& entry :
       std::filesystem::directory_iterator(std::string(TEST_DATA_DIR) + "/webengine"))
    if (entry.path().extension() == ".html") files.push_back(entry.path().string());
  // directory_iterator gives no fixed order; sorting keeps the order of runs and of numbered
  // listings the same from one run to the next.
  std::sort(files.begin(), files.end());
  return files;
}

// Up to perBook content documents of each corpus book, unpacked under dir.
std::vector<std::string> corpusChapters(const std::string& dir, size_t perBook) {
  std::vector<std::string> all, picked;
  std::string why;
  // A failed unpack marks the test failed but does not stop it, so the code below must cope with
  // an empty or partial list, and does.
  EXPECT_TRUE(testsupport::unpack_book_documents(testsupport::book_corpus_dir(), dir, all, why))
      << why;
  std::map<std::string, size_t> taken;
  for (const std::string& path : all) {
    // The book is the first folder below dir. The length runs one past the name, so the key keeps
    // its slash: with dir "/tmp/d" and path "/tmp/d/alpha/x.html" the slash is found at 12, and 12
    // - 6 = 6 characters from position 7 give "alpha/".
    const std::string book =
        path.substr(dir.size() + 1, path.find('/', dir.size() + 1) - dir.size());
    // A book's count starts at zero when first seen and is raised after the test, so with perBook
    // 2 the counts 0 and 1 pass and the third document is left out.
    if (taken[book]++ < perBook) picked.push_back(path);
  }
  return picked;
}

// Our serialisation, without the script elements the oracle took out.
std::string ourDom(const std::string& file) {
  const testsupport::CommandRun ours = run_command(bookview() + " web-dom -html " + quoted(file));
  EXPECT_EQ(ours.status, 0) << file;
  // [\s\S] is used because a dot does not match line ends in this syntax, and the lazy *? stops at
  // the nearest end tag, so text between two scripts survives.
  static const std::regex script("<script\\b[^>]*>[\\s\\S]*?</script>", std::regex::icase);
  return std::regex_replace(ours.out, script, "");
}

// The assertions here return from this function only. A missing browser or a failed oracle run
// ends the loop, while a differing tree is recorded and the next file is still compared.
void expectChromiumAgrees(const std::vector<std::string>& files) {
  ASSERT_TRUE(testsupport::tool_available("chromium")) << "Chromium is the oracle here";
  for (const std::string& file : files) {
    const testsupport::CommandRun chromium =
        run_command(oracle("chromium_page.py") + " dom " + quoted(file));
    ASSERT_EQ(chromium.status, 0) << file;
    EXPECT_EQ(ourDom(file), chromium.out) << file;
  }
}

// Lists every piece with bookview at its start count and checks them all
// in one run of the location oracle.
void expectLocationsHold(const std::vector<std::pair<std::string, long>>& pieces,
                         const std::string& dir) {
  std::string args;
  int n = 0;
  for (const auto& [file, start] : pieces) {
    const std::string listing = dir + "/listing" + std::to_string(n++);
    // Stopping at the first failed listing keeps the oracle from being run on an incomplete set of
    // files.
    ASSERT_EQ(run_command(bookview() + " web-dom -start " + std::to_string(start) + " " +
                          quoted(file) + " > " + quoted(listing))
                  .status,
              0)
        << file;
    // The oracle takes its arguments in threes: the file, its listing and the start count that the
    // listing was made with. The count must be the same in both commands.
    args += " " + quoted(file) + " " + quoted(listing) + " " + std::to_string(start);
  }
  const testsupport::CommandRun check = run_command(oracle("html_locations.py") + args);
  EXPECT_EQ(check.status, 0) << check.out;
  // With output shorter than three characters substr returns what there is, so an empty report
  // fails the comparison instead of throwing.
  EXPECT_EQ(check.out.substr(0, 3), "ok ") << check.out;
}

TEST(WebDomOracle, ChromiumBuildsTheSameTreeFromTheFixtures) {
  expectChromiumAgrees(fixtures());
}

TEST(WebDomOracle, ChromiumBuildsTheSameTreeFromCorpusChapters) {
  testsupport::ScratchFolder dir("webdom-chromium");
  const std::vector<std::string> chapters = corpusChapters(dir.path(), 2);
  // At most two chapters come from a book, so ten of them need at least five books in the corpus.
  EXPECT_GE(chapters.size(), 10u);
  expectChromiumAgrees(chapters);
}

TEST(WebDomOracle, LocationsOfFixturesAndChaptersHoldFromTheBytes) {
  testsupport::ScratchFolder dir("webdom-locations");
  std::vector<std::pair<std::string, long>> pieces;
  for (const std::string& file : fixtures()) {
    pieces.push_back({file, 0});
    // The second entry lists the same bytes from a start other than zero, which shows whether the
    // count is carried into the locations.
    pieces.push_back({file, 123456});
  }
  for (const std::string& file : corpusChapters(dir.path(), 100)) pieces.push_back({file, 0});
  expectLocationsHold(pieces, dir.path());
}

// The skeletons and fragments the converter cuts from files, each written
// to a file of its own under dir, with the position it is parsed at (a
// skeleton's start, a fragment's insert position).
std::vector<std::pair<std::string, long>> cutPieces(const std::vector<std::string>& files,
                                                    const std::string& dir,
                                                    size_t fragmentsPerFile) {
  // All files go to one run of the cutter, which writes the bytes to a single stream file and
  // prints lines of positions into it. The loop below turns those lines into separate files.
  std::string names;
  for (const std::string& f : files) names += " " + quoted(f);
  const std::string out = dir + "/stream";
  const testsupport::CommandRun cut =
      run_command(quoted(std::string(TOOLS_BIN_DIR) + "/bookdump/bookdump") + " v8cut -size 1200 " +
                  quoted(out) + names);
  EXPECT_EQ(cut.status, 0) << names;
  // Binary mode matters because the printed positions are byte offsets into this stream.
  std::ifstream in(out, std::ios::binary);
  const std::string stream((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  struct Frag {
    long insert, offset, length;
  };
  // Fragments wait here until their skeleton's line arrives, since their place in the stream can
  // only be worked out from that skeleton's start and length.
  std::vector<Frag> frags;
  std::vector<std::pair<std::string, long>> pieces;
  auto write = [&](long at, long length, long start) {
    // The sign of at is tested before the cast to an unsigned type, where a negative sum would
    // look huge. A bad piece fails the test and is skipped; the others are still written.
    if (at < 0 || length <= 0 || static_cast<size_t>(at + length) > stream.size()) {
      ADD_FAILURE() << "a piece outside the stream at " << at;
      return;
    }
    const std::string path = dir + "/piece" + std::to_string(pieces.size()) + ".html";
    // The unnamed stream is closed at the end of this statement, so the file is complete before
    // any tool reads it.
    std::ofstream(path, std::ios::binary) << stream.substr(at, length);
    pieces.push_back({path, start});
  };
  std::istringstream lines(cut.out);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string kind;
    fields >> kind;
    if (kind == "frag") {
      // seq is read only to step over its column.
      long seq, insert, offset, length;
      fields >> seq >> insert >> offset >> length;
      frags.push_back({insert, offset, length});
    } else if (kind == "skel") {
      std::string label;
      long start, length, count;
      fields >> label >> start >> length >> count;
      // For a skeleton the place in the stream and the start count are the same number.
      write(start, length, start);
      // Fragment offsets count from the end of the skeleton. For a skeleton at 5000 of length 300,
      // a fragment with offset 0, length 1200 and insert 5100 is bytes 5300 to 6499, parsed as if
      // at 5100.
      for (size_t i = 0; i < frags.size() && i < fragmentsPerFile; ++i)
        write(start + length + frags[i].offset, frags[i].length, frags[i].insert);
      // Emptied even when fragments were left over the limit, so that the next skeleton does not
      // take them for its own.
      frags.clear();
    }
  }
  return pieces;
}

TEST(WebDomOracle, LocationsOfSkeletonsAndFragmentsHoldAtTheirPositions) {
  testsupport::ScratchFolder dir("webdom-pieces");
  const std::string sample = std::string(TEST_DATA_DIR) + "/../../samples/lantern-keeper";
  std::vector<std::string> files = {sample + "/chapter1.xhtml", sample + "/chapter2.xhtml",
                                    sample + "/chapter3.xhtml"};
  std::vector<std::string> chapters = corpusChapters(dir.path(), 2);
  if (chapters.size() > 6) chapters.resize(6);
  files.insert(files.end(), chapters.begin(), chapters.end());
  const auto pieces = cutPieces(files, dir.path(), 6);
  // More pieces than files means that at least one file gave more than a single piece.
  EXPECT_GT(pieces.size(), files.size());
  expectLocationsHold(pieces, dir.path());
}

TEST(WebDomTool, RefusesBadUsageAndUnreadableFiles) {
  const std::string fixture = quoted(std::string(TEST_DATA_DIR) + "/webengine/crlf.html");
  EXPECT_EQ(run_command(bookview() + " web-dom 2>/dev/null").status, 2);
  // A start count must be a whole number from zero up: a negative one and one with trailing
  // letters are both usage errors, status 2.
  EXPECT_EQ(run_command(bookview() + " web-dom -start -1 " + fixture + " 2>/dev/null").status, 2);
  EXPECT_EQ(run_command(bookview() + " web-dom -start 9x " + fixture + " 2>/dev/null").status, 2);
  EXPECT_EQ(run_command(bookview() + " web-dom -bogus " + fixture + " 2>/dev/null").status, 2);
  EXPECT_EQ(run_command(bookview() + " nosuch 2>/dev/null").status, 2);
  // 2>&1 brings the error message into the captured output. Status 1 sets a file that cannot be
  // read apart from a usage error.
  const testsupport::CommandRun missing =
      run_command(bookview() + " web-dom /nonexistent/file.html 2>&1");
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.out, "bookview web-dom: /nonexistent/file.html: No such file or directory\n");
  // The listing's first lines: the document, then the doctype.
  const testsupport::CommandRun listing = run_command(bookview() + " web-dom " + fixture);
  // The inner find gives the first line end and the outer one the second, so the slice is exactly
  // two lines with their line ends.
  EXPECT_EQ(listing.out.substr(0, listing.out.find('\n', listing.out.find('\n') + 1) + 1),
            "0\t0\t#document\t0\t0\t-\n1\t1\thtml\t0\t14\t-\n");
}

}  // namespace
