// bookview hooks-paginate over corpus chapters (horizontal and vertical) at
// several start bytes, and over every skeleton of the books tomeforge
// converted (the sdk_books fixture, assembled whole by bookdump
// srvassemble): tests/oracles/paginate.py turns the ranges the tool
// collected into the same page vectors; no text line crosses the end of a
// page unless it is taller than one; the painted pages show nothing but
// background from where the next page begins; and the byte locations of
// every text node agree with tests/oracles/text_bytes.py; a box below the
// last line is painted on the last page. Fonts are pinned by
// tests/data/webengine/fonts.conf.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "support/BookCorpus.h"
#include "support/RunCommand.h"
#include "support/ScratchFolder.h"
#include "support/TestPaths.h"

namespace hooks_paginate_oracle_test {
namespace {

using testsupport::quoted;
using testsupport::run_command;
using testsupport::split_fields;
using testsupport::split_lines;

struct Chapter {
  std::string root, file;
};

struct Paginated {
  std::string pages;  // the page and end lines
  std::vector<std::vector<int>> lines, pageRows;
  int pageHeight = 0;
};

std::string tool() {
  return "FONTCONFIG_FILE=" + quoted(std::string(TEST_DATA_DIR) + "/webengine/fonts.conf") + " " +
         quoted(std::string(TOOLS_BIN_DIR) + "/bookview/bookview");
}

std::string oracle(const char* name) {
  return quoted(PYTHON3_EXECUTABLE) + " " + quoted(std::string(ORACLES_DIR) + "/" + name);
}

Paginated paginate(const Chapter& c, const std::string& args, std::string& raw) {
  const testsupport::CommandRun run =
      run_command(tool() + " hooks-paginate " + quoted(c.file) + " -root " + quoted(c.root) +
                  " -first -ranges " + args + " 2>&1");
  EXPECT_EQ(run.status, 0) << run.out;
  raw = run.out;
  Paginated r;
  for (const std::string& line : split_lines(run.out)) {
    const std::vector<std::string> f = split_fields(line);
    if (f.empty()) continue;
    if (f[0] == "page" || f[0] == "end") r.pages += line + "\n";
    if (f[0] == "params") r.pageHeight = std::stoi(f[1]);
    if (f[0] == "line") r.lines.push_back({std::stoi(f[1]), std::stoi(f[2])});
    if (f[0] == "page") r.pageRows.push_back({std::stoi(f[2]), std::stoi(f[5])});
    if (f[0] == "end") r.pageRows.push_back({std::stoi(f[1]), 0});
  }
  return r;
}

// The oracle's pages from the collected ranges equal the tool's, and no
// line crosses the end of a page unless it is taller than one (columns in
// vertical text, whose logical extents come from the engine's line boxes).
void expectOraclePages(const Paginated& run, const std::string& raw) {
  const testsupport::CommandRun expected = testsupport::run_with_input(oracle("paginate.py"), raw);
  ASSERT_EQ(expected.status, 0) << expected.out;
  EXPECT_EQ(run.pages, expected.out);
  for (size_t p = 0; p + 1 < run.pageRows.size(); ++p) {
    const int end = run.pageRows[p + 1][0] + run.pageRows[p + 1][1];
    for (const auto& line : run.lines) {
      if (line[1] - line[0] > run.pageHeight) continue;
      EXPECT_FALSE(line[0] < end && line[1] > end &&
                   line[0] >= run.pageRows[p][0] + run.pageRows[p][1])
          << "line " << line[0] << "-" << line[1] << " crosses row " << end;
    }
  }
}

void expectTextBytes(const std::string& file, const std::string& raw) {
  const testsupport::CommandRun bytes =
      testsupport::run_with_input(oracle("text_bytes.py") + " " + quoted(file) + " 0", raw);
  EXPECT_EQ(bytes.status, 0) << bytes.out;
  EXPECT_EQ(bytes.out.rfind("ok ", 0), 0u) << bytes.out;
}

std::vector<Chapter> chapters(const std::string& scratch) {
  std::vector<std::vector<std::string>> books;
  std::string why;
  EXPECT_TRUE(testsupport::unpack_book_spines(testsupport::book_corpus_dir(), scratch, books, why))
      << why;
  std::vector<Chapter> out;
  // The longest chapter of a horizontal book, a poem, and a vertical one.
  const char* wanted[] = {"childrens-literature", "wasteland", "kusamakura-preview"};
  for (const char* book : wanted) {
    const std::string root = scratch + "/" + book;
    std::string largest = testsupport::largest_spine_document(books, root);
    std::uintmax_t size = 0;
    // A book whose file names the spine listing cannot match (names not in
    // ASCII): its largest document.
    if (largest.empty() && std::filesystem::is_directory(root))
      for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
        if (entry.path().extension() == ".xhtml" && entry.file_size() > size)
          largest = entry.path().string(), size = entry.file_size();
    EXPECT_FALSE(largest.empty()) << book;
    if (!largest.empty()) out.push_back({root, largest});
  }
  return out;
}

// Rows of a PNG as 32-bit pixels, or empty.
std::vector<uint32_t> readPng(const std::string& path, int& width, int& height) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  std::vector<uint32_t> pixels;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return pixels;
  image.format = PNG_FORMAT_RGBA;
  pixels.resize(PNG_IMAGE_SIZE(image) / 4);
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) pixels.clear();
  width = static_cast<int>(image.width), height = static_cast<int>(image.height);
  return pixels;
}

