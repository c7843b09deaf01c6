// Generated EPUB books (tests/oracles/epub_fixture.py) converted by the
// program: the message lines of a book with many files, the landmarks as
// guide items, and file names outside ASCII.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "converter/driver/build/PackageBuildSupport.h"

namespace {

using namespace buildtest;

// Writes the fixture book: epub_fixture.py ARGS... (each argument quoted).
bool make_book(const std::vector<std::string>& args) {
  std::string command =
      quoted(PYTHON3_EXECUTABLE) + " " + quoted(std::string(ORACLES_DIR) + "/epub_fixture.py");
  for (const std::string& a : args) command += " " + quoted(a);
  return run_command(command + " 2>&1").status == 0;
}

// The printed lines, with the unpack folder (a random name in the
// temporary folder, wherever TMPDIR puts it) replaced by /tmp/WORK and line
// ends cut.
std::vector<std::string> message_lines(const std::string& out) {
  static const std::regex work(R"((/[^\s/:]+)*/tavo-[A-Za-z0-9]{6})");
  std::vector<std::string> lines;
  for (std::string line : lines_of(std::regex_replace(out, work, "/tmp/WORK"))) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// Every message line whose code is code, with the line that follows it.
std::vector<std::string> messages_of(const std::vector<std::string>& lines,
                                     const std::string& code) {
  std::vector<std::string> out;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].find(code + ":") == std::string::npos) continue;
    out.push_back(lines[i] + (i + 1 < lines.size() ? "\n" + lines[i + 1] : ""));
  }
  return out;
}

uint32_t be32(const std::string& bytes, size_t at) {
  if (at + 4 > bytes.size()) return 0xFFFFFFFFu;
  uint32_t v = 0;
  for (size_t i = 0; i < 4; ++i) v = v << 8 | static_cast<unsigned char>(bytes[at + i]);
  return v;
}

