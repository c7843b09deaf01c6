// Dictionary lookup over a team-written dictionary package converted by
// tomeforge: headwords, grammatical labels and text ranges against the
// index as tests/oracles/index_records.py reads it; the search chosen by
// the input language; opening refusals.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Foundation/PalmDatabase.h"
#include "TavoFormat/EBookPDB.h"
#include "TavoFormat/Index.h"
#include "VLX/ReaderInternal/DictionaryLookup.h"
#include "VLX/ReaderInternal/PositionData.h"
#include "VLX/ReaderInternal/TavoDocumentAccess.h"
#include "support/RunCommand.h"
#include "support/ScratchFolder.h"
#include "support/TestPaths.h"

namespace {

using testsupport::quoted;
using VLX::ReaderInternal::DictionaryLookup;

// The dictionary package converted once for the suite.
class Dictionary : public ::testing::Test {
 protected:
  // Conversion runs once and its outcome is kept in statics shared by the tests. The output name
  // is given without a folder, yet the book is looked for in the scratch folder, next to the
  // copied .opf file.
  static void SetUpTestSuite() {
    folder_ = new testsupport::ScratchFolder("vlx-dictionary");
    const std::string source = std::string(TEST_DATA_DIR) + "/dictlookup";
    for (const char* name : {"dictionary.opf", "entries.html"})
      std::filesystem::copy_file(source + "/" + name, folder_->file(name));
    book_ = folder_->file("dictionary.tavo");
    // Warnings (exit code 1) are expected: the package names no cover.
    const int status =
        testsupport::run_command(testsupport::quoted(TOMEFORGE_PROGRAM) + " " +
                                 testsupport::quoted(folder_->file("dictionary.opf")) +
                                 " -o dictionary.tavo" + " >/dev/null 2>&1")
            .status;
    // The exit code alone is not enough, so the book must also exist. The outcome is stored here
    // and asserted in SetUp, where it stops each test of the fixture before its body runs.
    converted_ = (status == 0 || status == 1) && std::filesystem::exists(book_);
  }
  static void TearDownTestSuite() {
    delete folder_;
    folder_ = nullptr;
  }
  void SetUp() override { ASSERT_TRUE(converted_) << "tomeforge did not convert the package"; }

  struct Found {
    std::string word, features;
    long long first, last;
  };
  // Copies each result into plain values before the array that owns them is freed. A null array
  // and an empty one both come back as an empty vector, so a test that must tell them apart has to
  // call createLookupResults itself.
  static std::vector<Found> find(const DictionaryLookup& lookup, const char* word) {
    std::unique_ptr<ZTM::Foundation::IArray<VLX::Reader::IDictionaryResult>> results(
        lookup.createLookupResults(word));
    std::vector<Found> out;
    for (unsigned long i = 0; results && i < results->getCount(); ++i) {
      const auto& r = results->getItem(i);
      out.push_back({r.getDictionaryWord(), r.getGrammaticalFeatures(),
                     r.getFirstPositionId().getData().getInt64(),
                     r.getLastPositionId().getData().getInt64()});
    }
    return out;
  }