TEST(HooksPaginateOracle, CorpusChaptersPaginateAsTheOracleSays) {
  testsupport::ScratchFolder scratch("hooks-paginate-corpus");
  for (const Chapter& c : chapters(scratch.path())) {
    SCOPED_TRACE(c.file);
    std::string raw;
    const Paginated whole = paginate(c, "-bytes", raw);
    ASSERT_GE(whole.pageRows.size(), 2u);
    expectTextBytes(c.file, raw);
    // Start bytes: 0, the start of a page, and bytes inside the chapter.
    std::vector<std::string> starts = {"-start 0", "-start 5000 -dweller 0.5 -top 10",
                                       "-start 30000"};
    const std::vector<std::string> pageLines = split_lines(whole.pages);
    if (pageLines.size() > 3) starts.push_back("-start " + split_fields(pageLines[2])[3]);
    for (const std::string& args : starts) {
      SCOPED_TRACE(args);
      const Paginated run = paginate(c, args, raw);
      expectOraclePages(run, raw);
    }
  }
}

TEST(HooksPaginateOracle, PagesShowBackgroundWhereTheNextPageBegins) {
  testsupport::ScratchFolder scratch("hooks-paginate-png");
  const std::vector<Chapter> all = chapters(scratch.path());
  ASSERT_GE(all.size(), 2u);
  const Chapter& poem = all[1];
  const std::string dir = scratch.path() + "/pages";
  std::filesystem::create_directories(dir);
  std::string raw;
  const Paginated run = paginate(poem, "-png " + quoted(dir), raw);
  ASSERT_GE(run.pageRows.size(), 3u);
  for (size_t p = 0; p + 2 < run.pageRows.size(); ++p) {
    int width = 0, height = 0;
    const std::vector<uint32_t> pixels =
        readPng(dir + "/" + std::to_string(p + 1) + ".png", width, height);
    ASSERT_FALSE(pixels.empty()) << p + 1;
    const int top = run.pageRows[p][0];  // the page's scroll position
    const int from = run.pageRows[p + 1][0] + run.pageRows[p + 1][1] - top;
    if (from >= height) continue;
    const uint32_t background = pixels[static_cast<size_t>(std::max(from, 0)) * width];
    int differing = 0;
    for (int y = std::max(from, 0); y < height; ++y)
      for (int x = 0; x < width; ++x)
        differing += pixels[static_cast<size_t>(y) * width + x] != background;
    EXPECT_EQ(differing, 0) << "page " << p + 1 << " from row " << from;
  }
}

