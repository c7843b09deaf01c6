// bookdump v8cut against an independent reassembly
// (tests/oracles/v8_reassemble.py): every fragment put back from the text
// stream and the printed entries gives the uncut chain output again, the
// entries are consistent and each selector names the skeleton element
// holding or preceding its fragment. Inputs: the sample book, the corpus
// books (../shared/corpus/epub; a missing corpus fails the test) and
// generated files with tables, ruby, entities and 4-byte UTF-8 characters
// cut at every byte.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/BookCorpus.h"
#include "support/RunCommand.h"
#include "support/TestPaths.h"

namespace {

using testsupport::quoted;
using testsupport::run_command;

// Runs the cutter over a list of files and lets a Python script judge the result. The helpers
// check and check_links each start v8cut, which leaves the cut stream, the uncut text and the
// printed lines in the test's directory, then hand those three files to their oracle and return
// its summary line. Tests with known input compare that line; the others rely on the expectations
// inside the helpers. Bad arguments and unreadable input are tested apart, without this fixture.
class V8CutOracle : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/v8cut-oracle-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

  // Cuts the files at size and checks them with the oracle; the oracle's
  // line ("ok FILES FRAGMENTS").
  std::string check(const std::vector<std::string>& files, uint32_t size) {
    std::string names;
    // Each name brings its own leading blank, so the list can follow the output path directly in
    // the command.
    for (const std::string& f : files) names += " " + quoted(f);
    // The paths are the same on every call, so a call's files last only until the next one; the
    // oracle has to run before another cut.
    const std::string out = dir_ + "/out", uncut = dir_ + "/uncut", lines = dir_ + "/lines";
    const testsupport::CommandRun cut =
        run_command(quoted(std::string(TOOLS_BIN_DIR) + "/bookdump/bookdump") + " v8cut -size " +
                    std::to_string(size) + " -uncut " + quoted(uncut) + " " + quoted(out) + names +
                    " > " + quoted(lines));
    // A non-fatal check, since gtest's ASSERT macros need a function returning void. After a
    // failure the oracle still runs and the caller's loop goes on to the next size.
    EXPECT_EQ(cut.status, 0) << names;
    const testsupport::CommandRun oracle = run_command(
        quoted(PYTHON3_EXECUTABLE) + " " + quoted(std::string(ORACLES_DIR) + "/v8_reassemble.py") +
        " " + quoted(out) + " " + quoted(lines) + " " + quoted(uncut));
    EXPECT_EQ(oracle.status, 0) << "size " << size << ":" << names << "\n" << oracle.out;
    return oracle.out;
  }

  // Cuts the files with -links and checks the links with
  // tests/oracles/v8_links.py; the oracle's line ("ok LINKS RESOLVED
  // UNRESOLVED").
  std::string check_links(const std::vector<std::string>& files, uint32_t size) {
    std::string names;
    for (const std::string& f : files) names += " " + quoted(f);
    const std::string out = dir_ + "/out", uncut = dir_ + "/uncut", lines = dir_ + "/lines";
    // The printed lines go to a file through the shell, so a failure here can show the input names
    // but not the tool's normal output.
    const testsupport::CommandRun cut =
        run_command(quoted(std::string(TOOLS_BIN_DIR) + "/bookdump/bookdump") +
                    " v8cut -links -size " + std::to_string(size) + " -uncut " + quoted(uncut) +
                    " " + quoted(out) + names + " > " + quoted(lines));
    EXPECT_EQ(cut.status, 0) << names;
    const testsupport::CommandRun oracle = run_command(
        quoted(PYTHON3_EXECUTABLE) + " " + quoted(std::string(ORACLES_DIR) + "/v8_links.py") + " " +
        quoted(out) + " " + quoted(lines) + " " + quoted(uncut));
    EXPECT_EQ(oracle.status, 0) << "size " << size << ":" << names << "\n" << oracle.out;
    return oracle.out;
  }

