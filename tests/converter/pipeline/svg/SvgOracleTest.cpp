// bookdump svgconv over a sample book and over fixtures that use every kind
// of reference: each registered SVG resource must pass xmllint and the
// independent reference check of tests/oracles/svgrefs.py.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "SvgTestSupport.h"
#include "support/RunCommand.h"
#include "support/TestPaths.h"

namespace {

using namespace svg_test;

// Drives the built bookdump tool through a shell and lets two outside judges decide whether its
// SVG output is right. Each test fills a scratch folder and hands it to convert_and_check, which
// converts into a second folder, picks the SVG streams out of the tool's tab-separated output,
// lints each one and passes the same output to the Python oracle. The output is then returned, so
// that a test can look for further lines in it.
struct StreamLine {
  std::string k;
  std::string mime;
};

// A line counts when it splits into exactly five fields, the first being "stream" and the fourth
// the SVG type; its second field becomes k. Other lines of the output are skipped without a
// complaint.
std::vector<StreamLine> svg_streams(const std::string& out) {
  std::vector<StreamLine> found;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    std::vector<std::string> f;
    std::istringstream fields(line);
    for (std::string field; std::getline(fields, field, '\t');) f.push_back(field);
    if (f.size() == 5 && f[0] == "stream" && f[3] == "image/svg+xml") found.push_back({f[1], f[3]});
  }
  return found;
}

// Runs svgconv in folder over files; checks every SVG resource; the
// tool's output.
std::string convert_and_check(const Folder& book, const std::string& files, size_t at_least) {
  Folder out;
  const std::string command = "cd " + book.path() + " && " + std::string(TOOLS_BIN_DIR) +
                              "/bookdump/bookdump svgconv " + out.path() + " " + files;
  const testsupport::CommandRun run = testsupport::run_command(command);
  EXPECT_EQ(run.status, 0) << run.out;
  const std::vector<StreamLine> streams = svg_streams(run.out);
  EXPECT_GE(streams.size(), at_least) << run.out;
  for (const StreamLine& s : streams) {
    // The k field doubles as the name of the written file inside the output folder.
    const testsupport::CommandRun lint =
        testsupport::run_command("xmllint --noout " + out.at(s.k) + " 2>&1");
    EXPECT_EQ(lint.status, 0) << s.k << ": " << lint.out;
    EXPECT_TRUE(lint.out.empty()) << lint.out;
  }
  // The oracle reads the tool's output on its standard input and the files from the folder. It
  // must count the same streams as svg_streams did: with four found here, the only accepted answer
  // is "ok 4" and a line end.
  const testsupport::CommandRun oracle = testsupport::run_with_input(
      std::string(PYTHON3_EXECUTABLE) + " " + ORACLES_DIR + "/svgrefs.py " + out.path(), run.out);
  EXPECT_EQ(oracle.status, 0) << oracle.out << run.out;
  EXPECT_EQ(oracle.out, "ok " + std::to_string(streams.size()) + "\n");
  return run.out;
}

TEST(SvgConvOracle, SampleBookWithSvgPages) {
  Folder book;
  const testsupport::CommandRun unzip =
      testsupport::run_command(std::string(PYTHON3_EXECUTABLE) +
                               " -c \"import zipfile,sys; zipfile.ZipFile(sys.argv[1])"
                               ".extractall(sys.argv[2])\" " +
                               CORPUS_DIR + "/epub/svg-in-spine.epub " + book.path());
  ASSERT_EQ(unzip.status, 0);
  const std::string out = convert_and_check(book, "OPS/Images/*.svg OPS/nav.xhtml", 6);
  // The text ends at the embed prefix, so the number given to crane1.jpg is left open.
  EXPECT_NE(out.find("ref\tOPS/Images/p005.svg\tcrane1.jpg\tbrevel:embed:"), std::string::npos)
      << out;
}

TEST(SvgConvOracle, FixturesWithEveryKindOfReference) {
  Folder book;
  const std::string ns =
      "xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\"";
  book.write("pic.png", "png");
  book.write("s.css", "rect { fill: url(#g) }");
  book.write("t.xsl", "<x/>");
  // A.svg refers to itself and to B.svg, which refers back, so the conversion has to get through a
  // cycle.
  book.write("A.svg", "<?xml-stylesheet href=\"s.css\" type=\"text/css\"?><svg " + ns +
                          "><use xlink:href=\"B.svg#b\"/><use xlink:href=\"A.svg#a\"/>"
                          "<g id=\"a\"/><style>g { fill: red } a &lt; b {}</style>"
                          "<image xlink:href=\"pic.png\"/><a xlink:href=\"notes.txt\"/></svg>");
  book.write("B.svg", "<?xml-stylesheet href=\"t.xsl\"?><svg " + ns +
                          "><use xlink:href=\"A.svg\"/><g id=\"b\"/><style> </style></svg>");
  book.write_gzip("z.svgz", "<svg " + ns + "><image xlink:href=\"pic.png\"/></svg>");
  book.write("c.xhtml",
             "<html xmlns=\"http://www.w3.org/1999/xhtml\"><body>"
             "<svg id=\"i\" width=\"5\"><use xlink:href=\"A.svg#a\"/>"
             "<style>rect{}</style></svg>"
             "<object data=\"z.svgz\"/><img src=\"B.svg\"/></body></html>");
  // B.svg and z.svgz are not named here; they can be reached only through the references in the
  // two files that are.
  convert_and_check(book, "A.svg c.xhtml", 4);
}

}  // namespace
