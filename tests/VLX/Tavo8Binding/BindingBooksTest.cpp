// The version-8 binding over real books: the corpus books of the
// sdk_books fixture (plain and combined), the team's sample book and the
// OPF fixtures of opf_fixtures.py, converted by tomeforge. bookview's
// version-8 views are checked against independent readers: v8info.py for
// the document information, the source's navigation (nav_labels.py) and
// v8book.py for the tables of contents, bookdump sdkwords for the words.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Tavo8SDK/books/SdkBooks.h"
#include "VLX/Reader/BrevelDocumentFactory.h"
#include "VLX/Reader/INavigationControl.h"
#include "VLX/Reader/RenderingSettings.h"
#include "VLX/ReaderInternal/BrevelDocumentBuilderWebCore.h"
#include "VLX/ReaderInternal/BrevelDocumentWebCore.h"
#include "VLX/ReaderInternal/PositionUtils.h"
#include "VLX/ReaderInternal/SettingsLimitationsWebCore.h"
#include "VLX/Tavo8Binding/SdkFakes.h"
#include "support/ScratchFolder.h"

using testsupport::quoted;
using testsupport::run_command;
using testsupport::split_fields;
using testsupport::split_lines;
using VLX::ReaderInternal::BrevelDocumentBuilderWebCore;
using VLX::ReaderInternal::BrevelDocumentWebCore;
using VLX::ReaderInternal::PositionUtils;

namespace {

// Returns the program's standard output alone. The error stream is discarded and the exit status
// dropped, so a run that fails shows up as missing or shorter text, and callers must check for
// content where an empty answer would also pass.
std::string bookview(const std::string& args) {
  return run_command(quoted(std::string(TOOLS_BIN_DIR) + "/bookview/bookview") + " " + args +
                     " 2>/dev/null")
      .out;
}

// Unlike bookview, this leaves the script's error stream connected, so a traceback from an oracle
// still reaches the test log. The exit status is dropped here too.
std::string python(const std::string& script, const std::string& args) {
  return run_command(quoted(PYTHON3_EXECUTABLE) + " " + quoted(script) + " " + args).out;
}

// Plain books come first and combined ones after them. Callers that loop over the list without a
// size check rely on the corpus being there; OpenEqualsTheInformationOracle asserts that it is not
// empty.
std::vector<std::string> corpusBooks() {
  std::vector<std::string> books = sdkbooks::books(".qxj3");
  const std::vector<std::string> combined = sdkbooks::books(".tavo");
  books.insert(books.end(), combined.begin(), combined.end());
  return books;
}

// The OPF fixtures of opf_fixtures.py and the sample book, converted once
// per build by the ctest fixture vlx_tavo8.convert_fixtures.
const char* const kFixtures[] = {"fixed-upper",    "fixed-title", "fixed-yes", "vertical",
                                 "vertical-upper", "guide-text",  "no-guide",  "sample"};

// The tests share one scratch folder, made before the first of them and deleted after the last.
// Files from one test therefore stay visible to the next, so names must not collide, and no test
// may create missing.tavo or missing.pdb, which BuilderErrorTypes and DocumentOperations expect to
// be absent.
class BindingBooks : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { scratch = new testsupport::ScratchFolder("v8-binding"); }
  static void TearDownTestSuite() {
    delete scratch;
    scratch = nullptr;
  }
  // The name serves as both folder and file stem: "vertical" gives
  // books_dir()/opf-fixtures/vertical/vertical.tavo. The path is not checked here.
  static std::string fixture(const std::string& name) {
    return sdkbooks::books_dir() + "/opf-fixtures/" + name + "/" + name + ".tavo";
  }

  static testsupport::ScratchFolder* scratch;
};

testsupport::ScratchFolder* BindingBooks::scratch = nullptr;

