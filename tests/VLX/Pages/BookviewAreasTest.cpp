// bookview areas over a file of page records written by DocumentPage: the
// areas of every link and media kind in the manager's order, hit tests,
// and a truncated file.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "TestPage.h"
#include "VLX/ReaderInternal/ExternalLink.h"
#include "VLX/ReaderInternal/FootnoteLink.h"
#include "VLX/ReaderInternal/InternalLink.h"
#include "VLX/ReaderInternal/MediaPageElements.h"
#include "VLX/ReaderInternal/NorvanLink.h"
#include "VLX/ReaderInternal/TooltipLink.h"
#include "VLX/ReaderInternal/WordPageElement.h"
#include "support/RunCommand.h"
#include "support/ScratchFolder.h"
#include "support/TestPaths.h"

namespace {

using namespace VLX::ReaderInternal;
using testpages::TestPage;
using testsupport::quoted;
using ZTM::Foundation::Rectangle;

PageElementBoundary box(const char* text, int x, int y, int w, int h) {
  return PageElementBoundary(text, Rectangle(x, y, w, h), true);
}

// Both records go into one byte vector, with offset carrying on from the first serialize to the
// second, so page number 2 on the tool's command line picks the second record. Page 1 holds a
// single word that must not turn up among the areas of page 2.
std::string records(bool truncate) {
  std::vector<unsigned char> bytes;
  unsigned int offset = 0;
  TestPage first(0, 9);
  first.addElement(new WordPageElement(TestPage::at(1), TestPage::at(2), box("a", 0, 0, 5, 5)));
  first.serialize(bytes, offset, true);

  TestPage second(10, 99);
  second.addElement(
      new WordPageElement(TestPage::at(10), TestPage::at(12), box("go", 10, 10, 30, 12)));
  second.addElement(
      new WordPageElement(TestPage::at(20), TestPage::at(22), box("web", 50, 10, 30, 12)));
  second.addElement(new AudioPageElement("clip", box("", 10, 40, 40, 20), TestPage::at(25),
                                         TestPage::at(25), true));
  // The footnote link and the store link both cover 30 to 31, so this one word gives its rectangle
  // 90,10,20,12 to two rows of the output.
  second.addElement(
      new WordPageElement(TestPage::at(30), TestPage::at(31), box("buy", 90, 10, 20, 12)));
  second.addLink(new InternalLink(TestPage::at(10), TestPage::at(12), TestPage::at(150)));
  second.addLink(new ExternalLink(TestPage::at(20), TestPage::at(22), "https://example.org/"));
  second.addLink(new FootnoteLink(TestPage::at(30), TestPage::at(31), 7));
  second.addLink(new NorvanLink(TestPage::at(30), TestPage::at(31),
                                VLX::Reader::INorvanLink::eNorvanLinkBuy, "B00CATALOG"));
  second.addLink(new TooltipLink(TestPage::at(40), TestPage::at(44), "a tip"));
  second.serialize(bytes, offset, true);
  // Losing three bytes at the end damages the second record alone. The first stays whole, which is
  // why the error checked below names record 2.
  if (truncate) bytes.resize(bytes.size() - 3);
  return std::string(bytes.begin(), bytes.end());
}

TEST(BookviewAreas, AreasOfAPageRecord) {
  testsupport::ScratchFolder folder("bookview-areas");
  const std::string file = folder.file("pages.bin");
  // The unnamed stream is destroyed at the end of the statement, so the bytes are flushed and the
  // file is closed before the tool opens it.
  std::ofstream(file, std::ios::binary) << records(false);
  const std::string bookview = quoted(std::string(TOOLS_BIN_DIR) + "/bookview/bookview");
  const auto all = testsupport::run_command(bookview + " areas " + quoted(file) + " 2");
  ASSERT_EQ(all.status, 0);
  // The store link keeps no catalogue id in its record; the tooltip's text
  // has no word on the page, so no rectangle.
  EXPECT_EQ(all.out,
            "area\t1\t10\t12\t10,10,30,12\t150\n"
            "area\t2\t20\t22\t50,10,30,12\thttps://example.org/\n"
            "area\t8192\t25\t25\t10,40,40,20\tclip\n"
            "area\t64\t30\t31\t90,10,20,12\t7\n"
            "area\t8\t30\t31\t90,10,20,12\t-\n"
            "area\t32\t40\t44\t-\ta tip\n");
  // The word "buy" covers y 10 to 22, so the point (95, 5) lies 5 above it and is found only
  // because the last argument allows a distance of 5. The word "web" ends at x 80, 15 away, and
  // stays out.
  const auto hit = testsupport::run_command(bookview + " areas " + quoted(file) + " 2 95 5 5");
  EXPECT_EQ(hit.out,
            "area\t64\t30\t31\t90,10,20,12\t7\n"
            "area\t8\t30\t31\t90,10,20,12\t-\n");
  EXPECT_EQ(testsupport::run_command(bookview + " areas " + quoted(file) + " 2 300 300 0").out, "");
  // The file holds two records, so asking for a third exits with 1.
  EXPECT_EQ(testsupport::run_command(bookview + " areas " + quoted(file) + " 3 2>&1").status, 1);

  // Opening for output empties the file first, so nothing of the longer copy remains behind the
  // cut one.
  std::ofstream(file, std::ios::binary) << records(true);
  const auto cut = testsupport::run_command(bookview + " areas " + quoted(file) + " 2 2>&1");
  EXPECT_EQ(cut.status, 1);
  EXPECT_NE(cut.out.find("page record 2 cannot be read"), std::string::npos) << cut.out;
}

}  // namespace