// The record number of the version-8 "$GUIDE" index: the version-8 record
// 0 follows the BOUNDARY record and names the index at offset 260,
// counted from itself. -1 when the book has none.
long v8_guide_record(const std::string& book) {
  std::ifstream in(book, std::ios::binary);
  const std::string d((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (d.size() < 78) return -1;
  const uint32_t count = static_cast<unsigned char>(d[76]) << 8 | static_cast<unsigned char>(d[77]);
  for (uint32_t i = 0; i + 1 < count; ++i) {
    const uint32_t at = be32(d, 78 + 8 * i);
    if (at >= d.size() || d.compare(at, 8, "BOUNDARY") != 0) continue;
    const uint32_t r0 = be32(d, 78 + 8 * (i + 1));
    const uint32_t guide = be32(d, static_cast<size_t>(r0) + 260);
    return guide == 0xFFFFFFFFu ? -1 : static_cast<long>(i + 1 + guide);
  }
  return -1;
}

// The version-7 guide: the <guide> element of the book's text.
std::string v7_guide(const std::string& book) {
  const std::string text = bookdump("text " + quoted(book));
  const size_t start = text.find("<guide>");
  const size_t end = text.find("</guide>");
  return start == std::string::npos || end == std::string::npos ? ""
                                                                : text.substr(start, end - start);
}

// 150 chapters parsed by the build's threads while the name table fills
// and is recycled: every message names what its caller registered, and ten
// runs print the same lines.
TEST(GeneratedBookMessages, ManyFilesNameTheirOwnTagsSheetsAndLinks) {
  Scratch scratch;
  ASSERT_FALSE(scratch.path().empty());
  const std::string epub = scratch.path() + "/many.epub";
  ASSERT_TRUE(make_book({"many", epub, "150"}));
  const Conversion first = convert(epub, "many.tavo");
  ASSERT_TRUE(first.status == 0 || first.status == 1) << first.out;
  const std::vector<std::string> lines = message_lines(first.out);

  const std::string file_line =
      R"(\n      in file: /tmp/WORK/OEBPS/c[0-9]+\.xhtml     line: 0000002)";
  const std::string sheet = R"(/tmp/WORK/OEBPS/s[0-9]+\.css)";
  struct Row {
    const char* code;
    std::string pattern;  // the message and the line after it
    size_t count;         // limited warnings share one budget of 50
  };
  const Row rows[] = {
      {"W29004",
       "Warning\\(inputpreprocessor\\):W29004: Forcefully closed opened Tag: <b>" + file_line, 25},
      {"W29007", "Warning\\(inputpreprocessor\\):W29007: Rejected unknown tag: <frob>" + file_line,
       25},
      {"W28001",
       "Warning\\(htmlprocessor\\):W28001: .* Removing the CSS property: 'max-width' in file: " +
           sheet + "\n.*",
       150},
      {"W14001",
       R"(Warning\(tavogen\):W14001: Hyperlink not resolved:  c[0-9]+\.xhtml#nowhere\n.*)", 150},
      {"I1046",
       R"(Info\(tavogen\):I1046: Found UNICODE range: (Basic Latin U\+0020-U\+007E|)"
       R"(Greek and Coptic U\+0370-U\+03FF)\n.*)",
       2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.code);
    const std::vector<std::string> found = messages_of(lines, row.code);
    EXPECT_EQ(found.size(), row.count);
    const std::regex pattern(row.pattern);
    for (const std::string& m : found) EXPECT_TRUE(std::regex_match(m, pattern)) << m;
  }
  // Chapter k's sheet and its link to chapter k + 1 are named in order.
  const std::vector<std::string> sheets = messages_of(lines, "W28001");
  for (size_t k = 1; k <= sheets.size(); ++k)
    EXPECT_NE(sheets[k - 1].find("/s" + std::to_string(k) + ".css\n"), std::string::npos)
        << sheets[k - 1];

  for (int run = 2; run <= 10; ++run) {
    const Conversion again = convert(epub, "many.tavo");
    EXPECT_EQ(message_lines(again.out), lines) << "run " << run;
  }
}

// The landmarks of the navigation document are the guide: the cover page
// gives way to the cover image, the toc and the bodymatter (as "text")
// reach both versions' guides.
TEST(GeneratedBookLandmarks, CoverTocAndBodymatterReachTheBook) {
  Scratch scratch;
  ASSERT_FALSE(scratch.path().empty());
  const std::string epub = scratch.path() + "/landmarks.epub";
  ASSERT_TRUE(make_book({"landmarks", epub}));
  const Conversion c = convert(epub, "landmarks.tavo");
  ASSERT_TRUE(c.status == 0 || c.status == 1) << c.out;
  EXPECT_EQ(c.out.find("W14022"), std::string::npos) << c.out;
  EXPECT_EQ(c.out.find("W14021"), std::string::npos) << c.out;
  // cover: the cover image is the book's cover, its page is left out.
  const auto items = exth_items(c.book);
  EXPECT_EQ(items.count(201), 1u) << c.out;
  EXPECT_EQ(bookdump("text " + quoted(c.book)).find("alt=\"cover\""), std::string::npos);
  const std::string v7 = v7_guide(c.book);
  EXPECT_NE(v7.find("<reference title=\"Table of contents\" type=\"toc\"  filepos=0"),
            std::string::npos)
      << v7;
  EXPECT_NE(v7.find("<reference title=\"Start of text\" type=\"text\"  filepos=0"),
            std::string::npos)
      << v7;
  EXPECT_EQ(v7.find("cover"), std::string::npos) << v7;
  const long guide = v8_guide_record(c.book);
  ASSERT_GE(guide, 0);
  const std::vector<std::string> v8 =
      lines_of(bookdump("index " + quoted(c.book) + " " + std::to_string(guide)));
  ASSERT_EQ(v8.size(), 2u);
  EXPECT_EQ(v8[0].rfind("text ", 0), 0u) << v8[0];
  EXPECT_EQ(v8[1].rfind("toc ", 0), 0u) << v8[1];
}

// A chapter whose file name lies outside ASCII: in the archive as UTF-8
// (with or without the archive's UTF-8 flag), in the package and the
// navigation document plain or percent-encoded, composed or decomposed.
TEST(GeneratedBookNames, FilesOutsideAsciiConvertWithTheirTableOfContents) {
  const std::string e = "\xC3\xA9";                   // é composed
  const std::string e_split = "e\xCC\x81";            // e and the combining acute accent
  const std::string jp = "\xE6\x9C\xAC\xE6\x96\x87";  // two kanji
  struct Case {
    const char* what;
    std::string file;
    std::string href;
    bool flag;
  };
  const Case cases[] = {
      {"accent, plain", "content_" + e + ".xhtml", "content_" + e + ".xhtml", true},
      {"accent, percent-encoded", "content_" + e + ".xhtml", "content_%C3%A9.xhtml", true},
      {"accent, no UTF-8 flag", "content_" + e + ".xhtml", "content_%C3%A9.xhtml", false},
      {"Japanese, plain", jp + ".xhtml", jp + ".xhtml", true},
      {"Japanese, percent-encoded", jp + ".xhtml", "%E6%9C%AC%E6%96%87.xhtml", true},
      {"Japanese folder, no UTF-8 flag", jp + "/" + jp + "_" + e + ".xhtml",
       jp + "/" + jp + "_" + e + ".xhtml", false},
      {"composed file, decomposed href", "content_" + e + ".xhtml", "content_" + e_split + ".xhtml",
       true},
      {"composed file, decomposed percent-encoded href", "content_" + e + ".xhtml",
       "content_e%CC%81.xhtml", true},
      {"decomposed file, composed href", "content_" + e_split + ".xhtml", "content_" + e + ".xhtml",
       true},
      {"decomposed file, composed percent-encoded href", "content_" + e_split + ".xhtml",
       "content_%C3%A9.xhtml", true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Scratch scratch;
    ASSERT_FALSE(scratch.path().empty());
    const std::string epub = scratch.path() + "/names.epub";
    std::vector<std::string> args = {"names", epub, k.file, k.href};
    if (!k.flag) args.push_back("noflag");
    ASSERT_TRUE(make_book(args));
    const Conversion c = convert(epub, "names.tavo");
    EXPECT_TRUE(c.status == 0 || c.status == 1) << c.status << "\n" << c.out;
    EXPECT_EQ(c.out.find("Error("), std::string::npos) << c.out;
    EXPECT_EQ(c.out.find("\xC3\x83"), std::string::npos) << c.out;  // no UTF-8 read as Latin-1
    EXPECT_EQ(bookdump("ncx " + quoted(c.book)).rfind("Chapter\t", 0), 0u);
    EXPECT_NE(bookdump("text " + quoted(c.book)).find("Words with a name outside ASCII."),
              std::string::npos);
  }
}

// A spine item whose file is missing ends the run with exit 2 and an
// error that names it.
TEST(GeneratedBookNames, MissingContentFileIsNamed) {
  Scratch scratch;
  ASSERT_FALSE(scratch.path().empty());
  const std::string epub = scratch.path() + "/missing.epub";
  ASSERT_TRUE(make_book({"missing", epub, "gone_\xC3\xA9.xhtml"}));
  const Conversion c = convert(epub, "missing.tavo");
  EXPECT_EQ(c.status, 2);
  const std::vector<std::string> lines = message_lines(c.out);
  const std::vector<std::string> errors = messages_of(lines, "E21001");
  ASSERT_EQ(errors.size(), 1u) << c.out;
  EXPECT_EQ(errors[0],
            "Error(tavogen):E21001: content file not found.\n"
            "      in file: /tmp/WORK/OEBPS/gone_\xC3\xA9.xhtml");
}

}  // namespace
