// The debug dump: its three files and the exact form of a section; two
// threads never interleave their sections.
#include <gtest/gtest.h>

#include <thread>

#include "CssTestSupport.h"
#include "converter/css/DebugDump.h"
#include "support/TestScale.h"

namespace {

using css_test::read_file;
using css_test::u8;

// Checks the dump by opening it on a base path, sending sections through write and comparing the
// bytes read back from the files beside that path. The last argument of write picks the file: 0
// and 1 go to the two style files, 2 to the cleaner dump, whose name follows the third argument of
// open. The files are read while the dump object is still alive, so write has to leave its bytes
// visible when it returns.
const std::string kRule(66, '_');

TEST(DebugDump, WritesNamedAndNumberedSections) {
  css_test::TempDir dir;
  DebugDump dump;
  const std::string base = dir.path("a.opf");
  EXPECT_TRUE(dump.open(u8(base), true, true));
  EXPECT_EQ(dump.write(u8("p { a: 1 }"), u8("/books/OEBPS/a.css"), 1), 1);
  EXPECT_EQ(dump.write(u8("q {}"), u8("b.css"), 0), 1);
  EXPECT_EQ(dump.write(u8("<html/>"), u8("/x/c.html"), 2), 1);
  EXPECT_EQ(dump.write(u8("<p/>"), u8("/x/d.html"), 2), 1);
  EXPECT_EQ(dump.write(u8("ignored"), u8("e.css"), 3), 0);
  EXPECT_EQ(read_file(base + "_style_zq8.css"),
            "\na.css ___start" + kRule + "\np { a: 1 }a.css\n___end" + kRule + "\n");
  EXPECT_EQ(read_file(base + "_style_t7.css"),
            "\nb.css ___start" + kRule + "\nq {}b.css\n___end" + kRule + "\n");
  EXPECT_EQ(read_file(base + "_Html_Cleaner_dump"),
            "\nIndex : 1 ___start" + kRule + "\n<html/>\n___end" + kRule + "\n" +
                "\nIndex : 2 ___start" + kRule + "\n<p/>\n___end" + kRule + "\n");
  // The counter holds the next number: the two numbered sections took 1 and 2, and neither the
  // named sections nor the refused kind 3 moved it.
  EXPECT_EQ(dump.get_index(), 3u);
}

TEST(DebugDump, TextsGoOutInUtf8AndTheTidyDumpHasItsName) {
  css_test::TempDir dir;
  DebugDump dump;
  EXPECT_TRUE(dump.open(u8(dir.path("b.epub")), true, false));
  String latin("caf\xE9", String::ENC_WESTERN);
  EXPECT_EQ(dump.write(latin, u8("x.css"), 0), 1);
  // The byte E9 becomes C3 A9 in the file, and x.css follows at once because the footer repeats
  // the name with no line break after the body.
  EXPECT_NE(read_file(dir.path("b.epub_style_t7.css")).find("caf\xC3\xA9x.css"), std::string::npos);
  EXPECT_EQ(dump.write(u8("<b/>"), u8("y"), 2), 1);
  EXPECT_NE(read_file(dir.path("b.epub_Tidy_Cleaner_dump")).find("<b/>"), std::string::npos);
}

TEST(DebugDump, OffWritesNothing) {
  DebugDump dump;
  EXPECT_EQ(dump.write(u8("x"), u8("a.css"), 1), 0);
  EXPECT_TRUE(dump.open(u8("/nowhere/a.opf"), false, true));
  EXPECT_EQ(dump.write(u8("x"), u8("a.css"), 1), 0);
  // A file that cannot be created is not written.
  EXPECT_FALSE(dump.open(u8("/no/such/folder/a.opf"), true, true));
  EXPECT_EQ(dump.write(u8("x"), u8("a.css"), 1), 0);
}

TEST(DebugDump, ConcurrentSectionsNeverInterleave) {
  css_test::TempDir dir;
  DebugDump dump;
  ASSERT_TRUE(dump.open(u8(dir.path("t.opf")), true, true));
  const uint32_t sections = test_scale::repetitions(1000, 4);
  auto writer = [&](char tag) {
    const std::string body(200, tag);
    for (uint32_t i = 0; i < sections; ++i) dump.write(u8(body), u8("x"), 2);
  };
  std::thread a(writer, 'a');
  std::thread b(writer, 'b');
  a.join();
  b.join();
  const std::string text = read_file(dir.path("t.opf_Html_Cleaner_dump"));
  // Every section is whole: header, one body of one letter, footer; the
  // indexes run 1, 2, ... without a gap.
  size_t at = 0;
  uint32_t index = 1;
  uint32_t count_a = 0;
  while (at < text.size()) {
    const std::string header = "\nIndex : " + std::to_string(index) + " ___start" + kRule + "\n";
    ASSERT_EQ(text.compare(at, header.size(), header), 0) << "section " << index;
    at += header.size();
    // At the very end of the text this reads a null character, so a section cut off after its
    // header fails the next check instead of reading past the end.
    const char tag = text[at];
    ASSERT_TRUE(tag == 'a' || tag == 'b');
    ASSERT_EQ(text.compare(at, 200, std::string(200, tag)), 0);
    count_a += tag == 'a';
    at += 200;
    const std::string footer = "\n___end" + kRule + "\n";
    ASSERT_EQ(text.compare(at, footer.size(), footer), 0);
    at += footer.size();
    ++index;
  }
  EXPECT_EQ(index - 1, 2 * sections);
  // With the total already at 2 * sections, this count also fixes the share of b.
  EXPECT_EQ(count_a, sections);
}

}  // namespace
