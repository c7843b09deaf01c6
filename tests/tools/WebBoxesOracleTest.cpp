// bookview web-boxes against headless Chromium (tests/oracles/chromium_page.py
// boxes): element rectangles within 2 px and the same line starts in every
// text node, on the layout fixtures of tests/data/webengine/boxes and on
// corpus chapters, with the fonts pinned by tests/data/webengine/fonts.conf.
// Chromium runs once for all pages.
//
// Tolerances: a box's position is compared after the vertical drift of the
// boxes before it (a pixel gained by one line moves everything below); a
// line that starts elsewhere is accepted only where Chromium's break was
// decided within a pixel (its line was full, or the next word missed it by
// less than a pixel), and the rest of that paragraph is then not compared.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/BookCorpus.h"
#include "support/RunCommand.h"
#include "support/ScratchFolder.h"
#include "support/TestPaths.h"

namespace webboxes_test {
namespace {

using testsupport::quoted;
using testsupport::run_command;

struct Rect {
  std::string name;
  double x = 0, y = 0, w = 0, h = 0;
  int last = 0;  // the index of its last descendant (Chromium's records)
};
struct Line {
  int start = 0;
  double y = 0, fill = 0, next = 0;
};
struct Layout {
  std::map<int, Rect> boxes;  // elements, by node index
  std::vector<int> order;     // element indexes as printed
  std::map<int, std::vector<Line>> lines;
};

std::vector<std::string> fields(const std::string& line) {
  std::vector<std::string> out;
  std::stringstream in(line);
  std::string f;
  while (std::getline(in, f, '\t')) out.push_back(f);
  return out;
}

// Ours: box and line records; lines of a node grouped by their y.
Layout parseOurs(const std::string& text) {
  Layout layout;
  std::stringstream in(text);
  std::string row;
  while (std::getline(in, row)) {
    const auto f = fields(row);
    if (f.size() == 7 && f[0] == "box" && f[2] != "#text") {
      const int k = std::atoi(f[1].c_str());
      layout.boxes[k] = {f[2], std::atof(f[3].c_str()), std::atof(f[4].c_str()),
                         std::atof(f[5].c_str()), std::atof(f[6].c_str())};
      layout.order.push_back(k);
    } else if (f.size() == 8 && f[0] == "line") {
      auto& lines = layout.lines[std::atoi(f[1].c_str())];
      const int start = std::atoi(f[2].c_str());
      // A piece taller than wide runs down a vertical line: its line is
      // told by its x. A piece of one unit beside the line before it (a
      // space that hangs at a wrap, narrower than tall) is on that line.
      const double x = std::atof(f[4].c_str()), y = std::atof(f[5].c_str());
      bool vertical = std::atof(f[7].c_str()) > std::atof(f[6].c_str());
      if (vertical && std::atoi(f[3].c_str()) == 1 && !lines.empty() &&
          std::fabs(lines.back().y - y) <= 2)
        vertical = false;
      const double across = vertical ? x : y;
      if (lines.empty() || std::fabs(lines.back().y - across) > 2)
        lines.push_back({start, across});
      else
        lines.back().start = std::min(lines.back().start, start);
    }
  }
  return layout;
}

// Chromium's: one section per file.
std::map<std::string, Layout> parseOracle(const std::string& text) {
  std::map<std::string, Layout> out;
  Layout* current = nullptr;
  std::stringstream in(text);
  std::string row;
  while (std::getline(in, row)) {
    const auto f = fields(row);
    if (f.size() == 2 && f[0] == "file") {
      current = &out[f[1]];
    } else if (current && f.size() == 8 && f[0] == "box") {
      const int k = std::atoi(f[1].c_str());
      current->boxes[k] = {f[2],
                           std::atof(f[3].c_str()),
                           std::atof(f[4].c_str()),
                           std::atof(f[5].c_str()),
                           std::atof(f[6].c_str()),
                           std::atoi(f[7].c_str())};
    } else if (current && f.size() == 7 && f[0] == "line") {
      current->lines[std::atoi(f[1].c_str())].push_back(
          {std::atoi(f[2].c_str()), std::atof(f[4].c_str()), std::atof(f[5].c_str()),
           std::atof(f[6].c_str())});
    }
  }
  return out;
}

bool isBlockName(const std::string& name) {
  static const std::set<std::string> kBlocks = {
      "P",     "DIV", "H1", "H2", "H3",         "H4",      "H5",      "H6",
      "LI",    "UL",  "OL", "DL", "BLOCKQUOTE", "SECTION", "HEADER",  "FOOTER",
      "BODY",  "PRE", "DD", "DT", "FIGURE",     "ASIDE",   "ARTICLE", "NAV",
      "TABLE", "TR",  "TD", "TH", "THEAD",      "TBODY",   "TFOOT",   "CAPTION"};
  return kBlocks.count(name) != 0;
}

// Lines of one text node: the first difference must be one that Chromium
// decided within a pixel; returns false when it is not.
bool sameLineStarts(const std::vector<Line>& ours, const std::vector<Line>& chromium,
                    std::string& why, bool& drifted) {
  size_t i = 0;
  for (; i < ours.size() && i < chromium.size(); ++i)
    if (ours[i].start != chromium[i].start) break;
  if (i == ours.size() && i == chromium.size()) return true;
  drifted = true;
  // The line before the first difference (i > 0: every node starts a line
  // piece at its first character, so a difference is in a later line).
  const Line* before = i > 0 && i - 1 < chromium.size() ? &chromium[i - 1] : nullptr;
  if (before && (before->fill <= 1 || before->next >= -1)) return true;
  std::ostringstream s;
  s << "line " << i << ": ours starts at " << (i < ours.size() ? ours[i].start : -1)
    << ", Chromium at " << (i < chromium.size() ? chromium[i].start : -1);
  if (before)
    s << " (Chromium's line before: fill " << before->fill << ", next " << before->next << ")";
  why = s.str();
  return false;
}

// Compares one page; returns the failures.
std::vector<std::string> compare(const Layout& ours, const Layout& chromium) {
  std::vector<std::string> failures;
  // Line starts first: a break decided by a pixel lets the boxes of its
  // paragraph move.
  std::set<int> driftedNodes;
  for (const auto& [node, lines] : chromium.lines) {
    auto it = ours.lines.find(node);
    if (it == ours.lines.end()) {
      failures.push_back("text " + std::to_string(node) + ": no line boxes");
      continue;
    }
    std::string why;
    bool drifted = false;
    if (!sameLineStarts(it->second, lines, why, drifted))
      failures.push_back("text " + std::to_string(node) + ": " + why);
    if (drifted) driftedNodes.insert(node);
  }
  double drift = 0;
  bool paragraphDrift = false;
  for (int k : ours.order) {
    const Rect& a = ours.boxes.at(k);
    auto it = chromium.boxes.find(k);
    if (it == chromium.boxes.end()) {
      failures.push_back(a.name + " " + std::to_string(k) + ": Chromium has no such element");
      continue;
    }
    const Rect& b = it->second;
    if (b.w == 0 && b.h == 0 && b.x == 0 && b.y == 0) continue;  // not displayed there
    // A drifted text node before this element: its paragraph moves.
    const auto drifted = driftedNodes.lower_bound(k - 64);
    if (drifted != driftedNodes.end() && *drifted < k) paragraphDrift = true;
    if (isBlockName(a.name) && paragraphDrift && (drifted == driftedNodes.end() || *drifted < k)) {
      paragraphDrift = false;
      drift = a.y - b.y;
    }
    const double dy = a.y - b.y;
    const bool block = isBlockName(a.name);
    const bool xOk = std::fabs(a.x - b.x) <= 2 && std::fabs(a.w - b.w) <= 2;
    const bool yOk = std::fabs(dy - drift) <= 2 && std::fabs(dy) <= 2 + b.y / 1000;
    const bool hOk = std::fabs(a.h - b.h) <= 2;
    if (paragraphDrift && !block) continue;
    if (!xOk || !yOk || !hOk) {
      std::ostringstream s;
      s << a.name << " " << k << ": ours " << a.x << "," << a.y << " " << a.w << "x" << a.h
        << ", Chromium " << b.x << "," << b.y << " " << b.w << "x" << b.h;
      failures.push_back(s.str());
    }
    if (block && !driftedNodes.count(k + 1)) drift = dy;
  }
  return failures;
}

// A page of vertical text compared as if turned a quarter anticlockwise:
// its block direction (right to left) then runs down, where the drift of
// the comparison is measured.
Layout turned(const Layout& layout) {
  Layout out = layout;
  for (auto& [k, r] : out.boxes) r = {r.name, r.y, -(r.x + r.w), r.h, r.w, r.last};
  for (auto& [k, lines] : out.lines)
    for (Line& l : lines) l.y = -l.y;
  return out;
}

std::string fontsConf() {
  return std::string(TEST_DATA_DIR) + "/webengine/fonts.conf";
}

struct Page {
  std::string root, file;
  bool vertical = false;
};

void expectSameBoxes(const std::vector<Page>& pages) {
  ASSERT_TRUE(testsupport::tool_available("chromium")) << "Chromium is the oracle here";
  const std::string env = "FONTCONFIG_FILE=" + quoted(fontsConf()) + " ";
  std::string args;
  for (const Page& page : pages)
    args += " -root " + quoted(page.root) + " " + quoted(page.file) + " 600 800";
  const testsupport::CommandRun oracle =
      run_command(env + quoted(PYTHON3_EXECUTABLE) + " " +
                  quoted(std::string(ORACLES_DIR) + "/chromium_page.py") + " boxes" + args);
  ASSERT_EQ(oracle.status, 0);
  const std::map<std::string, Layout> chromium = parseOracle(oracle.out);
  for (const Page& page : pages) {
    const testsupport::CommandRun ours = run_command(
        env + quoted(std::string(TOOLS_BIN_DIR) + "/bookview/bookview") + " web-boxes " +
        quoted(page.file) + " -root " + quoted(page.root) + " -w 600 -h 800");
    ASSERT_EQ(ours.status, 0) << page.file;
    auto it = chromium.find(page.file);
    ASSERT_NE(it, chromium.end()) << page.file;
    const Layout layout = parseOurs(ours.out);
    EXPECT_GT(layout.boxes.size(), 3u) << page.file;
    const std::vector<std::string> failures =
        page.vertical ? compare(turned(layout), turned(it->second)) : compare(layout, it->second);
    std::string shown;
    for (size_t i = 0; i < failures.size() && i < 15; ++i) shown += "\n  " + failures[i];
    EXPECT_TRUE(failures.empty()) << page.file << ": " << failures.size() << " differences"
                                  << shown;
  }
}

TEST(WebBoxesOracle, ChromiumLaysOutTheFixturesAndCorpusChaptersAlike) {
  std::vector<Page> pages;
  const std::string dir = std::string(TEST_DATA_DIR) + "/webengine/boxes";
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    if (entry.path().extension() == ".html") files.push_back(entry.path().string());
  std::sort(files.begin(), files.end());
  EXPECT_GE(files.size(), 8u);
  for (const std::string& file : files)
    pages.push_back(
        {dir, file, std::filesystem::path(file).stem().string().rfind("vertical", 0) == 0});
  // The corpus chapters: the poem, the georgia chapter, the longest
  // children's-literature chapter, the Arabic one, the figure gallery and
  // the vertical chapter with ruby and sesame marks (the largest spine
  // document of each book).
  testsupport::ScratchFolder scratch("webboxes-corpus");
  std::vector<std::vector<std::string>> books;
  std::string why;
  ASSERT_TRUE(
      testsupport::unpack_book_spines(testsupport::book_corpus_dir(), scratch.path(), books, why))
      << why;
  const struct {
    const char* book;
    bool vertical;
  } wanted[] = {{"wasteland", false},
                {"georgia-cfi", false},
                {"childrens-literature", false},
                {"regime-anticancer-arabic", false},
                {"figure-gallery-bindings", false},
                {"kusamakura-preview", true}};
  for (const auto& [book, vertical] : wanted) {
    const std::string root = scratch.path() + "/" + book;
    const std::string largest = testsupport::largest_spine_document(books, root);
    ASSERT_FALSE(largest.empty()) << book;
    pages.push_back({root, largest, vertical});
  }
  expectSameBoxes(pages);
}

}  // namespace
}  // namespace webboxes_test
