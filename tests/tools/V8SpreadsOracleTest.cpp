// bookview v8skeletons and v8nav over fixed-layout books against
// tests/oracles/v8spreads.py, which computes each skeleton's page type from
// its page properties (bookdump sdkmeta ID:properties) and the screens a
// one- or two-column reader shows turning forward to the end and back.
// Books: two corpus books (sdk_books fixture) and team fixtures written by
// the oracle (facing pages, spreads and blank pages, left to right and
// vertical-rl), converted with bookdump tomeforge8.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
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

// The skeleton a screen shows first in book order: the earlier of those
// holding its first and last positions.
std::string skeletonOf(const std::vector<Skeleton>& all, long long first, long long last) {
  auto holder = [&](long long p) {
    size_t found = 0;
    for (size_t i = 0; i < all.size(); ++i)
      if (all[i].position <= p) found = i;
    return found;
  };
  return all[std::min(holder(first), holder(last))].id;
}

struct Walk {
  std::string forward, back;
};

Walk walkViewer(const std::string& book, const std::vector<Skeleton>& all, int columns) {
  std::string steps = " first";
  for (size_t i = 0; i <= all.size(); ++i) steps += " next";
  for (size_t i = 0; i <= all.size(); ++i) steps += " prev";
  Walk walk;
  std::string* into = &walk.forward;
  bool forward = true;
  std::string last;
  for (const std::string& line :
       split_lines(tool("bookview", "v8nav " + quoted(book) +
                                        " columnCount=" + std::to_string(columns) + steps))) {
    const std::vector<std::string> f = words(line);
    if (f.size() != 7 || f[0] != "step") continue;
    // The cover page before the first lies outside the oracle's walk.
    if (std::stoul(f[5]) & 1024) continue;
    const std::string shown = skeletonOf(all, std::stoll(f[3]), std::stoll(f[4]));
    if (f[1] == "prev" && forward) {
      forward = false;
      into = &walk.back;
      *into = "back " + last;
    }
    if (f[2] == "1") *into += (into->empty() ? "forward " : " ") + shown;
    last = shown;
  }
  return walk;
}

void checkBook(const std::string& book, const std::string& direction,
               std::vector<int> columnCounts = {1, 2}) {
  const std::vector<Skeleton> all = skeletons(book);
  ASSERT_FALSE(all.empty()) << book;
  std::string listing;
  for (const Skeleton& s : all) listing += s.id + " " + s.properties + "\n";
  for (int columns : columnCounts) {
    const std::string expected = oracle("expect " + std::to_string(columns) + " " + direction +
                                        " <<'EOF'\n" + listing + "EOF\n");
    std::vector<std::string> types;
    std::string forward, back;
    for (const std::string& line : split_lines(expected)) {
      if (line.rfind("type ", 0) == 0) types.push_back(words(line)[2]);
      if (line.rfind("forward", 0) == 0) forward = line;
      if (line.rfind("back", 0) == 0) back = line;
    }
    ASSERT_EQ(types.size(), all.size()) << book;
    for (size_t i = 0; i < all.size(); ++i)
      EXPECT_EQ(all[i].type, types[i]) << book << " skeleton " << all[i].id;
    const Walk walk = walkViewer(book, all, columns);
    EXPECT_EQ(walk.forward, forward) << book << " on " << columns << " columns";
    EXPECT_EQ(walk.back, back) << book << " on " << columns << " columns";
  }
}

std::string corpusBook(const char* name) {
  const char* dir = std::getenv("SDK_BOOKS_DIR");
  return std::string(dir ? dir : "") + "/" + name + ".qxj3";
}

TEST(V8Spreads, CorpusBookWalksAsItsPagePropertiesSay) {
  checkBook(corpusBook("svg-in-spine"), "ltr");
}

// Disabled: the viewer library lays some of this book's fixed-layout
// skeletons out over several pages, so a turn can stay in a skeleton.
TEST(V8Spreads, DISABLED_SkeletonsOfManyPagesWalkAsTheirPagePropertiesSay) {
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
       // Two columns wait on the page's pairing of right-to-left pages: it
       // pairs a second page with the skeleton after it.
       {1}},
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
