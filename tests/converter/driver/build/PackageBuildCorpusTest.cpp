// Every corpus book, unpacked into a scratch folder, converts from its
// package document with exit code 0 or 1, and its book holds what the
// independent readers find in the package: title (record 0), creators and
// language (EXTH 100 and 524), and the first chapter's opening words in the
// text.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "PackageBuildSupport.h"
#include "support/BookCorpus.h"

namespace {

using namespace buildtest;

// Unpacks the whole EPUB (entries that would leave the folder skipped; names
// without the UTF-8 flag read as UTF-8 when they decode so) and
// gives the package path that META-INF/container.xml names.
std::string unpack_epub(const std::string& epub, const std::string& folder) {
  static const char kScript[] =
      "import sys, zipfile, os, xml.etree.ElementTree as ET\n"
      "src, dst = sys.argv[1], sys.argv[2]\n"
      "with zipfile.ZipFile(src) as z:\n"
      "    for info in z.infolist():\n"
      "        name = info.filename\n"
      "        if not info.flag_bits & 0x800:\n"
      "            try:\n"
      "                name = name.encode('cp437').decode('utf-8')\n"
      "            except UnicodeError:\n"
      "                pass\n"
      "        parts = name.split('/')\n"
      "        if '..' in parts or name.startswith('/') or info.is_dir():\n"
      "            continue\n"
      "        target = os.path.join(dst, *parts)\n"
      "        os.makedirs(os.path.dirname(target), exist_ok=True)\n"
      "        with open(target, 'wb') as f:\n"
      "            f.write(z.read(info))\n"
      "root = ET.parse(os.path.join(dst, 'META-INF', 'container.xml')).getroot()\n"
      "for el in root.iter():\n"
      "    if el.tag.endswith('rootfile'):\n"
      "        print(os.path.join(dst, el.get('full-path')))\n"
      "        break\n";
  const std::string script = folder + "/unpack.py";
  write_file(script, kScript);
  std::string out = run_command(quoted(PYTHON3_EXECUTABLE) + " " + quoted(script) + " " +
                                quoted(epub) + " " + quoted(folder + "/book"))
                        .out;
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

// The package's "dc NAME ID VALUE" values of one name, and its main title.
std::vector<std::string> dc_values(const std::string& opf_lines, const std::string& name) {
  std::vector<std::string> out;
  for (const std::string& line : lines_of(opf_lines)) {
    const std::string prefix = "dc\t" + name + "\t";
    if (line.compare(0, prefix.size(), prefix) != 0) continue;
    const size_t tab = line.find('\t', prefix.size());
    if (tab != std::string::npos) out.push_back(line.substr(tab + 1));
  }
  return out;
}

std::string main_title(const std::string& opf_lines) {
  for (const std::string& line : lines_of(opf_lines))
    if (line.compare(0, 6, "title\t") == 0) return line.substr(6);
  const std::vector<std::string> titles = dc_values(opf_lines, "title");
  return titles.empty() ? std::string() : titles.front();
}

// Whether needle appears in haystack as a contiguous run.
bool contains_run(const std::vector<std::string>& haystack,
                  const std::vector<std::string>& needle) {
  return std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end()) !=
         haystack.end();
}

std::vector<std::string> corpus_books() {
  std::vector<std::string> books;
  std::error_code ignored;
  for (const auto& entry :
       std::filesystem::directory_iterator(testsupport::book_corpus_dir(), ignored))
    if (entry.path().extension() == ".epub") books.push_back(entry.path().string());
  std::sort(books.begin(), books.end());
  return books;
}

// The landmarks of the package's navigation document that reach the
// version-7 guide as they are: "toc" and "bodymatter" (as "text"), as
// reference lines TYPE TITLE.
std::vector<std::pair<std::string, std::string>> guide_landmarks(const std::string& opf,
                                                                 const std::string& package) {
  std::vector<std::pair<std::string, std::string>> out;
  for (const std::string& line : lines_of(package)) {
    std::vector<std::string> f;
    std::istringstream in(line);
    for (std::string part; std::getline(in, part, '\t');) f.push_back(part);
    if (f.size() < 5 || f[0] != "item" || f[4].find("nav") == std::string::npos) continue;
    const std::string nav = (std::filesystem::path(opf).parent_path() / f[2]).string();
    for (const std::string& row : lines_of(oracle("nav.py", "nav " + quoted(nav) + " landmarks"))) {
      std::vector<std::string> r;
      std::istringstream fields(row);
      for (std::string part; std::getline(fields, part, '\t');) r.push_back(part);
      if (r.size() < 4) continue;
      if (r[1] == "toc") out.emplace_back("toc", r[2]);
      if (r[1] == "bodymatter") out.emplace_back("text", r[2]);
    }
    break;
  }
  return out;
}

TEST(PackageBuildCorpus, EveryBookConvertsAndReadsBack) {
  const std::vector<std::string> books = corpus_books();
  ASSERT_FALSE(books.empty()) << "no *.epub in " << testsupport::book_corpus_dir();
  for (const std::string& epub : books) {
    SCOPED_TRACE(epub);
    Scratch scratch;
    ASSERT_FALSE(scratch.path().empty());
    const std::string opf = unpack_epub(epub, scratch.path());
    ASSERT_TRUE(std::filesystem::is_regular_file(opf)) << opf;

    const Conversion c = convert(opf, "book.tavo");
    EXPECT_TRUE(c.status == 0 || c.status == 1) << c.status << "\n" << c.out;
    ASSERT_TRUE(std::filesystem::is_regular_file(c.book)) << c.out;

    const std::string package = oracle("opf.py", quoted(opf));
    const auto items = exth_items(c.book);
    // The authors are the creators with the "aut" role (or those with no
    // role): each item 100 names a creator, and a book with creators has one.
    const std::vector<std::string> creators = dc_values(package, "creator");
    const auto authors = items.equal_range(100);
    for (auto it = authors.first; it != authors.second; ++it)
      EXPECT_NE(std::find_if(creators.begin(), creators.end(),
                             [&](const std::string& c) { return "\"" + c + "\"" == it->second; }),
                creators.end())
          << it->second;
    if (!creators.empty()) {
      EXPECT_NE(authors.first, authors.second);
    }
    const std::vector<std::string> languages = dc_values(package, "language");
    ASSERT_FALSE(languages.empty());
    EXPECT_TRUE(has_item(items, 524, "\"" + languages.front() + "\"")) << languages.front();
    const std::string title = main_title(package);
    EXPECT_NE(oracle("record0.py", quoted(c.book)).find("\ntitle \"" + title + "\"\n"),
              std::string::npos)
        << title;

    const std::string text_path = scratch.path() + "/text.html";
    const std::string book_text = bookdump("text " + quoted(c.book));
    write_file(text_path, book_text);
    // Every landmark has its type; toc and bodymatter are guide references.
    EXPECT_EQ(c.out.find("W14022"), std::string::npos) << c.out;
    const std::string guide = book_text.substr(0, book_text.find("</guide>"));
    for (const auto& [type, title] : guide_landmarks(opf, package))
      EXPECT_NE(guide.find("<reference title=\"" + title + "\" type=\"" + type + "\""),
                std::string::npos)
          << type << " " << title << "\n"
          << guide;
    // A spine of images alone (SVG pages) has no chapter text.
    const std::vector<std::string> chapter = lines_of(oracle("chapter_words.py", quoted(opf)));
    if (chapter.empty()) continue;
    const std::vector<std::string> text =
        lines_of(oracle("chapter_words.py", "--markup " + quoted(text_path)));
    EXPECT_TRUE(contains_run(text, chapter)) << chapter.front();
  }
}

// The largest corpus book, the longest run of the build's threads: under
// ThreadSanitizer a report fails the program (and so this test).
TEST(PackageBuildCorpusThreads, LargestBookConverts) {
  const std::vector<std::string> books = corpus_books();
  ASSERT_FALSE(books.empty()) << "no *.epub in " << testsupport::book_corpus_dir();
  const std::string largest =
      *std::max_element(books.begin(), books.end(), [](const std::string& a, const std::string& b) {
        return std::filesystem::file_size(a) < std::filesystem::file_size(b);
      });
  SCOPED_TRACE(largest);
  Scratch scratch;
  ASSERT_FALSE(scratch.path().empty());
  const std::string opf = unpack_epub(largest, scratch.path());
  ASSERT_TRUE(std::filesystem::is_regular_file(opf)) << opf;
  const Conversion c = convert(opf, "book.tavo");
  EXPECT_TRUE(c.status == 0 || c.status == 1) << c.status << "\n" << c.out;
  EXPECT_EQ(c.out.find("ThreadSanitizer"), std::string::npos) << c.out;
  EXPECT_TRUE(std::filesystem::is_regular_file(c.book)) << c.out;
}

}  // namespace
