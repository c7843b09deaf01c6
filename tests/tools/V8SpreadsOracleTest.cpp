// bookview v8skeletons and v8nav over version-8 books against
// tests/oracles/v8spreads.py, which computes each skeleton's page type from
// its page properties (bookdump sdkmeta ID:properties) and the screens a
// one- or two-column reader shows turning forward to the end and back: in
// a fixed-layout book skeleton by skeleton, two side by side where the page
// pairs them; in a reflowable one (bookdump sdkexth 122) page by page as
// the viewer lays the book out. Books: two corpus books (sdk_books fixture)
// and team fixtures written by the oracle (facing pages, spreads and blank
// pages, left to right and vertical-rl), converted with bookdump tomeforge8.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "support/RunCommand.h"
#include "support/ScratchFolder.h"
#include "support/TestPaths.h"

namespace v8spreads_oracle_test {
namespace {

using testsupport::quoted;
using testsupport::split_lines;

std::string run(const std::string& command) {
  return testsupport::run_command(command + " 2>/dev/null").out;
}

std::string tool(const char* name, const std::string& args) {
  return run(quoted(std::string(TOOLS_BIN_DIR) + "/" + name + "/" + name) + " " + args);
}

std::string oracle(const std::string& args) {
  return run(quoted(PYTHON3_EXECUTABLE) + " " + quoted(std::string(ORACLES_DIR) + "/v8spreads.py") +
             " " + args);
}

std::vector<std::string> words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> out;
  for (std::string word; in >> word;) out.push_back(word);
  return out;
}

struct Skeleton {
  std::string id;
  long long position;
  std::string type;
  std::string properties;  // comma-separated, "-" for none
};

std::vector<Skeleton> skeletons(const std::string& book) {
  std::vector<Skeleton> out;
  std::string ids;
  for (const std::string& line : split_lines(tool("bookview", "v8skeletons " + quoted(book)))) {
    const std::vector<std::string> f = words(line);
    if (f.size() != 4 || f[0] != "skeleton") continue;
    out.push_back({f[1], std::stoll(f[2]), f[3], "-"});
    ids += " " + f[1] + ":properties";
  }
  // meta ID:properties CODE [VALUE...]
  for (const std::string& line : split_lines(tool("bookdump", "sdkmeta " + quoted(book) + ids))) {
    const std::vector<std::string> f = testsupport::split_fields(line);
    if (f.size() < 4 || f[0] != "meta" || f[2] != "0") continue;
    const std::string id = f[1].substr(0, f[1].find(':'));
    std::string props = f[3];
    std::replace(props.begin(), props.end(), ' ', ',');
    for (Skeleton& s : out)
      if (s.id == id) s.properties = props;
  }
  return out;
}

// The index of the skeleton that holds a position.
size_t holderOf(const std::vector<Skeleton>& all, long long position) {
  size_t found = 0;
  for (size_t i = 0; i < all.size(); ++i)
    if (all[i].position <= position) found = i;
  return found;
}

// What a screen shows: the skeleton of its first position, or for two
// pages side by side (both bits of a pair in the page type) the skeletons
// of its first and its last position.
std::string screenOf(const std::vector<Skeleton>& all, long long first, long long last,
                     unsigned long type) {
  const bool facingPair = (type & 24) == 24, spreadPair = (type & 768) == 768;
  std::string shown = all[holderOf(all, first)].id;
  if (facingPair || spreadPair) shown += "+" + all[holderOf(all, last)].id;
  return shown;
}

struct Screen {
  std::string shown;
  long long first, last;
};

struct Walk {
  std::vector<Screen> forward, back;  // in the order of the turns
  std::vector<std::string> jumps;     // "jump ID SCREEN", a jump into each skeleton
};

// One v8nav run: the first page, turns forward to the end and back, then
// (fixed layout) a jump to the start of every skeleton.
Walk walkViewer(const std::string& book, const std::vector<Skeleton>& all, int columns,
                size_t turns, bool jumps) {
  std::string steps = " first";
  for (size_t i = 0; i <= turns; ++i) steps += " next";
  for (size_t i = 0; i <= turns; ++i) steps += " prev";
  if (jumps)
    for (const Skeleton& s : all) steps += " position:" + std::to_string(s.position);
  Walk walk;
  bool forward = true;
  Screen last;
  for (const std::string& line :
       split_lines(tool("bookview", "v8nav " + quoted(book) +
                                        " columnCount=" + std::to_string(columns) + steps))) {
    const std::vector<std::string> f = words(line);
    if (f.size() != 7 || f[0] != "step") continue;
    const unsigned long type = std::stoul(f[5]);
    const Screen screen{screenOf(all, std::stoll(f[3]), std::stoll(f[4]), type), std::stoll(f[3]),
                        std::stoll(f[4])};
    if (f[1].rfind("position:", 0) == 0) {
      const long long at = std::stoll(f[1].substr(9));
      walk.jumps.push_back("jump " + all[holderOf(all, at)].id + " " +
                           (f[2] == "1" ? screen.shown : "failed"));
      continue;
    }
    // The cover page before the first lies outside the oracle's walk.
    if (type & 1024) continue;
    if (f[1] == "prev" && forward) {
      forward = false;
      walk.back.push_back(last);
    }
    if (f[2] == "1") (forward ? walk.forward : walk.back).push_back(screen);
    last = screen;
  }
  return walk;
}

std::string joined(const char* head, const std::vector<Screen>& screens, bool once = false) {
  std::string out = head, previous;
  // once: screens in a row that show one skeleton count once.
  for (const Screen& s : screens) {
    if (!once || s.shown != previous) out += " " + s.shown;
    previous = s.shown;
  }
  return out;
}

bool fixedLayout(const std::string& book) {
  // The fixed-layout flag of the book's header: "string CODE TEXT".
  for (const std::string& line : split_lines(tool("bookdump", "sdkexth " + quoted(book) + " 122")))
    if (line == "string\t0\ttrue") return true;
  return false;
}

std::vector<long long> startsOf(const std::vector<Screen>& screens) {
  std::vector<long long> out;
  for (const Screen& s : screens) out.push_back(s.first);
  return out;
}

bool strictlyRising(const std::vector<long long>& values) {
  return std::adjacent_find(values.begin(), values.end(), std::greater_equal<long long>()) ==
         values.end();
}

// A reflowable book turns one of the viewer's own pages at a time, its
// pre-paginated skeletons included: every skeleton is shown, in order,
// each page starting past the one before; on one column the pages met
// turning back are those met going forward. On two columns a skeleton
// entered from behind is laid out so that its last page ends with its last
// column, so its pages may start elsewhere than on the way forward: there
// every position shown going forward is shown going back.
void checkReflowableWalk(const Walk& walk, const std::string& forward, const std::string& back,
                         int columns) {
  EXPECT_EQ(joined("forward", walk.forward, true), forward);
  EXPECT_EQ(joined("back", walk.back, true), back);
  EXPECT_GT(walk.forward.size(), words(forward).size() - 1) << "no skeleton of many pages";
  const std::vector<long long> starts = startsOf(walk.forward);
  std::vector<long long> backStarts = startsOf(walk.back);
  EXPECT_TRUE(strictlyRising(starts));
  std::reverse(backStarts.begin(), backStarts.end());
  EXPECT_TRUE(strictlyRising(backStarts));
  if (columns == 1) {
    EXPECT_EQ(backStarts, starts);
  }
  for (const Screen& f : walk.forward) {
    auto shownBack = [&](long long p) {
      return std::any_of(walk.back.begin(), walk.back.end(),
                         [&](const Screen& b) { return b.first <= p && p <= b.last; });
    };
    EXPECT_TRUE(shownBack(f.first) && shownBack(f.last)) << f.first << "-" << f.last;
  }
}

void checkBook(const std::string& book, const std::string& direction,
               std::vector<int> columnCounts = {1, 2}) {
  const std::vector<Skeleton> all = skeletons(book);
  ASSERT_FALSE(all.empty()) << book;
  const bool fixed = fixedLayout(book);
  std::string listing;
  for (const Skeleton& s : all) listing += s.id + " " + s.properties + "\n";
  for (int columns : columnCounts) {
    SCOPED_TRACE(book + " on " + std::to_string(columns) + " columns");
    const std::string expected =
        oracle("expect " + std::to_string(columns) + " " + direction + " " +
               (fixed ? "fixed" : "reflowable") + " <<'EOF'\n" + listing + "EOF\n");
    std::vector<std::string> types;
    std::string forward, back;
    std::vector<std::string> jumps;
    bool reflowable = false;
    for (const std::string& line : split_lines(expected)) {
      if (line.rfind("type ", 0) == 0) types.push_back(words(line)[2]);
      if (line.rfind("forward", 0) == 0) forward = line;
      if (line.rfind("back", 0) == 0) back = line;
      if (line == "walk reflowable") reflowable = true;
      if (line.rfind("jump ", 0) == 0) jumps.push_back(line);
    }
    ASSERT_EQ(types.size(), all.size());
    for (size_t i = 0; i < all.size(); ++i)
      EXPECT_EQ(all[i].type, types[i]) << "skeleton " << all[i].id;
    // A reflowable book may take many pages per skeleton.
    const Walk walk =
        walkViewer(book, all, columns, reflowable ? 4 * all.size() : all.size(), !reflowable);
    if (reflowable) {
      checkReflowableWalk(walk, forward, back, columns);
      continue;
    }
    EXPECT_EQ(joined("forward", walk.forward), forward);
    EXPECT_EQ(joined("back", walk.back), back);
    EXPECT_EQ(walk.jumps, jumps);
  }
}

std::string corpusBook(const char* name) {
  const char* dir = std::getenv("SDK_BOOKS_DIR");
  return std::string(dir ? dir : "") + "/" + name + ".qxj3";
}

TEST(V8Spreads, CorpusBookWalksAsItsPagePropertiesSay) {
  checkBook(corpusBook("svg-in-spine"), "ltr");
}

// A reflowable book whose pre-paginated skeletons have no page properties:
// each is a single page by type, yet turns follow the viewer's pages.
TEST(V8Spreads, SkeletonsOfManyPagesWalkAsTheirPagePropertiesSay) {
  checkBook(corpusBook("cole-voyage-of-life"), "ltr");
}

TEST(V8Spreads, TeamFixturesWalkAsTheirPagePropertiesSay) {
  struct Fixture {
    const char* name;
    const char* direction;
    const char* pages;
    std::vector<int> columns;
  };
  const Fixture fixtures[] = {
      {"facing-ltr",
       "ltr",
       "- facing-page-right facing-page-left layout-blank facing-page-right,layout-blank "
       "facing-page-left page-spread-right page-spread-left facing-page-left,facing-page-right",
       {1, 2}},
      {"spreads-ltr",
       "ltr",
       "page-spread-left page-spread-right page-spread-left layout-blank layout-blank "
       "facing-page-right facing-page-left -",
       {1, 2}},
      {"facing-rtl",
       "rtl",
       "facing-page-left facing-page-right facing-page-right facing-page-left,layout-blank "
       "facing-page-right layout-blank -",
       {1, 2}},
      {"spreads-rtl",
       "rtl",
       "page-spread-right page-spread-left page-spread-right layout-blank layout-blank "
       "facing-page-left facing-page-right page-spread-left facing-page-left "
       "page-spread-left,page-spread-right -",
       {1, 2}},
  };
  testsupport::ScratchFolder scratch("v8spreads");
  for (const Fixture& f : fixtures) {
    const std::string epub = scratch.path() + "/" + f.name + ".epub";
    const std::string book = scratch.path() + "/" + f.name + ".qxj3";
    oracle("fixture " + quoted(epub) + " " + f.direction + " " + f.pages);
    // The converter writes beside its input, under a bare file name.
    tool("bookdump", "tomeforge8 " + quoted(epub) + " -o " + quoted(std::string(f.name) + ".qxj3"));
    SCOPED_TRACE(f.name);
    checkBook(book, f.direction, f.columns);
  }
}

}  // namespace
}  // namespace v8spreads_oracle_test
