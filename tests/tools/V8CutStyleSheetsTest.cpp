// bookdump v8cut over the corpus books, unpacked whole (style sheets
// included): after the chain, every style-sheet link (rel "stylesheet",
// type "text/css") carries the flow URI of a style-sheet stream with its
// MIME attribute, or a run of placeholder characters as long as a flow
// URI; every flow URI names a stream the run printed, with a non-empty
// text; a stream named by a path is a file of the book. Links inside
// comments are not elements and are passed over. The tool names no book
// folder, so each document's own folder is its book: a sheet in a sibling
// folder is outside it and gets the placeholder.
#include <gtest/gtest.h>
#include <stdlib.h>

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
#include "support/TestPaths.h"

namespace {

using testsupport::quoted;
using testsupport::run_command;

std::string read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

std::string lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return s;
}

// The attributes of a start tag's text, names in lower case.
std::map<std::string, std::string> attributes(const std::string& tag) {
  static const std::regex kAttr(R"re(([A-Za-z_:][-A-Za-z0-9_:.]*)\s*=\s*("([^"]*)"|'([^']*)'))re");
  std::map<std::string, std::string> out;
  for (std::sregex_iterator it(tag.begin(), tag.end(), kAttr), end; it != end; ++it)
    out[lower((*it)[1])] = (*it)[3].matched ? (*it)[3].str() : (*it)[4].str();
  return out;
}

// A flow number written in the URI's base-32 digits, or -1.
long base32(const std::string& digits) {
  long n = 0;
  for (const char c : digits) {
    const int d = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'V' ? c - 'A' + 10 : -1;
    if (d < 0) return -1;
    n = n * 32 + d;
  }
  return n;
}

struct Stream {
  std::string name;
  long bytes;
};

class V8CutStyleSheets : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/v8cut-sheets-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

  // Unpacks every book of the corpus whole under dir_/NAME (entries that
  // would leave it passed over); the book folders, in name order.
  std::vector<std::string> unpack_books() {
    const std::string script = dir_ + "/unpack.py";
    std::ofstream(script) << "import sys, zipfile, glob, os\n"
                             "src, dst = sys.argv[1], sys.argv[2]\n"
                             "for book in sorted(glob.glob(os.path.join(src, '*.epub'))):\n"
                             "    name = os.path.splitext(os.path.basename(book))[0]\n"
                             "    with zipfile.ZipFile(book) as z:\n"
                             "        for info in z.infolist():\n"
                             "            parts = info.filename.split('/')\n"
                             "            if info.is_dir() or '..' in parts or "
                             "info.filename.startswith('/'):\n"
                             "                continue\n"
                             "            target = os.path.join(dst, name, *parts)\n"
                             "            os.makedirs(os.path.dirname(target), exist_ok=True)\n"
                             "            with open(target, 'wb') as f:\n"
                             "                f.write(z.read(info))\n"
                             "    print(os.path.join(dst, name))\n";
    const testsupport::CommandRun run =
        run_command(quoted(PYTHON3_EXECUTABLE) + " " + quoted(script) + " " +
                    quoted(testsupport::book_corpus_dir()) + " " + quoted(dir_ + "/books"));
    EXPECT_EQ(run.status, 0) << run.out;
    std::vector<std::string> books;
    std::istringstream lines(run.out);
    for (std::string l; std::getline(lines, l);)
      if (!l.empty()) books.push_back(l);
    return books;
  }

  std::string dir_;
};

TEST_F(V8CutStyleSheets, CorpusLinksCarryAFlowUriOrAPlaceholderAsLong) {
  const std::vector<std::string> books = unpack_books();
  ASSERT_GE(books.size(), 5u) << "no sample books in " << testsupport::book_corpus_dir();
  const std::string flow_uri = "brevel:flow:0001";
  const std::string placeholder(flow_uri.size(), 'X');
  static const std::regex kLink(R"re(<link\b(?:[^>"']|"[^"]*"|'[^']*')*>)re", std::regex::icase);
  static const std::regex kComment(R"re(<!--[\s\S]*?-->)re");
  static const std::regex kFlow(R"re(brevel:flow:([0-9A-V]{4})\?mime=text/css)re");
  size_t flows = 0;
  size_t placeholders = 0;
  for (const std::string& book : books) {
    std::vector<std::string> documents;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(book)) {
      const std::string ext = lower(entry.path().extension().string());
      if (entry.is_regular_file() && (ext == ".xhtml" || ext == ".html" || ext == ".htm"))
        documents.push_back(entry.path().string());
    }
    std::sort(documents.begin(), documents.end());
    if (documents.empty()) continue;
    std::string names;
    for (const std::string& d : documents) names += " " + quoted(d);
    const std::string uncut = dir_ + "/uncut", lines_path = dir_ + "/lines";
    const testsupport::CommandRun cut = run_command(
        quoted(std::string(TOOLS_BIN_DIR) + "/bookdump/bookdump") + " v8cut -uncut " +
        quoted(uncut) + " " + quoted(dir_ + "/out") + names + " > " + quoted(lines_path));
    EXPECT_EQ(cut.status, 0) << book;

    std::map<long, Stream> streams;
    std::istringstream lines(read(lines_path));
    for (std::string l; std::getline(lines, l);) {
      std::vector<std::string> f;
      std::istringstream fields(l);
      for (std::string x; std::getline(fields, x, '\t');) f.push_back(x);
      if (f.size() == 4 && f[0] == "stream") streams[std::stol(f[1])] = {f[2], std::stol(f[3])};
    }
    for (const auto& [number, stream] : streams) {
      EXPECT_GT(stream.bytes, 0) << book << ": stream " << number;
      if (stream.name[0] != '#') {
        EXPECT_TRUE(std::filesystem::is_regular_file(stream.name)) << book << ": " << stream.name;
      }
    }

    const std::string output = std::regex_replace(read(uncut), kComment, "");
    for (std::sregex_iterator it(output.begin(), output.end(), kLink), end; it != end; ++it) {
      const std::string tag = it->str();
      std::map<std::string, std::string> a = attributes(tag);
      if (lower(a["rel"]) != "stylesheet") continue;
      const std::string& href = a["href"];
      if (href.empty()) continue;  // not taken
      std::smatch flow;
      if (std::regex_match(href, flow, kFlow)) {
        ++flows;
        const long number = base32(flow[1]);
        EXPECT_EQ(streams.count(number), 1u) << book << ": " << tag;
      } else if (lower(a["type"]) == "text/css") {
        EXPECT_EQ(href, placeholder) << book << ": " << tag;
        ++placeholders;
      } else {
        // Left alone: a link the listener does not take names no stream.
        EXPECT_EQ(href.find("brevel:"), std::string::npos) << book << ": " << tag;
        EXPECT_NE(href, placeholder) << book << ": " << tag;
      }
    }
  }
  EXPECT_GT(flows, 0u);
  EXPECT_GT(placeholders, 0u);
}