  std::string write(const std::string& name, const std::string& text) {
    const std::string path = dir_ + "/" + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }

  std::string dir_;
};

TEST_F(V8CutOracle, SampleBook) {
  const std::string book = std::string(TEST_DATA_DIR) + "/../../samples/lantern-keeper";
  std::vector<std::string> chapters;
  for (const char* name : {"chapter1.xhtml", "chapter2.xhtml", "chapter3.xhtml"})
    chapters.push_back(book + "/" + name);
  // Size 0 yields one fragment for each file, hence 3 and 3. For size 64 the test fixes just the
  // file count, comparing the five characters up to the blank behind it.
  EXPECT_EQ(check(chapters, 0), "ok 3 3\n");
  EXPECT_EQ(check(chapters, 64).substr(0, 5), "ok 3 ");
}

TEST_F(V8CutOracle, CorpusBooks) {
  std::vector<std::string> documents;
  std::string why;
  ASSERT_TRUE(
      testsupport::unpack_book_documents(testsupport::book_corpus_dir(), dir_, documents, why))
      << why;
  // One run per book, its documents in name order.
  std::sort(documents.begin(), documents.end());
  // The first path component below dir_ names the book: dir_/x/1.xhtml gives x. Sorting puts all
  // paths that share a component and its slash next to each other, so comparing with the previous
  // book is enough to group them.
  std::vector<std::vector<std::string>> books;
  std::string current;
  for (const std::string& d : documents) {
    const std::string rest = d.substr(dir_.size() + 1);
    const std::string book = rest.substr(0, rest.find('/'));
    // current starts empty, so the first document opens a group; back() below needs that group to
    // exist.
    if (book != current) books.emplace_back();
    current = book;
    books.back().push_back(d);
  }
  // Keeps the test from passing on a nearly empty corpus, where the loop would have little to
  // check.
  EXPECT_GE(books.size(), 5u);
  for (const std::vector<std::string>& files : books) {
    for (const uint32_t size : {0u, 100u}) check(files, size);
  }
}

TEST_F(V8CutOracle, LinksOfTheCorpusBooks) {
  std::vector<std::string> documents;
  std::string why;
  ASSERT_TRUE(
      testsupport::unpack_book_documents(testsupport::book_corpus_dir(), dir_, documents, why))
      << why;
  std::sort(documents.begin(), documents.end());
  std::vector<std::vector<std::string>> books;
  std::string current;
  for (const std::string& d : documents) {
    const std::string rest = d.substr(dir_.size() + 1);
    const std::string book = rest.substr(0, rest.find('/'));
    if (book != current) books.emplace_back();
    current = book;
    books.back().push_back(d);
  }
  for (const std::vector<std::string>& files : books) {
    // The summary is dropped because the link counts depend on the books; the status checks inside
    // check_links decide.
    check_links(files, 100);
  }
}

TEST_F(V8CutOracle, LinksToMissingIdsStayUnresolved) {
  // The id gone does not exist in b.xhtml, and missing.xhtml is not among the inputs. Decoding
  // #p%2520c once gives p%20c, exactly the id as written; decoding twice would give a blank and
  // miss it. The link back from b.xhtml differs from the id top in case.
  const std::string a =
      write("a.xhtml",
            "<html><body><h1 id=\"top\">A</h1><p>text <a href=\"b.xhtml#sec\">b</a> and "
            "<a href=\"b.xhtml#gone\">gone</a> <a href=\"missing.xhtml\">m</a> <a "
            "href=\"#top\">up</a> <a href=\"b.xhtml\">file</a> <a href=\"http://x/\">x</a></p>"
            "<p id=\"p%20c\">pc</p><a href=\"#p%2520c\">dec</a></body></html>");
  const std::string b = write("b.xhtml",
                              "<html><body><div><p>one</p><p id=\"sec\">two <a "
                              "href=\"a.xhtml#TOP\">t</a></p></div></body></html>");
  // The two files hold eight hrefs, of which seven count as links. The summary must be the same
  // for every size, since where the cuts fall may not change what a link resolves to.
  for (const uint32_t size : {0u, 8u, 30u}) EXPECT_EQ(check_links({a, b}, size), "ok 7 5 2\n");
}