TEST_F(BindingBooks, OpenEqualsTheInformationOracle) {
  std::vector<std::string> books = corpusBooks();
  ASSERT_FALSE(books.empty());
  for (const char* name : kFixtures) {
    books.push_back(fixture(name));
    // A fixture that was not converted stops the test here with its path, instead of appearing
    // later as a puzzling difference between two outputs.
    ASSERT_TRUE(std::filesystem::exists(books.back())) << books.back();
  }
  const std::string oracle = std::string(ORACLES_DIR) + "/v8info.py";
  for (const std::string& book : books) {
    SCOPED_TRACE(book);
    const std::string ours = bookview("open " + quoted(book));
    // The whole text is compared, so the order of the lines and their formatting count as well as
    // the values.
    EXPECT_EQ(python(oracle, "open " + quoted(book)), ours);
    // The equality above would also hold if both programs printed nothing. Demanding this first
    // line rules that out, because find returns npos, not 0, on empty output.
    EXPECT_EQ(0u, ours.find("document\t2\t0\n"));
  }
}

TEST_F(BindingBooks, FixturesTable) {
  const struct {
    const char* name;
    const char* fixed;
    const char* width;
    const char* height;
    const char* mode;
    const char* direction;
  } rows[] = {
      {"fixed-upper", "1", "1200", "1600", "horizontal-lr", "1"},
      {"fixed-title", "1", "0", "0", "horizontal-lr", "1"},
      {"fixed-yes", "0", "0", "0", "horizontal-lr", "1"},
      {"vertical", "0", "0", "0", "vertical-rl", "0"},
      {"vertical-upper", "0", "0", "0", "Vertical-RL", "1"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    std::map<std::string, std::string> info;
    for (const std::string& line : split_lines(bookview("open " + quoted(fixture(row.name))))) {
      const std::vector<std::string> f = split_fields(line);
      // Lines of another shape are passed over. A key that never appears reads as an empty string
      // from the map below, which differs from each expected value and so fails the comparison.
      if (f.size() == 3 && f[0] == "info") info[f[1]] = f[2];
    }
    EXPECT_EQ(row.fixed, info["isFixedLayout"]);
    EXPECT_EQ(row.width, info["getOriginalWidth"]);
    EXPECT_EQ(row.height, info["getOriginalHeight"]);
    EXPECT_EQ(row.mode, info["getPrimaryWritingMode"]);
    EXPECT_EQ(row.direction, info["getReadingDirection"]);
  }
}

// The first fragment of each skeleton, by v8book.py's reading.
std::vector<long long> skeletonStarts(const std::string& book) {
  // A start is recorded whenever the skeleton number in field 3 differs from that of the previous
  // fragment. Fragments at 0, 900 and 1800 with skeletons 0, 0 and 1 give {0, 1800}. This relies
  // on the fragments of one skeleton being listed next to each other.
  std::vector<long long> out;
  // No skeleton has the number -1, so the first fragment always counts as a start, even when its
  // skeleton is 0.
  long long skeleton = -1;
  for (const std::string& line : split_lines(sdkbooks::oracle("skeletons " + quoted(book)))) {
    const std::vector<std::string> f = split_fields(line);
    if (f[0] != "frag" || f.size() < 4) continue;
    if (std::stoll(f[3]) != skeleton) out.push_back(std::stoll(f[2]));
    skeleton = std::stoll(f[3]);
  }
  return out;
}

TEST_F(BindingBooks, StartReadingPosition) {
  // Neither book stores a start: the "text" guide item on the second
  // chapter leads there, else the book starts at fragment 0.
  for (const auto& [name, chapter] :
       {std::pair<const char*, size_t>{"guide-text", 1}, {"no-guide", 0}}) {
    SCOPED_TRACE(name);
    const std::string book = fixture(name);
    const std::vector<long long> starts = skeletonStarts(book);
    // Both fixtures have two chapters with one skeleton each. The assertion also keeps
    // starts[chapter] below within the vector.
    ASSERT_EQ(2u, starts.size());
    // The ten characters compared are the word, a tab, two digits and a newline. What the oracle
    // prints after them is left out of the comparison.
    EXPECT_EQ(sdkbooks::oracle("exth " + quoted(book) + " 116").substr(0, 10), "string\t21\n");
    VLX::Reader::EDocumentErrorType error = VLX::Reader::kDocumentErrorCannotOpen;
    std::unique_ptr<VLX::Reader::IBrevelDocument> document(
        BrevelDocumentBuilderWebCore().createBrevelDocument(book.c_str(), error));
    ASSERT_TRUE(document);
    const long long start = fakes::idOf(document->getStartReadingPositionId());
    EXPECT_EQ(starts[chapter], start);
    // The second request must give the same answer as the first, so asking for the start may not
    // change what the document reports.
    EXPECT_EQ(start, fakes::idOf(document->getStartReadingPositionId()));
  }
}

// The limits are worked out from the fixed-layout flag and the writing mode alone. In these rows a
// fixed layout blocks the font size but not the column count, and "vertical-rl" does the reverse.
// The capitalised mode of vertical-upper is not taken as vertical, so both settings stay open.
TEST_F(BindingBooks, SettingsLimitationsOfTheFixtures) {
  const struct {
    const char* name;
    bool columns, fontSize;
  } rows[] = {{"vertical", false, true},
              {"vertical-upper", true, true},
              {"fixed-upper", true, false},
              {"no-guide", true, true}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    VLX::Reader::EDocumentErrorType error = VLX::Reader::kDocumentErrorCannotOpen;
    std::unique_ptr<VLX::Reader::IDocumentInfo> info(
        BrevelDocumentBuilderWebCore().createDocumentInfo(fixture(row.name).c_str(), error));
    ASSERT_TRUE(info);
    const VLX::ReaderInternal::SettingsLimitationsWebCore limits(info->isFixedLayout(),
                                                                 info->getPrimaryWritingMode());
    EXPECT_EQ(row.columns, limits.canChangeColumnCount());
    EXPECT_EQ(row.fontSize, limits.canChangeFontSize());
  }
}

// "DEPTH TITLE" per node of bookview v8toc, and the positions.
struct TocWalk {
  // Depth and title alone, because the source's navigation, which this is compared with, yields no
  // positions.
  std::vector<std::string> outline;
  std::vector<std::string> entries;  // DEPTH POSITION CLASS TITLE, as v8book.py's toc
};

// Both lists are filled from the same node lines and so run in parallel. Fields 1, 4, 5 and 6 are
// depth, position, class and title. A dash in the last two stands for an empty value and is turned
// back into one, since the oracles leave such fields empty.
TocWalk v8toc(const std::string& book) {
  TocWalk walk;
  for (const std::string& line : split_lines(bookview("v8toc " + quoted(book)))) {
    const std::vector<std::string> f = split_fields(line);
    if (f[0] != "node" || f.size() != 7) continue;
    const std::string title = f[6] == "-" ? "" : f[6];
    walk.outline.push_back(f[1] + "\t" + title);
    walk.entries.push_back(f[1] + "\t" + f[4] + "\t" + (f[5] == "-" ? "" : f[5]) + "\t" + title);
  }
  return walk;
}

TEST_F(BindingBooks, TocFollowsTheSourceNavigationAndItsTargets) {
  // The converter leaves out a cover page that only shows the cover image,
  // and the entry that names it with it.
  const std::pair<const char*, const char*> dropped[] = {
      {"regime-anticancer-arabic", "0\tCouverture"}};
  const std::string labels = std::string(TEST_DATA_DIR) + "/../Tavo8SDK/nav_labels.py";
  for (const std::string& book : corpusBooks()) {
    SCOPED_TRACE(book);
    const TocWalk ours = v8toc(book);
    ASSERT_FALSE(ours.outline.empty());
    const std::string stem = std::filesystem::path(book).stem().string();
    bool matched = false;
    // The source's navigation is read in two ways, without and with -ncx, and the book passes if
    // either reading equals its whole outline. Which of the two matched is not recorded.
    for (const char* ncx : {"", " -ncx"}) {
      std::vector<std::string> source = split_lines(
          python(labels, quoted(std::string(CORPUS_DIR) + "/epub/" + stem + ".epub") + ncx));
      // The exception applies to the one book whose stem is listed and removes entries equal to
      // the whole "DEPTH TITLE" text. An entry with the same title at another depth would stay.
      for (const auto& [name, entry] : dropped)
        if (stem == name) std::erase(source, std::string(entry));
      matched = matched || source == ours.outline;
    }
    EXPECT_TRUE(matched);
    // Positions and classes as the navigation index stores them.
    std::vector<std::string> stored;
    for (const std::string& line : split_lines(sdkbooks::oracle("toc " + quoted(book)))) {
      const std::vector<std::string> f = split_fields(line);
      // The oracle's toc lines hold the position in field 2 and the class and title in fields 5
      // and 6. They are joined in the order that v8toc uses, so the two lists can be compared as
      // they are.
      if (f[0] == "toc" && f.size() == 7)
        stored.push_back(f[1] + "\t" + f[2] + "\t" + f[5] + "\t" + f[6]);
    }
    EXPECT_EQ(stored, ours.entries);
  }
  // From a position: its entry and what follows it.
  const std::vector<std::string> all =
      split_lines(bookview("v8toc " + quoted(fixture("no-guide"))));
  ASSERT_EQ(3u, all.size());
  // Field 4 of a node line is its position. Starting from the second entry's own position must
  // bring back that entry and the third, but not the first.
  const std::string second = split_fields(all[1])[4];
  EXPECT_EQ(std::vector<std::string>({all[1], all[2]}),
            split_lines(bookview("v8toc " + quoted(fixture("no-guide")) + " -from " + second)));

  // The fixture's entries stand in their target chapters: the chapters'
  // entries before their first fragments, the heading inside the first
  // chapter's first fragment.
  const std::string book = fixture("guide-text");
  // With two chapter starts s0 and s1, the checks below require at[0] <= s0 <= at[1] < at[2] <=
  // s1, and at[2] beyond s0. An entry that resolved to the wrong chapter would break one of these.
  const std::vector<long long> starts = skeletonStarts(book);
  ASSERT_EQ(2u, starts.size());
  const TocWalk walk = v8toc(book);
  ASSERT_EQ(3u, walk.entries.size());
  std::vector<long long> at;
  // Field 1 of an entry is the position, because v8toc puts the depth in front of it.
  for (const std::string& entry : walk.entries) at.push_back(std::stoll(split_fields(entry)[1]));
  EXPECT_LE(at[0], starts[0]);
  EXPECT_GE(at[1], starts[0]);
  EXPECT_LT(at[1], at[2]);
  EXPECT_GT(at[2], starts[0]);
  EXPECT_LE(at[2], starts[1]);
}

TEST_F(BindingBooks, SecondaryTablesOfTheListsBook) {
  const std::string epub = scratch->file("lists.epub");
  ASSERT_EQ(0, run_command(quoted(PYTHON3_EXECUTABLE) + " " +
                           quoted(std::string(TEST_DATA_DIR) + "/../Tavo8SDK/lists_book.py") + " " +
                           quoted(epub))
                   .status);
  // The converter warns (exit 1) about the lists' targets; it writes the book.
  run_command(quoted(TOMEFORGE_PROGRAM) + " " + quoted(epub) + " -o lists.tavo >/dev/null 2>&1");
  // The converter was given a bare output name, and the book is expected beside the epub in the
  // scratch folder.
  const std::string book = scratch->file("lists.tavo");
  // The converter's exit status is not looked at, since a warning already makes it nonzero. The
  // presence of the output file is what shows that the conversion worked.
  ASSERT_TRUE(std::filesystem::exists(book));
  const std::string first = bookview("v8toc " + quoted(book) + " -secondary 0");
  const std::vector<std::string> lines = split_lines(first);
  // Guards the access to lines[0] and prints the raw output when the table comes back empty.
  ASSERT_GE(lines.size(), 2u) << first;
  // The table's root, alone on its level, then its two targets.
  EXPECT_EQ("0\t0\t1", lines[0].substr(lines[0].find('\t') + 1, 5));
  // One root and two targets make three lines. More would mean that the walk ran on into a
  // neighbouring table.
  EXPECT_EQ(3u, lines.size()) << first;
  // The book has two secondary tables: a third has no entries.
  EXPECT_EQ("", bookview("v8toc " + quoted(book) + " -secondary 2"));
}

// The expected text is built from the SDK's own word list in bookview's format, so the forward
// listing can be compared as a single string. The backward listing must then hold the same lines
// in exactly reversed order.
TEST_F(BindingBooks, WordsEqualTheContentSdksWordsBothWays) {
  for (const std::string& book : corpusBooks()) {
    SCOPED_TRACE(book);
    std::string expected;
    bool none = false;
    for (const std::string& line :
         split_lines(sdkbooks::bookdump("sdkwords -icu " + quoted(book)))) {
      const std::vector<std::string> f = split_fields(line);
      if (f[0] == "result") none = f[1] == "42";
      // Field 3 of a word line has no counterpart in bookview's output and is left out. An empty
      // text becomes a dash, as bookview prints it.
      if (f[0] != "word" || f.size() != 5) continue;
      expected += "word\t" + f[1] + "\t" + f[2] + "\t" + (f[4].empty() ? "-" : f[4]) + "\n";
    }
    const std::string forward = bookview("v8words " + quoted(book));
    EXPECT_EQ(expected, forward);
    // A result of 42 from the SDK's listing has to go with no words at all from the binding, not
    // merely with equal lists.
    if (none) {
      EXPECT_EQ("", forward);
    }
    std::vector<std::string> reversed = split_lines(forward);
    std::reverse(reversed.begin(), reversed.end());
    EXPECT_EQ(reversed, split_lines(bookview("v8words " + quoted(book) + " -back")));
  }
}

// Each step is applied both to the iterator and to an index into the word list, and the two must
// agree on being past an end, on the word's position and on its text. Mixing jumps with single
// steps reaches states that a straight walk forward or backward never meets.
TEST_F(BindingBooks, RandomStepsAgreeWithTheSdksWordList) {
  // The model: the SDK's words in order, an index from -1 to the count.
  const std::string book = sdkbooks::books_dir() + "/georgia-cfi.qxj3";
  // The list must be sorted by position, because the lower_bound in the loop depends on it.
  std::vector<std::pair<long long, std::string>> words;
  for (const std::string& line : split_lines(sdkbooks::bookdump("sdkwords -icu " + quoted(book)))) {
    const std::vector<std::string> f = split_fields(line);
    if (f[0] == "word" && f.size() == 5) words.emplace_back(std::stoll(f[1]), f[4]);
  }
  ASSERT_GT(words.size(), 5000u);
  VLX::Reader::EDocumentErrorType error = VLX::Reader::kDocumentErrorCannotOpen;
  std::unique_ptr<VLX::Reader::IBrevelDocument> document(
      BrevelDocumentBuilderWebCore().createBrevelDocument(book.c_str(), error));
  ASSERT_TRUE(document);
  std::unique_ptr<VLX::Reader::IWordIterator> it(
      document->createWordIterator(VLX::Reader::kInvalidPositionId));
  ASSERT_TRUE(it);
  const long long last = fakes::idOf(document->getDocumentInfo().getMaxPositionId());
  const int count = static_cast<int>(words.size());
  int index = 0;
  it->first();
  // The fixed seed gives the same sequence of operations on each run, so the step number in a
  // failure message is enough to find it again.
  std::mt19937 random(96);
  for (int step = 0; step < 3000; ++step) {
    // The ten values split into first (0), last (1), jumps (2 to 4), next (5 to 7) and previous (8
    // and 9). Next is likelier than previous, but the steps go both ways between jumps.
    const unsigned op = random() % 10;
    if (op == 0) {
      it->first();
      index = 0;
    } else if (op == 1) {
      it->last();
      index = count - 1;
    } else if (op < 5) {
      // Adding one before the modulo includes the last position itself in the range from 0 to
      // last.
      const long long p = random() % (last + 1);
      it->gotoPositionId(PositionUtils::createPosition(p));
      // The model goes to the first word starting at or after p. The empty string sorts before any
      // text, so a word exactly at p is found: with words at 10 and 20, p = 10 gives index 0, p =
      // 11 gives 1 and p = 21 gives 2, which is the count and means null.
      index = static_cast<int>(
          std::lower_bound(words.begin(), words.end(), std::make_pair(p, std::string())) -
          words.begin());
    } else if (op < 8) {
      it->next();
      // The index stops one past the last word. With three words, next on index 2 gives 3 and
      // null, a further next stays there, and previous then returns to the last word.
      index = std::min(index + 1, count);
    } else {
      it->previous();
      // The same rule holds at the front: the index stops at -1, and one next from there gives
      // word 0.
      index = std::max(index - 1, -1);
    }
    const bool null = index < 0 || index >= count;
    ASSERT_EQ(null, it->isNull()) << "step " << step << " op " << op;
    // With the iterator null there is no item to compare, and the index is not valid for the list
    // either.
    if (null) continue;
    ASSERT_EQ(words[static_cast<size_t>(index)].first, fakes::idOf(it->getItem().getId()))
        << "step " << step << " op " << op;
    ASSERT_EQ(words[static_cast<size_t>(index)].second, it->getItem().getText());
  }
}

TEST_F(BindingBooks, WordsFromAPositionAndAtMost) {
  const std::string book = sdkbooks::books(".qxj3").front();
  const std::vector<std::string> all = split_lines(bookview("v8words " + quoted(book)));
  ASSERT_GT(all.size(), 40u);
  // Field 1 is the word's first position. Adding one to it leaves that position, so the forward
  // search must pass over word 30 and give 31 and 32. The backward search starts on the position
  // itself and therefore includes word 30 before 29.
  const std::vector<std::string> w = split_fields(all[30]);
  // Inside a word: the next one; on its first position: that word.
  EXPECT_EQ(all[31] + "\n" + all[32] + "\n",
            bookview("v8words " + quoted(book) + " -from " + std::to_string(std::stoll(w[1]) + 1) +
                     " -max 2"));
  EXPECT_EQ(all[30] + "\n" + all[29] + "\n",
            bookview("v8words " + quoted(book) + " -from " + w[1] + " -back -max 2"));
}

TEST_F(BindingBooks, ResourcesFromTheContainerOrTheBook) {
  // A combined corpus book whose listed container holds a larger copy of
  // resource 2 (brevel:embed:0003).
  const std::string book = sdkbooks::books_dir() + "/cole-voyage-of-life.tavo";
  // The SDK's listing supplies the expected fields for both copies of resource 2. Container lines
  // (cres) carry the number in field 2 and book lines (res) in field 1, and the fields kept from
  // them differ accordingly.
  std::string fromContainer;
  std::string fromBook;
  for (const std::string& line : split_lines(sdkbooks::bookdump("sdkres " + quoted(book)))) {
    const std::vector<std::string> f = split_fields(line);
    if (f[0] == "cres" && f.size() == 8 && f[2] == "2") fromContainer = f[4] + "\t" + f[6];
    if (f[0] == "res" && f.size() == 6 && f[1] == "2") fromBook = f[3] + "\t" + f[4];
  }
  ASSERT_FALSE(fromContainer.empty());
  // If both copies had the same values, the test could not tell which source bookview had used.
  ASSERT_NE(fromContainer, fromBook);
  // Without an option the container's copy has to be chosen; -nohd has to bring the book's own.
  // Only the beginning of each output is compared, up to the image line's first number.
  const std::string hd = bookview("v8resource " + quoted(book) + " brevel:embed:0003");
  const std::string plain = bookview("v8resource " + quoted(book) + " brevel:embed:0003 -nohd");
  EXPECT_EQ(0u, hd.find("resource\tbrevel:embed:0003\t" + fromContainer + "\nimage\t3\t")) << hd;
  EXPECT_EQ(0u, plain.find("resource\tbrevel:embed:0003\t" + fromBook + "\nimage\t3\t")) << plain;
  // A resource the container lacks comes from the book; no resource, none.
  EXPECT_NE("", bookview("v8resource " + quoted(book) + " brevel:embed:0002"));
  EXPECT_EQ("", bookview("v8resource " + quoted(book) + " brevel:embed:zzzz"));
}

TEST_F(BindingBooks, BuilderErrorTypes) {
  BrevelDocumentBuilderWebCore builder;
  // Starts as no error, so the first failing call has to write the error itself.
  VLX::Reader::EDocumentErrorType error = VLX::Reader::kDocumentErrorNone;
  const std::string notABook = scratch->file("not-a-book.txt");
  { std::ofstream(notABook) << "plain text, no record database"; }
  // One path exists but is no book, the other does not exist. Both have to end in the same error,
  // from both creating methods.
  for (const std::string& path : {notABook, scratch->file("missing.tavo")}) {
    EXPECT_EQ(nullptr, builder.createDocumentInfo(path.c_str(), error));
    EXPECT_EQ(VLX::Reader::kDocumentErrorCannotOpen, error);
    EXPECT_EQ(nullptr, builder.createBrevelDocument(path.c_str(), error));
    EXPECT_EQ(VLX::Reader::kDocumentErrorCannotOpen, error);
  }
  EXPECT_EQ(nullptr, builder.createBrevelDocument(nullptr, error));
  EXPECT_EQ(VLX::Reader::kDocumentErrorCannotOpen, error);
  VLX::ReaderInternal::DocumentInfoTavo8* none = nullptr;
  // The path is a good book, so the failure comes from the null information alone, and it has its
  // own error type.
  EXPECT_EQ(nullptr, BrevelDocumentWebCore::create(none, fixture("no-guide").c_str(), error));
  EXPECT_EQ(VLX::Reader::kDocumentErrorCannotCreate, error);
  // Through the factory's version-8 slot.
  BrevelDocumentBuilderWebCore::install();
  VLX::Reader::BrevelDocumentFactory factory;
  std::unique_ptr<VLX::Reader::IBrevelDocument> document(
      factory.createBrevelDocument(fixture("no-guide").c_str(), error));
  EXPECT_TRUE(document);
  // The variable still held the error of the failed create above, so a successful open must reset
  // it.
  EXPECT_EQ(VLX::Reader::kDocumentErrorNone, error);
  // The slot belongs to the factory class, not to the object, and outlives this test. Emptying it
  // keeps the builder from staying installed for tests that run later in the same process.
  VLX::Reader::BrevelDocumentFactory::setBuiltInBuilder(
      VLX::Reader::BrevelDocumentFactory::kBuilderVersion8, nullptr);
}

// Counts the notifications it receives, which lets the test tell a double registration from a
// single one.
class CountingListener : public VLX::ReaderInternal::IBrevelDocumentChangedListener {
 public:
  void notifyResourcesChanged() override { ++told; }
  int told = 0;
};

TEST_F(BindingBooks, DocumentOperations) {
  VLX::Reader::EDocumentErrorType error = VLX::Reader::kDocumentErrorCannotOpen;
  std::unique_ptr<VLX::Reader::IBrevelDocument> made(
      BrevelDocumentBuilderWebCore().createBrevelDocument(fixture("no-guide").c_str(), error));
  // The container and listener methods are called through the concrete class, so the cast also
  // checks which class the builder made. Ownership stays with made.
  auto* document = dynamic_cast<BrevelDocumentWebCore*>(made.get());
  ASSERT_TRUE(document);
  // The position is 2^32, the first that no longer fits in 32 bits, and no iterator is given for
  // it.
  EXPECT_EQ(nullptr, document->createWordIterator(PositionUtils::createPosition(1ll << 32)));
  std::unique_ptr<VLX::Reader::IWordIterator> words(
      document->createWordIterator(PositionUtils::createPosition(200)));
  ASSERT_TRUE(words);
  // An iterator created from position 200 treats that as its beginning: first() goes to the first
  // word from there on, not to the first word of the book.
  words->first();
  ASSERT_FALSE(words->isNull());
  EXPECT_GE(fakes::idOf(words->getItem().getId()), 200);
  EXPECT_EQ(nullptr, document->createViewer(VLX::Reader::RenderingSettings(), nullptr, false));
  EXPECT_EQ(nullptr, std::unique_ptr<ZTM::Foundation::IBuffer>(
                         document->createResource("brevel:embed:0099")));
  EXPECT_EQ(nullptr, std::unique_ptr<VLX::Graphics::IImageBuffer>(
                         document->createImage("brevel:embed:0099")));
  EXPECT_EQ(nullptr, document->createDictionaryLookups());
  // Listeners: twice registered, told twice; never told of a failure.
  CountingListener a;
  CountingListener b;
  document->registerBrevelDocumentChangedListener(&a);
  document->registerBrevelDocumentChangedListener(&b);
  document->registerBrevelDocumentChangedListener(&a);
  EXPECT_FALSE(document->attachResourceContainer(nullptr));
  EXPECT_FALSE(document->attachResourceContainer(scratch->file("missing.pdb").c_str()));
  EXPECT_EQ(0, a.told);
  document->notifyBrevelDocumentChangedListeners();
  EXPECT_EQ(2, a.told);
  EXPECT_EQ(1, b.told);
  // One call removes both registrations of a. Its count therefore stays at 2 after the next
  // notification, while b goes from 1 to 2.
  document->deregisterBrevelDocumentChangedListener(&a);
  document->notifyBrevelDocumentChangedListeners();
  EXPECT_EQ(2, a.told);
  EXPECT_EQ(2, b.told);
}

// Opens the book and reads everything the information and the document
// offer; true when it all worked.
bool openAndRead(const std::string& path) {
  // Each object that is created goes into a unique_ptr at once, so an early return or a failed
  // later step releases what was made before. The results are all gathered first and judged
  // together in the return statement.
  VLX::Reader::EDocumentErrorType error = VLX::Reader::kDocumentErrorCannotOpen;
  std::unique_ptr<VLX::Reader::IBrevelDocument> document(
      BrevelDocumentBuilderWebCore().createBrevelDocument(path.c_str(), error));
  if (!document) return false;
  const VLX::Reader::IDocumentInfo& info = document->getDocumentInfo();
  std::unique_ptr<char[]> mode(info.createStringFromMetadata(525));
  std::unique_ptr<ZTM::Foundation::IBuffer> end(info.createBufferFromMetadata("EndPositionId"));
  const long long location = info.getLocationFromPositionId(PositionUtils::createPosition(100));
  const long long start = fakes::idOf(document->getStartReadingPositionId());
  std::unique_ptr<VLX::Reader::IWordIterator> words(
      document->createWordIterator(VLX::Reader::kInvalidPositionId));
  if (words) words->first();
  std::unique_ptr<VLX::Reader::INavigationControl> control(document->createNavigationControl());
  // The control may be null, for instance when an allocation failed, and then there is no iterator
  // to ask for.
  std::unique_ptr<VLX::Reader::INavigationIterator> toc(control ? control->createTocIterator()
                                                                : nullptr);
  return mode && end && location >= 0 && start >= 0 && words && !words->isNull() && toc;
}

// The book is opened again and again with a failure injected at a point that moves on by one each
// time. Runs that were hit may give either result, as they are only required to come back without
// crashing. The loop ends at the first run in which no failure was injected.
TEST_F(BindingBooks, EveryAllocationFailingWhileABookOpens) {
  const std::string book = fixture("vertical");
  // Shows that the book opens and reads completely without injected failures, so the final run has
  // a result to live up to.
  ASSERT_TRUE(openAndRead(book));
  bool completed = false;
  for (long n = 0; n < 20000 && !completed; ++n) {
    const long before = f_injected_failures();
    bool read = false;
    {
      // The scope closes before the checks below, which keeps the test framework's own allocations
      // out of the injection.
      AllocationFailureScope failing(n);
      read = openAndRead(book);
    }
    // An unchanged counter means that the whole run finished without reaching the chosen point.
    // That run must then have read everything.
    completed = f_injected_failures() == before;
    if (completed) {
      EXPECT_TRUE(read) << n;
    }
  }
  // Fails when the limit of 20000 rounds was reached while failures were still being injected,
  // since the later allocations would then be untested.
  EXPECT_TRUE(completed);
}

}  // namespace