TEST_F(V8CutStyleSheets, PrintsEachStreamWithItsNameAndLength) {
  std::filesystem::create_directories(dir_ + "/book");
  std::ofstream(dir_ + "/book/s.css") << "p { color: red }\n";
  const std::string page =
      "<html><head><link rel=\"stylesheet\" type=\"text/css\" href=\"s.css\"/>"
      "<link rel=\"stylesheet\" type=\"text/css\" href=\"none.css\"/>"
      "<style>h1 { page-break-before: always }</style><style media=\"nrvn-tavo\">q { }</style>"
      "</head><body><h1>t</h1><p>x</p></body></html>";
  std::ofstream(dir_ + "/book/a.xhtml") << page;
  std::ofstream(dir_ + "/book/b.xhtml") << page;
  const testsupport::CommandRun cut =
      run_command(quoted(std::string(TOOLS_BIN_DIR) + "/bookdump/bookdump") + " v8cut -uncut " +
                  quoted(dir_ + "/uncut") + " " + quoted(dir_ + "/out") + " " +
                  quoted(dir_ + "/book/a.xhtml") + " " + quoted(dir_ + "/book/b.xhtml"));
  EXPECT_EQ(cut.status, 0);
  std::vector<std::string> streams;
  std::istringstream lines(cut.out);
  for (std::string l; std::getline(lines, l);)
    if (l.rfind("stream\t", 0) == 0) streams.push_back(l);
  // The sheet once under its path; each style element's text on its own;
  // the version-7 style element is removed.
  EXPECT_EQ(streams, (std::vector<std::string>{"stream\t1\t" + dir_ + "/book/s.css\t17",
                                               "stream\t2\t#2\t32", "stream\t3\t#3\t32"}));
  const std::string uncut = read(dir_ + "/uncut");
  EXPECT_NE(uncut.find("<link rel=\"stylesheet\" href=\"brevel:flow:0002?mime=text/css\"/>"),
            std::string::npos)
      << uncut;
  EXPECT_NE(uncut.find("href=\"XXXXXXXXXXXXXXXX\""), std::string::npos);
  EXPECT_EQ(uncut.find("q { }"), std::string::npos);
  EXPECT_NE(uncut.find("data-NrvnPageBreak"), std::string::npos);
}

// A page break after a chapter element lands after the whole chapter, not
// after an inner element of the same name that has no style of its own.
TEST_F(V8CutStyleSheets, BreaksAfterNestedElementsOfOneNameFollowTheirOwnElement) {
  std::ofstream(dir_ + "/a.xhtml")
      << "<html><head><style>div.ch { page-break-after: always }</style></head>\n"
         "<body><div class=\"ch\"><div>a</div><p>b</p></div><p>c</p></body></html>";
  const testsupport::CommandRun cut = run_command(
      quoted(std::string(TOOLS_BIN_DIR) + "/bookdump/bookdump") + " v8cut -uncut " +
      quoted(dir_ + "/uncut") + " " + quoted(dir_ + "/out") + " " + quoted(dir_ + "/a.xhtml"));
  EXPECT_EQ(cut.status, 0);
  const std::string uncut = read(dir_ + "/uncut");
  EXPECT_NE(uncut.find("<p>b</p></div><div data-NrvnPageBreak=\"always\"/><p>c</p>"),
            std::string::npos)
      << uncut;
  EXPECT_EQ(uncut.find("a</div><div data-NrvnPageBreak"), std::string::npos) << uncut;
}

}  // namespace
