// The package builder over a package with a TOC step: load, build, the
// manifest with the make's products, repeated and clean builds.
#include <gtest/gtest.h>
#include <sys/time.h>

#include <cstdio>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "MakeTestSupport.h"
#include "converter/driver/XOPFBuilder.h"
#include "converter/driver/XmlMake.h"
#include "support/RunCommand.h"
#include "support/TestPaths.h"

using namespace maketest;

namespace {

std::string bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void set_age(const std::string& path, int seconds_ago) {
  const time_t when = std::time(nullptr) - seconds_ago;
  struct timeval times[2] = {{when, 0}, {when, 0}};
  utimes(path.c_str(), times);
}

int count(const std::vector<std::string>& codes, const std::string& code) {
  int n = 0;
  for (const std::string& c : codes)
    if (c.rfind(code, 0) == 0) ++n;
  return n;
}

// The TOC fixture copied into a scratch folder.
struct TocBook {
  TocBook() {
    for (const char* name : {"book.opf", "c1.html", "c2.html"})
      folder.write(name, bytes(std::string(TEST_DATA_DIR) + "/make/toc/" + name));
  }
  std::string path(const char* name) const { return folder.path() + "/" + name; }
  std::string toc() const { return path("book_opfcache/toc-toc.xml"); }
  std::string record() const { return path("book_opfcache/build_parameters.xml"); }
  ScratchFolder folder;
};

}  // namespace

TEST(XOPFBuilderTest, PackageWithoutMakeListsItsOwnItems) {
  ScratchFolder folder;
  const std::string path = folder.write(
      "book.opf",
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<package xmlns=\"http://www.idpf.org/2007/opf\" "
      "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" version=\"2.0\" unique-identifier=\"u\">"
      "<metadata><dc:title>T</dc:title><dc:language>en</dc:language>"
      "<dc:identifier id=\"u\">x</dc:identifier></metadata><manifest>"
      "<item id=\"c0\" href=\"a%20b.html\" media-type=\"application/xhtml+xml\"/>"
      "<item id=\"p\" href=\"p.png\" media-type=\"image/png\"/></manifest>"
      "<spine><itemref idref=\"c0\"/></spine></package>\n");
  RecordingSink sink;
  XOPFBuilder builder;
  ASSERT_TRUE(builder.load(u(path)));
  EXPECT_FALSE(builder.needs_build());
  EXPECT_FALSE(builder.has_layout_record());
  EXPECT_EQ(builder.count_items(), 2);
  String id, href, type;
  ASSERT_TRUE(builder.get_item_at(0, id, href, type));
  EXPECT_EQ(text_of(href), "a b.html");
  EXPECT_FALSE(builder.get_item_at(2, id, href, type));
  EXPECT_TRUE(builder.build(false));  // nothing to run, no record written
  EXPECT_TRUE(bytes(folder.path() + "/book_opfcache/build_parameters.xml").empty());
}

TEST(XOPFBuilderTest, UnsupportedPluginFailsTheLoad) {
  ScratchFolder folder;
  const std::string path = folder.write(
      "book.opf",
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<package xmlns=\"http://www.idpf.org/2007/opf\" "
      "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" version=\"2.0\" unique-identifier=\"u\">"
      "<metadata><dc:title>T</dc:title><dc:language>en</dc:language>"
      "<dc:identifier id=\"u\">x</dc:identifier></metadata><manifest>"
      "<item id=\"c0\" href=\"c0.html\" media-type=\"application/xhtml+xml\"/>"
      "<item id=\"x\" href=\"x.html\" media-type=\"text/html\" plugin-id=\"cmd:rm -rf /\"/>"
      "</manifest><spine><itemref idref=\"c0\"/></spine></package>\n");
  RecordingSink sink;
  XOPFBuilder builder;
  EXPECT_FALSE(builder.load(u(path)));
  EXPECT_EQ(count(sink.codes, "E27020"), 1);
}

TEST(XOPFBuilderTest, TocBuildMatchesTheOracleAndRepeatsNothingUnchanged) {
  TocBook book;
  RecordingSink sink;
  XOPFBuilder builder;
  ASSERT_TRUE(builder.load(u(book.path("book.opf"))));
  ASSERT_TRUE(builder.needs_build());
  // The manifest: the package's items (the TOC item reading the product's
  // file), then the product.
  ASSERT_EQ(builder.count_items(), 4);
  String id, href, type;
  ASSERT_TRUE(builder.get_item_at(3, id, href, type));
  EXPECT_EQ(text_of(id), "toc");
  EXPECT_EQ(text_of(href), book.toc());
  EXPECT_EQ(text_of(type), "text/xml");
  ASSERT_TRUE(builder.get_item_by_id(u("TOC"), href, type));
  EXPECT_EQ(text_of(href), book.toc());

  ASSERT_TRUE(builder.build(false)) << (sink.codes.empty() ? "" : sink.codes.back());
  EXPECT_EQ(count(sink.codes, "I7001"), 1);
  const std::string toc = bytes(book.toc());
  const std::string expected =
      testsupport::run_command(std::string(PYTHON3_EXECUTABLE) + " " + ORACLES_DIR +
                               "/toc_levels.py h1,h2 " + book.folder.path() + " c1.html c2.html")
          .out;
  EXPECT_EQ(toc, expected);
  for (const std::string& file : {book.toc(), book.record(), book.path("c1.html")})
    EXPECT_EQ(std::system(("xmllint --noout '" + file + "'").c_str()), 0) << file;

  // Inputs older than the products: nothing runs, nothing is rewritten.
  for (const char* name : {"book.opf", "c1.html", "c2.html"}) set_age(book.path(name), 300);
  set_age(book.toc(), 100);
  const std::string html = bytes(book.path("c1.html"));
  const std::string record = bytes(book.record());
  sink.codes.clear();
  ASSERT_TRUE(builder.build(false));
  EXPECT_EQ(count(sink.codes, "I7001"), 0);
  EXPECT_EQ(bytes(book.record()), record);
  EXPECT_EQ(bytes(book.path("c1.html")), html);

  // A newer input runs the step again: same anchors, the HTML left alone.
  set_age(book.path("c2.html"), 10);
  sink.codes.clear();
  ASSERT_TRUE(builder.build(false));
  EXPECT_EQ(count(sink.codes, "I7001"), 1);
  EXPECT_EQ(bytes(book.toc()), toc);
  EXPECT_EQ(bytes(book.path("c1.html")), html);

  // Clean, then build: the step runs.
  for (const char* name : {"book.opf", "c1.html", "c2.html"}) set_age(book.path(name), 300);
  set_age(book.toc(), 100);
  sink.codes.clear();
  ASSERT_TRUE(builder.build(true));
  EXPECT_EQ(count(sink.codes, "I7001"), 1);
  EXPECT_EQ(bytes(book.toc()), toc);
}

