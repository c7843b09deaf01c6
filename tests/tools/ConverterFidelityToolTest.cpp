// The converter's worked cases through bookdump: the rules the CSS engine
// keeps of descendant selectors and empty declarations, the references of
// imports written as strings and as url(), the computed style of an FB2
// epigraph under the FB2 default sheet's rules, the body anchors of the
// version-7 builder, and the image-only page test on a relative pair.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "support/RunCommand.h"
#include "support/TestPaths.h"

namespace {

using testsupport::quoted;
using testsupport::run_command;

struct ToolCase {
  const char* what;
  std::vector<std::pair<const char*, const char*>> files;  // path, text
  const char* args;                                        // after "bookdump"
  const char* output;
  const char* edited;  // the file e.out afterwards, or null
};

class Folder {
 public:
  Folder() {
    char name[] = "/tmp/bookdump-fidelity-XXXXXX";
    if (::mkdtemp(name) != nullptr) path_ = name;
  }
  ~Folder() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;
  void write(const std::string& name, const std::string& text) const {
    const std::filesystem::path file = std::filesystem::path(path_) / name;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
  }
  std::string read(const std::string& name) const {
    std::ifstream in(std::filesystem::path(path_) / name, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

class ToolCases : public ::testing::TestWithParam<ToolCase> {};

TEST_P(ToolCases, GiveTheConvertersResult) {
  const ToolCase& c = GetParam();
  Folder folder;
  ASSERT_FALSE(folder.path().empty());
  for (const auto& [name, text] : c.files) folder.write(name, text);
  const testsupport::CommandRun run =
      run_command("cd " + quoted(folder.path()) + " && " +
                  quoted(std::string(TOOLS_BIN_DIR) + "/bookdump/bookdump") + " " + c.args);
  EXPECT_EQ(run.status, 0) << c.what;
  EXPECT_EQ(run.out, c.output) << c.what;
  if (c.edited != nullptr) {
    EXPECT_EQ(folder.read("e.out"), c.edited) << c.what;
  }
}

const char kEpigraph[] =
    "<html><head><style>.epigraphCenterAlignType { text-align:center; }\n"
    ".epigraphCenterAlignType p { text-indent:0em; }\n"
    ".epigraphCenterAlignType .authorType { margin-left:50%; text-align:left; }</style></head>"
    "<body><div class=\"epigraphType epigraphCenterAlignType\"><p>Short words.</p>"
    "<div class=\"authorType\">Someone</div></div></body></html>";

const char kBodyWithId[] =
    "<html><head><title>t</title></head><body id=\"top\"><p id=\"p1\">x</p></body></html>";

INSTANTIATE_TEST_SUITE_P(
    Bookdump, ToolCases,
    ::testing::Values(
        // A descendant selector is kept as its first compound.
        ToolCase{"div p",
                 {{"a.css", "div p {c:1}"}},
                 "css -v7 a.css",
                 "rule\t0\tdiv\ndecl\t0\tc\t1\t0\t0\nresult\t1\n",
                 nullptr},
        ToolCase{"the FB2 epigraph's author rule",
                 {{"a.css",
                   ".epigraphCenterAlignType .authorType { margin-left:50%; "
                   "text-align:left; }"}},
                 "css -v7 a.css",
                 "rule\t0\t.epigraphCenterAlignType\ndecl\t0\tmargin-left\t50%\t0\t0\n"
                 "decl\t0\ttext-align\tleft\t1\t0\nclass\tepigraphCenterAlignType\t0\nresult\t1\n",
                 nullptr},
        // An empty declaration ends its block: the rest is lost.
        ToolCase{"an empty declaration",
                 {{"a.css", "p{color:red;; font-weight:bold} q { b: 2 }"}},
                 "css -v7 a.css",
                 "rule\t0\tp\ndecl\t0\tcolor\tred\t0\t0\nrule\t1\tq\ndecl\t1\tb\t2\t1\t0\n"
                 "result\t1\n",
                 nullptr},
        // An import written as a string stays a string, one written as a
        // url() a url().
        ToolCase{"imports",
                 {{"b.css", "q { x: 1 }"},
                  {"c.css", "q { x: 2 }"},
                  {"a.css", "@import \"b.css\";\n@import url( \"c.css\" ) print;\np { y: 3 }\n"}},
                 "css -v8 -edited e.out a.css",
                 "rule\t0\tq\ndecl\t0\tx\t1\t0\t0\nrule\t1\tq\ndecl\t1\tx\t2\t1\t0\n"
                 "rule\t2\tp\ndecl\t2\ty\t3\t2\t0\nstream\t1\tb.css\nstream\t2\tc.css\n"
                 "stream\t3\ta.css\nresult\t1\n",
                 "@import \"brevel:flow:0001?mime=text/css\";\n"
                 "@import url(brevel:flow:0002?mime=text/css)  print;\np { y: 3 }\n"},
        // The epigraph takes the author's and the paragraph's rules: it is
        // not centred.
        ToolCase{"the FB2 epigraph's style",
                 {{"e.html", kEpigraph}},
                 "styles -v7 e.html",
                 "style\t4\tdiv\t-\ttext-align=left\ttext-indent=0em\tmargin-left=50%\n"
                 "hidden\t0\n",
                 nullptr},
        // A descendant selector styles its first compound, but does not
        // hide it: the rule meant to hide a descendant.
        ToolCase{"display: none through a descendant selector",
                 {{"d.html",
                   "<html><head><style>body.xnotes h2.person:after { display: none; color: red "
                   "}</style></head><body class=\"wrapper xnotes\"><h2>x</h2></body></html>"}},
                 "styles -v7 d.html",
                 "style\t3\tbody\t-\tcolour=red\nhidden\t0\n",
                 nullptr},
        ToolCase{"display: none through the same compound on its own",
                 {{"d.html",
                   "<html><head><style>body.xnotes h2, body.xnotes { display: none "
                   "}</style></head><body class=\"wrapper xnotes\"><h2>x</h2></body></html>"}},
                 "styles -v7 d.html",
                 "style\t3\tbody\t-\tdisplay=5\nhidden\t1\n",
                 nullptr},
        // The body's id names the file's start also when the body's start
        // tag is not written (a table of contents may link to it).
        ToolCase{"body start not written",
                 {{"b.html", kBodyWithId}},
                 "v7build o.txt b.html",
                 "file\t0\tb.html\t0\t10\t1\t0\nanchor\t0\tb.html#top\t-\n"
                 "anchor\t0\tb.html#p1\t-\nbinding\t4\t1\tx\n",
                 nullptr},
        ToolCase{"body start written",
                 {{"b.html", kBodyWithId}},
                 "v7build -body o.txt b.html",
                 "file\t0\tb.html\t0\t17\t1\t0\nanchor\t0\tb.html#top\t-\n"
                 "anchor\t7\tb.html#p1\t-\nbinding\t11\t1\tx\n",
                 nullptr},
        // The image path is relative to the current folder, the page's
        // reference to the page.
        ToolCase{"image-only page, relative pair",
                 {{"images/cover.jpg", "jpeg"},
                  {"text/page.html",
                   "<html><head><title>c</title></head><body><p><img "
                   "src='../images/cover.jpg'/></p></body></html>"}},
                 "imageonly text/page.html images/cover.jpg",
                 "1\n",
                 nullptr}));

}  // namespace
