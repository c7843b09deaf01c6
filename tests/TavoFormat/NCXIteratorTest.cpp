// The table-of-contents iterator: moves over a small tree, the top-level
// count by depth, sibling indexes, secondary tables, named columns; and
// bookdump ncx / bookdump index against the writer's own description of
// large fixtures.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <random>
#include <string>

#include "NcxFixture.h"
#include "PdbTestSupport.h"
#include "TavoFormat/NCXIterator.h"
#include "support/RunCommand.h"
#include "support/TestPaths.h"

namespace {

using namespace ncxtest;

// The length is passed along, so no terminator is needed. When the argument is a literal, the
// temporary std::string lives only until the end of the calling expression, so use the result
// inside that same call.
StrDescriptor sd(const std::string& s) {
  return StrDescriptor(s.data(), static_cast<uint32_t>(s.size()));
}

// A  (A1 (A1a A1b) A2 A3)   B (B1)   C
Tree small_tree() {
  // Nodes are stored level by level, not in reading order: indexes 0 to 2 are the roots, 3 to 6
  // their children, 7 and 8 the children of A1. The links below use these indexes, and a position
  // is 100 times the index, so A1 at index 3 has position 300.
  Tree tree;
  const char* titles[] = {"A", "B", "C", "A1", "A2", "A3", "B1", "A1a", "A1b"};
  for (uint32_t i = 0; i < 9; ++i) tree.nodes.push_back(Node{titles[i], 100 * i, {}});
  tree.roots = {0, 1, 2};
  tree.nodes[0].children = {3, 4, 5};
  tree.nodes[1].children = {6};
  tree.nodes[3].children = {7, 8};
  tree.number();
  return tree;
}

// Opens a book built from the layout and keeps it alive for the iterators that point to it. A
// constructor cannot use ASSERT macros, so the outcome is stored in opened and each test asserts
// it before building an iterator.
struct OpenNcx {
  EBookPDB book;
  bool opened = false;
  explicit OpenNcx(const IndexLayout& layout) {
    // The builder is a temporary that ends with this statement, so release() hands the database
    // over to the book instead of leaving it with a smart pointer that would delete it.
    opened = book.open(ncx_book(layout).database().release(), true, 65001) == OPEN_OK;
  }
};

// Returns the title as a std::string of its own, so the text stays valid after the iterator moves
// on.
std::string title_of(NCXIterator& it) {
  StrDescriptor title;
  it.getItem().getTitle(title);
  return title.cpp_str();
}

// Walks down to A1a, back up and across to C and B1, checking the title after most moves. A failed
// move must leave the position unchanged, because later steps start from there: after the refused
// step past A1b, the parent is still A1.
TEST(NCXIterator, MovesOverTheTree) {
  const Tree tree = small_tree();
  OpenNcx f(ncx_layout(tree, {"figures", "tables"}));
  ASSERT_TRUE(f.opened);
  // The iterator is given the address of the book, so it is declared after f and destroyed before
  // it.
  std::unique_ptr<NCXIterator> it(NCXIterator::Build(&f.book, 0, true, -1));
  ASSERT_TRUE(it);
  EXPECT_EQ(title_of(*it), "A");
  // Only A, B and C count here; the secondary tables figures and tables are not siblings of the
  // main entries.
  EXPECT_EQ(it->getSiblingCount(), 3);
  EXPECT_FALSE(it->hasParent());
  EXPECT_TRUE(it->hasChild());
  ASSERT_TRUE(it->moveToFirstChild());
  EXPECT_EQ(title_of(*it), "A1");
  EXPECT_EQ(it->getSiblingCount(), 3);
  ASSERT_TRUE(it->moveToFirstChild());
  EXPECT_EQ(title_of(*it), "A1a");
  EXPECT_TRUE(it->moveToNextSibling());
  EXPECT_EQ(title_of(*it), "A1b");
  EXPECT_FALSE(it->moveToNextSibling());  // the last sub-point
  EXPECT_TRUE(it->moveToParent());
  EXPECT_EQ(title_of(*it), "A1");
  // The index belongs to the level now reached: the iterator stood on A1b, the second child, but
  // A1 is the first child of A.
  EXPECT_EQ(it->getCurSiblingIndex(), 0);
  EXPECT_TRUE(it->moveToLastSibling());
  EXPECT_EQ(title_of(*it), "A3");
  EXPECT_EQ(it->getCurSiblingIndex(), 2);
  EXPECT_TRUE(it->moveToPreviousSibling());
  EXPECT_EQ(title_of(*it), "A2");
  EXPECT_TRUE(it->moveToFirstSibling());
  EXPECT_EQ(title_of(*it), "A1");
  // Asking for the sibling count itself does not move: a failure.
  EXPECT_FALSE(it->moveToSiblingIndex(3));
  EXPECT_FALSE(it->moveToSiblingIndex(-1));
  EXPECT_EQ(title_of(*it), "A1");
  EXPECT_TRUE(it->moveToSiblingIndex(1));
  EXPECT_EQ(title_of(*it), "A2");
  EXPECT_FALSE(it->moveToFirstChild());  // no children
  EXPECT_TRUE(it->moveToParent());
  EXPECT_EQ(title_of(*it), "A");
  EXPECT_FALSE(it->moveToParent());
  EXPECT_TRUE(it->moveToLastSibling());
  EXPECT_EQ(title_of(*it), "C");
  EXPECT_FALSE(it->moveToNextSibling());
  EXPECT_TRUE(it->moveToPreviousSibling());
  ASSERT_TRUE(it->moveToFirstChild());
  EXPECT_EQ(title_of(*it), "B1");
  // A single sibling: the last sibling is where it stands.
  EXPECT_TRUE(it->moveToLastSibling());
  EXPECT_EQ(title_of(*it), "B1");
}

// Reads the values of A1 and then of its parent A, including columns looked up by name.
TEST(NCXIterator, NodeValues) {
  const Tree tree = small_tree();
  OpenNcx f(ncx_layout(tree));
  ASSERT_TRUE(f.opened);
  std::unique_ptr<NCXIterator> it(NCXIterator::Build(&f.book, 7, true, -1));
  ASSERT_TRUE(it);
  ASSERT_TRUE(it->moveToFirstChild());
  ITreeNavNode& node = it->getItem();
  EXPECT_EQ(node.getPosition(), 300);
  EXPECT_EQ(node.getDepthLevel(), 1);
  StrDescriptor text;
  node.getNodeClass(text);
  EXPECT_TRUE(text.is_empty());  // only top-level points have a class
  node.getNodeTagStr(sd("author"), text);
  EXPECT_EQ(text.cpp_str(), "author 3");
  EXPECT_EQ(node.getNodeTagInt(sd("level")), 30);
  // The result -1 does not tell a text column from a missing one, since the absent column below
  // gives it too.
  EXPECT_EQ(node.getNodeTagInt(sd("author")), -1);  // a text column
  // The descriptor still holds the author text from above, so the empty result shows that the call
  // resets its output.
  node.getNodeTagStr(sd("level"), text);
  EXPECT_TRUE(text.is_empty());  // a number column
  EXPECT_EQ(node.getNodeTagInt(sd("absent")), -1);
  EXPECT_TRUE(it->moveToParent());
  // The item is fetched again after the move, so the test does not depend on the earlier reference
  // following the iterator.
  it->getItem().getNodeClass(text);
  EXPECT_EQ(text.cpp_str(), "chapter");
}

TEST(NCXIterator, TopLevelCountByDepth) {
  // The first point has no child links: the top level is counted by depth.
  Tree tree = small_tree();
  // The last argument leaves out the child links, which is why moveToFirstChild() fails below
  // although A has children in the tree. Of the nine points only A, B and C are at the top depth,
  // hence the count of 3.
  OpenNcx f(ncx_layout(tree, {}, false));
  ASSERT_TRUE(f.opened);
  std::unique_ptr<NCXIterator> it(NCXIterator::Build(&f.book, 0, true, -1));
  ASSERT_TRUE(it);
  EXPECT_EQ(it->getRootCount(), 3);
  EXPECT_EQ(it->getSiblingCount(), 3);
  EXPECT_FALSE(it->moveToFirstChild());
  EXPECT_TRUE(it->moveToNextSibling());
  EXPECT_EQ(title_of(*it), "B");
}

// With the third argument false, the last one is a zero-based table number: 0 gives figures, 1
// gives tables, and 2 is past the end and gives null, as does -1. A null book also gives null.
TEST(NCXIterator, SecondaryTables) {
  const Tree tree = small_tree();
  OpenNcx f(ncx_layout(tree, {"figures", "tables"}));
  ASSERT_TRUE(f.opened);
  EXPECT_EQ(NCXIterator::Build(&f.book, 0, false, -1), nullptr);
  EXPECT_EQ(NCXIterator::Build(nullptr, 0, true, -1), nullptr);
  std::unique_ptr<NCXIterator> figures(NCXIterator::Build(&f.book, 0, false, 0));
  ASSERT_TRUE(figures);
  EXPECT_EQ(title_of(*figures), "figures");
  EXPECT_EQ(figures->getSiblingCount(), 1);
  // Its top entry has no siblings to move to.
  EXPECT_FALSE(figures->moveToNextSibling());
  EXPECT_FALSE(figures->moveToFirstSibling());
  // Built while the figures iterator still exists, so two iterators share one book.
  std::unique_ptr<NCXIterator> tables(NCXIterator::Build(&f.book, 0, false, 1));
  ASSERT_TRUE(tables);
  EXPECT_EQ(title_of(*tables), "tables");
  EXPECT_EQ(NCXIterator::Build(&f.book, 0, false, 2), nullptr);
  // A book without secondary tables has none to build.
  OpenNcx plain(ncx_layout(tree));
  ASSERT_TRUE(plain.opened);
  EXPECT_EQ(NCXIterator::Build(&plain.book, 0, false, 0), nullptr);
}

TEST(NCXIterator, ABookWithoutContentsGivesNoIterator) {
  indexedbook::BookBuilder builder("<html><body>x</body></html>");
  EBookPDB book;
  // The book itself opens without error, so the null results below come from the lack of contents
  // and not from a failed open.
  ASSERT_EQ(book.open(builder.database().release(), true, 65001), OPEN_OK);
  EXPECT_EQ(NCXIterator::Build(&book, 0, true, -1), nullptr);
  EXPECT_EQ(NCXIterator::Build(&book, 5u), nullptr);
}

// ---- bookdump ncx and bookdump index ------------------------------------------------

const std::string kBookdump = std::string(TOOLS_BIN_DIR) + "/bookdump/bookdump";

// Puts records into a temporary database file so that the command-line tool can read them. The
// destructor deletes the file, so the object has to outlive the commands that use its path.
class ToolFile {
 public:
  explicit ToolFile(const std::vector<std::string>& records) {
    char pattern[] = "/tmp/ncxtoolXXXXXX";
    // mkstemp() creates the file and writes the final name into pattern. The descriptor is closed
    // at once because write_file() is given the path instead.
    const int fd = mkstemp(pattern);
    if (fd >= 0) close(fd);
    path_ = pattern;
    pdbtest::PdbImage image;
    image.type = "BOOK";
    image.creator = "TAVO";
    for (const std::string& r : records) image.records.push_back(pdbtest::ImageRecord{r, 0, 0});
    pdbtest::write_file(path_, image.bytes());
  }
  ~ToolFile() { unlink(path_.c_str()); }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Compares the printed outline with the one the tree itself produces, so a wrong order, depth or
// title anywhere fails the test.
TEST(BookdumpNcx, PrintsTheOutlineOfTenThousandPoints) {
  const Tree tree = random_tree(10000, 40, 11);
  indexedbook::BookBuilder builder = ncx_book(ncx_layout(tree));
  ToolFile file(builder.records());
  const auto start = std::chrono::steady_clock::now();
  const testsupport::CommandRun run =
      testsupport::run_command("'" + kBookdump + "' ncx '" + file.path() + "'");
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // The time is only printed, not checked, so a slow machine does not fail the test.
  std::printf("bookdump ncx: 10000 points in %.3f s\n", seconds);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, tree.outline());
  // A record database that is not a book with contents.
  ToolFile plain(indexedbook::BookBuilder("<html/>").records());
  EXPECT_EQ(
      testsupport::run_command("'" + kBookdump + "' ncx '" + plain.path() + "' 2>/dev/null").status,
      1);
  // Exit status 2 stands for wrong usage, here a missing file name, while 1 above means the file
  // was read but holds no contents.
  EXPECT_EQ(testsupport::run_command("'" + kBookdump + "' ncx 2>/dev/null").status, 2);
}

TEST(BookdumpIndex, PrintsEveryKeyAndTag) {
  // 5,000 entries over several data records, keys with non-ASCII letters,
  // tags with one, several or no values, a tag with an explicit length.
  IndexLayout layout;
  layout.code_page = 65001;
  // The third fields 0x01, 0x06 and 0x18 share no bits; after the separator, 0x03 starts again
  // from the low ones. The second field of tag 9 is 2, and its entries below carry two values.
  layout.tagx = {TagDef{1, 1, 0x01, 0},  TagDef{6, 1, 0x06, 0},   TagDef{9, 2, 0x18, 0},
                 indextest::separator(), TagDef{200, 1, 0x03, 0}, indextest::separator()};
  // 5000 entries at 333 each make fifteen full records and five entries over.
  layout.entries_per_record = 333;
  // The sequence of mt19937 is fixed by the standard, and the plain remainders avoid library
  // distributions, whose results can differ between platforms.
  std::mt19937 random(3);
  std::string expected;
  for (uint32_t i = 0; i < 5000; ++i) {
    Entry e;
    e.key = "k" + padded(i) + (i % 5 == 0 ? "\xc3\xa4" : "");
    // The entry and its expected line are both built from this list, so they cannot drift apart.
    // The remainders vary the mix: entry 15 gets no tag and prints its key alone, while entry 17
    // gets tags 6, 9 and 200, with 9=17,34 in its line.
    std::vector<std::pair<uint32_t, std::vector<uint32_t>>> tags;
    if (i % 2 == 0) tags.push_back({1, {static_cast<uint32_t>(random() % 100000)}});
    if (i % 3 != 0) {
      std::vector<uint32_t> v(1 + random() % 3);
      for (uint32_t& x : v) x = static_cast<uint32_t>(random() % 300);
      tags.push_back({6, v});
    }
    if (i % 4 == 1) tags.push_back({9, {i, i * 2}});
    if (i % 7 == 3) {
      // Gives 5 to 13 values, and they use the full 32-bit range, unlike the small ones of the
      // other random tags.
      std::vector<uint32_t> v(5 + random() % 9);
      for (uint32_t& x : v) x = static_cast<uint32_t>(random());
      tags.push_back({200, v});
    }
    expected += e.key;
    for (const auto& [tag, values] : tags) {
      e.tags.push_back(indextest::TagValues{static_cast<uint8_t>(tag), values});
      expected += " " + std::to_string(tag) + "=";
      for (size_t k = 0; k < values.size(); ++k)
        expected += (k ? "," : "") + std::to_string(values[k]);
    }
    expected += "\n";
    layout.entries.push_back(e);
  }
  // Three filler records put the index header at record 3, the number passed to the tool; record 1
  // is filler and serves as the failing case below.
  std::vector<std::string> records(3, "filler");
  for (const std::string& r : indextest::build_index(layout)) records.push_back(r);
  ToolFile file(records);
  const testsupport::CommandRun run =
      testsupport::run_command("'" + kBookdump + "' index '" + file.path() + "' 3");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, expected);
  // Not an index header; bad usage.
  EXPECT_EQ(
      testsupport::run_command("'" + kBookdump + "' index '" + file.path() + "' 1 2>/dev/null")
          .status,
      1);
  // A record number that is not numeric counts as bad usage and gives 2, unlike a valid number
  // naming the wrong record.
  EXPECT_EQ(
      testsupport::run_command("'" + kBookdump + "' index '" + file.path() + "' x 2>/dev/null")
          .status,
      2);
}

}  // namespace