TEST(XOPFBuilderTest, ChangedStepRunsAgainAndCleanSparesFilesOutsideTheBook) {
  ScratchFolder outer;
  const std::string book = outer.path() + "/book";
  std::system(("mkdir -p '" + book + "'").c_str());
  const std::string outside = outer.write("outside.ogg", "keep me");
  outer.write("book/inside.mp3", "sound");
  outer.write("book/inside.ogg", "old product");
  const auto write_package = [&](const std::string& note) {
    return outer.write(
        "book/book.opf",
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<package "
        "xmlns=\"http://www.idpf.org/2007/opf\" "
        "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" version=\"2.0\" unique-identifier=\"u\">"
        "<metadata><dc:title>T</dc:title><dc:language>en</dc:language>"
        "<dc:identifier id=\"u\">x</dc:identifier></metadata><manifest>"
        "<item id=\"c0\" href=\"c0.html\" media-type=\"application/xhtml+xml\"/>"
        "<item id=\"in\" href=\"inside.mp3\" media-type=\"audio/mpeg\" plugin-id=\"audio-convert\" "
        "note=\"" +
            note +
            "\"/>"
            "<item id=\"out\" href=\"../outside.mp3\" media-type=\"audio/mpeg\" "
            "plugin-id=\"audio-convert\"/></manifest>"
            "<spine><itemref idref=\"c0\"/></spine></package>\n");
  };
  const std::string package = write_package("first");
  RecordingSink sink;
  const auto age = [&] {
    set_age(book + "/book.opf", 300);
    set_age(book + "/inside.mp3", 300);
    set_age(book + "/inside.ogg", 100);
  };
  const auto build = [&](bool clean) {
    sink.codes.clear();
    XOPFBuilder builder;
    EXPECT_TRUE(builder.load(u(package)));
    EXPECT_TRUE(builder.build(clean));
    return count(sink.codes, "I7001");
  };
  age();
  EXPECT_EQ(build(false), 2);  // nothing recorded yet
  age();
  EXPECT_EQ(build(false), 0);  // unchanged and up to date
  write_package("second");
  age();
  EXPECT_EQ(build(false), 1);  // the changed step only
  EXPECT_NE(bytes(book + "/book_opfcache/build_parameters.xml").find("note=\"second\""),
            std::string::npos);
  age();
  EXPECT_EQ(build(true), 2);  // clean, then everything
  // Clean removed the product inside the book and left the one outside.
  EXPECT_EQ(bytes(outside), "keep me");
  EXPECT_TRUE(bytes(book + "/inside.ogg").empty());
}

TEST(XOPFBuilderTest, TocCandidateOutsideTheBookIsNotRewritten) {
  ScratchFolder outer;
  std::system(("mkdir -p '" + outer.path() + "/book'").c_str());
  const std::string html =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<html><body><h1>Heading</h1></body></html>\n";
  const std::string foreign = outer.write("foreign.html", html);
  const std::string package = outer.write(
      "book/book.opf",
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<package xmlns=\"http://www.idpf.org/2007/opf\" "
      "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" version=\"2.0\" unique-identifier=\"u\">"
      "<metadata><dc:title>T</dc:title><dc:language>en</dc:language>"
      "<dc:identifier id=\"u\">x</dc:identifier></metadata><manifest>"
      "<item id=\"toc\" href=\"toc.xml\" media-type=\"text/xml\" plugin-id=\"toc\">"
      "<level depth=\"1\" tag=\"h1\"/></item>"
      "<item id=\"f\" href=\"../foreign.html\" media-type=\"text/x-oeb1-document\"/></manifest>"
      "<spine><itemref idref=\"f\"/></spine></package>\n");
  RecordingSink sink;
  XOPFBuilder builder;
  ASSERT_TRUE(builder.load(u(package)));
  ASSERT_TRUE(builder.build(false));
  EXPECT_EQ(bytes(foreign), html);
  EXPECT_EQ(count(sink.codes, "W14211"), 1);
  EXPECT_NE(bytes(outer.path() + "/book/book_opfcache/toc-toc.xml").find("#qlv_toc_0"),
            std::string::npos);
}