  static testsupport::ScratchFolder* folder_;
  static std::string book_;
  static bool converted_;
};

testsupport::ScratchFolder* Dictionary::folder_ = nullptr;
std::string Dictionary::book_;
bool Dictionary::converted_ = false;

// One headword as the oracles see it.
struct Headword {
  std::string label;
  long long position = -1;  // in the book's text
  std::string gram;         // the labels, joined by ", "
  std::string tags;         // the main index entry's tags (index_records.py)
};

// A newline at the end of the text adds no empty last line, because getline fails once nothing is
// left.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// Three independent readings meet here: the entries predicted from the source document, the
// records of the converted book's index, and the results of DictionaryLookup. Positions must agree
// across all three, so the predictions are first moved to the book's own offsets.
TEST_F(Dictionary, ResultsEqualTheOracles) {
  // v7dict.py predicts the entries from the document, with positions from
  // the start of the body; the book's text puts the body at some offset.
  const auto predicted = testsupport::run_command(
      testsupport::quoted(PYTHON3_EXECUTABLE) + " " +
      testsupport::quoted(std::string(ORACLES_DIR) + "/v7dict.py") + " " +
      testsupport::quoted(std::string(TEST_DATA_DIR) + "/dictlookup/entries.html"));
  ASSERT_EQ(predicted.status, 0);
  const auto text = testsupport::run_command(
      testsupport::quoted(std::string(TOOLS_BIN_DIR) + "/bookdump/bookdump") + " text " +
      testsupport::quoted(book_));
  // Predicted positions count from the start of the body tag. If the tag is found at 100, an entry
  // predicted at @12 is expected at 112.
  const size_t body = text.out.find("<body>");
  ASSERT_NE(body, std::string::npos);

  std::vector<Headword> headwords;
  for (const std::string& line : lines(predicted.out)) {
    // Entry lines are the ones indented by two blanks; other output of the script is skipped.
    if (line.rfind("  ", 0) != 0) continue;
    std::istringstream in(line);
    Headword h;
    in >> h.label;
    // Splitting at blanks means that a label must be a single word. Repeated labels add up:
    // gram=noun followed by gram=plural gives "noun, plural".
    for (std::string tag; in >> tag;) {
      if (tag[0] == '@') h.position = static_cast<long long>(body) + std::stoll(tag.substr(1));
      if (tag.rfind("gram=", 0) == 0) h.gram += (h.gram.empty() ? "" : ", ") + tag.substr(5);
    }
    headwords.push_back(h);
  }
  // Without this check, an unexpected output format could leave the list empty and the comparison
  // loop below would pass without testing anything.
  ASSERT_EQ(headwords.size(), 3u);

  // The main index as index_records.py reads it: its text starts (tag 1)
  // and lengths (tag 2).
  PalmDatabase* database = nullptr;
  EBookPDB* book = nullptr;
  ASSERT_EQ(VLX::ReaderInternal::openTavoDocument(book_.c_str(), database, book), 0);
  // Receives the number of the record where the main index begins; the Python script needs it to
  // read the same index.
  uint16_t record = 0;
  Index main;
  // The result is asserted only after both closes, since a failing ASSERT leaves the test at once
  // and would skip them.
  const bool loaded = book->load_default_index(0, record, main);
  main.close();  // before the book that holds its records
  VLX::ReaderInternal::closeTavoDocument(book, database);
  ASSERT_TRUE(loaded);
  const auto listing =
      testsupport::run_command(testsupport::quoted(PYTHON3_EXECUTABLE) + " " +
                               testsupport::quoted(std::string(ORACLES_DIR) + "/index_records.py") +
                               " " + testsupport::quoted(book_) + " " + std::to_string(record));
  ASSERT_EQ(listing.status, 0);

  DictionaryLookup lookup;
  ASSERT_TRUE(lookup.open(book_.c_str()));
  EXPECT_STREQ(lookup.getSourceLanguage(), "en-us");
  EXPECT_STREQ(lookup.getTargetLanguage(), "fr");
  for (const Headword& h : headwords) {
    // -1 stands for a tag that was not listed. A missing start then fails against the predicted
    // position, while a missing length is a legal case handled below.
    long long start = -1, length = -1;
    for (const std::string& line : lines(listing.out)) {
      std::istringstream in(line);
      std::string label;
      in >> label;
      if (label != h.label) continue;
      for (std::string tag; in >> tag;) {
        // Matching at position 0 keeps a tag such as 11= from being taken for 1=.
        if (tag.rfind("1=", 0) == 0) start = std::stoll(tag.substr(2));
        if (tag.rfind("2=", 0) == 0) length = std::stoll(tag.substr(2));
      }
    }
    EXPECT_EQ(start, h.position) << h.label;
    const std::vector<Found> found = find(lookup, h.label.c_str());
    ASSERT_EQ(found.size(), 1u) << h.label;
    EXPECT_EQ(found[0].word, h.label);
    // Labels come with a leading blank and in parentheses, so "noun" is expected as " (noun)"; an
    // entry without labels gives an empty string, not empty parentheses.
    EXPECT_EQ(found[0].features, h.gram.empty() ? "" : " (" + h.gram + ")") << h.label;
    EXPECT_EQ(found[0].first, h.position) << h.label;
    // The last position is start plus length, so 40 and 10 would give 50. An entry without a
    // length has no known end and answers -1.
    EXPECT_EQ(found[0].last, length < 0 ? -1 : start + length) << h.label;
  }
}

// Null means that no book is open, whether none was opened yet, the open failed or the book was
// released. With a book open, a word that is not found gives an array of zero items instead, and
// the caller owns it.
TEST_F(Dictionary, EmptyResultsNullWhenClosed) {
  DictionaryLookup lookup;
  EXPECT_EQ(lookup.createLookupResults("cat"), nullptr);
  EXPECT_FALSE(lookup.open(folder_->file("missing.tavo").c_str()));
  EXPECT_EQ(lookup.createLookupResults("cat"), nullptr);
  ASSERT_TRUE(lookup.open(book_.c_str()));
  // Besides a plain unknown word, these cover text outside ASCII, a mix of both, and the empty
  // string, none of which may be answered with null.
  for (const char* word : {"zebra", "\xE7\x8C\xAB", "ca\xE7\x8C\xAB", ""}) {
    std::unique_ptr<ZTM::Foundation::IArray<VLX::Reader::IDictionaryResult>> results(
        lookup.createLookupResults(word));
    ASSERT_NE(results, nullptr) << word;
    EXPECT_EQ(results->getCount(), 0u) << word;
  }
  // A second open closes the first book; release keeps the languages.
  ASSERT_TRUE(lookup.open(book_.c_str()));
  EXPECT_EQ(find(lookup, "dog").size(), 1u);
  lookup.release();
  EXPECT_EQ(lookup.createLookupResults("dog"), nullptr);
  EXPECT_STREQ(lookup.getSourceLanguage(), "en-us");
}

TEST_F(Dictionary, BookviewDict) {
  const std::string bookview =
      testsupport::quoted(std::string(TOOLS_BIN_DIR) + "/bookview/bookview");
  const auto cat =
      testsupport::run_command(bookview + " dict " + testsupport::quoted(book_) + " cat");
  EXPECT_EQ(cat.status, 0);
  // The fields are separated by tabs: word, labels, first and last position. The blank before
  // (noun) belongs to the label itself, and -1 shows that this entry has no length.
  EXPECT_EQ(cat.out, "languages\ten-us\tfr\nresult\tcat\t (noun)\t40\t-1\n");
  const auto none =
      testsupport::run_command(bookview + " dict " + testsupport::quoted(book_) + " zebra");
  // A word without a match still prints the languages line, with no result line after it.
  EXPECT_EQ(none.out, "languages\ten-us\tfr\n");
  EXPECT_EQ(testsupport::run_command(bookview + " dict /nonexistent.tavo cat 2>/dev/null").status,
            1);
}

// The choice follows the primary language in the low ten bits, not the region. 0x0411 and 0x0811
// both reduce to 0x11 and are accepted, as 0x7C04 and 0x0804 both reduce to 0x04; 0x0414 reduces
// to 0x14 and is not.
TEST(DictionarySearchChoice, ByInputLanguage) {
  const struct {
    uint16_t lcid;
    bool cjk;
  } cases[] = {{0x0411, true},  {0x0804, true},  {0x0404, true},  {0x0412, true},
               {0x7C04, true},  {0x0004, true},  {0x0409, false}, {0x040C, false},
               {0x0419, false}, {0x0000, false}, {0x0811, true},  {0x0414, false}};
  for (const auto& c : cases)
    EXPECT_EQ(DictionaryLookup::usesCJKSearch(c.lcid), c.cjk) << std::hex << c.lcid;
}

TEST(TavoDocumentAccess, RefusesWhatIsNoBook) {
  testsupport::ScratchFolder folder("vlx-tavo-open");
  const std::string text = folder.file("plain.txt");
  // The stream is a temporary that closes at the end of the statement, so the text is on disk
  // before the file is opened below.
  std::ofstream(text) << "not a record database at all, but long enough to look at the header "
                         "of it and to find that there is no such thing as a record list here.";
  const std::string empty = folder.file("empty.tavo");
  // Braces are needed: with parentheses this would declare a variable named empty instead of
  // creating the file.
  std::ofstream{empty};
  for (const char* path : {static_cast<const char*>(nullptr), "", "/nonexistent/book.tavo",
                           text.c_str(), empty.c_str()}) {
    // Both pointers start out non-null, so the checks prove that a refused open clears them. They
    // must not be followed.
    PalmDatabase* database = reinterpret_cast<PalmDatabase*>(1);
    EBookPDB* book = reinterpret_cast<EBookPDB*>(1);
    EXPECT_EQ(VLX::ReaderInternal::openTavoDocument(path, database, book), 2)
        << (path ? path : "null");
    EXPECT_EQ(database, nullptr);
    EXPECT_EQ(book, nullptr);
    // Closing after a refused open has to accept two null pointers.
    VLX::ReaderInternal::closeTavoDocument(book, database);
  }
}

}  // namespace