// A box below a document's last line (an empty block with a background and
// a border) is painted on the last page, as Chromium paints it there.
TEST(HooksPaginateOracle, ABoxBelowTheLastLineIsPaintedOnTheLastPage) {
  testsupport::ScratchFolder scratch("hooks-paginate-trailing-box");
  const std::string file = scratch.file("trailing.html");
  {
    std::ofstream out(file);
    out << "<html><head><style>body{margin:0} p{margin:0;font-size:20px}"
           " div{height:60px;margin-top:10px;background:#cc3333;border:4px solid #0000ff}"
           "</style></head><body><p>First line of text.</p><p>Second line of text.</p>"
           "<div></div></body></html>";
  }
  const std::string dir = scratch.file("pages");
  std::filesystem::create_directories(dir);
  std::string raw;
  const Paginated run = paginate({scratch.path(), file}, "-w 300 -h 400 -png " + quoted(dir), raw);
  ASSERT_EQ(run.pageRows.size(), 2u) << raw;  // one page and the end
  int width = 0, height = 0;
  const std::vector<uint32_t> pixels = readPng(dir + "/1.png", width, height);
  ASSERT_FALSE(pixels.empty());
  // RGBA bytes read as little-endian words.
  const auto count = [&](uint32_t colour) {
    return std::count(pixels.begin(), pixels.end(), colour);
  };
  EXPECT_GE(count(0xFF3333CCu), 200 * 50) << "the background";
  EXPECT_GE(count(0xFFFF0000u), 2 * 4 * 250) << "the border";
}

// Every skeleton of the converted books, assembled whole with its fragments.
TEST(HooksPaginateOracle, ConvertedBooksSkeletonsPaginateAsTheOracleSays) {
  const char* books = std::getenv("SDK_BOOKS_DIR");
  ASSERT_TRUE(books && *books) << "SDK_BOOKS_DIR names the converted books";
  const std::string bookdump = quoted(std::string(TOOLS_BIN_DIR) + "/bookdump/bookdump");
  testsupport::ScratchFolder scratch("hooks-paginate-skeletons");
  int skeletons = 0;
  for (const auto& entry : std::filesystem::directory_iterator(books)) {
    if (entry.path().extension() != ".qxj3") continue;
    const std::string book = entry.path().string();
    SCOPED_TRACE(book);
    // The first fragment of each skeleton: srvassemble from there to the
    // skeleton's end gives the skeleton whole.
    const testsupport::CommandRun listed = run_command(bookdump + " sdkskel " + quoted(book));
    ASSERT_EQ(listed.status, 0) << listed.out;
    std::map<std::string, std::string> firstFragment;
    for (const std::string& line : split_lines(listed.out)) {
      const std::vector<std::string> f = split_fields(line);
      if (f.size() > 3 && f[0] == "frag" && !firstFragment.count(f[3])) firstFragment[f[3]] = f[2];
    }
    ASSERT_FALSE(firstFragment.empty());
    for (const auto& [skeleton, position] : firstFragment) {
      SCOPED_TRACE("skeleton " + skeleton);
      const std::string file = scratch.file("skeleton.html");
      const testsupport::CommandRun assembled = run_command(
          bookdump + " srvassemble " + quoted(book) + " " + position + " 0 > " + quoted(file));
      ASSERT_EQ(assembled.status, 0);
      std::string raw;
      const Paginated run = paginate({scratch.path(), file}, "-bytes", raw);
      ASSERT_GE(run.pageRows.size(), 1u);
      expectOraclePages(run, raw);
      expectTextBytes(file, raw);
      ++skeletons;
    }
  }
  EXPECT_GE(skeletons, 11);
}

}  // namespace
}  // namespace hooks_paginate_oracle_test