TEST_F(V8CutOracle, CutsAtEveryByteOfTablesRubyEntitiesAndWideCharacters) {
  const std::string smile = "\xF0\x9F\x98\x80";
  std::string text;
  // One repeat is 35 bytes: 2 + 4 + 16 + 8 + 5. It holds the same character both as four raw bytes
  // and as a numeric reference, so small sizes put cut points inside characters and inside
  // entities.
  for (int i = 0; i < 6; ++i) text += "ab" + smile + "c&amp;d&#x1F600;" + smile + smile + "e&lt;";
  const std::string page =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE html>\n"
      "<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>t</title>"
      "<style>p { margin: 0 }</style></head>\n<body class=\"b\">\n<h1 id=\"h\">Title</h1>\n"
      "<p>" +
      text + "</p>\n<!-- note -->\n<div><p>" + text + "<br/>" + text + "</p><table><tr><td>" +
      text + "</td></tr></table><p><ruby>漢<rt>かん</rt></ruby>" + text +
      "</p><img src=\"i.png\" alt=\"\"/><ol><li>" + text +
      "</li><li>x</li></ol></div>\n"
      "<p/><div></div>" +
      text + "</body>\n</html>\n";
  // A file with nothing in its body goes between two copies of the page, so the entries of the
  // second copy have to be right after a file that adds no body text.
  const std::string empty = "<html><head/><body></body></html>";
  const std::vector<std::string> files = {write("a.xhtml", page), write("empty.xhtml", empty),
                                          write("b.xhtml", page)};
  // Going up to 48 takes the size past one 35-byte repeat of the text, so the cut points shift
  // through all of its positions.
  for (uint32_t size = 1; size <= 48; ++size) check(files, size);
  check(files, 0);
}

}  // namespace

namespace {

TEST(V8CutTool, RefusesBadUsageAndReportsUnreadableFiles) {
  const std::string tool = testsupport::quoted(std::string(TOOLS_BIN_DIR) + "/bookdump/bookdump");
  struct Case {
    const char* args;
    int status;
  };
  // The arguments start with a blank because they are appended straight to the quoted tool path.
  // 5000000000 is above 4294967295, the largest 32-bit unsigned value, so it must be refused and
  // not wrapped.
  const Case cases[] = {
      {" v8cut", 2},
      {" v8cut /tmp/v8cut-never-written", 2},
      {" v8cut -size x /tmp/v8cut-never-written a.xhtml", 2},
      {" v8cut -size 5000000000 /tmp/v8cut-never-written a.xhtml", 2},
      {" v8cut -bogus /tmp/v8cut-never-written a.xhtml", 2},
  };
  for (const Case& c : cases) {
    const testsupport::CommandRun run = testsupport::run_command(tool + c.args + " 2>&1");
    EXPECT_EQ(run.status, c.status) << c.args << "\n" << run.out;
  }
  char out[] = "/tmp/v8cut-out-XXXXXX";
  // mkstemp creates the file and opens it; the test needs just the name, so the descriptor is
  // closed before the tool writes there.
  const int fd = ::mkstemp(out);
  ASSERT_GE(fd, 0);
  ::close(fd);
  const testsupport::CommandRun missing = testsupport::run_command(
      tool + " v8cut " + testsupport::quoted(out) + " /nonexistent/a.xhtml 2>&1");
  // An unreadable input gives 1, not the 2 of bad usage, and does not end the run early: the
  // length line, here 0, is still expected. Both texts are found in one string because 2>&1 merges
  // the streams.
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.out.find("cannot read /nonexistent/a.xhtml"), std::string::npos) << missing.out;
  EXPECT_NE(missing.out.find("length\t0"), std::string::npos) << missing.out;
  ::unlink(out);
}

}  // namespace
