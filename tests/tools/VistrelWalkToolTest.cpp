// bookview vistrel-walk, vistrel-paginate and vistrel-body over corpus
// books written by tomeforge (the sdk_books fixture): the pages a walk of
// page turns reaches in either direction, whole-book against skeleton by
// skeleton pagination, two columns against one, the body style the
// reader's settings write, as exact texts, and the document vistrel-dom
// serialises with the doctype its book has.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "support/RunCommand.h"
#include "support/TestPaths.h"

namespace vistrel_walk_tool_test {
namespace {

using testsupport::quoted;
using testsupport::split_fields;
using testsupport::split_lines;

std::string book(const char* name) {
  const char* dir = std::getenv("SDK_BOOKS_DIR");
  return std::string(dir ? dir : "") + "/" + name + ".tavo";
}

// bookview with the test fonts; the output, or "exit N" when it failed.
std::string bookview(const std::string& args) {
  const std::string command =
      "FONTCONFIG_FILE=" + quoted(std::string(TEST_DATA_DIR) + "/webengine/fonts.conf") + " " +
      quoted(std::string(TOOLS_BIN_DIR) + "/bookview/bookview") + " " + args + " 2>&1";
  const testsupport::CommandRun run = testsupport::run_command(command);
  return run.status == 0 ? run.out : "exit " + std::to_string(run.status) + ": " + run.out;
}

struct Page {
  int number, top, bottom, nextTop, logicalTop, logicalBottom;
};

std::vector<Page> walk(const std::string& args) {
  std::vector<Page> pages;
  const std::string out = bookview("vistrel-walk " + args);
  for (const std::string& line : split_lines(out)) {
    const std::vector<std::string> f = split_fields(line);
    EXPECT_EQ(f.size(), 8u) << line;
    if (f.size() != 8 || f[0] != "page") return {};
    pages.push_back({std::stoi(f[1]), std::stoi(f[2]), std::stoi(f[3]), std::stoi(f[4]),
                     std::stoi(f[5]), std::stoi(f[6])});
  }
  return pages;
}

// The skeleton of every fragment start, as the SDK reads the book.
std::map<long, int> skeletonsOf(const std::string& path) {
  std::map<long, int> out;
  const testsupport::CommandRun run = testsupport::run_command(
      quoted(std::string(TOOLS_BIN_DIR) + "/bookdump/bookdump") + " sdkskel " + quoted(path));
  for (const std::string& line : split_lines(run.out)) {
    const std::vector<std::string> f = split_fields(line);
    if (f.size() > 3 && f[0] == "frag") out[std::stol(f[2])] = std::stoi(f[3]);
  }
  return out;
}

int skeletonAt(const std::map<long, int>& skeletons, long position) {
  auto it = skeletons.upper_bound(position);
  return it == skeletons.begin() ? -1 : std::prev(it)->second;
}

// The page starts vistrel-paginate prints, by skeleton.
std::map<int, std::vector<long>> startsBySkeleton(const std::string& out,
                                                  const std::map<long, int>& skeletons) {
  std::map<int, std::vector<long>> by;
  for (const std::string& line : split_lines(out)) {
    const std::vector<std::string> f = split_fields(line);
    if (f.size() == 3 && f[0] == "page") {
      const long start = std::stol(f[2]);
      by[skeletonAt(skeletons, start)].push_back(start);
    }
  }
  return by;
}

// Small and mid-sized books: one or many skeletons, one or many fragments
// a skeleton, vertical Japanese, right-to-left Arabic, image pages.
const char* const kBooks[] = {"trees",
                              "hefty-water",
                              "wasteland",
                              "georgia-cfi",
                              "kusamakura-preview",
                              "regime-anticancer-arabic",
                              "svg-in-spine",
                              "internallinks",
                              "cole-voyage-of-life",
                              "figure-gallery-bindings"};

const char* const kPage = " width=600 height=800 pageAlignmentEnforced=1";

// Forward, a walk's tops ascend (a picture taller than a page starts
// several pages at one byte location, one page height apart) and, within a
// skeleton, a page ends where the next begins; back from the last page the
// walk reaches the same pages.
TEST(VistrelWalkTool, ForwardAndBackReachTheSamePages) {
  for (const char* name : kBooks) {
    SCOPED_TRACE(name);
    const std::string path = quoted(book(name));
    const std::vector<Page> forward = walk(path + kPage);
    ASSERT_GE(forward.size(), 2u);
    for (size_t i = 1; i < forward.size(); ++i) {
      SCOPED_TRACE(i);
      const Page &before = forward[i - 1], &page = forward[i];
      EXPECT_GE(page.top, before.top);
      if (before.number >= 1 && page.number == before.number + 1) {
        EXPECT_EQ(before.bottom, page.top);
        EXPECT_GT(page.logicalTop, before.logicalTop);
      } else {
        EXPECT_LE(page.number, 1) << "only a new skeleton starts again";
        EXPECT_GT(page.top, before.top);
      }
    }
    std::vector<Page> back = walk(path + kPage + " -back");
    ASSERT_EQ(back.size(), forward.size());
    for (size_t i = 0; i < forward.size(); ++i) {
      const Page& a = forward[i];
      const Page& b = back[back.size() - 1 - i];
      EXPECT_EQ(
          std::vector<int>({a.number, a.top, a.bottom, a.nextTop, a.logicalTop, a.logicalBottom}),
          std::vector<int>({b.number, b.top, b.bottom, b.nextTop, b.logicalTop, b.logicalBottom}))
          << "page " << i;
    }
  }
}

// Without page alignment the view keeps a window of fragments around the
// page: going forward through horizontal books it reaches the pages of
// each skeleton paginated whole, a chapter of nothing but a positioned
// picture or empty elements included (one page each), and a turn back
// from a skeleton's first page lands on the previous skeleton's last page
// as paginated from its start.
TEST(VistrelWalkTool, WindowWalksReachTheSkeletonsPages) {
  for (const char* name : {"trees", "wasteland", "svg-in-spine", "internallinks",
                           "cole-voyage-of-life", "figure-gallery-bindings"}) {
    SCOPED_TRACE(name);
    const std::string path = quoted(book(name));
    std::vector<long> tops;
    for (const Page& page : walk(path + " width=600 height=800")) tops.push_back(page.top);
    const std::map<long, int> skeletons = skeletonsOf(book(name));
    const auto paginated =
        startsBySkeleton(bookview("vistrel-paginate " + path + " width=600 height=800"), skeletons);
    ASSERT_FALSE(paginated.empty());
    std::vector<long> starts;
    for (const auto& [skeleton, list] : paginated)
      starts.insert(starts.end(), list.begin(), list.end());
    EXPECT_EQ(tops, starts);
    std::set<int> all, withPages;
    for (const auto& [position, skeleton] : skeletons) all.insert(skeleton);
    for (const auto& [skeleton, list] : paginated) withPages.insert(skeleton);
    EXPECT_EQ(withPages, all) << "every skeleton has a page start";
    if (std::string(name) != "trees" && std::string(name) != "internallinks") continue;
    for (auto it = paginated.begin(); std::next(it) != paginated.end(); ++it) {
      const long first = std::next(it)->second.front();
      SCOPED_TRACE(first);
      const std::vector<Page> back =
          walk(path + " width=600 height=800 -back -from " + std::to_string(first));
      ASSERT_GE(back.size(), 2u);
      EXPECT_EQ(back[1].top, it->second.back());
    }
  }
}

// A vertical book without page alignment, walked from inside a page:
// every turn reaches the page that the page before it said comes next, so
// the tops ascend and, within a skeleton, a page ends where the next
// begins. From 9000 the walk meets a page that begins with emphasised
// text after other emphasised text of its column.
TEST(VistrelWalkTool, VerticalWindowWalksStartPagesWhereTheyWereFound) {
  const std::string path = quoted(book("kusamakura-preview"));
  for (const long from : {9000L, 20000L}) {
    SCOPED_TRACE(from);
    const std::vector<Page> pages =
        walk(path + " width=600 height=800 -from " + std::to_string(from));
    ASSERT_GE(pages.size(), 4u);
    // The first page begins at the column that holds the position.
    EXPECT_LE(pages.front().top, from);
    EXPECT_GT(pages.front().top, from - 1000);
    for (size_t i = 1; i < pages.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(pages[i].top, pages[i - 1].nextTop);
      EXPECT_GT(pages[i].top, pages[i - 1].top);
    }
  }
}

// The whole book at once gives the pages of its skeletons one by one, and
// two columns of width W with a gap begin a page at every other page start
// of one column W wide, counted in each skeleton from its first page.
TEST(VistrelWalkTool, WholeBookAndTwoColumnsAgreeWithSkeletonPages) {
  for (const char* name : {"wasteland", "internallinks", "kusamakura-preview", "trees"}) {
    SCOPED_TRACE(name);
    const std::string path = quoted(book(name));
    const std::string bySkeleton = bookview("vistrel-paginate " + path + kPage);
    ASSERT_NE(bySkeleton.find("end\t"), std::string::npos) << bySkeleton;
    EXPECT_EQ(bookview("vistrel-paginate " + path + kPage + " -all"), bySkeleton);

    const std::map<long, int> skeletons = skeletonsOf(book(name));
    const auto one =
        startsBySkeleton(bookview("vistrel-paginate " + path + " width=300 height=800"), skeletons);
    const auto two =
        startsBySkeleton(bookview("vistrel-paginate " + path +
                                  " width=620 height=800 columnCount=2 spaceBetweenColumns=20"),
                         skeletons);
    ASSERT_FALSE(one.empty());
    std::map<int, std::vector<long>> everyOther;
    for (const auto& [skeleton, starts] : one)
      for (size_t i = 0; i < starts.size(); i += 2) everyOther[skeleton].push_back(starts[i]);
    EXPECT_EQ(two, everyOther);
  }
}

// The reader's settings of the worked example on a horizontal book, as the
// engine keeps the body's inline style: English, Japanese and Chinese.
TEST(VistrelWalkTool, BodyStylePerLanguage) {
  const std::string args =
      "vistrel-body " + quoted(book("trees")) +
      " fontSize=16 textAlignment=3 colorMode=2 textColor=#000000 backgroundColor=#ffffff "
      "'defaultFontFace=F'";
  const std::string run =
      "style\toverflow-wrap: break-word; overflow: hidden; width: auto; height: auto; ";
  const std::string tail =
      "font-size: 16px; line-height: %; text-align: justify; color: rgb(0, 0, 0); "
      "background-color: rgb(255, 255, 255); font-family: \"F\", serif;\n";
  auto expected = [&](const char* margins, const char* lineHeight) {
    std::string t = tail;
    t.replace(t.find('%'), 1, lineHeight);
    return run + margins + t;
  };
  EXPECT_EQ(bookview(args + " language=en"),
            expected("margin-top: 0px; margin-bottom: 0px; ", "1.25"));
  // top 0.5em, bottom 0, right and left 0.5em
  EXPECT_EQ(bookview(args + " language=ja"), expected("margin: 0.5em 0.5em 0px; ", "1.75"));
  // top and bottom 0, right and left 0.5em
  EXPECT_EQ(bookview(args + " language=zh"), expected("margin: 0px 0.5em; ", "1.25"));
}

// What the settings leave out: no alignment for code 4 when the publisher's
// is automatic in a horizontal Chinese book (justify in others, the
// publisher's own where it has one), no colours in colour mode 0,
// no line height for font size 0; the sans-serif face alone names no
// family; vertical writing puts the logical top margin on the right.
TEST(VistrelWalkTool, BodyStyleEdgeCases) {
  const std::string trees = "vistrel-body " + quoted(book("trees"));
  const std::string wasteland = "vistrel-body " + quoted(book("wasteland"));
  const struct {
    const char* what;
    std::string args;
    const char* present;
    const char* absent;
  } cases[] = {
      {"code 4, automatic, Chinese", wasteland + " textAlignment=4 language=zh", "line-height",
       "text-align"},
      {"code 4, automatic, English", wasteland + " textAlignment=4", "text-align: justify;",
       nullptr},
      {"code 4, the publisher's centre", trees + " textAlignment=4 language=zh",
       "text-align: center;", nullptr},
      {"colour mode 0", trees + " colorMode=0", "line-height", "color"},
      {"font size 0", trees + " fontSize=0", "font-size: 16px;", "line-height"},
      {"sans-serif face alone", trees + " 'defaultSansSerifFontFace=S'", "line-height",
       "font-family"},
      {"vertical Japanese", "vistrel-body " + quoted(book("kusamakura-preview")) + " language=ja",
       "margin: 0.5em 0.5em 0.5em 0px;", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string out = bookview(c.args);
    ASSERT_EQ(out.rfind("style\t", 0), 0u) << out;
    EXPECT_NE(out.find(c.present), std::string::npos) << out;
    if (c.absent) {
      EXPECT_EQ(out.find(c.absent), std::string::npos) << out;
    }
  }
}

// A browser shown the text must lay it out in the view's own mode: the
// doctype of a book that has one comes first, and a book without one
// (quirks mode) gets none.
TEST(VistrelWalkTool, DomKeepsTheDocumentsDoctype) {
  const struct {
    const char* book;
    const char* starts;
  } cases[] = {
      {"childrens-literature", "<!DOCTYPE html>\n<html "},
      {"wasteland", "<html "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.book);
    const std::string out = bookview("vistrel-dom " + quoted(book(c.book)));
    EXPECT_EQ(out.rfind(c.starts, 0), 0u) << out.substr(0, 80);
  }
}

TEST(VistrelWalkTool, RefusesBadArgumentsAndUnreadableBooks) {
  const std::string path = quoted(book("trees"));
  const struct {
    std::string args;
    const char* exit;
  } cases[] = {
      {"vistrel-walk", "exit 2"},
      {"vistrel-walk " + path + " noSuchSetting=1", "exit 2"},
      {"vistrel-walk " + path + " width=wide", "exit 2"},
      {"vistrel-walk " + path + " textColor=black", "exit 2"},
      {"vistrel-walk " + path + " -from -5", "exit 2"},
      {"vistrel-paginate " + path + " -back", "exit 2"},
      {"vistrel-body /no/such/book.tavo", "exit 1"},
      {"vistrel-walk " + path + " -from 4000000000", "exit 1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    EXPECT_EQ(bookview(c.args).rfind(c.exit, 0), 0u);
  }
}

}  // namespace
}  // namespace vistrel_walk_tool_test
