// The viewer's DOM updater fed the skeletons and fragments `bookdump v8cut`
// cuts from corpus chapters (bookview vistrel-assemble) against the text
// tests/oracles/v8_reassemble.py puts back together from the same cut:
// headless Chromium's DOM of that text (tests/oracles/chromium_page.py) for
// two chapters of each book, the engine's own parse of it in one piece
// (bookview web-dom -html) for every chapter.
#include <gtest/gtest.h>

#include <algorithm>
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

namespace web_assembly_oracle {
namespace {

using testsupport::quoted;
using testsupport::run_command;

std::string tool(const char* name) {
  return quoted(std::string(TOOLS_BIN_DIR) + "/" + name + "/" + name);
}
std::string oracle(const char* name) {
  return quoted(PYTHON3_EXECUTABLE) + " " + quoted(std::string(ORACLES_DIR) + "/" + name);
}
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
// Chapters whose cut cannot give the whole text's tree: a fragment written
// with the XML self-closing form of an element that HTML never closes that
// way ("<h1/>" in internallinks' publ.xhtml) is parsed as a complete
// fragment, while the whole text leaves the element open over the
// skeleton text that follows it.
bool openEndedFragments(const std::string& path) {
  const std::string name = "/internallinks/OEBPS/publ.xhtml";
  return path.size() >= name.size() &&
         path.compare(path.size() - name.size(), name.size(), name) == 0;
}

std::string withoutScripts(const std::string& dom) {
  static const std::regex script("<script\\b[^>]*>[\\s\\S]*?</script>", std::regex::icase);
  return std::regex_replace(dom, script, "");
}

TEST(WebAssemblyOracle, UpdaterBuildsTheReassembledChapters) {
  ASSERT_TRUE(testsupport::tool_available("chromium")) << "Chromium is the oracle here";
  testsupport::ScratchFolder dir("vistrel-assembly");
  std::vector<std::string> documents;
  std::string why;
  ASSERT_TRUE(testsupport::unpack_book_documents(testsupport::book_corpus_dir(), dir.path(),
                                                 documents, why))
      << why;
  std::map<std::string, std::vector<std::string>> books;
  for (const std::string& path : documents)
    books[path.substr(0, path.find('/', dir.path().size() + 1))].push_back(path);
  size_t chapters = 0, withChromium = 0;
  for (auto& [book, files] : books) {
    std::sort(files.begin(), files.end());
    std::string names;
    for (const std::string& f : files) names += " " + quoted(f);
    const std::string out = book + "/stream", lines = book + "/lines", uncut = book + "/uncut";
    // Cut small so that chapters fall into many fragments.
    const testsupport::CommandRun cut =
        run_command(tool("bookdump") + " v8cut -size 1200 -uncut " + quoted(uncut) + " " +
                    quoted(out) + names + " > " + quoted(lines));
    ASSERT_EQ(cut.status, 0) << book;
    const testsupport::CommandRun assembled =
        run_command(oracle("v8_reassemble.py") + " -write " + quoted(book) + " " + quoted(out) +
                    " " + quoted(lines) + " " + quoted(uncut));
    ASSERT_EQ(assembled.status, 0) << book << "\n" << assembled.out;
    const testsupport::CommandRun fed =
        run_command(tool("bookview") + " vistrel-assemble " + quoted(out) + " " + quoted(lines) +
                    " " + quoted(book));
    EXPECT_EQ(fed.status, 0) << book << "\n" << fed.out;
    for (size_t n = 0; n < files.size(); ++n) {
      SCOPED_TRACE(files[n]);
      const std::string text = book + "/assembled-" + std::to_string(n) + ".html";
      const std::string ours = readFile(book + "/dom-" + std::to_string(n) + ".html");
      const testsupport::CommandRun whole =
          run_command(tool("bookview") + " web-dom -html " + quoted(text));
      ASSERT_EQ(whole.status, 0);
      if (!openEndedFragments(files[n])) {
        EXPECT_EQ(ours, whole.out);
      }
      ++chapters;
      if (n >= 2) continue;
      const testsupport::CommandRun chromium =
          run_command(oracle("chromium_page.py") + " dom " + quoted(text));
      ASSERT_EQ(chromium.status, 0);
      EXPECT_EQ(withoutScripts(ours), chromium.out);
      ++withChromium;
    }
  }
  EXPECT_GT(chapters, 0u);
  EXPECT_GT(withChromium, 0u);
}

}  // namespace
}  // namespace web_assembly_oracle
